"""The CUDA programs end to end, a command of e2e_run.py.

  e2e_run.py cuda NAME... [--threads N] [--dyn-alloc]
      velixplus translates each program for CCUDA and for CSEQ. The CUDA text
      must hold kernels and launches when the source has FOR loops; nvcc must
      compile its device code and check its host code without errors (several programs at once); the CPU stand-in
      of the CUDA runtime (tests/cuda_standin) runs it, and it must print the
      numbers of the CSEQ program (integers exactly, other numbers within a
      relative tolerance) and those of expected/NAME.py.
      Exit code 77 (skipped) when nvcc is not found.

  e2e_run.py cuda-grid-limit
      a part whose arrays take their extent from its parameter n, in blocks
      of 4 threads (65535 blocks cover 262,140 points), through the
      stand-in: called with the most points a grid covers it prints the sum
      computed here; with one point more, its first launch ends it with exit
      code 1 and a CUDA error before any kernel runs.
"""
import concurrent.futures
import math
import subprocess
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


# nvcc checks a text by compiling its device code (-cubin): its front end
# still reads and type-checks the host code against the real CUDA headers,
# while the host compile, which the stand-in's build does anyway, is left
# out at two thirds of nvcc's time. The device code is compiled and assembled
# without optimising it, at three quarters of the time: the code is checked
# all the same, and it never runs.
DEVICE_UNOPTIMISED = ["-Xcicc", "-O0", "-Xptxas", "-O0"]


def nvcc_check(nvcc, source, options=()):
    return ([nvcc, "-cubin"] + DEVICE_UNOPTIMISED + list(options) +
            ["-o", os.path.splitext(os.path.basename(source))[0] + ".cubin", source])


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
        self.h.run(nvcc_check(nvcc, self.cuda), self.folder, self.h.COMPILE_TIMEOUT, "nvcc")

    def run_standin(self, standin):
        h, args, name = self.h, self.args, self.name
        expected = h.load_expected(name)
        reference = h.sequential_outputs(args, name, "CSEQ", expected, os.path.join(self.folder, "cseq"))
        executable = os.path.join(self.folder, "prog_standin")
        h.run([sys.executable, standin, self.cuda, "-o", executable] + STANDIN_FLAGS + h.SANITIZERS, self.folder,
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


GRID_THREADS = 4
GRID_POINTS = GRID_THREADS * 65535

# The caller fills its array on the host, through a function: a kernel of
# its own over one point more than a grid covers would be refused.
GRID_PROGRAM = """FUNCTION Value DOUBLE. k
BEGIN
  VARIABLE k INTEGER.
  Value = fmod(k * 7919.0D0, 1009.0D0).
END PART.

PART Twice. n, x RESULT y, s
BEGIN
  VARIABLE n INTEGER.
  D : (i = 1 .. n).
  VARIABLE x, y DEFINED ON D DOUBLE.
  VARIABLE s, t DOUBLE.
  FOR D ASSUME y = x * 2.0D0.
  t = SUM((D) y).
  s = t.
END PART.

MAIN PART GridLimit.
BEGIN
  A : (i = 1 .. %(n)d).
  VARIABLE a, b DEFINED ON A DOUBLE.
  VARIABLE s DOUBLE.
  FOR A ASSUME a = Value(i).
  COMPUTE Twice(%(n)d, a ON A RESULT b ON A, s).
  OUTPUT s (F20.1).
END PART.
"""


def command_grid_limit(h, args):
    standin = os.path.join(h.ROOT, "tests", "cuda_standin", "standin_build.py")
    for points in (GRID_POINTS, GRID_POINTS + 1):
        folder = h.fresh_folder(os.path.join(args.work, "gridlimit-%d" % points))
        source = os.path.join(folder, "gridlimit.hop")
        with open(source, "w") as text:
            text.write(GRID_PROGRAM % {"n": points})
        done = h.run([args.velixplus, "-t", "CCUDA", "-threads", str(GRID_THREADS), "-o", folder, source], folder,
                     h.TRANSLATE_TIMEOUT, "velixplus")
        if "OK" not in done.stdout.split():
            raise h.Failure("velixplus did not print OK:\n%s%s" % (done.stdout, done.stderr))
        executable = os.path.join(folder, "prog_standin")
        h.run([sys.executable, standin, os.path.join(folder, "gridlimit.cu"), "-o", executable] + STANDIN_FLAGS,
              folder, h.COMPILE_TIMEOUT, "the stand-in build")
        try:
            ran = subprocess.run([executable], cwd=folder, timeout=h.RUN_TIMEOUT, capture_output=True, text=True,
                                 errors="replace", stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            raise h.Failure("%s did not end within %d s" % (executable, h.RUN_TIMEOUT))
        if points == GRID_POINTS:
            want = 2.0 * math.fsum(math.fmod(i * 7919.0, 1009.0) for i in range(1, points + 1))
            if ran.returncode != 0 or ran.stdout.split() != ["s=", "%.1f" % want]:
                raise h.Failure("%d points: exit code %d, printed %r, not s= %.1f\n%s"
                                % (points, ran.returncode, ran.stdout, want, ran.stderr))
            continue
        if ran.returncode != 1 or ran.stdout or "invalid configuration argument" not in ran.stderr:
            raise h.Failure("%d points: exit code %d, printed %r and %r, not the grid's error alone"
                            % (points, ran.returncode, ran.stdout, ran.stderr))


def register(commands, handlers, h):
    """Adds the cuda command to e2e_run.py's parser."""
    cuda = commands.add_parser("cuda")
    cuda.add_argument("names", nargs="+")
    cuda.add_argument("--threads", type=int, default=0)
    cuda.add_argument("--dyn-alloc", action="store_true")
    handlers["cuda"] = lambda args: command_cuda(h, args)
    commands.add_parser("cuda-grid-limit")
    handlers["cuda-grid-limit"] = lambda args: command_grid_limit(h, args)
