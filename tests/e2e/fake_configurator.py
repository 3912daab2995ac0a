#!/usr/bin/env python3
"""A stand-in of the configurator for tests: completes the dispatch of a
generated MPI program, which velixplus leaves as two special comments.

  fake_configurator.py FILE...    rewrites the generated texts of one program in place

The parts that the DISTRNAME lines of the configuration blocks name are
numbered 1, 2, ... in the order of the file; the texts of one program
translated apart (configure_files) share one numbering, in the order of the
files, so that the dispatch of the main part's file calls the parts of the
others. After each "MPIFLG=" comment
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


def distribution_parts(text):
    """(name, zero arguments) of the DISTRNAME lines of a text, in order."""
    return [match.groups() for match in map(DISTRNAME.search, text.split("\n")) if match]


def configure(text, fortran, parts=None, first=0):
    """The text with its dispatch completed: parts numbers every part of the
    program (the text's own by default), the text's own from first + 1 on."""
    lines = text.split("\n")
    parts = distribution_parts(text) if parts is None else parts

    def dispatch(flag):
        if fortran:
            return ["      IF (%s .EQ. %d) CALL %s(%s)" % (flag, number, name, arguments)
                    for number, (name, arguments) in enumerate(parts, 1)]
        return ["if (%s == %d) %s(%s);" % (flag, number, name, arguments)
                for number, (name, arguments) in enumerate(parts, 1)]

    out = []
    pending = []
    current = first
    for line in lines:
        out.append(line)
        if DISTRNAME.search(line):
            current += 1
        flag = FLAG.search(line)
        case = CASE.search(line)
        if flag:
            if current == first:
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


def configure_files(paths):
    """Completes the dispatch of the texts of one program translated apart."""
    texts = []
    for path in paths:
        with open(path) as text:
            texts.append(text.read())
    parts = [part for text in texts for part in distribution_parts(text)]
    first = 0
    for path, original in zip(paths, texts):
        configured = configure(original, path.endswith((".for", ".fmp", ".f")), parts, first)
        first += len(distribution_parts(original))
        if configured != original:
            with open(path, "w") as text:
                text.write(configured)


def main():
    configure_files(sys.argv[1:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
