"""What tests/e2e/cases/mpiruntimesmall.hop must print: mpiruntime.hop's
part on three points."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mpiruntime import compute  # noqa: E402


def expected():
    return compute(3)


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
