"""The CUDA programs end to end, a command of e2e_run.py.

  e2e_run.py cuda NAME... [--threads N] [--dyn-alloc]
      velixplus translates each program for CCUDA and for CSEQ. The CUDA text
      must hold kernels and launches when the source has FOR loops; nvcc must
      compile it without errors (several programs at once); the CPU stand-in
      of the CUDA runtime (tests/cuda_standin) runs it, and it must print the
      numbers of the CSEQ program (integers exactly, other numbers within a
      relative tolerance) and those of expected/NAME.py.
      Exit code 77 (skipped) when nvcc is not found.
"""
import concurrent.futures
import os
import re
import shutil
import sys

SKIPPED = 77
NVCC_JOBS = 3
# The stand-in's builds at -O1: a test program compiles in three quarters of
# the time of -O2 and runs as fast.
STANDIN_FLAGS = ["-O1"]


def find_nvcc():
    return shutil.which("nvcc") or next(
        (path for path in ["/usr/local/cuda/bin/nvcc"] if os.access(path, os.X_OK)), None)


def has_for_loops(source):
    with open(source, errors="replace") as text:
        return re.search(r"\bFOR\b", text.read()) is not None


class CudaProgram:
    """One program through both targets."""

    def __init__(self, h, args, name):
        self.h, self.args, self.name = h, args, name
        suffix = ("-t%d" % args.threads if args.threads else "") + ("-dyn" if args.dyn_alloc else "")
        self.folder = h.fresh_folder(os.path.join(args.work, "%s-CCUDA%s" % (name, suffix)))
        self.source = os.path.join(h.source_folder(name), name + ".hop")

    def translate(self):
        h, args = self.h, self.args
        command = [args.velixplus, "-t", "CCUDA", "-o", self.folder]
        if args.threads:
            command += ["-threads", str(args.threads)]
        if args.dyn_alloc:
            command.append("-dyn-alloc")
        done = h.run(command + [self.source], self.folder, h.TRANSLATE_TIMEOUT, "velixplus")
        if "OK" not in done.stdout.split():
            raise h.Failure("velixplus did not print OK:\n%s%s" % (done.stdout, done.stderr))
        self.cuda = os.path.join(self.folder, self.name + ".cu")
        with open(self.cuda, errors="replace") as text:
            body = text.read()
        # A program with FOR loops runs them as kernels.
        if has_for_loops(self.source) and ("__global__" not in body or "<<<" not in body):
            raise h.Failure("%s holds no kernel and launch" % self.cuda)

    def compile_nvcc(self, nvcc):
        self.h.run([nvcc, "-c", "-o", "prog_nvcc.o", self.cuda], self.folder, self.h.COMPILE_TIMEOUT, "nvcc")

    def run_standin(self, standin):
        h, args, name = self.h, self.args, self.name
        expected = h.load_expected(name)
        reference = h.sequential_outputs(args, name, "CSEQ", expected, os.path.join(self.folder, "cseq"))
        executable = os.path.join(self.folder, "prog_standin")
        h.run([sys.executable, standin, self.cuda, "-o", executable] + STANDIN_FLAGS, self.folder,
              h.COMPILE_TIMEOUT, "the stand-in build")
        found = h.outputs_of(executable, os.path.join(self.folder, "run_standin"), expected, h.source_folder(name),
                             reader=h.read_printed)
        what = "%s CCUDA through the stand-in" % name
        problems = []
        for where in found:
            problems += h.compare_printed(what + " " + where, found[where], reference[where])
        if problems:
            raise h.Failure("\n".join(problems))
        plain = {where: {k: [v for v, _ in values] for k, values in found[where].items()} for where in found}
        h.check_outputs(plain, expected, what)


def command_cuda(h, args):
    nvcc = find_nvcc()
    if not nvcc:
        print("skipped: nvcc not found")
        sys.exit(SKIPPED)
    standin = os.path.join(h.ROOT, "tests", "cuda_standin", "standin_build.py")
    programs = [CudaProgram(h, args, name) for name in args.names]
    for program in programs:
        program.translate()
    # nvcc is slow: the programs compile side by side.
    with concurrent.futures.ThreadPoolExecutor(max_workers=NVCC_JOBS) as pool:
        failures = [str(error) for error in pool.map(lambda p: _caught(h, p.compile_nvcc, nvcc), programs) if error]
    if failures:
        raise h.Failure("\n".join(failures))
    for program in programs:
        program.run_standin(standin)


def _caught(h, step, *arguments):
    try:
        step(*arguments)
    except h.Failure as failure:
        return failure
    return None


def register(commands, handlers, h):
    """Adds the cuda command to e2e_run.py's parser."""
    cuda = commands.add_parser("cuda")
    cuda.add_argument("names", nargs="+")
    cuda.add_argument("--threads", type=int, default=0)
    cuda.add_argument("--dyn-alloc", action="store_true")
    handlers["cuda"] = lambda args: command_cuda(h, args)
