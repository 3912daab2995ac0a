#!/bin/sh
# The power iteration of bench/power_seq.hop (3000 x 3000, 60 steps) on the
# Fortran targets against the same iteration written by hand in Fortran:
# sequential (bench/power_seq_ref.f) and with OpenMP (bench/power_omp_ref.f,
# each thread adding the columns into its own rows). On the MPI target the
# source is bench/power_mpi.hop, the same iteration with its matrix and
# vector in blocks of columns over the processes, against two MPI programs
# written by hand: bench/power_mpi_ref.f (the rows in blocks, the vector
# gathered whole at each step) and bench/power_mpi_cols_ref.f (the columns
# in blocks, the product combined at each step, as the source has it).
# CPU time, alternating rounds, gfortran -O2. BENCH_COUNTS sets the thread
# and process counts.
set -e
BUILD=${1:-build-release}
COUNTS=${BENCH_COUNTS:-1,2,4}
# shellcheck disable=SC2086
PYTHONPATH=bench python3 bench/versus.py "$BUILD" bench/power_seq.hop "Power iteration, 3000 x 3000, 60 steps" \
    FSEQ:1:bench/power_seq_ref.f FOPENMP:$COUNTS:bench/power_omp_ref.f
if command -v mpif90 >/dev/null && command -v mpirun >/dev/null; then
    # shellcheck disable=SC2086
    PYTHONPATH=bench python3 bench/versus.py "$BUILD" bench/power_mpi.hop \
        "Power iteration in blocks of columns, 3000 x 3000, 60 steps" \
        FMPI:$COUNTS:bench/power_mpi_ref.f FMPI:$COUNTS:bench/power_mpi_cols_ref.f
fi
