#!/usr/bin/env python3
"""End-to-end runs of the shipped examples.

  e2e_run.py translate NAME --target CSEQ|FSEQ [--dyn-alloc]
      velixplus translates examples/NAME.hop (or tests/e2e/cases/NAME.hop, the
      cases that are no example, or tests/e2e/mpi/NAME.hop), the generated
      text is compiled (C with gcc -x c and with g++ under the sanitizers,
      Fortran with gfortran -x f77 -fcheck=bounds), run in a folder holding
      the example's data files, and every
      number it prints or writes is compared with tests/e2e/expected/NAME.py
      where there is one. With --references the gcc or gfortran run without
      -dyn-alloc is kept there as the reference of the other targets, and the
      FSEQ numbers must agree with the kept CSEQ ones.
  e2e_run.py agree NAME [--dyn-alloc]
      the C and the Fortran translation print the same numbers.
  e2e_run.py folder NAME
      as translate, for both targets, with the source in a folder whose name
      holds a line break, "*/", an #include line, quotes, a backslash and "%":
      the name goes into the generated comments and must not change the
      program.
  e2e_run.py openmp NAME --target COPENMP|FOPENMP [--dyn-alloc]
      the OpenMP translation, compiled with -fopenmp (C with gcc -x c and
      with g++, Fortran with gfortran -x f77), run with 1, 2 and 8 threads
      (no more than the cores), the 8-thread run repeated (the second build
      of the same text once on each count), prints what the sequential
      translation of the same language prints: integers exactly, other
      numbers within a relative tolerance (sums may add up in another order)
      or a unit of their last printed digit; and what expected/NAME.py
      computes.
  e2e_run.py reference NAME SOURCE
      a hand-written C or Fortran program (tests/e2e/reference) prints what
      expected/NAME.py computes: checks the expected numbers, the data files
      and this script's reading of the output formats.
  e2e_run.py translations [--random SEED --random-count N]
      velixplus translates every program of the matrix, the sources of the
      tests of generated texts (TEXT_TEST_SOURCES), and the random
      programs of scripts/random_programs.py with N seeds from SEED, for
      every target, with and without -dyn-alloc, CCUDA also with blocks of
      128 threads and the CUDA targets with blocks of one thread; every file
      must translate. Many sources go to one run, so
      that a velixplus built with sanitizers, which end the run at a fault,
      checks them all at little cost.

  e2e_run.py cuda NAME...
      the CUDA translation through nvcc and the CPU stand-in (e2e_cuda.py).
  e2e_run.py mpi NAME... --target CMPI|FMPI|...
      the MPI translation through mpicc, mpicxx or mpif90 and mpirun against
      the sequential program (e2e_mpi.py).
  e2e_run.py link NAME --target T [--part-target T2]
      the sources of tests/e2e/link/NAME translated, compiled and linked
      apart, nvcc for the link check, the CUDA stand-in for the run
      (e2e_link.py).

Common options: --velixplus PATH, --work DIR (kept after a failure for a
look at the generated text), --references DIR (the outputs of the CSEQ and
FSEQ runs, written by translate and read by the other commands instead of
building the sequential program again). Exit code 0 when everything matched,
77 (skipped) when a tool the target needs is missing.
"""
import argparse
import glob
import importlib.util
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

import e2e_cuda  # noqa: E402
import e2e_link  # noqa: E402
import e2e_matrix  # noqa: E402
import e2e_mpi  # noqa: E402
import random_programs  # noqa: E402
from machine import OPENMP_ENVIRONMENT, ceiling, threads_per_process  # noqa: E402
EXAMPLES = os.path.join(ROOT, "examples")
CASES = os.path.join(HERE, "cases")
# Programs of the MPI runs alone: distributed main parts and dispatch.
MPI_CASES = os.path.join(HERE, "mpi")

# Ceilings for hangs, not measures of speed.
TRANSLATE_TIMEOUT = ceiling(300)
COMPILE_TIMEOUT = ceiling(600)
RUN_TIMEOUT = ceiling(600)

EXTENSIONS = {"CSEQ": "cc", "FSEQ": "for", "COPENMP": "cc", "FOPENMP": "for", "CCUDA": "cu", "CMPI": "cc", "FMPI": "fmp",
              "CMPI+OPENMP": "cc", "FMPI+OPENMP": "fmp", "CMPI+CUDA": "cu", "CMPI+OPENMP+CUDA": "cc"}
SEQUENTIAL = {"COPENMP": "CSEQ", "FOPENMP": "FSEQ"}
# The runs of an OpenMP program: 1 and 2 threads, then 8 (no more than the
# cores) twenty times over, where a race shows sooner or later.
THREAD_RUNS = [1, 2] + [threads_per_process(8)] * 20
RELATIVE_TOLERANCE = 1e-5


class Failure(Exception):
    """One step went wrong; the message says which and why."""


def has_expected(name):
    return os.path.exists(os.path.join(HERE, "expected", name + ".py"))


def load_expected(name):
    """The numbers expected/NAME.py computes; for a program without one (the
    MPI cases) only its data files, every .dat file beside the source."""
    path = os.path.join(HERE, "expected", name + ".py")
    if not os.path.exists(path):
        folder = source_folder(name)
        return {"atol": 0.0, "data": sorted(f for f in os.listdir(folder) if f.endswith(".dat"))}
    spec = importlib.util.spec_from_file_location("expected_" + name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.expected()


def run(command, cwd, timeout, what, env=None, exit_codes=(0,)):
    try:
        done = subprocess.run(command, cwd=cwd, timeout=timeout, capture_output=True, text=True,
                              errors="replace", stdin=subprocess.DEVNULL, env=env)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not end within %d s: %s" % (what, timeout, " ".join(command)))
    except OSError as error:
        raise Failure("%s could not start: %s" % (what, error))
    if done.returncode not in exit_codes:
        raise Failure("%s failed with exit code %d: %s\n--- stdout\n%s--- stderr\n%s"
                      % (what, done.returncode, " ".join(command), done.stdout, done.stderr))
    return done


# A folder that holds the source instead of cases/ or examples/ (command folder).
SOURCE_FOLDER = None
ODD_FOLDER_NAME = 'odd*/ \n#include "no such header.h"\n\\ \'q\' "%d" ??/ \\'


def source_folder(name):
    """The folder of NAME.hop and of its data files: a case of its own, else an example."""
    if SOURCE_FOLDER:
        return SOURCE_FOLDER
    for folder in (CASES, MPI_CASES):
        if os.path.exists(os.path.join(folder, name + ".hop")):
            return folder
    return EXAMPLES


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


# Output reading. Scalars come out as "name=value", arrays as "name=" followed by
# their values on the next lines, from C and Fortran alike; Fortran writes D for
# a DOUBLE exponent, an exponent of three digits without its letter
# (0.17976931348623157+309), and may run a negative value into the one before
# it (whose sign is followed by more or fewer than three digits, or by a point).
TOKEN = re.compile(r"(?P<label>[A-Za-z_][A-Za-z0-9_]*)="
                   r"|(?P<number>[-+]?(?:(?:\d+\.\d*|\.\d+)(?:[EeDd][-+]?\d+|[-+]\d{3}(?![\d.]))?"
                   r"|\d+(?:[EeDd][-+]?\d+)?))"
                   r"|(?P<other>\S)")
# A Fortran exponent without its letter: the sign after the digits.
BARE_EXPONENT = re.compile(r"(?<=[\d.])(?=[-+]\d{3}$)")


def number_text(text):
    """A printed number in the form Python reads: E for D, and the letter
    that Fortran leaves out of an exponent of three digits."""
    text = text.replace("D", "E").replace("d", "e")
    return text if "E" in text or "e" in text else BARE_EXPONENT.sub("E", text)


def read_values(text):
    """Maps every label to the numbers that follow it, in the order printed."""
    values = {}
    current = None
    for match in TOKEN.finditer(text):
        if match.group("label"):
            current = values.setdefault(match.group("label"), [])
        elif match.group("number"):
            if current is None:
                raise Failure("a number stands before any name: %r" % match.group("number"))
            current.append(float(number_text(match.group("number"))))
        else:
            line = text[:match.start()].count("\n") + 1
            raise Failure("line %d holds something that is no number: %r"
                          % (line, text.splitlines()[line - 1]))
    return values


def compare(where, got, want, atol):
    """Lists every difference between two label -> numbers maps."""
    problems = []
    for label in sorted(set(got) | set(want)):
        if label not in got:
            problems.append("%s: %s is missing" % (where, label))
            continue
        if label not in want:
            problems.append("%s: %s is printed but not expected" % (where, label))
            continue
        g, w = got[label], want[label]
        if len(g) != len(w):
            problems.append("%s: %s has %d values, expected %d" % (where, label, len(g), len(w)))
            continue
        wrong = [k for k in range(len(w)) if abs(g[k] - w[k]) > atol]
        if wrong:
            shown = ", ".join("[%d] %r not %r" % (k + 1, g[k], w[k]) for k in wrong[:5])
            more = " and %d more" % (len(wrong) - 5) if len(wrong) > 5 else ""
            problems.append("%s: %s differs at %s%s" % (where, label, shown, more))
    return problems


def outputs_of(program, folder, expected, data_folder, env=None, reader=None, keep=None):
    """Runs a compiled program in a folder of its own holding the example's data
    files; answers the numbers of its standard output and of each output file.
    With keep, a reference file, the texts of the standard output and of every
    file the run wrote are kept there for the other targets."""
    reader = reader or read_values
    rundir = fresh_folder(folder)
    data = [os.path.join(data_folder, name) for name in expected.get("data", [])]
    for path in data:
        shutil.copy(path, rundir)
    env = dict(env or os.environ, **SANITIZER_ENVIRONMENT)
    done = run([program], rundir, RUN_TIMEOUT, "the program " + os.path.basename(program), env)
    if keep:
        keep_reference(keep, done.stdout, written_files(rundir, data))
    found = {"stdout": reader(done.stdout)}
    for name in expected.get("files", {}):
        path = os.path.join(rundir, name)
        if not os.path.exists(path):
            raise Failure("the program wrote no file %s" % name)
        with open(path, errors="replace") as text:
            found[name] = reader(text.read())
    return found


def reference_path(args, name, target):
    """The kept outputs of NAME's sequential run, or None without --references."""
    if not getattr(args, "references", None):
        return None
    return os.path.join(args.references, "%s-%s.json" % (name, target))


def written_files(rundir, data):
    """{name: text} of every file that a run left in its folder but the data
    files it was given (their paths) as they were: a program may write its
    results over the file it read."""
    given = {}
    for path in data:
        with open(path, "rb") as original:
            given[os.path.basename(path)] = original.read()
    written = {}
    for name in sorted(os.listdir(rundir)):
        with open(os.path.join(rundir, name), "rb") as text:
            content = text.read()
        if given.get(name) != content:
            written[name] = content.decode(errors="replace")
    return written


def keep_reference(path, stdout, written):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".part"
    with open(temporary, "w") as out:
        json.dump({"stdout": stdout, "files": written}, out)
    os.replace(temporary, path)


def kept_reference(args, name, target):
    """The kept texts {"stdout": text, "files": {name: text}}, or None when
    there is no --references; a missing file is a failure of its run."""
    path = reference_path(args, name, target)
    if not path:
        return None
    if not os.path.exists(path):
        raise Failure("no %s reference of %s in %s: its %s test did not pass" % (target, name, path, target))
    with open(path) as text:
        return json.load(text)


def sequential_outputs(args, name, target, expected, folder):
    """The sequential program's numbers as read_printed reads them, for every
    output that expected names: kept by translate, else built and run here."""
    kept = kept_reference(args, name, target)
    if kept:
        found = {"stdout": read_printed(kept["stdout"])}
        for file in expected.get("files", {}):
            if file not in kept["files"]:
                raise Failure("the %s reference of %s holds no file %s" % (target, name, file))
            found[file] = read_printed(kept["files"][file])
        return found
    seqdir = fresh_folder(folder)
    label, program = build(translate(args, name, target, False, seqdir), target == "FSEQ", seqdir)[0]
    return outputs_of(program, os.path.join(seqdir, "run"), expected, source_folder(name), reader=read_printed)


def read_printed(text):
    """As read_values, with each number's text kept: label -> [(value, text)]."""
    numbers = [m.group("number") for m in TOKEN.finditer(text) if m.group("number")]
    values = read_values(text)
    printed = iter(numbers)
    return {label: [(value, next(printed)) for value in found] for label, found in values.items()}


def last_digit(text):
    """The value of one unit in the last printed digit; 0 for an integer."""
    mantissa, _, exponent = number_text(text).upper().partition("E")
    if "." not in mantissa:
        return 0.0 if not exponent else 10.0 ** int(exponent)
    decimals = len(mantissa.split(".")[1])
    return 10.0 ** (int(exponent or 0) - decimals)


def compare_printed(where, got, want):
    """Differences between a parallel run and the sequential one: integers must
    be equal, other numbers may differ by the sum's rounding."""
    problems = []
    for label in sorted(set(got) | set(want)):
        g, w = got.get(label), want.get(label)
        if g is None or w is None or len(g) != len(w):
            problems.append("%s: %s is printed differently" % (where, label))
            continue
        for k, ((gv, gt), (wv, wt)) in enumerate(zip(g, w)):
            allowed = max(RELATIVE_TOLERANCE * abs(wv), 1.5 * max(last_digit(gt), last_digit(wt)))
            if abs(gv - wv) > allowed:
                problems.append("%s: %s[%d] is %s, sequentially %s" % (where, label, k + 1, gt, wt))
                break
    return problems


def check_outputs(found, expected, what):
    if "stdout" not in expected and "files" not in expected:
        return
    problems = compare(what + " stdout", found["stdout"], expected.get("stdout", {}),
                       expected["atol"])
    for name, want in expected.get("files", {}).items():
        problems += compare(what + " " + name, found[name], want, expected["atol"])
    if problems:
        raise Failure("\n".join(problems))


def is_comment_only(path, fortran):
    """The generated file holds no statement at all (only comments and includes)."""
    with open(path, errors="replace") as text:
        for line in text:
            if not line.strip():
                continue
            if fortran and line[0] in "Cc*!":
                continue
            if not fortran and (line.startswith("//") or line.startswith("#include")):
                continue
            return False
    return True


# Warnings that mean the text is wrong: C that passes an argument of another
# type than the prototype says, or declares one array parameter two ways.
C_ERRORS = ["-Werror=incompatible-pointer-types", "-Werror=array-parameter",
            "-Werror=implicit-function-declaration"]
# The C++ build of every C text runs under AddressSanitizer and
# UndefinedBehaviorSanitizer, and every Fortran build checks its subscripts:
# a write out of bounds stops the run instead of passing by chance.
# They link with gold where it is installed: the default linker takes twice
# as long over the sanitizers' runtimes. A sanitised program is built for its
# run; the plain builds keep the linker that users have.
SANITIZERS = (["-fsanitize=address,undefined", "-fno-sanitize-recover=all", "-fno-omit-frame-pointer"] +
              (["-fuse-ld=gold"] if shutil.which("ld.gold") else []))
FORTRAN_CHECKS = ["-fcheck=bounds"]
# The sequential and OpenMP runs; the MPI runs' environment says the same.
SANITIZER_ENVIRONMENT = {"ASAN_OPTIONS": "detect_leaks=0", "UBSAN_OPTIONS": "print_stacktrace=1"}


def compilers(source, fortran, openmp=False):
    """(label, command) for every compiler the generated text must pass."""
    flags = ["-fopenmp"] if openmp else []
    if fortran:
        return [("gfortran", ["gfortran", "-x", "f77"] + flags + FORTRAN_CHECKS + ["-o", "prog_gfortran", source])]
    return [("gcc", ["gcc", "-x", "c"] + flags + C_ERRORS + ["-o", "prog_gcc", source, "-lm"]),
            ("g++", ["g++", "-x", "c++"] + flags + SANITIZERS + ["-Werror=array-parameter", "-o", "prog_g++", source,
                                                                  "-lm"])]


def build(source, fortran, folder, openmp=False):
    """Compiles a program text with every compiler; answers (label, program) pairs."""
    programs = []
    for label, command in compilers(source, fortran, openmp):
        run(command, folder, COMPILE_TIMEOUT, label)
        programs.append((label, os.path.join(folder, command[command.index("-o") + 1])))
    return programs


def translate(args, name, target, dyn, folder, source=None):
    """velixplus writes the example (or the source given, named NAME.hop) in
    the target language; answers the file."""
    command = [args.velixplus, "-t", target, "-o", folder]
    if dyn:
        command.append("-dyn-alloc")
    command.append(source or os.path.join(source_folder(name), name + ".hop"))
    done = run(command, folder, TRANSLATE_TIMEOUT, "velixplus")
    if "OK" not in done.stdout.split():
        raise Failure("velixplus did not print OK:\n%s%s" % (done.stdout, done.stderr))
    generated = os.path.join(folder, "%s.%s" % (name, EXTENSIONS[target]))
    if not os.path.exists(generated):
        raise Failure("velixplus wrote no %s" % generated)
    if is_comment_only(generated, target.startswith("F")):
        raise Failure("%s holds only comments: velixplus generated no program" % generated)
    return generated


def run_target(args, name, target, dyn, expected):
    """Translates, compiles and runs one example; answers {compiler: outputs}.
    The first compiler's run without -dyn-alloc is kept as the reference."""
    folder = fresh_folder(os.path.join(args.work, "%s-%s%s" % (name, target, "-dyn" if dyn else "")))
    generated = translate(args, name, target, dyn, folder)
    results = {}
    for number, (label, program) in enumerate(build(generated, target == "FSEQ", folder)):
        keep = reference_path(args, name, target) if number == 0 and not dyn else None
        results[label] = outputs_of(program, os.path.join(folder, "run_" + label), expected,
                                    source_folder(name), keep=keep)
    return results


def command_translate(args):
    expected = load_expected(args.name)
    path = reference_path(args, args.name, args.target)
    try:
        check_translation(args, expected, path)
    except Failure:
        # The other targets must not compare with a failed run.
        if path and not args.dyn_alloc and os.path.exists(path):
            os.remove(path)
        raise


def check_translation(args, expected, path):
    results = run_target(args, args.name, args.target, args.dyn_alloc, expected)
    for label, found in results.items():
        check_outputs(found, expected, "%s %s (%s)" % (args.name, args.target, label))
    if not has_expected(args.name):
        # No numbers to compare with: the C and the C++ build must agree.
        first, *others = results
        problems = []
        for label in others:
            for where in results[first]:
                problems += compare("%s %s (%s against %s) %s" % (args.name, args.target, label, first, where),
                                    results[label][where], results[first][where], 0.0)
        if problems:
            raise Failure("\n".join(problems))
    # Without expected numbers the C program's are the measure.
    if args.target == "FSEQ" and path and not args.dyn_alloc and not has_expected(args.name):
        agree_kept(args, args.name, expected)


def agree_kept(args, name, expected):
    """The kept Fortran numbers against the kept C ones of the same source:
    within the expected tolerance, or a unit of the last printed digit where
    no expected numbers exist."""
    c, fortran = kept_reference(args, name, "CSEQ"), kept_reference(args, name, "FSEQ")
    texts = {"stdout": (c["stdout"], fortran["stdout"])}
    for file in sorted(set(c["files"]) | set(fortran["files"])):
        if file not in c["files"] or file not in fortran["files"]:
            raise Failure("only one of the C and the Fortran program of %s wrote %s" % (name, file))
        texts[file] = (c["files"][file], fortran["files"][file])
    problems = []
    for where, (c_text, fortran_text) in texts.items():
        what = "Fortran against C, " + where
        if has_expected(name):
            problems += compare(what, read_values(fortran_text), read_values(c_text), expected["atol"])
        else:
            problems += compare_printed(what, read_printed(fortran_text), read_printed(c_text))
    if problems:
        raise Failure("\n".join(problems))


# Loops of fewer points than this, counted at compile time, run on one
# thread in the OpenMP programs: too short to pay for a barrier.
SHORT_LOOP_POINTS = 16


def has_long_range(source):
    """Whether a range of the source may hold SHORT_LOOP_POINTS points or
    more: one whose bounds are not both whole numbers once the DOMAIN
    PARAMETERS are put in counts as long. A domain's ranges are counted
    together."""
    parameters = {}
    for line in re.findall(r"DOMAIN\s+PARAMETERS\s+([^.]*)\.", source, re.IGNORECASE):
        for definition in line.split(","):
            name, _, value = definition.partition("=")
            parameters[name.strip()] = value.strip()

    def value(expression, depth=0):
        if depth > 20 or not re.fullmatch(r"[\w\s+\-*/()]+", expression):
            return None
        names = set(re.findall(r"[A-Za-z_]\w*", expression))
        for name in names:
            inner = parameters.get(name)
            known = value(inner, depth + 1) if inner is not None else None
            if known is None:
                return None
            expression = re.sub(r"\b%s\b" % name, str(known), expression)
        try:
            return int(eval(expression.replace("/", "//"), {"__builtins__": {}}))
        except (SyntaxError, ZeroDivisionError, TypeError, NameError):
            return None

    ranges = r"\w+\s*=\s*[^;:()]+?\.\.[^;:()]+?"
    for group in re.findall(r"\(\s*(%s(?:\s*;\s*%s)*)\s*\)" % (ranges, ranges), source) + \
            re.findall(r"/\s*(\w+\s*=\s*[^;:()]+?\.\.\s*[^;:()]+?)\.\s*$", source, re.MULTILINE):
        points = 1
        for one in group.split(";"):
            low, _, high = one.partition("=")[2].partition("..")
            low, high = value(low.strip()), value(high.strip())
            if low is None or high is None:
                return True
            points *= max(high - low + 1, 1)
        if points >= SHORT_LOOP_POINTS:
            return True
    return False


def command_openmp(args):
    expected = load_expected(args.name)
    fortran = args.target.startswith("F")
    sequential = SEQUENTIAL[args.target]
    suffix = "-dyn" if args.dyn_alloc else ""
    reference = sequential_outputs(args, args.name, sequential, expected,
                                   os.path.join(args.work, "%s-%s%s-ref" % (args.name, sequential, suffix)))
    folder = fresh_folder(os.path.join(args.work, "%s-%s%s" % (args.name, args.target, suffix)))
    generated = translate(args, args.name, args.target, args.dyn_alloc, folder)
    # A program with FOR loops over a range that may be long is parallel:
    # its text holds directives.
    with open(os.path.join(source_folder(args.name), args.name + ".hop"), errors="replace") as source:
        text_of_source = source.read()
    has_for = re.search(r"\bFOR\b", text_of_source) is not None
    with open(generated, errors="replace") as text:
        directive = "!$OMP" if fortran else "#pragma omp"
        if has_for and has_long_range(text_of_source) and directive not in text.read():
            raise Failure("%s holds no OpenMP directive" % generated)
    for number, (label, program) in enumerate(build(generated, fortran, folder, openmp=True)):
        # The repeated runs look for races in the text; its second build runs once on each count.
        runs = THREAD_RUNS if number == 0 else sorted(set(THREAD_RUNS))
        for run_number, threads in enumerate(runs):
            env = dict(os.environ, OMP_NUM_THREADS=str(threads), **OPENMP_ENVIRONMENT)
            what = "%s %s (%s) with %d threads, run %d" % (args.name, args.target, label, threads, run_number + 1)
            found = outputs_of(program, os.path.join(folder, "run_" + label), expected, source_folder(args.name),
                               env, read_printed)
            problems = []
            for where in found:
                problems += compare_printed(what + " " + where, found[where], reference[where])
            if problems:
                raise Failure("\n".join(problems))
            plain = {where: {k: [v for v, _ in values] for k, values in found[where].items()} for where in found}
            check_outputs(plain, expected, what)


def command_agree(args):
    expected = load_expected(args.name)
    c = run_target(args, args.name, "CSEQ", args.dyn_alloc, expected)["gcc"]
    fortran = run_target(args, args.name, "FSEQ", args.dyn_alloc, expected)["gfortran"]
    wanted = dict(expected.get("files", {}), stdout=expected.get("stdout", {}))
    problems = []
    for where in c:
        for language, found in (("C", c), ("Fortran", fortran)):
            missing = sorted(set(wanted[where]) - set(found[where]))
            if missing:
                problems.append("%s %s: %s missing" % (language, where, ", ".join(missing)))
        problems += compare("Fortran against C, " + where, fortran[where], c[where], expected["atol"])
    if problems:
        raise Failure("\n".join(problems))


def command_folder(args):
    global SOURCE_FOLDER
    expected = load_expected(args.name)
    original = source_folder(args.name)
    SOURCE_FOLDER = fresh_folder(os.path.join(args.work, "folder-" + args.name, ODD_FOLDER_NAME))
    for data in [args.name + ".hop"] + expected.get("data", []):
        shutil.copy(os.path.join(original, data), SOURCE_FOLDER)
    for target in ("CSEQ", "FSEQ"):
        for label, found in run_target(args, args.name, target, False, expected).items():
            check_outputs(found, expected, "%s %s (%s) in an odd folder" % (args.name, target, label))


def command_reference(args):
    expected = load_expected(args.name)
    fortran = not args.source.endswith(".c")
    folder = fresh_folder(os.path.join(args.work, "reference-" + os.path.basename(args.source)))
    for label, program in build(os.path.abspath(args.source), fortran, folder):
        found = outputs_of(program, os.path.join(folder, "run_" + label), expected,
                           source_folder(args.name))
        check_outputs(found, expected, "%s (%s)" % (os.path.basename(args.source), label))


# The sources of the tests that compare generated texts and run generated
# programs, which translate them with the optimised velixplus.
TEXT_TEST_SOURCES = ["tests/outprog_operators/golden/*.hop", "tests/outprog_operators/run/*.hop",
                     "tests/outprog/golden/*.hop"]


def command_translations(args):
    sources = [os.path.join(source_folder(name), name + ".hop") for name, _ in e2e_matrix.programs()]
    if args.random_count:
        folder = fresh_folder(os.path.join(args.work, "random"))
        for seed in range(args.random, args.random + args.random_count):
            sources.append(os.path.join(folder, "rand%d.hop" % seed))
            random_programs.write_program(sources[-1], seed)
    # Some text tests' sources share a name with a program of the matrix:
    # their outputs go to a folder of their own, in a run of their own.
    texts = [path for pattern in TEXT_TEST_SOURCES for path in sorted(glob.glob(os.path.join(ROOT, pattern)))]
    runs = [(target, options) for target in e2e_matrix.TARGETS for options in ([], ["-dyn-alloc"])]
    runs.append(("CCUDA", ["-threads", "128"]))
    for target, options in runs:
        for batch, prefix in ((sources, ""), (texts, "texts-")):
            folder = fresh_folder(os.path.join(args.work, prefix + target + "".join(options)))
            done = run([args.velixplus, "-t", target, "-o", folder] + options + batch, folder, TRANSLATE_TIMEOUT,
                       "velixplus -t %s %s" % (target, " ".join(options)))
            verdicts = [word for word in done.stdout.split() if word in ("OK", "FAIL")]
            if verdicts != ["OK"] * len(batch):
                raise Failure("velixplus -t %s %s did not print OK for every source:\n%s%s"
                              % (target, " ".join(options), done.stdout, done.stderr))
    # Blocks of one thread cover a grid of 65535 points at most: a larger
    # range is refused with its message, every other source translates, and
    # every translation ends.
    for target in ("CCUDA", "CMPI+CUDA", "CMPI+OPENMP+CUDA"):
        folder = fresh_folder(os.path.join(args.work, target + "-threads1"))
        done = run([args.velixplus, "-t", target, "-o", folder, "-threads", "1"] + sources, folder, TRANSLATE_TIMEOUT,
                   "velixplus -t %s -threads 1" % target, exit_codes=(0, 9))
        verdicts = [word for word in done.stdout.split() if word in ("OK", "FAIL")]
        refused = done.stderr.count("Domain range is too large to be represented as CUDA region")
        if len(verdicts) != len(sources) or verdicts.count("FAIL") > refused:
            raise Failure("velixplus -t %s -threads 1 did not end with a verdict for every source:\n%s%s"
                          % (target, done.stdout, done.stderr))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--velixplus", default=os.path.join(ROOT, "build", "velixplus"))
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "e2e"))
    parser.add_argument("--references", help="folder of the kept CSEQ and FSEQ outputs")
    commands = parser.add_subparsers(dest="command", required=True)
    one = commands.add_parser("translate")
    one.add_argument("name")
    one.add_argument("--target", choices=["CSEQ", "FSEQ"], required=True)
    one.add_argument("--dyn-alloc", action="store_true")
    agree = commands.add_parser("agree")
    agree.add_argument("name")
    agree.add_argument("--dyn-alloc", action="store_true")
    folder = commands.add_parser("folder")
    folder.add_argument("name")
    openmp = commands.add_parser("openmp")
    openmp.add_argument("name")
    openmp.add_argument("--target", choices=sorted(SEQUENTIAL), required=True)
    openmp.add_argument("--dyn-alloc", action="store_true")
    reference = commands.add_parser("reference")
    reference.add_argument("name")
    reference.add_argument("source")
    translations = commands.add_parser("translations")
    translations.add_argument("--random", type=int, default=1, help="the first seed of the random programs")
    translations.add_argument("--random-count", type=int, default=0, help="how many random programs")
    handlers = {"translate": command_translate, "agree": command_agree, "folder": command_folder, "openmp": command_openmp,
                "reference": command_reference, "translations": command_translations}
    e2e_cuda.register(commands, handlers, sys.modules[__name__])
    e2e_mpi.register(commands, handlers, sys.modules[__name__])
    e2e_link.register(commands, handlers, sys.modules[__name__])
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    if args.references:
        args.references = os.path.abspath(args.references)
    try:
        handlers[args.command](args)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
