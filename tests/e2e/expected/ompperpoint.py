"""What tests/e2e/cases/ompperpoint.hop must print: FUNCTIONs with loops of
their own called per point, and one called once."""
import json

N = 5000
M = 8
BIG = 20000


def ratio(v):
    w = [v * k + k * k for k in range(1, M + 1)]
    return sum(w) / max(w)


def spread(v):
    w = [(k % 17) * v + k * 1.0e-3 for k in range(1, BIG + 1)]
    return max(w) - min(w)


def expected():
    a = [(i % 13) * 0.5 for i in range(1, N + 1)]
    b = [ratio(x) + ratio(x + 1.0) for x in a]
    return {
        "atol": 2e-6,
        "stdout": {"total": [sum(b)], "inner": [sum(ratio(x * 2.0) for x in a)], "wide": [spread(2.5)]},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
