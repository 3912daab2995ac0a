#!/usr/bin/env python3
"""A debug session under Xvfb as a user would run one: a project whose
configuration debugs locally is opened, F7 compiles its source, F5 starts
the session with the fake run-time monitor in the monitor's place, the
program stops with tasks at two lines of the source, the processes pane
lists them and the source window shows the stop position; with a table
opened and active, Quick Watch (Shift+F9) watches its current cell's word;
Shift+F5 stops the program. Screenshots go to the folder given as the
second argument; the third names the fake monitor."""
import os
import shutil
import socket
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_project import answer_box, choose_file, contains  # noqa: E402
from xvfb_session import (end_session, focus, key, leave, screenshot, settled_screenshot, window_geometry,  # noqa: E402
                          start_program, start_session, wait_for, window_with_keyboard,
                          with_fresh_display)

SOURCE = ("MAIN PART Scale.\n"
          "BEGIN\n"
          "  V : (i = 1 .. 4).\n"
          "  VARIABLE factor.\n"
          "  VARIABLE w, y DEFINED ON V.\n"
          "  INPUT factor (F10.3).\n"
          "  INPUT w (F10.3) ON V.\n"
          "  FOR V ASSUME y = w * factor.\n"
          "  OUTPUT y (F10.3) ON V.\n"
          "END PART.\n")

PROJECT = """# Velix Project File - Name="demo"
# Format Version 1.00

# Begin Project

# Begin CFG "Debug"
# PROP OUTPUTPATH  Debug
# PROP FORTRAN     5
# PROP DEBUG       1
# PROP DEBUGFLAG   1
# PROP MONTCMDLINE -script {script} -log {log}
# PROP DBGEXENAME  demo.bin
# PROP LOCALPORT   {port}
# End CFG

# Begin Target

# Begin Group "Velix files"
# Begin Source File
SOURCE=scale.hop
# PROP File_Type VELIX
# PROP Rebuild 1
# End Source File

# End Group

# End Target
# End Project
"""

# The monitor starts the program, which stops at once: tasks 0 to 2 at line
# 8, task 3 at line 9, task 4 waits at line 6, task 5 has not started; the
# call stack of task 0 is asked for and given; the value of "gamma", watched
# from a table, is asked for and given.
SCRIPT = """send 1003 demo "scale.hop" 1 0
expect 1051 <none>
expect 1019 <none>
send 1051 fake monitor
send 1012 ()2 ("scale.hop" 8 0 0 1 2)("scale.hop" 9 0 3)1 ("scale.hop" 6 0 4)(5)
expect 1053 0
send 1054 Scale "scale.hop" 9
expect 1032 0 gamma
send 1033 0 2.5
expect 1015 <none>
close
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def make_debug_project(program, monitor, script_text, prefix, monitor_wait_ms=None):
    """A folder with a project that debugs scale.hop locally, the environment
    and its tools beside it (the compiler and, as RUNHOST, the fake monitor
    playing `script_text`). Returns the folder, the environment's path, the
    project and the monitor's log."""
    work = tempfile.mkdtemp(prefix=prefix)
    # The environment finds its tools beside itself.
    tools = os.path.join(work, "bin")
    os.makedirs(tools)
    velix = os.path.join(tools, "Velix")
    shutil.copy2(program, velix)
    shutil.copy2(os.path.join(os.path.dirname(program), "velixplus"), os.path.join(tools, "velixplus"))
    shutil.copy2(monitor, os.path.join(tools, "RUNHOST"))
    script = os.path.join(work, "monitor.script")
    log = os.path.join(work, "monitor.log")
    with open(script, "w") as text:
        text.write(script_text)
    with open(os.path.join(work, "scale.hop"), "w") as text:
        text.write(SOURCE)
    with open(os.path.join(work, "demo.bin"), "w") as text:
        text.write("the program the monitor runs\n")
    os.makedirs(os.path.join(work, "Debug"))
    project = os.path.join(work, "demo.prn")
    # The monitor's own options ride on the log's name in its command line.
    log_and_options = log if monitor_wait_ms is None else "%s -timeout %d" % (log, monitor_wait_ms)
    with open(project, "w") as text:
        text.write(PROJECT.format(script=script, log=log_and_options, port=free_port()))
    return work, velix, project, log


def check(program, screens, monitor, scale):
    # A laptop's screen, at the desktop's scale: the window chooses its own
    # first size, which must fit.
    server, env = start_session(screens, "1366x768", scale)
    work, velix, project, log = make_debug_project(program, monitor, SCRIPT, "velix-debug-")
    generated = os.path.join(work, "Debug", "scale.cc")
    table = os.path.join(work, "runs.tbl")
    with open(table, "w") as text:
        text.write("Name,Value\nalpha,1\ngamma,2\n")
    picture = "debug-%d-{}.png" % round(float(scale) * 100)

    process = start_program([velix, project], env, window=None)
    try:
        window = window_with_keyboard("demo - VELIX", env)
        x, y, width, height = window_geometry(window, env)
        assert x >= 0 and y >= 0 and x + width <= 1366 and y + height <= 768, \
            "the window does not fit the screen: %dx%d at %d,%d" % (width, height, x, y)
        settled_screenshot(os.path.join(screens, picture.format("opened")), env)

        # F7 compiles the source; there is no configurator here, which the
        # environment says in a box.
        key(env, "F7")
        wait_for(lambda: os.path.isfile(generated), "the source was not compiled")
        answer_box(env, screens, picture.format("compiled"))
        focus(window, env)

        # F5: the monitor starts, the program stops; the processes pane shows
        # the tasks and the source opens at the first running task's line.
        key(env, "F5")
        wait_for(lambda: contains(log, "send 1012"), "the monitor sent no stop")
        window = window_with_keyboard("scale.hop", env)
        settled_screenshot(os.path.join(screens, picture.format("stopped")), env)

        # A table as the active view: Quick Watch (Shift+F9) watches the
        # current cell's word, whose value the monitor gives.
        key(env, "ctrl+o")
        choose_file("Open", table, env)
        window = window_with_keyboard("runs.tbl", env)
        key(env, "Down", "Down")
        key(env, "shift+F9")
        wait_for(lambda: contains(log, "recv 1032 0 gamma"), "Quick Watch did not watch the table's word")
        wait_for(lambda: contains(log, "send 1033"), "the watch's value was not given")
        settled_screenshot(os.path.join(screens, picture.format("table-watched")), env)

        # Shift+F5 stops the program: the monitor gets the stop request.
        key(env, "shift+F5")
        wait_for(lambda: contains(log, "recv 1015"), "the monitor got no stop request")
        settled_screenshot(os.path.join(screens, picture.format("stopped-by-user")), env)

        leave(process, window, env)
        transcript = open(log).read()
        assert "fail" not in transcript, transcript
    except AssertionError:
        screenshot(os.path.join(screens, picture.format("failure")), env)
        raise
    finally:
        end_session(process, server)
    print("debug session started, stopped and ended; screenshots in", screens)


def main():
    scale = sys.argv[4] if len(sys.argv) > 4 else "1"
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2], sys.argv[3], scale))


if __name__ == "__main__":
    main()
