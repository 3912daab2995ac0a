"""What tests/e2e/cases/gaptab.hop must print: its values, whatever the
TAB and GAP attributes around them."""
import json


def expected():
    return {
        "atol": 1e-6,
        "stdout": {"s": [7.5], "k": [7], "a": [2, 4, 6], "r": [15]},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
