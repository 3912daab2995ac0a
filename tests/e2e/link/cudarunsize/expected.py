"""What link/cudarunsize prints: a part sized at run time passing its own
arrays to a CUDA PART of another file and to a hand-written CUDA EXTERNAL."""


def relay(n):
    x = [((i * 7919.0) % 1009.0) * 1.0e-3 for i in range(1, n + 1)]
    z = [x[i - 1] * 2.0 + i * 1.0e-3 for i in range(1, n + 1)]
    y = [z[i - 1] + i * 0.25 for i in range(1, n + 1)]
    w = [2.0 * v - 1.0 for v in y]
    return sum(a - b for a, b in zip(w, z)), max(a - b for a, b in zip(y, z)), w


def expected():
    sa, ta, aw = relay(100)
    sb, tb, _ = relay(1000)
    sc, tc, _ = relay(300000)
    return {"atol": 1e-3, "stdout": {"sa": [sa], "ta": [ta], "sb": [sb], "tb": [tb], "sc": [sc], "tc": [tc],
                                     "aw": aw}}
