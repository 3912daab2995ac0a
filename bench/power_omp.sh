#!/bin/sh
# The OpenMP target against hand-written OpenMP on a step of several loops:
# bench/power_omp.hop (power iteration on a 3000 x 3000 matrix, 40 steps)
# translated with velixplus -t COPENMP, against bench/power_omp_ref.c, the
# same computation in its best hand-written form (the product and its sum
# fused, three barriers a step); gcc -O2 -fopenmp, at 1, 2, 4 and 8 threads
# (bench/omp_pairs.py).
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
"$BUILD/velixplus" -t COPENMP -o "$DIR" bench/power_omp.hop >"$DIR/log" 2>&1 || { cat "$DIR/log"; exit 1; }
gcc -x c -O2 -fopenmp -o "$DIR/generated" "$DIR/power_omp.cc" -lm
gcc -O2 -fopenmp -o "$DIR/reference" bench/power_omp_ref.c -lm
python3 bench/omp_pairs.py --title "Power iteration, 3000 x 3000, 40 steps, gcc -O2 -fopenmp" --runs 5 \
    "$DIR/generated" "$DIR/reference"
