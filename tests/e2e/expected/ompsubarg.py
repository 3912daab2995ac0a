"""What tests/e2e/cases/ompsubarg.hop must print: a part smoothing the upper
half of a vector in every step of an iteration."""
import json

N = 500
STEPS = 12


def smooth(x):
    y = list(x)
    for k in range(1, len(x) - 1):
        y[k] = (x[k - 1] + 2.0 * x[k] + x[k + 1]) * 0.25
    return y


def expected():
    g = [(i % 7) * 1.0 for i in range(1, 2 * N + 1)]
    for _ in range(STEPS):
        h = [v * 0.5 for v in g[:N]] + smooth(g[N:])
        g = [v + 1.0 for v in h]
    return {
        "atol": 0.00011,
        "stdout": {"n": [STEPS], "g": g},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
