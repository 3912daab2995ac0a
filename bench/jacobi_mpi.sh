#!/bin/sh
# The distributed Jacobi against the sequential program: bench/jacobi_mpi.hop
# (a 2048 x 2048 grid, 300 sweeps, its residual combined over the blocks at
# every sweep) translated with velixplus -t CMPI for 1, 2, 4 and, where the
# machine has 8 cores, 8 processes (the rows in as many blocks), and with
# -t CSEQ without its DISTRIBUTION line; mpicc and gcc -O2. Every program
# must print what the sequential one prints. Prints the median wall times
# (mpirun included; its start-up alone, timed with /bin/true, is printed
# beside), the speed-up over the sequential program and the efficiency
# (speed-up / processes), and the load average when measured.
set -e
BUILD=${1:-build-release}
if ! command -v mpicc >/dev/null || ! command -v mpirun >/dev/null; then
    echo "skipped: mpicc or mpirun not found"
    exit 0
fi
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
COUNTS="1 2 4"
[ "$(nproc)" -ge 8 ] && COUNTS="$COUNTS 8"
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
python3 - "$DIR" $COUNTS <<'PY'
import os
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


def command(n):
    if n < 0:
        return ["mpirun", "-np", str(-n), "--bind-to", "none", "true"]
    if n == 0:
        return [os.path.join(folder, "sequential")]
    return ["mpirun", "-np", str(n), "--bind-to", "none", os.path.join(folder, "mpi%d" % n)]


def run(n):
    start = time.perf_counter()
    done = subprocess.run(command(n), capture_output=True, text=True, env=env, timeout=TIMEOUT)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("%s failed with exit code %d:\n%s%s" % (" ".join(command(n)), done.returncode, done.stdout,
                                                          done.stderr))
    return elapsed, done.stdout


want = run(0)[1]
RUNS = 3
times = {n: [] for n in [0] + counts + [-n for n in counts]}
load = os.getloadavg()
for _ in range(RUNS):
    for n in [0] + counts:
        elapsed, out = run(n)
        if out != want:
            sys.exit("%d processes printed\n%s\nwhere the sequential program printed\n%s" % (n, out, want))
        times[n].append(elapsed)
    for n in counts:
        times[-n].append(run(-n)[0])
load = "%.1f to %.1f" % (min(load[0], os.getloadavg()[0]), max(load[0], os.getloadavg()[0]))
sequential = statistics.median(times[0])
print("Distributed Jacobi 2048 x 2048, 300 sweeps, -O2, median of %d runs, load average %s on %d cores:"
      % (RUNS, load, os.cpu_count()))
print("  sequential (velixplus -t CSEQ)  %.3f s" % sequential)
for n in counts:
    median = statistics.median(times[n])
    print("  -t CMPI, mpirun -np %d          %.3f s  speed-up %.2f  efficiency %.2f  (mpirun start-up %.2f s)"
          % (n, median, sequential / median, sequential / median / n, statistics.median(times[-n])))
PY
