#!/usr/bin/env python3
"""The analysis mode under Xvfb as a user would run it, against the fake
run-time monitor started as the local monitor: F7 starts a performance
analysis, the settings sheet offers the monitor's tasks, the analysis listing
opens with its lines as the monitor serves them, a jump from a listing line
(the context menu's Go To Source File) opens the project's source at the
line the monitor names, an interval added there shows in the fold column,
Navigate Backward returns to the listing, Ctrl+Shift+- goes forward to the
source and Ctrl+- back again; then
Analysis/Correctness Analyzer/View Errors Report runs a correctness analysis
and shows the errors report as a table. Screenshots go to the folder given
as the second argument; the third names the fake monitor."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_project import answer_box, contains  # noqa: E402
from xvfb_session import (end_session, focus, key, run, screenshot, settled_screenshot, start_program,  # noqa: E402
                          start_session, wait_for, wait_for_window, window_with_keyboard, with_fresh_display)

SOURCE = "".join("      line %d of the model\n" % n for n in range(1, 13))
SOURCE = SOURCE.replace("line 6 of the model", "CALL MPI_SEND(x, 1, ...)")

LISTING = "".join("Listing line %d: %s\n" % (n, "MPI_Send  42.0 s" if n == 4 else "...") for n in range(1, 13))

PROJECT = """# Velix Project File - Name="heat"
# Format Version 1.00

# Begin Project

# Begin CFG "Debug"
# PROP OUTPUTPATH  Debug
# End CFG

# Begin Target

# Begin Group "Velix files"
# Begin Source File
SOURCE=heat.hop
# PROP File_Type VELIX
# End Source File

# End Group

# End Target
# End Project
"""

# The monitor greets, offers two tasks, runs the analysis and names its
# listing; a jump from listing line 4 (original 3) leads to line 6 of
# heat.hop, which the monitor has no listing of; then the correctness
# analysis and its errors report.
SCRIPT = """ignore 2035
listing heat.lst {work}/heat.lst
mark heat.lst 3 1
listing heat.hop {work}/heat.hop
mark heat.hop 5 2
send 2000 RUNHOST fake analysis
send 2000 ready
expect 2008 <none>
send 2009 2 "heat" "wave"
expect 2002
send 2004 12 1 heat.lst
expect 2028 "heat.lst" 3 1
send 2029 "heat.lst" 3 1 "heat.hop" 5
expect 2016 "heat.hop"
send 2017 -1 0 heat.hop
expect 2008 <none>
send 2009 1 "ring"
expect 2037
send 2043
expect 2038 <none>
send 2039 "MPI_ERR_TRUNCATE" 3 2 1 "MPI_ERR_TAG" 1 1 1
expect 2007 <none>
expectclose
"""


def make_analysis_folder(program, monitor):
    work = tempfile.mkdtemp(prefix="velix-analysis-")
    tools = os.path.join(work, "bin")
    os.makedirs(tools)
    # The analysis mode is the environment started under another name.
    velix = os.path.join(tools, "VelixAnalysis")
    shutil.copy2(program, velix)
    shutil.copy2(monitor, os.path.join(tools, "RUNHOST"))
    tracer = os.path.join(tools, "ERRPROBE")
    with open(tracer, "w") as text:
        text.write("#!/bin/sh\n# the correctness tracer, which the monitor runs\n")
    os.chmod(tracer, 0o755)
    for name, text in (("heat.hop", SOURCE), ("heat.lst", LISTING), ("heat.prn", PROJECT),
                       ("monitor.script", SCRIPT.format(work=work))):
        with open(os.path.join(work, name), "w") as data:
            data.write(text)
    return work, velix


def check(program, screens, monitor):
    server, env = start_session(screens)
    work, velix = make_analysis_folder(program, monitor)
    log = os.path.join(work, "monitor.log")
    env = dict(env, VELIX_FAKE_MONITOR_OPTIONS="-script %s -log %s" % (os.path.join(work, "monitor.script"), log))
    shot = lambda name: os.path.join(screens, "analysis-%s.png" % name)  # noqa: E731
    process = start_program([velix, os.path.join(work, "heat.prn")], env)
    try:
        window = window_with_keyboard("heat - VELIX", env)
        # Analysis/Use Local Connection: the monitor runs on this machine.
        key(env, "alt+a", "l")
        focus(window, env)

        # F7: the monitor starts, greets and offers its tasks in the sheet.
        key(env, "F7")
        window_with_keyboard("Project Settings - Configuration 'Debug'", env)
        settled_screenshot(shot("sheet"), env)
        key(env, "Return")
        wait_for(lambda: contains(log, "recv 2002"), "the analysis was not started")

        # The listing opens; its lines come as the view asks for them.
        listing = window_with_keyboard("heat.lst", env)
        wait_for(lambda: contains(log, "send 2006"), "no listing lines were asked for")
        settled_screenshot(shot("listing"), env)

        # Line 4 has a jump: the context menu's first item goes to the source.
        key(env, "ctrl+Home", "Down", "Down", "Down")
        key(env, "Menu")
        key(env, "Down", "Return")
        wait_for(lambda: contains(log, "recv 2016"), "the jump did not ask for the source")
        # The source view offers to build the jump information; Yes builds it.
        answer_box(env, screens, "analysis-jump-info-question.png")
        window = window_with_keyboard("heat.hop", env)
        settled_screenshot(shot("source"), env)

        # The context menu's first item adds an analyzer interval over the
        # selected line with a jump; the fold column shows where it starts.
        key(env, "Menu")
        key(env, "Down", "Return")
        settled_screenshot(shot("interval"), env)

        # The Navigate toolbar's Backward button (named after the place it
        # goes to) returns to the listing.
        run(["xdotool", "mousemove", "52", "83", "click", "1"], env)
        window_with_keyboard("heat.lst", env)
        settled_screenshot(shot("back"), env)
        # The keys do the same: Ctrl+Shift+- forward to the source, Ctrl+-
        # back to the listing.
        key(env, "ctrl+shift+minus")
        window_with_keyboard("heat.hop", env)
        key(env, "ctrl+minus")
        window_with_keyboard("heat.lst", env)

        # Analysis, Correctness Analyzer, View Errors Report: the menu's last
        # items from the bottom up, then the submenu's second item.
        key(env, "alt+a", "Up", "Up", "Up", "Right", "Down", "Return")
        window_with_keyboard("Project Settings - Configuration 'Debug'", env)
        settled_screenshot(shot("correctness-sheet"), env)
        key(env, "Return")
        window = window_with_keyboard("ring Errors report", env)
        settled_screenshot(shot("errors-report"), env)

        # Ctrl+Break stops the session; the monitor is told.
        key(env, "ctrl+Pause")
        wait_for(lambda: contains(log, "recv 2007"), "the session was not stopped")
        wait_for(lambda: contains(log, "\nend"), "the monitor did not end")
        settled_screenshot(shot("stopped"), env)
        transcript = open(log).read()
        assert "fail" not in transcript, transcript
        focus(window, env)
        key(env, "alt+f", "x")
        wait_for(lambda: process.poll() is not None, "VelixAnalysis did not end")
        assert process.returncode == 0, "VelixAnalysis ended with %d" % process.returncode
    except AssertionError:
        screenshot(shot("failure"), env)
        if os.path.isfile(log):
            print(open(log).read())
        raise
    finally:
        end_session(process, server)
        shutil.rmtree(work, ignore_errors=True)
    print("analysis session ran; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2], sys.argv[3]))


if __name__ == "__main__":
    main()
