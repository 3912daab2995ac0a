/* The distributed Jacobi of bench/jacobi_mpi.hop written by hand, as one
 * would write it with MPI: each process holds a block of rows and one halo
 * row on each side, exchanged with its neighbours before each sweep; two
 * grids take turns, and the largest change is found in the sweep and
 * combined with one MPI_Allreduce per sweep. Prints what the generated
 * program prints. */
#include <math.h>
#include <mpi.h>
#include <stdio.h>
#include <stdlib.h>

/* The grid and the sweeps of bench/jacobi_mpi.hop; scripts/demo builds it
 * with those of examples/demo/heat.hop. */
#ifndef N
#define N 2048
#endif
#define TOL 1.0e-9
#ifndef MAX_STEPS
#define MAX_STEPS 300
#endif

static void start(double *grid, int first, int rows) {
    for (int r = 0; r < rows; ++r) {
        const int i = first + r; /* the global row, from 0 */
        double *row = grid + (size_t)(r + 1) * N;
        for (int j = 0; j < N; ++j)
            row[j] = i == 0 ? 100.0 : 0.0;
        if (i > 0 && i < N - 1) {
            row[0] = 50.0 - (i + 1) * 0.01;
            row[N - 1] = 20.0 + (i + 1) * 0.005;
        }
    }
}

int main(int argc, char **argv) {
    int rank, size;
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    const int block = (N + size - 1) / size;
    const int first = rank * block;
    const int rows = first + block <= N ? block : N - first;
    const int up = rank > 0 ? rank - 1 : MPI_PROC_NULL;
    const int down = rank < size - 1 ? rank + 1 : MPI_PROC_NULL;
    double *old = calloc((size_t)(rows + 2) * N, sizeof(double));
    double *now = calloc((size_t)(rows + 2) * N, sizeof(double));
    if (!old || !now)
        MPI_Abort(MPI_COMM_WORLD, 1);
    start(old, first, rows);
    start(now, first, rows);
    /* The rows this process sweeps: the grid's inner rows in its block. */
    const int from = first == 0 ? 2 : 1;
    const int to = first + rows == N ? rows - 1 : rows;
    int steps = 0;
    double change = 0.0;
    for (;;) {
        MPI_Sendrecv(old + N, N, MPI_DOUBLE, up, 1, old + (size_t)(rows + 1) * N, N, MPI_DOUBLE, down, 1,
                     MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        MPI_Sendrecv(old + (size_t)rows * N, N, MPI_DOUBLE, down, 2, old, N, MPI_DOUBLE, up, 2, MPI_COMM_WORLD,
                     MPI_STATUS_IGNORE);
        double local = 0.0;
        for (int r = from; r <= to; ++r) {
            const double *above = old + (size_t)(r - 1) * N, *row = old + (size_t)r * N,
                         *below = old + (size_t)(r + 1) * N;
            double *out = now + (size_t)r * N;
            for (int j = 1; j < N - 1; ++j) {
                const double v = (above[j] + below[j] + row[j - 1] + row[j + 1]) * 0.25;
                const double d = fabs(v - row[j]);
                out[j] = v;
                if (d > local)
                    local = d;
            }
        }
        MPI_Allreduce(&local, &change, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
        ++steps;
        double *swap = old;
        old = now;
        now = swap;
        if (steps >= MAX_STEPS || change < TOL)
            break;
    }
    double sum = 0.0, total = 0.0;
    for (int r = 1; r <= rows; ++r)
        for (int j = 0; j < N; ++j)
            sum += old[(size_t)r * N + j];
    MPI_Reduce(&sum, &total, 1, MPI_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD);
    if (rank == 0)
        printf("steps=%6d\nchange=%16.8e\ntotal=%16.8e\n", steps, change, total);
    free(old);
    free(now);
    MPI_Finalize();
    return 0;
}
