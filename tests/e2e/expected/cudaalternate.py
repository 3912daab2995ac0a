"""What tests/e2e/cases/cudaalternate.hop must print: sweeps whose steps
write a sub-range, a fixed half of a conditional domain, a half that changes
from step to step, and arrays that the host reads or writes in the loop,
each run for 7 and for 8 steps."""
import json

N = 40


def sweep(f, limit):
    # Lists indexed from 1; index 0 unused.
    v = [0.0] * (N + 1)
    v[1] = f[1]
    v[N] = f[N] * 0.5
    v_old = v[:]
    s_old = [0.0] * (N + 1)
    w_old = [0.0] * (N + 1)
    for i in range(1, N + 1):
        if f[i] <= 2.0:
            w_old[i] = f[i]
    for i in range(2, N):
        v_old[i] = f[i]
        s_old[i] = 1.0
    n = 0
    while True:
        s, w = s_old[:], w_old[:]
        for i in range(2, N):
            s[i] = s_old[i] * 0.5 + i
        for i in range(1, N + 1):
            if f[i] > 2.0:
                w[i] = w_old[i] * 0.5 + f[i]
        v = v_old[:]
        for i in range(2, N):
            v[i] = (0.5 * v_old[i] + 0.25 * (v_old[i - 1] + v_old[i + 1]) + 0.01 * w_old[i] +
                    0.001 * s_old[i])
        n += 1
        if n >= limit:
            return v[1:], n
        v_old, s_old, w_old = v, s, w


def mix(f, limit):
    g_old, e_old, h_old = f[:], [0.0] * (N + 1), f[:]
    k = 0
    while True:
        g = [0.0] + [g_old[i] * 0.75 + 1.0 + e_old[i] * 0.01 for i in range(1, N + 1)]
        e = [0.0] + [g[i] * 0.5 + e_old[i] * 0.1 for i in range(1, N + 1)]
        h = [0.0] + [h_old[i] * 0.5 if h_old[i] > 3.0 else h_old[i] + 1.5 + g[i] * 0.01
                     for i in range(1, N + 1)]
        k += 1
        if k >= limit:
            return g[1:], e[1:], [x * 2.0 for x in h[1:]]
        g_old, e_old, h_old = g, e, h


def expected():
    f = [0.0] + [(i % 5) * 1.5 + i * 0.1 for i in range(1, N + 1)]
    a, na = sweep(f, 7)
    b, nb = sweep(f, 8)
    ga, ea, qa = mix(f, 7)
    gb, eb, qb = mix(f, 8)
    return {
        "atol": 1e-6,
        "stdout": {"na": [na], "nb": [nb], "a": a, "b": b, "ga": ga, "ea": ea, "qa": qa, "gb": gb, "eb": eb,
                   "qb": qb},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1)[:300])
