"""What examples/parts.hop must print: three calls of Smooth, two of Relax.
Relax's counter t is 1 in its first sweep, so EXIT WHEN t >= Steps stops
after Steps sweeps in every call."""
import json

N = 8
STEPS = 20


def smooth(x):
    y = list(x)
    for i in range(1, len(x) - 1):
        y[i] = (x[i - 1] + 2.0 * x[i] + x[i + 1]) * 0.25
    return y


def relax(f):
    old = list(f)
    sweeps = 0
    while True:
        new = list(old)
        for i in range(1, len(f) - 1):
            new[i] = 0.5 * old[i] + 0.25 * (old[i - 1] + old[i + 1])
        sweeps += 1
        old = new
        if sweeps >= STEPS:
            return old, sweeps


def expected():
    a = [(i % 3) * 4.0 for i in range(1, N + 1)]
    b = smooth(a)
    c = smooth(b)
    g = [i * i * 0.5 for i in range(1, 2 * N + 1)]
    h = g[:N] + smooth(g[N:])
    r1, n1 = relax([i * (12.0 - i) for i in range(1, N + 1)])
    r2, n2 = relax([80.0 - i * i for i in range(1, N + 1)])
    return {
        "atol": 0.0002,
        "stdout": {"b": b, "c": c, "h": h, "n1": [n1], "n2": [n2], "r1": r1, "r2": r2},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
