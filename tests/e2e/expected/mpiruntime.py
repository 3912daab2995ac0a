"""What tests/e2e/cases/mpiruntime.hop must print: a part sized at run time
scales a line and reduces it."""
import json

N = 10


def compute(n):
    x = {i: i * i * 0.5 for i in range(1, n + 1)}
    w = 1.5
    y = [x[i] * w - i if i <= 2 else x[i] * w + 0.5 * i for i in range(1, n + 1)]
    s = sum(x[i] * i for i in range(1, n + 1))
    m = max(x[i] - i * 0.25 for i in range(3, n + 1))
    return {"atol": 1e-3, "stdout": {"b": y, "s": [s], "m": [m]}}


def expected():
    return compute(N)


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
