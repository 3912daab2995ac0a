"""What tests/e2e/cases/condplace.hop must print: conditions that read a
variable at the point of the loop, directly or through its subscripts."""
import json


def expected():
    points = [(i, j) for i in (1, 2) for j in (1, 2, 3)]
    v = {(i, j): i * j - 3 for i, j in points}
    c = {j: j - 2 for j in (1, 2, 3)}
    pos = [p for p in points if v[p] > 0]
    return {
        "atol": 1e-6,
        "stdout": {
            "n": [len(pos)],
            "nr": [sum(1 for i, j in points if v[(i, 3)] > 0)],
            "nc": [sum(1 for i, j in points if c[j] > 0)],
            "top": [max(v[p] for p in points if v[p] <= 0)],
            "low": [min(v[p] for p in pos)],
            "w": [2 * v[p] if v[p] > 0 else 0 for p in points],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
