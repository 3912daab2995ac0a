"""What examples/intexpr.hop must print. INTEGER division truncates towards
zero in C and Fortran alike; Python's // rounds down, so it is not used."""
import json


def div(p, q):
    quotient = abs(p) // abs(q)
    return quotient if (p < 0) == (q < 0) else -quotient


def mod(p, q):
    return p - q * div(p, q)


def expected():
    a, b, c = 7, 5, 2
    p = [i * div(i, 3) for i in range(1, 7)]
    q = [(i * 2) ** 2 - mod(i, 4) for i in range(1, 7)]
    return {
        "atol": 0,
        "stdout": {
            "prodQuot": [a * div(b, c)],
            "squareProd": [(a * b) ** 2],
            "diffDiff": [a - (b - c)],
            "powDiff": [2 ** (a - c)],
            "modSum": [mod(a + b, a - c)],
            "negProd": [-(a - b) * c],
            "p": p,
            "q": q,
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
