#!/usr/bin/env python3
"""Checks that the compiler's layers depend one way only.

Every library of compiler/ may include headers of its own folder and of the
layers below it, and compiler/CMakeLists.txt links each library only to
layers below it. A header of a layer above, or a link upwards, is reported
with its file and line and fails the check.
"""
import pathlib
import re
import sys

# The folders each layer may use, itself included.
ALLOWED = {
    "basic": {"basic"},
    "model": {"basic", "model"},
    "parser": {"basic", "model", "parser"},
    "codegen": {"basic", "model", "codegen"},
    "outprog": {"basic", "model", "codegen", "outprog"},
    "driver": {"basic", "model", "parser", "codegen", "outprog", "driver"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z]+)/[^"]+"')
LINK = re.compile(r"target_link_libraries\(\s*velix_([a-z]+)\s+PUBLIC\s+([^)]*)\)")


def check_includes(compiler):
    faults = []
    for layer, allowed in ALLOWED.items():
        folder = compiler / layer
        if not folder.is_dir():
            faults.append(f"{folder}: the layer's folder is missing")
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".cpp", ".def"):
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if match and match.group(1) in ALLOWED and match.group(1) not in allowed:
                    faults.append(f"{path}:{number}: {layer} includes a header of {match.group(1)}")
    unknown = sorted(p.name for p in compiler.iterdir() if p.is_dir() and p.name not in ALLOWED)
    for name in unknown:
        faults.append(f"{compiler / name}: a folder that belongs to no layer")
    return faults


def check_links(compiler):
    faults = []
    text = (compiler / "CMakeLists.txt").read_text()
    for match in LINK.finditer(text):
        layer = match.group(1)
        for target in match.group(2).split():
            used = target.removeprefix("velix_")
            if layer not in ALLOWED or used not in ALLOWED[layer] or used == layer:
                faults.append(f"compiler/CMakeLists.txt: velix_{layer} links {target}, not a layer below it")
    return faults


def main():
    compiler = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "compiler")
    faults = check_includes(compiler) + check_links(compiler)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("layers are one-way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
