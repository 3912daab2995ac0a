"""What tests/e2e/cases/mpiruntimepoint.hop must print: a part sized at run
time reads single points of its arrays and scales a line by them."""
import json

N, M = 10, 3


def expected():
    x = {i: i * 1.5 - 4.0 for i in range(1, N + 1)}
    g = {(i, j): i * 10.0 + j for i in range(1, N + 1) for j in range(1, M + 1)}
    w = 0.5
    p = x[2] * w + x[7]
    q = g[(9, 2)] - x[1] * p
    b = [x[i] * p + q for i in range(1, N + 1)]
    return {"atol": 1e-3, "stdout": {"p": [p], "q": [q], "b": b}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
