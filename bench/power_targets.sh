#!/bin/sh
# The power iteration of bench/power_seq.hop (3000 x 3000, 60 steps) on the
# Fortran targets against the same iteration written by hand in Fortran:
# sequential (bench/power_seq_ref.f), with OpenMP (bench/power_omp_ref.f,
# each thread adding the columns into its own rows) and with MPI
# (bench/power_mpi_ref.f, the rows in blocks over the processes). The source
# has no DISTRIBUTION line: the MPI program computes on its first process.
# CPU time, alternating rounds, gfortran -O2. BENCH_COUNTS sets the thread
# and process counts.
set -e
BUILD=${1:-build-release}
COUNTS=${BENCH_COUNTS:-1,2,4}
ROWS="FSEQ:1:bench/power_seq_ref.f FOPENMP:$COUNTS:bench/power_omp_ref.f"
if command -v mpif90 >/dev/null && command -v mpirun >/dev/null; then
    ROWS="$ROWS FMPI:$COUNTS:bench/power_mpi_ref.f"
fi
# shellcheck disable=SC2086
PYTHONPATH=bench python3 bench/versus.py "$BUILD" bench/power_seq.hop "Power iteration, 3000 x 3000, 60 steps" $ROWS
