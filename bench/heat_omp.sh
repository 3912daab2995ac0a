#!/bin/sh
# The OpenMP target against hand-written OpenMP where a step is short:
# bench/heat_omp.hop (a 1-D explicit heat equation, 512 points, 20,000
# steps) translated with velixplus -t COPENMP, against bench/heat_omp_ref.c,
# the same computation in its best hand-written form (one barrier a step);
# gcc -O2 -fopenmp, wall time of alternating rounds at 1, 2, 4 and 8 threads.
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
"$BUILD/velixplus" -t COPENMP -o "$DIR" bench/heat_omp.hop >"$DIR/log" 2>&1 || { cat "$DIR/log"; exit 1; }
gcc -x c -O2 -fopenmp -o "$DIR/generated" "$DIR/heat_omp.cc" -lm
gcc -O2 -fopenmp -o "$DIR/reference" bench/heat_omp_ref.c
PYTHONPATH=bench python3 bench/omp_threads.py "Heat equation, 512 points, 20,000 steps, gcc -O2 -fopenmp:" \
    "$DIR/generated" "$DIR/reference" "hand-written"
