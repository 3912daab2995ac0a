#!/usr/bin/env python3
"""A table edited under Xvfb as a person does it: `Velix survey.tbl`, the
keys move to a cell (Down, Tab), Enter opens the editor, a number typed
and Enter stores it, Ctrl+S saves, and only that cell changed in the file;
a text that is no whole number is refused with a message and the cell
keeps its value; a click on a header sorts the rows, the header's menu
opens the Filter dialog and a filter hides rows; Ctrl+Z takes the edit
back and Ctrl+S writes the file as it was opened, byte for byte, the rows
in their file order. Screenshots go to the folder given as the second
argument."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_modes import differing_pixels, run, screenshot, wait_for_window  # noqa: E402
from xvfb_project import wait_for  # noqa: E402
from xvfb_session import end_session, focus, key, leave, start_session  # noqa: E402

FLAGS = " SINGLERESIZE EDITOR SORT FILTER]"
HEADER = ("Station[STRING LEN=160" + FLAGS + ",Count[INT LEN=80 RIGHT" + FLAGS + ",Temp[REAL LEN=100 RIGHT" + FLAGS)
ROWS = ["north,12,12.500000", "south,7,-3.250000", "east,30,0.125000", "west,7,4.000000",
        "\"gap, refilled\",2,1.500000", "harbour,19,8.750000", "ridge,5,-0.500000", "valley,41,2.000000"]

# Where the table view's parts lie on the 1280 x 900 screen, the frame at
# its first size: the header band's middle and the first columns' middles.
HEADER_Y = 113
STATION_X = 237
COUNT_X = 357


def table_bytes(rows):
    """The table as the environment writes it: CR LF, every attribute."""
    return ("\r\n".join([HEADER] + rows) + "\r\n").encode("ascii")


def file_is(path, content, what):
    wait_for(lambda: open(path, "rb").read() == content, what, 10)


def click(env, x, y, button=1):
    run(["xdotool", "mousemove", str(x), str(y)], env)
    run(["xdotool", "click", str(button)], env)
    time.sleep(0.6)


def shot(screens, name, env):
    time.sleep(0.4)
    path = os.path.join(screens, name)
    screenshot(path, env)
    return path


def main():
    program, screens = sys.argv[1], sys.argv[2]
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-table-edit-")
    table = os.path.join(work, "survey.tbl")
    original = table_bytes(ROWS)
    with open(table, "wb") as out:
        out.write(original)
    process = subprocess.Popen([program, table], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True)
    try:
        window = wait_for_window("survey.tbl", env, 90)
        focus(window, env)
        opened = shot(screens, "table-edit-opened.png", env)

        # To the third row's count by keys, 77 typed, saved.
        key(env, "Down", "Down", "Down", "Tab")
        key(env, "Return")
        key(env, "ctrl+a")
        run(["xdotool", "type", "--delay", "80", "77"], env)
        key(env, "Return")
        typed = shot(screens, "table-edit-typed.png", env)
        assert differing_pixels(opened, typed, env) > 0, "the typed value does not show"
        key(env, "ctrl+s")
        edited = list(ROWS)
        edited[2] = "east,77,0.125000"
        file_is(table, table_bytes(edited), "the save did not change that one cell alone")

        # A text that is no whole number: a message, the cell keeps 77.
        key(env, "Return")
        key(env, "ctrl+a")
        run(["xdotool", "type", "--delay", "80", "7x"], env)
        key(env, "Return")
        wait_for(lambda: run(["xdotool", "search", "--onlyvisible", "--name", "Velix"], env, check=False)
                 .stdout.split(), "no message", 10)
        shot(screens, "table-edit-refused.png", env)
        key(env, "Return")
        focus(window, env)
        key(env, "Escape")
        key(env, "ctrl+s")
        time.sleep(0.5)
        file_is(table, table_bytes(edited), "a refused value reached the file")

        # A click on the Count header sorts by the numbers.
        click(env, COUNT_X, HEADER_Y)
        sorted_ = shot(screens, "table-edit-sorted.png", env)
        assert differing_pixels(typed, sorted_, env) > 2000, "the header click did not sort"

        # The Station header's menu: Filter..., "a" in context.
        click(env, STATION_X, HEADER_Y, 3)
        shot(screens, "table-edit-header-menu.png", env)
        key(env, "Down", "Down", "Return")
        wait_for_window("Filter", env, 10)
        run(["xdotool", "type", "--delay", "80", "a"], env)
        key(env, "Tab", "Down", "Down")
        shot(screens, "table-edit-filter-dialog.png", env)
        key(env, "Return")
        focus(window, env)
        filtered = shot(screens, "table-edit-filtered.png", env)
        assert differing_pixels(sorted_, filtered, env) > 2000, "the filter hid nothing"

        # Ctrl+Z takes the edit back; the save writes the file as opened.
        key(env, "ctrl+z")
        shot(screens, "table-edit-undone.png", env)
        key(env, "ctrl+s")
        file_is(table, original, "undo and save did not give back the opened file")
        leave(process, window, env)
    finally:
        end_session(process, server)
    print("a table edited, sorted, filtered and undone to its file; screenshots in", screens)


if __name__ == "__main__":
    main()
