"""What tests/e2e/cases/mpidispatchruntime.hop must print: a part sized at
run time, called by the root, shifts a matrix by a column vector, doubles
the vector and reduces both."""
import json

N, M = 10, 3


def expected():
    a = {(i, j): i * 1.5 - j for i in range(1, N + 1) for j in range(1, M + 1)}
    c = {i: i * i * 0.25 for i in range(1, N + 1)}
    w = 0.5
    b = [a[(i, j)] * w + c[i] + j if i <= 2 else a[(i, j)] * w - c[i] * j
         for i in range(1, N + 1) for j in range(1, M + 1)]
    r = [c[i] * 2.0 + i for i in range(1, N + 1)]
    s = sum(a[(i, j)] * j for i in range(1, N + 1) for j in range(1, M + 1))
    m = max(c[i] - i * 0.25 for i in range(1, N + 1))
    return {"atol": 1e-3, "stdout": {"b": b, "r": r, "s": [s], "m": [m]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
