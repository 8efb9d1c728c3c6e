"""Packs the 24 sheep frames into one sheet image and writes its property list."""

import os
import subprocess

FRAME_W, FRAME_H = 112, 96
PAD = 2  # transparent gap around every frame so filtering never bleeds a neighbour in
OWNERS = range(6)
LETTERS = "abcd"


def frame_names():
    return [f"{o}_{c}1.png" for o in OWNERS for c in LETTERS]


def layout():
    """name -> (x, y) top-left in the sheet; one column per owner, one row per letter."""
    rects = {}
    for o in OWNERS:
        for r, c in enumerate(LETTERS):
            rects[f"{o}_{c}1.png"] = (PAD + o * (FRAME_W + PAD), PAD + r * (FRAME_H + PAD))
    width = PAD + len(OWNERS) * (FRAME_W + PAD)
    height = PAD + len(LETTERS) * (FRAME_H + PAD)
    return rects, width, height


def plist(rects, width, height, texture):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>", "  <key>frames</key>", "  <dict>"]
    for name in frame_names():
        x, y = rects[name]
        out += [f"    <key>{name}</key>", "    <dict>",
                f"      <key>frame</key><string>{{{{{x},{y}}},{{{FRAME_W},{FRAME_H}}}}}</string>",
                "      <key>offset</key><string>{0,0}</string>",
                "      <key>rotated</key><false/>",
                f"      <key>sourceColorRect</key><string>{{{{0,0}},{{{FRAME_W},{FRAME_H}}}}}</string>",
                f"      <key>sourceSize</key><string>{{{FRAME_W},{FRAME_H}}}</string>",
                "    </dict>"]
    out += ["  </dict>", "  <key>metadata</key>", "  <dict>",
            "    <key>format</key><integer>2</integer>",
            f"    <key>size</key><string>{{{width},{height}}}</string>",
            f"    <key>textureFileName</key><string>{texture}</string>",
            "  </dict>", "</dict>", "</plist>", ""]
    return "\n".join(out)


def build_sheep_sheet(svg_dir, out_dir, scramble, work):
    rects, width, height = layout()
    cmd = ["convert", "-size", f"{width}x{height}", "xc:none"]
    for name in frame_names():
        png = os.path.join(work, "frame_" + name)
        subprocess.run(["rsvg-convert", os.path.join(svg_dir, "battle", "sheep", name[:-4] + ".svg"),
                        "-w", str(FRAME_W), "-h", str(FRAME_H), "-o", png], check=True)
        x, y = rects[name]
        cmd += [png, "-geometry", f"+{x}+{y}", "-composite"]
    plain = os.path.join(work, "sheep.png")
    subprocess.run(cmd + ["-strip", "-define", "png:compression-level=9", plain], check=True)
    os.makedirs(os.path.join(out_dir, "word"), exist_ok=True)
    dest = os.path.join(out_dir, "word", "sheep.rekba")
    tmp = os.path.join(work, "sheep.rekba")
    subprocess.run([scramble, plain, tmp], check=True)
    _copy_if_changed(tmp, dest)
    text = plist(rects, width, height, "sheep.rekba")
    path = os.path.join(out_dir, "word", "sheep.plist")
    if not os.path.exists(path) or open(path).read() != text:
        with open(path, "w") as f:
            f.write(text)


def _copy_if_changed(src, dest):
    with open(src, "rb") as f:
        data = f.read()
    if os.path.exists(dest):
        with open(dest, "rb") as f:
            if f.read() == data:
                return
    with open(dest, "wb") as f:
        f.write(data)
