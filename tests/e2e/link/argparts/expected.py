"""What link/argparts prints: slices, points and parts of arrays passed to
externals and parts, each with the points the argument names."""


def g(k, i, j):
    return k * 100.0 + i * 10 + j


def slice_sum(x, k, m):
    # x(i, j) over the copy's own points, counted from 1.
    return sum(x(i, j) * (7.0 * i + 3.0 * j) for i in range(1, k + 1) for j in range(1, m + 1))


def grid(n, a):
    b, c, d = {}, {}, {}
    for i in range(1, n + 1):
        for j in range(1, 4):
            v = a(i, j)
            # Rows 1 .. 2 go to the callees; the others are set in the part.
            head = i <= 2
            b[(i, j)] = v + 10.0 * i + j if head else v
            c[(i, j)] = v * 0.5 + 10.0 * i + j if head else -v
            d[(i, j)] = v * 3.0 + 100.0 * i + j if head else 2.0 * v
    s = sum(b[p] * p[0] + c[p] * p[1] + d[p] for p in b)
    return s, b, c, d


def span(a, n, m):
    return sum(a(i, j) * (5.0 * i + j) for i in range(1, n + 1) for j in range(1, m + 1))


def rows(values):
    return [values[key] for key in sorted(values)]


def expected():
    # P is i = 3 .. 5 of g: copy row r is row r + 2.
    w1 = slice_sum(lambda r, j: g(1, r + 2, j), 3, 3)
    w2 = slice_sum(lambda r, j: g(2, r + 2 - 1, j), 3, 3)
    w3 = 2.0 * g(1, 4, 2) + 1.0
    a1 = lambda i, j: i * 1.5 + j
    a2 = lambda i, j: i * 2.5 - j
    e2 = lambda i, j: i * 10.0 + j * j
    s1, b1, c1, _ = grid(4, a1)
    s2, _, _, d2 = grid(5, a2)
    t1, u1 = span(a1, 4, 2), span(a1, 4, 3)
    t2, u2 = span(e2, 5, 3), span(e2, 5, 4)
    scalars = {"w1": w1, "w2": w2, "w3": w3, "s1": s1, "s2": s2, "t1": t1, "u1": u1, "t2": t2, "u2": u2}
    stdout = {name: [value] for name, value in scalars.items()}
    stdout.update({"b1": rows(b1), "c1": rows(c1), "d2": rows(d2)})
    return {"atol": 1e-6, "stdout": stdout}
