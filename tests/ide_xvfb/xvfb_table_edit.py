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
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_project import answer_box  # noqa: E402
from xvfb_session import (differing_pixels, end_session, key, leave, run, screenshot_when,  # noqa: E402
                          settled_screenshot, start_program, start_session, type_text, wait_for, wait_until_closed,
                          window_with_keyboard, with_fresh_display)

FLAGS = " SINGLERESIZE EDITOR SORT FILTER]"
HEADER = ("Station[STRING LEN=160" + FLAGS + ",Count[INT LEN=80 RIGHT" + FLAGS + ",Temp[REAL LEN=100 RIGHT" + FLAGS)
ROWS = ["north,12,12.500000", "south,7,-3.250000", "east,30,0.125000", "west,7,4.000000",
        "\"gap, refilled\",2,1.500000", "harbour,19,8.750000", "ridge,5,-0.500000", "valley,41,2.000000"]

# Where the table view's parts lie on the 1280 x 900 screen, the frame at
# its first size with the toolbars in two rows: the header band's middle and
# the first columns' middles.
HEADER_Y = 143
STATION_X = 237
COUNT_X = 357
# Pixels that differ, at least, when rows change places or go.
ROWS_MOVED_PIXELS = 2000


def table_bytes(rows):
    """The table as the environment writes it: CR LF, every attribute."""
    return ("\r\n".join([HEADER] + rows) + "\r\n").encode("ascii")


def file_holds(path, content, what):
    def same():
        with open(path, "rb") as table:
            return table.read() == content
    wait_for(same, what)


def changed_screen(screens, name, before, env, what, pixels=1):
    """A screenshot once the screen differs from `before` and has come to rest."""
    path = os.path.join(screens, name)
    screenshot_when(path, env, lambda shot: differing_pixels(before, shot, env) >= pixels, what)
    settled_screenshot(path, env)
    return path


def click(env, x, y, button=1):
    run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], env)


def check(program, screens):
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-table-edit-")
    table = os.path.join(work, "survey.tbl")
    original = table_bytes(ROWS)
    with open(table, "wb") as out:
        out.write(original)
    process = start_program([program, table], env)
    try:
        window = window_with_keyboard("survey.tbl", env)
        opened = os.path.join(screens, "table-edit-opened.png")
        settled_screenshot(opened, env)

        # To the third row's count by keys, 77 typed, saved: only that cell
        # changed in the file.
        key(env, "Down", "Down", "Down", "Tab", "Return", "ctrl+a")
        type_text(env, "77")
        key(env, "Return", "ctrl+s")
        edited = list(ROWS)
        edited[2] = "east,77,0.125000"
        file_holds(table, table_bytes(edited), "the save did not change that one cell alone")
        typed = changed_screen(screens, "table-edit-typed.png", opened, env, "the typed value does not show")

        # A text that is no whole number: a message, the cell keeps 77.
        key(env, "Return", "ctrl+a")
        type_text(env, "7x")
        key(env, "Return")
        answer_box(env, screens, "table-edit-refused.png")
        window = window_with_keyboard("survey.tbl", env)
        key(env, "Escape")
        settled_screenshot(os.path.join(screens, "table-edit-kept.png"), env)
        file_holds(table, table_bytes(edited), "a refused value reached the file")

        # A click on the Count header sorts by the numbers.
        click(env, COUNT_X, HEADER_Y)
        sorted_ = changed_screen(screens, "table-edit-sorted.png", typed, env, "the header click did not sort",
                                 ROWS_MOVED_PIXELS)

        # The Station header's menu, Filter..., "a" in context.
        click(env, STATION_X, HEADER_Y, 3)
        changed_screen(screens, "table-edit-header-menu.png", sorted_, env, "no header menu")
        key(env, "Down", "Down", "Return")
        dialog = window_with_keyboard("^Filter$", env)
        type_text(env, "a")
        key(env, "Tab", "Down", "Down")
        settled_screenshot(os.path.join(screens, "table-edit-filter-dialog.png"), env)
        key(env, "Return")
        wait_until_closed(dialog, env)
        window = window_with_keyboard("survey.tbl", env)
        filtered = changed_screen(screens, "table-edit-filtered.png", sorted_, env, "the filter hid nothing",
                                  ROWS_MOVED_PIXELS)

        # Ctrl+Z takes the edit back; the save writes the file as opened.
        key(env, "ctrl+z")
        changed_screen(screens, "table-edit-undone.png", filtered, env, "undo did not show the old value")
        key(env, "ctrl+s")
        file_holds(table, original, "undo and save did not give back the opened file")
        leave(process, window, env)
    finally:
        end_session(process, server)
    print("a table edited, sorted, filtered and undone to its file; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
