"""What tests/e2e/cases/iterreads.hop must print: a later iteration's INITIAL
value and a nested iteration's INITIAL value read the arrays themselves."""
import json

N = 9


def sweep(start, left, right, steps, add):
    v = [0.0] + start[:]
    v[1], v[N] = left, right
    for _ in range(steps):
        old = v[:]
        for i in range(2, N):
            v[i] = (old[i - 1] + old[i + 1]) * 0.5 + add
    return v


def expected():
    a = sweep([i * i * 0.5 for i in range(1, N + 1)], 1.0, 2.0, 3, 0.0)
    q = a[4]
    for _ in range(4):
        q = q * 0.75 + sum(a[1:]) * 0.125
    b = [0.0] + a[1:]
    b[1], b[N] = 0.5, 1.5
    s = None
    for _ in range(3):
        old = b[:]
        for i in range(2, N):
            b[i] = (old[i - 1] + old[i + 1]) * 0.5 + 0.25
        p = b[4] + old[5]
        for _ in range(2):
            p = p * 0.5 + 1.0
        s = p
    return {"atol": 1e-7, "stdout": {"q": [q], "s": [s], "a": a[1:], "b": b[1:]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
