#!/usr/bin/env python3
"""A monitor that links and then says nothing never keeps the environment
from ending: F5 starts a session whose monitor never announces the program,
and File/Exit, after its question, ends the connection and the environment
with exit code 0. Screenshots go to the folder given as the second argument;
the third names the fake monitor."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_debug import make_debug_project  # noqa: E402
from xvfb_project import contains  # noqa: E402
from xvfb_session import (end_session, key, program_output, screenshot, settled_screenshot,  # noqa: E402
                          start_program, start_session, wait_for, wait_for_exit, window_with_keyboard,
                          with_fresh_display)

# Linked, then silent: it only waits for the environment's disconnect.
SCRIPT = "expect 1015 <none>\nexpectclose\n"
# Longer than any test runs, so that the monitor never gives up first.
MONITOR_WAIT_MS = 3600000


def check(program, screens, monitor):
    server, env = start_session(screens)
    _, velix, project, log = make_debug_project(program, monitor, SCRIPT, "velix-silent-", MONITOR_WAIT_MS)

    process = start_program([velix, project], env)
    try:
        window_with_keyboard("demo - VELIX", env)
        key(env, "F5")
        wait_for(lambda: contains(log, "linked"), "the monitor did not link")
        settled_screenshot(os.path.join(screens, "silent-linked.png"), env)

        # File/Exit asks whether to stop the session; OK ends it and the
        # environment.
        key(env, "alt+f", "x")
        window_with_keyboard("^Velix$", env)
        settled_screenshot(os.path.join(screens, "silent-exit-question.png"), env)
        key(env, "Return")
        code = wait_for_exit(process, "Velix")
        assert code == 0, "Velix ended with %d\n%s" % (code, program_output(process))
        wait_for(lambda: contains(log, "\nend"), "the monitor did not end")
        transcript = open(log).read()
        assert "recv 1015" in transcript and "fail" not in transcript, transcript
    except AssertionError:
        screenshot(os.path.join(screens, "silent-failure.png"), env)
        raise
    finally:
        end_session(process, server)
    print("a silent monitor let the environment end; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2], sys.argv[3]))


if __name__ == "__main__":
    main()
