#!/usr/bin/env python3
"""Checks that the owners and the drag line stay visible for colour-blind players.

Each colour is passed through the full-severity simulations of Machado, Oliveira and
Fernandes (2009) for protanopia, deuteranopia and tritanopia (applied in linear RGB). For
normal vision and each simulation it prints the closest pair of owner colours (CIEDE2000),
each owner's distance from the field's two grass tones, and the lightness difference
(CIE L*) between each owner and the grass, which is the cue that survives colour blindness
best. It also checks that the drag line's dark edge stays well darker than the grass, so the
line is outlined whatever its red turns into. Exit status 1 when any figure falls below its floor.

--sheet IN.png OUT.png writes IN beside its three simulations (2 x 2, with ImageMagick).
"""

import argparse
import itertools
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "assets-src", "art"))
from common import TEAMS  # noqa: E402

# The field's two main grass tones (the commonest colours of dy/dy_jm/bj0.jpg).
GRASS = ("#8CC857", "#7BBB4A")
# The drag line's red runs over a dark edge of the outline colour at alpha 150 (game/battle).
LINE_EDGE = ((59, 42, 32), 150 / 255)

# Floors: owners from each other, owners from the grass, owners' lightness from the grass,
# and how much darker than the grass the drag line's edge stays.
MIN_PAIR, MIN_GRASS, MIN_LIGHTNESS, MIN_LINE_STEP = 12.0, 15.0, 12.0, 20.0

SIM = {
    "normal": ((1, 0, 0), (0, 1, 0), (0, 0, 1)),
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}


def to_linear(c):
    c /= 255
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def hex_rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


def simulate(rgb, kind):
    lin = [to_linear(c) for c in rgb]
    m = SIM[kind]
    return [min(1.0, max(0.0, sum(m[r][k] * lin[k] for k in range(3)))) for r in range(3)]


def lab(lin):
    x = 0.4124 * lin[0] + 0.3576 * lin[1] + 0.1805 * lin[2]
    y = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
    z = 0.0193 * lin[0] + 0.1192 * lin[1] + 0.9505 * lin[2]
    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = f(x / 0.95047), f(y), f(z / 1.08883)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def ciede2000(l1, l2):
    L1, a1, b1 = l1
    L2, a2, b2 = l2
    c1, c2 = math.hypot(a1, b1), math.hypot(a2, b2)
    cm = (c1 + c2) / 2
    g = 0.5 * (1 - math.sqrt(cm ** 7 / (cm ** 7 + 25 ** 7)))
    a1p, a2p = a1 * (1 + g), a2 * (1 + g)
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360
    h2p = math.degrees(math.atan2(b2, a2p)) % 360
    dL, dC = L2 - L1, c2p - c1p
    dh = h2p - h1p
    if c1p * c2p == 0:
        dh = 0
    elif dh > 180:
        dh -= 360
    elif dh < -180:
        dh += 360
    dH = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dh / 2))
    Lm, Cm = (L1 + L2) / 2, (c1p + c2p) / 2
    if c1p * c2p == 0:
        hm = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hm = (h1p + h2p) / 2
    else:
        hm = (h1p + h2p + 360) / 2 if h1p + h2p < 360 else (h1p + h2p - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(hm - 30)) + 0.24 * math.cos(math.radians(2 * hm))
         + 0.32 * math.cos(math.radians(3 * hm + 6)) - 0.20 * math.cos(math.radians(4 * hm - 63)))
    sl = 1 + 0.015 * (Lm - 50) ** 2 / math.sqrt(20 + (Lm - 50) ** 2)
    sc, sh = 1 + 0.045 * Cm, 1 + 0.015 * Cm * t
    rt = -2 * math.sqrt(Cm ** 7 / (Cm ** 7 + 25 ** 7)) * math.sin(math.radians(60 * math.exp(-((hm - 275) / 25) ** 2)))
    return math.sqrt((dL / sl) ** 2 + (dC / sc) ** 2 + (dH / sh) ** 2 + rt * (dC / sc) * (dH / sh))


def over(top, alpha, bottom):
    """top at alpha over bottom, blended in sRGB as the renderer does."""
    return tuple(round(t * alpha + b * (1 - alpha)) for t, b in zip(top, bottom))


def sheet(src, dst):
    """src beside its three simulations, labelled, 2 x 2."""
    tiles = []
    for kind in SIM:
        tile = dst + f".{kind}.png"
        m = SIM[kind]
        matrix = " ".join(f"{v:.6f}" for row in m for v in row)
        subprocess.run(["convert", src, "-resize", "60%", "-colorspace", "RGB", "-color-matrix", matrix, "-colorspace", "sRGB",
                        "-font", "DejaVu-Sans-Bold", "-gravity", "north", "-fill", "white", "-undercolor", "#00000099", "-pointsize", "22",
                        "-annotate", "+0+6", f" {kind} ", tile], check=True)
        tiles.append(tile)
    subprocess.run(["montage", *tiles, "-tile", "2x2", "-geometry", "+4+4", "-background", "#202020", dst],
                   check=True)
    for tile in tiles:
        os.remove(tile)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sheet", nargs=2, metavar=("IN", "OUT"))
    args = ap.parse_args()
    if args.sheet:
        sheet(*args.sheet)
        return 0
    ok = True
    edge_over = [over(LINE_EDGE[0], LINE_EDGE[1], hex_rgb(g)) for g in GRASS]
    for kind in SIM:
        labs = [lab(simulate(hex_rgb(t["colour"]), kind)) for t in TEAMS]
        grass = [lab(simulate(hex_rgb(g), kind)) for g in GRASS]
        pairs = sorted((ciede2000(labs[i], labs[j]), i, j) for i, j in itertools.combinations(range(len(TEAMS)), 2))
        d, i, j = pairs[0]
        vs_grass = min((ciede2000(l, g), n) for n, l in enumerate(labs) for g in grass)
        light = min((abs(l[0] - g[0]), n) for n, l in enumerate(labs) for g in grass)
        # the line's dark edge outlines it against the grass, whatever its red turns into
        edges = [lab(simulate(e, kind)) for e in edge_over]
        step = min(g[0] - e[0] for e, g in zip(edges, grass))
        print(f"{kind:13s} closest owners {i}-{j} ({TEAMS[i]['name']}/{TEAMS[j]['name']}): {d:5.1f}   "
              f"closest to grass: {vs_grass[0]:5.1f} ({TEAMS[vs_grass[1]]['name']})   "
              f"lightness from grass: {light[0]:5.1f} ({TEAMS[light[1]]['name']})   drag line step: {step:5.1f}")
        ok = ok and d >= MIN_PAIR and vs_grass[0] >= MIN_GRASS and light[0] >= MIN_LIGHTNESS and step >= MIN_LINE_STEP
    if not ok:
        print(f"below a floor: owners {MIN_PAIR}, grass {MIN_GRASS}, lightness {MIN_LIGHTNESS}, "
              f"drag line {MIN_LINE_STEP}", file=sys.stderr)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
