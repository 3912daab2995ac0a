#!/bin/sh
# Generated code against the fastest plain hand-written code:
# bench/jacobi_residual.hop (a 2048 x 2048 DOUBLE Jacobi relaxation beyond the
# caches, its largest change in the exit test) and jacobi_residual_step.hop
# (the same with the largest change assigned by an operator of the step, as
# people usually write it) translated with velixplus -t CSEQ, -t FSEQ and
# -t COPENMP, against jacobi_residual_ref.c (two grids that
# take turns, the change found in the sweep; with -fopenmp the OpenMP
# reference) and jacobi_residual_ref.f, the same in Fortran; gcc and
# gfortran -O2, and the C of the step form and the C reference again at -O3
# -march=native. All programs run in alternation, round by round, in one run
# of this script (bench/rounds.py); it prints the load of the machine, each
# program's median time (CPU time of the sequential programs, wall time of
# the OpenMP ones) and the median of the per-round speed ratios (hand-written
# time over generated time: 1 is as fast, above 1 faster).
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
for source in jacobi_residual jacobi_residual_step; do
    suffix=${source#jacobi_residual}
    for target in CSEQ FSEQ; do
        "$BUILD/velixplus" -t $target -o "$DIR" bench/$source.hop >"$DIR/log" 2>&1 || { cat "$DIR/log"; exit 1; }
    done
    gcc -x c -O2 -o "$DIR/cseq$suffix" "$DIR/$source.cc" -lm
    gcc -x c -O3 -march=native -o "$DIR/cseq${suffix}_o3" "$DIR/$source.cc" -lm
    gfortran -x f77 -O2 -o "$DIR/fseq$suffix" "$DIR/$source.for"
    "$BUILD/velixplus" -t COPENMP -o "$DIR" bench/$source.hop >"$DIR/log" 2>&1 || { cat "$DIR/log"; exit 1; }
    gcc -x c -O2 -fopenmp -o "$DIR/copenmp$suffix" "$DIR/$source.cc" -lm
done
gcc -O2 -o "$DIR/cref" bench/jacobi_residual_ref.c -lm
gcc -O3 -march=native -o "$DIR/cref_o3" bench/jacobi_residual_ref.c -lm
gfortran -O2 -o "$DIR/fref" bench/jacobi_residual_ref.f
gcc -O2 -fopenmp -o "$DIR/ompref" bench/jacobi_residual_ref.c -lm
PYTHONPATH=bench python3 - "$DIR" <<'PY'
import os
import sys

import rounds

folder = sys.argv[1]
THREADS = 8
PROGRAMS = [(name, os.path.join(folder, program), threads) for name, program, threads in (
    ("CSEQ", "cseq", None), ("CSEQ step", "cseq_step", None), ("hand-written C", "cref", None),
    ("CSEQ step -O3", "cseq_step_o3", None), ("hand-written C -O3", "cref_o3", None),
    ("FSEQ", "fseq", None), ("FSEQ step", "fseq_step", None), ("hand-written Fortran", "fref", None),
    ("COPENMP", "copenmp", THREADS), ("COPENMP step", "copenmp_step", THREADS),
    ("hand-written OpenMP", "ompref", THREADS))]
PAIRS = (("CSEQ", "hand-written C"), ("CSEQ step", "hand-written C"), ("CSEQ step -O3", "hand-written C -O3"),
         ("FSEQ", "hand-written Fortran"), ("FSEQ step", "hand-written Fortran"),
         ("COPENMP", "hand-written OpenMP"), ("COPENMP step", "hand-written OpenMP"))
rounds.check_agree(PROGRAMS, os.path.join(folder, "cref"))
times, load = rounds.alternate(PROGRAMS)
rounds.report("Jacobi 2048 x 2048 DOUBLE, 100 sweeps, largest change in the exit test (step: in an operator of the "
              "step), -O2 (-O3: -O3 -march=native), OpenMP at %d threads:" % THREADS, PROGRAMS, PAIRS, times, load)
PY
