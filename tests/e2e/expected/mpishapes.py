"""What tests/e2e/cases/mpishapes.hop must print: a FUNCTION's values, one
point of them, reductions over a couple, and an iteration whose step passes
the previous step's line to a part that averages its neighbours."""
import json

N = 20
STEPS = 4


def wave(k):
    return (k % 7) * 1.5 - (k % 3) * 0.25


def expected():
    points = range(1, N + 1)
    x = {i: wave(i) for i in points}
    k = {i: (i % 50) * 2 - 5 for i in points}
    p = x[10]
    up = [i for i in points if x[i] > 3.0]
    down = [i for i in points if not x[i] > 3.0]
    q = {i: x[i] * p + i % 100 for i in points}
    aq = {}
    for _ in range(STEPS):
        aq = {i: (q[i - 1] + q[i + 1]) * 0.5 for i in range(2, N)}
        aq[1] = q[1]
        aq[N] = q[N] * 0.5
        q = {i: aq[i] + (i % 8) * 0.25 for i in points}
    return {"atol": 1e-6, "stdout": {"p": [p], "n": [len(up)], "m": [sum(k[i] for i in up)],
                                     "s": [sum(x[i] for i in down)], "steps": [STEPS],
                                     "total": [sum(q.values())], "q": [q[i] for i in points],
                                     "aq": [aq[i] for i in points]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
