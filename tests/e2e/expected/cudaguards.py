"""What tests/e2e/cases/cudaguards.hop must print: CUDA PARTs that pass
their arrays on, and one called in the body of an iteration."""
import json

N = 300


def expected():
    a = [i * 0.25 for i in range(1, N + 1)]
    b = [x + 1.0 for x in a]
    c = [y * 2.0 + x * 0.5 for x, y in zip(a, b)]
    u = b[:]
    n = 0
    while True:
        u = [x + 0.5 for x in u]
        n += 1
        if n >= 5:
            break
    return {
        "atol": 1e-4,
        "stdout": {"n": [n], "s": [sum(u) + sum(c)], "u": u, "c": c},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1)[:300])
