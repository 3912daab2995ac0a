"""What tests/e2e/cases/mpiruntimeout.hop must print: a part sized at run
time prints a line twice and a matrix scaled by it, which it returns and the
main part sums."""
import json

N, M = 10, 3


def expected():
    x = {i: i * 1.5 - 4.0 for i in range(1, N + 1)}
    g = {(i, j): i * 0.5 + j for i in range(1, N + 1) for j in range(1, M + 1)}
    w = 0.5
    y = {i: x[i] * w + i for i in range(1, N + 1)}
    t = sum(g[(i, j)] * y[i] - j for i in range(1, N + 1) for j in range(1, M + 1))
    line = [y[i] for i in range(1, N + 1)]
    z = [g[(i, j)] * y[i] - j for i in range(1, N + 1) for j in range(1, M + 1)]
    return {"atol": 1e-3, "stdout": {"y": line + line, "z": z, "t": [t]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
