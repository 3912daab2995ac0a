"""What tests/e2e/cases/arrayparams.hop must print."""
import json


def expected():
    rows, cols = 2, 3
    fill = lambda base, n: [base + i * 10 + j for i in range(1, n + 1) for j in range(1, cols + 1)]
    return {
        "atol": 1e-9,
        "stdout": {
            "a": fill(0.5, rows),
            "w": fill(100.0, 2) + [0.0] * (2 * cols),
            "q": [2.0 * k for k in range(1, 7)],
            "g": [float(i - j) for i in range(1, rows + 1) for j in range(1, cols + 1)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
