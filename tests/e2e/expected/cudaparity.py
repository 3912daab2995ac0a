"""What tests/e2e/cases/cudaparity.hop must print: a sweep that ends after
an odd and after an even number of steps, a CUDA PART called at each
step of a loop, and scalars that alternate with their shadows, two of them
read and written by the host at each step."""
import json

N = 50


def smooth(f, limit):
    w = f[:]
    w[-1] = f[-1] * 0.5
    n = 0
    while True:
        old = w[:]
        for i in range(1, N - 1):
            w[i] = 0.5 * old[i] + 0.25 * (old[i - 1] + old[i + 1])
        n += 1
        if n >= limit:
            break
    return [x * 2.0 for x in w], n


def accum(limit, cap):
    s, n = 1.0, 0
    while True:
        n += 1
        s = s * 1.5 + n
        if n >= limit or s > cap:
            return s, n


def mixed(limit):
    s, h, n = 1.0, 2.0, 0
    while True:
        n += 1
        s, h = s * 1.5 + n + h, (s * 1.5 + n + h) * 0.5 + h * 0.25
        if n >= limit:
            return s, h, n


def expected():
    f = [(i % 5) * 1.5 + i * 0.1 for i in range(1, N + 1)]
    a, na = smooth(f, 7)
    b, nb = smooth(f, 8)
    g = f[:]
    k = 0
    while True:
        g = [x * 0.75 + 1.0 for x in g]
        k += 1
        if k >= 6:
            break
    s7, n7 = accum(7, 1.0e9)
    s8, n8 = accum(8, 1.0e9)
    sc, nc = accum(50, 30.0)
    m7, h7, k7 = mixed(7)
    m8, h8, k8 = mixed(8)
    return {
        "atol": 1e-5,
        "stdout": {"na": [na], "nb": [nb], "k": [k], "s": [sum(g)], "n7": [n7], "s7": [s7], "n8": [n8],
                   "s8": [s8], "nc": [nc], "sc": [sc], "k7": [k7], "m7": [m7], "h7": [h7], "k8": [k8], "m8": [m8],
                   "h8": [h8], "a": a, "b": b, "g": g},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1)[:300])
