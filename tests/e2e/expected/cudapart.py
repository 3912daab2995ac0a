"""What tests/e2e/cases/cudapart.hop must print: a CUDA PART called twice."""
import json

N = 700


def expected():
    a = [i * 0.5 for i in range(1, N + 1)]
    b = [a[i - 1] * 2.0 + i for i in range(1, N + 1)]
    c = [b[i - 1] * 0.5 + i for i in range(1, N + 1)]
    return {
        "atol": 1e-3,
        "stdout": {"s": [sum(c)], "t": [max(x - y for x, y in zip(b, c))], "c": c},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1)[:200])
