"""What tests/e2e/cases/cudaranges.hop must print: ranges from 0, ranges that
fill no whole block, and an operator over the tail of its kernel's range."""
import json


def expected():
    z = [i * i - 3 * i for i in range(0, 257)]
    p = [i * 0.5 + 1 for i in range(0, 256)]
    h = [k * 1.5 - 20 for k in range(1, 101)]
    l = [m * 3 - 1500 for m in range(1, 1001)]
    u = [l[m - 1] * 2 if m >= 901 else l[m - 1] + m for m in range(1, 1001)]
    return {
        "atol": 1e-3,
        "stdout": {
            "zsum": [sum(z)],
            "lsum": [sum(u)],
            "hsum": [sum(v * v for v in h)],
            "z": z,
            "p": p,
            "h": h,
            "u": u,
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
