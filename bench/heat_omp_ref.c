/* The heat equation of bench/heat_omp.hop written by hand with OpenMP in its
   best form: one parallel region around all steps, two lines that take
   turns, every thread running the loop control, one barrier a step (the end
   of the work-shared sweep). */
#include <stdio.h>

#define N 512
#define STEPS 20000

static double u[N], v[N];

int main(void) {
    double total = 0.0;
    u[0] = v[0] = 100.0;
    u[N - 1] = v[N - 1] = 0.0;
#pragma omp parallel
    {
#pragma omp for
        for (int i = 1; i < N - 1; i++)
            u[i] = 0.0;
        for (int step = 0; step < STEPS; step++) {
            const double* from = step % 2 == 0 ? u : v;
            double* to = step % 2 == 0 ? v : u;
#pragma omp for
            for (int i = 1; i < N - 1; i++)
                to[i] = from[i] + 0.25 * (from[i - 1] - 2.0 * from[i] + from[i + 1]);
        }
        const double* last = STEPS % 2 == 0 ? u : v;
#pragma omp for reduction(+ : total)
        for (int i = 0; i < N; i++)
            total += last[i];
    }
    printf("steps=%8d\n", STEPS);
    printf("total=%20.8f\n", total);
    return 0;
}
