#!/usr/bin/env python3
"""Files changed by another program while they are open, under Xvfb as a
person meets it, in one session:

- a source with a line typed and not saved, a line appended from outside:
  the environment asks whether to reload and drop the edits; No keeps them,
  and Ctrl+S asks before it replaces the file (No leaves the outside line,
  Yes writes the edits);
- a table whose file is replaced from outside twice: each change is asked
  about, the second one once a click gives the table the keyboard again;
- a file opened as KOI8-R and changed outside: the reload reads it as
  KOI8-R, and its Cyrillic put in capitals after it is saved as KOI8-R.

Screenshots go to the folder given as the second argument."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_project import choose_file  # noqa: E402
from xvfb_session import (end_session, file_holds, focus, key, leave, read_bytes, run, settled_screenshot, shown,  # noqa: E402
                          start_program, start_session, type_text, wait_for, wait_until_closed,
                          window_with_keyboard, with_fresh_display)

SOURCE = b"MAIN PART a\nEND\n"
OUTSIDE_LINE = b"! a line written by another program\n"
FLAGS = " SINGLERESIZE EDITOR SORT FILTER]"
TABLE_HEADER = "Name[STRING LEN=200" + FLAGS + ",Value[STRING LEN=200" + FLAGS + "\r\n"
KOI8_TEXT = "мир\n".encode("koi8_r")
KOI8_CHANGED = "мир\nПривет\n".encode("koi8_r")


def replace(path, content):
    """Writes the file as many programs save: elsewhere, renamed over it."""
    with open(path + ".new", "wb") as data:
        data.write(content)
    os.replace(path + ".new", path)


def question(env, screens, picture):
    """The environment's message box, once it has the keyboard, pictured."""
    box = window_with_keyboard("^Velix$", env)
    settled_screenshot(os.path.join(screens, picture), env)
    return box


def answer(box, keys, window, env):
    """Closes the box with the keys; the main window gets the keyboard back
    when one is named (without a window manager it does not by itself)."""
    key(env, keys)
    wait_until_closed(box, env)
    if window:
        focus(window, env)


def click(env, x, y):
    run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env)


def check(program, screens):
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-outside-")
    source = os.path.join(work, "edited.hop")
    table = os.path.join(work, "values.tbl")
    koi8 = os.path.join(work, "koi8.txt")
    with open(source, "wb") as data:
        data.write(SOURCE)
    with open(table, "wb") as data:
        data.write((TABLE_HEADER + "first,1\r\n").encode())
    with open(koi8, "wb") as data:
        data.write(KOI8_TEXT)
    process = start_program([program, source], env)
    try:
        window = window_with_keyboard("edited.hop", env)

        # A line typed, not saved; another program appends a line.
        key(env, "ctrl+Home")
        type_text(env, "! typed here")
        key(env, "Return")
        wait_for(lambda: shown("edited.hop\\*", env), "the typed line did not mark the document modified")
        with open(source, "ab") as data:
            data.write(OUTSIDE_LINE)
        box = question(env, screens, "outside-modified-question.png")
        answer(box, "alt+n", window, env)
        settled_screenshot(os.path.join(screens, "outside-modified-kept.png"), env)
        assert read_bytes(source) == SOURCE + OUTSIDE_LINE, "the file changed: %r" % read_bytes(source)

        # Ctrl+S asks before it replaces the file: No keeps the outside line.
        key(env, "ctrl+s")
        box = question(env, screens, "outside-save-question.png")
        answer(box, "alt+n", window, env)
        assert read_bytes(source) == SOURCE + OUTSIDE_LINE, "No replaced the file: %r" % read_bytes(source)
        key(env, "ctrl+s")
        box = question(env, screens, "outside-save-question-again.png")
        answer(box, "alt+y", window, env)
        file_holds(source, b"! typed here\n" + SOURCE, "Yes did not write the edits")

        # A table: File/Open, a click on a cell, the file replaced: asked.
        key(env, "ctrl+o")
        choose_file("Open", table, env)
        window = window_with_keyboard("values.tbl", env)
        x, y = 200, 400  # inside the table view, below its rows, on the 1280 x 900 screen
        click(env, x, y)
        replace(table, (TABLE_HEADER + "second,2\r\n").encode())
        box = question(env, screens, "outside-table-question.png")
        answer(box, "alt+y", None, env)
        # Replaced again while the table is in the background: asked once a
        # click gives the table the keyboard again.
        replace(table, (TABLE_HEADER + "third,3\r\n").encode())
        click(env, x, y)
        box = question(env, screens, "outside-table-question-again.png")
        answer(box, "alt+y", window, env)
        settled_screenshot(os.path.join(screens, "outside-table-reloaded-again.png"), env)

        # KOI8-R chosen in File/Open; changed outside, reloaded in KOI8-R.
        # The encoding first, by its initial (the one entry that starts
        # with K), then the name: keys typed while the name's completer
        # shows its list would go to the list.
        key(env, "ctrl+o")
        window_with_keyboard("Open", env)
        key(env, "alt+e", "k", "alt+n")
        settled_screenshot(os.path.join(screens, "outside-open-koi8.png"), env)
        choose_file("Open", koi8, env)
        window = window_with_keyboard("koi8.txt", env)
        replace(koi8, KOI8_CHANGED)
        box = question(env, screens, "outside-koi8-question.png")
        answer(box, "alt+y", window, env)
        settled_screenshot(os.path.join(screens, "outside-koi8-reloaded.png"), env)
        # The first line in capitals (Ctrl+Shift+U), saved: read and written
        # as KOI8-R ("мир" read as ANSI would stay "НЙТ").
        key(env, "ctrl+Home", "shift+End", "ctrl+shift+u")
        wait_for(lambda: shown("koi8.txt\\*", env), "Uppercase did not mark the document modified")
        key(env, "ctrl+s")
        file_holds(koi8, "МИР\nПривет\n".encode("koi8_r"), "the capitals were not saved in KOI8-R")
        settled_screenshot(os.path.join(screens, "outside-koi8-saved.png"), env)
        leave(process, window, env)
    finally:
        end_session(process, server)
    print("outside changes asked about and kept as the user said; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
