#!/usr/bin/env python3
"""Builds a CUDA source for the CPU stand-in (test use only).

    standin_build.py FILE.cu -o EXE [extra g++ arguments]

Every launch `k<<<grid, block[, shared[, stream]]>>>(arguments)` becomes a call
of cuda_standin::launcher, `extern __shared__` arrays become views of the
stand-in's dynamic shared memory, and the result is compiled with g++ against
cuda_standin.h. Compiler errors name the lines of FILE.cu. The exit status is
the compiler's (1 when a launch cannot be read).

A program links the stand-in's runtime: the library that the test build made
in the folder named by VELIX_CUDA_STANDIN_LIBRARIES (plain, or sanitised for
the sanitizers the tests use), or else the runtime's source, compiled with the
program.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

STANDIN_DIR = os.path.dirname(os.path.abspath(__file__))
RUNTIME_SOURCE = os.path.join(STANDIN_DIR, "cuda_standin.cpp")
LIBRARIES_VARIABLE = "VELIX_CUDA_STANDIN_LIBRARIES"
# The prebuilt runtime for each set of -fsanitize options it was built with.
LIBRARIES = {(): "libcuda_standin.a", ("-fsanitize=address,undefined",): "libcuda_standin_sanitised.a"}
IDENTIFIER = re.compile(r"[A-Za-z0-9_]")
CLOSERS = {")": "(", "]": "[", "}": "{"}


class LaunchError(Exception):
    pass


def code_mask(text):
    """True for every character of text that is code, not comment or literal."""
    mask = [True] * len(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not IDENTIFIER.match(text[i - 1])):
            delimiter = text[i + 2:text.find("(", i + 2)]
            end = text.find(")" + delimiter + '"', i)
            end = n if end < 0 else end + len(delimiter) + 2
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            end = i + 1
            while end < n and text[end] != c and text[end] != "\n":
                end += 2 if text[end] == "\\" else 1
            end = min(end + 1, n)
        else:
            i += 1
            continue
        for k in range(i, end):
            mask[k] = False
        i = end
    return mask


def line_of(text, position):
    return text.count("\n", 0, position) + 1


def callee_start(text, mask, position):
    """Start of the kernel name (with scopes and template arguments) before position."""
    i = position
    while i > 0 and text[i - 1].isspace():
        i -= 1
    while i > 0 and mask[i - 1]:
        if IDENTIFIER.match(text[i - 1]):
            i -= 1
        elif text.startswith("::", i - 2):
            i -= 2
        elif text[i - 1] == ">":
            depth, k = 0, i - 1
            while k >= 0:
                if mask[k] and text[k] in "<>":
                    depth += 1 if text[k] == ">" else -1
                    if depth == 0:
                        break
                k -= 1
            if k < 0:
                break
            i = k
            while i > 0 and text[i - 1].isspace():
                i -= 1
        else:
            break
    return i


def matching_close(text, mask, start, stop_at=None):
    """Position of stop_at (or of the bracket closing the one at start) at depth 0."""
    stack = []
    i = start
    while i < len(text):
        if mask[i]:
            if stop_at and not stack and text.startswith(stop_at, i):
                return i
            c = text[i]
            if c in "([{":
                stack.append(c)
            elif c in CLOSERS:
                if not stack or stack.pop() != CLOSERS[c]:
                    return -1
                if not stack and stop_at is None:
                    return i
        i += 1
    return -1


def rewrite_launches(text, mask):
    edits = []
    search = 0
    while True:
        open_at = text.find("<<<", search)
        if open_at < 0:
            return edits
        search = open_at + 3
        if not mask[open_at]:
            continue
        line = line_of(text, open_at)
        start = callee_start(text, mask, open_at)
        if start == open_at or not text[start:open_at].strip():
            raise LaunchError(f"line {line}: a launch without a kernel name")
        close_at = matching_close(text, mask, open_at + 3, ">>>")
        if close_at < 0:
            raise LaunchError(f"line {line}: a launch without '>>>'")
        paren = close_at + 3
        while paren < len(text) and (text[paren].isspace() or not mask[paren]):
            paren += 1
        if paren >= len(text) or text[paren] != "(" or matching_close(text, mask, paren) < 0:
            raise LaunchError(f"line {line}: a launch without its argument list")
        edits.append((start, start, "::cuda_standin::launcher("))
        edits.append((open_at, open_at + 3, ", ::cuda_standin::LaunchConfig("))
        edits.append((close_at, close_at + 3, "))"))
        search = close_at + 3


EXTERN_SHARED = re.compile(
    r"\bextern\s+__shared__\s+((?:[^;\[\]{}()]|\([^()]*\))*?)\s*\b([A-Za-z_]\w*)\s*\[\s*\]\s*;")
STATIC_SHARED = re.compile(r"\bstatic\s+__shared__\b|\b__shared__\s+static\b")
ALIGN = re.compile(r"__align__\s*\([^()]*\)")


def rewrite_shared(text, mask):
    edits = []
    for match in EXTERN_SHARED.finditer(text):
        if not mask[match.start()]:
            continue
        type_text = " ".join(ALIGN.sub(" ", match.group(1)).split())
        name = match.group(2)
        lines = "\n" * match.group(0).count("\n")
        edits.append((match.start(), match.end(),
                      f"static {type_text} *const {name} = reinterpret_cast<{type_text} *>("
                      f"::cuda_standin::detail::dynamic_shared_memory);{lines}"))
    for match in STATIC_SHARED.finditer(text):
        if mask[match.start()]:
            edits.append((match.start(), match.end(), "static" + "\n" * match.group(0).count("\n")))
    return edits


def rewrite(text):
    mask = code_mask(text)
    edits = rewrite_launches(text, mask) + rewrite_shared(text, mask)
    for start, end, replacement in sorted(edits, key=lambda e: (e[0], e[1]), reverse=True):
        text = text[:start] + replacement + text[end:]
    return text


def parse_arguments(argv):
    if "-o" not in argv or argv.index("-o") + 1 >= len(argv):
        raise SystemExit("usage: standin_build.py FILE.cu -o EXE [extra g++ arguments]")
    at = argv.index("-o")
    output = argv[at + 1]
    rest = argv[:at] + argv[at + 2:]
    if not rest:
        raise SystemExit("usage: standin_build.py FILE.cu -o EXE [extra g++ arguments]")
    return rest[0], output, rest[1:]


def runtime_arguments(flags):
    """What a link of stand-in programs built with `flags` adds: the prebuilt
    runtime for their sanitizers, or the runtime's source."""
    folder = os.environ.get(LIBRARIES_VARIABLE)
    name = LIBRARIES.get(tuple(flag for flag in flags if flag.startswith("-fsanitize=")))
    if folder and name and os.path.isfile(os.path.join(folder, name)):
        return [os.path.join(folder, name)]
    return ["-I", STANDIN_DIR, "-x", "c++", RUNTIME_SOURCE, "-x", "none"]


def main(argv):
    source, output, extra = parse_arguments(argv)
    with open(source, encoding="utf-8", errors="surrogateescape") as stream:
        text = stream.read()
    try:
        rewritten = rewrite(text)
    except LaunchError as error:
        print(f"{source}: {error}", file=sys.stderr)
        return 1
    compiler = shutil.which("g++")
    if compiler is None:
        print("standin_build.py: g++ not found", file=sys.stderr)
        return 1
    quoted = source.replace("\\", "\\\\").replace('"', '\\"')
    with tempfile.TemporaryDirectory(prefix="standin_build.") as work:
        copy = os.path.join(work, os.path.splitext(os.path.basename(source))[0] + ".cpp")
        with open(copy, "w", encoding="utf-8", errors="surrogateescape") as stream:
            stream.write(f'#line 1 "{quoted}"\n' + rewritten)
        command = [compiler, "-pthread", "-O2", "-iquote", os.path.dirname(os.path.abspath(source)),
                   "-I", STANDIN_DIR, "-include", os.path.join(STANDIN_DIR, "cuda_standin.h"),
                   "-x", "c++", copy, "-x", "none"]
        if not any(flag in extra for flag in ("-c", "-S", "-E")):
            command += runtime_arguments(extra)
        command += extra + ["-o", output]
        return subprocess.run(command).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
