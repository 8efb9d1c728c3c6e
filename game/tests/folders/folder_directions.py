#!/usr/bin/env python3
"""Counts the includes between the game's folders and fails on a direction they do not allow.

    folder_directions.py GAME_SOURCE_DIR

The folders stand in layers: the leaves assets (every file name) and ui (what every screen
and dialog shares), then state (GameData with its level catalogue and records, the sound
manager), promo, battle and screens, and app (the shell) on top. Battle and screens are the
one pair that point at each other, because the game's flow has it: a screen starts a battle,
and the battle builds its bar and the result screens. Prints the counts, then one line per
include that goes a way not allowed; exit code 1 when there is any.
"""

import os
import re
import sys

# Which folders the files of each folder may include.
ALLOWED = {
    "assets": set(),
    "ui": set(),
    "state": {"assets"},
    "promo": {"assets", "ui", "state"},
    "battle": {"assets", "ui", "state", "screens"},
    "screens": {"assets", "ui", "state", "battle", "promo"},
    "app": {"assets", "ui", "state", "promo", "battle", "screens"},
}
# Of the screens, the battle includes only the bar over it and the result screens.
ONLY = {("battle", "screens"): {"GameInfoLayer.hpp", "WinLayer.hpp", "LoseLayer.hpp"}}
# Not part of the game library.
SKIPPED = {"tests", "bench", "java", "web"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([^"]+)"', re.MULTILINE)


def includes(root):
    """(from folder, to folder, included file, where) for every include between folders."""
    for folder in sorted(os.listdir(root)):
        path = os.path.join(root, folder)
        if not os.path.isdir(path) or folder in SKIPPED:
            continue
        for dirpath, _, files in os.walk(path):
            for name in sorted(files):
                if not name.endswith((".cpp", ".hpp", ".h")):
                    continue
                source = os.path.join(dirpath, name)
                with open(source, encoding="utf-8") as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    line = text.count("\n", 0, m.start()) + 1
                    where = f"{os.path.relpath(source, root)}:{line}"
                    yield folder, m.group(1), m.group(2), where


def main():
    root = sys.argv[1]
    counts = {}
    wrong = []
    for src, dst, header, where in includes(root):
        if dst == src or (dst not in ALLOWED and not os.path.isdir(os.path.join(root, dst))):
            continue  # the folder's own, or the engine's (eng/...)
        counts[(src, dst)] = counts.get((src, dst), 0) + 1
        if src not in ALLOWED or dst not in ALLOWED:
            wrong.append(f"{where}: {src} -> {dst}: a folder the layers do not name yet "
                         f"(add it to {os.path.basename(__file__)})")
        elif dst not in ALLOWED[src]:
            wrong.append(f"{where}: {src} -> {dst} ({dst}/{header}) goes against the layers")
        elif (src, dst) in ONLY and header not in ONLY[(src, dst)]:
            wrong.append(f"{where}: {src} -> {dst}/{header}: of {dst}, {src} includes only "
                         + ", ".join(sorted(ONLY[(src, dst)])))
    for (src, dst), n in sorted(counts.items()):
        print(f"{src:>8} -> {dst:<8} {n:3} includes")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
