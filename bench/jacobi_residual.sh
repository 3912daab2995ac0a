#!/bin/sh
# Generated code against the fastest plain hand-written code:
# bench/jacobi_residual.hop (a 2048 x 2048 DOUBLE Jacobi relaxation beyond the
# caches, its largest change in the exit test) and jacobi_residual_step.hop
# (the same with the largest change assigned by an operator of the step, as
# people usually write it) translated with velixplus -t CSEQ, -t FSEQ and
# -t COPENMP, against jacobi_residual_ref.c (two grids that
# take turns, the change found in the sweep; with -fopenmp the OpenMP
# reference) and jacobi_residual_ref.f, the same in Fortran; gcc and
# gfortran -O2. All programs run in alternation, round by round, in one run
# of this script; it prints the load of the machine, each program's median
# time and the median of the per-round speed ratios (hand-written time over
# generated time: 1 is as fast, above 1 faster).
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
    gfortran -x f77 -O2 -o "$DIR/fseq$suffix" "$DIR/$source.for"
    "$BUILD/velixplus" -t COPENMP -o "$DIR" bench/$source.hop >"$DIR/log" 2>&1 || { cat "$DIR/log"; exit 1; }
    gcc -x c -O2 -fopenmp -o "$DIR/copenmp$suffix" "$DIR/$source.cc" -lm
done
gcc -O2 -o "$DIR/cref" bench/jacobi_residual_ref.c -lm
gfortran -O2 -o "$DIR/fref" bench/jacobi_residual_ref.f
gcc -O2 -fopenmp -o "$DIR/ompref" bench/jacobi_residual_ref.c -lm
python3 - "$DIR" <<'PY'
import os
import re
import statistics
import subprocess
import sys
import time

folder = sys.argv[1]
RUNS = int(os.environ.get("BENCH_RUNS", "5"))
THREADS = 8
# name, program, threads (None: sequential)
PROGRAMS = (
    ("CSEQ", "cseq", None), ("CSEQ step", "cseq_step", None), ("hand-written C", "cref", None),
    ("FSEQ", "fseq", None), ("FSEQ step", "fseq_step", None), ("hand-written Fortran", "fref", None),
    ("COPENMP", "copenmp", THREADS), ("COPENMP step", "copenmp_step", THREADS),
    ("hand-written OpenMP", "ompref", THREADS),
)
PAIRS = (("CSEQ", "hand-written C"), ("CSEQ step", "hand-written C"), ("FSEQ", "hand-written Fortran"),
         ("FSEQ step", "hand-written Fortran"), ("COPENMP", "hand-written OpenMP"),
         ("COPENMP step", "hand-written OpenMP"))


def run(program, threads):
    env = dict(os.environ)
    if threads:
        env.update(OMP_NUM_THREADS=str(threads), OMP_PROC_BIND="true")
    start = time.perf_counter()
    out = subprocess.run([os.path.join(folder, program)], capture_output=True, text=True, check=True, env=env).stdout
    return time.perf_counter() - start, out


def numbers(out):
    return {k: float(v.replace("D", "E")) for k, v in re.findall(r"(\w+)=\s*([-+0-9.EeD]+)", out)}


theirs = numbers(run("cref", None)[1])
for name, program, threads in PROGRAMS:
    ours = numbers(run(program, threads)[1])
    if ours.keys() != theirs.keys() or any(
            abs(ours[k] - theirs[k]) > 1e-9 * max(1.0, abs(theirs[k])) for k in theirs):
        sys.exit("%s and the hand-written C program disagree: %s against %s" % (name, ours, theirs))

load = [os.getloadavg()[0]]
times = {name: [] for name, _, _ in PROGRAMS}
for _ in range(RUNS):
    for name, program, threads in PROGRAMS:
        times[name].append(run(program, threads)[0])
    load.append(os.getloadavg()[0])

print("Jacobi 2048 x 2048 DOUBLE, 100 sweeps, largest change in the exit test (step: in an operator of the step), -O2,")
print("median of %d alternating rounds, OpenMP at %d threads, on %d processors" % (RUNS, THREADS, os.cpu_count()))
print("  load average (1 min) during the runs: %.1f to %.1f" % (min(load), max(load)))
for name, _, _ in PROGRAMS:
    print("  %-22s %7.3f s" % (name, statistics.median(times[name])))
for ours, hand in PAIRS:
    ratios = [h / o for h, o in zip(times[hand], times[ours])]
    print("  speed of %-12s / %-21s %.2f (min %.2f, max %.2f)"
          % (ours, hand, statistics.median(ratios), min(ratios), max(ratios)))
PY
