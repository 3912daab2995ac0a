#!/bin/sh
# Several reductions over one domain in a step (bench/step_reductions.hop:
# 10,000,000 points, 20 steps, the sum, the largest and smallest value and
# the sum of squares of the new values) on the C and Fortran targets against
# the same step written by hand, which takes the four in the loop that
# writes the values (bench/step_reductions_*_ref.*). CPU time, alternating
# rounds, gcc/gfortran -O2. BENCH_COUNTS sets the thread and process counts.
set -e
BUILD=${1:-build-release}
COUNTS=${BENCH_COUNTS:-1,2,4}
ROWS="CSEQ:1:bench/step_reductions_omp_ref.c FSEQ:1:bench/step_reductions_omp_ref.f
COPENMP:$COUNTS:bench/step_reductions_omp_ref.c FOPENMP:$COUNTS:bench/step_reductions_omp_ref.f"
if command -v mpicc >/dev/null && command -v mpirun >/dev/null; then
    ROWS="$ROWS CMPI:$COUNTS:bench/step_reductions_mpi_ref.c FMPI:$COUNTS:bench/step_reductions_mpi_ref.f"
fi
# shellcheck disable=SC2086
PYTHONPATH=bench python3 bench/versus.py "$BUILD" bench/step_reductions.hop \
    "Reductions of a step, 10,000,000 points, 20 steps" $ROWS
