"""What tests/e2e/cases/mpiruntimestencil.hop must print: a part sized at run
time reads its points' neighbours in a line, a matrix and a sum."""
import json

N, M = 10, 3


def expected():
    x = {i: i * i * 0.25 - i for i in range(1, N + 1)}
    g = {(i, j): i * 1.5 + j * j for i in range(1, N + 1) for j in range(1, M + 1)}
    w = 0.5
    y = [x[i] * w if i <= 2 else x[i - 2] * w + x[i - 1] - x[i] for i in range(1, N + 1)]
    z = {(i, j): g[(i + 1, j)] * j - g[(i + 2, j)] if i <= N - 2 else g[(i, j)] * 2.0
         for i in range(1, N + 1) for j in range(1, M + 1)}
    s = sum(x[i - 1] * x[i + 1] - x[i] for i in range(2, N))
    t = sum(z[(i, j)] * j for i in range(1, N + 1) for j in range(1, M + 1))
    return {"atol": 1e-3, "stdout": {"b": y, "s": [s], "t": [t]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
