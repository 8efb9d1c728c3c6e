#!/usr/bin/env python3
"""The Java window under a display of its own: Xvfb (on a free display it picks itself) with
a window manager (openbox), the window program with the Robot driver beside it in its JVM
(WindowTest.java), then what the run left: its exit code, the pages it would have opened, the
settings store.

    window_test.py --java JAVA --classpath CP --library-dir DIR --assets DIR CASE
"""

import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

STORE_PAGE = "https://play.google.com/store/apps/details?id=com.brightfold.pebblepuzzle"


def start_display(env):
    """Xvfb on a display number it chooses (no race with other tests), and its number."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x720x24",
                             "-nolisten", "tcp"], pass_fds=(write,), env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    if not number:
        sys.exit("FAIL: Xvfb did not start")
    return xvfb, ":" + number


def start_window_manager(env, work):
    """openbox on the test's display. Several window tests start one at the same moment, and
    one has been seen to exit at once then: each gets folders of its own rather than a shared
    home's, and one that exits early is started again, twice at most."""
    env = dict(env)
    for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
        env[name] = os.path.join(work, "wm", name.lower())
        os.makedirs(env[name], exist_ok=True)
    # A window mapped before the window manager runs stays unmanaged (and cannot be
    # minimised): wait until it has announced itself on the root window. A busy small machine
    # (the sanitizer builds' tests beside it) can take many seconds.
    deadline = time.monotonic() + 60
    for _ in range(3):
        wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        while time.monotonic() < deadline and wm.poll() is None:
            probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                   capture_output=True, text=True)
            if "window id" in probe.stdout:
                return wm
            time.sleep(0.1)
        if wm.poll() is None:
            break  # still running, never announced itself: the deadline passed
    sys.exit("FAIL: the window manager did not start")


def stored(data, key):
    with sqlite3.connect(f"file:{os.path.join(data, 'settings.sqlite')}?mode=ro", uri=True) as db:
        row = db.execute("SELECT value FROM settings WHERE key = ?", (key,)).fetchone()
    return row[0] if row else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--java", required=True)
    parser.add_argument("--classpath", required=True)
    parser.add_argument("--library-dir", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("case", choices=["tutorial", "exit", "links", "minimise"])
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="lumbrix-window-")
    data = os.path.join(work, "data")
    links = os.path.join(work, "links.txt")
    # A sanitizer runtime preloaded for the JVM (the asan presets) is not the X tools'.
    java_env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    java_env.pop("SDL_VIDEODRIVER", None) # the window's own
    tools_env = dict(java_env)
    tools_env.pop("LD_PRELOAD", None)
    xvfb, display = start_display(tools_env)
    java_env["DISPLAY"] = tools_env["DISPLAY"] = display
    wm = start_window_manager(tools_env, work)
    failures = []
    try:
        run = subprocess.run(
            [args.java, f"-Djava.library.path={args.library_dir}",
             f"-Dlumbrix.assets={args.assets}", f"-Dlumbrix.host.links={links}",
             "-cp", args.classpath, "com.tarvolen.lumbrix.hosttest.WindowTest", args.case,
             "--data-dir", data],
            env=java_env, capture_output=True, text=True, timeout=540)
        sys.stdout.write(run.stdout)
        sys.stdout.write(run.stderr)
        if run.returncode != 0:
            failures.append(f"the program ended with {run.returncode}")
        log = open(os.path.join(data, "log.txt"), encoding="latin-1").read().splitlines()
        if "EngineBridge.nativeStop: the engine stopped" not in log:
            failures.append("the engine was not stopped before the end")
        opened = open(links).read().splitlines() if os.path.exists(links) else []
        if args.case == "tutorial" and stored(data, "data_lvl") != 1:
            failures.append(f"data_lvl after the tutorial is {stored(data, 'data_lvl')}, not 1")
        if args.case == "exit" and log.count('host: asking "Leave Lumbrix?"') != 2:
            failures.append("the question was not asked twice")
        if args.case == "links":
            notice = "file://" + os.path.join(os.path.abspath(args.assets), "notice",
                                              "privacy.html")
            if opened != [notice, STORE_PAGE]:
                failures.append(f"the pages handed over: {opened}")
        elif opened:
            failures.append(f"pages handed over: {opened}")
        if failures:
            print("--- the game's log ---")
            print("\n".join(log[-60:]))
    finally:
        wm.terminate()
        xvfb.terminate()
        wm.wait()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    if failures:
        sys.exit(1)
    print("PASS " + args.case)


if __name__ == "__main__":
    main()
