"""What tests/e2e/cases/cudared.hop must print: reductions of every kind
over one block, two and three stages of blocks, parts of a range, two
indexes, and a reduction inside a formula."""
import json
import math


def expected():
    h = [(i - 50) * 0.25 for i in range(1, 101)]
    k = [(i - 400) * (600 - i) for i in range(1, 1001)]
    b = [math.fmod(i * 7919.0, 300007.0) * 1.0e-3 for i in range(1, 300001)]
    g = [i * 0.5 - j for i in range(1, 41) for j in range(1, 31)]
    mid = k[36:901]
    low = b[1:299999]
    return {
        "atol": 1e-3,
        "stdout": {
            "s1": [sum(h)],
            "s2": [math.fsum(b)],
            "s3": [sum(v * 2.0 for v in mid) + 1],
            "c1": [sum(k)],
            "c2": [min(k)],
            "c3": [max(mid)],
            "c4": [max(v * 2 - i for i, v in enumerate(k, 1))],
            "p1": [math.prod(1.0 + v * 1.0e-3 for v in h)],
            "m1": [math.prod(1.0 + v * 1.0e-8 for v in k)],
            "x1": [max(h)],
            "x2": [max(b)],
            "x3": [max(low)],
            "n1": [min(h)],
            "n2": [min(b)],
            "n3": [min(low)],
            "m2": [sum(h) / 100],
            "q1": [sum(g)],
            "q2": [max(g)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
