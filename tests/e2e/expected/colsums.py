"""What tests/e2e/cases/colsums.hop must print: a power iteration on the
40 x 40 Hilbert matrix, products with its result, a matrix product, a
product of factors and an INTEGER sum; arrays written out in the order of
their domains' points."""
import json
import math

N, NI, NK, NJ, STEPS = 40, 7, 5, 6, 30


def expected():
    points = range(1, N + 1)
    a = {(i, j): 1.0 / (i + j - 1) for i in points for j in points}
    x = {i: 1.0 for i in points}
    for _ in range(STEPS):
        y = {i: sum(a[i, j] * x[j] for j in points) for i in points}
        norm = math.sqrt(sum(y[i] * y[i] for i in points))
        x = {i: y[i] / norm for i in points}
    b = {(j, i): 0.5 * i - j / 3.0 for i in points for j in points}
    z = [sum(b[j, i] * x[j] for j in points) for i in points]
    r = [sum(a[i, j] * x[j] for j in points) for i in points]
    rows, middle, columns = range(1, NI + 1), range(1, NK + 1), range(1, NJ + 1)
    p = {(i, k): i - 0.25 * k for i in rows for k in middle}
    m = {(i, k): i * k - 3 for i in rows for k in middle}
    q = {(k, j): k * j - 0.5 * j for k in middle for j in columns}
    c = [sum(p[i, k] * q[k, j] for k in middle) for i in rows for j in columns]
    g = [math.prod(1.0 + p[i, k] / 8.0 + j / 16.0 for k in middle) for i in rows for j in columns]
    n = [sum(m[i, k] * j + k for k in middle) for i in rows for j in columns]
    return {
        "atol": 1e-5,
        "stdout": {"steps": [STEPS], "lambda": [norm], "x": [x[i] for i in points], "z": z, "r": r, "c": c,
                   "g": g, "n": n},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
