"""What the scripts that drive one environment under Xvfb share: the virtual
X server, the environment variables that keep the program's settings and
runtime files in fresh folders, and typing keys into the focused window."""
import os
import tempfile
import time

from xvfb_modes import run, start_xvfb

HERE = os.path.dirname(os.path.abspath(__file__))


def start_session(screens):
    """Makes the screenshot folder and starts Xvfb; returns the server
    process and the environment to run the program in."""
    os.makedirs(screens, exist_ok=True)
    server, display = start_xvfb()
    config = tempfile.mkdtemp(prefix="velix-config-")
    runtime = tempfile.mkdtemp(prefix="velix-run-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, DISPLAY=display, LSAN_OPTIONS="suppressions=" + os.path.join(HERE, "lsan.supp"),
               XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(config, "data"),
               QT_QPA_PLATFORM="xcb")
    return server, env


def key(env, *keys):
    run(["xdotool", "key", "--delay", "80"] + list(keys), env)
    time.sleep(0.4)


def focus(window, env):
    # Without a window manager the main window gets the keyboard back only
    # when asked, after a dialog closed.
    run(["xdotool", "windowactivate", "--sync", window], env, check=False)
    run(["xdotool", "windowfocus", "--sync", window], env, check=False)
    time.sleep(0.8)


def leave(process, window, env):
    """File/Exit from the keyboard; the program must end with exit code 0."""
    focus(window, env)
    key(env, "alt+f")
    key(env, "x")
    code = process.wait(timeout=30)
    assert code == 0, "Velix ended with %d\n%s" % (code, process.stdout.read())


def end_session(process, server):
    """Ends the program when it still runs, then the X server."""
    if process.poll() is None:
        process.kill()
        process.wait()
    server.terminate()
    server.wait()
