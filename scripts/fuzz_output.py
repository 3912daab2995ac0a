#!/usr/bin/env python3
"""Mutation fuzz of the generated programs.

Mutates the valid Velix sources of the repository (tests/**/*.hop and
examples/*.hop that velixplus translates with OK) a token or a line at a
time, or a whole unit repeated, or a line moved into an INCLUDE file of its
own, or a statement nested in blocks up to and past the compiler's limit;
for every mutant that velixplus accepts, the C text must pass
gcc -x c -fsyntax-only and the Fortran text gfortran -x f77 -fsyntax-only.
velixplus itself must end within its time with OK (exit 0) or FAIL (exit 9),
and a FAIL with at least one message that names a file and a line. Several
mutants of one folder go to one velixplus run.

  fuzz_output.py --velixplus build/velixplus --seed 1 --mutants 200 [--sources 'examples/*.hop']

Every mutant is made from the seed alone, so a run can be repeated exactly.
Failures are grouped by their first compiler message (names and numbers
blurred); one mutant of each group is written under --keep (if given) and
shown. Exit code 0 when no mutant failed.
"""
import argparse
import concurrent.futures
import glob
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))

from machine import ceiling  # noqa: E402

# Ceilings for hangs: a mutant that makes velixplus loop is a fault, a busy
# machine is none.
VELIXPLUS_TIMEOUT = ceiling(300)
COMPILE_TIMEOUT = ceiling(300)
EXIT_OK, EXIT_FAIL = 0, 9

TARGETS = (("CSEQ", "cc", ["gcc", "-x", "c", "-fsyntax-only"]),
           ("FSEQ", "for", ["gfortran", "-x", "f77", "-fsyntax-only"]))

TOKEN = re.compile(r"'[^'\n]*'|\"[^\"\n]*\"|\d+\.\d*(?:[EeDd][-+]?\d+)?|\d+|[A-Za-z_][A-Za-z_0-9]*"
                   r"|\*\*|<=|>=|/=|\.\.|[-+*/%<>=(),;:\[\].!]")
NUMBERS = ["0", "1", "2", "3", "-1", "7", "0.", "1.5", "2.5E3", "1.0D0", "2147483647",
           "2147483648", "65536", "1000000000", "100000", "-2147483647 - 1"]
# Operators are swapped within their class, so that most mutants stay valid.
OPERATOR_CLASSES = [["+", "-", "*", "/", "**", "%"], ["<", ">", "<=", ">=", "=", "/="], ["AND", "OR"]]
TYPES = ["REAL", "DOUBLE", "INTEGER", "LOGICAL"]
FORMATS = ["I5", "F8.2", "E12.4", "D15.6", "L2", "G10.3", "GAP(0)", "GAP(2)", "TAB(0)", "TAB(3)"]
FORMAT = re.compile(r"^(?:[IFEDGL]\d+(?:\.\d+)?|GAP\(\d+\)|TAB\(\d+\)|A\d*)$", re.I)
# Wrappings of an operand: %s is the operand.
WRAPPINGS = ["(%s + 1)", "(%s * 2.5)", "(%s ** 2)", "(%s ** %s)", "(%s % 3)", "(%s / 2)", "(-%s)",
             "(%s > 0)", "(NOT %s)", "SQRT(%s)", "ABS(%s)", "EXP(%s)", "MOD(%s, 2)", "DSQRT(%s)",
             "(%s = 1)", "SUM((%s) 1)", "(%s .. 3)", "(%s + LEFT(1))", "SUM((%s) %s)",
             "(" * 150 + "%s" + ")" * 150, "(" * 250 + "%s" + ")" * 250]
KEYWORDS = {"PART", "MAIN", "BEGIN", "END", "VARIABLE", "DEFINED", "ON", "FOR", "ASSUME", "DOMAIN",
            "PARAMETERS", "CONSTANT", "INPUT", "OUTPUT", "FILE", "RESULT", "COMPUTE", "ITERATION",
            "BOUNDARY", "INITIAL", "EXIT", "WHEN", "INCLUDE", "EXTERNAL", "FUNCTION", "SUM", "MULT",
            "MIN", "MAX", "AND", "OR", "NOT"} | set(TYPES)
WEIGHTS = [("number", 28), ("operator", 22), ("type", 8), ("name", 10), ("format", 6), ("wrap", 12),
           ("delete token", 4), ("repeat token", 2), ("delete line", 4), ("repeat line", 4), ("repeat unit", 2),
           ("include line", 2), ("nest", 3)]
# Depths of the blocks a "nest" mutant puts around a statement: around the
# compiler's limit of 256 blocks and iterations inside one another.
NEST_DEPTHS = [1, 2, 3, 255, 256, 257, 5000]
# A statement that a block may hold: an assignment or a FOR ... ASSUME.
STATEMENT = re.compile(r"^\s*(?:FOR\b.*\bASSUME\b|[A-Za-z_]\w*\s*=[^=])")
# A FAIL says where the fault is.
MESSAGE_PLACE = re.compile(r"^(?:Error|Warning): file .+, line \d+, col \d+", re.M)
# The INCLUDE file that an "include line" mutant reads; the mutant's text
# holds its contents after this line.
INCLUDED = "mutant_included.hin"
INCLUDED_MARK = "!--- %s ---" % INCLUDED
UNIT_START = re.compile(r"^\s*(?:CUDA\s+)?(?:MAIN\s+PART|PART|FUNCTION)\b", re.I)
UNIT_END = re.compile(r"^\s*END\s+PART\s*\.", re.I)


def sources(patterns):
    """The .hop files that the patterns (relative to the repository) match, or
    every .hop of the tests and examples, in a fixed order."""
    if patterns:
        return sorted({path for pattern in patterns for path in glob.glob(os.path.join(ROOT, pattern))})
    found = []
    for top in ("tests", "examples"):
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            found += [os.path.join(folder, f) for f in files if f.endswith(".hop")]
    return sorted(found)


def run(command, cwd, timeout):
    """(exit code or None on time-out, output)."""
    code, out, err = run_apart(command, cwd, timeout)
    return code, out + err


def run_apart(command, cwd, timeout):
    """(exit code or None on time-out, standard output, error output)."""
    try:
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, errors="replace",
                              timeout=timeout, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "", "did not end within %d s" % timeout
    except OSError as error:
        return None, "", "could not start: %s" % error
    return done.returncode, done.stdout, done.stderr


def verdicts(code, output, count):
    """The OK or FAIL velixplus printed for each of `count` files, or None
    where the run did not end with one for each (a crash, a hang)."""
    found = [word for word in output.split() if word in ("OK", "FAIL")]
    return found if code in (EXIT_OK, EXIT_FAIL) and len(found) == count else None


def work_folder(source, scratch):
    """A copy of the source's folder (its INCLUDE files and data) to translate in."""
    folder = tempfile.mkdtemp(dir=scratch)
    for name in os.listdir(os.path.dirname(source)):
        path = os.path.join(os.path.dirname(source), name)
        if os.path.isfile(path):
            shutil.copy(path, folder)
    return folder


# Mutants of one source folder go to velixplus several at a time, one run
# per target: a sanitised velixplus spends most of a short run starting and
# ending. Each mutant has names of its own (its file, its INCLUDE file), so
# that its outputs and messages are told apart. A run that does not end with
# a verdict for each file, and a FAIL whose message cannot be told apart, are
# checked again one mutant at a time, which names the mutant.
BATCH = 8


def batch_names(number, source):
    return "m%d_%s" % (number, os.path.basename(source)), "mutant_included_%d.hin" % number


def check_batch(velixplus, batch, scratch, dyn_alloc):
    """Checks mutants (number, source, text) of one source folder as check()
    does; answers (accepted, failure) for each, None for those to check alone."""
    folder = work_folder(batch[0][1], scratch)
    try:
        names = []
        for number, source, text in batch:
            name, include = batch_names(number, source)
            text, _, included = text.partition(INCLUDED_MARK + "\n")
            with open(os.path.join(folder, name), "w") as out:
                out.write(text.replace('"%s"' % INCLUDED, '"%s"' % include))
            if included:
                with open(os.path.join(folder, include), "w") as out:
                    out.write(included)
            names.append((name, include))
        results = [(True, None)] * len(batch)
        live = list(range(len(batch)))
        for target, extension, compiler in TARGETS:
            if not live:
                break
            outdir = os.path.join(folder, "out_" + target)
            os.mkdir(outdir)
            command = ([velixplus, "-t", target, "-o", outdir] + (["-dyn-alloc"] if dyn_alloc else []) +
                       [names[i][0] for i in live])
            code, output, messages = run_apart(command, folder, VELIXPLUS_TIMEOUT)
            said = verdicts(code, output, len(live))
            if said is None:
                return [None if i in live else results[i] for i in range(len(batch))]
            written = os.listdir(outdir)
            for i, verdict in zip(list(live), said):
                stem = os.path.splitext(names[i][0])[0]
                if verdict == "FAIL":
                    live.remove(i)
                    if any(os.path.splitext(f)[0] == stem for f in written):
                        results[i] = (False, ("velixplus -t %s" % target, "FAIL with an output file"))
                    elif re.search(r"^(?:Error|Warning): file (?:%s), line \d+, col \d+"
                                   % "|".join(re.escape(n) for n in names[i]), messages, re.M):
                        results[i] = (False, None)
                    else:
                        results[i] = None
                    continue
                generated = os.path.join(outdir, "%s.%s" % (stem, extension))
                if not os.path.exists(generated):
                    live.remove(i)
                    results[i] = (True, ("velixplus -t %s" % target, "OK without %s" % os.path.basename(generated)))
                    continue
                code, output = run(compiler + [generated], outdir, COMPILE_TIMEOUT)
                if code != 0:
                    live.remove(i)
                    results[i] = (True, (compiler[0], output))
        return results
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def check_mutants(velixplus, batch, scratch, dyn_alloc):
    """check_batch, with the mutants it cannot tell apart checked alone."""
    results = check_batch(velixplus, batch, scratch, dyn_alloc)
    return [result if result is not None else check(velixplus, source, text, scratch, dyn_alloc)
            for result, (_, source, text) in zip(results, batch)]


def check(velixplus, source, text, scratch, dyn_alloc):
    """Translates `text` as the source would be and compiles what velixplus
    writes; answers (accepted, None or (what failed, message))."""
    folder = work_folder(source, scratch)
    try:
        name = os.path.basename(source)
        text, _, included = text.partition(INCLUDED_MARK + "\n")
        with open(os.path.join(folder, name), "w") as out:
            out.write(text)
        if included:
            with open(os.path.join(folder, INCLUDED), "w") as out:
                out.write(included)
        stem = os.path.splitext(name)[0]
        for target, extension, compiler in TARGETS:
            outdir = os.path.join(folder, "out_" + target)
            os.mkdir(outdir)
            command = [velixplus, "-t", target, "-o", outdir] + (["-dyn-alloc"] if dyn_alloc else []) + [name]
            code, output = run(command, folder, VELIXPLUS_TIMEOUT)
            if code is None or code not in (EXIT_OK, EXIT_FAIL):
                return True, ("velixplus -t %s" % target, "exit %s: %s" % (code, output[-2000:]))
            if code == EXIT_FAIL:
                if not MESSAGE_PLACE.search(output):
                    return False, ("velixplus -t %s" % target, "FAIL without a message: %s" % output[-2000:])
                if os.listdir(outdir):
                    return False, ("velixplus -t %s" % target, "FAIL with an output file")
                return False, None
            generated = os.path.join(outdir, "%s.%s" % (stem, extension))
            if not os.path.exists(generated):
                return True, ("velixplus -t %s" % target, "OK without %s" % os.path.basename(generated))
            code, output = run(compiler + [generated], outdir, COMPILE_TIMEOUT)
            if code != 0:
                return True, (compiler[0], output)
        return True, None
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def mutate(text, rng):
    """One mutant of `text`: a number, operator, type, name or format
    replaced, an operand wrapped, a token deleted or repeated, a line
    deleted or repeated, a unit repeated (a second MAIN PART, a part of a
    name already taken), a line moved into an INCLUDE file (whose text
    follows INCLUDED_MARK), or a statement nested in blocks. Comment lines
    stay."""
    text, mark, included = text.partition(INCLUDED_MARK + "\n")
    lines = text.split("\n")
    code_lines = [k for k, line in enumerate(lines) if line.strip() and not line.lstrip().startswith("!")]
    if not code_lines:
        return text + mark + included
    kind = rng.choices([w[0] for w in WEIGHTS], [w[1] for w in WEIGHTS])[0]
    if kind == "include line" and not mark:
        k = rng.choice(code_lines)
        included = lines[k] + "\n"
        lines[k] = 'INCLUDE "%s".' % INCLUDED
        return "\n".join(lines) + "\n" + INCLUDED_MARK + "\n" + included
    if kind == "nest":
        statements = [k for k in code_lines if STATEMENT.match(lines[k])]
        if statements:
            k = rng.choice(statements)
            depth = rng.choice(NEST_DEPTHS)
            # Sequential and parallel blocks alternate: "@" stands only inside "#".
            symbols = ["#" if d % 2 == 0 else "@" for d in range(depth)]
            lines[k] = "\n".join(symbols + [lines[k]] + symbols[::-1])
        return "\n".join(lines) + mark + included
    if kind == "repeat unit":
        starts = [k for k in code_lines if UNIT_START.match(lines[k])]
        if starts:
            first = rng.choice(starts)
            last = next((k for k in range(first, len(lines)) if UNIT_END.match(lines[k])), None)
            if last is not None:
                lines[last + 1:last + 1] = [""] + lines[first:last + 1]
        return "\n".join(lines) + mark + included
    if kind in ("delete line", "repeat line", "include line"):
        k = rng.choice(code_lines)
        if kind == "delete line":
            del lines[k]
        else:
            lines.insert(rng.choice(code_lines), lines[k])
        return "\n".join(lines) + mark + included
    names = sorted({w for w in re.findall(r"[A-Za-z_][A-Za-z_0-9]*", text) if w.upper() not in KEYWORDS})
    candidates = []
    for k in code_lines:
        for token in TOKEN.finditer(lines[k]):
            word = token.group(0)
            upper = word.upper()
            fits = {
                "number": re.fullmatch(r"[\d.]+(?:[EeDd][-+]?\d+)?", word),
                "operator": any(upper in c for c in OPERATOR_CLASSES),
                "type": upper in TYPES,
                "name": re.fullmatch(r"[A-Za-z_]\w*", word) and upper not in KEYWORDS,
                "format": FORMAT.match(word),
                "wrap": (re.fullmatch(r"[A-Za-z_]\w*", word) and upper not in KEYWORDS)
                        or re.fullmatch(r"\d+\.?\d*", word),
            }.get(kind, True)
            if fits:
                candidates.append((k, token))
    if not candidates:
        return text + mark + included
    k, token = rng.choice(candidates)
    word = token.group(0)
    if kind == "number":
        replacement = rng.choice(NUMBERS)
    elif kind == "operator":
        replacement = rng.choice(next(c for c in OPERATOR_CLASSES if word.upper() in c))
    elif kind == "type":
        replacement = rng.choice(TYPES)
    elif kind == "name":
        replacement = rng.choice(names)
    elif kind == "format":
        replacement = rng.choice(FORMATS)
    elif kind == "wrap":
        replacement = rng.choice(WRAPPINGS).replace("%s", word)
    elif kind == "delete token":
        replacement = ""
    else:
        replacement = word + " " + word
    line = lines[k]
    lines[k] = line[:token.start()] + replacement + line[token.end():]
    return "\n".join(lines) + mark + included


def signature(what, message):
    """The kind of a failure: its first error line with names, numbers and
    places blurred, so that one cause counts once."""
    first = next((line for line in message.splitlines() if "rror" in line), message.strip()[:200])
    first = re.sub(r"^.*?:\d+(?::\d+)?:\s*", "", first)
    first = re.sub(r"[‘'\"`][^’'\"`]*[’'\"`]", "'_'", first)
    first = re.sub(r"\d+", "N", first)
    return "%s: %s" % (what, first.strip())


def translates(velixplus, source, scratch):
    """velixplus translates the source unchanged with OK for every target."""
    folder = work_folder(source, scratch)
    try:
        name = os.path.basename(source)
        return all(run([velixplus, "-t", target, "-o", folder, name], folder, VELIXPLUS_TIMEOUT)[0] == EXIT_OK
                   for target, _, _ in TARGETS)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def translate_folder(velixplus, candidates, scratch):
    """translates() of sources of one folder, in one run per target; those
    of a run that ends without a verdict for each are translated alone."""
    folder = work_folder(candidates[0], scratch)
    try:
        accepted = [True] * len(candidates)
        for target, _, _ in TARGETS:
            command = [velixplus, "-t", target, "-o", folder] + [os.path.basename(s) for s in candidates]
            code, output, _ = run_apart(command, folder, VELIXPLUS_TIMEOUT)
            said = verdicts(code, output, len(candidates))
            if said is None:
                return [translates(velixplus, source, scratch) for source in candidates]
            accepted = [ok and verdict == "OK" for ok, verdict in zip(accepted, said)]
        return accepted
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def valid_sources(velixplus, scratch, pool, patterns):
    """(source, text) of every source that velixplus translates with OK."""
    candidates = sources(patterns)
    folders = {}
    for source in candidates:
        folders.setdefault(os.path.dirname(source), []).append(source)
    accepted = {}
    groups = list(folders.values())
    for group, oks in zip(groups, pool.map(lambda group: translate_folder(velixplus, group, scratch), groups)):
        accepted.update(zip(group, oks))
    valid = []
    for source in candidates:
        if accepted[source]:
            with open(source, errors="replace") as text:
                valid.append((source, text.read()))
    return valid


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--velixplus", default=os.path.join(ROOT, "build", "velixplus"))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--mutants", type=int, default=200, help="mutants to try")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--sources", nargs="*", help="glob patterns of the sources to mutate, relative to the "
                        "repository (default: every .hop under tests/ and examples/)")
    parser.add_argument("--keep", help="folder for one mutant of each kind of failure")
    parser.add_argument("--verbose", action="store_true", help="show every failing mutant's message")
    args = parser.parse_args()
    velixplus = os.path.abspath(args.velixplus)
    for tool in ("gcc", "gfortran"):
        if not shutil.which(tool):
            print("%s not found: nothing checked" % tool)
            return 0
    scratch = tempfile.mkdtemp(prefix="velix-fuzz-")
    try:
        # A copy, so that a rebuild during the run changes nothing.
        shutil.copy(velixplus, os.path.join(scratch, "velixplus"))
        velixplus = os.path.join(scratch, "velixplus")
        pool = concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs)
        valid = valid_sources(velixplus, scratch, pool, args.sources)
        rng = random.Random(args.seed)
        jobs = []
        for number in range(args.mutants):
            source, content = valid[rng.randrange(len(valid))]
            mutant = content
            for _ in range(rng.choice((1, 1, 1, 2))):
                mutant = mutate(mutant, rng)
            jobs.append((number, source, mutant, rng.random() < 0.25))
        groups = {}
        accepted = 0
        batches = {}
        for number, source, mutant, dyn in jobs:
            batches.setdefault((os.path.dirname(source), dyn), []).append((number, source, mutant))
        chunks = [(members[k:k + BATCH], dyn) for (_, dyn), members in sorted(batches.items())
                  for k in range(0, len(members), BATCH)]
        with pool:
            futures = {pool.submit(check_mutants, velixplus, chunk, scratch, dyn): (chunk, dyn) for chunk, dyn in chunks}
            for future in concurrent.futures.as_completed(futures):
                chunk, dyn = futures[future]
                for (number, source, mutant), (ok, failure) in zip(chunk, future.result()):
                    accepted += ok
                    if failure:
                        groups.setdefault(signature(*failure), []).append(((number, source, mutant, dyn), failure))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    failed = sum(len(g) for g in groups.values())
    for kind, members in sorted(groups.items()):
        (number, source, mutant, dyn), (what, message) = min(members, key=lambda m: len(m[0][2]))
        print("== %d mutant(s): %s" % (len(members), kind))
        print("   smallest: mutant %d of %s%s" % (number, os.path.relpath(source, ROOT), " (-dyn-alloc)" if dyn else ""))
        if args.verbose:
            print("\n".join("   | " + line for line in message.splitlines()[:12]))
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            base = os.path.join(args.keep, "mutant%05d_%s" % (number, os.path.basename(source)))
            with open(base, "w") as out:
                out.write(mutant)
            with open(base + ".txt", "w") as out:
                out.write("%s%s\n%s\n" % (what, " -dyn-alloc" if dyn else "", message))
    print("seed %d: %d mutants of %d valid sources, %d accepted, %d failed, %d kinds of failure"
          % (args.seed, args.mutants, len(valid), accepted, failed, len(groups)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
