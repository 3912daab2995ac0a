#!/usr/bin/env python3
"""A project built under Xvfb as a user would: Project/New creates the
project (its settings sheet is closed unchanged), Project/Add To Project/Files adds a Velix source with an error,
F7 builds it and the output window shows the error, F4 opens the source at
the error's line, the user fixes the word there, F7 builds again, and the
generated file lies in the output folder. Screenshots go to the folder given
as the second argument."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_session import (WAIT, ceiling, child_running, end_session, focus, key, leave, press_until,  # noqa: E402
                          run, settled_screenshot, shown, start_program, start_session, type_text, wait_for,
                          wait_until_closed, window_with_keyboard, with_fresh_display)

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


def choose_file(title, path, env):
    """Types a full path into the file dialog with that title and accepts it.
    While the dialog stays, the path is typed and accepted again: on a busy
    machine the name completer's list can take the Return, or the dialog
    can take keys before its name field has the focus."""
    dialog = window_with_keyboard(title, env)

    def closed():
        return dialog not in run(["xdotool", "search", "--onlyvisible", "--name", "."], env, check=False).stdout.split()

    def enter():
        focus(dialog, env)
        key(env, "ctrl+a")
        type_text(env, path)
        key(env, "Return")

    enter()
    deadline = time.monotonic() + WAIT
    while True:
        try:
            wait_for(closed, "the dialog %r did not close" % title, seconds=ceiling(20))
            return
        except AssertionError:
            if time.monotonic() > deadline:
                raise
        if not closed():
            enter()


def answer_box(env, screens=None, picture=None):
    """Accepts the environment's message box, after a picture of it when
    one is named."""
    box = window_with_keyboard("^Velix$", env)
    if picture:
        settled_screenshot(os.path.join(screens, picture), env)
    key(env, "Return")
    wait_until_closed(box, env)


def contains(path, text):
    if not os.path.isfile(path):
        return False
    with open(path) as data:
        return text in data.read()


def new_project(project, env, picture=None):
    """Project, New...: the project file named in the dialog is written, its
    settings (which come last) are closed unchanged, after a picture of them
    when one is named; returns the window, focused, with the project's name
    in its title."""
    key(env, "alt+p", "n")
    choose_file("New project", project, env)
    wait_for(lambda: os.path.isfile(project), "the project file was not written")
    sheet = window_with_keyboard("Project Settings - Configuration 'Debug'", env)
    if picture:
        settled_screenshot(picture, env)
    key(env, "Escape")
    wait_until_closed(sheet, env)
    name = os.path.splitext(os.path.basename(project))[0]
    return window_with_keyboard(name + " - VELIX", env)


def check(program, screens):
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-project-")
    source = os.path.join(work, "scale.hop")
    with open(source, "w") as text:
        text.write(SOURCE)
    project = os.path.join(work, "demo.prn")
    generated = os.path.join(work, "Debug", "scale.cc")
    log = os.path.join(work, "Debug", "OUTPUT.LOG")
    process = start_program([program], env)
    try:
        window = window_with_keyboard("^VELIX$", env)

        window = new_project(project, env)
        settled_screenshot(os.path.join(screens, "project-new.png"), env)

        # Project, Add To Project, Files...: the source with the error.
        key(env, "alt+p", "a", "f")
        choose_file("Insert files into project", source, env)
        wait_for(lambda: contains(project, "scale.hop"), "the source is not in the project file")
        focus(window, env)
        settled_screenshot(os.path.join(screens, "project-added.png"), env)

        # Build: the output folder is made when asked (OK), then the error
        # shows in the output window.
        key(env, "F7")
        answer_box(env, screens, "project-create-folder.png")
        focus(window, env)
        wait_for(lambda: os.path.isfile(log), "the compiler wrote no error log")
        wait_for(lambda: not child_running(process.pid, "velixplus"), "the compiler did not end")
        settled_screenshot(os.path.join(screens, "project-build-error.png"), env)
        assert not os.path.exists(generated), "a failed build left its output"

        # F4 opens the source with the error's line selected, once the
        # environment has read the error log; the word is fixed there: End,
        # one step left of the full stop, "factr" becomes "factor".
        press_until(env, ["F4"], lambda: shown("scale.hop", env), "F4 opened no source")
        window_with_keyboard("scale.hop", env)
        settled_screenshot(os.path.join(screens, "project-f4.png"), env)
        key(env, "End", "Left", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
        type_text(env, "factor")
        settled_screenshot(os.path.join(screens, "project-fixed.png"), env)

        # Build again: the source is saved, compiled and its program written;
        # there is no configurator here, which the environment says.
        key(env, "F7")
        wait_for(lambda: os.path.isfile(generated), "no generated file after the second build")
        answer_box(env, screens, "project-built.png")
        with open(source) as text:
            assert "w * factor." in text.read(), "the fix was not saved"

        leave(process, window, env)
        assert os.path.isfile(os.path.join(work, "demo.dsk")), "closing wrote no desktop file"
    finally:
        end_session(process, server)
    print("project created, built, error followed and fixed; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
