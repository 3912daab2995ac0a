#!/usr/bin/env python3
"""Runs Velix and VelixAnalysis under Xvfb as a user would: the window shows,
Alt+F opens the File menu, Velix opens the file named on its command line,
a second start hands its files over and tells of one that is missing,
File/Exit from the keyboard ends the process with exit code 0 and writes
velix.ini. Screenshots go to the folder given as the second argument."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_session import (differing_pixels, focus, key, program_environment, program_output,  # noqa: E402
                          screenshot_when, settled_screenshot, start_program, start_session,
                          stop_program, wait_for_exit, wait_for_window, wait_until_closed,
                          window_with_keyboard, with_fresh_display)

# Pixels that an open File menu changes at least.
MENU_PIXELS = 2000


def check_mode(program, mode, screens, env, file_to_open):
    env = program_environment(env)
    args = [program] + ([file_to_open] if file_to_open else [])
    process = start_program(args, env)
    try:
        window = wait_for_window("VELIX", env)
        if file_to_open:
            wait_for_window(os.path.basename(file_to_open), env)
        if file_to_open:
            second_start(program, mode, screens, env, file_to_open)
        focus(window, env)
        plain = os.path.join(screens, mode + ".png")
        settled_screenshot(plain, env)
        key(env, "alt+f")
        menu = os.path.join(screens, mode + "-file-menu.png")
        screenshot_when(menu, env, lambda shot: differing_pixels(plain, shot, env) > MENU_PIXELS,
                        "%s: Alt+F opened no menu" % mode)
        # E&xit of the open File menu.
        key(env, "x")
        code = wait_for_exit(process, mode)
        output = program_output(process)
        assert code == 0, "%s ended with %d\n%s" % (mode, code, output)
        settings = os.path.join(env["XDG_CONFIG_HOME"], "velix.ini")
        assert os.path.isfile(settings), mode + ": no velix.ini written"
        with open(settings, "rb") as written:
            assert written.read(4) == bytes.fromhex("6FC59800"), mode + ": velix.ini has no magic"
    finally:
        stop_program(process)


def second_start(program, mode, screens, env, opened):
    """A second start with the open file and a missing one: the running
    environment keeps its window, the second tells of the missing file in a
    box of its own and ends with exit code 1."""
    missing = os.path.join(os.path.dirname(opened), "missing.hop")
    second = start_program([program, opened, missing], env, window=None)
    try:
        box = window_with_keyboard("^Velix$", env)
        settled_screenshot(os.path.join(screens, mode + "-second-start-missing.png"), env)
        key(env, "Return")
        wait_until_closed(box, env)
        code = wait_for_exit(second, mode + " second start")
        assert code == 1, "%s: the second start ended with %d\n%s" % (mode, code, program_output(second))
        wait_for_window(os.path.basename(opened), env)
    finally:
        stop_program(second)


def check(program, screens):
    analysis = os.path.join(os.path.dirname(program), "VelixAnalysis")
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-files-")
    source = os.path.join(work, "model.hop")
    with open(source, "w") as text:
        text.write("MAIN PART relax\n  DOMAIN d = (i = 1 : 10)\n  VARIABLE x ON d\n"
                   "  COMPUTE x(i) = i * 2\n  OUTPUT x\nEND\n")
    try:
        check_mode(program, "development", screens, env, source)
        check_mode(analysis, "analysis", screens, env, None)
    finally:
        server.terminate()
        server.wait()
    print("both modes passed; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
