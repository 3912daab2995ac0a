"""What tests/e2e/cases/shadows.hop must print: every iteration stepped with
a fresh copy of its arrays, the exit tests read after each whole step."""
import json

N = 24
M = 12
TOL = 1.0e-4


def grid(value):
    return [[value] * (N + 1) for _ in range(N + 1)]


def laplace():
    old = grid(0.0)
    for i in range(1, N + 1):
        for j in range(1, N + 1):
            if i == 1:
                old[i][j] = 100.0
            elif i == N:
                old[i][j] = 0.0
            elif j == 1:
                old[i][j] = 50.0 - i
            elif j == N:
                old[i][j] = 20.0 + i * 0.5
    steps = 0
    while True:
        new = [row[:] for row in old]
        change = None
        for i in range(2, N):
            for j in range(2, N):
                new[i][j] = (old[i - 1][j] + old[i + 1][j] + old[i][j - 1] + old[i][j + 1]) * 0.25
                d = abs(new[i][j] - old[i][j])
                change = d if change is None or change < d else change
        steps += 1
        old = new
        if change < TOL or steps >= 5000:
            return old, steps


def coupled():
    w = grid(0.0)
    g = grid(0.0)
    for i in range(1, N + 1):
        for j in range(1, N + 1):
            if i == 1:
                w[i][j] = 1.0
            elif i == N:
                w[i][j] = 2.0
            elif j == 1:
                w[i][j] = 0.5 * j + i
            elif j == N:
                w[i][j] = 3.0
            g[i][j] = i * 0.25 - j
    steps = 0
    while True:
        neww = [row[:] for row in w]
        newg = [row[:] for row in g]
        for i in range(2, N):
            for j in range(2, N):
                neww[i][j] = (w[i - 1][j] + w[i][j + 1] + g[i][j]) * 0.3
        for i in range(1, N + 1):
            for j in range(1, N + 1):
                newg[i][j] = neww[1][j] * 0.001 + g[i][j] * 0.5
        total = 0.0
        for i in range(2, N):
            for j in range(2, N):
                total += abs(neww[i][j] - w[i][j])
        low = min(newg[i][j] - g[i][j] for i in range(1, N + 1) for j in range(1, N + 1))
        steps += 1
        w, g = neww, newg
        if total + low * 0.0 < TOL or steps >= 777:
            return w, g, steps


def relax(f, steps):
    v = [0.0] + f[:]
    v[M] = 2.0 * f[M - 1]
    for _ in range(steps):
        new = v[:]
        for i in range(2, M):
            new[i] = 0.5 * v[i] + 0.25 * (v[i - 1] + v[i + 1])
        v = new
    return [v[i] + 1.0 for i in range(1, M + 1)]


def last():
    h = [0.0] + [1.0 + i for i in range(1, M + 1)]
    e = [0.0] * (M + 1)
    e[1], e[M] = 4.0, -3.0
    for i in range(2, M):
        e[i] = 0.5 * i
    for _ in range(9):
        for i in range(2, M):
            h[i] = h[i] * 0.5 + 1.0
        new = e[:]
        for i in range(2, M):
            new[i] = (e[i - 1] + e[i + 1]) * 0.5 + h[i]
        e = new
    return h[2:M], e[1:]


def expected():
    u, s1 = laplace()
    w, g, s2 = coupled()
    r1 = relax([i * (12.0 - i) for i in range(1, M + 1)], 7)
    r2 = relax([80.0 - i * i for i in range(1, M + 1)], 8)
    h, e = last()

    def total(a):
        s = 0.0
        for i in range(1, N + 1):
            for j in range(1, N + 1):
                s += a[i][j]
        return s

    return {
        "atol": 1e-6,
        "stdout": {
            "s1": [s1],
            "s2": [s2],
            "s3": [7],
            "s4": [8],
            "k": [9],
            "corner": [u[3][4] + w[5][6]],
            "spread": [total(u) + total(w) + total(g)],
            "top": [max(g[i][j] for i in range(1, N + 1) for j in range(1, N + 1))],
            "r1": r1,
            "r2": r2,
            "h": h,
            "e": e,
            "u": [u[i][j] for i in range(1, N + 1) for j in range(1, N + 1)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
