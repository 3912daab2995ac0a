#!/bin/sh
# The CUDA translation against the sequential one: the CPU time (user and
# system) of velixplus -t CCUDA and -t CSEQ on the generated sources of
# 10,000 and 100,000 operators, in rounds (BENCH_RUNS, 5 by default) that
# run the four translations in turn, the order of the two targets swapped
# from round to round. A shared machine moves one run's time by a fifth or
# more from minute to minute: the ratio is taken within each round, where
# both targets met the same load, and the median of the rounds is reported
# with the median times. Limits: CCUDA / CSEQ on the larger source 1.5,
# growth of -t CCUDA from the smaller to the larger 11.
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
import statistics
import subprocess
import sys

velixplus, folder = sys.argv[1:3]
runs = int(os.environ.get("BENCH_RUNS", "5"))


def cpu_seconds(target, source):
    """The CPU time of one translation, in a child of its own."""
    code = ("import resource,subprocess,sys\n"
            "p=subprocess.run(sys.argv[1:],stdout=subprocess.PIPE,stderr=subprocess.STDOUT)\n"
            "if p.returncode!=0 or b'OK' not in p.stdout.split():\n"
            "    sys.exit(p.stdout.decode(errors='replace')[:2000])\n"
            "u=resource.getrusage(resource.RUSAGE_CHILDREN)\n"
            "print(u.ru_utime+u.ru_stime)\n")
    out = os.path.join(folder, "out-" + target)
    os.makedirs(out, exist_ok=True)
    p = subprocess.run([sys.executable, "-c", code, velixplus, "-t", target, "-o", out, source],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        sys.exit("velixplus -t %s %s failed:\n%s%s" % (target, source, p.stdout, p.stderr))
    return float(p.stdout)


sizes = (10000, 100000)
times = {(target, n): [] for target in ("CSEQ", "CCUDA") for n in sizes}
ratios = []
load = [os.getloadavg()[0]]
for round_number in range(runs):
    order = ("CSEQ", "CCUDA") if round_number % 2 == 0 else ("CCUDA", "CSEQ")
    for n in sizes:
        for target in order:
            times[(target, n)].append(cpu_seconds(target, os.path.join(folder, "bench%d.hop" % n)))
    ratios.append(times[("CCUDA", 100000)][-1] / times[("CSEQ", 100000)][-1])
    load.append(os.getloadavg()[0])
median = {key: statistics.median(values) for key, values in times.items()}
print("%-10s %14s %14s   (median CPU seconds of %d rounds, load average %.1f to %.1f)"
      % ("operators", "CSEQ", "CCUDA", runs, min(load), max(load)))
for n in sizes:
    print("%-10d %14.2f %14.2f" % (n, median[("CSEQ", n)], median[("CCUDA", n)]))
print("CCUDA / CSEQ on 100,000 operators: x %.2f, median of the rounds %s (limit 1.5)"
      % (statistics.median(ratios), " ".join("%.2f" % r for r in ratios)))
print("CCUDA from 10,000 to 100,000 operators: x %.1f (limit 11)"
      % (median[("CCUDA", 100000)] / median[("CCUDA", 10000)]))
PY
