"""Programs timed in alternation, round by round, in one run of a benchmark:
what the bench/*.sh scripts that compare generated programs with hand-written
ones share. A program is (name, path, threads); threads None runs it without
OpenMP settings. Sequential programs are timed in CPU time (user and system),
which a busy machine disturbs less than the wall clock; threaded ones by the
wall clock, the only time in which threads pay off."""
import os
import re
import resource
import statistics
import subprocess
import sys
import time

RUNS = int(os.environ.get("BENCH_RUNS", "5"))


def _children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(path, threads=None):
    """The program's time and its standard output."""
    env = dict(os.environ)
    if threads:
        env.update(OMP_NUM_THREADS=str(threads), OMP_PROC_BIND="true")
    wall, cpu = time.perf_counter(), _children_cpu()
    out = subprocess.run([path], capture_output=True, text=True, check=True, env=env).stdout
    elapsed = time.perf_counter() - wall if threads else _children_cpu() - cpu
    return elapsed, out


def numbers(out):
    """The name=value pairs that OUTPUT writes (and the references copy)."""
    return {k: float(v.replace("D", "E")) for k, v in re.findall(r"(\w+)=\s*([-+0-9.EeD]+)", out)}


def check_agree(programs, reference_path, tolerance=1e-9):
    """Every program prints the numbers that the reference prints."""
    theirs = numbers(run(reference_path)[1])
    for name, path, threads in programs:
        ours = numbers(run(path, threads)[1])
        if ours.keys() != theirs.keys() or any(
                abs(ours[k] - theirs[k]) > tolerance * max(1.0, abs(theirs[k])) for k in theirs):
            sys.exit("%s and the hand-written program disagree: %s against %s" % (name, ours, theirs))


def alternate(programs, runs=RUNS):
    """Each program's times over the rounds, and the load averages seen."""
    load = [os.getloadavg()[0]]
    times = {name: [] for name, _, _ in programs}
    for _ in range(runs):
        for name, path, threads in programs:
            times[name].append(run(path, threads)[0])
        load.append(os.getloadavg()[0])
    return times, load


def report(title, programs, pairs, times, load):
    """The medians, and per pair the median of the rounds' speed ratios
    (the second's time over the first's: 1 is as fast, above 1 faster)."""
    print(title)
    print("  median of %d alternating rounds on %d processors; load average (1 min) %.1f to %.1f"
          % (len(next(iter(times.values()))), os.cpu_count(), min(load), max(load)))
    for name, _, threads in programs:
        print("  %-24s %7.3f s %s" % (name, statistics.median(times[name]), "wall" if threads else "CPU"))
    for ours, theirs in pairs:
        ratios = [t / o for t, o in zip(times[theirs], times[ours])]
        print("  speed of %-14s / %-22s %.2f (min %.2f, max %.2f)"
              % (ours, theirs, statistics.median(ratios), min(ratios), max(ratios)))
