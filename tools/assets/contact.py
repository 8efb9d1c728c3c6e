"""docs/img/contact-sheet.png: every picture under assets/ with its name, scrambled ones
shown unscrambled, on a neutral grey so transparent edges show."""

import os
import re
import subprocess
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PICTURE_ENDINGS = (".png", ".jpg", ".rekba", ".rkjpg")


def scramble_key():
    with open(os.path.join(ROOT, "engine", "include", "eng", "Scramble.hpp")) as f:
        return int(re.search(r"kKey\s*=\s*(0x[0-9A-Fa-f]+|\d+)", f.read()).group(1), 0)


def build(asset_dir, out_path):
    key = scramble_key()
    names = sorted(os.path.relpath(os.path.join(d, f), asset_dir)
                   for d, _, files in os.walk(asset_dir) for f in files if f.endswith(PICTURE_ENDINGS))
    with tempfile.TemporaryDirectory() as work:
        tiles = []
        for i, name in enumerate(names):
            with open(os.path.join(asset_dir, name), "rb") as f:
                data = f.read()
            if name.endswith((".rekba", ".rkjpg")):
                data = bytes((b - key) & 255 for b in data)
            ext = ".jpg" if name.endswith((".jpg", ".rkjpg")) else ".png"
            path = os.path.join(work, f"{i:03d}{ext}")
            with open(path, "wb") as f:
                f.write(data)
            size = subprocess.run(["identify", "-format", "%wx%h", path], check=True, capture_output=True,
                                  text=True).stdout
            tiles += ["-label", f"{name}\n{size}", path]
        os.makedirs(os.path.dirname(out_path), exist_ok=True)
        subprocess.run(["montage", *tiles, "-tile", "8x", "-geometry", "220x150>+8+8", "-background", "#9A9A9A",
                        "-font", "DejaVu-Sans", "-pointsize", "11", "-title", "Lumbrix assets",
                        "-depth", "8", "-strip", "-define", "png:exclude-chunks=date,time", out_path], check=True)
