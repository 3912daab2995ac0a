"""What tests/e2e/cases/mpiplanes.hop must print: a 7-point diffusion on a
10 x 5 x 4 cube with fixed faces and a one-dimensional one on each row of a
5 x 10 sheet that reads two points back and one ahead, three steps."""
import json

N, M, L = 10, 5, 4
STEPS = 3


def cube_start():
    u = {}
    for i in range(1, N + 1):
        for j in range(1, M + 1):
            for k in range(1, L + 1):
                # The faces in the order the boundary sets them: the later
                # domains lie inside the earlier ones' complements.
                if i == 1:
                    u[i, j, k] = 8.0
                elif i == N:
                    u[i, j, k] = 0.0
                elif j == 1:
                    u[i, j, k] = 4.0
                elif j == M:
                    u[i, j, k] = 2.0
                elif k == 1:
                    u[i, j, k] = 1.0 * i
                elif k == L:
                    u[i, j, k] = 2.0 * j
                else:
                    u[i, j, k] = 0.0
    return u


def cube_step(old):
    new = dict(old)
    for i in range(2, N):
        for j in range(2, M):
            for k in range(2, L):
                near = (old[i - 1, j, k] + old[i + 1, j, k] + old[i, j - 1, k] + old[i, j + 1, k] +
                        old[i, j, k - 1] + old[i, j, k + 1])
                new[i, j, k] = old[i, j, k] + 0.125 * (near - 6.0 * old[i, j, k])
    return new


def sheet_start():
    s = {}
    for j in range(1, M + 1):
        for i in range(1, N + 1):
            if i <= 2:
                s[j, i] = 1.0 * (i + j)
            elif i == N:
                s[j, i] = 4.0 * j
            else:
                s[j, i] = 1.0 * i - j
    return s


def sheet_step(old):
    new = dict(old)
    for j in range(1, M + 1):
        for i in range(3, N):
            new[j, i] = old[j, i] + 0.125 * (old[j, i - 2] + old[j, i - 1] + old[j, i + 1] - 3.0 * old[j, i])
    return new


def expected():
    u, s = cube_start(), sheet_start()
    for _ in range(STEPS):
        u, s = cube_step(u), sheet_step(s)
    return {"atol": 1e-9, "stdout": {"steps": [STEPS], "total": [sum(u.values())], "sheet": [sum(s.values())],
                                     "u": [u[i, 3, 2] for i in range(1, N + 1)],
                                     "s": [s[j, i] for j in range(1, M + 1) for i in range(1, N + 1)]}}


if __name__ == "__main__":
    print(json.dumps(expected(), indent=1))
