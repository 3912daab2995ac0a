#!/usr/bin/env python3
"""Runs Velix and VelixAnalysis under Xvfb as a user would: the window shows,
Alt+F opens the File menu, Velix opens the file named on its command line,
File/Exit from the keyboard ends the process with exit code 0 and writes
velix.ini. Screenshots go to the folder given as the second argument."""
import os
import subprocess
import sys
import tempfile
import time


def run(args, env, check=True):
    return subprocess.run(args, env=env, check=check, capture_output=True, text=True)


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def wait_for_window(name, env, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = run(["xdotool", "search", "--onlyvisible", "--name", name], env, check=False)
        ids = found.stdout.split()
        if ids:
            return ids[0]
        time.sleep(0.2)
    raise AssertionError("no window named %r" % name)


def screenshot(path, env):
    run(["import", "-window", "root", path], env)


def differing_pixels(a, b, env):
    result = run(["compare", "-metric", "AE", a, b, "null:"], env, check=False)
    return int(float(result.stderr.split()[0]))


def check_mode(program, mode, screens, env, file_to_open):
    config = tempfile.mkdtemp(prefix="velix-config-")
    runtime = tempfile.mkdtemp(prefix="velix-run-")
    os.chmod(runtime, 0o700)
    env = dict(env, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(config, "data"),
               QT_QPA_PLATFORM="xcb")
    args = [program] + ([file_to_open] if file_to_open else [])
    process = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        window = wait_for_window("VELIX", env)
        if file_to_open:
            wait_for_window(os.path.basename(file_to_open), env)
        run(["xdotool", "windowactivate", "--sync", window], env, check=False)
        run(["xdotool", "windowfocus", "--sync", window], env, check=False)
        time.sleep(1.0)
        plain = os.path.join(screens, mode + ".png")
        screenshot(plain, env)
        run(["xdotool", "key", "alt+f"], env)
        time.sleep(1.0)
        menu = os.path.join(screens, mode + "-file-menu.png")
        screenshot(menu, env)
        changed = differing_pixels(plain, menu, env)
        assert changed > 2000, "%s: Alt+F opened no menu (%d pixels changed)" % (mode, changed)
        # E&xit of the open File menu.
        run(["xdotool", "key", "x"], env)
        code = process.wait(timeout=30)
        output = process.stdout.read()
        assert code == 0, "%s ended with %d\n%s" % (mode, code, output)
        settings = os.path.join(config, "velix.ini")
        assert os.path.isfile(settings), mode + ": no velix.ini written"
        with open(settings, "rb") as written:
            assert written.read(4) == bytes.fromhex("6FC59800"), mode + ": velix.ini has no magic"
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    program, screens = sys.argv[1], sys.argv[2]
    os.makedirs(screens, exist_ok=True)
    analysis = os.path.join(os.path.dirname(program), "VelixAnalysis")
    server, display = start_xvfb()
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
    env = dict(os.environ, DISPLAY=display, LSAN_OPTIONS="suppressions=" + suppressions)
    env.pop("QT_QPA_PLATFORM", None)
    work = tempfile.mkdtemp(prefix="velix-files-")
    source = os.path.join(work, "model.hop")
    with open(source, "w") as text:
        text.write("MAIN PART relax\n  DOMAIN d = (i = 1 : 10)\n  VARIABLE x ON d\n"
                   "  COMPUTE x(i) = i * 2\n  OUTPUT x\nEND\n")
    try:
        check_mode(program, "development", screens, env, source)
        check_mode(analysis, "analysis", screens, env, None)
    finally:
        server.terminate()
        server.wait()
    print("both modes passed; screenshots in", screens)


if __name__ == "__main__":
    main()
