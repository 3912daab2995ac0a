"""What tests/e2e/cases/runtimesub.hop must print: part of a line sized at
run time passed to a part, as IN and as RESULT."""
import json

N, M = 12, 7


def tail(a):
    # The first two points stay; from the third on, the k-th point of the
    # copy (k from 1) is halved and gains k.
    return a[:2] + [v * 0.5 + k for k, v in enumerate(a[2:], start=1)]


def expected():
    b = tail([i * 1.5 for i in range(1, N + 1)])
    d = tail([i * 0.25 - 1.0 for i in range(1, M + 1)])
    return {"atol": 1e-6, "stdout": {"b": b, "d": d, "s": [sum(b)], "t": [sum(d)]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
