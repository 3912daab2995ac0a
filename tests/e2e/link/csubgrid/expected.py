"""What link/csubgrid prints: parts of arrays sized at run time passed as
copies to externals and parts."""


def grid(n, m, p):
    a = {(i, j): i * 10.0 + j for i in range(1, n + 1) for j in range(1, m + 1)}
    g = {(k, i, j): k * 100.0 + i * 10 + j
         for k in range(1, p + 1) for i in range(1, n + 1) for j in range(1, m + 1)}
    b, c, d, h = {}, {}, {}, {}
    for (i, j), v in a.items():
        # Rows 3 .. n reach the callees as rows 1 .. n - 2 of their copies.
        row = i - 2
        b[(i, j)] = v if i <= 2 else 2.0 * v + 10.0 * row + j
        c[(i, j)] = -v if i <= 2 else v * 0.5 + row * 10 + j
        # Inner starts at row 2 and column 2.
        d[(i, j)] = 0.0 if i == 1 else -1.0 if j == 1 else (i - 1) * 100.0 + (j - 1)
    for (k, i, j), v in g.items():
        # Columns 2 .. m are columns 1 .. m - 1 of the copy.
        h[(k, i, j)] = v if j == 1 else v + 1000.0 * k - 7.0 * i + (j - 1)
    s = (sum(v * i for (i, _), v in b.items()) + sum(v * j for (_, j), v in c.items()) + sum(d.values())
         + sum(v * k for (k, _, _), v in h.items()))
    return s, b, c, d, h


def rows(values):
    return [values[key] for key in sorted(values)]


def expected():
    s1, b1, _, d1, _ = grid(5, 4, 2)
    s2, _, c2, _, h2 = grid(6, 3, 3)
    return {"atol": 1e-6, "stdout": {"s1": [s1], "s2": [s2], "b1": rows(b1), "c2": rows(c2), "d1": rows(d1),
                                     "h2": rows(h2)}}
