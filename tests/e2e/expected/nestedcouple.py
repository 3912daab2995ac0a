"""What tests/e2e/cases/nestedcouple.hop must print: w is 0 where v <= 1, and
where v > 1 it is 3 i + 10 at even i and -3 i at odd i."""
import json

N = 6


def expected():
    v = [i % 4 for i in range(1, N + 1)]
    w = []
    for i in range(1, N + 1):
        if v[i - 1] <= 1:
            w.append(0)
        elif i % 2 == 0:
            w.append(3 * i + 10)
        else:
            w.append(-3 * i)
    return {"atol": 0, "stdout": {"v": v, "w": w}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
