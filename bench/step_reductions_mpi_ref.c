/* The step of bench/step_reductions.hop written by hand in C with MPI in its
   best form: each process holds a block of the points, updated in place, and
   takes the four reductions of its block in the loop that writes the values;
   two combining calls a step (the two sums together, the largest and the
   negated smallest value together). */
#include <math.h>
#include <mpi.h>
#include <stdio.h>
#include <stdlib.h>

#define N 10000000
#define STEPS 20

int main(int argc, char** argv) {
    int rank, size;
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    const int lo = rank * (N / size) + (rank < N % size ? rank : N % size);
    const int count = N / size + (rank < N % size ? 1 : 0);
    double* u = malloc(sizeof(double) * (size_t)count);
    for (int i = 0; i < count; i++)
        u[i] = 1.0 / (lo + i + 1);
    double sums[2], allSums[2] = {0.0, 0.0}, extremes[2], allExtremes[2] = {0.0, 0.0};
    for (int step = 0; step < STEPS; step++) {
        sums[0] = sums[1] = 0.0;
        extremes[0] = extremes[1] = -HUGE_VAL;
        for (int i = 0; i < count; i++) {
            const double v = 0.5 * u[i] + 0.25 * u[i] * u[i];
            u[i] = v;
            sums[0] += v;
            sums[1] += v * v;
            extremes[0] = v > extremes[0] ? v : extremes[0];
            extremes[1] = -v > extremes[1] ? -v : extremes[1];
        }
        MPI_Reduce(sums, allSums, 2, MPI_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD);
        MPI_Reduce(extremes, allExtremes, 2, MPI_DOUBLE, MPI_MAX, 0, MPI_COMM_WORLD);
    }
    if (rank == 0) {
        printf("steps=%6d\n", STEPS);
        printf("total=%24.16e\n", allSums[0]);
        printf("top=%24.16e\n", allExtremes[0]);
        printf("bottom=%24.16e\n", -allExtremes[1]);
        printf("squares=%24.16e\n", allSums[1]);
    }
    free(u);
    MPI_Finalize();
    return 0;
}
