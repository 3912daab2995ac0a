"""What tests/e2e/cases/redindex.hop must print: a reduction's condition may
read the operator's index; a reduction's own index is bound in the reduction,
even where the operator runs over an index of the same name."""
import json


def expected():
    points = range(1, 6)
    a = {i: float(i) for i in points}
    w = {j: 6.0 - j for j in points}
    front = [i for i in points if i <= 3]
    back = [i for i in points if i > 3]
    product = 1.0
    for i in range(2, 5):
        product *= a[i]
    inner = sum(a[i] for i in front)
    return {
        "atol": 1e-6,
        "stdout": {
            "p": [sum(a[j] for j in points if j <= i) for i in points],
            "pick": [sum(a[j] for j in points if w[j] > i) for i in points],
            "top": [max(a[j] for j in points if j <= i) for i in points],
            "bottom": [min(a[j] for j in points if w[j] <= i) for i in points],
            "front": [inner + i for i in points],
            "mid": [product - min(a[i] for i in back) for _ in points],
            "centred": [a[i] - sum(a.values()) / 5 for i in points],
            "nest": [sum(a[i] * inner for i in points) for _ in points],
            "pair": [a[5] + product for _ in points],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
