#!/bin/sh
# How the compiler's work grows with the source: velixplus -t CSEQ (and
# -t FSEQ for the long statement and the operator chains, -t CCUDA for the
# formula of many reductions) on generated sources of one shape at doubling
# sizes (bench/growth_source.py), the median CPU time (user and system) and
# peak memory of three runs each, and the growth factor per doubling, which
# should stay near 2.
set -e
BUILD=${1:-build-release}
python3 - "$BUILD/velixplus" <<'PY'
import os
import statistics
import subprocess
import sys
import tempfile

velixplus = sys.argv[1]
SHAPES = [("parts", "CSEQ", (1500, 3000, 6000)), ("domains", "CSEQ", (5000, 10000, 20000)),
          ("statement", "CSEQ", (50000, 100000, 200000)), ("statement", "FSEQ", (50000, 100000, 200000)),
          ("nesting", "CSEQ", (64, 128, 256)), ("chains", "CSEQ", (1000, 2000, 4000)),
          ("chains", "FSEQ", (1000, 2000, 4000)), ("reductions", "CCUDA", (500, 1000, 2000))]
folder = tempfile.mkdtemp()


def measure(source, target):
    """CPU seconds and peak resident kilobytes of one translation."""
    process = subprocess.Popen([velixplus, "-t", target, "-o", folder, source], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("velixplus failed on " + source)
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss


print("Growth of the compiler with the source: median of 3 runs, load average %.1f" % os.getloadavg()[0])
print("  | shape | target | size | CPU | growth | peak memory | growth |")
print("  | --- | --- | --- | --- | --- | --- | --- |")
for shape, target, sizes in SHAPES:
    before = None
    for size in sizes:
        source = os.path.join(folder, "%s_%d.hop" % (shape, size))
        subprocess.run([sys.executable, os.path.join(os.path.dirname(sys.argv[0]) or ".", "bench/growth_source.py"),
                        shape, str(size), source], check=True)
        runs = [measure(source, target) for _ in range(3)]
        cpu = statistics.median(r[0] for r in runs)
        peak = statistics.median(r[1] for r in runs)
        grow = ("x %.2f" % (cpu / before[0]), "x %.2f" % (peak / before[1])) if before else ("-", "-")
        print("  | %s | %s | %d | %.2f s | %s | %.1f MB | %s |" % (shape, target, size, cpu, grow[0], peak / 1024,
                                                                  grow[1]))
        before = (cpu, peak)
subprocess.run(["rm", "-rf", folder])
PY
