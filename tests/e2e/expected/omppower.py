"""What tests/e2e/cases/omppower.hop must print: seven steps of a power
iteration, each with the norm and the largest element of the product."""
import json
import math

N = 40
STEPS = 7


def expected():
    a = [[1.0 / (i + j - 1) + (i % 3) * 0.01 for j in range(1, N + 1)] for i in range(1, N + 1)]
    x = [1.0 + i * 0.1 for i in range(1, N + 1)]
    steps = 0
    while True:
        y = [sum(a[i][j] * x[j] for j in range(N)) for i in range(N)]
        norm = math.sqrt(sum(v * v for v in y))
        top = max(y)
        x = [v / norm + top * 0.001 for v in y]
        steps += 1
        if steps >= STEPS:
            break
    return {"atol": 1e-9, "stdout": {"steps": [steps], "norm": [norm], "top": [top], "x": x}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
