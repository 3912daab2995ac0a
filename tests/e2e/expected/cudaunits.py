"""What tests/e2e/cases/cudaunits.hop must print: an iteration of n halving
steps in one part, a scaling in another, called from a main part whose
scalars are assigned between the calls."""
import json


def relax(n, x):
    u = [i * x for i in range(1, 101)]
    for _ in range(n):
        u = [v * 0.5 + 1.0 for v in u]
    return sum(u)


def expected():
    y1 = relax(3, 2.0)
    y2 = relax(5, 1.5)
    f = y2 / 1000.0
    b = [i * 0.25 * f + i for i in range(1, 65)]
    return {"atol": 1e-6, "stdout": {"y1": [y1], "y2": [y2], "s": [sum(b)]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
