"""What the scripts that drive the environment under Xvfb share: the virtual
X server, the environment variables that keep the program's settings and
runtime files in fresh folders, keys typed into the focused window, and
screenshots.

Every wait is for something the screen shows or the program writes, never for
a stretch of time: a busy machine makes the program slower, not the test
wrong. The ceilings of the waits only end a hang (tests/support/machine.py).
"""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))

from machine import ceiling  # noqa: E402
import xshot  # noqa: E402

# Every temporary file of a scenario, and of the programs it starts, goes
# into one folder that is removed when the scenario ends: a suite run leaves
# nothing behind in the system's temporary folder.
_SCRATCH = tempfile.mkdtemp(prefix="velix-xvfb-")
tempfile.tempdir = _SCRATCH
os.environ["TMPDIR"] = _SCRATCH
atexit.register(shutil.rmtree, _SCRATCH, ignore_errors=True)

WAIT = ceiling(300)
POLL = 0.2
# Pixels that may change between two pictures of a screen at rest: a
# blinking caret.
CARET_PIXELS = 64


def run(args, env, check=True):
    return subprocess.run(args, env=env, check=check, capture_output=True, text=True)


def start_xvfb(size="1280x900"):
    """Starts a virtual X server on a free display; returns (process, ":N")."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    server.display = ":" + number.decode().strip()
    return server, server.display


def program_environment(env):
    """env with fresh folders for the program's settings and runtime files."""
    config = tempfile.mkdtemp(prefix="velix-config-")
    runtime = tempfile.mkdtemp(prefix="velix-run-")
    os.chmod(runtime, 0o700)
    return dict(env, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(config, "data"),
                QT_QPA_PLATFORM="xcb")


def start_session(screens, size="1280x900", scale=None):
    """Makes the screenshot folder and starts Xvfb of that size; returns the
    server process and the environment to run the program in, at the scale
    given (a factor such as "1.5") or the desktop's own."""
    os.makedirs(screens, exist_ok=True)
    server, display = start_xvfb(size)
    env = dict(os.environ, DISPLAY=display, LSAN_OPTIONS="suppressions=" + os.path.join(HERE, "lsan.supp"))
    if scale:
        env["QT_SCALE_FACTOR"] = scale
    return server, program_environment(env)


def window_geometry(window, env):
    """(x, y, width, height) of a window on the screen."""
    fields = dict(line.split("=", 1) for line in
                  run(["xdotool", "getwindowgeometry", "--shell", window], env).stdout.split())
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


class DisplayLost(Exception):
    """The program could not connect to its virtual X server."""


# The programs started and not yet told to end: every wait checks that they
# still run, so that a program that ended early fails the test at once.
RUNNING = []


# The main window's place and size in the scenarios that click at fixed
# points (where a bare X server puts a 1024x768 window); None lets the
# program choose its own first size.
FIXED_WINDOW = "1024x768+0+20"


def start_program(args, env, window=FIXED_WINDOW):
    """Starts the program with its output going to a file: a pipe that no
    one reads would stop the program once full."""
    if window:
        args = [args[0], "-qwindowgeometry", window] + list(args[1:])
    with tempfile.NamedTemporaryFile(prefix="velix-output-", suffix=".txt", delete=False) as log:
        process = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    process.log_path = log.name
    RUNNING.append(process)
    return process


def check_running():
    """Raises when a started program has ended before it was told to."""
    for process in list(RUNNING):
        if process.poll() is None:
            continue
        RUNNING.remove(process)
        output = program_output(process)
        if "could not connect to display" in output:
            raise DisplayLost(output)
        raise AssertionError("the program ended with %d before the test was done:\n%s"
                             % (process.returncode, output[-3000:]))


def with_fresh_display(check, attempts=3):
    """Runs check(), again on a new X server when the program could not
    connect to its own: many virtual servers starting and ending on a busy
    machine now and then take one another's display."""
    for attempt in range(1, attempts + 1):
        try:
            return check()
        except DisplayLost as lost:
            if attempt == attempts:
                raise AssertionError("the program could not connect to its display %d times:\n%s"
                                     % (attempts, str(lost)[-2000:]))
            print("The program could not connect to its display; again on a new one.")


def program_output(process):
    """What the program printed so far."""
    with open(process.log_path, errors="replace") as log:
        return log.read()


def wait_for(condition, what, seconds=WAIT):
    """Polls condition until it gives a true value, which it answers; raises
    AssertionError with what after the ceiling."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        check_running()
        if time.monotonic() > deadline:
            raise AssertionError(what)
        time.sleep(POLL)


def read_bytes(path):
    with open(path, "rb") as data:
        return data.read()


def file_holds(path, content, what):
    """Waits until the file holds exactly these bytes; the error names what
    it holds instead."""
    try:
        wait_for(lambda: os.path.isfile(path) and read_bytes(path) == content, what)
    except AssertionError:
        held = read_bytes(path) if os.path.isfile(path) else None
        raise AssertionError("%s: the file holds %r, not %r" % (what, held, content))


def shown(name, env):
    """The id of the first visible window whose name matches the expression, or None."""
    ids = run(["xdotool", "search", "--onlyvisible", "--name", name], env, check=False).stdout.split()
    return ids[0] if ids else None


def wait_for_window(name, env):
    """The id of the first visible window whose name matches the expression."""
    return wait_for(lambda: shown(name, env), "no window named %r" % name)


def wait_until_closed(window, env):
    """Waits until the window is no longer shown."""
    def closed():
        shown = run(["xdotool", "search", "--onlyvisible", "--name", "."], env, check=False).stdout.split()
        return window not in shown
    wait_for(closed, "window %s did not close" % window)


def focused_window(env):
    return run(["xdotool", "getwindowfocus"], env, check=False).stdout.strip()


def focus(window, env):
    """Gives the window the keyboard and waits until the X server says it has
    it. Without a window manager the main window gets the keyboard back only
    when asked, after a dialog closed."""
    # No window manager runs on these servers, so there is no activation to
    # ask for; one xdotool sets the focus and reads it back, as each start
    # costs more than its steps.
    answer = run(["xdotool", "windowfocus", "--sync", window, "getwindowfocus"], env, check=False).stdout.split()
    if answer[-1:] == [window]:
        return
    wait_for(lambda: focused_window(env) == window, "window %s did not get the keyboard" % window)


def window_with_keyboard(name, env):
    """Waits for the window named so, gives it the keyboard, answers its id:
    keys typed before a dialog has the keyboard would go to the window it
    blocks, which drops them."""
    window = wait_for_window(name, env)
    focus(window, env)
    return window


def press_until(env, keys, condition, what):
    """Presses the keys until condition holds: for a command that does
    nothing until the program has taken in what a job in the background
    found. Another press only follows a while after the last; the ceiling
    ends a hang."""
    deadline = time.monotonic() + WAIT
    while True:
        key(env, *keys)
        try:
            return wait_for(condition, what, seconds=ceiling(5))
        except AssertionError:
            if time.monotonic() > deadline:
                raise


def child_running(pid, name):
    """Whether the process pid has a child process of that name."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read()
        except OSError:
            continue
        command = fields[fields.index("(") + 1:fields.rindex(")")]
        parent = int(fields[fields.rindex(")") + 2:].split()[1])
        if parent == pid and command == name:
            return True
    return False


def key(env, *keys):
    run(["xdotool", "key", "--delay", "80"] + list(keys), env)


def type_text(env, text):
    run(["xdotool", "type", "--delay", "30", text], env)


def type_path(env, path):
    """Types a path into a field that completes file names: the name first,
    then its folders before it. The whole text then never begins like an
    entry of a folder, so the completer's popup, which can swallow keys typed
    while it opens, never shows."""
    folder, name = os.path.split(path)
    type_text(env, name)
    key(env, "Home")
    type_text(env, folder + "/")


# Screenshots are read and compared in this process (xshot), a fifth of the
# CPU time of ImageMagick's programs, which are started only for pictures
# of another kind.
def screenshot(path, env):
    if not xshot.take(path, env.get("DISPLAY")):
        run(["import", "-window", "root", path], env)


def differing_pixels(a, b, env):
    counted = xshot.differing(a, b)
    if counted is not None:
        return counted
    result = run(["compare", "-metric", "AE", a, b, "null:"], env, check=False)
    return int(float(result.stderr.split()[0]))


def count_colour(path, colour, env, box=None):
    """The number of pixels of exactly this colour in the picture, or in its
    box (x, y, width, height)."""
    rgb = xshot.parse_colour(colour)
    counted = xshot.colour_count(path, rgb, box) if rgb else None
    if counted is not None:
        return counted
    crop = ["-crop", "%dx%d+%d+%d" % (box[2], box[3], box[0], box[1]), "+repage"] if box else []
    result = run(["convert", path] + crop + ["-fill", "black", "+opaque", colour, "-fill", "white", "-opaque", colour,
                  "-format", "%[fx:mean*w*h]", "info:"], env)
    return int(round(float(result.stdout)))


def settled_screenshot(path, env):
    """A screenshot once the screen has come to rest: two pictures in a row
    differ by no more than a caret."""
    previous = path + ".previous.png"
    screenshot(previous, env)

    def settled():
        screenshot(path, env)
        if differing_pixels(previous, path, env) <= CARET_PIXELS:
            return True
        os.replace(path, previous)
        return False
    try:
        wait_for(settled, "the screen did not come to rest for %s" % os.path.basename(path))
    finally:
        if os.path.exists(previous):
            os.remove(previous)


def screenshot_when(path, env, condition, what):
    """Takes screenshots until condition(path) holds; raises AssertionError
    with what after the ceiling."""
    def shown():
        screenshot(path, env)
        return condition(path)
    wait_for(shown, what)


def wait_for_exit(process, what):
    """The exit code of a program that has been told to end."""
    if process in RUNNING:
        RUNNING.remove(process)
    try:
        return process.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        raise AssertionError("%s did not end" % what)


def stop_program(process):
    """Ends the program when it still runs: the test stopped half-way, and
    what the program's threads were doing and what it printed go to the
    test's output."""
    if process in RUNNING:
        RUNNING.remove(process)
    if process.poll() is not None:
        return
    if shutil.which("gdb"):
        stacks = subprocess.run(["gdb", "-batch", "-p", str(process.pid), "-ex", "thread apply all bt 20"],
                                capture_output=True, text=True, errors="replace").stdout
        print("The program still ran; its threads:\n" + stacks[-6000:])
    process.kill()
    process.wait()
    print("The program printed:\n" + program_output(process)[-3000:])


def leave(process, window, env):
    """File/Exit from the keyboard; the program must end with exit code 0."""
    focus(window, env)
    key(env, "alt+f", "x")
    code = wait_for_exit(process, "Velix")
    assert code == 0, "Velix ended with %d\n%s" % (code, program_output(process))


def end_session(process, server):
    """Ends the program when it still runs (stop_program), then the X server."""
    stop_program(process)
    # The screenshots' link to the server goes first: a later server may
    # take the same display number, and a dead link would end this process.
    xshot.forget(server.display)
    server.terminate()
    server.wait()
