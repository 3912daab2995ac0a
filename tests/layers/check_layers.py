#!/usr/bin/env python3
"""Checks that the compiler's layers depend one way only.

Every library of compiler/ may include headers of its own folder and of the
layers below it, and may link only to layers below it. A header of a layer
above, a quoted include that names no layer (or climbs out of the tree), a
header of the environment or of Qt (the compiler needs the standard library
alone), or a link upwards in any CMakeLists.txt of compiler/ is reported
with its file and line and fails the check.

`--self-test` runs the checker on small trees with one fault each, so that
a checker that has gone blind fails too.
"""
import pathlib
import re
import sys
import tempfile

# The folders each layer may use, itself included.
ALLOWED = {
    "basic": {"basic"},
    "model": {"basic", "model"},
    "parser": {"basic", "model", "parser"},
    "codegen": {"basic", "model", "codegen"},
    "outprog": {"basic", "model", "codegen", "outprog"},
    "driver": {"basic", "model", "parser", "codegen", "outprog", "driver"},
}

# The environment's folders and Qt: never a header of the compiler's.
FOREIGN = re.compile(r"^(platform|editors|project|runtime|shell|Q[A-Za-z]*)(/|$)")

QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
LINK = re.compile(r"target_link_libraries\(\s*([A-Za-z_]+)\s+([^)]*)\)", re.S)
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}


def include_faults(compiler, layer, path, number, line):
    faults = []
    where = f"{path}:{number}"
    match = QUOTED.match(line)
    if match:
        name = match.group(1)
        first = name.split("/")[0]
        if FOREIGN.match(name):
            faults.append(f"{where}: {layer} includes {name}, a header outside the compiler")
        elif "/" not in name:
            if not (path.parent / name).is_file():
                faults.append(f"{where}: {layer} includes {name}, which names no layer")
        elif first in ALLOWED:
            if first not in ALLOWED[layer]:
                faults.append(f"{where}: {layer} includes a header of {first}")
        else:
            resolved = (path.parent / name).resolve()
            try:
                used = resolved.relative_to(compiler.resolve()).parts[0]
            except ValueError:
                used = None
            if used not in ALLOWED.get(layer, ()):
                faults.append(f"{where}: {layer} includes {name}, outside the layers it may use")
    match = ANGLED.match(line)
    if match and FOREIGN.match(match.group(1)):
        faults.append(f"{where}: {layer} includes <{match.group(1)}>, a header outside the compiler")
    return faults


def check_includes(compiler):
    faults = []
    for layer in ALLOWED:
        folder = compiler / layer
        if not folder.is_dir():
            faults.append(f"{folder}: the layer's folder is missing")
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".cpp", ".def"):
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                faults += include_faults(compiler, layer, path, number, line)
    unknown = sorted(p.name for p in compiler.iterdir() if p.is_dir() and p.name not in ALLOWED)
    for name in unknown:
        faults.append(f"{compiler / name}: a folder that belongs to no layer")
    return faults


def check_links(compiler):
    faults = []
    for cmake in sorted(compiler.rglob("CMakeLists.txt")):
        text = cmake.read_text()
        for match in LINK.finditer(text):
            layer = match.group(1).removeprefix("velix_")
            if layer not in ALLOWED:
                continue
            number = text.count("\n", 0, match.start()) + 1
            for target in match.group(2).split():
                if target in KEYWORDS:
                    continue
                used = target.removeprefix("velix_")
                if used not in ALLOWED[layer] or used == layer:
                    faults.append(f"{cmake}:{number}: velix_{layer} links {target}, not a layer below it")
    return faults


def check(compiler):
    return check_includes(compiler) + check_links(compiler)


# Each case adds one file to a sound tree and must give exactly one fault.
SELF_TEST_CASES = [
    ("basic/Up.h", '#include "model/Model.h"\n'),
    ("model/Up.cpp", '#include "../parser/Parser.h"\n'),
    ("model/Nowhere.cpp", '#include "Missing.h"\n'),
    ("codegen/Ui.cpp", "#include <QString>\n"),
    ("outprog/Ide.cpp", '#include "platform/Window.h"\n'),
    ("tools/Stray.h", "\n"),
    ("model/CMakeLists.txt", "target_link_libraries(velix_model PRIVATE\n  velix_parser)\n"),
]


def self_test():
    failures = []
    for name, text in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as root:
            compiler = pathlib.Path(root)
            for layer in ALLOWED:
                (compiler / layer).mkdir()
                (compiler / layer / "Own.h").write_text("")
                (compiler / layer / "Own.cpp").write_text(f'#include "Own.h"\n#include "{layer}/Own.h"\n#include <vector>\n')
            (compiler / "CMakeLists.txt").write_text(
                "target_link_libraries(velix_driver PUBLIC velix_parser velix_outprog)\n")
            if check(compiler):
                failures.append("the sound tree gives faults: " + "; ".join(check(compiler)))
                break
            (compiler / name).parent.mkdir(exist_ok=True)
            (compiler / name).write_text(text)
            faults = check(compiler)
            if len(faults) != 1:
                failures.append(f"{name}: {len(faults)} faults instead of one: {faults}")
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"the checker finds each of {len(SELF_TEST_CASES)} planted faults")
    return 0


def main():
    if sys.argv[1:2] == ["--self-test"]:
        return self_test()
    compiler = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "compiler")
    faults = check(compiler)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("layers are one-way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
