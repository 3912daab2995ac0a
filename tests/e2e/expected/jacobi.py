"""What examples/jacobi.hop must print: the same sweeps in double precision,
each sum taken in the order the source writes it."""
import json

N = 32
TOL = 1.0e-3
MAX_STEPS = 5000


def boundary(i, j):
    if i == 1:
        return 100.0
    if i == N:
        return 0.0
    if j == 1:
        return 50.0 - i
    if j == N:
        return 20.0 + i * 0.5
    return None


def expected():
    # u[i][j] with 1-based indexes; row and column 0 stay unused.
    old = [[0.0] * (N + 1) for _ in range(N + 1)]
    for i in range(1, N + 1):
        for j in range(1, N + 1):
            edge = boundary(i, j)
            old[i][j] = 0.0 if edge is None else edge
    steps = 0
    while True:
        new = [row[:] for row in old]
        change = 0.0
        for i in range(2, N):
            above, here, below = old[i - 1], old[i], old[i + 1]
            out = new[i]
            for j in range(2, N):
                v = (above[j] + below[j] + here[j - 1] + here[j + 1]) * 0.25
                out[j] = v
                change = max(change, abs(v - here[j]))
        steps += 1
        old = new
        if steps >= MAX_STEPS or change < TOL:
            break
    return {
        "atol": 0.0006,
        "stdout": {
            "steps": [steps],
            "u": [old[i][j] for i in range(1, N + 1) for j in range(1, N + 1)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
