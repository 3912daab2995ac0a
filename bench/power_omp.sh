#!/bin/sh
# The OpenMP target against hand-written OpenMP on a step of several loops:
# bench/power_seq.hop (power iteration on the 3000 x 3000 Hilbert matrix, 60
# steps) translated with velixplus -t COPENMP, against bench/power_omp_ref.c,
# the same iteration in its best hand-written OpenMP form (the product and
# its sum fused, three barriers a step); gcc -O2 -fopenmp, wall time of
# alternating rounds at 1, 2, 4 and 8 threads.
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
"$BUILD/velixplus" -t COPENMP -o "$DIR" bench/power_seq.hop >"$DIR/log" 2>&1 || { cat "$DIR/log"; exit 1; }
gcc -x c -O2 -fopenmp -o "$DIR/generated" "$DIR/power_seq.cc" -lm
gcc -O2 -fopenmp -o "$DIR/reference" bench/power_omp_ref.c -lm
PYTHONPATH=bench python3 bench/omp_threads.py "Power iteration, 3000 x 3000 DOUBLE, 60 steps, gcc -O2 -fopenmp:" \
    "$DIR/generated" "$DIR/reference" "hand-written"
