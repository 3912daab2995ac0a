#!/bin/sh
# The OpenMP target against hand-written OpenMP: bench/jacobi4096.hop (the
# Jacobi example on a 4096 x 4096 DOUBLE grid, 40 sweeps) translated with
# velixplus -t COPENMP and -t CSEQ, and bench/jacobi_omp_ref.c, the same
# relaxation written by hand with OpenMP (copy to shadow); gcc -O2 -fopenmp.
# Prints the median wall time of each program at 1, 2, 4 and 8 threads, the
# speed-up and parallel efficiency against the sequential program, and the
# generated program's efficiency relative to the hand-written one.
set -e
BUILD=${1:-build-release}
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
"$BUILD/velixplus" -t COPENMP -o "$DIR" bench/jacobi4096.hop >"$DIR/log" 2>&1 || { cat "$DIR/log"; exit 1; }
gcc -x c -O2 -fopenmp -o "$DIR/generated" "$DIR/jacobi4096.cc" -lm
"$BUILD/velixplus" -t CSEQ -o "$DIR" bench/jacobi4096.hop >"$DIR/log" 2>&1 || { cat "$DIR/log"; exit 1; }
gcc -x c -O2 -o "$DIR/sequential" "$DIR/jacobi4096.cc" -lm
gcc -O2 -fopenmp -o "$DIR/reference" bench/jacobi_omp_ref.c
python3 - "$DIR/generated" "$DIR/reference" "$DIR/sequential" <<'PY'
import os
import re
import statistics
import subprocess
import sys
import time

generated, reference, sequential = sys.argv[1:4]
THREADS = (1, 2, 4, 8)
RUNS = int(os.environ.get("BENCH_RUNS", "3"))


def run(program, threads):
    env = dict(os.environ, OMP_NUM_THREADS=str(threads), OMP_PROC_BIND="true")
    start = time.perf_counter()
    out = subprocess.run([program], capture_output=True, text=True, check=True, env=env).stdout
    return time.perf_counter() - start, out


def numbers(out):
    return {k: float(v.replace("D", "E")) for k, v in re.findall(r"(\w+)=\s*([-+0-9.EeD]+)", out)}


_, out = run(reference, 8)
theirs = numbers(out)
for program in (generated, sequential):
    for threads in (1, 8):
        ours = numbers(run(program, threads)[1])
        if ours.keys() != theirs.keys() or any(
                abs(ours[k] - theirs[k]) > 1e-9 * max(1.0, abs(theirs[k])) for k in theirs):
            sys.exit("%s with %d threads and the hand-written program disagree: %s against %s"
                     % (program, threads, ours, theirs))

times = {}
for _ in range(RUNS):
    times.setdefault("sequential", []).append(run(sequential, 1)[0])
    for threads in THREADS:
        for name, program in (("generated", generated), ("reference", reference)):
            times.setdefault((name, threads), []).append(run(program, threads)[0])
median = {key: statistics.median(value) for key, value in times.items()}
seq = median["sequential"]
print("Jacobi 4096 x 4096 DOUBLE, 40 sweeps, gcc -O2 -fopenmp, median of %d runs:" % RUNS)
print("  sequential program (velixplus -t CSEQ)  %.2f s" % seq)
print("  threads  COPENMP s  speed-up  efficiency  hand-written s  speed-up  efficiency  COPENMP/hand")
for threads in THREADS:
    g, r = median[("generated", threads)], median[("reference", threads)]
    print("  %7d  %9.2f  %8.2f  %10.2f  %14.2f  %8.2f  %10.2f  %12.2f"
          % (threads, g, seq / g, seq / g / threads, r, seq / r, seq / r / threads, r / g))
PY
