#!/usr/bin/env python3
"""Tables under Xvfb as a user meets them: `Velix data.tbl` shows the table
in the table view (header, check boxes, a merged cell); Ctrl+S without a
change leaves the file's bytes and time as they were; closed with Ctrl+F4
it opens again from File/Recent Files and through File/Open (Ctrl+O); in a
project, the table scrolled down with the wheel is closed with the project
and comes back at the same rows when the project is opened again from
Project/Recent Projects, as the desktop file keeps it. Screenshots go to the
folder given as the second argument."""
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_project import choose_file, new_project  # noqa: E402
from xvfb_session import (differing_pixels, end_session, key, leave, run, screenshot_when,  # noqa: E402
                          settled_screenshot, shown, start_program, start_session, wait_for, window_with_keyboard,
                          with_fresh_display)

# Pixels that differ between two pictures of one table at the same rows, at
# most, and between two pictures at different rows, at least.
SAME_TABLE_PIXELS = 2000


def table_bytes():
    """A table as a person might have typed it: line feeds, a header
    partly without attribute blocks, check boxes, a merged cell, 300 rows."""
    lines = ["Station[STRING LEN=160],Done[STRING LEN=60 CHECK],Temp[REAL LEN=100 RIGHT],Note"]
    lines.append("north,[CH=1],12.5,\"gap, refilled\"")
    lines.append("south,[CH=0],-3.25,[UNION_UP]")
    lines.append("east,[CH=2],0.125,merged with the next[UNION_LEFT]")
    for i in range(300):
        lines.append("station %d,[CH=%d],%d.5,row %d" % (i, i % 2, i, i))
    return ("\n".join(lines) + "\n").encode("ascii")


def unchanged(path, content, stamp):
    with open(path, "rb") as table:
        assert table.read() == content, "the table file changed"
    assert os.stat(path).st_mtime_ns == stamp, "the table file was written"


def desktop_tables(path):
    """The table windows a desktop file lists: (path, top row)."""
    with open(path, "rb") as desktop:
        data = desktop.read()
    assert data[:4] == bytes.fromhex("0D141C00"), "no desktop magic"
    at = 8
    count = struct.unpack_from("<i", data, at)[0]
    at += 4
    tables = []
    for _ in range(count):
        assert data[at:at + 3] == b"\xff\xfe\xff", "a path not in the 16-bit form"
        length = data[at + 3]
        at += 4
        if length == 0xFF:
            length = struct.unpack_from("<H", data, at)[0]
            at += 2
        name = data[at:at + 2 * length].decode("utf-16-le")
        at += 2 * length
        kind, _, _, _, _, _, top, _ = struct.unpack_from("<8i", data, at)
        at += 32
        if kind == 7:
            tables.append((name, top))
    return tables


def shows_table(name, reference, what, screens, env):
    """Waits for the table's window, gives it the keyboard and takes a
    screenshot once the screen is at rest, which must look like the
    reference (the same table in the table view)."""
    window = window_with_keyboard("data.tbl", env)
    picture = os.path.join(screens, name)
    settled_screenshot(picture, env)
    if reference:
        assert differing_pixels(reference, picture, env) < SAME_TABLE_PIXELS, what
    return window, picture


def close_table(env):
    """Ctrl+F4 and the table's window is gone: keys typed before are done."""
    key(env, "ctrl+F4")
    wait_for(lambda: not shown("data.tbl", env), "Ctrl+F4 did not close the table")


def check(program, screens):
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-table-")
    table = os.path.join(work, "data.tbl")
    content = table_bytes()
    with open(table, "wb") as out:
        out.write(content)
    stamp = os.stat(table).st_mtime_ns
    process = start_program([program, table], env)
    try:
        window, opened = shows_table("table-opened.png", None, "", screens, env)

        # Ctrl+S without a change: the file stays as it was, bytes and time.
        # Ctrl+F4 closes it, after the save was handled; File, Recent Files,
        # the newest entry opens it.
        key(env, "ctrl+s")
        close_table(env)
        unchanged(table, content, stamp)
        settled_screenshot(os.path.join(screens, "table-closed.png"), env)
        key(env, "alt+f", "f", "Return")
        shows_table("table-recent.png", opened, "the recent file did not open as the table", screens, env)

        # Ctrl+F4, then File/Open through its dialog.
        close_table(env)
        key(env, "ctrl+o")
        choose_file("Open", table, env)
        _, reopened = shows_table("table-file-open.png", opened, "File/Open did not show the table", screens, env)
        unchanged(table, content, stamp)

        # A project around it: the table scrolled down with the wheel, the
        # project closed and opened again.
        window = new_project(os.path.join(work, "survey.prn"), env)
        run(["xdotool", "mousemove", "640", "450"], env)
        run(["xdotool", "click", "--repeat", "10", "5"], env)
        scrolled = os.path.join(screens, "table-scrolled.png")
        screenshot_when(scrolled, env, lambda path: differing_pixels(reopened, path, env) > SAME_TABLE_PIXELS,
                        "the wheel did not scroll the table")
        settled_screenshot(scrolled, env)
        key(env, "alt+p", "c")
        desktop = os.path.join(work, "survey.dsk")
        # The environment writes the desktop file whole, under its name at once.
        wait_for(lambda: os.path.isfile(desktop), "no desktop file was written")
        tables = desktop_tables(desktop)
        assert len(tables) == 1 and tables[0][0] == "data.tbl" and tables[0][1] > 0, tables
        wait_for(lambda: not shown("data.tbl", env), "closing the project left the table open")
        settled_screenshot(os.path.join(screens, "table-project-closed.png"), env)

        key(env, "alt+p", "r", "Return")
        shows_table("table-restored.png", scrolled, "the table did not come back where it was", screens, env)
        unchanged(table, content, stamp)
        leave(process, window, env)
    finally:
        end_session(process, server)
    print("tables opened, kept and restored; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
