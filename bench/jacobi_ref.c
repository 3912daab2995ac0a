/* The relaxation of bench/jacobi512.hop written by hand: the same grid,
   edges, start values and number of sweeps, each sweep reading the previous
   one from a second array that is then brought up to date. */
#include <stdio.h>

#define N 512
#define STEPS 2000

static double u[N][N], uOld[N][N];

int main(void) {
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++)
            u[i][j] = 0.0;
    for (int j = 0; j < N; j++) {
        u[0][j] = 100.0;
        u[N - 1][j] = 0.0;
    }
    for (int i = 1; i < N - 1; i++) {
        u[i][0] = 50.0 - (i + 1);
        u[i][N - 1] = 20.0 + (i + 1) * 0.5;
    }
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++)
            uOld[i][j] = u[i][j];
    int steps = 0;
    for (;;) {
        for (int i = 1; i < N - 1; i++)
            for (int j = 1; j < N - 1; j++)
                u[i][j] = (uOld[i - 1][j] + uOld[i + 1][j] + uOld[i][j - 1] + uOld[i][j + 1]) * 0.25;
        steps++;
        if (steps >= STEPS)
            break;
        for (int i = 0; i < N; i++)
            for (int j = 0; j < N; j++)
                uOld[i][j] = u[i][j];
    }
    double total = 0.0;
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++)
            total += u[i][j];
    printf("steps=%6d\n", steps);
    printf("total=%20.6f\n", total);
    printf("corner=%14.8f\n", u[9][9]);
    return 0;
}
