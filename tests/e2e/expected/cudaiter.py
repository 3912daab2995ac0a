"""What tests/e2e/cases/cudaiter.hop must print: a Jacobi sweep to its
residual and a part with a sweep to its residual, called twice."""
import json

N, M, TOL, MAX_STEPS = 24, 1500, 1.0e-3, 2000


def jacobi():
    u = [[0.0] * (N + 1) for _ in range(N + 1)]
    for j in range(1, N + 1):
        u[1][j] = 100.0
        u[N][j] = 0.0
    for i in range(2, N):
        u[i][1] = 50.0 - i
        u[i][N] = 20.0 + i * 0.5
    steps = 0
    while True:
        old = [row[:] for row in u]
        for i in range(2, N):
            for j in range(2, N):
                u[i][j] = (old[i - 1][j] + old[i + 1][j] + old[i][j - 1] + old[i][j + 1]) * 0.25
        steps += 1
        change = max(abs(u[i][j] - old[i][j]) for i in range(2, N) for j in range(2, N))
        if steps >= MAX_STEPS or change < TOL:
            return steps, [u[i][j] for i in range(1, N + 1) for j in range(1, N + 1)]


def relax(f):
    v = f[:]
    sweeps = 0
    while True:
        old = v[:]
        for i in range(1, M - 1):
            v[i] = 0.5 * old[i] + 0.25 * (old[i - 1] + old[i + 1])
        sweeps += 1
        change = max(abs(v[i] - old[i]) for i in range(1, M - 1))
        if sweeps >= MAX_STEPS or change < TOL:
            return sweeps, v


def expected():
    steps, u = jacobi()
    n1, r1 = relax([(i % 7) * 0.01 for i in range(1, M + 1)])
    n2, r2 = relax([i * 0.5 + 3.0 for i in range(1, M + 1)])
    return {
        "atol": 1e-3,
        "stdout": {"steps": [steps], "u": u, "n1": [n1], "n2": [n2], "r1": r1, "r2": r2},
    }


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1)[:300])
