#!/usr/bin/env python3
"""The crash report under Xvfb as a user meets it: a copy of the environment
built with the test hooks (the third argument) fails with an access
violation once its window stands; it ends by its signal, and the report
comes up in a dialog of its own, started anew by the failing program: the
banner, the exception line, the registers and the call stack. Its popup
copies the text to the clipboard, and OK ends it. The source the program
had open is left as it was. Screenshots go to the folder given as the
second argument."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_session import (differing_pixels, end_session, key, program_output, run, screenshot_when,  # noqa: E402
                          settled_screenshot, start_program, start_session, wait_for, wait_for_exit,
                          wait_until_closed, window_with_keyboard, with_fresh_display)

SOURCE = b"MAIN PART crash.\nBEGIN\nEND PART.\n"


def clipboard_text(env):
    """The clipboard's text, or None where Python has no Tk to ask with."""
    result = run([sys.executable, "-c", "import tkinter; root = tkinter.Tk(); root.withdraw(); "
                  "print(root.clipboard_get(), end='')"], env, check=False)
    return result.stdout if result.returncode == 0 else None


def geometry(window, env):
    """The window's left, top, width and height on the screen."""
    values = {}
    for line in run(["xdotool", "getwindowgeometry", "--shell", window], env).stdout.split():
        name, _, value = line.partition("=")
        values[name] = int(value) if value.isdigit() else value
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


def check(screens, failing):
    server, env = start_session(screens)
    work = tempfile.mkdtemp(prefix="velix-crash-")
    source = os.path.join(work, "crash.hop")
    with open(source, "wb") as text:
        text.write(SOURCE)
    stamp = os.stat(source).st_mtime_ns
    shown = os.path.join(work, "shown.txt")
    env = dict(env, VELIX_TEST_CRASH="segv", VELIX_TEST_REPORT=shown)
    process = start_program([failing, source], env)
    try:
        code = wait_for_exit(process, "the failing program")
        assert code == -11, "the program ended with %d, not by its access violation\n%s" % (
            code, program_output(process))
        # The report's dialog belongs to the program started anew.
        dialog = window_with_keyboard("^Velix$", env)
        wait_for(lambda: os.path.isfile(shown), "the report was not shown")
        with open(shown, encoding="utf-8") as text:
            report = text.read().replace("\r\n", "\n")
        lines = report.split("\n")
        assert lines[0] == "Internal error! Please, send next report to velix-bugs@example.org", lines[0]
        assert lines[4].startswith("Exception: C0000005 The thread tried to read from or write to"), lines[4]
        assert lines[5] == "Mode: Velix" and lines[7].startswith("RIP:0x") and lines[10] == "Call stack:", report
        assert failing in lines[11], "the first frame is not in the program: " + lines[11]
        picture = os.path.join(screens, "crash-report.png")
        settled_screenshot(picture, env)

        # The popup of the text copies it whole.
        left, top, width, _ = geometry(dialog, env)
        x, y = left + width // 2, top + 150
        run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "3"], env)
        popup = os.path.join(screens, "crash-report-popup.png")
        screenshot_when(popup, env, lambda shot: differing_pixels(picture, shot, env) > 200, "no popup on the report")
        run(["xdotool", "mousemove", "--sync", str(x + 30), str(y + 10), "click", "1"], env)
        copied = clipboard_text(env)
        if copied is None:
            print("No Tk in this Python: the clipboard is not read.")
        else:
            wait_for(lambda: clipboard_text(env).replace("\r\n", "\n") == report, "the report was not copied")

        # OK ends the viewer; the source stayed as it was.
        window_with_keyboard("^Velix$", env)
        key(env, "Return")
        wait_until_closed(dialog, env)
        with open(source, "rb") as text:
            assert text.read() == SOURCE and os.stat(source).st_mtime_ns == stamp, "the source was touched"
    finally:
        end_session(process, server)
    print("the crash report was shown, copied and closed; screenshots in", screens)


def main():
    with_fresh_display(lambda: check(sys.argv[2], sys.argv[3]))


if __name__ == "__main__":
    main()
