#!/usr/bin/env python3
"""Settings under Xvfb as a user changes them from the keyboard: a new
project's target becomes Fortran 77 in Project Settings (Alt+F7) and F7
builds the Fortran program velixplus writes for that source; a second
configuration added in Project/Configurations, made active and given the
C MPI target builds into its own folder, and the project file holds both;
Help/Keyboard Map shows the keys; an editor option changed in File/Options
is in velix.ini after File/Exit and still shown after a restart, which also
brings the project back with its active configuration. Screenshots go to
the folder given as the second argument."""
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_debug import SOURCE  # noqa: E402
from xvfb_project import answer_box, choose_file, new_project  # noqa: E402
from xvfb_session import (end_session, focus, key, leave, settled_screenshot, start_program,  # noqa: E402
                          start_session, type_text, wait_for, wait_until_closed, window_with_keyboard,
                          with_fresh_display)

def read_settings(path):
    """The fields of velix.ini up to the editor options, by name."""
    data = open(path, "rb").read()
    pos = 0

    def number():
        nonlocal pos
        value = struct.unpack_from("<i", data, pos)[0]
        pos += 4
        return value

    def text():
        nonlocal pos
        wide = data[pos:pos + 3] == b"\xff\xfe\xff"
        if wide:
            pos += 3
        length = data[pos]
        pos += 1
        if length == 0xFF:
            length = struct.unpack_from("<H", data, pos)[0]
            pos += 2
        size = length * 2 if wide else length
        value = data[pos:pos + size].decode("utf-16-le" if wide else "latin-1")
        pos += size
        return value

    fields = {"magic": number(), "jump": number(), "compiler": text(), "configurator": text()}
    for name in ("prompt", "rebuild", "detailed", "beep", "reserved"):
        fields[name] = number()
    fields["tracer"], fields["monitor"], fields["local"] = text(), text(), number()
    fields["trace folder"], fields["connection"] = text(), number()
    for _ in range(number()):
        text(), text(), number(), number(), number(), text()
    for name in ("recent files", "recent projects", "reload documents", "reload project", "close documents"):
        fields[name] = number()
    for _ in range(number()):
        text(), number(), number()
    projects = struct.unpack_from("<H", data, pos)[0]
    pos += 2
    fields["projects"] = [text() for _ in range(projects)]
    fields["tab mode"] = number()
    fields["colours"] = [number() for _ in range(12)]
    fields["tab size"], fields["external change"], fields["font size"] = number(), number(), number()
    fields["font face"] = text()
    return fields


def configuration_targets(project):
    """Each configuration of the project file with its target number."""
    targets = {}
    name = None
    for line in open(project).read().splitlines():
        begin = re.match(r'# Begin CFG "(.*)"', line)
        if begin:
            name = begin.group(1)
        target = re.match(r"# PROP FORTRAN +(\d+)", line)
        if target and name is not None:
            targets[name] = int(target.group(1))
    return targets


def start(program, env):
    process = start_program([program], env)
    return process, window_with_keyboard("VELIX$", env)


def open_dialog(window, env, keys, title):
    """Gives the window (unless None) the keyboard, types the keys; answers
    the dialog with that title once it has the keyboard."""
    if window is not None:
        focus(window, env)
    key(env, *keys)
    return window_with_keyboard(title, env)


def close_dialog(dialog, env, *keys):
    """Types the keys that close the dialog and waits until it is gone: keys
    meant for the main window would otherwise reach the dialog."""
    key(env, *keys)
    wait_until_closed(dialog, env)


def check(program, screens):
    compiler = os.path.join(os.path.dirname(os.path.realpath(program)), "velixplus")
    server, env = start_session(screens)
    settings = os.path.join(env["XDG_CONFIG_HOME"], "velix.ini")
    work = tempfile.mkdtemp(prefix="velix-settings-")
    source = os.path.join(work, "scale.hop")
    with open(source, "w") as text:
        text.write(SOURCE)
    project = os.path.join(work, "demo.prn")
    fortran = os.path.join(work, "Debug", "scale.for")
    mpi = os.path.join(work, "MPI", "scale.cc")
    process = None
    try:
        process, window = start(program, env)

        # Project, New...: the settings sheet is its last step.
        window = new_project(project, env, os.path.join(screens, "settings-new-project.png"))
        key(env, "alt+p", "a", "f")
        choose_file("Insert files into project", source, env)
        wait_for(lambda: "scale.hop" in open(project).read(), "the source is not in the project file")

        # Alt+F7: the target list has the keyboard; Home, Down is Fortran 77.
        sheet = open_dialog(window, env, ["alt+F7"], "Project Settings - Configuration 'Debug'")
        key(env, "Home", "Down")
        settled_screenshot(os.path.join(screens, "settings-fortran77.png"), env)
        close_dialog(sheet, env, "Return")
        wait_for(lambda: configuration_targets(project).get("Debug") == 4, "FSEQ is not in the project file")

        # F7: the output folder is made when asked; no configurator here.
        focus(window, env)
        key(env, "F7")
        answer_box(env)
        wait_for(lambda: os.path.isfile(fortran), "F7 wrote no Fortran program")
        answer_box(env)
        reference = tempfile.mkdtemp(prefix="velix-reference-")
        compiled = subprocess.run([compiler, "scale.hop", "-o", reference, "-t", "FSEQ"], cwd=work,
                                  capture_output=True, text=True)
        assert compiled.returncode == 0, compiled.stdout + compiled.stderr
        with open(fortran) as built, open(os.path.join(reference, "scale.for")) as expected:
            assert built.read() == expected.read(), "the environment's build differs from velixplus -t FSEQ"
        focus(window, env)
        settled_screenshot(os.path.join(screens, "settings-fortran-built.png"), env)

        # Project, Configurations...: add MPI as a copy of Debug, OK.
        configurations = open_dialog(window, env, ["alt+p", "f"], "^Configurations$")
        adding = open_dialog(None, env, ["alt+a"], "Add Project Configuration")
        type_text(env, "MPI")
        close_dialog(adding, env, "Return")
        # Without a window manager the keyboard goes back only when asked.
        focus(configurations, env)
        settled_screenshot(os.path.join(screens, "settings-configuration-added.png"), env)
        close_dialog(configurations, env, "alt+o")
        wait_for(lambda: "MPI" in configuration_targets(project), "the new configuration is not in the project file")
        # Again: the list has the keyboard; Page Down to its last row, Set
        # Active, OK.
        configurations = open_dialog(window, env, ["alt+p", "f"], "^Configurations$")
        key(env, "Next", "alt+s")
        settled_screenshot(os.path.join(screens, "settings-configuration-active.png"), env)
        close_dialog(configurations, env, "alt+o")

        # Alt+F7 edits the active configuration: C MPI is three below the top.
        sheet = open_dialog(window, env, ["alt+F7"], "Project Settings - Configuration 'MPI'")
        key(env, "Home", "Down", "Down", "Down")
        settled_screenshot(os.path.join(screens, "settings-cmpi.png"), env)
        close_dialog(sheet, env, "Return")
        wait_for(lambda: configuration_targets(project) == {"Debug": 4, "Release": 8, "MPI": 6},
                 "the project file does not hold both targets: %r" % configuration_targets(project))
        focus(window, env)
        key(env, "F7")
        answer_box(env)
        wait_for(lambda: os.path.isfile(mpi), "F7 wrote no MPI program into the MPI folder")
        answer_box(env)
        assert "MPI_Init" in open(mpi).read(), "the MPI configuration built no MPI program"

        # Help, Keyboard Map...
        keyboard_map = open_dialog(window, env, ["alt+h", "k"], "Keyboard Map")
        settled_screenshot(os.path.join(screens, "settings-keyboard-map.png"), env)
        close_dialog(keyboard_map, env, "Escape")

        # File, Options...: Ctrl+Tab to the editor page, Never reload file.
        options = open_dialog(window, env, ["alt+f", "t"], "^Options$")
        key(env, "ctrl+Tab", "alt+n")
        settled_screenshot(os.path.join(screens, "settings-options-editor.png"), env)
        close_dialog(options, env, "Return")
        leave(process, window, env)
        assert read_settings(settings)["external change"] == 2, "velix.ini does not keep the editor option"

        # A restart brings the project back with MPI active, and the option.
        process, window = start(program, env)
        window = window_with_keyboard("demo - VELIX", env)
        sheet = open_dialog(window, env, ["alt+F7"], "Project Settings - Configuration 'MPI'")
        settled_screenshot(os.path.join(screens, "settings-restart-project.png"), env)
        close_dialog(sheet, env, "Escape")
        options = open_dialog(window, env, ["alt+f", "t"], "^Options$")
        key(env, "ctrl+Tab")
        settled_screenshot(os.path.join(screens, "settings-restart-options.png"), env)
        close_dialog(options, env, "Escape")
        leave(process, window, env)
        assert read_settings(settings)["external change"] == 2, "the option was lost at the restart"
        assert configuration_targets(project) == {"Debug": 4, "Release": 8, "MPI": 6}
    finally:
        if process is not None:
            end_session(process, server)
        else:
            server.terminate()
            server.wait()
    print("settings changed, built with and kept; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
