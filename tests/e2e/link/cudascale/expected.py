"""What link/cudascale prints: a CUDA PART of another file called twice."""
N = 700


def expected():
    a = [i * 0.5 for i in range(1, N + 1)]
    b = [a[i - 1] * 2.0 + i for i in range(1, N + 1)]
    c = [b[i - 1] * 0.5 + i for i in range(1, N + 1)]
    d = [x - y for x, y in zip(c, a)]
    return {"atol": 1e-3, "stdout": {"s": [sum(d)], "d": d}}
