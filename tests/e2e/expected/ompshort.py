"""What tests/e2e/cases/ompshort.hop must print: a heat step on a line beside
a six-point array that reads the old line, copied into its shadow every
step, then an iteration of short loops alone."""
import json

N = 400
FEW = 6
STEPS = 57


def expected():
    u = [0.0] * (N + 1)  # 1-based
    u[1] = 100.0
    u[N] = 10.0
    for i in range(2, N):
        u[i] = (i % 5) * 1.0
    h = [0.0] + [k * 1.0 for k in range(1, FEW + 1)]
    steps = 0
    while True:
        new = u[:]
        for i in range(2, N):
            new[i] = u[i] + 0.25 * (u[i - 1] - 2.0 * u[i] + u[i + 1])
        newh = h[:]
        for k in range(2, FEW + 1):
            newh[k] = 0.5 * h[k] + 0.001 * k * u[3]
        u, h = new, newh
        steps += 1
        if steps >= STEPS:
            break
    left = u[3]
    g = [0.0] + [left * 0.01 + k for k in range(1, FEW + 1)]
    n = 0
    while True:
        newg = g[:]
        for k in range(2, FEW + 1):
            newg[k] = g[k] * 0.5 + 0.01 * k
        g = newg
        n += 1
        if n >= 9 or sum(g[2:]) < 1.0:
            break
    return {
        "atol": 2e-6,
        "stdout": {"steps": [steps], "n": [n], "total": [sum(u[1:])], "left": [left], "h": h[2:], "g": g[2:],
                   "u": u[1:]},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
