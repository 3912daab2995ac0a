"""What link/cudarunsize prints: a part sized at run time passing its own
arrays to a CUDA PART of another file and to hand-written CUDA EXTERNALs."""
import math


def relay(n):
    x = [((i * 7919.0) % 1009.0) * 1.0e-3 for i in range(1, n + 1)]
    z = [x[i - 1] * 2.0 + i * 1.0e-3 for i in range(1, n + 1)]
    y = [z[i - 1] + i * 0.25 for i in range(1, n + 1)]
    w = [2.0 * v - 1.0 for v in y]
    return sum(a - b for a, b in zip(w, z)), max(a - b for a, b in zip(y, z)), w


def rows(n):
    """Spread over three rows of n columns, each row weighted by its number."""
    e = [[i + j * 1.0e-5 for j in range(1, n + 1)] for i in range(1, 4)]
    return math.fsum(i * (v * 3.0 + (j - 1) * 1.0e-5) for i, row in enumerate(e, start=1)
                     for j, v in enumerate(row, start=1))


def expected():
    sa, ta, aw = relay(100)
    sb, tb, _ = relay(1000)
    sc, tc, _ = relay(300000)
    return {"atol": 1e-3, "stdout": {"sa": [sa], "ta": [ta], "sb": [sb], "tb": [tb], "sc": [sc], "tc": [tc],
                                     "se": [rows(300000)], "aw": aw}}
