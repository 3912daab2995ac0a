"""What tests/e2e/cases/mpirereads.hop must print and write over its data
file: the line scaled by the factor read first, plus the point's number,
and its sum."""
import json

R = 2.5
B = [1.0, -2.0, 3.5, 0.25, 4.0, -1.5, 2.0, 0.5, -3.0, 6.0]


def results():
    c = [b * R + i for i, b in enumerate(B, start=1)]
    return {"c": c, "s": [sum(c)]}


def expected(data="mpirereads.dat"):
    return {"atol": 1e-6, "data": [data], "stdout": results(), "files": {data: results()}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
