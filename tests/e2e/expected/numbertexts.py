"""What tests/e2e/cases/numbertexts.hop must print, bit for bit: every
constant as the nearest value of its type to the decimal text of the source
(a REAL literal is read as the nearest DOUBLE, then rounded to REAL), folded
and multiplied as IEEE arithmetic rounds them. Printed with 17 significant
digits, a DOUBLE reads back exactly, so the tolerance is 0."""
import json
import struct


def real(value):
    """The REAL (single precision) nearest to a DOUBLE."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def expected():
    points = 2 ** 5
    next_double = float("1.0000000000000002")
    real_nine = real(float("10.8580885"))
    return {
        "atol": 0,
        "stdout": {
            "dmax": [float("1.7976931348623157e308")],
            "dtiny": [float("2.2250738585072014e-308")],
            "dleast": [float("4.9406564584124654e-324")],
            "dnext": [next_double],
            "dthird": [1.0 / 3.0],
            "dsum": [float("0.30000000000000004")],
            "dneg": [-float("1.7976931348623157e308")],
            "emax": [real(float("3.40282347e38"))],
            "etiny": [real(float("1.17549435e-38"))],
            "eleast": [real(float("1.40129846e-45"))],
            "enine": [real_nine],
            # The REAL quotient of two REALs: the DOUBLE quotient of the
            # same operands rounds to it, DOUBLE holding twice the digits.
            "ethird": [real(1.0 / 3.0)],
            "ewide": [real(16777217.0)],
            "eneg": [-real(float("3.40282347e38"))],
            "w": [i * next_double for i in range(1, points + 1)],
            "v": [real(real_nine * i) for i in range(1, points + 1)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
