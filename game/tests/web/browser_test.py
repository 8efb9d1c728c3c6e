#!/usr/bin/env python3
"""The browser build, played in Debian's headless Chromium over its DevTools protocol.

    browser_test.py --site build/web/site --game build/dev/game/lumbrix [--out DIR]

Serves the page on 127.0.0.1 and starts the local promotion server on its default port
(run it in a private network namespace beside other test servers). Checks, in one
browser profile: a script named in the page's address gives the same log as the native
headless run of that script; the home screen's pixels match the native offscreen
rendering; the tutorial is won by a touch drag on the canvas, and the page's recording of it
downloads and replays natively as recorded; the progress is still there after a reload, and
after a link whose parameters name the saved game; the more-games dialog fills from the local
server; a browser without WebGL
draws the home screen in software. Screenshots are left in
--out. Exit code 0 when every check passes.
"""

import argparse
import functools
import http.server
import json
import os
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
WIDTH, HEIGHT = 960, 540
EPOCH = "1767225600"
# The tutorial's pens as laid out on a 960 x 540 view, in design units (y up).
PLAYER_PEN = (230, 241)
ENEMY_PEN = (645, 250)


def decode_png(data):
    """Width, height and RGB rows of an 8-bit RGB or RGBA PNG (what Chromium and SDL write)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, width, height, kind = 8, b"", 0, 0, 0
    while at < len(data):
        length, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if tag == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and kind in (2, 6) and interlace == 0, "unsupported PNG"
        elif tag == b"IDAT":
            idat += body
        at += 12 + length
    bpp = 3 if kind == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        prev = line
        rows.append(bytes(v for i, v in enumerate(line) if i % bpp < 3))
    return width, height, rows


def compare_pictures(a, b):
    """Share of pixels whose channels all lie within 48 levels, and the mean difference."""
    wa, ha, ra = a
    wb, hb, rb = b
    assert (wa, ha) == (wb, hb), f"sizes differ: {wa}x{ha} and {wb}x{hb}"
    close = total = 0
    diff = 0
    for row_a, row_b in zip(ra, rb):
        for x in range(0, len(row_a), 3):
            d = max(abs(row_a[x] - row_b[x]), abs(row_a[x + 1] - row_b[x + 1]),
                    abs(row_a[x + 2] - row_b[x + 2]))
            diff += d
            close += d <= 48
            total += 1
    return close / total, diff / total


class Site:
    """The page's folder, and this test's scripts under /tests/, on 127.0.0.1."""

    def __init__(self, site, scripts):
        class Handler(http.server.SimpleHTTPRequestHandler):
            def translate_path(self, path):
                clean = path.split("?", 1)[0]
                if clean.startswith("/tests/"):
                    return os.path.join(scripts, os.path.basename(clean))
                return os.path.join(site, clean.lstrip("/") or "index.html")

            def log_message(self, *args):
                pass

        Handler.extensions_map[".wasm"] = "application/wasm"
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def run_native(game, work, script_lines, size=(WIDTH, HEIGHT)):
    """The native headless run of a script in a fresh data folder: (log text, folder)."""
    run = tempfile.mkdtemp(prefix="native-", dir=work)
    with open(os.path.join(run, "script.txt"), "w") as f:
        f.write("\n".join(script_lines) + "\n")
    subprocess.run([game, "--headless", "--epoch", EPOCH, "--size", f"{size[0]}x{size[1]}",
                    "--script", "script.txt", "--data-dir", "data", "--log", "log.txt"],
                   cwd=run, check=True, timeout=120, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(os.path.join(run, "log.txt")) as f:
        return f.read(), run


class Checks:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="lumbrix-web-test-")
        self.scripts = os.path.join(self.work, "scripts")
        os.makedirs(self.scripts)
        os.makedirs(args.out, exist_ok=True)
        self.failed = []

    def check(self, name, fn):
        start = time.time()
        try:
            fn()
            print(f"ok   {name} ({time.time() - start:.1f} s)", flush=True)
        except Exception:  # a failed check is reported, the others still run
            self.failed.append(name)
            print(f"FAIL {name}\n{traceback.format_exc()}", flush=True)

    # --- page helpers ---------------------------------------------------------------------

    def open_page(self, query=""):
        self.browser.console.clear()
        self.browser.navigate(self.site.url + "index.html" + query)
        self.browser.wait_for("typeof Module !== 'undefined' && Module.calledRun === true",
                              what="the game to start")

    def open_home(self, settle):
        """A fresh page with a trace, once its home screen plays the menu music."""
        self.open_page("?trace")
        self.wait_trace("audio playMusic snd/bg0.mp3")
        time.sleep(settle)

    def open_more_games(self):
        # The more-games badge swings at the right edge, halfway up.
        self.open_home(0.5)
        self.click(self.pixel((WIDTH - 60, HEIGHT / 2)))

    def click(self, point):
        self.browser.mouse("mouseMoved", *point)
        self.browser.mouse("mousePressed", *point)
        self.browser.mouse("mouseReleased", *point)

    def wait_log(self, text, timeout=30.0):
        deadline = time.time() + timeout
        while not any(text in line for line in self.browser.console):
            if time.time() > deadline:
                raise TimeoutError(f"no log line with {text!r}; console tail: "
                                   f"{self.browser.console[-20:]}; errors: {self.browser.errors}")
            self.browser.evaluate("1")  # lets console events in
            time.sleep(0.1)

    def trace(self):
        return self.browser.evaluate(
            "FS.analyzePath('/trace.txt').exists ? FS.readFile('/trace.txt', {encoding: 'utf8'}) : ''")

    def wait_trace(self, text, timeout=30.0):
        deadline = time.time() + timeout
        while text not in self.trace():
            if time.time() > deadline:
                raise TimeoutError(f"no trace line with {text!r}; trace: {self.trace()[-800:]}")
            time.sleep(0.1)

    @staticmethod
    def where(node, tag):
        """Design position of the node with the tag in a scene dump."""
        if node["tag"] == tag:
            return node["x"], node["y"]
        for child in node["children"]:
            found = Checks.where(child, tag)
            if found:
                return found
        return None

    @staticmethod
    def pixel(design):
        """Canvas pixel of a design point (y up) on the 960 x 540 page."""
        return design[0], HEIGHT - design[1]

    def shot(self, name):
        data = self.browser.screenshot_png()
        with open(os.path.join(self.args.out, name), "wb") as f:
            f.write(data)
        return data

    # --- the checks -----------------------------------------------------------------------

    def script_gives_native_log(self):
        lines = ["wait 1", "tap #101", "wait 1.5",
                 f"drag {PLAYER_PEN[0]} {PLAYER_PEN[1]} {ENEMY_PEN[0]} {ENEMY_PEN[1]}", "wait 5",
                 f"drag {PLAYER_PEN[0]} {PLAYER_PEN[1]} {ENEMY_PEN[0]} {ENEMY_PEN[1]}", "wait 5",
                 f"drag {PLAYER_PEN[0]} {PLAYER_PEN[1]} {ENEMY_PEN[0]} {ENEMY_PEN[1]}", "wait 5",
                 "key back", "wait 1"]
        native, _ = run_native(self.args.game, self.work, lines)
        with open(os.path.join(self.scripts, "tutorial.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        self.open_page(f"?script=tests/tutorial.txt&epoch={EPOCH}")
        self.browser.wait_for("Module.lumbrixExitCode !== undefined", timeout=90,
                              what="the script to end")
        code = self.browser.evaluate("Module.lumbrixExitCode")
        page = self.browser.evaluate("FS.readFile('/lumbrix.log', {encoding: 'utf8'})")
        with open(os.path.join(self.args.out, "script-page.log"), "w") as f:
            f.write(page)
        with open(os.path.join(self.args.out, "script-native.log"), "w") as f:
            f.write(native)
        assert code == 0, f"the script ended with {code}"
        assert page == native, "the page's log differs from the native run's (see script-*.log)"

    def native_home(self, width):
        """The native offscreen home screen at width x 540, and the folder of its run."""
        lines = ["wait 1", "shot home.png", "dump home.json"]
        _, run = run_native(self.args.game, self.work, lines, (width, HEIGHT))
        with open(os.path.join(run, "home.png"), "rb") as f:
            return decode_png(f.read()), run

    def matches_native(self, native, name, what):
        page = decode_png(self.shot(name))
        close, mean = compare_pictures(page, native)
        print(f"     {what} against the native one: {close:.1%} of pixels close, "
              f"mean difference {mean:.2f}")
        # Same picture, maybe another rasteriser (WebGL against SDL's software renderer), and
        # the swinging more-games button at another angle.
        assert close >= 0.97 and mean <= 6, f"{what} differs from the native one"

    def home_screen_pixels(self):
        # 2:1 and 4:3 windows first: the visible area follows the window's shape; the 16:9
        # page stays open for the next check.
        for width in (1080, 720, WIDTH):
            native, run = self.native_home(width)
            self.browser.send("Emulation.setDeviceMetricsOverride", width=width, height=HEIGHT,
                              deviceScaleFactor=1, mobile=False)
            self.open_home(1.0)
            self.matches_native(native, f"home-{width}x{HEIGHT}.png",
                                f"home screen at {width}x{HEIGHT}")
        with open(os.path.join(run, "home.json")) as f:
            self.home = json.load(f)

    def home_screen_without_webgl(self):
        # A browser without WebGL: the page draws with SDL's software renderer into a 2D canvas.
        native, _ = self.native_home(WIDTH)
        with_webgl = self.browser
        self.browser = cdp.Browser(WIDTH, HEIGHT, ("--disable-webgl", "--disable-3d-apis"))
        try:
            self.browser.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
                              deviceScaleFactor=1, mobile=False)
            self.open_home(1.0)
            self.wait_log("drawing in software")
            self.matches_native(native, "home-without-webgl.png", "home screen without WebGL")
        finally:
            self.browser.close()
            self.browser = with_webgl

    def tutorial_won_by_drag(self):
        # The page of the previous check, on its home screen: Play with the mouse...
        play = self.pixel(self.where(self.home, 101))
        self.click(play)
        self.wait_trace("scene replaced transition=pageturn")
        time.sleep(1.5)
        self.shot("tutorial.png")
        # ...then the finger, from the player's pen to the enemy's, until the pen falls.
        start, end = self.pixel(PLAYER_PEN), self.pixel(ENEMY_PEN)
        for attempt in range(4):
            self.browser.touch("touchStart", *start)
            for i in range(1, 21):
                t = i / 20
                self.browser.touch("touchMove", start[0] + (end[0] - start[0]) * t,
                                   start[1] + (end[1] - start[1]) * t)
                time.sleep(0.016)
            self.browser.touch("touchEnd")
            deadline = time.time() + 5
            while time.time() < deadline and "snd/win.mp3" not in self.trace():
                time.sleep(0.1)
            if "snd/win.mp3" in self.trace():
                break
        self.wait_trace("audio playEffect snd/win.mp3", timeout=1)
        time.sleep(1.5)
        self.shot("victory.png")
        self.browser.wait_for("Module.lumbrixSaved()", timeout=10, what="the progress to be saved")

    def last_battle_downloads_and_replays(self):
        # The page offers the battle just won as a file; the desktop game plays it again.
        downloads = os.path.join(self.work, "downloads")
        os.makedirs(downloads, exist_ok=True)
        self.browser.send("Page.setDownloadBehavior", behavior="allow", downloadPath=downloads)
        rect = self.browser.wait_for(
            "(function () { var a = document.getElementById('lumbrix-last-replay');"
            " if (!a) return null; var r = a.getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()",
            timeout=10, what="the page to offer the last battle")
        self.click(rect)
        path = os.path.join(downloads, "battle-00000001.txt")
        deadline = time.time() + 10
        while not os.path.exists(path):
            if time.time() > deadline:
                raise TimeoutError(f"no download; the folder has {os.listdir(downloads)}")
            time.sleep(0.1)
        with open(path) as f:
            lines = f.read().splitlines()
        assert f"pixels {WIDTH}x{HEIGHT}" in lines, lines[:8]
        assert lines[-1].startswith("end won "), lines[-1]
        replay = subprocess.run([self.args.game, "--headless", "--replay", path],
                                capture_output=True, text=True, timeout=60)
        print(f"     {lines[-1]}: {replay.stdout.strip()}")
        assert replay.returncode == 0, f"the native replay: {replay.stdout}{replay.stderr}"
        assert replay.stdout.endswith("as recorded\n"), replay.stdout

    def progress_after_reload(self):
        # The store's own reading of what the reloaded page finds in IndexedDB.
        self.open_page("?print-settings")
        self.wait_log("data_lvl=")
        settings = dict(line.split("=", 1) for line in self.browser.console if "=" in line)
        assert settings.get("data_lvl") == "1", f"progress after reload: {settings}"
        # And the file itself, read back as a SQLite database.
        data = bytes(self.browser.evaluate("Array.from(FS.readFile('/data/settings.sqlite'))"))
        path = os.path.join(self.work, "page-settings.sqlite")
        with open(path, "wb") as f:
            f.write(data)
        with sqlite3.connect(path) as db:
            (value,) = db.execute("SELECT value FROM settings WHERE key = 'data_lvl'").fetchone()
        assert value == 1, f"data_lvl in the page's file: {value}"

    def address_names_no_file(self):
        # Any site can link a player to the page: the parameters that would name a file or a
        # folder are not taken, and the saved game is still there afterwards.
        for query, ignored in (("?log=/data/settings.sqlite&trace=/data/settings.sqlite-wal",
                                ("log",)),
                               ("?data-dir=/elsewhere&assets=/data&host=/data/settings.sqlite",
                                ("data-dir", "assets", "host"))):
            self.open_page(query)
            time.sleep(1.5)  # the home screen's first frames, and their log lines
            self.browser.wait_for("Module.lumbrixSaved()", timeout=10,
                                  what="the data folder to be kept")
            for name in ignored:
                self.wait_log(f"lumbrix: the page takes no ?{name} ", timeout=1)
        self.open_page("?print-settings")
        self.wait_log("data_lvl=")
        settings = dict(line.split("=", 1) for line in self.browser.console if "=" in line)
        assert settings.get("data_lvl") == "1", f"progress after the links: {settings}"

    def more_games_filled(self):
        self.open_more_games()
        self.wait_log("getNetAppResponse end")
        # Twenty records, then their icons, each saved to the data folder and shown.
        deadline = time.time() + 30
        while sum("onDownloadCompleted.size=" in line for line in self.browser.console) < 10:
            if time.time() > deadline:
                raise TimeoutError(f"icons did not arrive: {self.browser.console[-20:]}")
            self.browser.evaluate("1")
            time.sleep(0.2)
        sizes = [int(line.rsplit("=", 1)[1]) for line in self.browser.console
                 if "onDownloadCompleted.size=" in line]
        assert all(s >= 5000 for s in sizes), f"icon sizes {sizes}"
        assert any("UIDating oba->size:20" in line for line in self.browser.console)
        time.sleep(1.0)
        self.shot("more-games.png")

    def more_games_without_server(self):
        # The browser's fetch failing (nobody listening) is a failed reply like libcurl's:
        # one line, and the dialog keeps its built-in icons.
        self.promo.terminate()
        self.promo.wait()
        self.open_more_games()
        self.wait_log("----- -getNetAppResponse data isnull return!")
        self.wait_trace("http reply tag=getHttp_handshake code=0 ok=0 bytes=0")
        self.shot("more-games-offline.png")

    def back_key_and_hidden_tab(self):
        # Escape is the back key: the level groups go back home.
        self.open_home(0.3)
        groups = self.pixel(self.where(self.home, 102))
        self.click(groups)
        self.wait_trace("scene replaced transition=pageturn duration=0.80 backward=0")
        time.sleep(1.0)  # the page turn takes input once it has run
        self.browser.key("keyDown", "Escape", "Escape", 27)
        self.browser.key("keyUp", "Escape", "Escape", 27)
        self.wait_trace("scene replaced transition=pageturn duration=0.80 backward=1")
        # A hidden tab is the app in the background, the tab shown again its return: the
        # page's own visibility event, with the state it reports.
        visibility = ("Object.defineProperty(document, 'hidden', {{configurable: true, get: () => {0}}});"
                      "Object.defineProperty(document, 'visibilityState', {{configurable: true,"
                      " get: () => '{1}'}});"
                      "document.dispatchEvent(new Event('visibilitychange')); true")
        self.browser.evaluate(visibility.format("true", "hidden"))
        self.wait_trace("audio pauseMusic")
        self.wait_log("GameData::ControlSound  0")
        self.browser.evaluate(visibility.format("false", "visible"))
        self.wait_trace("audio resumeMusic")
        self.wait_log("GameData::ControlSound  1")

    def run(self):
        self.site = Site(self.args.site, self.scripts)
        self.promo = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "tools/promo-server/promo_server.py"), "--quiet"],
            stdout=subprocess.PIPE)
        self.promo.stdout.readline()  # listening
        self.browser = cdp.Browser(WIDTH, HEIGHT)
        try:
            self.browser.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
                              deviceScaleFactor=1, mobile=False)
            self.browser.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
            self.check("a script in the page's address gives the native run's log",
                       self.script_gives_native_log)
            # A script's run keeps nothing: the player's checks start from a first launch.
            self.check("home screen pixels", self.home_screen_pixels)
            self.check("tutorial won by a drag", self.tutorial_won_by_drag)
            self.check("the last battle downloads from the page and replays natively",
                       self.last_battle_downloads_and_replays)
            self.check("progress still there after a reload", self.progress_after_reload)
            self.check("a link naming files leaves the saved game alone",
                       self.address_names_no_file)
            self.check("more-games dialog filled from the local server", self.more_games_filled)
            self.check("Escape is the back key; a hidden tab is the background",
                       self.back_key_and_hidden_tab)
            self.check("more-games dialog with no server keeps its own icons",
                       self.more_games_without_server)
            self.check("home screen without WebGL", self.home_screen_without_webgl)
        finally:
            self.browser.close()
            if self.promo.poll() is None:
                self.promo.terminate()
                self.promo.wait()
            self.site.close()
        return 1 if self.failed else 0


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--site", default=os.path.join(ROOT, "build/web/site"))
    p.add_argument("--game", default=os.path.join(ROOT, "build/dev/game/lumbrix"))
    p.add_argument("--out", default=os.path.join(ROOT, "build/web/browser-test"))
    args = p.parse_args()
    # The native runs start in folders of their own.
    args.site, args.game, args.out = map(os.path.abspath, (args.site, args.game, args.out))
    return Checks(args).run()


if __name__ == "__main__":
    sys.exit(main())
