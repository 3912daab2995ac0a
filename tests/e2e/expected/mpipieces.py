"""What tests/e2e/cases/mpipieces.hop must print: three relaxations of three
steps on a 23 x 6 grid, one over the inner points, one over the points 4 ..
20 of the first index, and one along the rows of a 6 x 23 sheet over the
same points of its last index."""
import json

N, M = 23, 6
STEPS = 3


def start():
    u, w, s = {}, {}, {}
    for i in range(1, N + 1):
        for j in range(1, M + 1):
            if i == 1:
                u[i, j] = 8.0
            elif i == N:
                u[i, j] = 0.0
            elif j == 1:
                u[i, j] = 0.5 * i
            elif j == M:
                u[i, j] = 0.25 * i
            else:
                u[i, j] = 0.0
            if i <= 3:
                w[i, j] = 1.0 * (i + j)
            elif i >= N - 2:
                w[i, j] = 2.0 * j
            elif j == 1:
                w[i, j] = 0.5 * i
            elif j == M:
                w[i, j] = 4.0
            else:
                w[i, j] = 1.0 * i - j
            if i <= 3:
                s[j, i] = 1.0 * (i - j)
            elif i >= N - 2:
                s[j, i] = 0.5 * j
            else:
                s[j, i] = 0.25 * i * j
    return u, w, s


def step(u_old, w_old, s_old):
    u, w, s = dict(u_old), dict(w_old), dict(s_old)
    for i in range(2, N):
        for j in range(2, M):
            u[i, j] = (u_old[i - 1, j] + u_old[i + 1, j] + u_old[i, j - 1] + u_old[i, j + 1]) * 0.25
    for i in range(4, N - 2):
        for j in range(2, M):
            w[i, j] = w_old[i, j] + 0.125 * (w_old[i - 1, j] + w_old[i + 1, j] + w_old[i, j - 1] +
                                             w_old[i, j + 1] - 4.0 * w_old[i, j])
        for j in range(1, M + 1):
            s[j, i] = s_old[j, i] + 0.125 * (s_old[j, i - 1] + s_old[j, i + 1] - 2.0 * s_old[j, i])
    return u, w, s


def expected():
    u, w, s = start()
    for _ in range(STEPS):
        u, w, s = step(u, w, s)
    return {"atol": 1e-9, "stdout": {"steps": [STEPS], "utotal": [sum(u.values())], "wtotal": [sum(w.values())],
                                     "stotal": [sum(s.values())], "u": [u[i, 3] for i in range(1, N + 1)],
                                     "w": [w[i, j] for i in range(1, N + 1) for j in range(1, M + 1)],
                                     "s": [s[j, i] for j in range(1, M + 1) for i in range(1, N + 1)]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
