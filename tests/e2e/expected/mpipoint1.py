"""What tests/e2e/cases/mpipoint1.hop must print: the numbers of mpipoint.hop."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mpipoint import expected  # noqa: E402,F401

if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
