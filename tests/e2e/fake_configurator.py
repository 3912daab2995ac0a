#!/usr/bin/env python3
"""A stand-in of the configurator for tests: completes the dispatch of a
generated MPI program, which velixplus leaves as two special comments.

  fake_configurator.py FILE...    rewrites each generated text in place

The parts that the DISTRNAME lines of the configuration blocks name are
numbered 1, 2, ... in the order of the file. After each "MPIFLG=" comment
(in the body of a DISTRIBUTION part, whose configuration block stands before
it) the flag is set to the part's number; after each "CASE MPIFLG" comment
(the waiting loop of the processes other than the root) comes a dispatch that
calls each part, on its number, with the zero arguments of its DISTRNAME
line. C texts (.cc, .cu) and fixed-form Fortran texts (.for, .fmp) alike; a
text without those comments stays as it is.
"""
import re
import sys

DISTRNAME = re.compile(r"\$DIR DISTRNAME (\w+)\(([0-9,]*)\)")
FLAG = re.compile(r"\$DIR MPIFLG=(\w+)\s*$")
CASE = re.compile(r"\$DIR CASE MPIFLG (\w+)\s*$")


def configure(text, fortran):
    lines = text.split("\n")
    parts = [match.groups() for match in map(DISTRNAME.search, lines) if match]

    def dispatch(flag):
        if fortran:
            return ["      IF (%s .EQ. %d) CALL %s(%s)" % (flag, number, name, arguments)
                    for number, (name, arguments) in enumerate(parts, 1)]
        return ["if (%s == %d) %s(%s);" % (flag, number, name, arguments)
                for number, (name, arguments) in enumerate(parts, 1)]

    out = []
    pending = []
    current = 0
    for line in lines:
        out.append(line)
        if DISTRNAME.search(line):
            current += 1
        flag = FLAG.search(line)
        case = CASE.search(line)
        if flag:
            if current == 0:
                raise ValueError("MPIFLG= before any DISTRNAME line")
            added = ["      %s = %d" % (flag.group(1), current)] if fortran else [
                "%s = %d;" % (flag.group(1), current)]
        elif case:
            added = dispatch(case.group(1))
        else:
            added = None
        if added is not None:
            # In C the comment closes on the next line.
            if fortran:
                out.extend(added)
            else:
                pending = added
            continue
        if pending and line.strip() == "*/":
            out.extend(pending)
            pending = []
    return "\n".join(out)


def configure_file(path):
    fortran = path.endswith((".for", ".fmp", ".f"))
    with open(path) as text:
        original = text.read()
    configured = configure(original, fortran)
    if configured != original:
        with open(path, "w") as text:
            text.write(configured)
    return configured != original


def main():
    for path in sys.argv[1:]:
        configure_file(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
