"""What tests/e2e/cases/cudascalars.hop must print: a sweep that adds the
previous step's q, with q, r and the step count iterated beside it."""
import json

M = 40


def expected():
    a = [0.0] + [float(i) for i in range(1, M + 1)]
    a[1], a[M] = 1.0, 2.0
    q, k = 1.0, 0
    while True:
        old, q_old = a[:], q
        for i in range(2, M):
            a[i] = (old[i - 1] + old[i + 1]) * 0.5 + q_old
        q = q_old * 0.5 + a[5] * 0.001
        r = q * 2.0
        k += 1
        if k >= 7 or r < 0.01:
            break
    return {"atol": 1e-6, "stdout": {"k": [k], "q": [q], "r": [r], "a": a[1:]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1)[:300])
