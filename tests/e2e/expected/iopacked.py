"""What tests/e2e/cases/iopacked.hop must print: the numbers of
tests/e2e/cases/iopacked.dat, whose fields touch where a number is negative,
each read where its own text ends."""
import json


def expected():
    return {
        "atol": 1e-12,
        "data": ["iopacked.dat"],
        "stdout": {
            "a": [1.5, -2.0, 32.5, -0.046875, 0.5, -7.0],
            "b": [1.25, -0.333333333333333, 1.0e10, -2.5e-7],
            "n": [12, -1234, 567, -8901, -5],
            "s": [-2.5],
            "t": [-1.0e-3],
            "m": [-42],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
