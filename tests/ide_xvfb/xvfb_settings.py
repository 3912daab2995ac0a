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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_modes import run, screenshot, wait_for_window  # noqa: E402
from xvfb_debug import SOURCE  # noqa: E402
from xvfb_project import choose_file, wait_for  # noqa: E402
from xvfb_session import end_session, focus, key, leave, start_session  # noqa: E402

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


def answer_box(env):
    """The environment's message box (a missing folder, a missing tool): OK."""
    wait_for_window("^Velix$", env)
    time.sleep(0.5)
    key(env, "Return")


def start(program, env):
    process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    window = wait_for_window("VELIX$", env, 90)
    focus(window, env)
    return process, window


def open_dialog(window, env, keys, title):
    """Gives the window (unless None) the keyboard, types the keys and waits
    for the window with that title."""
    if window is not None:
        focus(window, env)
    for typed in keys:
        key(env, typed)
    wait_for_window(title, env)
    time.sleep(0.5)


def main():
    program, screens = sys.argv[1], sys.argv[2]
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
        key(env, "alt+p")
        key(env, "n")
        choose_file("New project", project, env)
        wait_for_window("Project Settings - Configuration 'Debug'", env)
        time.sleep(0.5)
        screenshot(os.path.join(screens, "settings-new-project.png"), env)
        key(env, "Escape")
        window = wait_for_window("demo - VELIX", env)
        focus(window, env)
        key(env, "alt+p")
        key(env, "a")
        key(env, "f")
        choose_file("Insert files into project", source, env)
        wait_for(lambda: "scale.hop" in open(project).read(), "the source is not in the project file")

        # Alt+F7: the target list has the keyboard; Home, Down is Fortran 77.
        open_dialog(window, env, ["alt+F7"], "Project Settings - Configuration 'Debug'")
        key(env, "Home", "Down")
        screenshot(os.path.join(screens, "settings-fortran77.png"), env)
        key(env, "Return")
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
        screenshot(os.path.join(screens, "settings-fortran-built.png"), env)

        # Project, Configurations...: add MPI as a copy of Debug, OK.
        open_dialog(window, env, ["alt+p", "f"], "^Configurations$")
        open_dialog(None, env, ["alt+a"], "Add Project Configuration")
        run(["xdotool", "type", "--delay", "30", "MPI"], env)
        key(env, "Return")
        # Without a window manager the keyboard goes back only when asked.
        focus(wait_for_window("^Configurations$", env), env)
        screenshot(os.path.join(screens, "settings-configuration-added.png"), env)
        key(env, "alt+o")
        wait_for(lambda: "MPI" in configuration_targets(project), "the new configuration is not in the project file")
        # Again: the list has the keyboard; Page Down to its last row, Set
        # Active, OK.
        open_dialog(window, env, ["alt+p", "f"], "^Configurations$")
        key(env, "Next", "alt+s")
        screenshot(os.path.join(screens, "settings-configuration-active.png"), env)
        key(env, "alt+o")

        # Alt+F7 edits the active configuration: C MPI is three below the top.
        open_dialog(window, env, ["alt+F7"], "Project Settings - Configuration 'MPI'")
        key(env, "Home", "Down", "Down", "Down")
        screenshot(os.path.join(screens, "settings-cmpi.png"), env)
        key(env, "Return")
        wait_for(lambda: configuration_targets(project) == {"Debug": 4, "Release": 8, "MPI": 6},
                 "the project file does not hold both targets: %r" % configuration_targets(project))
        focus(window, env)
        key(env, "F7")
        answer_box(env)
        wait_for(lambda: os.path.isfile(mpi), "F7 wrote no MPI program into the MPI folder")
        answer_box(env)
        assert "MPI_Init" in open(mpi).read(), "the MPI configuration built no MPI program"

        # Help, Keyboard Map...
        open_dialog(window, env, ["alt+h", "k"], "Keyboard Map")
        screenshot(os.path.join(screens, "settings-keyboard-map.png"), env)
        key(env, "Escape")

        # File, Options...: Ctrl+Tab to the editor page, Never reload file.
        open_dialog(window, env, ["alt+f", "t"], "^Options$")
        key(env, "ctrl+Tab", "alt+n")
        screenshot(os.path.join(screens, "settings-options-editor.png"), env)
        key(env, "Return")
        leave(process, window, env)
        assert read_settings(settings)["external change"] == 2, "velix.ini does not keep the editor option"

        # A restart brings the project back with MPI active, and the option.
        process, window = start(program, env)
        window = wait_for_window("demo - VELIX", env)
        open_dialog(window, env, ["alt+F7"], "Project Settings - Configuration 'MPI'")
        screenshot(os.path.join(screens, "settings-restart-project.png"), env)
        key(env, "Escape")
        open_dialog(window, env, ["alt+f", "t"], "^Options$")
        key(env, "ctrl+Tab")
        screenshot(os.path.join(screens, "settings-restart-options.png"), env)
        key(env, "Escape")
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


if __name__ == "__main__":
    main()
