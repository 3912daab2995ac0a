"""What tests/e2e/cases/constants.hop must print: M = 3, N = 6, KK = 2, K = 3;
in Scale P = 5, L = 10, G = 13, F = 26. INTEGER arithmetic wraps at 32 bits
and divides towards zero."""
import json


def wrap32(value):
    return (value + 2 ** 31) % 2 ** 32 - 2 ** 31


def div(p, q):
    quotient = abs(p) // abs(q)
    return quotient if (p < 0) == (q < 0) else -quotient


def expected():
    m = 3
    n = 2 * m
    k = 2 + 1
    f = (k + 2 * (n - 1)) * 2
    least = -2 ** 31
    wrapped = wrap32(2 ** 31)
    x = [i * k for i in range(1, n + 1)]
    return {
        "atol": 0,
        "stdout": {
            "x": x,
            "y": [v * f for v in x],
            "least": [least],
            "wrapped": [wrapped],
            "span": [wrap32(wrapped - least + n)],
            "half": [div(least, 2) + (least - 7 * div(least, 7))],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
