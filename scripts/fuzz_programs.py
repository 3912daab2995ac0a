#!/usr/bin/env python3
"""Differential test of the targets on random programs.

  fuzz_programs.py [--velixplus PATH] --seed 1 --programs 20
                   [--targets CSEQ,FSEQ,...] [--cuda-every K] [--hybrid-every K]
                   [--nvcc-every K] [--one-per-family]
                   [--distributed [--process-counts 1,2,3,4]]
                   [--jobs 2] [--keep DIR] [--verbose]

Each program comes from scripts/random_programs.py with one seed of the
range [seed, seed + programs); it must pass velixplus -check-syntax (a
program the front end refuses is a fault of the generator or of the
compiler). It is then translated for every target of --targets (with
-dyn-alloc for every --dyn-every-th seed, by default every third), compiled, run, and must print the
numbers of its CSEQ program: integers exactly, other numbers within a
relative tolerance or a unit of their last printed digit. The C text of
every other seed is compiled as C++ (g++, mpicxx) instead of C, and CUDA
blocks of 32, 64 or 128 threads take turns with the default. The compile
and run recipes are those of the e2e tests (tests/e2e):

  CSEQ, FSEQ            gcc -x c, gfortran -x f77
  COPENMP, FOPENMP      the same with -fopenmp, on 1 and 4 threads (no
                        more than the cores)
  CMPI, FMPI            mpicc -x c, mpif90 -x f77, mpirun -np 1 and 2
  CMPI+OPENMP,          the same with -fopenmp, mpirun -np 1 on 3 threads
  FMPI+OPENMP           and -np 2 on 2 threads (every --hybrid-every-th
                        program)
  CMPI+OPENMP+CUDA      mpicxx (the text is C++), as CMPI+OPENMP
  CCUDA                 the CPU stand-in of the CUDA runtime, and nvcc -cubin
                        on every --nvcc-every-th of those programs
  CMPI+CUDA             the stand-in with the MPI flags, mpirun -np 1 and
                        2, and nvcc -ccbin mpicxx -cubin as for CCUDA

The CUDA targets run on every --cuda-every-th program. With
--one-per-family a program runs, beside CSEQ, on one target of each family
of those (FSEQ; COPENMP or FOPENMP; the MPI targets; CCUDA), in one
language, the seed choosing: a bounded run costs half as much, and over
many seeds every target takes its turn. With --distributed
the main parts carry a DISTRIBUTION grid, and the MPI targets (by default
CSEQ and those alone) run on the grid's number of processes, of 2 threads;
an MPI target that refuses the program with "This constuction is not
supported for current output language" (a reference across a distributed
dimension it cannot write) is reported as skipped for that program. With
--process-counts the MPI targets run the program once per count instead, its
grid of that many processes (the factor 2 along j where the seed's grid has
j), so that the same numbers come from blocks of every size. The MPI texts
go through tests/e2e/fake_configurator.py, which completes the dispatch of
the DISTRIBUTION parts that the root calls. With --require-shapes (function,
runtime, dispatch) the seeds' distributed programs must hold, among them,
each shape named: a FUNCTION called in a unit with a process grid, a domain
sized at run time, DISTRIBUTION parts that the root calls; a range that lost
one fails before anything runs. A target whose
toolchain is missing is reported as skipped, never as passed. Failing
programs are written under --keep (seed, target and the differences beside
them). Exit code 0 when every program agreed.
"""
import argparse
import concurrent.futures
import functools
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, HERE)

import e2e_cuda  # noqa: E402
import e2e_mpi  # noqa: E402
import e2e_run as h  # noqa: E402
import fake_configurator  # noqa: E402
import random_programs  # noqa: E402
from machine import OPENMP_ENVIRONMENT, threads_per_process  # noqa: E402

ALL_TARGETS = ["CSEQ", "FSEQ", "COPENMP", "FOPENMP", "CMPI", "FMPI", "CMPI+OPENMP", "FMPI+OPENMP",
               "CMPI+OPENMP+CUDA", "CCUDA", "CMPI+CUDA"]
MPI_TARGETS = [target for target in ALL_TARGETS if "MPI" in target]
# Targets that run on every --cuda-every-th and every --hybrid-every-th program.
CUDA_TARGETS = ["CCUDA", "CMPI+CUDA"]
HYBRID_TARGETS = ["CMPI+OPENMP", "FMPI+OPENMP", "CMPI+OPENMP+CUDA"]
# The families of targets, beside the reference CSEQ.
FAMILIES = [["FSEQ"], ["COPENMP", "FOPENMP"], MPI_TARGETS, ["CCUDA"]]
THREADS = [1, 4]
# (processes, threads) of the MPI runs; threads only for the OpenMP targets.
PROCESSES = [(1, 3), (2, 2)]
NAME = "rand"
# Blocks of CUDA threads, by seed: the default, and blocks that small domains fill several times.
CUDA_THREADS = [0, 32, 64, 128]
# What velixplus says where a target cannot write a construction.
UNSUPPORTED = "This constuction is not supported for current output language"
STANDIN = os.path.join(ROOT, "tests", "cuda_standin", "standin_build.py")
TOOLS = {"CSEQ": ["gcc"], "FSEQ": ["gfortran"], "COPENMP": ["gcc"], "FOPENMP": ["gfortran"],
         "CMPI": ["mpicc", "mpicxx", "mpirun"], "FMPI": ["mpif90", "mpirun"],
         "CMPI+OPENMP": ["mpicc", "mpicxx", "mpirun"], "FMPI+OPENMP": ["mpif90", "mpirun"],
         "CMPI+OPENMP+CUDA": ["mpicxx", "mpirun"], "CCUDA": ["g++"], "CMPI+CUDA": ["g++", "mpicxx", "mpirun"]}


def toolchains(targets):
    """target -> None when runnable, else the missing tools."""
    missing = {}
    for target in targets:
        absent = [tool for tool in TOOLS[target] if not shutil.which(tool)]
        missing[target] = absent or None
    return missing


def compile_first(source, target, folder, cplusplus=False, nvcc=None):
    """Compiles the text with the first compiler its target takes (the C++
    one with cplusplus, when there is one) and answers the program; with
    nvcc, a .cu text is also compiled by nvcc, compile only."""
    if target in MPI_TARGETS:
        # The dispatch of DISTRIBUTION parts that the root calls, as the
        # configurator completes it.
        fake_configurator.configure_file(source)
        builds = e2e_mpi.compilers(h, source, target)
        checks = [(label, command) for label, command, program in builds if not program]
        runnable = [(label, command) for label, command, program in builds if program]
    elif target == "CCUDA":
        checks = [("nvcc", e2e_cuda.nvcc_check(nvcc or "nvcc", source))]
        runnable = [("stand-in", [sys.executable, STANDIN, source, "-o", "prog_standin"] + e2e_cuda.STANDIN_FLAGS)]
    else:
        checks = []
        runnable = h.compilers(source, target.startswith("F"), "OPENMP" in target)
    if nvcc:
        for label, command in checks:
            h.run(command, folder, h.COMPILE_TIMEOUT, label)
    label, command = runnable[-1] if cplusplus else runnable[0]
    h.run(command, folder, h.COMPILE_TIMEOUT, label)
    return os.path.join(folder, command[command.index("-o") + 1])


def run_program(program, folder, target, processes=PROCESSES):
    """The printed numbers of every run the target asks for: [(what, values)];
    the MPI targets on each (processes, threads) of processes."""
    runs = []
    if target in ("COPENMP", "FOPENMP"):
        for threads in sorted({threads_per_process(n) for n in THREADS}):
            env = dict(os.environ, OMP_NUM_THREADS=str(threads), **OPENMP_ENVIRONMENT)
            found = h.outputs_of(program, os.path.join(folder, "run%d" % threads), {}, folder, env, h.read_printed)
            runs.append(("%s on %d threads" % (target, threads), found["stdout"]))
        return runs
    if target in MPI_TARGETS:
        env = dict(os.environ, **e2e_mpi.MPI_ENVIRONMENT)
        openmp = "OPENMP" in target
        for count, threads in e2e_mpi.fitted(processes):
            what = "%s on %d processes" % (target, count)
            if openmp:
                what += " of %d threads" % threads
                env["OMP_NUM_THREADS"] = str(threads)
            code, out, err, _ = e2e_mpi.run_raw(h, ["mpirun", "-np", str(count), program],
                                                os.path.join(folder, "run%d" % count), [], env,
                                                e2e_mpi.MPI_RUN_TIMEOUT, what)
            if code != 0:
                raise h.Failure("%s failed with exit code %d:\n%s%s" % (what, code, out, err))
            runs.append((what, h.read_printed(out)))
        return runs
    found = h.outputs_of(program, os.path.join(folder, "run"), {}, folder, None, h.read_printed)
    return [(target, found["stdout"])]


def translate(velixplus, source, target, dyn, folder, threads=0):
    """The generated text; CCUDA with a block of that many threads (0: the default)."""
    if target == "CCUDA":
        command = [velixplus, "-t", "CCUDA", "-o", folder] + (["-threads", str(threads)] if threads else [])
        command += ["-dyn-alloc"] if dyn else []
        done = h.run(command + [source], folder, h.TRANSLATE_TIMEOUT, "velixplus")
        if "OK" not in done.stdout.split():
            raise h.Failure("velixplus did not print OK:\n%s%s" % (done.stdout, done.stderr))
        return os.path.join(folder, NAME + ".cu")
    args = types.SimpleNamespace(velixplus=velixplus)
    h.SOURCE_FOLDER = os.path.dirname(source)
    return h.translate(args, NAME, target, dyn, folder)


def chosen_targets(options, seed):
    """The targets of --targets that the seed runs on."""
    chosen = []
    for target in options.targets:
        if target in CUDA_TARGETS and seed % options.cuda_every:
            continue
        if target in HYBRID_TARGETS and seed % options.hybrid_every:
            continue
        chosen.append(target)
    return one_of_each_family(chosen, seed) if options.one_per_family else chosen


def one_of_each_family(targets, seed):
    """CSEQ, the reference, and of each other family of targets (sequential,
    OpenMP, MPI with or without threads and CUDA, CUDA) one that the seed
    picks, in one language where the family has two: over the seeds every
    target takes its turn."""
    pick = random.Random("families %d" % seed)
    language = pick.choice("CF")
    kept = [targets[0]]
    for family in FAMILIES:
        members = [target for target in targets[1:] if target in family]
        spoken = [target for target in members if target[0] == language]
        # CSEQ is the sequential target in C; CUDA comes in C alone.
        if not spoken and family != ["FSEQ"]:
            spoken = members
        if spoken:
            kept.append(pick.choice(spoken))
    return kept


def check_program(options, seed, work):
    """Answers (seed, [(target, problem)], [skipped targets])."""
    folder = os.path.join(work, "seed%d" % seed)
    h.fresh_folder(folder)
    source = os.path.join(folder, NAME + ".hop")
    if options.program:
        shutil.copy(options.program, source)
    else:
        random_programs.write_program(source, seed, options.distributed)
    code, output = run_quiet([options.velixplus, "-check-syntax", source], folder)
    if code != 0 or "OK" not in output.split():
        return seed, [("-check-syntax", "velixplus refused the program:\n" + output)], []
    # The source and processes of each run of the MPI targets: a DISTRIBUTION
    # main part runs on its grid alone.
    variants = [("", source, PROCESSES)]
    if options.distributed:
        size = 1
        for _, count in random_programs.distribution_grid(seed):
            size *= count
        variants = [("", source, [(size, 2)])]
    if options.distributed and options.process_counts and not options.program:
        variants = []
        for count in options.process_counts:
            grid = random_programs.grid_of_size(seed, count)
            where = h.fresh_folder(os.path.join(folder, "np%d" % count))
            path = os.path.join(where, NAME + ".hop")
            random_programs.write_program(path, seed, True, grid)
            variants.append((" np%d" % count, path, [(count, 2)]))
    dyn = options.dyn_every > 0 and seed % options.dyn_every == 0
    targets = chosen_targets(options, seed)
    problems, skipped = [], []
    reference = None
    for target in targets:
        if options.missing.get(target):
            skipped.append(target)
            continue
        for label, variant, processes in variants if target in MPI_TARGETS else [("", source, PROCESSES)]:
            where = h.fresh_folder(os.path.join(folder, target + label.replace(" ", "_")))
            try:
                generated = translate(options.velixplus, variant, target, dyn, where, CUDA_THREADS[seed % 4])
                nvcc = options.nvcc if seed % (options.cuda_every * options.nvcc_every) == 0 else None
                program = compile_first(generated, target, where, seed % 2 == 1, nvcc)
                runs = run_program(program, where, target, processes)
            except h.Failure as failure:
                if options.distributed and target in MPI_TARGETS and str(failure).startswith("velixplus failed") \
                        and UNSUPPORTED in str(failure):
                    # The MPI targets refuse some references across a
                    # distributed dimension on purpose, with that message.
                    skipped.append(target + label + " (refused)")
                    continue
                problems.append((target + label, str(failure)))
                if target == "CSEQ":
                    return seed, problems, skipped
                continue
            if reference is None:
                if target != "CSEQ":
                    problems.append((target, "no CSEQ reference"))
                    return seed, problems, skipped
                reference = runs[0][1]
                continue
            for what, found in runs:
                differences = h.compare_printed(what, found, reference)
                if differences:
                    problems.append((target + label, "\n".join(differences)))
                    break
    return seed, problems, skipped


def run_quiet(command, folder):
    try:
        done = subprocess.run(command, cwd=folder, capture_output=True, text=True, errors="replace",
                              timeout=h.TRANSLATE_TIMEOUT, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "timed out"
    return done.returncode, done.stdout + done.stderr


SHAPES = ("function", "runtime", "dispatch")


def program_shapes(seed):
    """The shapes of --require-shapes that the seed's distributed program holds."""
    text = random_programs.generate(seed, True)
    found = set()
    if random_programs.distribution_shape(seed) == "dispatch":
        found.add("dispatch")
    if re.search(r"\(i = 1 \.\. n[;)]", text):
        found.add("runtime")
    functions = re.findall(r"^FUNCTION (\w+)", text, re.M)
    for unit in re.split(r"\n(?=(?:MAIN PART|PART|FUNCTION) )", text):
        if re.search(r"DISTRIBUT(?:ION|ED) INDEX", unit) and any(re.search(r"\b%s\(" % f, unit) for f in functions):
            found.add("function")
    return found


def keep(options, seed, problems, work):
    if not options.keep:
        return
    folder = os.path.join(options.keep, "seed%d" % seed)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(work, "seed%d" % seed), folder)
    with open(os.path.join(folder, "problems.txt"), "w") as out:
        for target, problem in problems:
            out.write("== %s\n%s\n" % (target, problem))


def find_velixplus(given):
    """The compiler as an absolute path, or None when there is none: the
    scripts of one checkout may test the build of another."""
    if given:
        path = shutil.which(given) if os.sep not in given else given
        return os.path.abspath(path) if path and os.access(path, os.X_OK) else None
    for path in (os.path.join(os.getcwd(), "build", "velixplus"), os.path.join(ROOT, "build", "velixplus")):
        if os.access(path, os.X_OK):
            return path
    return shutil.which("velixplus")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--velixplus", help="the compiler (default: build/velixplus of the current folder, "
                                            "else of this checkout, else velixplus on the PATH)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--programs", type=int, default=20)
    parser.add_argument("--targets", default=",".join(ALL_TARGETS))
    parser.add_argument("--cuda-every", type=int, default=1, help="the CUDA targets on every such seed")
    parser.add_argument("--hybrid-every", type=int, default=1, help="the MPI+OpenMP targets on every such seed")
    parser.add_argument("--nvcc-every", type=int, default=10)
    parser.add_argument("--one-per-family", action="store_true",
                        help="beside CSEQ one target of each family a program, the seed choosing")
    parser.add_argument("--dyn-every", type=int, default=3, help="-dyn-alloc for every such seed (0: never)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--keep")
    parser.add_argument("--work")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--distributed", action="store_true",
                        help="programs whose main part has a DISTRIBUTION grid, on the MPI targets")
    parser.add_argument("--process-counts", help="with --distributed, the MPI targets on grids of these "
                                                 "numbers of processes (comma-separated) instead of the seed's")
    parser.add_argument("--program", help="check this source instead of generated ones (seed still picks "
                                          "-dyn-alloc, the C++ build and the CUDA block)")
    parser.add_argument("--require-shapes", help="with --distributed, shapes (%s) that the seeds' programs "
                                                 "must hold among them" % ", ".join(SHAPES))
    options = parser.parse_args()
    options.velixplus = find_velixplus(options.velixplus)
    if not options.velixplus:
        parser.error("no velixplus found: build it or give --velixplus")
    for name in ("program", "keep", "work"):
        if getattr(options, name):
            setattr(options, name, os.path.abspath(getattr(options, name)))
    options.targets = options.targets.split(",")
    options.process_counts = [int(n) for n in options.process_counts.split(",")] if options.process_counts else []
    if options.distributed and options.targets == ALL_TARGETS:
        options.targets = ["CSEQ"] + MPI_TARGETS
    unknown = set(options.targets) - set(ALL_TARGETS)
    if unknown or options.targets[0] != "CSEQ":
        parser.error("targets are CSEQ first, then any of %s" % ", ".join(ALL_TARGETS[1:]))
    options.missing = toolchains(options.targets)
    options.nvcc = e2e_cuda.find_nvcc()
    for target, absent in sorted(options.missing.items()):
        if absent:
            print("skipped: %s (%s not found)" % (target, ", ".join(absent)))
    compiled = [t for t in CUDA_TARGETS if t in options.targets and not options.missing.get(t)]
    if compiled and not options.nvcc:
        print("skipped: nvcc -cubin of the %s programs (nvcc not found)" % ", ".join(compiled))
    seeds = range(options.seed, options.seed + options.programs)
    if options.require_shapes:
        required = set(options.require_shapes.split(","))
        if required - set(SHAPES) or not options.distributed or options.program:
            parser.error("--require-shapes takes %s, with --distributed and generated programs" % ", ".join(SHAPES))
        held = set().union(*(program_shapes(seed) for seed in seeds))
        if required - held:
            print("the programs of seeds %d to %d hold no %s" % (seeds[0], seeds[-1],
                                                                ", ".join(sorted(required - held))))
            return 1
    work = options.work or tempfile.mkdtemp(prefix="fuzz_programs_")
    os.makedirs(work, exist_ok=True)
    failed = 0
    # Processes, not threads: e2e_run keeps the source folder in a global.
    with concurrent.futures.ProcessPoolExecutor(max_workers=options.jobs) as pool:
        for seed, problems, skipped in pool.map(functools.partial(check_program, options, work=work), seeds):
            if problems:
                failed += 1
                keep(options, seed, problems, work)
                print("seed %d FAILED: %s" % (seed, ", ".join(sorted({t for t, _ in problems}))))
                for target, problem in problems:
                    print("  %s: %s" % (target, problem.replace("\n", "\n    ")[:3000]))
            elif options.verbose:
                print("seed %d agreed%s" % (seed, " (skipped %s)" % ", ".join(skipped) if skipped else ""))
            if not options.work:
                # Thousands of programs with their builds would fill the disk.
                shutil.rmtree(os.path.join(work, "seed%d" % seed), ignore_errors=True)
            sys.stdout.flush()
    if not options.work:
        shutil.rmtree(work, ignore_errors=True)
    print("%d of %d programs failed" % (failed, len(seeds)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
