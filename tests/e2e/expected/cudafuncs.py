"""What tests/e2e/cases/cudafuncs.hop must print: a CUDA PART with an
iteration called twice and at every step of an iteration, FUNCTIONs in its
sweep and exit test, and a PART with an iteration called twice."""
import json

N = 30


def damp(x, w):
    return x * w + (1.0 - w) * 0.5


def relax(x):
    y = x[:]
    n = 0
    while True:
        old = y[:]
        for i in range(1, N - 1):
            y[i] = damp((old[i - 1] + old[i + 1]) * 0.5, 0.9)
        n += 1
        r = max(y[i] - old[i] for i in range(1, N - 1))
        if n >= 40 or r * 1000.0 < 1.0:
            return y


def spread(x):
    y = [x[0]] + [0.0] * (N - 1)
    for _ in range(6):
        old = y[:]
        for i in range(1, N):
            y[i] = old[i - 1] * 0.5 + x[i] * 0.25
    return y, sum(y)


def expected():
    a = [(i - 15) * (i - 15) * 0.01 for i in range(1, N + 1)]
    b = relax(a)
    c = relax(b)
    p, m1 = spread(a)
    q, m2 = spread(c)
    u = [damp(v, 0.5) for v in b]
    for _ in range(3):
        u = relax(u)
    return {
        "atol": 1e-6,
        "stdout": {"m1": [m1], "m2": [m2], "total": [sum(c) + sum(u)], "b": b, "c": c, "p": p, "q": q, "u": u},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1)[:300])
