"""What tests/e2e/cases/ioline.hop must print: the values of
tests/e2e/cases/velix.dat, one per line, taken in the order of the INPUT
statements and, within an array, in the order of its domain."""
import json
import os


def expected():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "cases", "velix.dat")) as data:
        values = [float(line) for line in data if line.strip()]
    return {
        "atol": 1e-6,
        "data": ["velix.dat"],
        "stdout": {
            "s": values[0:1],
            "a": values[1:4],
            "k": values[4:5],
            "g": values[5:9],
            "t": values[9:10],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
