"""What tests/e2e/cases/mpipoint.hop (and its copies on other grids) must
print: single points and a few points of a distributed range, each from a
reduction over a range that is not distributed."""
import json
from functools import reduce

N, M = 10, 3


def expected():
    s = 5
    js = range(1, M + 1)
    x = {j: 1.5 * j - 2.0 for j in js}
    v, w = {}, {}
    v[1] = max(s * j - 1 for j in js)
    w[1] = sum(x[j] * j for j in js)
    for i in range(2, 5):
        v[i] = sum(i * j for j in js)
        w[i] = min(x[j] * i for j in js)
    v[5] = reduce(lambda a, b: a * b, (j + 1 for j in js))
    w[5] = max(x[j] - 5 for j in js)
    for i in range(6, 10):
        v[i] = i
        w[i] = reduce(lambda a, b: a * b, (x[j] + i * 0.5 for j in js))
    v[N] = min(s + j for j in js)
    w[N] = sum(x.values()) + max(x[j] * v[N] for j in js)
    points = range(1, N + 1)
    return {"atol": 1e-6, "stdout": {"v": [v[i] for i in points], "w": [w[i] for i in points]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
