/* The step of bench/step_reductions.hop written by hand in C with OpenMP in
   its best form: one array updated in place, the four reductions taken in
   the loop that writes the values, one parallel region around all steps.
   Without -fopenmp it is the sequential program. */
#include <math.h>
#include <stdio.h>

#define N 10000000
#define STEPS 20

static double u[N];

int main(void) {
    double total = 0.0, top = 0.0, bottom = 0.0, squares = 0.0;
#pragma omp parallel
    {
#pragma omp for
        for (int i = 0; i < N; i++)
            u[i] = 1.0 / (i + 1);
        for (int step = 0; step < STEPS; step++) {
#pragma omp single
            {
                total = 0.0;
                squares = 0.0;
                top = -HUGE_VAL;
                bottom = HUGE_VAL;
            }
#pragma omp for reduction(+ : total, squares) reduction(max : top) reduction(min : bottom)
            for (int i = 0; i < N; i++) {
                const double v = 0.5 * u[i] + 0.25 * u[i] * u[i];
                u[i] = v;
                total += v;
                top = v > top ? v : top;
                bottom = v < bottom ? v : bottom;
                squares += v * v;
            }
        }
    }
    printf("steps=%6d\n", STEPS);
    printf("total=%24.16e\n", total);
    printf("top=%24.16e\n", top);
    printf("bottom=%24.16e\n", bottom);
    printf("squares=%24.16e\n", squares);
    return 0;
}
