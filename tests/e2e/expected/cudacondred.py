"""What tests/e2e/cases/cudacondred.hop must print: v = -i, so the
condition v[3] + j < 0 holds for j = 1, 2 (Small) and not for j = 3 .. 5
(Large)."""
import json


def expected():
    n, m = 4, 5
    v = {i: -i for i in range(1, n + 1)}
    small = [j for j in range(1, m + 1) if v[3] + j < 0]
    large = [j for j in range(1, m + 1) if not v[3] + j < 0]
    s = [sum(0.25 - i * 2 for _ in large) for i in range(1, n + 1)]
    c = [sum(j + i for j in small) + v[4] for i in range(1, n + 1)]
    return {"atol": 1e-9, "stdout": {"s": s, "c": c}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
