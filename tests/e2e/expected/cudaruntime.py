"""What tests/e2e/cases/cudaruntime.hop must print: parts whose arrays take
their extent from an IN parameter, called with 100, 1,000 and 300,000
points; reductions, an iteration with a reduction in its step and its exit
test, an assignment divided by a sum over the domain, rows of three, and
CUDA PARTs sized at run time."""
import json
import math

STEPS = 4
WIDTH = 3


def relax(n, h):
    x = [math.fmod(i * 7919.0, 1009.0) * 1.0e-3 + 0.5 for i in range(1, n + 1)]
    total = math.fsum(x)
    y = [v / total for v in x[:h]]
    spread = max(x) - min(x)
    product = math.prod(1.0 + v * 1.0e-6 for v in x)
    r, c = 0.0, 0
    while True:
        z = [v * c + i * 1.0e-3 for i, v in enumerate(x, start=1)]
        r = r * 0.5 + math.fsum(z) * 1.0e-3
        c += 1
        if c >= STEPS or math.fsum(z) > 1.0e15:
            break
    low = min(zv - yv for zv, yv in zip(z, y))
    return {"y": y, "z": z, "s": r, "m": spread, "p": product, "t": low, "k": c}


def rows(n):
    g = cells(n)
    y = [[v * j + i if i <= 2 else v * 0.5 - j for j, v in enumerate(row, start=1)]
         for i, row in enumerate(g, start=1)]
    w = [math.fsum(v * j for j, v in enumerate(row, start=1)) for row in g]
    s = math.fsum(v * j for row in y for j, v in enumerate(row, start=1))
    return {"y": [v for row in y for v in row], "w": w, "s": s}


def cells(n):
    return [[math.fmod(i * 31.0 + j, 17.0) + 0.25 for j in range(1, WIDTH + 1)] for i in range(1, n + 1)]


def scaled_sum(n):
    """The sum of what Scale makes of the rows."""
    return math.fsum(v * j + i * 0.5 for i, row in enumerate(cells(n), start=1) for j, v in enumerate(row, start=1))


def shifted_max(n):
    """The largest of what Shift makes of the 300,000 values."""
    return max(math.fmod(i * 7919.0, 1009.0) * 1.0e-3 + 0.5 + i * 0.25 for i in range(1, n + 1))


def expected():
    a, b, c = relax(100, 100), relax(1000, 1000), relax(300000, 40)
    g, h = rows(100), rows(300000)
    out = {"ka": [a["k"]], "kb": [b["k"]], "kc": [c["k"]]}
    for name, run in (("a", a), ("b", b), ("c", c)):
        for what in ("s", "m", "p", "t"):
            out[what + name] = [run[what]]
    out.update({"ay": a["y"], "bz": b["z"], "sg": [g["s"]], "sh": [h["s"]], "gy": g["y"], "gw": g["w"]})
    out.update({"zg": [scaled_sum(100)], "zh": [scaled_sum(300000)], "zc": [shifted_max(300000)]})
    return {"atol": 1e-3, "stdout": out}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
