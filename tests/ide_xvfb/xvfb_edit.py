#!/usr/bin/env python3
"""Edits a source under Xvfb as a user would: `Velix file.hop` opens a Velix
source written in code page 1251 with CR LF line ends, shows it coloured,
typed text goes into it, Ctrl+S writes it back in its own encoding and line
ends, Ctrl+Z takes the typing back, and a second Ctrl+S restores the file
byte for byte. Screenshots go to the folder given as the second argument."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_session import (count_colour, end_session, key, program_output, screenshot_when,  # noqa: E402
                          settled_screenshot, start_program, start_session, type_text, wait_for, wait_for_exit,
                          window_with_keyboard, with_fresh_display)

# A comment in Cyrillic (code page 1251) and CR LF line ends.
ORIGINAL = ("MAIN PART relax\r\n"
            "  ! \u0441\u0435\u0442\u043a\u0430 \u0438 \u0448\u0430\u0433\r\n"
            "  REAL x ON d\r\n"
            "END PART\r\n").encode("cp1251")


def wait_for_file(path, wanted):
    def holds():
        with open(path, "rb") as saved:
            return saved.read() == wanted
    wait_for(holds, "%s does not hold %r" % (path, wanted))


def check(program, screens):
    server, env = start_session(screens)
    source = os.path.join(tempfile.mkdtemp(prefix="velix-files-"), "edit.hop")
    with open(source, "wb") as text:
        text.write(ORIGINAL)
    process = start_program([program, source], env)
    try:
        window_with_keyboard("edit.hop", env)
        opened = os.path.join(screens, "edit-opened.png")
        screenshot_when(opened, env, lambda shot: count_colour(shot, "#0000FF", env) > 30,
                        "no keyword is painted blue")
        assert count_colour(opened, "#007F00", env) > 30, "no comment is painted green"

        type_text(env, "abc ")
        key(env, "ctrl+s")
        wait_for_file(source, b"abc " + ORIGINAL)
        settled_screenshot(os.path.join(screens, "edit-saved.png"), env)

        # Each typed character is an undo step of its own.
        key(env, "ctrl+z", "ctrl+z", "ctrl+z", "ctrl+z", "ctrl+s")
        wait_for_file(source, ORIGINAL)

        # File, Exit.
        key(env, "alt+f", "x")
        code = wait_for_exit(process, "Velix")
        assert code == 0, "ended with %d\n%s" % (code, program_output(process))
    finally:
        end_session(process, server)
    print("edited, saved and undone; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
