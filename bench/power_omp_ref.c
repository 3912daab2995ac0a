/* The power iteration of bench/power_seq.hop written by hand with OpenMP in
   its best form: one parallel region around all steps; the product and the
   sum of its squares in one work-shared loop, each thread taking the norm
   for itself, then the normalised vector: three barriers a step (the start
   of the sum, the product, the normalisation). */
#include <math.h>
#include <stdio.h>

#define N 3000
#define STEPS 60

static double a[N][N], x[N], y[N];

int main(void) {
    double sum = 0.0;
    double lambda = 0.0;
#pragma omp parallel
    {
#pragma omp for
        for (int i = 0; i < N; i++) {
            for (int j = 0; j < N; j++)
                a[i][j] = 1.0 / (i + j + 1);
            x[i] = 1.0;
        }
        for (int step = 0; step < STEPS; step++) {
#pragma omp single
            sum = 0.0;
#pragma omp for reduction(+ : sum)
            for (int i = 0; i < N; i++) {
                double s = 0.0;
                for (int j = 0; j < N; j++)
                    s += a[i][j] * x[j];
                y[i] = s;
                sum += s * s;
            }
            const double norm = sqrt(sum);
#pragma omp for
            for (int i = 0; i < N; i++)
                x[i] = y[i] / norm;
#pragma omp single nowait
            lambda = norm;
        }
    }
    printf("steps=%6d\n", STEPS);
    printf("lambda=%20.12f\n", lambda);
    return 0;
}
