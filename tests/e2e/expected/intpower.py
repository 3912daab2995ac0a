"""What tests/e2e/cases/intpower.hop must print: INTEGER powers are exact
(with 32-bit wrap-around, a negative exponent truncating 1 / base ** -e),
truth values used as numbers are 0 or 1, and operations of literals wrap."""
import json


def wrap32(value):
    return (value + 2 ** 31) % 2 ** 32 - 2 ** 31


def ipow(base, exponent):
    if exponent < 0:
        return 1 if base == 1 else (-1) ** exponent if base == -1 else 0
    return wrap32(base ** exponent)


def expected():
    a, b, c, e = 7, 5, 2, 31
    y = 1.0
    return {
        "atol": 0,
        "stdout": {
            "k": [ipow(c, 3) // 3 * 3],
            "m": [ipow(a, c) % 5],
            "n": [int(a > b) + int(not b)],
            "neg": [ipow(c, c - 3) + ipow(-1, c - 5)],
            "sgn": [ipow(-3, 3)],
            "big": [ipow(3, e - 12)],
            "wrap": [ipow(c, e)],
            "logic": [int((a > b and c < b) or not c)],
            "lp": [wrap32(wrap32(2 ** 31) + a)],
            "lq": [wrap32(wrap32(-2 ** 31 // -1) + b)],
            "ls": [wrap32(wrap32(2 ** 31) - 3)],
            "lt": [wrap32(wrap32(65536 * 65536) + wrap32(3 ** 21) * 2)],
            "x": [float(y == 1)],
            "z": [(int(y > 2.0) + 0.5) * 4],
            "d": [ipow(c, 2) * 0.25],
            "p": [ipow(i, 2) % 7 + int(i >= 3) for i in range(1, 6)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
