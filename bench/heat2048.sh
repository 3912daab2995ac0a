#!/bin/sh
# The 2048 x 2048 relaxation of bench/jacobi_mpi.hop (300 sweeps, the
# largest change of each sweep in the exit test) on the Fortran targets
# against the same relaxation written by hand in Fortran with OpenMP
# (bench/heat2048_omp_ref.f: one parallel region, the change found in the
# sweep by a reduction; without -fopenmp the sequential reference) and with
# MPI: bench/heat2048_mpi_ref.f, the columns (the last index) in blocks with
# a ghost column each side, and bench/heat2048_mpi_first_ref.f, the rows
# (the first index, fastest in memory) in blocks as the source distributes
# them; and on CMPI against bench/jacobi_mpi_ref.c. CPU time, alternating
# rounds, gcc/gfortran -O2. BENCH_COUNTS sets the thread and process counts.
set -e
BUILD=${1:-build-release}
COUNTS=${BENCH_COUNTS:-1,2,4}
ROWS="FSEQ:1:bench/heat2048_omp_ref.f FOPENMP:$COUNTS:bench/heat2048_omp_ref.f"
if command -v mpif90 >/dev/null && command -v mpirun >/dev/null; then
    ROWS="$ROWS FMPI:$COUNTS:bench/heat2048_mpi_ref.f FMPI:$COUNTS:bench/heat2048_mpi_first_ref.f"
fi
if command -v mpicc >/dev/null && command -v mpirun >/dev/null; then
    ROWS="$ROWS CMPI:$COUNTS:bench/jacobi_mpi_ref.c"
fi
# shellcheck disable=SC2086
PYTHONPATH=bench python3 bench/versus.py "$BUILD" bench/jacobi_mpi.hop \
    "Relaxation 2048 x 2048, 300 sweeps, largest change in the exit test" $ROWS
