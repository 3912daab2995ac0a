"""What examples/reduction.hop must print, computed from its formulas."""
import json

N = 16


def expected():
    x = {i: 6.0 - ((i * 7) % 11) * 1.5 for i in range(1, N + 1)}
    values = [x[i] for i in range(1, N + 1)]
    pos = [v for v in values if v > 0.0]
    tail = [x[i] for i in range(1, N + 1) if i > 5]
    deep = [v for v in values if v < -5.0]
    return {
        "atol": 0.006,
        "stdout": {
            "x": values,
            "total": [sum(values)],
            "sumPos": [sum(pos)],
            "countPos": [len(pos)],
            "lowTail": [min(tail)],
            "lowPos": [min(pos)],
            "highDeep": [max(deep)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
