"""A source translated for several targets against programs written by hand
for the same computation, at several thread or process counts, in
alternating rounds: the table of CPU times (user and system of every thread
and process, mpirun's own included) that bench/step_reductions.sh,
bench/power_targets.sh and bench/stencil3d.sh print.

Arguments: BUILD SOURCE TITLE ROW... with each ROW
TARGET:COUNTS:REFERENCE[:INDEX], COUNTS a comma-separated list of thread or
process counts (1 for the sequential targets) and REFERENCE the hand-written
source (.c or .f; an OpenMP one without -fopenmp is the sequential
reference); a target may come with several references, against each of
which the same generated program runs. A line
"DISTRIBUTION INDEX name = n." of the source takes the process count on
the MPI targets, and INDEX in place of its name where the row gives one (to
distribute the index that the reference distributes); it is left out on the
others. Every program must print the
numbers of the first row's reference, and a generated program the text of
its own row's reference but for the digits (the same names, formats and
widths). BENCH_RUNS sets the rounds (5)."""
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile

import rounds

COMPILE = {
    "CSEQ": (["gcc", "-x", "c", "-O2"], ["gcc", "-O2"], ".cc"),
    "FSEQ": (["gfortran", "-x", "f77", "-O2"], ["gfortran", "-O2"], ".for"),
    "COPENMP": (["gcc", "-x", "c", "-O2", "-fopenmp"], ["gcc", "-O2", "-fopenmp"], ".cc"),
    "FOPENMP": (["gfortran", "-x", "f77", "-O2", "-fopenmp"], ["gfortran", "-O2", "-fopenmp"], ".for"),
    "CMPI": (["mpicc", "-x", "c", "-O2"], ["mpicc", "-O2"], ".cc"),
    "FMPI": (["mpif90", "-x", "f77", "-O2"], ["mpif90", "-O2"], ".fmp"),
}
DISTRIBUTION = re.compile(r"^\s*DISTRIBUTION INDEX (\w+) = \d+\.\s*$", re.M)
# Waiting threads and processes give their core away: on a shared machine
# they may outnumber the free cores. hwloc's GL plugin, which MPI's start
# loads, opens the X displays it finds: an Xvfb of someone's tests that
# stops meanwhile would kill the program.
ENV = dict(os.environ, OMP_WAIT_POLICY="passive", OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1",
           OMPI_MCA_btl="self,vader", OMPI_MCA_rmaps_base_oversubscribe="1", OMPI_MCA_mpi_yield_when_idle="1",
           HWLOC_COMPONENTS="-gl")


def translate(build, text, target, count, index, folder):
    mpi = "MPI" in target
    body = DISTRIBUTION.sub(lambda m: "  DISTRIBUTION INDEX %s = %d." % (index or m.group(1), count) if mpi else "",
                            text)
    name = "%s_%d%s" % (target.lower(), count, "_" + index if index else "")
    source = os.path.join(folder, name + ".hop")
    with open(source, "w") as f:
        f.write(body)
    done = subprocess.run([os.path.join(build, "velixplus"), "-t", target, "-o", folder, source],
                          capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(done.stdout + done.stderr)
    program = os.path.join(folder, name)
    subprocess.run(COMPILE[target][0] + ["-o", program, os.path.join(folder, name + COMPILE[target][2]), "-lm"],
                   check=True)
    return program


def build_reference(target, reference, folder):
    program = os.path.join(folder, "ref_%s_%s" % (target.lower(), os.path.basename(reference).replace(".", "_")))
    subprocess.run(COMPILE[target][1] + ["-o", program, reference, "-lm"], check=True)
    return program


def command(target, count, program):
    if "MPI" in target:
        return ["mpirun", "-np", str(count), "--bind-to", "none", program]
    return [program]


def run(target, count, program):
    """CPU time of the run (every thread and process) and its output."""
    env = dict(ENV, OMP_NUM_THREADS=str(count)) if "OPENMP" in target else ENV
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(command(target, count, program), capture_output=True, text=True, env=env, timeout=900)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit("%s failed:\n%s%s" % (program, done.stdout, done.stderr))
    return after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime, done.stdout


def layout(out):
    """The text with every digit alike: what the formats print, not the values."""
    return re.sub(r"[0-9]", "0", out)


def main():
    build, source, title = sys.argv[1:4]
    rows = []
    for spec in sys.argv[4:]:
        target, counts, reference, index = (spec.split(":") + [""])[:4]
        rows += [(target, int(n), reference, index) for n in counts.split(",")]
    with open(source) as f:
        text = f.read()
    folder = tempfile.mkdtemp()
    programs = {}
    generated = {}
    for row in rows:
        target, count, reference, index = row
        if (target, count, index) not in generated:
            generated[(target, count, index)] = translate(build, text, target, count, index, folder)
        programs[row] = (generated[(target, count, index)], build_reference(target, reference, folder))
    want = rounds.numbers(run(rows[0][0], rows[0][1], programs[rows[0]][1])[1])
    times = {key: ([], []) for key in programs}
    load = [os.getloadavg()[0]]
    for _ in range(rounds.RUNS):
        for row in rows:
            target, count = row[:2]
            outs = []
            for side in (0, 1):
                elapsed, out = run(target, count, programs[row][side])
                got = rounds.numbers(out)
                if got.keys() != want.keys() or any(
                        abs(got[k] - want[k]) > 1e-9 * max(1.0, abs(want[k])) for k in want):
                    sys.exit("%s %d printed %s, the hand-written program %s" % (target, count, got, want))
                times[row][side].append(elapsed)
                outs.append(out)
            if layout(outs[0]) != layout(outs[1]):
                sys.exit("%s %d printed\n%swhere %s printed\n%s" % (target, count, outs[0], row[2], outs[1]))
        load.append(os.getloadavg()[0])
    print("%s: CPU time (user and system), median of %d alternating rounds, load average %.1f to %.1f"
          % (title, rounds.RUNS, min(load), max(load)))
    # A target measured against several hand-written programs names each.
    named = len({row[:2] for row in rows}) < len(rows)
    print("  | target | count |%s generated | hand-written | ratio (rounds) |" % (" hand-written program |" * named))
    print("  | --- | --- |%s --- | --- | --- |" % (" --- |" * named))
    for row in rows:
        target, count, reference, index = row
        ours, theirs = times[row]
        ratios = [o / t for o, t in zip(ours, theirs)]
        print("  | %s | %d |%s %.3f s | %.3f s | %.2f (%.2f to %.2f) |"
              % (target + (" (%s distributed)" % index if index else ""), count,
                 " %s |" % os.path.basename(reference) if named else "", statistics.median(ours),
                 statistics.median(theirs), statistics.median(ratios), min(ratios), max(ratios)))
    subprocess.run(["rm", "-rf", folder])


main()
