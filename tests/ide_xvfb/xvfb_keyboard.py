#!/usr/bin/env python3
"""The keyboard, the panes, the window and a table as the active view, under
Xvfb as a user meets them. Help/Keyboard Map copies the keys as the menus
show them; with a table active, Left and Right do nothing until a cell is
current, Go To (Ctrl+G) makes a row current, the status bar shows the
table's encoding and Find in Files looks for the current cell's word; every
right-click on the table's header and cells opens its menu; Alt+0 and Alt+4
bring their panes to the front, Alt+0 with the keyboard in the project tree.
A window made larger than a smaller screen comes back within that screen.
Screenshots go to the folder given as the second argument."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xshot  # noqa: E402
from xvfb_session import (count_colour, end_session, focus, key, leave, run, screenshot_when, settled_screenshot,  # noqa: E402
                          start_program, start_session, start_xvfb, type_text, wait_for, wait_until_closed,
                          window_geometry, window_with_keyboard, with_fresh_display)
from machine import ceiling  # noqa: E402

# Places on the screen of a fresh start in the fixed window (1024 by 768 at
# the screen's top left): the table's header and its rows, the encoding pane
# of the status bar, the Find in Files button, the panes.
HEADER = (200, 143)
ROW_Y = [166, 189, 212, 235]
NAME_CELL = (200, 166)
ENCODING_PANE = (842, 769, 56, 16)
FIND_IN_FILES_BUTTON = (352, 54)
PROJECT_PANE = (0, 120, 150, 410)
# The tabs of the two tabbed slots: Project bar and PartView, Variables and
# Call Stack; the one in front looks raised.
PROJECT_TABS = (0, 533, 150, 22)
BOTTOM_TABS = (0, 741, 165, 21)
# The colour of the current cell.
HIGHLIGHT = "#308CC6"
# The window's size at the end of the first start (on the usual screen), and
# the smaller screen of the second.
LARGE_WINDOW = (1260, 880)
SMALL_SCREEN = (1024, 700)
ROWS = ["alpha", "beta", "gamma", "delta"]


def table_text():
    lines = ["Name[STRING LEN=120 SORT FILTER],Value[INT LEN=80 FILTER]"]
    lines += ["%s,%d" % (name, n) for n, name in enumerate(ROWS, 1)]
    return "\n".join(lines) + "\n"


def pixels(path, colour, box, env):
    """The pixels of exactly this colour in the box (x, y, width, height)."""
    return count_colour(path, colour, env, box)


def box_rows(path, box):
    """The RGB rows of the box (x, y, width, height) of a screenshot."""
    picture = xshot.read(path)
    assert picture is not None, "%s is not a screenshot" % path
    x, y, width, height = box
    return [row[3 * x:3 * (x + width)] for row in picture[2][y:y + height]]


def dark_pixels(path, box, env):
    """The pixels darker than mid-grey in the box: text."""
    return sum(1 for row in box_rows(path, box) for n in range(0, len(row), 3) if sum(row[n:n + 3]) < 3 * 128)


def current_row(path, env):
    """The row whose band shows the current cell's colour; None for none."""
    rows = [n for n, y in enumerate(ROW_Y) if pixels(path, HIGHLIGHT, (160, y - 8, 110, 16), env) > 100]
    assert len(rows) <= 1, "more than one current row: %s" % rows
    return rows[0] if rows else None


def clipboard(env):
    """The text of the clipboard, as another program reads it."""
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=env, capture_output=True, text=True,
                          timeout=ceiling(60)).stdout


def copied(env, keys, what):
    """Presses the keys that copy and waits until the clipboard holds new text."""
    subprocess.run(["xclip", "-selection", "clipboard"], input="", env=env, text=True, timeout=ceiling(60))
    key(env, *keys)
    return wait_for(lambda: clipboard(env), what)


def visible_windows(env):
    return set(run(["xdotool", "search", "--onlyvisible", "--name", ""], env, check=False).stdout.split())


def right_clicks(point, env, tries=10):
    """How many of the right-clicks at the point open a menu (a window that
    was not there), each closed by Escape before the next."""
    opened = 0
    for n in range(tries):
        before = visible_windows(env)
        # A hand never clicks twice at one pixel: each click a little aside
        # of the last (and --sync returns once the pointer is there).
        run(["xdotool", "mousemove", "--sync", str(point[0] + 4 * (n % 2)), str(point[1]), "click", "3"], env)
        try:
            menu = wait_for(lambda: visible_windows(env) - before, "no menu", seconds=ceiling(30))
        except AssertionError:
            continue
        opened += 1
        key(env, "Escape")
        wait_for(lambda: not (visible_windows(env) & menu), "the menu stayed open")
    return opened


def check_keyboard_map(window, env):
    key(env, "alt+h", "k")
    dialog = window_with_keyboard("^Keyboard Map$", env)
    text = copied(env, ["ctrl+a", "ctrl+c"], "the keyboard map copied nothing")
    for row in ("Ctrl+- \tNavigate Backward", "Ctrl+Shift+- \tNavigate Forward", "Ctrl+Pause \tStop",
                "Ctrl+Alt+Pause \tBreak Execution"):
        assert row in text, "the keyboard map lacks %r" % row
    assert "Break \t" not in text and "Num" not in text, "keys the menus do not show:\n" + text
    key(env, "Escape")
    wait_until_closed(dialog, env)
    focus(window, env)


def check_table(window, work, screens, env):
    shot = lambda name: os.path.join(screens, "keyboard-%s.png" % name)  # noqa: E731
    opened = shot("table")
    settled_screenshot(opened, env)
    assert dark_pixels(opened, ENCODING_PANE, env) > 20, "the status bar shows no encoding for the table"

    # No current cell: Left and Right move nothing.
    key(env, "Right", "Left", "Right")
    settled_screenshot(shot("table-right"), env)
    assert current_row(shot("table-right"), env) is None, "Right made a cell current"

    # Go To (Ctrl+G) the third line: the third row is current; the dialog
    # stays until Escape.
    key(env, "ctrl+g")
    dialog = window_with_keyboard("^Go To$", env)
    key(env, "Tab", "ctrl+a")
    type_text(env, "3")
    key(env, "Return")
    screenshot_when(shot("table-go-to"), env, lambda path: current_row(path, env) == 2,
                    "Go To did not make the third row current")
    key(env, "Escape")
    wait_until_closed(dialog, env)
    focus(window, env)

    # Find in Files offers the current cell's word; the table's folder is
    # typed in and the hit in a source there is listed in the output window.
    run(["xdotool", "mousemove", str(FIND_IN_FILES_BUTTON[0]), str(FIND_IN_FILES_BUTTON[1]), "click", "1"], env)
    dialog = window_with_keyboard("^Find In Files$", env)
    type_text(env, work)
    key(env, "Return")
    wait_until_closed(dialog, env)
    window_with_keyboard("VELIX - Output", env)
    settled_screenshot(shot("find-in-files"), env)
    listed = wait_for(lambda: finished_search(env), "the search did not end")
    assert "Searching for 'gamma'..." in listed, listed
    assert "notes.hop(2):  the gamma run" in listed, listed
    key(env, "ctrl+F4")
    window = window_with_keyboard("VELIX - data.tbl", env)

    # Every right-click opens its menu: the header's (Sort, Filter...) and
    # a cell's (Copy).
    assert right_clicks(HEADER, env) == 10, "the header menu did not open every time"
    assert right_clicks(NAME_CELL, env) == 10, "the cell menu did not open every time"
    return window


def finished_search(env):
    """The output window's text once the search has counted its hits."""
    text = copied(env, ["ctrl+a", "ctrl+c"], "the output window copied nothing")
    return text if "occurrence(s) have been found." in text else None


def check_panes(window, screens, env):
    shot = lambda name: os.path.join(screens, "keyboard-%s.png" % name)  # noqa: E731
    before = shot("panes")
    settled_screenshot(before, env)
    # Alt+4 hides Variables (Call Stack shows in its place) and Alt+4 brings
    # it back to the front; Alt+0 the same with the project pane and PartView.
    for keys, pane, tabs in (("alt+4", "variables", BOTTOM_TABS), ("alt+0", "project", PROJECT_TABS)):
        key(env, keys)
        screenshot_when(shot("panes-%s-hidden" % pane), env,
                        lambda path: differing_pixels_in(before, path, tabs, env) > 50,
                        "%s did not hide the %s pane" % (keys, pane))
        key(env, keys)
        screenshot_when(shot("panes-%s-shown" % pane), env,
                        lambda path: differing_pixels_in(before, path, tabs, env) == 0,
                        "%s did not bring the %s pane to the front" % (keys, pane))
    # The keyboard is in the project tree, where a typed letter chooses the
    # item it begins.
    type_text(env, "n")
    screenshot_when(shot("panes-project-keyboard"), env,
                    lambda path: pixels(path, HIGHLIGHT, PROJECT_PANE, env) > 100,
                    "the project tree did not get the keyboard")
    focus(window, env)


def differing_pixels_in(a, b, box, env):
    """The pixels of the box that differ between two screenshots."""
    return sum(1 for one, other in zip(box_rows(a, box), box_rows(b, box)) for n in range(0, len(one), 3)
               if one[n:n + 3] != other[n:n + 3])


def check(program, screens):
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-keyboard-")
    table = os.path.join(work, "data.tbl")
    with open(table, "w") as out:
        out.write(table_text())
    # What Find in Files finds in the table's folder (among its sources).
    with open(os.path.join(work, "notes.hop"), "w") as out:
        out.write("Notes of the runs:\n  the gamma run\n")
    process = start_program([program, table], env)
    try:
        window = window_with_keyboard("data.tbl", env)
        check_keyboard_map(window, env)
        window = check_table(window, work, screens, env)
        check_panes(window, screens, env)
        # The window made larger than the next screen, and left.
        run(["xdotool", "windowsize", "--sync", window, str(LARGE_WINDOW[0]), str(LARGE_WINDOW[1])], env)
        wait_for(lambda: window_geometry(window, env)[2:] == LARGE_WINDOW, "the window kept its size")
        leave(process, window, env)
    finally:
        end_session(process, server)

    # On a smaller screen the window comes back within it.
    server, display = start_xvfb("%dx%d" % SMALL_SCREEN)
    env = dict(env, DISPLAY=display)
    process = start_program([program], env, window=None)
    try:
        window = window_with_keyboard("VELIX", env)
        x, y, width, height = window_geometry(window, env)
        assert x >= 0 and y >= 0 and x + width <= SMALL_SCREEN[0] and y + height <= SMALL_SCREEN[1], \
            "the window is %dx%d at %d,%d on a %dx%d screen" % ((width, height, x, y) + SMALL_SCREEN)
        settled_screenshot(os.path.join(screens, "keyboard-smaller-screen.png"), env)
        leave(process, window, env)
    finally:
        end_session(process, server)
    print("keys, panes, the window and a table as the active view; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
