"""What examples/weights.hop must write: it reads examples/velix.dat (one
factor, then twelve weights), writes result.txt and prints the maximum."""
import json

FACTOR = 2.5
WEIGHTS = [1.25, -0.5, 3.0, 0.75, 2.0, -1.25, 4.5, 0.25, 1.0, -2.0, 3.75, 0.5]


def expected():
    y = [w * FACTOR + i for i, w in enumerate(WEIGHTS, start=1)]
    return {
        "atol": 0.0006,
        "data": ["velix.dat"],
        "stdout": {"ymax": [max(y)]},
        "files": {"result.txt": {"y": y, "ysum": [sum(y)]}},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
