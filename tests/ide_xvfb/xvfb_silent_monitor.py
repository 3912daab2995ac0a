#!/usr/bin/env python3
"""A monitor that links and then says nothing never keeps the environment
from ending: F5 starts a session whose monitor never announces the program,
and File/Exit, after its question, ends the connection and the environment
with exit code 0. Screenshots go to the folder given as the second argument;
the third names the fake monitor."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_debug import make_debug_project  # noqa: E402
from xvfb_modes import screenshot, wait_for_window  # noqa: E402
from xvfb_project import wait_for  # noqa: E402
from xvfb_session import end_session, focus, key, start_session  # noqa: E402

# Linked, then silent: it only waits for the environment's disconnect.
SCRIPT = "expect 1015 <none>\nexpectclose\n"
# Longer than any test runs, so that the monitor never gives up first.
MONITOR_WAIT_MS = 3600000


def main():
    program, screens, monitor = sys.argv[1], sys.argv[2], sys.argv[3]
    server, env = start_session(screens)
    _, velix, project, log = make_debug_project(program, monitor, SCRIPT, "velix-silent-", MONITOR_WAIT_MS)

    process = subprocess.Popen([velix, project], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        window = wait_for_window("demo - VELIX", env, 90)
        focus(window, env)
        key(env, "F5")
        wait_for(lambda: os.path.isfile(log) and "linked" in open(log).read(), "the monitor did not link")
        screenshot(os.path.join(screens, "silent-linked.png"), env)

        # File/Exit asks whether to stop the session; OK ends it and the
        # environment.
        focus(window, env)
        key(env, "alt+f")
        key(env, "x")
        wait_for_window("^Velix$", env)
        screenshot(os.path.join(screens, "silent-exit-question.png"), env)
        key(env, "Return")
        code = process.wait(timeout=60)
        assert code == 0, "Velix ended with %d\n%s" % (code, process.stdout.read())
        wait_for(lambda: "\nend" in open(log).read(), "the monitor did not end")
        transcript = open(log).read()
        assert "recv 1015" in transcript and "fail" not in transcript, transcript
    except BaseException:
        screenshot(os.path.join(screens, "silent-failure.png"), env)
        raise
    finally:
        end_session(process, server)
    print("a silent monitor let the environment end; screenshots in", screens)


if __name__ == "__main__":
    main()
