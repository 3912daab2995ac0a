#!/usr/bin/env python3
"""A project built under Xvfb as a user would: Project/New creates the
project (its settings sheet is closed unchanged), Project/Add To Project/Files adds a Velix source with an error,
F7 builds it and the output window shows the error, F4 opens the source at
the error's line, the user fixes the word there, F7 builds again, and the
generated file lies in the output folder. Screenshots go to the folder given
as the second argument."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_modes import run, screenshot, wait_for_window  # noqa: E402
from xvfb_session import end_session, focus, key, leave, start_session  # noqa: E402

# Line 8 uses "factr", which is declared nowhere.
SOURCE = ("MAIN PART Scale.\n"
          "BEGIN\n"
          "  V : (i = 1 .. 4).\n"
          "  VARIABLE factor.\n"
          "  VARIABLE w, y DEFINED ON V.\n"
          "  INPUT factor (F10.3).\n"
          "  INPUT w (F10.3) ON V.\n"
          "  FOR V ASSUME y = w * factr.\n"
          "  OUTPUT y (F10.3) ON V.\n"
          "END PART.\n")


def wait_for(condition, what, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.3)
    raise AssertionError(what)


def choose_file(title, path, env):
    """Types a full path into the file dialog with that title and accepts it."""
    wait_for_window(title, env)
    time.sleep(0.5)
    key(env, "ctrl+a")
    run(["xdotool", "type", "--delay", "30", path], env)
    key(env, "Return")


def new_project(project, env):
    """Project, New...: the project file named in the dialog is written, its
    settings (which come last) are closed unchanged; returns the window,
    focused, with the project's name in its title."""
    key(env, "alt+p")
    key(env, "n")
    choose_file("New project", project, env)
    wait_for(lambda: os.path.isfile(project), "the project file was not written")
    wait_for_window("Project Settings - Configuration 'Debug'", env)
    key(env, "Escape")
    name = os.path.splitext(os.path.basename(project))[0]
    window = wait_for_window(name + " - VELIX", env)
    focus(window, env)
    return window


def main():
    program, screens = sys.argv[1], sys.argv[2]
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-project-")
    source = os.path.join(work, "scale.hop")
    with open(source, "w") as text:
        text.write(SOURCE)
    project = os.path.join(work, "demo.prn")
    generated = os.path.join(work, "Debug", "scale.cc")
    log = os.path.join(work, "Debug", "OUTPUT.LOG")
    process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        window = wait_for_window("^VELIX$", env, 90)
        focus(window, env)

        window = new_project(project, env)
        screenshot(os.path.join(screens, "project-new.png"), env)

        # Project, Add To Project, Files...: the source with the error.
        key(env, "alt+p")
        key(env, "a")
        key(env, "f")
        choose_file("Insert files into project", source, env)
        wait_for(lambda: "scale.hop" in open(project).read(), "the source is not in the project file")
        focus(window, env)
        screenshot(os.path.join(screens, "project-added.png"), env)

        # Build: the output folder is made when asked (OK), then the error
        # shows in the output window.
        key(env, "F7")
        wait_for_window("^Velix$", env)
        time.sleep(0.5)
        screenshot(os.path.join(screens, "project-create-folder.png"), env)
        key(env, "Return")
        focus(window, env)
        wait_for(lambda: os.path.isfile(log), "the compiler wrote no error log")
        time.sleep(2.0)
        screenshot(os.path.join(screens, "project-build-error.png"), env)
        assert not os.path.exists(generated), "a failed build left its output"

        # F4 opens the source with the error's line selected; the word is
        # fixed there: End, one step left of the full stop, "factr" becomes
        # "factor".
        focus(window, env)
        key(env, "F4")
        wait_for_window("scale.hop", env)
        time.sleep(1.0)
        screenshot(os.path.join(screens, "project-f4.png"), env)
        key(env, "End", "Left", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
        run(["xdotool", "type", "--delay", "50", "factor"], env)
        time.sleep(0.5)
        screenshot(os.path.join(screens, "project-fixed.png"), env)

        # Build again: the source is saved, compiled and its program written;
        # there is no configurator here, which the environment says.
        key(env, "F7")
        wait_for(lambda: os.path.isfile(generated), "no generated file after the second build")
        wait_for_window("^Velix$", env)
        time.sleep(1.0)
        screenshot(os.path.join(screens, "project-built.png"), env)
        with open(source) as text:
            assert "w * factor." in text.read(), "the fix was not saved"
        key(env, "Return")

        leave(process, window, env)
        assert os.path.isfile(os.path.join(work, "demo.dsk")), "closing wrote no desktop file"
    finally:
        end_session(process, server)
    print("project created, built, error followed and fixed; screenshots in", screens)


if __name__ == "__main__":
    main()
