#!/usr/bin/env python3
"""Draws what a screen will look like from the layout files and the built pictures, with
ImageMagick, for checking the art without running the game. The buttons the screens make
in code (music, back, exit, more games, privacy), the level grid and a sample battle are
added where the game puts them.

usage: preview.py OUT_DIR [--width 960 ...]
The engine's own headless screenshots (once its UI loader renders layouts) are the final
word; this is the quick look while drawing.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
H = 540


def scramble_key():
    with open(os.path.join(ROOT, "engine", "include", "eng", "Scramble.hpp")) as f:
        return int(re.search(r"kKey\s*=\s*(0x[0-9A-Fa-f]+|\d+)", f.read()).group(1), 0)


class Pictures:
    """Plain copies of the assets (scrambled ones unscrambled) and their sizes."""

    def __init__(self, work):
        self.work = work
        self.key = scramble_key()
        self.cache = {}

    def get(self, name):
        if name in self.cache:
            return self.cache[name]
        src = os.path.join(ASSETS, name)
        with open(src, "rb") as f:
            data = f.read()
        if name.endswith((".rekba", ".rkjpg")):
            data = bytes((b - self.key) & 255 for b in data)
        ext = ".png" if name.endswith((".png", ".rekba")) else ".jpg"
        path = os.path.join(self.work, name.replace("/", "__") + ext)
        with open(path, "wb") as f:
            f.write(data)
        w, h = (int(v) for v in subprocess.run(["identify", "-format", "%w %h", path], check=True,
                                               capture_output=True, text=True).stdout.split())
        self.cache[name] = (path, w, h)
        return self.cache[name]


class Canvas:
    def __init__(self, width, pictures):
        self.width = width
        self.pics = pictures
        self.ops = []

    def picture(self, name, cx, cy, sx=1.0, sy=1.0, ax=0.5, ay=0.5, flip=False, opacity=255, crop=None):
        """Draws a picture whose anchor point stands at (cx, cy), design units, y up."""
        path, w, h = self.pics.get(name)
        if crop:
            x, y, w, h = crop
        dw, dh = max(1, round(w * abs(sx))), max(1, round(h * abs(sy)))
        left = cx - ax * w * abs(sx)
        top = H - (cy + (1 - ay) * h * abs(sy))
        op = ["(", path]
        if crop:
            op += ["-crop", f"{w}x{h}+{crop[0]}+{crop[1]}", "+repage"]
        op += ["-resize", f"{dw}x{dh}!"]
        if flip:
            op += ["-flop"]
        if opacity < 255:
            op += ["-alpha", "set", "-channel", "A", "-evaluate", "multiply", f"{opacity / 255:.3f}", "+channel"]
        op += [")", "-geometry", f"{'+' if left >= 0 else ''}{round(left)}{'+' if top >= 0 else ''}{round(top)}",
               "-composite"]
        self.ops += op

    def digits(self, char_map, cw, ch, text, cx, cy, s, ax=0.5, ay=0.5):
        total = cw * len(text)
        left = cx - ax * total * s
        for i, c in enumerate(text):
            k = ord(c) - ord("0")
            self.picture(char_map, left + (i * cw + cw / 2) * s, cy + (0.5 - ay) * ch * s, s, s,
                         crop=(k * cw, 0, cw, ch))

    def save(self, out):
        cmd = ["convert", "-size", f"{self.width}x{H}", "xc:#202020"] + self.ops + [out]
        subprocess.run(cmd, check=True)


def draw_widget(cv, w, px, py, ps, layout_name):
    """Draws widget w of a layout; (px, py) is the parent's bottom-left corner, ps its scale."""
    if not w.get("visible", True):
        return
    kind = w["type"]
    default_anchor = 0.0 if kind == "node" else 0.5
    ax, ay = w.get("anchorX", default_anchor), w.get("anchorY", default_anchor)
    sx, sy = w.get("scaleX", 1) * ps[0], w.get("scaleY", 1) * ps[1]
    cx, cy = px + w.get("x", 0) * ps[0], py + w.get("y", 0) * ps[1]
    width, height = w.get("width", 0), w.get("height", 0)
    pic = w.get("image") if kind == "image" else w.get("normal") if kind == "button" else None
    if pic:
        _, pw, ph = cv.pics.get(pic)
        width, height = w.get("width", pw), w.get("height", ph)
        cv.picture(pic, cx, cy, sx, sy, ax, ay, flip=w.get("flipX", False), opacity=w.get("opacity", 255))
    if kind == "atlas":
        text = w.get("text", "")
        width, height = w["charWidth"] * len(text), w["charHeight"]
        cv.digits(w["charMap"], w["charWidth"], w["charHeight"], text, cx, cy, sx, ax, ay)
    corner_x, corner_y = cx - ax * width * sx, cy - ay * height * sy
    for child in w.get("children", []):
        draw_widget(cv, child, corner_x, corner_y, (sx, sy), layout_name)


def draw_layout(cv, name, shift, labels=None):
    with open(os.path.join(ASSETS, name)) as f:
        doc = json.load(f)
    root = doc["root"]
    if labels:
        _set_labels(root, labels)
    draw_widget(cv, root, shift, 0, (1, 1), name)


def _set_labels(w, labels):
    if w.get("tag") in labels:
        w["text"] = labels[w["tag"]]
    for c in w.get("children", []):
        _set_labels(c, labels)


def code_button(cv, name, x, y, scale=1.0, flip=False):
    cv.picture(name, x, y, scale, scale, flip=flip)


def overlay_more_games(cv, W):
    code_button(cv, "gmore/dt/button5.rekba", W - 60, H / 2)


def sample_battle(cv, W):
    cv.picture("dy/dy_jm/bj0.jpg", W / 2, H / 2, 1.5, 1.5)
    frames = {}
    with open(os.path.join(ASSETS, "word", "sheep.plist")) as f:
        for name, x, y, fw, fh in re.findall(r"<key>(\d_[a-d]1\.png)</key>\s*<dict>\s*<key>frame</key><string>"
                                            r"\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}", f.read()):
            frames[name] = tuple(int(v) for v in (x, y, fw, fh))
    ox = (W - 960) / 2
    pens = [(120, 400, 2, 0, 64, True), (300, 300, 1, 0, 18, True), (500, 420, 1, -1, 10, False),
            (700, 380, 2, 1, 45, False), (820, 160, 1, 2, 23, False), (560, 150, 0, 3, 5, False),
            (260, 110, 0, 4, 9, False), (420, 230, 0, -1, 3, False), (700, 240, 0, 5, 850, False)]
    scales = (0.35, 0.55, 0.9)
    for x, y, size, owner, count, lit in pens:
        s = scales[size]
        cx, cy = x + ox * 0, y
        cv.picture("word/dun_0.rekba", cx, cy, s, s)
        if lit:
            cv.picture("huang.png", cx, cy, s, s)
        if owner >= 0:
            letter = "a" if count < 20 else "b" if count < 50 else "c" if count < 800 else "d"
            fx, fy, fw, fh = frames[f"{owner}_{letter}1.png"]
            cv.picture("word/sheep.rekba", cx, cy, s, s, flip=cx < W / 2, crop=(fx, fy, fw, fh))
        # the count label stands at (64, 14) of the pen, scaled with it
        cv.digits("res/d0.png", 33, 43, str(count), cx - 64 * s + 64 * s, cy - 56 * s + 14 * s, s)
    for x, y, owner, letter in ((400, 330, 0, "b"), (600, 300, 1, "a"), (640, 200, 5, "c")):
        fx, fy, fw, fh = frames[f"{owner}_{letter}1.png"]
        cv.picture("word/sheep.rekba", x, y, 0.3, 0.3, flip=True, crop=(fx, fy, fw, fh))


def level_screen(cv, W, group, progress):
    cv.picture("dy/dy_gq/bj2.jpg", W / 2, H / 2)
    x0, y0 = W / 2 - 320, H / 2 + 135
    for i in range(20):
        lvl = 20 * group + i
        x, y = x0 + (i % 5) * 160, y0 - (i // 5) * 90
        locked = progress < lvl
        cv.picture("dy/dy_jm/an6.png" if locked else "dy/dy_jm/an5.png", x, y, 0.7, 0.7)
        cv.digits("newno/2.png", 58, 78, str(lvl + 1), x, y, 0.7)


def screens(W, pics, out_dir):
    ox = 0
    shift = ox + (W - 960) / 2
    made = []

    def done(cv, name):
        path = os.path.join(out_dir, f"{name}-{W}.png")
        cv.save(path)
        made.append(path)

    _, mw, _ = pics.get("comm/musicOn.rekba")
    _, bw, _ = pics.get("comm/menu_down1.rekba")
    _, ew, eh = pics.get("comm/exit.rekba")

    cv = Canvas(W, pics)
    draw_layout(cv, "dy_sy.json", shift)
    cv.picture("comm/exit.rekba", ox + ew / 2, eh / 2, 0.7, 0.7)
    code_button(cv, "comm/musicOn.rekba", ox + W - mw / 2, H - 60)
    overlay_more_games(cv, W)
    cv.picture("gmore/pr1.png", W, 30)
    done(cv, "home")

    cv = Canvas(W, pics)
    draw_layout(cv, "dy_gq1.json", (W - 960) / 2)
    code_button(cv, "comm/menu_down1.rekba", ox + bw / 2, H - 60, flip=True)
    code_button(cv, "comm/musicOn.rekba", ox + W - mw / 2, H - 60)
    overlay_more_games(cv, W)
    done(cv, "groups")

    cv = Canvas(W, pics)
    level_screen(cv, W, 1, 25)
    code_button(cv, "comm/menu_down1.rekba", ox + bw / 2, H - 60, flip=True)
    code_button(cv, "comm/musicOff.rekba", ox + W - mw / 2, H - 60)
    overlay_more_games(cv, W)
    done(cv, "levels")

    cv = Canvas(W, pics)
    sample_battle(cv, W)
    draw_layout(cv, "dy_jm.json", shift, {107: "12"})
    code_button(cv, "comm/menu_down1.rekba", W - 50, H - 45, 0.8, flip=True)
    code_button(cv, "comm/musicOn.rekba", W - 50, H - 110, 0.8)
    done(cv, "battle")

    cv = Canvas(W, pics)
    draw_layout(cv, "dy_chenggong.json", shift, {91: "12"})
    done(cv, "victory")

    cv = Canvas(W, pics)
    draw_layout(cv, "dy_shibai.json", shift, {91: "46"})
    done(cv, "defeat")

    for tab in (0, 1):
        cv = Canvas(W, pics)
        draw_layout(cv, "dy_sy.json", shift)
        overlay_more_games(cv, W)
        draw_layout(cv, f"gmore/dt{tab + 1}.json", (W - 960) / 2)
        done(cv, f"more-games-tab{tab}")
    return made


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out_dir")
    ap.add_argument("--width", type=int, action="append", help="visible width (default 960, 720, 1080)")
    args = ap.parse_args()
    os.makedirs(args.out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        pics = Pictures(work)
        for W in args.width or [960, 720, 1080]:
            for path in screens(W, pics, args.out_dir):
                print(path)


if __name__ == "__main__":
    sys.exit(main())
