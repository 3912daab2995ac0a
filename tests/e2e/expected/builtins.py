"""What tests/e2e/cases/builtins.hop must print. The DOUBLE results are scaled
by 1e6 and printed with six decimals, so single precision (about seven digits)
would show in the last places."""
import json
import math


def expected():
    d, e, x, y, n, k = 2.0, -3.5, 2.0, 7.5, -7, 3
    return {
        "atol": 2e-6,
        "stdout": {
            "rootD": [round(math.sqrt(d) * 1e6, 6)],
            "absD": [round(abs(e / 3.0) * 1e6, 6)],
            "rootR": [round(math.sqrt(x) * 1e6, 6)],
            "rootI": [round(math.sqrt(k), 5)],
            "logI": [round(math.log(k), 5)],
            "absI": [abs(n)],
            "half": [abs(n) // 2],
            "maxR": [max(x, y, k)],
            "minR": [min(y, x, 9.0, k)],
            "maxD": [max(d, e, 1.5)],
            "minD": [min(d, e, x, k)],
            "rem": [math.fmod(y, k)],
            "remF": [math.fmod(y, 2) + math.fmod(d, k)],
            "sgn": [math.copysign(k, e)],
            "w": [round(math.sqrt(i) * 1e6 + math.floor(i / 2.5), 6) for i in range(1, 5)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
