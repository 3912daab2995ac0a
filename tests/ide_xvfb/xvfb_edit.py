#!/usr/bin/env python3
"""Edits a source under Xvfb as a user would: `Velix file.hop` opens a Velix
source written in code page 1251 with CR LF line ends, shows it coloured,
typed text goes into it, Ctrl+S writes it back in its own encoding and line
ends, Ctrl+Z takes the typing back, and a second Ctrl+S restores the file
byte for byte. Screenshots go to the folder given as the second argument."""
import os
import subprocess
import sys
import tempfile
import time

from xvfb_modes import run, screenshot, wait_for_window
from xvfb_session import end_session, focus, start_session

# A comment in Cyrillic (code page 1251) and CR LF line ends.
ORIGINAL = ("MAIN PART relax\r\n"
            "  ! \u0441\u0435\u0442\u043a\u0430 \u0438 \u0448\u0430\u0433\r\n"
            "  REAL x ON d\r\n"
            "END PART\r\n").encode("cp1251")


def wait_for_file(path, wanted, seconds=15):
    deadline = time.time() + seconds
    content = None
    while time.time() < deadline:
        with open(path, "rb") as saved:
            content = saved.read()
        if content == wanted:
            return
        time.sleep(0.2)
    raise AssertionError("%s holds %r, expected %r" % (path, content, wanted))


def count_colour(path, colour, env):
    """The number of pixels of exactly this colour in the picture."""
    result = run(["convert", path, "-fill", "black", "+opaque", colour, "-fill", "white", "-opaque", colour,
                  "-format", "%[fx:mean*w*h]", "info:"], env)
    return int(round(float(result.stdout)))


def main():
    program, screens = sys.argv[1], sys.argv[2]
    server, env = start_session(screens)
    source = os.path.join(tempfile.mkdtemp(prefix="velix-files-"), "edit.hop")
    with open(source, "wb") as text:
        text.write(ORIGINAL)
    process = subprocess.Popen([program, source], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True)
    try:
        window = wait_for_window("edit.hop", env)
        focus(window, env)
        opened = os.path.join(screens, "edit-opened.png")
        screenshot(opened, env)
        assert count_colour(opened, "#0000FF", env) > 30, "no keyword is painted blue"
        assert count_colour(opened, "#007F00", env) > 30, "no comment is painted green"

        run(["xdotool", "type", "--delay", "50", "abc "], env)
        run(["xdotool", "key", "ctrl+s"], env)
        wait_for_file(source, b"abc " + ORIGINAL)
        screenshot(os.path.join(screens, "edit-saved.png"), env)

        # Each typed character is an undo step of its own.
        for _ in range(4):
            run(["xdotool", "key", "ctrl+z"], env)
        run(["xdotool", "key", "ctrl+s"], env)
        wait_for_file(source, ORIGINAL)

        run(["xdotool", "key", "alt+f"], env)
        time.sleep(0.5)
        run(["xdotool", "key", "x"], env)
        code = process.wait(timeout=30)
        assert code == 0, "ended with %d\n%s" % (code, process.stdout.read())
    finally:
        end_session(process, server)
    print("edited, saved and undone; screenshots in", screens)


if __name__ == "__main__":
    main()
