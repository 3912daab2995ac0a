/* The relaxation of bench/jacobi4096.hop written by hand with OpenMP: one
   parallel region around the sweeps, each sweep reading the previous one from
   a second array that is then brought up to date (copy to shadow), as the
   generated program does. */
#include <stdio.h>

#define N 4096
#define STEPS 40

static double u[N][N], uOld[N][N];

int main(void) {
    int steps = 0;
    double total = 0.0;
#pragma omp parallel
    {
#pragma omp for
        for (int i = 0; i < N; i++)
            for (int j = 0; j < N; j++) {
                double edge = 0.0;
                if (i == 0)
                    edge = 100.0;
                else if (i == N - 1)
                    edge = 0.0;
                else if (j == 0)
                    edge = 50.0 - (i + 1);
                else if (j == N - 1)
                    edge = 20.0 + (i + 1) * 0.5;
                u[i][j] = edge;
                uOld[i][j] = edge;
            }
        for (int step = 1;; step++) {
#pragma omp for
            for (int i = 1; i < N - 1; i++)
                for (int j = 1; j < N - 1; j++)
                    u[i][j] = (uOld[i - 1][j] + uOld[i + 1][j] + uOld[i][j - 1] + uOld[i][j + 1]) * 0.25;
            if (step >= STEPS) {
#pragma omp single
                steps = step;
                break;
            }
#pragma omp for
            for (int i = 0; i < N; i++)
                for (int j = 0; j < N; j++)
                    uOld[i][j] = u[i][j];
        }
#pragma omp for reduction(+ : total)
        for (int i = 0; i < N; i++)
            for (int j = 0; j < N; j++)
                total += u[i][j];
    }
    printf("steps=%6d\n", steps);
    printf("total=%20.6f\n", total);
    printf("corner=%14.8f\n", u[9][9]);
    return 0;
}
