#!/usr/bin/env python3
"""Searches and replaces under Xvfb as a user would, in a Velix source opened
from the command line: Ctrl+G goes to line 4 and text typed lands at its end;
Ctrl+F finds "grid" and typing replaces the match; F3 finds the next one;
Replace All (Ctrl+H) changes every "step" and one Ctrl+Z gives the file
back byte for byte; Find in Files lists the hits of a folder tree in the
output window and F4 opens the first. Each step is checked in the file the
editor saves (Ctrl+S), and every wait is for a window, a file or a settled
screen, never for a stretch of time (xvfb_session.py). Screenshots go to the folder given as
the second argument."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_edit import wait_for_file  # noqa: E402
from xvfb_session import (end_session, focus, key as keys, press_until, program_output,  # noqa: E402
                          settled_screenshot, shown, start_program, start_session, type_text, wait_for_exit,
                          wait_for_window as window, wait_until_closed as gone, with_fresh_display)

LINES = ["MAIN PART scene.",
         "BEGIN",
         "  DOMAIN d = (i = 1 .. 10).",
         "  VARIABLE grid, step DEFINED ON d.",
         "  FOR d ASSUME grid = i * step.",
         "  OUTPUT grid ON d.",
         "END PART."]


def text_of(lines):
    return ("\r\n".join(lines) + "\r\n").encode("cp1251")


def saved(path, wanted, env, main):
    """Ctrl+S in the main window, then waits until the file holds `wanted`."""
    focus(main, env)
    keys(env, "ctrl+s")
    wait_for_file(path, wanted)


def check(program, screens):
    server, env = start_session(screens)
    tree = tempfile.mkdtemp(prefix="velix-find-")
    source = os.path.join(tree, "scene.hop")
    with open(source, "wb") as text:
        text.write(text_of(LINES))
    # Find in Files meets these first: alpha.hop sorts before scene.hop.
    with open(os.path.join(tree, "alpha.hop"), "wb") as text:
        text.write(b"MAIN PART alpha.\r\n  VARIABLE grid.\r\nEND PART.\r\n")
    os.makedirs(os.path.join(tree, "deeper"))
    with open(os.path.join(tree, "deeper", "more.hop"), "wb") as text:
        text.write(b"! grid and grid\r\n")
    with open(os.path.join(tree, "deeper", "image.hop"), "wb") as binary:
        binary.write(b"grid\x00\x01\x02grid")
    process = start_program([program, source], env)
    lines = list(LINES)
    try:
        main_window = window("scene.hop", env)
        focus(main_window, env)

        # Ctrl+G, Tab to the line field, 4, Go To: the line is selected; the
        # dialog stays until Escape, and End puts the caret at its end.
        keys(env, "ctrl+g")
        go_to = window("^Go To$", env)
        focus(go_to, env)
        keys(env, "Tab")
        type_text(env, "4")
        keys(env, "Return")
        settled_screenshot(os.path.join(screens, "find-goto.png"), env)
        keys(env, "Escape")
        gone(go_to, env)
        focus(main_window, env)
        keys(env, "End")
        type_text(env, " ! checked")
        lines[3] += " ! checked"
        saved(source, text_of(lines), env, main_window)
        settled_screenshot(os.path.join(screens, "find-goto-typed.png"), env)

        # Ctrl+F "grid", Find Next: the next one below the caret is selected,
        # and typing replaces it.
        keys(env, "ctrl+f")
        find = window("^Find$", env)
        focus(find, env)
        type_text(env, "grid")
        keys(env, "Return")
        settled_screenshot(os.path.join(screens, "find-found.png"), env)
        keys(env, "Escape")
        gone(find, env)
        focus(main_window, env)
        type_text(env, "mesh")
        lines[4] = "  FOR d ASSUME mesh = i * step."
        saved(source, text_of(lines), env, main_window)

        # F3 repeats the search: the "grid" on the next line.
        keys(env, "F3")
        type_text(env, "cell")
        lines[5] = "  OUTPUT cell ON d."
        saved(source, text_of(lines), env, main_window)
        settled_screenshot(os.path.join(screens, "find-f3.png"), env)
        before_replace = text_of(lines)

        # Ctrl+H: "step" by "dt" everywhere, then the end is reported.
        keys(env, "ctrl+h")
        replace = window("^Replace$", env)
        focus(replace, env)
        type_text(env, "step")
        keys(env, "Tab")
        type_text(env, "dt")
        keys(env, "alt+a")
        passed = window("^Velix$", env)
        settled_screenshot(os.path.join(screens, "find-replace-all.png"), env)
        focus(passed, env)
        keys(env, "Return")
        gone(passed, env)
        focus(replace, env)
        keys(env, "Escape")
        gone(replace, env)
        replaced = [line.replace("step", "dt") for line in lines]
        saved(source, text_of(replaced), env, main_window)
        # One Ctrl+Z takes back the whole run.
        keys(env, "ctrl+z")
        saved(source, before_replace, env, main_window)

        # Edit, Find in Files: the folder (empty without a project) takes
        # the focus first; "grid" in every .hop below it, subfolders too.
        keys(env, "alt+e", "i")
        in_files = window("^Find In Files$", env)
        focus(in_files, env)
        type_text(env, tree)
        keys(env, "alt+n")
        type_text(env, "grid")
        keys(env, "alt+s")
        settled_screenshot(os.path.join(screens, "find-in-files-dialog.png"), env)
        keys(env, "Return")
        gone(in_files, env)
        window("Output", env)
        settled_screenshot(os.path.join(screens, "find-in-files.png"), env)

        # F4: the first hit, line 2 of alpha.hop, opens in its window, once
        # the search (on a thread of its own) has listed it.
        focus(main_window, env)
        press_until(env, ["F4"], lambda: shown("alpha.hop", env), "F4 opened no hit")
        settled_screenshot(os.path.join(screens, "find-in-files-f4.png"), env)
        # The next ones: scene.hop, then the file in the subfolder (the
        # binary file beside it is skipped).
        keys(env, "F4")
        window("VELIX - scene.hop$", env)
        keys(env, "F4")
        window("more.hop", env)

        focus(main_window, env)
        keys(env, "alt+f", "x")
        code = wait_for_exit(process, "Velix")
        assert code == 0, "Velix ended with %d\n%s" % (code, program_output(process))
    finally:
        end_session(process, server)
    print("went to a line, found, repeated, replaced all and undone, searched files; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
