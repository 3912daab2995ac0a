"""What tests/e2e/cases/iterfree.hop must print: the loop stops when its
counter k, starting at 0 and counting each step, reaches 3."""
import json


def expected():
    k = 0
    while True:
        k += 1
        if k >= 3:
            break
    return {"atol": 0, "stdout": {"k": [k]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
