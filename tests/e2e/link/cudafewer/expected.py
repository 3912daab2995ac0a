"""What link/cudafewer prints: CUDA PARTs of another file whose parameters
take the first points of longer arrays, and what the callers read of the
whole arrays after the calls."""
import json

N = 1000
K = 600


def expected():
    a = [i * 0.5 for i in range(1, N + 1)]
    b = [x * 2.0 for x in a]
    c = [x * 3.0 for x in a]
    f = [x + 1.0 for x in a]
    e = [b[i - 1] + i for i in range(1, K + 1)]
    q = [x - 1.0 for x in c[:40]]
    d = [x + y for x, y in zip(b, c)]
    g = [i * 0.25 for i in range(1, N + 1)]
    p = [x * 0.5 for x in g[:K]]
    u = [i * 2.0 for i in range(1, N + 1)]
    r = [x * 0.5 for x in u[:N - 2]]
    h = [f[i - 1] + i for i in range(1, N - 1)]
    return {
        "atol": 1e-4,
        "stdout": {"se": [sum(e)], "sp": [sum(p)], "sq": [sum(q)], "sr": [sum(r)], "t": [sum(u)],
                   "sh": [sum(h)], "v": [2.0 * sum(f)], "d": d, "g": g, "u": u},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1)[:400])
