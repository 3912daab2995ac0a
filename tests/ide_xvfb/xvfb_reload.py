#!/usr/bin/env python3
"""Runs `Velix file.hop` under Xvfb as a user would: another program changes
the file, the environment offers to reload it and shows the new text after
Yes; then File/Save As with another encoding chosen in the dialog writes the
file in that encoding. Screenshots go to the folder given as the second
argument."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_modes import run, screenshot, wait_for_window  # noqa: E402
from xvfb_session import end_session, focus, key, leave, start_session  # noqa: E402

OLD_TEXT = "MAIN PART old\nEND\n"
NEW_TEXT = "MAIN PART changed_outside\n  VARIABLE x\nEND\n"


def wait_for_file(path, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if os.path.isfile(path) and os.path.getsize(path) > 0:
            time.sleep(0.3)
            return
        time.sleep(0.2)
    raise AssertionError("%s was not written" % path)


def main():
    program, screens = sys.argv[1], sys.argv[2]
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-files-")
    source = os.path.join(work, "file.hop")
    saved = os.path.join(work, "saved-utf16.hop")
    with open(source, "w", newline="") as text:
        text.write(OLD_TEXT)
    process = subprocess.Popen([program, source], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        window = wait_for_window("file.hop", env, 90)
        focus(window, env)
        screenshot(os.path.join(screens, "reload-before.png"), env)

        # Another program writes the file: written elsewhere, renamed over it.
        with open(source + ".tmp", "w", newline="") as text:
            text.write(NEW_TEXT)
        os.replace(source + ".tmp", source)
        wait_for_window("^Velix$", env)
        time.sleep(0.5)
        screenshot(os.path.join(screens, "reload-question.png"), env)
        key(env, "alt+y")
        time.sleep(0.5)
        screenshot(os.path.join(screens, "reload-after.png"), env)

        # File, Save As...: the name, then UTF-16 in the encoding list (from
        # "Auto" at the top six entries down), then Save.
        focus(window, env)
        key(env, "alt+f")
        key(env, "a")
        wait_for_window("Save As", env)
        time.sleep(0.5)
        key(env, "ctrl+a")
        run(["xdotool", "type", "--delay", "30", saved], env)
        key(env, "alt+e")
        key(env, "Home", "Down", "Down", "Down", "Down", "Down", "Down")
        screenshot(os.path.join(screens, "save-as-dialog.png"), env)
        key(env, "Return")
        wait_for_file(saved)
        screenshot(os.path.join(screens, "saved.png"), env)
        with open(saved, "rb") as written:
            data = written.read()
        assert data[:2] == b"\xff\xfe", "no UTF-16 byte-order mark: %r" % data[:16]
        text = data[2:].decode("utf-16-le")
        assert text.replace("\r\n", "\n") == NEW_TEXT, "saved text %r" % text
        leave(process, window, env)
    finally:
        end_session(process, server)
    print("reload and Save As passed; screenshots in", screens)


if __name__ == "__main__":
    main()
