"""What link/cudaplain prints: PLAIN EXTERNAL FUNCTIONs and a PLAIN EXTERNAL
PART called in kernels."""
N = 3000


def weight(x, k):
    return x * k + 0.5


def clip(v, limit):
    return min(v, limit)


def expected():
    x = [i * 0.25 for i in range(1, N + 1)]
    y = [weight(x[i - 1], i) + 1 for i in range(1, N + 1)]
    z = [clip(i * 0.5, 100.0) for i in range(1, N + 1)]
    s = sum(weight(v, 2) for v in y)
    w = [x[N - i] * 2 for i in range(1, N + 1)]
    u = sum(w)
    v = sum(x[i - 1] * x[i - 1] + i for i in range(1, N + 1))
    return {"atol": 1e-2, "stdout": {"t": [s + clip(7.5, 5.0)], "u": [u], "v": [v], "z": z}}
