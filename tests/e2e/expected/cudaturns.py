"""What tests/e2e/cases/cudaturns.hop must print: a sweep whose left half
and whose values of z the host computes, run for 37 and for 24 steps."""
import json

M = 40


def turns(steps):
    w = [0.0] * (M + 1)
    w[1], w[M] = 3.0, -1.0
    for i in range(2, 21):
        w[i] = 1.0
    for i in range(21, M):
        w[i] = 2.0 + i * 0.125
    k = 0
    while True:
        old = w[:]
        for i in range(2, 21):
            w[i] = (old[i - 1] + old[i + 1]) * 0.5
        for i in range(21, M):
            w[i] = 0.5 * (old[i - 1] + old[i + 1]) + 0.01
        z = [w[i] * 0.5 + i for i in range(1, M + 1)]
        k += 1
        if k >= steps:
            return w[1:], z, k


def expected():
    v1, z1, n1 = turns(37)
    v2, z2, n2 = turns(24)
    return {
        "atol": 1e-6,
        "stdout": {"n1": [n1], "n2": [n2], "total": [sum(z1) + sum(z2)], "v1": v1, "v2": v2},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1)[:300])
