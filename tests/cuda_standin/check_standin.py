#!/usr/bin/env python3
"""Checks of the CPU stand-in for the CUDA runtime, one mode per CTest case.

    check_standin.py --work DIR run NAME      build samples/NAME.cu, run it, expect success
    check_standin.py --work DIR hang NAME     expect the program to hang (caught by a timeout)
    check_standin.py --work DIR fault NAME    expect the program to end with a memory fault
    check_standin.py --work DIR nvcc NAME     expect `nvcc -cubin` to take samples/NAME.cu (77: no nvcc)
    check_standin.py --work DIR build-errors  bad sources fail to build, naming their own lines

With --runtime-source the builds compile the runtime's source with the
program instead of linking the test build's libraries.
"""

import argparse
import concurrent.futures
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "standin_build.py")
SKIP = 77
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))

from machine import ceiling  # noqa: E402

# Ceilings for hangs, not measures of speed.
BUILD_CEILING = ceiling(600)
RUN_CEILING = ceiling(600)
# The sample that must hang is given this long to show that it does not end.
HANG_WAIT = 3


def sample(name):
    return os.path.join(HERE, "samples", name + ".cu")


# The environment of the builds (without the libraries' folder for --runtime-source).
BUILD_ENVIRONMENT = None


def build(source, work, name):
    os.makedirs(work, exist_ok=True)
    executable = os.path.join(work, name)
    result = subprocess.run([sys.executable, BUILD, source, "-o", executable],
                            capture_output=True, text=True, timeout=BUILD_CEILING, env=BUILD_ENVIRONMENT)
    if result.returncode != 0:
        sys.exit(f"building {source} failed:\n{result.stderr}")
    return executable


def run(args):
    executable = build(sample(args.name), args.work, args.name)
    result = subprocess.run([executable], capture_output=True, text=True, timeout=RUN_CEILING)
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    return 0 if result.returncode == 0 else 1


def hang(args):
    executable = build(sample(args.name), args.work, args.name)
    try:
        result = subprocess.run([executable], capture_output=True, text=True, timeout=HANG_WAIT)
    except subprocess.TimeoutExpired:
        print(f"{args.name}: hangs, as it must")
        return 0
    print(f"{args.name} ended (status {result.returncode}) instead of hanging:\n{result.stdout}{result.stderr}")
    return 1


def no_core_file():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def fault(args):
    executable = build(sample(args.name), args.work, args.name)
    result = subprocess.run([executable], capture_output=True, text=True, timeout=RUN_CEILING,
                            preexec_fn=no_core_file)
    if result.returncode == -signal.SIGSEGV and "memory fault" in result.stderr:
        print(f"{args.name}: memory fault, as it must")
        return 0
    print(f"{args.name} ended with status {result.returncode}, not a memory fault:\n{result.stdout}{result.stderr}")
    return 1


def nvcc(args):
    compiler = shutil.which("nvcc") or ("/usr/local/cuda/bin/nvcc" if os.access("/usr/local/cuda/bin/nvcc", os.X_OK)
                                        else None)
    if compiler is None:
        print("nvcc not found: skipped")
        return SKIP
    # Run away from the stand-in's folder so that nvcc sees the real CUDA headers.
    with tempfile.TemporaryDirectory(prefix="standin_nvcc.") as work:
        result = subprocess.run([compiler, "-cubin", sample(args.name), "-o", os.path.join(work, args.name + ".cubin")],
                                cwd=work, capture_output=True, text=True, timeout=BUILD_CEILING)
    sys.stdout.write(result.stdout + result.stderr)
    return 0 if result.returncode == 0 else 1


# Sources that must not build: the text the output must hold, and the line of
# the source that the compiler must name (None: no line).
# clang-format off
BAD_SOURCES = [
    ("argument_count", """__global__ void k(int *p) { p[threadIdx.x] = 1; }
int main(void) {
  int *p = 0;
  k<<<1, 32>>>(p, 2);
  return 0;
}
""", "one argument per parameter", 4),
    ("line_after_launch", """__global__ void k(int *p, int n) { if ((int)threadIdx.x < n) p[threadIdx.x] = 1; }
int main(void) {
  int *p = 0;
  k<<<
    1,
    32
  >>>(p,
      32);
  int wrong = "text";
  return wrong;
}
""", "invalid conversion", 9),
    ("no_arguments", """__global__ void k(void) {}
int main(void) {
  k<<<1, 1>>>;
  return 0;
}
""", "a launch without its argument list", 3),
    ("unclosed", """__global__ void k(void) {}
int main(void) {
  k<<<1, 1(;
  return 0;
}
""", "a launch without '>>>'", 3),
]
# clang-format on


def build_errors(args):
    folder = os.path.join(args.work, "bad")
    os.makedirs(folder, exist_ok=True)

    def attempt(case):
        name, text, wanted, line = case
        source = os.path.join(folder, name + ".cu")
        with open(source, "w", encoding="utf-8") as stream:
            stream.write(text)
        result = subprocess.run([sys.executable, BUILD, source, "-o", os.path.join(folder, name)],
                                capture_output=True, text=True, timeout=BUILD_CEILING)
        output = result.stdout + result.stderr
        problems = []
        if result.returncode == 0:
            problems.append("it built")
        if wanted not in output:
            problems.append(f"no '{wanted}' in the output")
        if line is not None and f"{name}.cu:{line}" not in output and f"line {line}:" not in output:
            problems.append(f"line {line} is not named")
        return name, problems, output

    failures = 0
    with concurrent.futures.ThreadPoolExecutor() as pool:
        for name, problems, output in pool.map(attempt, BAD_SOURCES):
            if problems:
                failures += 1
                print(f"{name}: {', '.join(problems)}:\n{output}")
            else:
                print(f"{name}: rejected as it must")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--runtime-source", action="store_true")
    modes = parser.add_subparsers(dest="mode", required=True)
    for mode, function in (("run", run), ("hang", hang), ("fault", fault), ("nvcc", nvcc)):
        command = modes.add_parser(mode)
        command.add_argument("name")
        command.set_defaults(function=function)
    modes.add_parser("build-errors").set_defaults(function=build_errors)
    args = parser.parse_args()
    if args.runtime_source:
        global BUILD_ENVIRONMENT
        BUILD_ENVIRONMENT = {k: v for k, v in os.environ.items() if k != "VELIX_CUDA_STANDIN_LIBRARIES"}
    return args.function(args)


if __name__ == "__main__":
    sys.exit(main())
