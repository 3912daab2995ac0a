"""What tests/e2e/cases/ompminmax.hop must print: MIN, MAX and SUM over
conditional domains whose first points lie outside them."""
import json

N = 3000


def expected():
    x = {i: (i % 37) * (i % 11) - 150.0 + i * 0.01 for i in range(1, N + 1)}
    pos = [i for i in x if x[i] > 0.0]
    return {
        "atol": 0.0011,
        "stdout": {
            "lowTail": [min(x[i] for i in x if i > 1000)],
            "highHead": [max(x[i] for i in x if not i > 1000)],
            "highPos": [max(x[i] for i in pos)],
            "lowNonPos": [min(x[i] for i in x if x[i] <= 0.0)],
            "sumPos": [sum(x[i] for i in pos)],
            "countPos": [len(pos)],
            "topIndex": [max(pos)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
