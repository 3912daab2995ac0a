#!/usr/bin/env python3
"""Checks that the layers of both programs depend one way only.

Every library of compiler/ may include headers of its own folder and of the
layers below it, and may link only to layers below it. A header of a layer
above, a quoted include that names no layer (or climbs out of the tree), a
header of the environment or of Qt (the compiler needs the standard library
alone), or a link upwards in any CMakeLists.txt of compiler/ is reported
with its file and line and fails the check.

`--ide DIR` checks the environment the same way: the resource tables, the
platform, the editors, the project, the runtime and the shell, each above the
one before. A folder's models may use the models of its own layer and those
below; its views/ may use, besides, the views of the layers below; the shell
may use everything below it. A header of the compiler is a fault there too
(the environment runs velixplus as an outside program).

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


# The environment's layers from the bottom; only these have views/.
IDE_LAYERS = ["res", "platform", "editors", "project", "runtime", "shell"]
IDE_VIEWS = {"platform", "editors", "project", "runtime"}
# The header of the test hooks, found on the include path of the test build
# of the shell alone.
IDE_OUTSIDE_HEADERS = {"TestHooks.h"}
IDE_LIBRARY = re.compile(r"velix_ide_library\(\s*([A-Za-z_]+)\s+[^\s)]+([^)]*)\)", re.S)


def ide_part(layer, views):
    return f"{layer}/views" if views else layer


def ide_may_use(user, used):
    """Whether the part `user` (layer, views) may use the part `used`."""
    (user_layer, user_views), (used_layer, used_views) = user, used
    user_rank, used_rank = IDE_LAYERS.index(user_layer), IDE_LAYERS.index(used_layer)
    if used_rank > user_rank:
        return False
    if not used_views:
        return True
    if user_layer == "shell":
        return True
    # A model uses no view; a view uses the views below it and its own.
    return user_views


def ide_part_of_header(name):
    """The (layer, views) a quoted include names, or None."""
    parts = name.split("/")
    if len(parts) < 2 or parts[0] not in IDE_LAYERS:
        return None
    return parts[0], len(parts) > 2 and parts[1] == "views" and parts[0] in IDE_VIEWS


def ide_include_faults(ide, user, path, number, line):
    where = f"{path}:{number}"
    match = QUOTED.match(line)
    if not match:
        return []
    name = match.group(1)
    first = name.split("/")[0]
    if first in ALLOWED:
        return [f"{where}: {ide_part(*user)} includes {name}, a header of the compiler"]
    used = ide_part_of_header(name)
    if used is None:
        if "/" not in name and ((path.parent / name).is_file() or name in IDE_OUTSIDE_HEADERS):
            return []
        return [f"{where}: {ide_part(*user)} includes {name}, which names no layer"]
    if not ide_may_use(user, used):
        return [f"{where}: {ide_part(*user)} includes {name}, a header of {ide_part(*used)} above it"]
    return []


def check_ide_includes(ide):
    faults = []
    for layer in IDE_LAYERS:
        folder = ide / layer
        if not folder.is_dir():
            faults.append(f"{folder}: the layer's folder is missing")
            continue
        for path in sorted(folder.rglob("*")):
            if path.is_dir():
                if path.relative_to(folder).parts != ("views",) or layer not in IDE_VIEWS:
                    faults.append(f"{path}: a folder that belongs to no layer")
                continue
            if path.suffix not in (".h", ".cpp", ".inc", ".def"):
                continue
            user = (layer, path.parent.name == "views" and path.parent != folder)
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                faults += ide_include_faults(ide, user, path, number, line)
    for folder in sorted(p for p in ide.iterdir() if p.is_dir() and p.name not in IDE_LAYERS):
        faults.append(f"{folder}: a folder that belongs to no layer")
    return faults


def ide_part_of_library(target):
    """The (layer, views) of a library velix_<layer>[_views], or None."""
    name = target.removeprefix("velix_")
    views = name.endswith("_views")
    layer = name.removesuffix("_views")
    if layer not in IDE_LAYERS or (views and layer not in IDE_VIEWS):
        return None
    return layer, views


def check_ide_links(ide):
    faults = []
    for cmake in sorted(ide.rglob("CMakeLists.txt")):
        text = cmake.read_text()
        for match in list(IDE_LIBRARY.finditer(text)) + list(LINK.finditer(text)):
            user = ide_part_of_library(match.group(1))
            if user is None:
                continue
            number = text.count("\n", 0, match.start()) + 1
            for target in match.group(2).split():
                used = ide_part_of_library(target)
                if used is None:
                    continue
                if used == user or not ide_may_use(user, used):
                    faults.append(f"{cmake}:{number}: {match.group(1)} links {target}, not a layer below it")
    return faults


def check_ide(ide):
    return check_ide_includes(ide) + check_ide_links(ide)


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


# The same for the environment's tree.
IDE_SELF_TEST_CASES = [
    ("platform/views/Up.cpp", '#include "editors/Text.h"\n'),
    ("editors/views/Up.cpp", '#include "project/views/Pane.h"\n'),
    ("editors/Model.cpp", '#include "editors/views/View.h"\n'),
    ("project/Model.h", '#include "platform/views/Dialog.h"\n'),
    ("res/Table.inc", '#include "platform/Own.h"\n'),
    ("runtime/Compiler.cpp", '#include "basic/Messages.h"\n'),
    ("shell/Nowhere.cpp", '#include "Missing.h"\n'),
    ("shell/views/Stray.h", "\n"),
    ("CMakeLists.txt", "velix_ide_library(velix_platform_views platform/views/*.cpp velix_editors Qt6::Widgets)\n"),
]


def ide_sound_tree(ide):
    for layer in IDE_LAYERS:
        folders = [ide / layer] + ([ide / layer / "views"] if layer in IDE_VIEWS else [])
        for folder in folders:
            folder.mkdir()
            (folder / "Own.h").write_text("")
            below = [f'#include "{name}/Own.h"\n' for name in IDE_LAYERS[: IDE_LAYERS.index(layer) + 1]]
            if folder.name == "views" or layer == "shell":
                below += [f'#include "{name}/views/Own.h"\n' for name in IDE_LAYERS[: IDE_LAYERS.index(layer) + 1]
                          if name in IDE_VIEWS]
            (folder / "Own.cpp").write_text('#include "Own.h"\n' + "".join(below) + "#include <QWidget>\n")
    (ide / "CMakeLists.txt").write_text(
        "velix_ide_library(velix_editors_views editors/views/*.cpp velix_editors velix_platform_views)\n"
        "velix_ide_library(velix_shell shell/*.cpp velix_runtime_views Qt6::Widgets)\n")


def self_test_tree(cases, make_sound_tree, run):
    failures = []
    for name, text in cases:
        with tempfile.TemporaryDirectory() as root:
            tree = pathlib.Path(root)
            make_sound_tree(tree)
            if run(tree):
                failures.append("the sound tree gives faults: " + "; ".join(run(tree)))
                break
            (tree / name).parent.mkdir(exist_ok=True)
            with open(tree / name, "a") as planted:
                planted.write(text)
            faults = run(tree)
            if len(faults) != 1:
                failures.append(f"{name}: {len(faults)} faults instead of one: {faults}")
    return failures


def compiler_sound_tree(compiler):
    for layer in ALLOWED:
        (compiler / layer).mkdir()
        (compiler / layer / "Own.h").write_text("")
        (compiler / layer / "Own.cpp").write_text(f'#include "Own.h"\n#include "{layer}/Own.h"\n#include <vector>\n')
    (compiler / "CMakeLists.txt").write_text("target_link_libraries(velix_driver PUBLIC velix_parser velix_outprog)\n")


def self_test():
    failures = self_test_tree(SELF_TEST_CASES, compiler_sound_tree, check)
    failures += self_test_tree(IDE_SELF_TEST_CASES, ide_sound_tree, check_ide)
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"the checker finds each of {len(SELF_TEST_CASES) + len(IDE_SELF_TEST_CASES)} planted faults")
    return 0


def main():
    if sys.argv[1:2] == ["--self-test"]:
        return self_test()
    if sys.argv[1:2] == ["--ide"]:
        faults = check_ide(pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else "ide"))
    else:
        faults = check(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "compiler"))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("layers are one-way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
