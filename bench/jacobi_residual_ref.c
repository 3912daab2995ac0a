/* The relaxation of bench/jacobi_residual.hop written by hand as one would
   for speed: two grids that take turns, each sweep writing one from the
   other and finding the largest change as it goes. With -fopenmp the sweeps
   are shared among threads (the OpenMP reference). */
#include <math.h>
#include <stdio.h>

#define N 2048
#define STEPS 100
#define TOL 1.0e-30

static double a[N][N], b[N][N];

/* Writes the inside of dst from src; answers the largest change. */
static double sweep(double (*restrict dst)[N], const double (*restrict src)[N]) {
    double change = 0.0;
#pragma omp parallel for reduction(max : change)
    for (int i = 1; i < N - 1; i++)
        for (int j = 1; j < N - 1; j++) {
            const double v = (src[i - 1][j] + src[i + 1][j] + src[i][j - 1] + src[i][j + 1]) * 0.25;
            dst[i][j] = v;
            const double d = fabs(v - src[i][j]);
            if (change < d)
                change = d;
        }
    return change;
}

int main(void) {
    /* The edges in both grids, the inside starting at zero. */
    for (int j = 0; j < N; j++) {
        a[0][j] = b[0][j] = 100.0;
        a[N - 1][j] = b[N - 1][j] = 0.0;
    }
    for (int i = 1; i < N - 1; i++) {
        a[i][0] = b[i][0] = 50.0 - (i + 1);
        a[i][N - 1] = b[i][N - 1] = 20.0 + (i + 1) * 0.5;
    }
    double (*u)[N] = a;
    double (*old)[N] = b;
    int steps = 0;
    for (;;) {
        const double change = sweep(u, (const double (*)[N])old);
        steps++;
        if (steps >= STEPS || change < TOL)
            break;
        double (*t)[N] = u;
        u = old;
        old = t;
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
