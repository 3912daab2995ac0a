"""What link/undeclared prints: a part of another file called without a
declaration."""


def expected():
    a = [i * 0.5 for i in range(1, 7)]
    b = [x * 2.0 + 3 for x in a]
    return {"atol": 1e-9, "stdout": {"b": b, "s": [sum(b)]}}
