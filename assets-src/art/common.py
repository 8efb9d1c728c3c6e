"""Shared drawing pieces of the game's art: palette, outlines, sheep, flags, text.

Every picture is plain SVG text; these helpers only save repeating the same shapes.
Coordinates are SVG pixels (y down).
"""

import math

# Owner colours (0 = the player). They keep apart from each other and from the field's
# grass (in lightness too, which is what survives colour blindness) under the three
# colour-vision simulations; tools/assets/cvd_check.py checks it, docs/assets.md shows it.
TEAMS = [
    {"colour": "#0067A5", "dark": "#003E63", "name": "blue", "flag": "rect", "emblem": "star"},
    {"colour": "#BE5400", "dark": "#723200", "name": "vermillion", "flag": "swallow", "emblem": "circle"},
    {"colour": "#189069", "dark": "#0E563F", "name": "green", "flag": "pennant", "emblem": "diamond"},
    {"colour": "#FFFE40", "dark": "#999826", "name": "yellow", "flag": "banner", "emblem": "triangle"},
    {"colour": "#B66C94", "dark": "#6D4159", "name": "purple", "flag": "wave", "emblem": "heart"},
    {"colour": "#94E8FF", "dark": "#598B99", "name": "sky", "flag": "square", "emblem": "cross"},
]

INK = "#3B2A20"  # the outline colour of every cartoon shape: a warm dark brown
WOOL = "#FBF8EE"
WOOL_SHADE = "#E4DCC8"
FACE = "#4A3B3F"
WOOD = "#B9793F"
WOOD_DARK = "#7A4A22"
WOOD_LIGHT = "#D9A066"
GRASS = "#7CC04B"
GRASS_DARK = "#5A9E35"
GRASS_LIGHT = "#A5D86A"
CREAM = "#FFF6DC"
GOLD = "#FFC933"
GOLD_DARK = "#C98A12"
RED = "#E2503A"
SKY = "#9FD9F5"

FONT = "DejaVu Sans"


def svg(width, height, body, defs=""):
    d = f"<defs>{defs}</defs>" if defs else ""
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
        f'width="{width}" height="{height}" viewBox="0 0 {width} {height}">\n{d}\n{body}\n</svg>\n'
    )


def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def pts(points):
    return " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    out = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def text(x, y, s, size, fill="#FFFFFF", stroke=INK, stroke_width=0, weight="bold",
         anchor="middle", family=FONT, stretch=None, extra=""):
    """Outlined text: the outline is drawn as its own layer under the fill."""
    st = f' font-stretch="{stretch}"' if stretch else ""
    common = (f'x="{fmt(x)}" y="{fmt(y)}" font-family="{family}" font-size="{fmt(size)}" '
              f'font-weight="{weight}" text-anchor="{anchor}"{st} {extra}')
    out = ""
    if stroke_width:
        out += (f'<text {common} fill="{stroke}" stroke="{stroke}" stroke-width="{fmt(stroke_width)}" '
                f'stroke-linejoin="round">{s}</text>')
    out += f'<text {common} fill="{fill}">{s}</text>'
    return out


def emblem(kind, cx, cy, r, fill="#FFFFFF"):
    """A small sign on a flag; each team has its own so colour is not the only cue."""
    if kind == "star":
        return f'<polygon points="{pts(star_points(cx, cy, r, r * 0.45))}" fill="{fill}"/>'
    if kind == "circle":
        return f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r * 0.75)}" fill="{fill}"/>'
    if kind == "diamond":
        return f'<polygon points="{pts([(cx, cy - r), (cx + r * 0.75, cy), (cx, cy + r), (cx - r * 0.75, cy)])}" fill="{fill}"/>'
    if kind == "triangle":
        return f'<polygon points="{pts([(cx, cy - r), (cx + r, cy + r * 0.8), (cx - r, cy + r * 0.8)])}" fill="{fill}"/>'
    if kind == "heart":
        s = r / 10
        return (f'<path d="M{fmt(cx)},{fmt(cy + 9 * s)} C{fmt(cx - 14 * s)},{fmt(cy - 1 * s)} '
                f'{fmt(cx - 7 * s)},{fmt(cy - 12 * s)} {fmt(cx)},{fmt(cy - 4 * s)} '
                f'C{fmt(cx + 7 * s)},{fmt(cy - 12 * s)} {fmt(cx + 14 * s)},{fmt(cy - 1 * s)} '
                f'{fmt(cx)},{fmt(cy + 9 * s)} Z" fill="{fill}"/>')
    if kind == "cross":
        w = r * 0.38
        return (f'<rect x="{fmt(cx - r)}" y="{fmt(cy - w)}" width="{fmt(2 * r)}" height="{fmt(2 * w)}" fill="{fill}"/>'
                f'<rect x="{fmt(cx - w)}" y="{fmt(cy - r)}" width="{fmt(2 * w)}" height="{fmt(2 * r)}" fill="{fill}"/>')
    raise ValueError(kind)


def flag(team, x, y, h, sw=2.0):
    """A flag on a pole standing at (x, y) (foot of the pole), h tall, flying to the right."""
    t = TEAMS[team]
    c, dk = t["colour"], t["dark"]
    top = y - h
    fw, fh = h * 0.62, h * 0.42
    fx, fy = x + 1.5, top + 1
    shape = t["flag"]
    if shape == "rect":
        poly = [(fx, fy), (fx + fw, fy), (fx + fw, fy + fh), (fx, fy + fh)]
    elif shape == "swallow":
        poly = [(fx, fy), (fx + fw, fy), (fx + fw * 0.72, fy + fh / 2), (fx + fw, fy + fh), (fx, fy + fh)]
    elif shape == "pennant":
        fh2 = fh * 1.15
        poly = [(fx, fy), (fx + fw * 1.1, fy + fh2 / 2), (fx, fy + fh2)]
    elif shape == "banner":
        poly = [(fx, fy), (fx + fw * 0.8, fy), (fx + fw * 0.8, fy + fh * 1.35), (fx + fw * 0.4, fy + fh * 1.05),
                (fx, fy + fh * 1.35)]
    elif shape == "wave":
        poly = None
    elif shape == "square":
        poly = [(fx, fy), (fx + fh * 1.1, fy), (fx + fh * 1.1, fy + fh * 1.1), (fx, fy + fh * 1.1)]
    else:
        raise ValueError(shape)
    out = (f'<line x1="{fmt(x)}" y1="{fmt(y)}" x2="{fmt(x)}" y2="{fmt(top - 1)}" stroke="{INK}" '
           f'stroke-width="{fmt(sw * 1.9)}" stroke-linecap="round"/>'
           f'<line x1="{fmt(x)}" y1="{fmt(y)}" x2="{fmt(x)}" y2="{fmt(top - 1)}" stroke="{WOOD_LIGHT}" '
           f'stroke-width="{fmt(sw * 0.8)}" stroke-linecap="round"/>')
    if poly is None:
        d = (f"M{fmt(fx)},{fmt(fy)} C{fmt(fx + fw * 0.35)},{fmt(fy - fh * 0.3)} {fmt(fx + fw * 0.65)},{fmt(fy + fh * 0.3)} "
             f"{fmt(fx + fw)},{fmt(fy)} L{fmt(fx + fw)},{fmt(fy + fh)} C{fmt(fx + fw * 0.65)},{fmt(fy + fh * 1.3)} "
             f"{fmt(fx + fw * 0.35)},{fmt(fy + fh * 0.7)} {fmt(fx)},{fmt(fy + fh)} Z")
        out += f'<path d="{d}" fill="{c}" stroke="{INK}" stroke-width="{fmt(sw)}" stroke-linejoin="round"/>'
        ecx, ecy = fx + fw * 0.5, fy + fh * 0.5
    else:
        out += f'<polygon points="{pts(poly)}" fill="{c}" stroke="{INK}" stroke-width="{fmt(sw)}" stroke-linejoin="round"/>'
        xs = [p[0] for p in poly]
        ys = [p[1] for p in poly]
        ecx = (min(xs) + max(xs)) / 2 - (fw * 0.12 if shape in ("pennant", "swallow") else 0)
        ecy = (min(ys) + max(ys)) / 2 - (fh * 0.12 if shape == "banner" else 0)
    # a darker stripe along the pole side gives the cloth some depth
    out += f'<line x1="{fmt(fx + 1.2)}" y1="{fmt(fy + 1)}" x2="{fmt(fx + 1.2)}" y2="{fmt(fy + fh - 1)}" stroke="{dk}" stroke-width="{fmt(sw)}"/>'
    # white reads on the dark cloths, the outline colour on the light ones
    out += emblem(t["emblem"], ecx, ecy, fh * 0.3, fill=INK if _light(c) else "#FFFFFF")
    return out


def _light(colour):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b > 170


def sheep(team, x, y, s=1.0, facing_left=True, cap=True, coat=False):
    """One cartoon sheep standing with its feet around (x, y), about 44*s wide.

    team None draws a plain sheep (decoration); otherwise it wears the team's scarf and cap,
    and a saddle cloth, or with `coat` a whole coat with the team's emblem (the battle's
    sheep: their owner has to show on the smallest pen).
    """
    c = TEAMS[team]["colour"] if team is not None else None
    dk = TEAMS[team]["dark"] if team is not None else None
    sw = 2.2
    parts = []
    # shadow
    parts.append(f'<ellipse cx="0" cy="1" rx="19" ry="4.5" fill="#000000" opacity="0.18"/>')
    # legs
    for lx in (-11, -5, 6, 12):
        parts.append(f'<rect x="{lx - 2.4}" y="-9" width="4.8" height="10" rx="2.4" fill="{FACE}" stroke="{INK}" stroke-width="1.4"/>')
    # wool: a cloud of puffs
    puffs = [(-10, -19, 8), (-1, -23, 9), (9, -21, 8.5), (15, -14, 7), (6, -11, 8.5), (-5, -11, 8.5), (-13, -12, 6.5)]
    outline = "".join(f'<circle cx="{px}" cy="{py}" r="{pr + sw / 2 + 0.4}" fill="{INK}"/>' for px, py, pr in puffs)
    fill = "".join(f'<circle cx="{px}" cy="{py}" r="{pr}" fill="{WOOL}"/>' for px, py, pr in puffs)
    shade = (f'<ellipse cx="4" cy="-10" rx="13" ry="4" fill="{WOOL_SHADE}"/>'
             f'<circle cx="-2" cy="-25" r="3" fill="#FFFFFF"/><circle cx="9" cy="-24" r="2.2" fill="#FFFFFF"/>')
    parts.append(outline + fill + shade)
    # a coat in the team colour over the whole back, wool left only as a fringe, with the
    # team's emblem on it: colour and shape both say whose sheep these are
    if c and coat:
        emblem_fill = INK if _light(c) else "#FFFFFF"
        parts.append(f'<path d="M-12,-27 C-5,-34.5 10,-34 18,-25 C21.5,-20 20.5,-12.5 15.5,-8 '
                     f'C6,-4.5 -4,-4.5 -12,-8 C-15.5,-14 -15.5,-22 -12,-27 Z" fill="{c}" '
                     f'stroke="{INK}" stroke-width="1.8" stroke-linejoin="round"/>'
                     f'<path d="M-12.5,-10.5 C-4,-7 6,-7 16,-10.5" stroke="{dk}" stroke-width="2.6" fill="none"/>'
                     f'<path d="M-8,-28 C-2,-31.5 8,-31.5 14,-26.5" stroke="#FFFFFF" stroke-width="1.4" '
                     f'fill="none" opacity="0.5"/>'
                     + emblem(TEAMS[team]["emblem"], 3, -19, 6, fill=emblem_fill))
    # a saddle cloth in the team colour: the biggest patch of colour, so a tiny flock still reads
    elif c:
        parts.append(f'<path d="M-3,-27 C1,-29.5 8,-29 12,-25.5 L11,-16 C6,-14 1,-14 -3,-16 Z" fill="{c}" '
                     f'stroke="{INK}" stroke-width="1.7" stroke-linejoin="round"/>'
                     f'<path d="M-2.5,-18 C1,-16.5 7,-16.5 11,-18" stroke="{dk}" stroke-width="2" fill="none"/>'
                     f'<path d="M-1,-25.5 C2,-27 7,-27 10,-24.5" stroke="#FFFFFF" stroke-width="1.3" fill="none" opacity="0.55"/>')
    # tail
    parts.append(f'<circle cx="20" cy="-18" r="3.6" fill="{WOOL}" stroke="{INK}" stroke-width="1.6"/>')
    # scarf around the neck, with a loose end flapping back
    if c:
        parts.append(f'<path d="M-13,-26 C-10,-20 -9,-14 -12,-8 L-17,-9 C-15,-14 -16,-20 -19,-24 Z" fill="{c}" stroke="{INK}" stroke-width="1.6" stroke-linejoin="round"/>')
        parts.append(f'<path d="M-12,-14 L-4,-6 L-1,-10 L-9,-16 Z" fill="{c}" stroke="{INK}" stroke-width="1.4" stroke-linejoin="round"/>')
        parts.append(f'<path d="M-12.5,-22 C-11,-18 -11,-14 -13,-10" stroke="{dk}" stroke-width="1.3" fill="none"/>')
    # head
    parts.append(f'<ellipse cx="-22" cy="-25" rx="7.5" ry="9" transform="rotate(-18 -22 -25)" fill="{FACE}" stroke="{INK}" stroke-width="{sw}"/>')
    # ear
    parts.append(f'<ellipse cx="-15" cy="-31" rx="5" ry="2.6" transform="rotate(25 -15 -31)" fill="{FACE}" stroke="{INK}" stroke-width="1.5"/>')
    parts.append(f'<ellipse cx="-15" cy="-31" rx="2.8" ry="1.2" transform="rotate(25 -15 -31)" fill="#E8A0A0"/>')
    # eye and nose
    parts.append('<ellipse cx="-24" cy="-28" rx="2.6" ry="3" fill="#FFFFFF"/><circle cx="-24.8" cy="-27.6" r="1.5" fill="#1A1210"/>'
                 '<circle cx="-25.3" cy="-28.4" r="0.5" fill="#FFFFFF"/>')
    parts.append('<ellipse cx="-27" cy="-19.5" rx="1.5" ry="1" fill="#2A1E20"/>')
    # wool tuft on the forehead, or the team cap
    if c and cap:
        parts.append(f'<path d="M-30,-31 C-30,-40 -16,-42 -14,-33 Z" fill="{c}" stroke="{INK}" stroke-width="1.6" stroke-linejoin="round"/>'
                     f'<path d="M-31.5,-31.5 L-12.5,-33.5" stroke="{INK}" stroke-width="3.6" stroke-linecap="round"/>'
                     f'<path d="M-31.5,-31.5 L-12.5,-33.5" stroke="{dk}" stroke-width="1.8" stroke-linecap="round"/>'
                     f'<circle cx="-22.5" cy="-41" r="2.6" fill="#FFFFFF" stroke="{INK}" stroke-width="1.3"/>')
    else:
        parts.append(f'<circle cx="-21" cy="-33" r="3.6" fill="{WOOL}" stroke="{INK}" stroke-width="1.4"/>'
                     f'<circle cx="-17.5" cy="-33.5" r="3" fill="{WOOL}" stroke="{INK}" stroke-width="1.4"/>')
    flip = "" if facing_left else " scale(-1,1)"
    return f'<g transform="translate({fmt(x)},{fmt(y)}) scale({fmt(s)}){flip}">{"".join(parts)}</g>'


def soft_shadow_filter(fid="shadow", dy=3, blur=2.5, opacity=0.35):
    return (f'<filter id="{fid}" x="-20%" y="-20%" width="140%" height="150%">'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="{blur}"/>'
            f'<feOffset dy="{dy}" result="b"/>'
            f'<feComponentTransfer><feFuncA type="linear" slope="{opacity}"/></feComponentTransfer>'
            f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')
