#!/bin/sh
# A FUNCTION called per point on the OpenMP target: bench/function_omp.hop
# (6,000,000 calls of a FUNCTION with 8-point loops) translated with
# velixplus -t COPENMP, at 1, 2, 4 and 8 threads, against the same source
# translated with -t CSEQ; gcc -O2 [-fopenmp], wall time of alternating
# rounds. The OpenMP program must never be slower on 8 threads than on 1.
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
"$BUILD/velixplus" -t COPENMP -o "$DIR" bench/function_omp.hop >"$DIR/log" 2>&1 || { cat "$DIR/log"; exit 1; }
gcc -x c -O2 -fopenmp -o "$DIR/generated" "$DIR/function_omp.cc" -lm
mkdir "$DIR/seq"
"$BUILD/velixplus" -t CSEQ -o "$DIR/seq" bench/function_omp.hop >"$DIR/log" 2>&1 || { cat "$DIR/log"; exit 1; }
gcc -x c -O2 -o "$DIR/sequential" "$DIR/seq/function_omp.cc" -lm
PYTHONPATH=bench python3 bench/omp_threads.py "FUNCTION called per point, 6,000,000 calls, gcc -O2:" \
    "$DIR/generated" "$DIR/sequential" "CSEQ"
