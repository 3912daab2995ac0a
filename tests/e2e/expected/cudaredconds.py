"""What tests/e2e/cases/cudaredconds.hop must print: reductions over
domains with conditions (on indexes, on a variable, on two indexes, over a
sub-range) of one block and of two and three stages of blocks, formulas of
several reductions, and an iteration whose exit test holds three."""
import json
import math


def expected():
    h = {i: (i - 50) * 0.25 for i in range(1, 101)}
    jv = {j: j * 0.5 - 3 for j in range(1, 31)}
    k = {i: (i - 400) * (600 - i) for i in range(1, 1001)}
    b = {i: math.fmod(i * 7919.0, 300007.0) * 1.0e-3 for i in range(1, 300001)}
    g = {(i, j): i * 0.5 - j for i in range(1, 41) for j in range(1, 31)}
    hc = [h[i] for i in h if 20 < i <= 70]
    kc = [k[i] for i in k if 3 < i < 950]
    ko = [k[i] for i in k if not 3 < i < 950]
    bc = [b[i] for i in b if i % 7 == 3]
    bo = [b[i] for i in b if i % 7 != 3]
    kp = [v for v in k.values() if v > 0]
    kn = [v for v in k.values() if not v > 0]
    even = [k[i] for i in range(37, 902) if i % 2 == 0]
    odd = [k[i] for i in range(37, 902) if i % 2 != 0]
    gc = [g[p] for p in g if p[0] + p[1] > 50]

    u = [i * 0.001 for i in range(1, 1001)]
    n = 0
    while True:
        u = [v * 0.5 + 1 for v in u]
        n += 1
        inside = [u[i - 1] for i in range(1, 1001) if 3 < i < 950]
        outside = [u[i - 1] for i in range(1, 1001) if not 3 < i < 950]
        if n >= 60 or (max(inside) - min(inside) < 1.0e-6 and sum(outside) > 0):
            break

    return {
        "atol": 1e-3,
        "stdout": {
            "s1": [sum(hc)],
            "s2": [math.fsum(bc)],
            "s3": [math.fsum(bo)],
            "s4": [float(sum(even))],
            "c1": [sum(kc)],
            "c2": [min(ko)],
            "c3": [max(kn)],
            "c4": [min(kp)],
            "c5": [max(odd)],
            "x1": [max(bc)],
            "x2": [max(hc)],
            "x3": [min(bo)],
            "n1": [min(hc)],
            "m1": [math.prod(1.0 + v * 1.0e-3 for v in hc)],
            "q1": [sum(gc)],
            "q2": [max(gc)],
            "f1": [sum(h.values()) + max(k.values())],
            "f2": [sum(kc) * 0.5 - min(bc) * 2 + max(b.values())],
            "f3": [sum(v * max(jv.values()) for v in h.values())],
            "f4": [min(hc) / max(kp)],
            "n": [n],
            "n2": [sum(u)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
