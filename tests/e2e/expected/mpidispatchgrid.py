"""What tests/e2e/cases/mpidispatchgrid.hop must print: a part that shifts a
matrix along i, adds a column vector, and sums."""
import json

N, M = 9, 3


def expected():
    a = {(i, j): i * 1.5 - j for i in range(1, N + 1) for j in range(1, M + 1)}
    c = {i: i * 0.25 for i in range(1, N + 1)}
    w = 0.5
    b = [(a[(i - 1, j)] if i > 1 else a[(i, j)]) * w + c[i] + j for i in range(1, N + 1) for j in range(1, M + 1)]
    r = [c[i] * 2.0 + i for i in range(1, N + 1)]
    s = sum(a[(i, j)] * j for i in range(1, N + 1) for j in range(1, M + 1))
    return {"atol": 1e-3, "stdout": {"b": b, "r": r, "s": [s]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
