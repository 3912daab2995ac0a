#!/usr/bin/env python3
"""The document windows and the popups under Xvfb as a user meets them:
Window/Tile Vertically puts the active tab into a new tab group beside the
first, each group's window filling its group; the tab popup offers Move to
Next Tab Group, which joins the groups again; Window/Windows... lists both
windows. In a project, the editor's popup toggles a breakpoint on the line
clicked (the file joins the project after a question) and then disables it;
Find in Files fills the output window, whose popup has Go To Error/Tag as
its default item, and choosing it shows the hit's line in its file.
Screenshots go to the folder given as the second argument."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_project import answer_box, new_project  # noqa: E402
import xvfb_session  # noqa: E402
from xvfb_session import (differing_pixels, end_session, focus, key, leave, run, screenshot_when,  # noqa: E402
                          settled_screenshot, start_program, start_session, wait_for_window, wait_until_closed,
                          window_with_keyboard, with_fresh_display)

# The document area where no document window covers it, as it shows behind
# a window left at its normal size.
AREA_GREY = "#9F9F9F"
KEYWORD_BLUE = "#0000FF"
BREAKPOINT_RED = "#FF0000"
# Places in the main window of a fresh start (1024 by 768 at the screen's
# top left, the toolbars in two rows): the document area, the first line of
# text, the margin, the tab of the first of two groups side by side.
AREA = (157, 112, 660, 500)
LEFT_GROUP = (157, 112, 328, 500)
RIGHT_GROUP = (490, 112, 328, 500)
FIRST_TAB = (318, 94)
TEXT_LINE_2 = (300, 140)
MARGIN_LINE_2 = (158, 131, 20, 20)


def count_colour(path, colour, box, env):
    """The pixels of exactly this colour in the box (x, y, width, height) of
    the main window, whose client area starts 20 pixels down the screen."""
    x, y, width, height = box
    return xvfb_session.count_colour(path, colour, env, (x, y + 20, width, height))


def changed_screenshot(path, reference, env, what):
    """Screenshots until the screen differs from the reference: a popup or
    a dialog has opened, or the windows have changed."""
    screenshot_when(path, env, lambda shot: differing_pixels(reference, shot, env) > 400, what)
    settled_screenshot(path, env)
    return path


def click(point, env, button=1, offset=(0, 0)):
    """A click at a point of the main window (plus an offset)."""
    x, y = point[0] + offset[0], point[1] + 20 + offset[1]
    run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button)], env)


def answer(title, keys, window, env):
    """Gives the dialog of that title the keyboard, presses the keys, waits
    until it has closed and gives the main window the keyboard back."""
    dialog = window_with_keyboard(title, env)
    key(env, *keys)
    wait_until_closed(dialog, env)
    focus(window, env)


def check(program, screens):
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-windows-")
    sources = []
    for name in ("alpha", "beta"):
        sources.append(os.path.join(work, name + ".hop"))
        with open(sources[-1], "w") as text:
            text.write("MAIN PART %s.\nBEGIN\n  DOMAIN d = (i = 1 .. 10).\nEND PART.\n" % name)
    process = start_program([program] + sources, env)
    try:
        window = window_with_keyboard("VELIX - beta.hop", env)
        opened = os.path.join(screens, "windows-opened.png")
        settled_screenshot(opened, env)

        # Window, Tile Vertically: beta's tab makes a group of its own on
        # the right; both groups show their text, and no window is left
        # loose in front of the bare area.
        key(env, "alt+w", "v")
        groups = changed_screenshot(os.path.join(screens, "tab-groups.png"), opened, env, "no new tab group")
        assert count_colour(groups, AREA_GREY, AREA, env) < 50, "a window does not fill its tab group"
        assert count_colour(groups, KEYWORD_BLUE, LEFT_GROUP, env) > 30, "the left group shows no source"
        assert count_colour(groups, KEYWORD_BLUE, RIGHT_GROUP, env) > 30, "the right group shows no source"

        # The popup of the left group's tab: alpha can only move on to the
        # next group; then the two groups are one again.
        click(FIRST_TAB, env, 3)
        popup = changed_screenshot(os.path.join(screens, "tab-popup.png"), groups, env, "no tab popup")
        click(FIRST_TAB, env, 1, (100, 78))
        wait_for_window("VELIX - alpha.hop", env)
        joined = changed_screenshot(os.path.join(screens, "tab-groups-joined.png"), popup, env, "the tab did not move")
        assert count_colour(joined, AREA_GREY, AREA, env) < 50, "a window does not fill the joined group"
        assert count_colour(joined, KEYWORD_BLUE, RIGHT_GROUP, env) < 30, "the right group is still there"

        # Window, Windows...: the dialog lists both windows.
        key(env, "alt+w", "w")
        wait_for_window("^Windows$", env)
        changed_screenshot(os.path.join(screens, "windows-dialog.png"), joined, env, "no Windows dialog")
        answer("^Windows$", ["Escape"], window, env)

        # A project; the editor's popup on alpha's second line.
        window = new_project(os.path.join(work, "frame.prn"), env)
        at_rest = os.path.join(screens, "windows-project.png")
        settled_screenshot(at_rest, env)
        click(TEXT_LINE_2, env, 3)
        popup = changed_screenshot(os.path.join(screens, "editor-popup.png"), at_rest, env, "no editor popup")
        # Toggle Breakpoint; the file joins the project first.
        click(TEXT_LINE_2, env, 1, (82, 170))
        answer_box(env)
        focus(window, env)
        marked = changed_screenshot(os.path.join(screens, "editor-breakpoint.png"), popup, env, "no breakpoint")
        full = count_colour(marked, BREAKPOINT_RED, MARGIN_LINE_2, env)
        assert full > 80, "no breakpoint mark on the line (%d red pixels)" % full
        # Disable Breakpoint: the mark is a ring now.
        click(TEXT_LINE_2, env, 3)
        popup = changed_screenshot(os.path.join(screens, "editor-popup-breakpoint.png"), marked, env,
                                   "no editor popup")
        click(TEXT_LINE_2, env, 1, (82, 192))
        disabled = changed_screenshot(os.path.join(screens, "editor-breakpoint-disabled.png"), popup, env,
                                      "the breakpoint stayed")
        ring = count_colour(disabled, BREAKPOINT_RED, MARGIN_LINE_2, env)
        assert 0 < ring < full, "the disabled breakpoint is not drawn as a ring (%d of %d)" % (ring, full)

        # Edit, Find in Files: the word at the caret in the project's folder.
        key(env, "alt+e", "i")
        answer("^Find In Files$", ["Return"], window, env)
        wait_for_window("VELIX - Output", env)
        found = changed_screenshot(os.path.join(screens, "output-found.png"), disabled, env, "no output")
        # The output window's popup on the first hit, then Go To Error/Tag.
        click((350, 140), env, 3)
        popup = changed_screenshot(os.path.join(screens, "output-popup.png"), found, env, "no output popup")
        click((350, 140), env, 1, (70, 10))
        wait_for_window("VELIX - alpha.hop", env)
        changed_screenshot(os.path.join(screens, "output-go-to.png"), popup, env, "the hit was not shown")

        leave(process, window, env)
    finally:
        end_session(process, server)
    print("tab groups, the Windows dialog and the popups; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
