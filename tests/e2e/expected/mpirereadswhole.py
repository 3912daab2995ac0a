"""What tests/e2e/cases/mpirereadswhole.hop must print and write: those of
mpirereads.hop, and three multiples of the seventh point."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mpirereads  # noqa: E402


def expected():
    result = mpirereads.expected("mpirereadswhole.dat")
    c = mpirereads.results()["c"]
    result["stdout"]["v"] = [c[6] * j for j in range(1, 4)]
    return result


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
