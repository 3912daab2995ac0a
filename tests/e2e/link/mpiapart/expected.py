"""What link/mpiapart prints: a DISTRIBUTION part translated apart from the
main part that calls it."""


def expected():
    a = {i: i * 1.5 for i in range(1, 11)}
    y = {i: a[i - 1] * 0.5 + a[i] if i > 1 else a[i] for i in range(1, 11)}
    s = sum(y.values())
    values = [y[i] for i in range(1, 11)]
    # The part prints y and s, the main part b (the part's y) and s.
    return {"atol": 1e-6, "stdout": {"y": values, "s": [s, s], "b": values}}
