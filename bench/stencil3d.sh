#!/bin/sh
# The 3-D 7-point diffusion of bench/stencil3d.hop (192 x 192 x 192, 40
# steps) on the Fortran targets against the same diffusion written by hand
# in Fortran with OpenMP (bench/stencil3d_omp_ref.f, also the sequential
# reference without -fopenmp) and with MPI: bench/stencil3d_mpi_ref.f, the
# planes of the last index in blocks with a ghost plane each side, and
# bench/stencil3d_mpi_first_ref.f, the planes of the first index in blocks
# as the source distributes them. The last index's reference is also timed
# against the source distributing k, the same blocks as its own. CPU time,
# alternating rounds, gfortran -O2. BENCH_COUNTS sets the thread and process
# counts.
set -e
BUILD=${1:-build-release}
COUNTS=${BENCH_COUNTS:-1,2,4}
ROWS="FSEQ:1:bench/stencil3d_omp_ref.f FOPENMP:$COUNTS:bench/stencil3d_omp_ref.f"
if command -v mpif90 >/dev/null && command -v mpirun >/dev/null; then
    ROWS="$ROWS FMPI:$COUNTS:bench/stencil3d_mpi_ref.f FMPI:$COUNTS:bench/stencil3d_mpi_ref.f:k"
    ROWS="$ROWS FMPI:$COUNTS:bench/stencil3d_mpi_first_ref.f"
fi
# shellcheck disable=SC2086
PYTHONPATH=bench python3 bench/versus.py "$BUILD" bench/stencil3d.hop "3-D 7-point diffusion, 192^3, 40 steps" $ROWS
