"""What tests/e2e/cases/ompheat.hop must print: an explicit heat step on a
line, a step counter and a value read from the new line in each step."""
import json

N = 600
STEPS = 301


def expected():
    u = [0.0] * (N + 1)  # 1-based
    u[1] = 100.0
    u[N] = 10.0
    for i in range(2, N):
        u[i] = (i % 7) * 1.0
    steps = 0
    while True:
        new = u[:]
        for i in range(2, N):
            new[i] = u[i] + 0.25 * (u[i - 1] - 2.0 * u[i] + u[i + 1])
        u = new
        steps += 1
        probe = u[2] + u[599]
        if steps >= STEPS or probe > 1.0e3:
            break
    return {
        "atol": 2e-6,
        "stdout": {"steps": [steps], "probe": [probe], "total": [sum(u[1:])], "u": u[1:]},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
