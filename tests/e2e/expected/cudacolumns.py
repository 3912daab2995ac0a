"""What tests/e2e/cases/cudacolumns.hop must print: parts whose arrays take
the extent of their columns from an IN parameter, at 100, 1,000 and 300,000
columns of three rows; reductions over the columns, an iteration, a range
divided by a sum, and arrays sized at run time passed on to CUDA PARTs."""
import json
import math

ROWS = 3
STEPS = 3


def cells(m):
    """x[i][j], rows i = 1..3, columns j = 1..m."""
    return [[math.fmod(j * 7919.0 + i, 1009.0) * 1.0e-3 + 0.5 for j in range(1, m + 1)] for i in range(1, ROWS + 1)]


def cols(m, h):
    x = cells(m)
    y = [[v * i + j * 1.0e-6 for j, v in enumerate(row, start=1)] for i, row in enumerate(x, start=1)]
    w = [math.fsum(y[i][j] for i in range(ROWS)) - x[1][j] for j in range(m)]
    total = math.fsum(w)
    v = [x[0][j] / total for j in range(h)]
    ss = math.fsum(val * i for i, row in enumerate(y, start=1) for val in row)
    tt = max(w) - min(val for row in x for val in row)
    plain = math.fsum(val for row in y for val in row)
    r, c = 0.0, 0
    while True:
        r = r * 0.5 + plain * c * 1.0e-3
        c += 1
        if c >= STEPS:
            break
    return {"y": [val for row in y for val in row], "w": w, "v": v, "s": ss + r, "t": tt, "k": c}


def passed(m):
    x = cells(m)
    u = [[(val - i * 1.0e-3) * 2.0 + i for val in row] for i, row in enumerate(x, start=1)]
    y = [u[0][j] + u[2][j] * 0.5 for j in range(m)]
    w = [val + j * 0.25e-4 for j, val in enumerate(y, start=1)]
    s = math.fsum(val for row in u for val in row) + math.fsum(a - b for a, b in zip(w, y))
    return {"w": w, "s": s}


def expected():
    a, b, c = cols(100, 100), cols(1000, 1000), cols(300000, 40)
    pa, pb, pc = passed(100), passed(1000), passed(300000)
    out = {"ka": [a["k"]], "kb": [b["k"]], "kc": [c["k"]]}
    for name, run in (("a", a), ("b", b), ("c", c)):
        out["s" + name] = [run["s"]]
        out["t" + name] = [run["t"]]
    out.update({"va": [math.fsum(a["v"])], "vb": [math.fsum(b["v"])], "vc": [max(c["v"])]})
    out.update({"pa": [pa["s"]], "pb": [pb["s"]], "pc": [pc["s"]]})
    out.update({"ay": a["y"], "aw": a["w"], "aq": pa["w"]})
    return {"atol": 1e-3, "stdout": out}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
