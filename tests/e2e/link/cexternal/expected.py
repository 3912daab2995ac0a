"""What link/cexternal prints: arrays of two dimensions sized at run time
passed to externals written in C."""


def grid(n, m):
    a = {(i, j): i * 10.0 + j for i in range(1, n + 1) for j in range(1, m + 1)}
    c = {(i, j): i - j * 0.5 for i in range(1, n + 1) for j in range(1, 4)}
    e = {(i, j): i * j * 1.0 for i in range(1, 3) for j in range(1, m + 1)}
    b = {(i, j): 2.0 * v + j for (i, j), v in a.items()}
    d = {(i, j): v + 100.0 * i for (i, j), v in c.items()}
    f = {(i, j): v * (i + 1) for (i, j), v in e.items()}
    s = (sum(v * i for (i, _), v in b.items()) + sum(v * j for (_, j), v in d.items())
         + sum(v * j for (_, j), v in f.items()))
    return s, b[(n, 2)], b, d, f


def rows(values):
    return [values[key] for key in sorted(values)]


def expected():
    s1, t1, b1, _, f1 = grid(3, 4)
    s2, t2, _, d2, _ = grid(5, 2)
    return {"atol": 1e-6, "stdout": {"s1": [s1], "t1": [t1], "s2": [s2], "t2": [t2], "b1": rows(b1),
                                     "d2": rows(d2), "f1": rows(f1)}}
