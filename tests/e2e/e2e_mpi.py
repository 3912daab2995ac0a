"""The MPI programs end to end, a command of e2e_run.py.

  e2e_run.py mpi NAME... --target CMPI|FMPI|CMPI+OPENMP|FMPI+OPENMP|CMPI+CUDA|
             CMPI+OPENMP+CUDA [--dyn-alloc] [--np N,N,...] [--wrong-np N]
             [--threads N,N,...]
      velixplus translates each program for the MPI target and for the
      sequential target of its language (CSEQ, FSEQ; with --references the
      kept run of that target instead). The MPI text is compiled as the
      toolchains take it (C with mpicc -x c and with mpicxx, C++ alone where
      the text holds extern "C"; Fortran with mpif90 -x f77; .cu text with
      nvcc -ccbin mpicxx, device code only, and through the CPU stand-in of the
      CUDA runtime; -fopenmp for the OpenMP targets), started with mpirun on
      every count of --np (default 1, 2 and 4; a second C build on the
      middle count only), for the OpenMP targets with every thread count of
      --threads (default 2 and 8; the second build on the last) that the
      cores leave each process (two at least), and must print exactly what
      the sequential program prints, once, and write the same files. With
      --wrong-np the program is started on that many processes too and
      must stop with a non-zero exit code after printing the incorrect-start
      message. With --blocks MB, the size in megabytes of the arrays the
      whole problem needs, the first build runs once more on the last count,
      each process reporting its anonymous memory at its end, with an
      allocator that gives nothing back: beyond that of a program that only
      starts and ends MPI in the same language, no process may hold half of
      the whole problem (each holds its block); with --root-whole the root,
      which holds the arrays of a main part that is not distributed, is left
      out of that check.
      Every MPI text goes through tests/e2e/fake_configurator.py, which
      completes the dispatch of DISTRIBUTION parts that the root calls, as the
      configurator does; with --unconfigured the text as velixplus wrote it
      runs on the last count too and must stop with a non-zero exit code,
      saying that the dispatch was not configured.
      With --regrid the program is translated once per count of --np, with
      the process count of its DISTRIBUTION and DISTRIBUTED lines (one index
      each) made that count, and run on that count.
      Every run has a ceiling: a broken MPI program hangs.
      Exit code 77 (skipped) when mpicc, mpicxx, mpif90 or mpirun is missing,
      or nvcc for a target that writes .cu text.
"""
import contextlib
import os
import re
import shutil
import subprocess
import sys

import e2e_cuda
import fake_configurator
from machine import MPI_ENVIRONMENT as SHARING, ceiling, private_mpi_folders, threads_per_process

SKIPPED = 77
# A ceiling for a hang: a broken MPI program waits forever.
MPI_RUN_TIMEOUT = ceiling(600)
SEQUENTIAL = {"CMPI": "CSEQ", "FMPI": "FSEQ", "CMPI+OPENMP": "CSEQ", "FMPI+OPENMP": "FSEQ",
              "CMPI+CUDA": "CSEQ", "CMPI+OPENMP+CUDA": "CSEQ"}
# mpirun as root on one machine, over shared memory, waiting processes
# yielding their cores. The ob1 messaging layer alone: each process would
# otherwise start the network libraries of the others (UCX, libfabric) to
# find no network, a fifth of a start's CPU time.
# The sanitised builds report no leaks: the MPI library's own are many.
MPI_ENVIRONMENT = dict(SHARING, OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1",
                       OMPI_MCA_btl="self,vader", OMPI_MCA_pml="ob1", OMPI_MCA_rmaps_base_oversubscribe="1",
                       OMP_NUM_THREADS="2", ASAN_OPTIONS="detect_leaks=0", UBSAN_OPTIONS="print_stacktrace=1")
# The C++ text needs none of the MPI C++ bindings, whose header doubles the compile time.
SKIP_CXX_BINDINGS = ["-DOMPI_SKIP_MPICXX", "-DMPICH_SKIP_MPICXX"]


def tools():
    return {name: shutil.which(name) for name in ("mpicc", "mpicxx", "mpif90", "mpirun")}


def data_files(h, name):
    """The data files of a program: those its expected numbers name, else every
    .dat file beside the source."""
    folder = h.source_folder(name)
    try:
        return [os.path.join(folder, data) for data in h.load_expected(name).get("data", [])]
    except FileNotFoundError:
        return [os.path.join(folder, f) for f in sorted(os.listdir(folder)) if f.endswith(".dat")]


def run_raw(h, command, folder, data, env, timeout, what):
    """Runs in a fresh folder holding the data files; answers (exit code, stdout,
    stderr, {file: text}) with every file the run left there but the data
    files as they were given.
    An mpirun gets folders of its own for its session and shared memory."""
    done, rundir = run_once(h, command, folder, data, env, timeout, what)
    if command[0] == "mpirun" and done.returncode != 0 and FINALIZE_CRASH in done.stderr:
        again, again_dir = run_once(h, command, folder + "_again", data, env, timeout, what)
        if again.returncode == 0 and again.stdout.startswith(done.stdout):
            print("%s: a process died by SIGSEGV (Open MPI's finalize race); the second run, which ended "
                  "normally and printed what the first had, counts" % what)
            done, rundir = again, again_dir
    return done.returncode, done.stdout, done.stderr, h.written_files(rundir, data)


# Open MPI 4.1.4 (Debian 12) now and then ends a correct program with a
# SIGSEGV in its own progress thread during MPI_Finalize: an event handler of
# a component that finalize has already unloaded runs (seen about once in
# 500 runs on a busy machine, on every MPI target). Such a run is repeated
# once; it counts only when the repetition succeeds and begins with everything
# the crashed run had printed: a program that crashes again, or prints
# otherwise, still fails.
FINALIZE_CRASH = "exited on signal 11"


def run_once(h, command, folder, data, env, timeout, what):
    rundir = h.fresh_folder(folder)
    for path in data:
        shutil.copy(path, rundir)
    private = private_mpi_folders(env or os.environ) if command[0] == "mpirun" else contextlib.nullcontext(env)
    try:
        with private as run_env:
            done = subprocess.run(command, cwd=rundir, timeout=timeout, capture_output=True, text=True,
                                  errors="replace", stdin=subprocess.DEVNULL, env=run_env)
    except subprocess.TimeoutExpired:
        raise h.Failure("%s did not end within %d s: %s" % (what, timeout, " ".join(command)))
    return done, rundir


def mpi_flags(kind):
    return subprocess.run(["mpicxx", "--showme:" + kind], capture_output=True, text=True).stdout.split()


def compilers(h, source, target):
    """(label, command, program or None for a compile-only check) for every
    compiler the MPI text must pass."""
    openmp = ["-fopenmp"] if "OPENMP" in target else []
    if target.startswith("F"):
        return [("mpif90", ["mpif90", "-x", "f77"] + openmp + fortran_mismatch_flag() + h.FORTRAN_CHECKS +
                 ["-o", "prog_mpif90", source], "prog_mpif90")]
    # The first runnable build runs on every count and has its memory
    # measured, which a sanitised build would not tell; the sanitised one
    # runs once.
    if source.endswith(".cu"):
        standin = os.path.join(h.ROOT, "tests", "cuda_standin", "standin_build.py")
        host = ["-Xcompiler", "-fopenmp"] if openmp else []
        build = ([sys.executable, standin, source] + e2e_cuda.STANDIN_FLAGS + openmp + SKIP_CXX_BINDINGS +
                 mpi_flags("compile") + mpi_flags("link"))
        return [("nvcc", e2e_cuda.nvcc_check(e2e_cuda.find_nvcc(), source, ["-ccbin", "mpicxx"] + host +
                                              SKIP_CXX_BINDINGS), None),
                ("stand-in", build + ["-o", "prog_standin"], "prog_standin"),
                ("stand-in sanitised", build + h.SANITIZERS + ["-o", "prog_standin_sanitised"],
                 "prog_standin_sanitised")]
    with open(source, errors="replace") as text:
        cplusplus = 'extern "C"' in text.read()
    cxx = ["mpicxx", "-x", "c++"] + openmp + SKIP_CXX_BINDINGS
    first = (("mpicxx", cxx + ["-o", "prog_mpicxx_plain", source, "-lm"], "prog_mpicxx_plain") if cplusplus else
             ("mpicc", ["mpicc", "-x", "c"] + openmp + ["-Werror=implicit-function-declaration",
                                                        "-Werror=incompatible-pointer-types",
                                                        "-o", "prog_mpicc", source, "-lm"], "prog_mpicc"))
    return [first, ("mpicxx sanitised", cxx + h.SANITIZERS + ["-o", "prog_mpicxx", source, "-lm"], "prog_mpicxx")]


def fortran_mismatch_flag():
    """mpif.h declares no interfaces: one MPI routine takes buffers of every
    type and rank, which gfortran 10 and later refuse unless told otherwise."""
    probe = subprocess.run(["mpif90", "-fallow-argument-mismatch", "--version"], capture_output=True, text=True)
    return ["-fallow-argument-mismatch"] if probe.returncode == 0 else []


class MPIProgram:
    """One program through the MPI target and its sequential target."""

    def __init__(self, h, args, name):
        self.h, self.args, self.name = h, args, name
        suffix = "-dyn" if args.dyn_alloc else ""
        self.folder = h.fresh_folder(os.path.join(args.work, "%s-%s%s" % (name, args.target, suffix)))
        self.data = data_files(h, name)

    def reference(self):
        """The sequential program's output: (stdout, {file: text})."""
        h, args = self.h, self.args
        sequential = SEQUENTIAL[args.target]
        kept = h.kept_reference(args, self.name, sequential)
        if kept:
            return kept["stdout"], kept["files"]
        seqdir = h.fresh_folder(os.path.join(self.folder, "seq"))
        label, program = h.build(h.translate(args, self.name, sequential, args.dyn_alloc, seqdir),
                                 sequential == "FSEQ", seqdir)[0]
        code, out, err, written = run_raw(h, [program], os.path.join(seqdir, "run"), self.data, None,
                                          h.RUN_TIMEOUT, "the sequential program")
        if code != 0:
            raise h.Failure("the %s program of %s failed with exit code %d:\n%s%s"
                            % (sequential, self.name, code, out, err))
        return out, written

    def check(self):
        h, args = self.h, self.args
        want = self.reference()
        counts = [int(n) for n in args.np.split(",")]
        if not args.regrid:
            generated = h.translate(args, self.name, args.target, args.dyn_alloc, self.folder)
            self.check_text(generated, counts, self.folder, want)
            return
        with open(os.path.join(h.source_folder(self.name), self.name + ".hop")) as text:
            source = text.read()
        for count in counts:
            folder = h.fresh_folder(os.path.join(self.folder, "grid%d" % count))
            regridded = os.path.join(folder, self.name + ".hop")
            with open(regridded, "w") as out:
                out.write(re.sub(r"(DISTRIBUT(?:ION|ED) INDEX \w+ = )\d+", r"\g<1>%d" % count, source))
            generated = h.translate(args, self.name, args.target, args.dyn_alloc, folder, regridded)
            self.check_text(generated, [count], folder, want)

    def check_text(self, generated, counts, folder, want):
        """Builds one MPI text and runs it on every count against the
        sequential program's output."""
        h, args = self.h, self.args
        want_out, want_files = want
        env = dict(os.environ, **MPI_ENVIRONMENT)
        threads = [int(n) for n in args.threads.split(",")] if "OPENMP" in args.target else [0]
        if args.unconfigured:
            check_unconfigured(h, args, generated, counts[-1], os.path.join(folder, "unconfigured"), self.data, env)
        fake_configurator.configure_file(generated)
        builds = compilers(h, generated, args.target)
        runnable = [label for label, _, program in builds if program]

        def runs_of(label):
            # A second build of the same text runs on one count.
            if label != runnable[0]:
                return fitted([(counts[len(counts) // 2], threads[-1])])
            return fitted([(count, number) for count in counts for number in threads])

        # A plain build that would only make the runs of its sanitised twin,
        # the same text by the same compiler, checks nothing more.
        redundant = {label for label in runnable if label + " sanitised" in runnable and not args.blocks and
                     set(runs_of(label)) <= set(runs_of(label + " sanitised"))}
        for label, command, program in builds:
            if label in redundant:
                continue
            h.run(command, folder, h.COMPILE_TIMEOUT, label)
            if not program:
                continue
            program = os.path.join(folder, program)
            for count, number in runs_of(label):
                what = "%s %s (%s) on %d processes" % (self.name, args.target, label, count)
                if number:
                    what += " of %d threads" % number
                    env["OMP_NUM_THREADS"] = str(number)
                code, out, err, written = run_raw(
                    h, ["mpirun", "-np", str(count), program],
                    os.path.join(folder, "run_%s_%d_%d" % (label, count, number)), self.data, env,
                    MPI_RUN_TIMEOUT, what)
                if code != 0:
                    raise h.Failure("%s failed with exit code %d:\n--- stdout\n%s--- stderr\n%s" % (what, code, out, err))
                if out != want_out:
                    raise h.Failure("%s printed\n%s\nwhere the %s program printed\n%s"
                                    % (what, out, SEQUENTIAL[args.target], want_out))
                for name in sorted(set(written) | set(want_files)):
                    if written.get(name) != want_files.get(name):
                        raise h.Failure("%s wrote %s differently:\n%s\nnot\n%s"
                                        % (what, name, written.get(name), want_files.get(name)))
            if args.blocks and label == runnable[0]:
                check_blocks(h, args, program, counts[-1], os.path.join(folder, "blocks"), self.data, env)
            if args.wrong_np:
                what = "%s %s (%s) on %d processes" % (self.name, args.target, label, args.wrong_np)
                code, out, err, _ = run_raw(h, ["mpirun", "-np", str(args.wrong_np), program],
                                            os.path.join(folder, "run_%s_wrong" % label), self.data, env,
                                            MPI_RUN_TIMEOUT, what)
                if code == 0 or "Incorrect MPI-start: ISIZE=" not in out:
                    raise h.Failure("%s did not stop with the incorrect-start message (exit code %d):\n%s%s"
                                    % (what, code, out, err))


def check_unconfigured(h, args, generated, count, folder, data, env):
    """The program as velixplus wrote it stops every process where the root
    calls a DISTRIBUTION part whose dispatch nobody completed."""
    folder = h.fresh_folder(folder)
    source = os.path.join(folder, os.path.basename(generated))
    shutil.copy(generated, source)
    label, command, program = next(build for build in compilers(h, source, args.target) if build[2])
    h.run(command, folder, h.COMPILE_TIMEOUT, label)
    what = "%s %s (%s) unconfigured on %d processes" % (os.path.basename(generated), args.target, label, count)
    code, out, err, _ = run_raw(h, ["mpirun", "-np", str(count), os.path.join(folder, program)],
                                os.path.join(folder, "run"), data, env, MPI_RUN_TIMEOUT, what)
    if code == 0 or "dispatch was not configured" not in out:
        raise h.Failure("%s did not stop saying that the dispatch was not configured (exit code %d):\n%s%s"
                        % (what, code, out, err))


# A library loaded into each process of a measured run: at the process's end
# it writes its anonymous memory in kilobytes, beside its peak resident size,
# to the file named by VELIX_HELD_REPORT and the process's rank. The resident
# size also counts the pages of the libraries that the kernel maps or takes
# back as its page cache allows, which moved the size of one run by many
# megabytes on a busy machine; anonymous memory is what the process's data
# takes. The allocator in such a run never returns memory to the system
# (HELD_ALLOCATOR), so that what a process ever allocated and touched is
# still counted at its end.
HELD_REPORTER = (
    "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n"
    "__attribute__((destructor)) static void report_held(void) {\n"
    "    const char *base = getenv(\"VELIX_HELD_REPORT\");\n"
    "    const char *rank = getenv(\"OMPI_COMM_WORLD_RANK\");\n"
    "    if (!base) return;\n"
    "    char name[4096], line[256];\n"
    "    long anonymous = -1, peak = -1;\n"
    "    snprintf(name, sizeof name, \"%s.%s\", base, rank ? rank : \"0\");\n"
    "    FILE *status = fopen(\"/proc/self/status\", \"r\");\n"
    "    if (!status) return;\n"
    "    while (fgets(line, sizeof line, status)) {\n"
    "        if (!strncmp(line, \"RssAnon:\", 8)) anonymous = atol(line + 8);\n"
    "        if (!strncmp(line, \"VmHWM:\", 6)) peak = atol(line + 6);\n"
    "    }\n"
    "    fclose(status);\n"
    "    FILE *out = fopen(name, \"w\");\n"
    "    if (!out) return;\n"
    "    fprintf(out, \"%ld %ld\\n\", anonymous, peak);\n"
    "    fclose(out);\n"
    "}\n")
# No allocation in its own mapping (unmapped when freed), one arena, and
# the top of the heap never given back.
HELD_ALLOCATOR = "glibc.malloc.mmap_max=0:glibc.malloc.arena_max=1:glibc.malloc.trim_threshold=1099511627776"
MPI_ONLY = {"c": "#include <mpi.h>\nint main(int argc, char **argv) {\n    MPI_Init(&argc, &argv);\n"
                 "    MPI_Barrier(MPI_COMM_WORLD);\n    MPI_Finalize();\n    return 0;\n}\n",
            "f": "      PROGRAM MPIONLY\n      INCLUDE 'mpif.h'\n      INTEGER IERR\n      CALL MPI_INIT(IERR)\n"
                 "      CALL MPI_BARRIER(MPI_COMM_WORLD, IERR)\n      CALL MPI_FINALIZE(IERR)\n      END\n"}


def held_sizes(h, reporter, program, count, folder, data, env, what):
    """(anonymous memory, peak resident size) in kilobytes of each process of
    a run, taken at each one's end."""
    report = os.path.join(h.fresh_folder(folder + "_report"), "held")
    command = ["mpirun", "-np", str(count), "-x", "LD_PRELOAD=" + reporter, "-x", "GLIBC_TUNABLES=" + HELD_ALLOCATOR,
               "-x", "VELIX_HELD_REPORT=" + report, program]
    code, out, err, _ = run_raw(h, command, folder, data, env, MPI_RUN_TIMEOUT, what)
    if code != 0:
        raise h.Failure("%s failed with exit code %d:\n%s%s" % (what, code, out, err))
    sizes = []
    for rank in range(count):
        try:
            with open("%s.%d" % (report, rank)) as text:
                anonymous, peak = (int(number) for number in text.read().split())
        except (OSError, ValueError):
            raise h.Failure("%s: process %d of %d reported no size" % (what, rank, count))
        sizes.append((anonymous, peak))
    return sizes


def check_blocks(h, args, program, count, folder, data, env):
    """No process of the program holds half of the whole problem's arrays
    beyond the anonymous memory of MPI alone in the same language."""
    fortran = args.target.startswith("F")
    folder = h.fresh_folder(folder)
    reporter = os.path.join(folder, "held_reporter.so")
    with open(os.path.join(folder, "held_reporter.c"), "w") as text:
        text.write(HELD_REPORTER)
    h.run(["gcc", "-shared", "-fPIC", "-o", reporter, "held_reporter.c"], folder, h.COMPILE_TIMEOUT, "gcc")
    plain = os.path.join(folder, "mpionly." + ("f" if fortran else "c"))
    with open(plain, "w") as text:
        text.write(MPI_ONLY["f" if fortran else "c"])
    compiler = ["mpif90", "-x", "f77"] + fortran_mismatch_flag() if fortran else ["mpicc", "-x", "c"]
    h.run(compiler + ["-o", "prog_mpionly", plain], folder, h.COMPILE_TIMEOUT, compiler[0])
    base = max(anonymous for anonymous, _ in held_sizes(
        h, reporter, os.path.join(folder, "prog_mpionly"), count, os.path.join(folder, "held_mpionly"), [], env,
        "MPI alone on %d processes" % count))
    sizes = held_sizes(h, reporter, program, count, os.path.join(folder, "held_program"), data, env,
                       "%s on %d processes with its memory reported" % (args.target, count))
    limit = args.blocks * 1024 // 2
    for rank, (anonymous, peak) in enumerate(sizes):
        if rank == 0 and args.root_whole:
            continue
        if anonymous - base >= limit:
            raise h.Failure("process %d of %d holds %d kB beyond MPI's own %d kB (peak resident size %d kB): half of"
                            " the whole problem (%d MB) or more, not its block"
                            % (rank, count, anonymous - base, base, peak, args.blocks))


def fitted(runs):
    """The (processes, threads) runs with the threads that the cores leave
    each process, each distinct run once."""
    capped = []
    for count, number in runs:
        run = (count, threads_per_process(number, count) if number else 0)
        if run not in capped:
            capped.append(run)
    return capped


def command_mpi(h, args):
    missing = [name for name, path in tools().items() if not path]
    if h.EXTENSIONS[args.target] == "cu" and not e2e_cuda.find_nvcc():
        missing.append("nvcc")
    if missing:
        print("skipped: %s not found" % ", ".join(missing))
        raise SystemExit(SKIPPED)
    for name in args.names:
        MPIProgram(h, args, name).check()


def register(commands, handlers, h):
    """Adds the mpi command to e2e_run.py's parser."""
    mpi = commands.add_parser("mpi")
    mpi.add_argument("names", nargs="+")
    mpi.add_argument("--target", choices=sorted(SEQUENTIAL), required=True)
    mpi.add_argument("--dyn-alloc", action="store_true")
    mpi.add_argument("--np", default="1,2,4")
    mpi.add_argument("--wrong-np", type=int, default=0)
    mpi.add_argument("--threads", default="2,8")
    mpi.add_argument("--blocks", type=int, default=0)
    mpi.add_argument("--root-whole", action="store_true")
    mpi.add_argument("--regrid", action="store_true")
    mpi.add_argument("--unconfigured", action="store_true")
    handlers["mpi"] = lambda args: command_mpi(h, args)
