"""What tests/e2e/cases/mpiowner.hop must print: scalars taken from single
points of distributed arrays, and an iteration that ends when one point
passes a bound."""
import json

N, M = 11, 6
MAX_STEPS = 100


def expected():
    line = range(1, N + 1)
    x = {i: i * 1.5 - 4.0 for i in line}
    k = {i: i * i for i in line}
    p = x[10]
    q = (7 * 10.0 + 5) - x[1] * p
    n = k[N] - k[6]
    z = [x[i] * p + q + n for i in line]
    s = dict(x)
    steps = 0
    while True:
        s = {i: s[i] * 0.5 + 1.0 for i in line}
        steps += 1
        if s[3] > 1.99 or steps >= MAX_STEPS:
            break
    return {"atol": 1e-6, "stdout": {"p": [p], "q": [q], "n": [n], "steps": [steps], "z": z,
                                     "s": [s[i] for i in line]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
