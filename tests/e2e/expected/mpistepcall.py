"""What tests/e2e/cases/mpistepcall.hop must print: an iteration whose step
passes the previous step's line to a part that averages its neighbours."""
import json

N = 10
STEPS = 5


def expected():
    points = range(1, N + 1)
    p = {i: float(i * i) for i in points}
    ap = {}
    for _ in range(STEPS):
        ap = {i: (p[i - 1] + p[i + 1]) * 0.5 for i in range(2, N)}
        ap[1] = p[1]
        ap[N] = p[N] * 0.5
        p = {i: ap[i] + i * 0.25 for i in points}
    return {"atol": 1e-6, "stdout": {"steps": [STEPS], "ap": [ap[i] for i in points], "p": [p[i] for i in points]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
