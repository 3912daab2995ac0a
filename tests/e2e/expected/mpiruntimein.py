"""What tests/e2e/cases/mpiruntimein.hop must print: a part sized at run time
reads a line, a matrix, the head of a line, whose other points it
computed, and a row, and combines them."""
import json

N, M = 10, 3
NUMBERS = [1.0, -2.0, 3.5, 0.25, 4.0, -1.5, 2.0, 0.5, -3.0, 6.0,
           0.5, 1.5, 2.5, -1.0, -2.0, -3.0, 4.0, 3.0, 2.0, 0.25, 0.5, 0.75, 1.0, 2.0, 4.0,
           -0.5, 0.0, 0.5, 3.0, 1.0, -1.0, 2.0, 2.0, 2.0, 1.5, -1.5, 0.5, 6.0, 5.0, 4.0,
           7.0, -8.0, 0.125, 2.5, -0.5, 1.25, 3.0]


def expected():
    x = {i: NUMBERS[i - 1] for i in range(1, N + 1)}
    g = {(i, j): NUMBERS[N + (i - 1) * M + j - 1] for i in range(1, N + 1) for j in range(1, M + 1)}
    head = NUMBERS[N + N * M:N + N * M + 4]
    h = NUMBERS[N + N * M + 4:]
    v = {i: head[i - 1] if i <= 4 else i * 0.5 * 2.0 for i in range(1, N + 1)}
    y = [x[i] * v[i] + g[(i, 2)] * h[2] for i in range(1, N + 1)]
    s = sum(g[(i, j)] * j for i in range(1, N + 1) for j in range(1, M + 1))
    t = sum(g[(i, j)] * i for i in range(1, N + 1) for j in range(1, M + 1))
    return {"atol": 1e-3, "data": ["mpiruntimein.dat"],
            "stdout": {"x": list(x.values()), "v": list(v.values()), "y": y, "s": [s], "t": [t]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
