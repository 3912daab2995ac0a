"""What tests/e2e/cases/ompstepsums.hop must print: five steps of two arrays
with the reductions of each step's new values."""
import json

N, M, K, STEPS = 30, 20, 50, 5


def expected():
    u = {(i, j): 1.0 / (i + 2 * j) for i in range(1, N + 1) for j in range(1, M + 1)}
    v = {k: 0.5 + k * 0.01 for k in range(1, K + 1)}
    steps = 0
    while True:
        old = v
        u = {(i, j): 0.5 * w + 0.25 * w * w + 0.001 * i for (i, j), w in u.items()}
        v = {k: old[k] * 1.01 - 0.002 * k for k in old}
        total = sum(u.values())
        top = max(u.values())
        bottom = min(w * 2.0 - 1.0 for w in u.values())
        squares = sum(w * w for w in u.values())
        count = sum(i * j for (i, j) in u)
        vsum = sum(v.values()) + total
        change = max(abs(v[k] - old[k]) for k in v)
        grow = 1.0
        for k in sorted(v):
            grow *= 1.0 + v[k] * 0.001
        steps += 1
        if steps >= STEPS:
            break
    return {
        "atol": 1e-9,
        "stdout": {
            "steps": [steps],
            "count": [count],
            "total": [total],
            "top": [top],
            "bottom": [bottom],
            "squares": [squares],
            "vsum": [vsum],
            "change": [change],
            "grow": [grow],
            "u": [u[(i, j)] for i in range(1, N + 1) for j in range(1, M + 1)],
            "v": [v[k] for k in range(1, K + 1)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
