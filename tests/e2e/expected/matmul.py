"""What examples/matmul.hop must print: the product written out row by row."""
import json

M, K, N = 4, 3, 5


def expected():
    a = {(i, k): i + 2 * k - 3 for i in range(1, M + 1) for k in range(1, K + 1)}
    b = {(k, j): k * j - 0.5 * j - 2 for k in range(1, K + 1) for j in range(1, N + 1)}
    c = [sum(a[i, k] * b[k, j] for k in range(1, K + 1))
         for i in range(1, M + 1) for j in range(1, N + 1)]
    return {"atol": 0.006, "stdout": {"c": c, "csum": [sum(c)]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
