#!/usr/bin/env python3
"""The browser build, played in Debian's headless Chromium over its DevTools protocol.

    browser_test.py --site build/web/site --game build/dev/game/lumbrix [--out DIR]

Serves the page on 127.0.0.1 and starts the local promotion server on its default port
(run it in a private network namespace beside other test servers). Checks, in one
browser profile: a script named in the page's address gives the same log as the native
headless run of that script; the home screen's pixels match the native offscreen
rendering, drawn in software where WebGL is SwiftShader and in WebGL when asked; sound
starts on a tap alone; the tutorial is won by a touch drag on the canvas, and the page's
recording of it downloads and replays natively as recorded; the progress is still there
after a reload, after a save refused by a full store (told on the page, then kept by a
retry) and after a link whose parameters name the saved game; options that will not do are
told on the page and the game starts; a 390x844 phone at 3x draws at device pixels, upright
between bars under a hint, turned and resized; every download is counted, the page has its
icon, the log is at the console's debug level, fullscreen comes by F11, Alt+Enter and a
button; leaving asks first and then offers to play again; the privacy notice and an app's
page open in new tabs (recorded: nothing is opened for real); the more-games dialog fills
from the local server; a browser without WebGL draws the home screen in software. It prints
the page's CPU per frame on the idle home screen and in a busy battle beside the native
window's (on an Xvfb of its own). Screenshots are left in
--out. Exit code 0 when every check passes.
"""

import argparse
import base64
import functools
import http.server
import json
import os
import shutil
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
        self.requests = requests = []  # (path, status) of every request answered

        class Handler(http.server.SimpleHTTPRequestHandler):
            def translate_path(self, path):
                clean = path.split("?", 1)[0]
                if clean.startswith("/tests/"):
                    return os.path.join(scripts, os.path.basename(clean))
                return os.path.join(site, clean.lstrip("/") or "index.html")

            def log_message(self, *args):
                pass

            def log_request(self, code="-", size="-"):
                requests.append((self.path, int(code) if str(code).isdigit() else 0))

        class Server(http.server.ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                # A page left while it still loads drops its downloads.
                if not isinstance(sys.exc_info()[1], ConnectionError):
                    super().handle_error(request, client_address)

        Handler.extensions_map[".wasm"] = "application/wasm"
        self.server = Server(("127.0.0.1", 0), Handler)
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


def cpu_ticks(pids):
    """utime + stime of the processes, in clock ticks (those gone meanwhile count nothing)."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def process_tree(root):
    """The process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo += children.get(pid, [])
    return tree


class NativeWindow:
    """The native game in a real window on an X server of its own (Xvfb), for the frame-cost
    figures: CPU of the game process per pass of its window loop, from its --frame-log."""

    def __init__(self, game, work):
        self.game, self.work = game, work
        self.xvfb = None
        if not shutil.which("Xvfb"):
            return
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp",
                                      "-screen", "0", "1280x720x24"], pass_fds=(write,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()

    def cost(self, name, args, warm_up, seconds):
        """Milliseconds of CPU per frame over `seconds` after `warm_up`, or None."""
        if self.xvfb is None:
            return None
        frames = os.path.join(self.work, f"window-{name}.frames")
        env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        game = subprocess.Popen(
            [self.game, "--data-dir", os.path.join(self.work, f"window-{name}"), "--size",
             f"{WIDTH}x{HEIGHT}", "--frame-log", frames, "--epoch", EPOCH] + args,
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(warm_up + seconds)
        game.terminate()  # SDL turns it into a quit, which closes the frame log
        game.wait(timeout=20)
        with open(frames) as f:
            rows = [[int(v) for v in line.split()] for line in f]
        start = rows[0][0] + int(warm_up * 1e9)
        rows = [r for r in rows if r[0] >= start]
        return (rows[-1][1] - rows[0][1]) / 1e6 / max(1, len(rows) - 1)

    def close(self):
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait()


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

    def open_page(self, query="", site=None):
        self.browser.console.clear()
        self.browser.levels.clear()
        self.browser.browser_log.clear()
        self.browser.navigate((site or self.site.url) + "index.html" + query)
        self.browser.wait_for("typeof Module !== 'undefined' && Module.calledRun === true",
                              what="the game to start")

    def open_home(self, settle, query=""):
        """A fresh page with a trace, once its home screen plays the menu music."""
        self.open_page("?trace" + query)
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

    def shot_css(self, name):
        """A screenshot in CSS pixels (on a dense screen, a third of the device's)."""
        metrics = self.browser.send("Page.getLayoutMetrics")["cssVisualViewport"]
        data = base64.b64decode(self.browser.send(
            "Page.captureScreenshot", format="png",
            clip={"x": 0, "y": 0, "width": metrics["clientWidth"],
                  "height": metrics["clientHeight"],
                  "scale": 1 / self.browser.evaluate("devicePixelRatio")})["data"])
        with open(os.path.join(self.args.out, name), "wb") as f:
            f.write(data)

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

    def native_home(self, width, height=HEIGHT):
        """The native offscreen home screen at width x height, and the folder of its run."""
        lines = ["wait 1", "shot home.png", "dump home.json"]
        _, run = run_native(self.args.game, self.work, lines, (width, height))
        with open(os.path.join(run, "home.png"), "rb") as f:
            return decode_png(f.read()), run

    def matches_native(self, native, name, what, rows=slice(None)):
        page = decode_png(self.shot(name))
        page = (page[0], len(page[2][rows]), page[2][rows])
        native = (native[0], len(native[2][rows]), native[2][rows])
        close, mean = compare_pictures(page, native)
        print(f"     {what} against the native one: {close:.1%} of pixels close, "
              f"mean difference {mean:.2f}")
        # Same picture, maybe another rasteriser (WebGL against SDL's software renderer), and
        # the swinging more-games button at another angle.
        assert close >= 0.97 and mean <= 6, f"{what} differs from the native one"

    def home_screen_pixels(self):
        # 2:1 and 4:3 windows first: the visible area follows the window's shape; the 16:9
        # page stays open for the next check. WebGL here is SwiftShader, a rasteriser on the
        # processor: the page picks software by itself, and WebGL only when asked.
        for width, renderer in ((1080, "software"), (720, "gl"), (WIDTH, "software")):
            native, run = self.native_home(width)
            self.browser.send("Emulation.setDeviceMetricsOverride", width=width, height=HEIGHT,
                              deviceScaleFactor=1, mobile=False)
            self.open_home(1.0, "&renderer=gl" if renderer == "gl" else "")
            chosen = [line for line in self.browser.console if line.startswith("window: ")]
            if renderer == "software":
                assert len(chosen) == 1 and "SwiftShader" in chosen[0] and chosen[0].endswith(
                    "drawing with the software renderer"), chosen
            else:
                assert chosen == [], chosen
            self.matches_native(native, f"home-{width}x{HEIGHT}-{renderer}.png",
                                f"home screen at {width}x{HEIGHT} ({renderer})")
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
            self.wait_log("window: WebGL here is missing: drawing with the software renderer")
            self.matches_native(native, "home-without-webgl.png", "home screen without WebGL")
        finally:
            self.browser.close()
            self.browser = with_webgl

    AUDIO = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"

    def sound_on_a_tap_alone(self):
        # Chromium's own rule holds here: no sound before a gesture, and a touchstart is none.
        self.open_home(0.3)
        assert self.browser.evaluate(self.AUDIO) == "suspended", "sound before any gesture"
        top = (WIDTH / 2, 20)  # above the title: the tap itself does nothing in the game
        self.browser.touch("touchStart", *top)
        time.sleep(0.2)
        state = self.browser.evaluate(self.AUDIO)
        assert state == "suspended", f"after a touchstart the sound is {state}"
        self.browser.touch("touchEnd")
        self.browser.wait_for(f"({self.AUDIO}) === 'running'", timeout=5,
                              what="the sound to run after a tap")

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
        # The battle bar's advertisement codes, only logged by the page's host.
        self.wait_log("page host: info 1001; the page shows no advertisements", timeout=1)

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

    NOTICE = "document.getElementById('notice')"

    def saves_fail_loudly(self):
        # The page by another name is another origin, with storage of its own that is full
        # before the game's first save.
        site = self.site.url.replace("127.0.0.1", "localhost")
        origin = site.rstrip("/")
        self.browser.send("Storage.overrideQuotaForOrigin", origin=origin, quotaSize=100)
        try:
            self.open_page(site=site)
            time.sleep(0.5)
            self.click(self.pixel(self.where(self.home, 202)))  # music off: one more write
            self.browser.wait_for(f"{self.NOTICE}.textContent.includes('cannot be saved')",
                                  timeout=10, what="the page to say that saving fails")
            self.shot("save-failed.png")
            assert not self.browser.evaluate("Module.lumbrixSaved()")
        finally:
            self.browser.send("Storage.overrideQuotaForOrigin", origin=origin)
        self.browser.wait_for("Module.lumbrixSaved()", timeout=10, what="a retry to save")
        assert "saved again" in self.browser.evaluate(f"{self.NOTICE}.textContent")
        # The storage cleared under the running page: the next copy goes to a new database.
        copies = self.browser.evaluate("Module.lumbrixCopies")
        self.browser.send("Storage.clearDataForOrigin", origin=origin, storageTypes="indexeddb")
        self.browser.wait_for(f"Module.lumbrixCopies > {copies} && Module.lumbrixSaved()",
                              timeout=10, what="a copy into the new database")
        self.open_page("?print-settings", site=site)
        self.wait_log("backGroundMusic=")
        settings = dict(line.split("=", 1) for line in self.browser.console if "=" in line)
        assert settings.get("backGroundMusic") == "false", f"settings after reload: {settings}"

    def bad_options_told(self):
        # Each is told; the game starts on its home screen, at the page's size.
        self.open_page("?level=99&size=20000x20000&foo=bar&trace=/trace.txt")
        self.wait_trace("audio playMusic snd/bg0.mp3")
        told = [line for line in self.browser.console if line.startswith("lumbrix: ")]
        for word in ("level", "size", "foo"):
            assert any(word in line for line in told), f"nothing said of {word}: {told}"
        notice = self.browser.evaluate(f"{self.NOTICE}.textContent")
        assert notice.startswith("3 options ignored (see the console): "), (notice, told)
        size = self.browser.evaluate("[Module.canvas.width, Module.canvas.height]")
        assert size == [WIDTH, HEIGHT], f"canvas {size}"
        self.shot("bad-options.png")

    def phone(self):
        # 390 x 844 CSS pixels at three device pixels each: held upright, the 4:3 home screen
        # between black bars with the hint above it; turned, the screen built again for it.
        def hold(width, height):
            self.browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                              deviceScaleFactor=3, mobile=True)

        hint = "getComputedStyle(document.getElementById('turn')).display"
        canvas = "[Module.canvas.width, Module.canvas.height]"
        # The native pictures first: the page's are taken as old as those (a second), so
        # that the pulsing button and the swinging badge stand alike.
        upright, _ = self.native_home(1170, 2532)
        turned, _ = self.native_home(2532, 1170)
        hold(390, 844)
        try:
            self.open_home(1.0)
            assert self.browser.evaluate(hint) == "flex"
            size = self.browser.evaluate(canvas)
            assert size == [1170, 2532], f"canvas {size}, not at device pixels"
            # Below the hint's bar: the scene and the bar under it, as the native game draws
            # them at that size.
            bar = (2532 - 1170 * 3 // 4) // 2
            self.matches_native(upright, "phone-upright-full.png", "home screen held upright",
                                rows=slice(bar, None))
            self.shot_css("phone-upright.png")
            hold(844, 390)
            self.wait_trace("scene relaid out for 1169x540")
            time.sleep(1.0)
            self.matches_native(turned, "phone-turned-full.png", "home screen on the turned phone")
            assert self.browser.evaluate(hint) == "none"
            assert self.browser.evaluate(canvas) == [2532, 1170]
            self.shot_css("phone-turned.png")
            # A narrower page: built again for its shape.
            hold(640, 390)
            self.wait_trace("scene relaid out for 886x540")
            assert self.browser.evaluate(canvas) == [1920, 1170]
        finally:
            self.browser.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
                              deviceScaleFactor=1, mobile=False)

    def page_cost(self, query, warm_up, seconds):
        """The page's CPU per animation frame, in ms: its main thread (the game, its drawing,
        putting it on the canvas), and the whole browser (compositing, the GPU process)."""
        self.open_page(query)
        self.browser.evaluate("window.framesSeen = 0; (function count() { window.framesSeen++;"
                              " requestAnimationFrame(count); })(); true")
        time.sleep(warm_up)

        def sample():
            metrics = self.browser.send("Performance.getMetrics")["metrics"]
            task = next(m["value"] for m in metrics if m["name"] == "TaskDuration")
            return (task, self.browser.evaluate("window.framesSeen"),
                    cpu_ticks(process_tree(self.browser.proc.pid)))

        task0, frames0, ticks0 = sample()
        time.sleep(seconds)
        task1, frames1, ticks1 = sample()
        frames = max(1, frames1 - frames0)
        hz = os.sysconf("SC_CLK_TCK")
        return 1000 * (task1 - task0) / frames, 1000 * (ticks1 - ticks0) / hz / frames

    def frame_costs(self):
        # Steady screens, once their turned pictures come from kept copies (from the third
        # swing of the more-games badge on). The native window plays the same screen
        # meanwhile, on a server of its own.
        warm_up, seconds = 6.0, 3.0
        window = NativeWindow(self.args.game, self.work)
        self.browser.send("Performance.enable", timeDomain="threadTicks")
        try:
            for name, goal, query, args in (
                    ("idle home screen", 0.5, "", []),
                    ("busy battle (level 19, bot playing)", 1.5, "?level=19&autoplay",
                     ["--level", "19", "--autoplay"])):
                native = {}
                beside = threading.Thread(target=lambda: native.update(
                    ms=window.cost(name.split()[1], args, warm_up, seconds)))
                beside.start()
                page, browser = self.page_cost(query, warm_up, seconds)
                beside.join()
                ratio = (f", {page / native['ms']:.1f} x the native window's {native['ms']:.3f}"
                         if native.get("ms") else ", no native window (no Xvfb)")
                print(f"     {name}: page {page:.3f} ms a frame (goal {goal}){ratio}; "
                      f"the whole browser {browser:.3f} ms")
        finally:
            self.browser.send("Performance.disable")
            window.close()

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

    def page_details(self):
        # Around the game: every download counted as it comes, the page's icon (asked for
        # once by this browser, at its first page), the engine's log at the console's debug
        # level, no drawing read back from WebGL.
        self.open_home(1.0)
        downloads = self.browser.evaluate("Module.lumbrixDownloads")
        for name in ("index.wasm", "index.data"):
            got = downloads.get(name, {})
            assert got.get("total", 0) > 0 and got["loaded"] == got["total"], downloads
        failed = [(path, code) for path, code in self.site.requests
                  if code >= 400 and not path.startswith("/tests/")]
        assert not failed, f"requests that failed: {failed}"
        assert any(r in self.site.requests for r in (("/favicon.png", 200), ("/favicon.png", 304)))
        messages = list(zip(self.browser.console, self.browser.levels))
        assert ("GameData.sharedGameData. ", "debug") in messages, messages[:5]
        loud = [m for m in messages if m[1] not in ("debug", "log")]
        assert not loud, f"more than debug lines: {loud}"
        stalls = [line for line in self.browser.browser_log if "ReadPixels" in line]
        assert not stalls, stalls
        # Fullscreen: F11 and Alt+Enter, and the corner button once the pointer has moved.
        fullscreen = "document.fullscreenElement !== null"
        self.browser.key("keyDown", "F11", "F11", 122)
        self.browser.key("keyUp", "F11", "F11", 122)
        self.browser.wait_for(fullscreen, timeout=5, what="fullscreen by F11")
        self.browser.key("keyDown", "Enter", "Enter", 13, modifiers=1)
        self.browser.key("keyUp", "Enter", "Enter", 13, modifiers=1)
        self.browser.wait_for(f"!({fullscreen})", timeout=5, what="Alt+Enter to leave it")
        self.browser.mouse("mouseMoved", WIDTH / 2, HEIGHT / 2)
        self.browser.wait_for("getComputedStyle(document.getElementById('fullscreen')).opacity"
                              " > 0.5", timeout=5, what="the fullscreen button to show")
        self.click((19, 19))
        self.browser.wait_for(fullscreen, timeout=5, what="fullscreen by the button")
        self.browser.evaluate("document.exitFullscreen().then(() => true)")

    def leaving_asks_and_plays_again(self):
        # Escape on the home screen asks first; Escape again stays, Enter leaves; the page
        # then offers to play again, which loads the game afresh.
        def key(name, code):
            self.browser.key("keyDown", name, name, code)
            self.browser.key("keyUp", name, name, code)

        self.open_home(0.5)
        key("Escape", 27)
        time.sleep(0.5)
        self.shot("leave-asked.png")
        key("Escape", 27)
        self.wait_log("UILeave: staying")
        assert self.browser.evaluate("Module.lumbrixExitCode") is None, "left without asking"
        key("Escape", 27)
        time.sleep(0.3)
        key("Enter", 13)
        self.wait_log("UILeave: leaving")
        self.browser.wait_for("Module.lumbrixExitCode === 0", timeout=5, what="the game to end")
        ended = "document.getElementById('ended')"
        assert self.browser.evaluate(f"getComputedStyle({ended}).display") == "flex"
        assert self.browser.evaluate(f"{ended}.textContent").startswith("Thanks for playing!")
        time.sleep(0.3)
        self.shot("play-again.png")
        self.browser.console.clear()
        self.browser.evaluate(f"{ended}.querySelector('button').click(); true")
        self.wait_log("main: native library initialised")
        self.browser.wait_for("Module.calledRun === true && Module.lumbrixExitCode === undefined",
                              what="the game to start again")

    def privacy_in_a_new_tab(self):
        # The notice served beside the page, in a tab of its own.
        self.open_home(0.5)
        self.click(self.pixel((WIDTH - 15, 30)))
        self.browser.wait_for("window.lumbrixOpened.length > 0", timeout=5,
                              what="the notice to be opened")
        assert self.browser.evaluate("window.lumbrixOpened") == [
            ["privacy.html", "_blank", "noopener"]]
        with open(os.path.join(self.args.site, "privacy.html"), "rb") as f, \
                open(os.path.join(ROOT, "assets/notice/privacy.html"), "rb") as g:
            assert f.read() == g.read(), "the page's notice is not the game's"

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
        # The first slot's app, from the server's record, has its page opened in a new tab.
        _, run = run_native(self.args.game, self.work,
                            ["wait 1", "tap #104", "wait 1", "dump dialog.json"])
        with open(os.path.join(run, "dialog.json")) as f:
            slot = self.where(json.load(f), 21)
        self.click(self.pixel(slot))
        page = "https://play.google.com/store/apps/details?id=com.brightfold.pebblepuzzle"
        self.browser.wait_for(f"window.lumbrixOpened.some(o => o[0] === '{page}')", timeout=5,
                              what="the app's page in a new tab")
        assert self.browser.evaluate("window.lumbrixOpened") == [[page, "_blank", "noopener"]]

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
        self.browser.wait_for(f"({self.AUDIO}) === 'suspended'", timeout=5,
                              what="the sound to be suspended in a hidden tab")
        self.browser.evaluate(visibility.format("false", "visible"))
        self.wait_trace("audio resumeMusic")
        self.wait_log("GameData::ControlSound  1")
        self.browser.wait_for(f"({self.AUDIO}) === 'running'", timeout=5,
                              what="the sound to run again")

    def run(self):
        self.site = Site(self.args.site, self.scripts)
        self.promo = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "tools/promo-server/promo_server.py"), "--quiet"],
            stdout=subprocess.PIPE)
        self.promo.stdout.readline()  # listening
        self.browser = cdp.Browser(WIDTH, HEIGHT)
        # Nothing is opened for real: every page of this browser records what it would open.
        self.browser.send("Page.addScriptToEvaluateOnNewDocument", source=(
            "window.lumbrixOpened = []; window.open = function (url, target, features) {"
            " window.lumbrixOpened.push([String(url), String(target), String(features)]);"
            " return null; };"))
        try:
            self.browser.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
                              deviceScaleFactor=1, mobile=False)
            self.browser.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
            self.check("a script in the page's address gives the native run's log",
                       self.script_gives_native_log)
            # A script's run keeps nothing: the player's checks start from a first launch.
            self.check("home screen pixels; SwiftShader's WebGL gives software drawing",
                       self.home_screen_pixels)
            self.check("sound starts on a tap alone", self.sound_on_a_tap_alone)
            self.check("tutorial won by a drag", self.tutorial_won_by_drag)
            self.check("the last battle downloads from the page and replays natively",
                       self.last_battle_downloads_and_replays)
            self.check("progress still there after a reload", self.progress_after_reload)
            self.check("a save that fails is told, tried again and kept",
                       self.saves_fail_loudly)
            self.check("options that will not do are told on the page, the game starts",
                       self.bad_options_told)
            self.check("a phone at device pixels: upright between bars with a hint, turned, "
                       "resized", self.phone)
            self.check("a link naming files leaves the saved game alone",
                       self.address_names_no_file)
            self.check("downloads counted, an icon, the log at debug level, no read-back, "
                       "fullscreen", self.page_details)
            self.check("leaving asks first; the page then offers to play again",
                       self.leaving_asks_and_plays_again)
            self.check("the privacy notice in a new tab", self.privacy_in_a_new_tab)
            self.check("more-games dialog filled from the local server; an app's page in a "
                       "new tab", self.more_games_filled)
            self.check("Escape is the back key; a hidden tab is the background",
                       self.back_key_and_hidden_tab)
            self.check("more-games dialog with no server keeps its own icons",
                       self.more_games_without_server)
            self.check("home screen without WebGL", self.home_screen_without_webgl)
            self.check("frame costs (figures only)", self.frame_costs)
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
