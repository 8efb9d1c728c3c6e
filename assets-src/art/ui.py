"""Shared pieces of the interface art: buttons, icons, panels, landscape."""

import math
import random

from common import (CREAM, GOLD, GOLD_DARK, GRASS, GRASS_DARK, INK, WOOD, WOOD_DARK, WOOD_LIGHT, fmt, pts,
                    sheep, star_points, text)

GREEN_BTN = ("#6CC644", "#3F8F24")
ORANGE_BTN = ("#FFA630", "#C56A0B")
RED_BTN = ("#F0604A", "#A8321F")
BLUE_BTN = ("#3D9BE0", "#1F5F99")
WOOD_BTN = (WOOD_LIGHT, WOOD_DARK)
GREY_BTN = ("#B9B4AA", "#77726A")


def grad(gid, top, bottom, x2=0, y2=1):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def pill(x, y, w, h, colours, gid, r=None, sw=4, depth=6, gloss=True):
    """A chunky button body: dark base edge, lighter face, soft gloss, ink outline."""
    face, edge = colours
    r = h / 2 if r is None else r
    out = (f'<rect x="{fmt(x)}" y="{fmt(y + depth)}" width="{fmt(w)}" height="{fmt(h - depth)}" rx="{fmt(r)}" '
           f'fill="{edge}" stroke="{INK}" stroke-width="{fmt(sw)}"/>'
           f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h - depth)}" rx="{fmt(r)}" '
           f'fill="url(#{gid})" stroke="{INK}" stroke-width="{fmt(sw)}"/>')
    if gloss:
        out += (f'<rect x="{fmt(x + r * 0.5 + 4)}" y="{fmt(y + 5)}" width="{fmt(max(0, w - r - 8))}" '
                f'height="{fmt((h - depth) * 0.28)}" rx="{fmt((h - depth) * 0.14)}" fill="#FFFFFF" opacity="0.35"/>')
    return out, grad(gid, _lighter(face), face)


def _lighter(hexcol, f=0.35):
    r, g, b = (int(hexcol[i:i + 2], 16) for i in (1, 3, 5))
    r, g, b = (int(c + (255 - c) * f) for c in (r, g, b))
    return f"#{r:02X}{g:02X}{b:02X}"


def darker(hexcol, f=0.3):
    r, g, b = (int(hexcol[i:i + 2], 16) for i in (1, 3, 5))
    r, g, b = (int(c * (1 - f)) for c in (r, g, b))
    return f"#{r:02X}{g:02X}{b:02X}"


def round_button(size, colours, icon_svg, pressed=False, gid="rb"):
    """A round button of diameter ~size-4 with a drop edge; icon_svg is drawn centred at (0,0)."""
    face, edge = colours
    if pressed:
        face, edge = darker(face, 0.18), darker(edge, 0.18)
    c = size / 2
    depth = 2 if pressed else 5
    r = c - 4
    cy = c - (0 if pressed else 2) + (2 if pressed else 0)
    defs = (f'<radialGradient id="{gid}" cx="0.45" cy="0.35" r="0.7">'
            f'<stop offset="0" stop-color="{_lighter(face, 0.45)}"/><stop offset="0.6" stop-color="{face}"/>'
            f'<stop offset="1" stop-color="{darker(face, 0.12)}"/></radialGradient>')
    body = (f'<circle cx="{fmt(c)}" cy="{fmt(cy + depth)}" r="{fmt(r - depth / 2)}" fill="{edge}" stroke="{INK}" stroke-width="4"/>'
            f'<circle cx="{fmt(c)}" cy="{fmt(cy)}" r="{fmt(r - depth / 2)}" fill="url(#{gid})" stroke="{INK}" stroke-width="4"/>'
            f'<ellipse cx="{fmt(c)}" cy="{fmt(cy - r * 0.45)}" rx="{fmt(r * 0.55)}" ry="{fmt(r * 0.22)}" fill="#FFFFFF" opacity="0.35"/>'
            f'<g transform="translate({fmt(c)},{fmt(cy)}) scale({fmt(size / 84)})">{icon_svg}</g>')
    return body, defs


def outlined(path_d, fill="#FFFFFF", sw=7, extra=""):
    """An icon shape with a thick ink outline drawn under a white fill."""
    return (f'<path d="{path_d}" fill="{INK}" stroke="{INK}" stroke-width="{sw}" stroke-linejoin="round" '
            f'stroke-linecap="round" {extra}/>'
            f'<path d="{path_d}" fill="{fill}" {extra}/>')


def icon_note():
    d = ("M-6,-20 L16,-25 L16,8 C16,14 10,17 5,16 C0,15 -1,10 3,7 C6,5 9,5 11,6 L11,-16 L-1,-13 L-1,13 "
         "C-1,19 -7,22 -12,21 C-17,20 -18,15 -14,12 C-11,10 -8,10 -6,11 Z")
    return outlined(d)


def icon_note_off():
    return (icon_note() +
            '<line x1="-22" y1="-22" x2="22" y2="22" stroke="#3B2A20" stroke-width="11" stroke-linecap="round"/>'
            '<line x1="-22" y1="-22" x2="22" y2="22" stroke="#F0604A" stroke-width="6" stroke-linecap="round"/>')


def icon_arrow_right():
    d = "M-18,-7 L2,-7 L2,-18 L21,0 L2,18 L2,7 L-18,7 Z"
    return outlined(d)


def icon_exit():
    # a door with an arrow stepping out of it
    door = "M-19,-20 L3,-20 L3,20 L-19,20 Z"
    arrow = "M-4,-5 L9,-5 L9,-14 L23,0 L9,14 L9,5 L-4,5 Z"
    return (f'<path d="{door}" fill="{INK}" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/>'
            f'<path d="{door}" fill="#8A5A36"/><path d="M-15,-16 L-1,-16 L-1,16 L-15,16 Z" fill="#C58A57"/>'
            f'<circle cx="-4" cy="2" r="2" fill="{INK}"/>' + outlined(arrow))


def icon_menu():
    out = ""
    for x in (-11, 11):
        for y in (-11, 11):
            d = f"M{x - 8},{y - 8} L{x + 8},{y - 8} L{x + 8},{y + 8} L{x - 8},{y + 8} Z"
            out += (f'<rect x="{x - 8}" y="{y - 8}" width="16" height="16" rx="3" fill="{INK}" stroke="{INK}" stroke-width="6"/>'
                    f'<rect x="{x - 8}" y="{y - 8}" width="16" height="16" rx="3" fill="#FFFFFF"/>')
    return out


def icon_replay():
    d = ("M0,-19 C11,-19 20,-10 20,1 C20,12 11,21 0,21 C-11,21 -20,12 -20,1 L-12,1 C-12,8 -7,13 0,13 "
         "C7,13 12,8 12,1 C12,-6 7,-11 0,-11 L0,-3 L-13,-15 L0,-27 Z")
    return outlined(d)


def icon_next():
    d = "M-14,-18 L16,0 L-14,18 Z"
    return outlined(d, sw=8)


def icon_close():
    return ('<path d="M-13,-13 L13,13 M13,-13 L-13,13" stroke="#3B2A20" stroke-width="16" stroke-linecap="round"/>'
            '<path d="M-13,-13 L13,13 M13,-13 L-13,13" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"/>')


def padlock(x, y, s=1.0, body="#FFC933", shade="#C98A12"):
    """A padlock centred at (x, y), ~40*s wide."""
    return (f'<g transform="translate({fmt(x)},{fmt(y)}) scale({fmt(s)})">'
            f'<path d="M-12,-4 L-12,-14 C-12,-30 12,-30 12,-14 L12,-4" fill="none" stroke="{INK}" stroke-width="11" stroke-linecap="round"/>'
            f'<path d="M-12,-4 L-12,-14 C-12,-30 12,-30 12,-14 L12,-4" fill="none" stroke="#C9CED6" stroke-width="5" stroke-linecap="round"/>'
            f'<rect x="-19" y="-6" width="38" height="30" rx="6" fill="{body}" stroke="{INK}" stroke-width="4"/>'
            f'<rect x="-15" y="14" width="30" height="6" rx="3" fill="{shade}"/>'
            f'<circle cx="0" cy="5" r="4.5" fill="{INK}"/><rect x="-2" y="6" width="4" height="9" rx="2" fill="{INK}"/>'
            f'<rect x="-15" y="-3" width="10" height="4" rx="2" fill="#FFFFFF" opacity="0.5"/></g>')


def cloud(x, y, s=1.0, opacity=0.95):
    puffs = [(-30, 4, 18), (-10, -8, 24), (14, -4, 20), (32, 6, 15), (0, 8, 18)]
    out = "".join(f'<circle cx="{fmt(x + px * s)}" cy="{fmt(y + py * s)}" r="{fmt(pr * s)}" fill="#FFFFFF"/>'
                  for px, py, pr in puffs)
    shade = f'<ellipse cx="{fmt(x)}" cy="{fmt(y + 16 * s)}" rx="{fmt(44 * s)}" ry="{fmt(6 * s)}" fill="#DDEFFA"/>'
    return f'<g opacity="{opacity}">{out}{shade}</g>'


def hills(w, h, seed, layers):
    """Rolling hills: layers = [(base_y, amplitude, colour)], back to front."""
    rnd = random.Random(seed)
    out = ""
    for base, amp, col in layers:
        ph1, ph2 = rnd.uniform(0, 6), rnd.uniform(0, 6)
        f1, f2 = rnd.uniform(2.2, 3.4), rnd.uniform(5, 7)
        ptsl = []
        for i in range(0, w + 21, 20):
            t = i / w
            y = base - amp * (0.7 * math.sin(t * f1 * math.pi + ph1) + 0.3 * math.sin(t * f2 * math.pi + ph2))
            ptsl.append((i, y))
        d = f"M0,{h} " + " ".join(f"L{fmt(x)},{fmt(y)}" for x, y in ptsl) + f" L{w},{h} Z"
        out += f'<path d="{d}" fill="{col}"/>'
    return out


def fence_row(x0, x1, y, post_gap=46, h=34):
    out = ""
    for rail in (y - h * 0.72, y - h * 0.32):
        out += (f'<rect x="{x0}" y="{fmt(rail - 4)}" width="{x1 - x0}" height="8" fill="{WOOD}" stroke="{INK}" stroke-width="2.5"/>')
    x = x0 + 10
    while x < x1:
        out += (f'<rect x="{fmt(x - 5)}" y="{fmt(y - h)}" width="10" height="{h}" rx="2" fill="{WOOD}" stroke="{INK}" stroke-width="2.5"/>'
                f'<rect x="{fmt(x - 3)}" y="{fmt(y - h + 3)}" width="2.5" height="{h - 6}" fill="{WOOD_LIGHT}"/>')
        x += post_gap
    return out


def barn(x, y, s=1.0):
    """A red barn whose floor centre stands at (x, y)."""
    return (f'<g transform="translate({fmt(x)},{fmt(y)}) scale({fmt(s)})">'
            '<ellipse cx="0" cy="2" rx="92" ry="10" fill="#000000" opacity="0.18"/>'
            f'<path d="M-80,0 L-80,-90 L-50,-130 L50,-130 L80,-90 L80,0 Z" fill="#D9473A" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>'
            f'<path d="M-92,-84 L-52,-140 L52,-140 L92,-84" fill="none" stroke="{INK}" stroke-width="13" stroke-linejoin="round" stroke-linecap="round"/>'
            f'<path d="M-92,-84 L-52,-140 L52,-140 L92,-84" fill="none" stroke="#F4F0E6" stroke-width="6" stroke-linejoin="round" stroke-linecap="round"/>'
            f'<rect x="-34" y="-64" width="68" height="64" fill="#A8302A" stroke="{INK}" stroke-width="4"/>'
            f'<path d="M-34,-64 L34,0 M34,-64 L-34,0" stroke="#F4F0E6" stroke-width="5"/>'
            f'<rect x="-34" y="-64" width="68" height="64" fill="none" stroke="#F4F0E6" stroke-width="5"/>'
            f'<rect x="-16" y="-112" width="32" height="26" fill="#5A3A2A" stroke="#F4F0E6" stroke-width="5"/>'
            f'<path d="M-64,-20 L-48,-20 M-64,-40 L-48,-40 M48,-20 L64,-20 M48,-40 L64,-40" stroke="#B93A30" stroke-width="4"/>'
            '</g>')


def tree(x, y, s=1.0):
    return (f'<g transform="translate({fmt(x)},{fmt(y)}) scale({fmt(s)})">'
            '<ellipse cx="0" cy="2" rx="34" ry="7" fill="#000000" opacity="0.18"/>'
            f'<rect x="-7" y="-40" width="14" height="42" rx="3" fill="{WOOD}" stroke="{INK}" stroke-width="3.5"/>'
            f'<circle cx="-18" cy="-52" r="22" fill="#4E9A34" stroke="{INK}" stroke-width="4"/>'
            f'<circle cx="18" cy="-54" r="22" fill="#4E9A34" stroke="{INK}" stroke-width="4"/>'
            f'<circle cx="0" cy="-74" r="26" fill="#5DAE3E" stroke="{INK}" stroke-width="4"/>'
            f'<circle cx="-18" cy="-52" r="19" fill="#4E9A34"/><circle cx="18" cy="-54" r="19" fill="#4E9A34"/>'
            f'<circle cx="0" cy="-74" r="23" fill="#5DAE3E"/>'
            f'<circle cx="-8" cy="-82" r="8" fill="#86CC5C"/>'
            '</g>')


def sun(x, y, r):
    rays = "".join(
        f'<polygon points="{pts([(x + (r + 6) * math.cos(math.radians(a - 6)), y + (r + 6) * math.sin(math.radians(a - 6))), (x + (r + 26) * math.cos(math.radians(a)), y + (r + 26) * math.sin(math.radians(a))), (x + (r + 6) * math.cos(math.radians(a + 6)), y + (r + 6) * math.sin(math.radians(a + 6)))])}" fill="#FFE37A"/>'
        for a in range(0, 360, 30))
    return (rays + f'<circle cx="{x}" cy="{y}" r="{r + 6}" fill="#FFF1A8" opacity="0.7"/>'
            f'<circle cx="{x}" cy="{y}" r="{r}" fill="#FFD84A" stroke="#F2B531" stroke-width="3"/>')


def meadow_scene(w, h, seed, sky=("#7CC8F2", "#CFEFFF"), horizon=300, barn_at=None, trees=(), flock=(),
                 fence_y=None, sun_at=None, clouds=(), gid="sky"):
    """A farm landscape: sky, clouds, hills, optional barn, trees, sheep and a fence."""
    defs = grad(gid, sky[0], sky[1])
    body = [f'<rect width="{w}" height="{h}" fill="url(#{gid})"/>']
    if sun_at:
        body.append(sun(*sun_at))
    for cx, cy, cs in clouds:
        body.append(cloud(cx, cy, cs))
    body.append(hills(w, h, seed, [(horizon - 20, 30, "#9BD46F"), (horizon + 10, 22, "#84C65A"),
                                   (horizon + 50, 16, GRASS)]))
    if barn_at:
        body.append(barn(*barn_at))
    for tx, ty, ts in trees:
        body.append(tree(tx, ty, ts))
    rnd = random.Random(seed + 1)
    tufts = []
    for _ in range(160):
        x, y = rnd.uniform(0, w), rnd.uniform(horizon + 60, h)
        tufts.append(f'<path d="M{fmt(x - 4)},{fmt(y)} L{fmt(x - 2)},{fmt(y - 6)} L{fmt(x)},{fmt(y)} L{fmt(x + 2)},{fmt(y - 7)} '
                     f'L{fmt(x + 4)},{fmt(y)}" fill="none" stroke="{GRASS_DARK}" stroke-width="1.6" opacity="0.6"/>')
    body.append("".join(tufts))
    for fx, fy, fs, left in flock:
        body.append(sheep(None, fx, fy, fs, facing_left=left))
    if fence_y is not None:
        body.append(fence_row(-10, w + 10, fence_y))
    return "".join(body), defs


def wood_panel(x, y, w, h, gid="wp", r=26, sw=5):
    """A wooden board with planks and a cream inset."""
    defs = grad(gid, "#D9A066", "#B4783F")
    planks = ""
    for i in range(1, 5):
        py = y + h * i / 5
        planks += f'<line x1="{fmt(x + 8)}" y1="{fmt(py)}" x2="{fmt(x + w - 8)}" y2="{fmt(py)}" stroke="{WOOD_DARK}" stroke-width="2" opacity="0.45"/>'
    body = (f'<rect x="{fmt(x + 4)}" y="{fmt(y + 10)}" width="{fmt(w)}" height="{fmt(h)}" rx="{r}" fill="#000000" opacity="0.25"/>'
            f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" rx="{r}" fill="url(#{gid})" stroke="{INK}" stroke-width="{sw}"/>'
            + planks +
            f'<rect x="{fmt(x + 22)}" y="{fmt(y + 22)}" width="{fmt(w - 44)}" height="{fmt(h - 44)}" rx="{r - 8}" fill="{CREAM}" stroke="{WOOD_DARK}" stroke-width="4"/>'
            + "".join(f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="4.5" fill="{WOOD_DARK}" stroke="{INK}" stroke-width="1.5"/>'
                      for cx, cy in ((x + 12, y + 12), (x + w - 12, y + 12), (x + 12, y + h - 12), (x + w - 12, y + h - 12))))
    return body, defs


def ribbon(cx, cy, w, h, colour, label, size, gid="rib"):
    """A banner ribbon with folded ends and a title on it."""
    dk = darker(colour, 0.35)
    ew = h * 0.9
    x0, x1 = cx - w / 2, cx + w / 2
    ends = (f'<polygon points="{pts([(x0 - ew, cy - h * 0.25), (x0 + 10, cy - h * 0.25), (x0 + 10, cy + h * 0.75), (x0 - ew, cy + h * 0.75), (x0 - ew * 0.55, cy + h * 0.25)])}" fill="{dk}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
            f'<polygon points="{pts([(x1 + ew, cy - h * 0.25), (x1 - 10, cy - h * 0.25), (x1 - 10, cy + h * 0.75), (x1 + ew, cy + h * 0.75), (x1 + ew * 0.55, cy + h * 0.25)])}" fill="{dk}" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>')
    band = (f'<path d="M{fmt(x0)},{fmt(cy - h / 2)} Q{fmt(cx)},{fmt(cy - h / 2 - 14)} {fmt(x1)},{fmt(cy - h / 2)} '
            f'L{fmt(x1)},{fmt(cy + h / 2)} Q{fmt(cx)},{fmt(cy + h / 2 - 14)} {fmt(x0)},{fmt(cy + h / 2)} Z" '
            f'fill="url(#{gid})" stroke="{INK}" stroke-width="4.5" stroke-linejoin="round"/>')
    defs = grad(gid, _lighter(colour, 0.3), colour)
    label_svg = text(cx, cy + size * 0.3, label, size, fill="#FFFFFF", stroke=INK, stroke_width=7)
    return ends + band + label_svg, defs
