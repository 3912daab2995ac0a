"""What link/mpioutputapart prints: a part translated apart prints once."""


def expected():
    a = [i * 1.5 for i in range(1, 7)]
    return {"atol": 1e-6, "stdout": {"x": a, "s": [sum(a)], "t": [sum(a) * 2.0]}}
