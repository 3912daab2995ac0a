"""What tests/e2e/cases/cudaindexes.hop must print: two-index kernels with a
stencil, and a three-index kernel whose sum runs inside each thread."""
import json


def expected():
    ni, nj = 40, 30
    pts = [(i, j) for i in range(1, ni + 1) for j in range(1, nj + 1)]
    a = {(i, j): i * 0.5 + j * j for i, j in pts}
    b = {p: a[p] * 2 - p[0] for p in pts}
    core = [(i, j) for i in range(2, ni) for j in range(2, nj)]
    s = {(i, j): (a[(i - 1, j)] + a[(i + 1, j)] + a[(i, j - 1)] + a[(i, j + 1)]) * 0.25 - b[(i, j)]
         for i, j in core}
    c = {(i, j, k): i * 100 + j * 10 + k for i in range(1, 7) for j in range(1, 6) for k in range(0, 4)}
    fpts = [(i, j) for i in range(1, 7) for j in range(1, 6)]
    d = {(i, j): sum(c[(i, j, k)] for k in range(0, 4)) for i, j in fpts}
    return {
        "atol": 1e-3,
        "stdout": {
            "total": [sum(s.values())],
            "boxsum": [sum(d.values())],
            "s": [s[p] for p in core],
            "d": [d[p] for p in fpts],
            # The row i = 3: w there is 2.25 at every j of the sum.
            "row": [sum(3 * 0.75 * k for k in range(1, nj + 1)) + j for j in range(1, nj + 1)],
        },
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
