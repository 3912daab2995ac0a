"""What tests/e2e/cases/mpidispatchrereads.hop must print and write over its
data file: mpirereads.hop's numbers, through a part that the root calls."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mpirereads  # noqa: E402


def expected():
    return mpirereads.expected("mpidispatchrereads.dat")


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
