"""What tests/e2e/cases/ioread.hop must print: the numbers of
tests/e2e/cases/ioread.dat in the order the INPUT statements take them,
whatever the lines they stand on; h only at i = 3, 4 and u only where j >= i."""
import json


def expected():
    return {
        "atol": 1e-6,
        "data": ["ioread.dat"],
        "stdout": {
            "s": [1.5],
            "t": [2.5],
            "k": [7],
            "d": [3.25],
            "h": [10, 20],
            "u": [30, 40, 50, 60, 70],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
