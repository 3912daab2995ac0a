#!/bin/sh
# The CUDA translation against the sequential one: the CPU time (user and
# system) of velixplus -t CCUDA and -t CSEQ on the generated sources of
# 10,000 and 100,000 operators, the least of three runs each, measured in the
# same run; the ratio CCUDA / CSEQ on the larger source (limit 1.5) and the
# growth of -t CCUDA from the smaller to the larger (limit 11).
set -e
BUILD=${1:-build-release}
VELIXPLUS="$BUILD/velixplus"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
for n in 10000 100000; do
    sh "$(dirname "$0")/generate_source" "$n" "$DIR/bench$n.hop"
done
python3 - "$VELIXPLUS" "$DIR" <<'PY'
import os
import subprocess
import sys

velixplus, folder = sys.argv[1:3]


def cpu_seconds(target, source):
    """The least CPU time of three translations, each in a child of its own."""
    code = ("import resource,subprocess,sys\n"
            "p=subprocess.run(sys.argv[1:],stdout=subprocess.PIPE,stderr=subprocess.STDOUT)\n"
            "if p.returncode!=0 or b'OK' not in p.stdout.split():\n"
            "    sys.exit(p.stdout.decode(errors='replace')[:2000])\n"
            "u=resource.getrusage(resource.RUSAGE_CHILDREN)\n"
            "print(u.ru_utime+u.ru_stime)\n")
    out = os.path.join(folder, "out-" + target)
    os.makedirs(out, exist_ok=True)
    best = None
    for _ in range(3):
        p = subprocess.run([sys.executable, "-c", code, velixplus, "-t", target, "-o", out, source],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if p.returncode != 0:
            sys.exit("velixplus -t %s %s failed:\n%s%s" % (target, source, p.stdout, p.stderr))
        seconds = float(p.stdout)
        best = seconds if best is None else min(best, seconds)
    return best


times = {(target, n): cpu_seconds(target, os.path.join(folder, "bench%d.hop" % n))
         for n in (10000, 100000) for target in ("CSEQ", "CCUDA")}
print("%-10s %14s %14s" % ("operators", "CSEQ (CPU s)", "CCUDA (CPU s)"))
for n in (10000, 100000):
    print("%-10d %14.2f %14.2f" % (n, times[("CSEQ", n)], times[("CCUDA", n)]))
print("CCUDA / CSEQ on 100,000 operators: x %.2f (limit 1.5)"
      % (times[("CCUDA", 100000)] / times[("CSEQ", 100000)]))
print("CCUDA from 10,000 to 100,000 operators: x %.1f (limit 11)"
      % (times[("CCUDA", 100000)] / times[("CCUDA", 10000)]))
PY
