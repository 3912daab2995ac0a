#!/usr/bin/env python3
"""Times a generated OpenMP program against a hand-written one.

  omp_pairs.py --title TEXT [--threads 1,2,4,8] [--runs R] GENERATED REFERENCE

Both programs must print the same numbers ("name= value" lines, relative
difference at most 1e-9) at 1 and at the most threads. Then, round by round,
each thread count runs the two programs one after the other, in turns which
goes first; the script prints the load average over the runs, each
program's median wall and CPU time (user and system of the process and its
threads), and the medians of the per-round ratios generated / hand-written
(1 is as fast, below 1 faster). OMP_PROC_BIND=true; BENCH_RUNS overrides R.
"""
import argparse
import os
import re
import resource
import statistics
import subprocess
import sys
import time


def run(program, threads):
    env = dict(os.environ, OMP_NUM_THREADS=str(threads), OMP_PROC_BIND="true")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    out = subprocess.run([program], capture_output=True, text=True, check=True, env=env).stdout
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, out


def numbers(out):
    return {k: float(v.replace("D", "E")) for k, v in re.findall(r"(\w+)=\s*([-+0-9.EeD]+)", out)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--title", required=True)
    parser.add_argument("--threads", default="1,2,4,8")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("generated")
    parser.add_argument("reference")
    options = parser.parse_args()
    threads = [int(t) for t in options.threads.split(",")]
    runs = int(os.environ.get("BENCH_RUNS", options.runs))

    theirs = numbers(run(options.reference, threads[-1])[2])
    for count in (1, threads[-1]):
        ours = numbers(run(options.generated, count)[2])
        if ours.keys() != theirs.keys() or any(
                abs(ours[k] - theirs[k]) > 1e-9 * max(1.0, abs(theirs[k])) for k in theirs):
            sys.exit("the generated program on %d threads and the hand-written one disagree: %s against %s"
                     % (count, ours, theirs))

    load = [os.getloadavg()[0]]
    times = {}
    for round_ in range(runs):
        for count in threads:
            pair = [("generated", options.generated), ("hand-written", options.reference)]
            if round_ % 2:
                pair.reverse()
            for name, program in pair:
                wall, cpu, _ = run(program, count)
                times.setdefault((name, count), []).append((wall, cpu))
        load.append(os.getloadavg()[0])

    print(options.title)
    print("median of %d alternating rounds on %d processors, OMP_PROC_BIND=true; load average (1 min) %.1f to %.1f"
          % (runs, os.cpu_count(), min(load), max(load)))
    print("  threads  generated wall / CPU s  hand-written wall / CPU s  generated / hand-written: wall  CPU")
    for count in threads:
        ours, hand = times[("generated", count)], times[("hand-written", count)]
        wall_ratio = statistics.median(o[0] / h[0] for o, h in zip(ours, hand))
        cpu_ratio = statistics.median(o[1] / h[1] for o, h in zip(ours, hand))
        print("  %7d  %9.3f / %8.3f        %9.3f / %8.3f           %29.2f %5.2f"
              % (count, statistics.median(o[0] for o in ours), statistics.median(o[1] for o in ours),
                 statistics.median(h[0] for h in hand), statistics.median(h[1] for h in hand), wall_ratio,
                 cpu_ratio))


if __name__ == "__main__":
    main()
