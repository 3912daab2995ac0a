"""What tests/e2e/cases/lrmodify.hop must print: LEFT(k) moves a range's
lower bound down by k, RIGHT(k) its upper bound up by k (a negative sign
narrows), and every point of the modified range is declared, computed and
printed."""
import json


def expected():
    nn = 40
    g = {i: float(i) for i in range(2, 26)}
    g.update({i: 10.0 * i for i in range(0, 2)})
    h = {j: float(j) for j in range(1, nn + 3)}
    b = {j: float(j * j) for j in range(0, nn + 2)}
    return {
        "atol": 1e-6,
        "stdout": {
            "g": [g[i] for i in range(0, 26)],
            "h": [h[j] for j in range(1, nn + 3)],
            "b": [b[j] for j in range(0, nn + 2)],
            "s": [sum(h.values())],
            "t": [sum(b.values())],
            "u": [sum(h[j] for j in range(1, nn - 2))],
            "nt": [sum(j * 3 - 1 for j in range(-2, nn + 1)) + (-2 * 3 - 1)],
            # Wide(nn - 2) reads the caller's squares at 1 .. nn.
            "ws": [float(sum(j ** 3 for j in range(1, nn + 1)))],
            "wt": [float(nn * nn - 1)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
