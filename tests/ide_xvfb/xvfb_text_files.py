#!/usr/bin/env python3
"""Text files as Linux users keep them, under Xvfb as a person meets them, in
one session:

- a UTF-8 file without a byte-order mark shows its text (and "UTF-8" in the
  status bar); its Cyrillic line put in capitals is saved in UTF-8;
- a copy of a program (a binary file) opens read-only with a warning, and
  no command that could save it changes a byte: typing, Save, Save As, Save
  All, closing; Save A Copy writes the same bytes;
- a new source typed and saved has no byte-order mark and LF line ends (and
  shows "UTF-8" in the status bar);
- a table the format reads without an error, though not in its own written
  form, opens editable without a warning and saves in the written form.

Screenshots go to the folder given as the second argument."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_project import choose_file  # noqa: E402
from xvfb_session import (end_session, file_holds, focus, key, leave, read_bytes, settled_screenshot, shown,  # noqa: E402
                          start_program, start_session, type_text, wait_for, wait_until_closed,
                          window_with_keyboard, with_fresh_display)

UTF8_TEXT = "мир\ncafé\n".encode("utf-8")
FLAGS = " SINGLERESIZE EDITOR SORT FILTER]"
# A table as a person may write it by hand: a header field without
# attributes, a word that is no attribute, text after a number, a missing
# field, an extra one, a number in quotes.
LENIENT_TABLE = (b"Name,Count[INT LEN=80 EDITOR SORT BOLD]\n"
                 b"alpha,12abc\nbeta\ngamma,7,extra\ndelta,\"12\"\n")
# What the environment writes for it once the first name is edited.
LENIENT_SAVED = (b"Name[STRING LEN=100" + FLAGS.encode() + b",Count[INT LEN=80 EDITOR SORT]\r\n"
                 b"edited,12\r\nbeta,\r\ngamma,7\r\ndelta,\r\n")


def no_message_box(env):
    assert not shown("^Velix$", env), "a message box is shown"


def check(program, screens):
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-text-files-")
    utf8 = os.path.join(work, "utf8.txt")
    binary = os.path.join(work, "ls-copy")
    copy = os.path.join(work, "ls-copy-saved")
    new_source = os.path.join(work, "new.hop")
    table = os.path.join(work, "by-hand.tbl")
    with open(utf8, "wb") as data:
        data.write(UTF8_TEXT)
    shutil.copyfile(shutil.which("ls") or "/bin/ls", binary)
    program_bytes = read_bytes(binary)
    with open(table, "wb") as data:
        data.write(LENIENT_TABLE)
    process = start_program([program, utf8], env)
    try:
        # UTF-8 without a mark: its text, and "UTF-8" in the status bar.
        window = window_with_keyboard("utf8.txt", env)
        settled_screenshot(os.path.join(screens, "text-utf8.png"), env)
        no_message_box(env)
        # The first line in capitals (Ctrl+Shift+U), saved: the letters were
        # read, and are written, as UTF-8.
        key(env, "ctrl+Home", "shift+End", "ctrl+shift+u")
        wait_for(lambda: shown("utf8.txt\\*", env), "Uppercase did not mark the document modified")
        key(env, "ctrl+s")
        file_holds(utf8, "МИР\ncafé\n".encode("utf-8"), "the letters were not read and saved as UTF-8")

        # A program's bytes: read-only, with a warning.
        key(env, "ctrl+o")
        choose_file("Open", binary, env)
        box = window_with_keyboard("^Velix$", env)
        settled_screenshot(os.path.join(screens, "text-binary-warning.png"), env)
        key(env, "Return")
        wait_until_closed(box, env)
        window = window_with_keyboard("ls-copy", env)
        settled_screenshot(os.path.join(screens, "text-binary-open.png"), env)
        type_text(env, "typed")
        key(env, "ctrl+s")
        key(env, "alt+f", "a", "Escape", "Escape")  # Save As is disabled
        key(env, "alt+f", "l")                      # Save All
        focus(window, env)
        no_message_box(env)
        key(env, "alt+f", "y")                      # Save A Copy
        choose_file("Save Copy As", copy, env)
        file_holds(copy, program_bytes, "Save A Copy did not write the program's bytes")
        window = window_with_keyboard("ls-copy", env)
        key(env, "alt+f", "c")                      # Close: nothing to ask
        wait_for(lambda: not shown("ls-copy", env), "the binary file's window did not close")
        no_message_box(env)
        assert read_bytes(binary) == program_bytes, "a command changed the binary file"

        # A new source: UTF-8 without a mark, LF line ends.
        focus(window, env)
        key(env, "ctrl+n")
        window = window_with_keyboard("text1", env)
        type_text(env, "x = 1")
        key(env, "Return")
        type_text(env, "end")
        key(env, "ctrl+s")
        choose_file("Save As", new_source, env)
        file_holds(new_source, b"x = 1\nend", "the new source was not written as Linux keeps texts")
        window = window_with_keyboard("new.hop", env)
        settled_screenshot(os.path.join(screens, "text-new-source.png"), env)

        # A table written by hand: editable, no warning, saved in the
        # table's written form.
        key(env, "ctrl+o")
        choose_file("Open", table, env)
        window = window_with_keyboard("by-hand.tbl", env)
        settled_screenshot(os.path.join(screens, "text-table-by-hand.png"), env)
        no_message_box(env)
        key(env, "Down", "Return", "ctrl+a")  # the first name, its editor
        type_text(env, "edited")
        key(env, "Return", "ctrl+s")
        file_holds(table, LENIENT_SAVED, "the table was not saved in its written form")
        settled_screenshot(os.path.join(screens, "text-table-saved.png"), env)
        leave(process, window, env)
    finally:
        end_session(process, server)
    print("UTF-8, binary, new and hand-written files kept as their users expect; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
