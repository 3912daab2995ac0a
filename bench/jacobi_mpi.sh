#!/bin/sh
# The distributed Jacobi against the sequential program and against the same
# program written by hand with MPI: bench/jacobi_mpi.hop (a 2048 x 2048 grid,
# 300 sweeps, its largest change combined over the blocks at every sweep)
# translated with velixplus -t CMPI for 1, 2, 4 and, where the machine has 8
# cores, 8 processes (the rows in as many blocks), and with -t CSEQ without
# its DISTRIBUTION line; bench/jacobi_mpi_ref.c (row blocks, halo rows, the
# change found in the sweep) for the same process counts; mpicc and gcc -O2.
# Every program must print what the sequential one prints. The programs run
# in alternation, round by round; the script prints the median wall times
# (mpirun included; its start-up alone, timed with /bin/true, is printed
# beside), the speed-up over the sequential program and the efficiency
# (speed-up / processes), the median user CPU time of each run (every
# process and mpirun's own), the median of the per-round ratios of the
# generated program's user CPU time to the hand-written one's, and the load
# average when measured.
set -e
BUILD=${1:-build-release}
if ! command -v mpicc >/dev/null || ! command -v mpirun >/dev/null; then
    echo "skipped: mpicc or mpirun not found"
    exit 0
fi
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
# BENCH_MPI_COUNTS chooses the process counts.
COUNTS="1 2 4"
[ "$(nproc)" -ge 8 ] && COUNTS="$COUNTS 8"
COUNTS=${BENCH_MPI_COUNTS:-$COUNTS}
translate() { # source target folder
    mkdir -p "$3"
    if ! "$BUILD/velixplus" -t "$2" -o "$3" "$1" >"$DIR/log" 2>&1; then
        cat "$DIR/log"
        exit 1
    fi
}
grep -v "DISTRIBUTION INDEX" bench/jacobi_mpi.hop >"$DIR/jacobi_seq.hop"
translate "$DIR/jacobi_seq.hop" CSEQ "$DIR"
gcc -x c -O2 -o "$DIR/sequential" "$DIR/jacobi_seq.cc" -lm
for n in $COUNTS; do
    sed "s/DISTRIBUTION INDEX i = [0-9]*\./DISTRIBUTION INDEX i = $n./" bench/jacobi_mpi.hop >"$DIR/jacobi_np$n.hop"
    translate "$DIR/jacobi_np$n.hop" CMPI "$DIR"
    mpicc -x c -O2 -o "$DIR/mpi$n" "$DIR/jacobi_np$n.cc" -lm
done
mpicc -O2 -o "$DIR/reference" bench/jacobi_mpi_ref.c -lm
python3 - "$DIR" $COUNTS <<'PY'
import os
import resource
import statistics
import subprocess
import sys
import time

folder, counts = sys.argv[1], [int(n) for n in sys.argv[2:]]
# Waiting processes yield their core: on a shared machine the processes
# outnumber the free cores.
env = dict(os.environ, OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1", OMPI_MCA_btl="self,vader",
           OMPI_MCA_rmaps_base_oversubscribe="1", OMPI_MCA_mpi_yield_when_idle="1")
TIMEOUT = 600


def command(n, program):
    if program == "true":
        return ["mpirun", "-np", str(n), "--bind-to", "none", "true"]
    if program == "sequential":
        return [os.path.join(folder, "sequential")]
    name = "reference" if program == "reference" else "mpi%d" % n
    return ["mpirun", "-np", str(n), "--bind-to", "none", os.path.join(folder, name)]


def run(n, program):
    """Wall time, user CPU time of the run (mpirun and every process) and output."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    start = time.perf_counter()
    done = subprocess.run(command(n, program), capture_output=True, text=True, env=env, timeout=TIMEOUT)
    elapsed = time.perf_counter() - start
    user = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before
    if done.returncode != 0:
        sys.exit("%s failed with exit code %d:\n%s%s" % (" ".join(command(n, program)), done.returncode, done.stdout,
                                                          done.stderr))
    return elapsed, user, done.stdout


want = run(1, "sequential")[2]
RUNS = int(os.environ.get("BENCH_RUNS", "5"))
runs = [(1, "sequential")] + [(n, p) for n in counts for p in ("generated", "reference", "true")]
wall = {key: [] for key in runs}
user = {key: [] for key in runs}
load = [os.getloadavg()[0]]
for _ in range(RUNS):
    for n, program in runs:
        elapsed, cpu, out = run(n, program)
        if program != "true" and out != want:
            sys.exit("%s at %d processes printed\n%s\nwhere the sequential program printed\n%s"
                     % (program, n, out, want))
        wall[(n, program)].append(elapsed)
        user[(n, program)].append(cpu)
    load.append(os.getloadavg()[0])
median = statistics.median
sequential = median(wall[(1, "sequential")])
print("Distributed Jacobi 2048 x 2048, 300 sweeps, -O2, median of %d alternating rounds, load average %.1f to %.1f"
      " on %d cores:" % (RUNS, min(load), max(load), os.cpu_count()))
print("  sequential (velixplus -t CSEQ)  %.3f s wall, %.3f s user" % (sequential, median(user[(1, "sequential")])))
for n in counts:
    for program, label in (("generated", "-t CMPI"), ("reference", "hand-written")):
        m = median(wall[(n, program)])
        print("  %-12s mpirun -np %d  %.3f s wall, %.3f s user  speed-up %.2f  efficiency %.2f"
              "  (mpirun start-up %.2f s)" % (label, n, m, median(user[(n, program)]), sequential / m,
                                             sequential / m / n, median(wall[(n, "true")])))
for n in counts:
    ratios = [g / r for g, r in zip(user[(n, "generated")], user[(n, "reference")])]
    print("  user CPU of -t CMPI / hand-written at %d processes: %.2f (rounds %.2f to %.2f)"
          % (n, median(ratios), min(ratios), max(ratios)))
PY
