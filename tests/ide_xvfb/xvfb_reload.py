#!/usr/bin/env python3
"""Runs `Velix file.hop` under Xvfb as a user would: another program changes
the file, the environment offers to reload it and shows the new text after
Yes; then File/Save As with another encoding chosen in the dialog writes the
file in that encoding. Screenshots go to the folder given as the second
argument."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_session import (end_session, focus, key, leave, settled_screenshot, start_program,  # noqa: E402
                          start_session, type_text, wait_for, wait_until_closed, window_with_keyboard,
                          with_fresh_display)

OLD_TEXT = "MAIN PART old\nEND\n"
NEW_TEXT = "MAIN PART changed_outside\n  VARIABLE x\nEND\n"


def read_when_written(path, wanted_size):
    """The bytes of the file once it holds at least wanted_size of them."""
    def written():
        if os.path.isfile(path) and os.path.getsize(path) >= wanted_size:
            with open(path, "rb") as data:
                return data.read()
        return None
    return wait_for(written, "%s was not written" % path)


def check(program, screens):
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-files-")
    source = os.path.join(work, "file.hop")
    saved = os.path.join(work, "saved-utf16.hop")
    with open(source, "w", newline="") as text:
        text.write(OLD_TEXT)
    process = start_program([program, source], env)
    try:
        window = window_with_keyboard("file.hop", env)
        settled_screenshot(os.path.join(screens, "reload-before.png"), env)

        # Another program writes the file: written elsewhere, renamed over it.
        with open(source + ".tmp", "w", newline="") as text:
            text.write(NEW_TEXT)
        os.replace(source + ".tmp", source)
        question = window_with_keyboard("^Velix$", env)
        settled_screenshot(os.path.join(screens, "reload-question.png"), env)
        key(env, "alt+y")
        wait_until_closed(question, env)
        focus(window, env)
        settled_screenshot(os.path.join(screens, "reload-after.png"), env)

        # File, Save As...: the name, then UTF-16 in the encoding list (from
        # "Auto" at the top six entries down), then Save.
        key(env, "alt+f", "a")
        window_with_keyboard("Save As", env)
        key(env, "ctrl+a")
        type_text(env, saved)
        key(env, "alt+e")
        key(env, "Home", "Down", "Down", "Down", "Down", "Down", "Down")
        settled_screenshot(os.path.join(screens, "save-as-dialog.png"), env)
        key(env, "Return")
        # A byte-order mark and two bytes for each character, CR LF or LF.
        data = read_when_written(saved, 2 + 2 * len(NEW_TEXT))
        settled_screenshot(os.path.join(screens, "saved.png"), env)
        assert data[:2] == b"\xff\xfe", "no UTF-16 byte-order mark: %r" % data[:16]
        text = data[2:].decode("utf-16-le")
        assert text.replace("\r\n", "\n") == NEW_TEXT, "saved text %r" % text
        leave(process, window, env)
    finally:
        end_session(process, server)
    print("reload and Save As passed; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    main()
