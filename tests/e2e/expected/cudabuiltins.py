"""What tests/e2e/cases/cudabuiltins.hop must print: each built-in of the
language on the points i = 1 .. 6, computed here in double precision; REAL
results carry single precision, hence the tolerance."""
import json
import math


def expected():
    points = range(1, 7)
    x = {i: i * 0.5 + 0.25 for i in points}
    y = {i: i * 0.25 + 0.5 for i in points}

    def each(f):
        return [f(i) for i in points]

    return {
        "atol": 2e-4,
        "stdout": {
            "x": each(lambda i: x[i]),
            "y": each(lambda i: y[i]),
            "p1": each(lambda i: math.fmod(x[i], 7)),
            "p2": each(lambda i: math.fmod(y[i], 2)),
            "p3": each(lambda i: math.fmod(x[i], y[i])),
            "p4": each(lambda i: math.fmod(y[i], x[i])),
            "p5": each(lambda i: math.fmod(x[i], i)),
            "p6": each(lambda i: i % 4),
            "f1": each(lambda i: math.fmod(x[i], 3)),
            "f2": each(lambda i: math.fmod(y[i], i)),
            "s1": each(lambda i: math.sqrt(i)),
            "s2": each(lambda i: math.sqrt(y[i])),
            "s3": each(lambda i: math.sqrt(x[i])),
            "s4": each(lambda i: abs(y[i] - 1.5)),
            "s5": each(lambda i: abs(x[i] - 2)),
            "s6": each(lambda i: abs(i - 3)),
            "e1": each(lambda i: math.exp(y[i])),
            "e2": each(lambda i: math.exp(x[i] / 2)),
            "e3": each(lambda i: math.log(y[i])),
            "e4": each(lambda i: math.log(x[i])),
            "e5": each(lambda i: math.log10(y[i] * 10)),
            "e6": each(lambda i: math.log10(x[i] * i)),
            "t1": each(lambda i: math.sin(y[i])),
            "t2": each(lambda i: math.cos(y[i])),
            "t3": each(lambda i: math.tan(y[i] / 4)),
            "t4": each(lambda i: math.asin(y[i] / 4)),
            "t5": each(lambda i: math.atan(y[i])),
            "t6": each(lambda i: math.sin(x[i])),
            "t7": each(lambda i: math.cos(x[i])),
            "t8": each(lambda i: math.tan(x[i] / 4)),
            "t9": each(lambda i: math.asin(x[i] / 4)),
            "t10": each(lambda i: math.atan(x[i])),
            "g1": each(lambda i: math.copysign(i, y[i] - 1.2)),
            "g2": each(lambda i: math.copysign(x[i], 1.1 - y[i])),
            "g3": each(lambda i: math.floor(x[i] / 2)),
            "g4": each(lambda i: math.floor(y[i])),
            "m1": each(lambda i: max(y[i], i, 2.5)),
            "m2": each(lambda i: min(y[i], i)),
            "m3": each(lambda i: max(x[i], y[i], i)),
            "m4": each(lambda i: min(x[i], i)),
            "w1": each(lambda i: x[i] ** 2),
            "w2": each(lambda i: y[i] ** i),
            "w3": each(lambda i: i ** 2),
            "w4": each(lambda i: 2 ** y[i]),
            "w5": each(lambda i: x[i] ** y[i]),
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
