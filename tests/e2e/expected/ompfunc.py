"""What tests/e2e/cases/ompfunc.hop must print: a FUNCTION with an array of
its own, called at every point of a loop."""
import json

N = 2000
M = 16


def poly(v):
    return sum(v * k + k * k for k in range(1, M + 1))


def expected():
    b = [poly((i % 13) * 0.5) + 1.0 for i in range(1, N + 1)]
    return {
        "atol": 0.011,
        "stdout": {"total": [sum(b)], "b": b},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
