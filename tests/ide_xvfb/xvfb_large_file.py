#!/usr/bin/env python3
"""A large file never takes the window from its user: File/Open (Ctrl+O) of
a 200 MB source shows the window "Opening big.hop", whose progress grows on
the screen while the file is read, and Escape cancels the open as fast as a
quiet dialog closes (within a second, or within a few times what the Open
dialog took to close on a slow machine), with no document left behind. A
smaller file then opens whole and Ctrl+End shows its last line. Screenshots
go to the folder given as the second argument."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_project import choose_file  # noqa: E402
from xvfb_session import (differing_pixels, end_session, focus, key, leave, press_until, run,  # noqa: E402
                          screenshot, screenshot_when, settled_screenshot, shown, start_program, start_session,
                          wait_for_window, wait_until_closed, window_with_keyboard, with_fresh_display)

BIG_MEGABYTES = 200
SMALL_LINES = 50000
ANSWER_SECONDS = 1.0
SLOW_MACHINE_FACTOR = 4
# Pixels that change when the view scrolls to other text.
SCROLLED_PIXELS = 1000


def write_source(path, lines=None, megabytes=None):
    """A Velix source of that many statements, or of about that size."""
    with open(path, "w") as source:
        source.write("MAIN PART Big.\nBEGIN\n")
        written = 0
        number = 0
        while (lines is not None and number < lines) or (megabytes is not None and written < megabytes << 20):
            line = "  a%07d = b%07d * 2.0D0 + 1.0D0.\n" % (number, number)
            source.write(line)
            written += len(line)
            number += 1
        source.write("END\n")


def shows_other_text(before, path, env):
    """Takes a screenshot into path: whether it differs from before by more
    than a blinking caret."""
    screenshot(path, env)
    return differing_pixels(before, path, env) > SCROLLED_PIXELS


def open_dialog(env):
    """Ctrl+O until the Open dialog shows (a window that has only just
    started may not take the first key); answers it with the keyboard."""
    press_until(env, ["ctrl+o"], lambda: shown("^Open$", env), "Ctrl+O showed no Open dialog")
    return window_with_keyboard("^Open$", env)


def open_file(path, env):
    """File/Open of the file through its dialog."""
    open_dialog(env)
    choose_file("^Open$", path, env)


def dialog_close_seconds(window, env):
    """The time from Escape until the Open dialog is gone; the main window
    has the keyboard again after it."""
    dialog = open_dialog(env)
    start = time.monotonic()
    key(env, "Escape")
    wait_until_closed(dialog, env)
    seconds = time.monotonic() - start
    focus(window, env)
    return seconds


def check(program, screens):
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-large-")
    big = os.path.join(work, "big.hop")
    small = os.path.join(work, "small.hop")
    write_source(big, megabytes=BIG_MEGABYTES)
    write_source(small, lines=SMALL_LINES)
    process = start_program([program], env)
    try:
        window = window_with_keyboard("VELIX", env)
        quiet = max(dialog_close_seconds(window, env) for _ in range(2))

        open_file(big, env)
        progress = window_with_keyboard("^Opening big.hop$", env)
        first = os.path.join(screens, "large-opening.png")
        screenshot(first, env)
        # The bar grows on the screen: the program paints while it reads.
        screenshot_when(os.path.join(screens, "large-opening-later.png"), env,
                        lambda shot: differing_pixels(first, shot, env) > 0, "the progress window did not change")
        start = time.monotonic()
        key(env, "Escape")
        wait_until_closed(progress, env)
        cancelled = time.monotonic() - start
        bound = max(ANSWER_SECONDS, SLOW_MACHINE_FACTOR * quiet)
        print("Open dialog closed in %.2f s; the 200 MB open cancelled in %.2f s (bound %.2f s)" %
              (quiet, cancelled, bound))
        assert cancelled <= bound, "Escape took %.2f s to cancel the open (bound %.2f s)" % (cancelled, bound)
        settled_screenshot(os.path.join(screens, "large-cancelled.png"), env)
        assert not shown("big.hop", env), "a window of the cancelled file is left"

        focus(window, env)
        open_file(small, env)
        wait_for_window("small.hop", env)
        focus(window, env)
        # A click puts the keyboard into the text (the window was left to
        # the dialog); Ctrl+End goes to the last line, which scrolls the view.
        run(["xdotool", "mousemove", "480", "300", "click", "1"], env)
        top = os.path.join(screens, "large-small-top.png")
        settled_screenshot(top, env)
        end = os.path.join(screens, "large-small-end.png")
        press_until(env, ["ctrl+End"], lambda: shows_other_text(top, end, env), "Ctrl+End did not scroll the view")
        settled_screenshot(end, env)
        leave(process, window, env)
    finally:
        end_session(process, server)
    print("a large open cancelled and a smaller one whole; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
