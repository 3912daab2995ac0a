#!/usr/bin/env python3
"""A monitor that floods the environment with frames never takes the window
from its user: F5 starts a session whose monitor sends 100,000 acknowledge
frames before the program stops. While they arrive, Alt+F opens the File
menu as fast as it does on a quiet session (within a second, or within a
few times what the same menu took before the flood on a slow machine); the
stop that follows the flood shows, and File/Exit ends the environment.
Screenshots go to the folder given as the second argument; the third names
the fake monitor."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_debug import make_debug_project  # noqa: E402
from xvfb_project import contains  # noqa: E402
from xvfb_session import (end_session, focus, key, leave, run, screenshot, settled_screenshot,  # noqa: E402
                          start_program, start_session, wait_for, window_with_keyboard, with_fresh_display)

FRAMES = 100000
SCRIPT = ("send 1003 demo \"scale.hop\" 1 0\n"
          "expect 1051 <none>\n"
          "expect 1019 <none>\n"
          "send 1051 fake monitor\n"
          + "send 1001\n" * FRAMES +
          "send 1012 ()2 (\"scale.hop\" 8 0 0 1 2)(\"scale.hop\" 9 0 3)1 (\"scale.hop\" 6 0 4)(5)\n"
          "expect 1053 0\n"
          "send 1054 Scale \"scale.hop\" 9\n"
          "expect 1015 <none>\n"
          "close\n")
# What the window may take to open a menu during the flood: a second, or on
# a machine so busy that a quiet menu is slow already, this many times that.
ANSWER_SECONDS = 1.0
SLOW_MACHINE_FACTOR = 4
PROBES = 3


def visible_windows(pid, env):
    return run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env, check=False).stdout.split()


def menu_answer_seconds(pid, window, env):
    """Alt+F, and the time until the program shows the File menu; Escape
    closes it again."""
    before = len(visible_windows(pid, env))
    start = time.monotonic()
    key(env, "alt+f")
    wait_for(lambda: len(visible_windows(pid, env)) > before, "Alt+F opened no menu")
    answered = time.monotonic() - start
    key(env, "Escape")
    wait_for(lambda: len(visible_windows(pid, env)) == before, "Escape left the menu open")
    focus(window, env)
    return answered


def sent_frames(log):
    with open(log) as text:
        return text.read().count("send 1001")


def check(program, screens, monitor):
    server, env = start_session(screens)
    _, velix, project, log = make_debug_project(program, monitor, SCRIPT, "velix-flood-")
    process = start_program([velix, project], env)
    try:
        window = window_with_keyboard("demo - VELIX", env)
        quiet = max(menu_answer_seconds(process.pid, window, env) for _ in range(PROBES))

        key(env, "F5")
        wait_for(lambda: contains(log, "send 1001"), "the monitor sent no frames")
        flood = []
        for _ in range(PROBES):
            flood.append((menu_answer_seconds(process.pid, window, env), sent_frames(log)))
        settled_screenshot(os.path.join(screens, "flood-answering.png"), env)
        bound = max(ANSWER_SECONDS, SLOW_MACHINE_FACTOR * quiet)
        slowest = max(seconds for seconds, _ in flood)
        print("File menu: %.2f s quiet, %s during the flood (seconds, frames sent by then)" %
              (quiet, ", ".join("%.2f (%d)" % probe for probe in flood)))
        assert slowest <= bound, "the window took %.2f s to open a menu during the flood (bound %.2f s)" % (
            slowest, bound)

        # The stop after the flood shows: the source opens at the task's line.
        wait_for(lambda: contains(log, "send 1012"), "the monitor did not get through the flood")
        window = window_with_keyboard("scale.hop", env)
        settled_screenshot(os.path.join(screens, "flood-stopped.png"), env)
        key(env, "shift+F5")
        wait_for(lambda: contains(log, "recv 1015"), "the monitor got no stop request")
        leave(process, window, env)
        transcript = open(log).read()
        assert "fail" not in transcript, transcript[-2000:]
    except AssertionError:
        screenshot(os.path.join(screens, "flood-failure.png"), env)
        raise
    finally:
        end_session(process, server)
    print("the window answered through a flood of %d frames; screenshots in" % FRAMES, screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2], sys.argv[3]))


if __name__ == "__main__":
    main()
