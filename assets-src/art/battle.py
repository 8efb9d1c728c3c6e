"""Battle art: pen base, sheep pictures, highlight ring, count digits, field, tutorial hand."""

import random

from common import (FONT, GRASS, GRASS_DARK, GRASS_LIGHT, INK, TEAMS, WOOD, WOOD_DARK, WOOD_LIGHT,
                    flag, fmt, sheep, svg, text)

PEN_W, PEN_H = 128, 112
FRAME_W, FRAME_H = 112, 96
LETTERS = "abcd"


def pen_base():
    """A round fenced grass enclosure seen from above at a slant; no team colour."""
    cx, cy, rx, ry = 64, 56, 58, 46
    defs = ('<radialGradient id="g" cx="0.5" cy="0.42" r="0.6">'
            f'<stop offset="0" stop-color="#B4DE7C"/><stop offset="0.75" stop-color="{GRASS}"/>'
            f'<stop offset="1" stop-color="{GRASS_DARK}"/></radialGradient>'
            '<clipPath id="in"><ellipse cx="64" cy="56" rx="53" ry="41"/></clipPath>')
    body = []
    body.append(f'<ellipse cx="{cx}" cy="{cy + 6}" rx="{rx + 2}" ry="{ry + 2}" fill="#000000" opacity="0.22"/>')
    # packed earth just inside the fence, then the grass
    body.append(f'<ellipse cx="{cx}" cy="{cy}" rx="{rx - 2}" ry="{ry - 2}" fill="#C9A46A" stroke="{INK}" stroke-width="2"/>')
    body.append(f'<ellipse cx="{cx}" cy="{cy - 1}" rx="{rx - 8}" ry="{ry - 8}" fill="url(#g)"/>')
    rnd = random.Random(7)
    tufts = []
    for _ in range(22):
        tx, ty = rnd.uniform(18, 110), rnd.uniform(20, 92)
        tufts.append(f'<path d="M{fmt(tx - 3)},{fmt(ty)} L{fmt(tx - 1)},{fmt(ty - 4)} L{fmt(tx)},{fmt(ty)} '
                     f'L{fmt(tx + 1.5)},{fmt(ty - 4.5)} L{fmt(tx + 3)},{fmt(ty)}" fill="none" '
                     f'stroke="{GRASS_DARK}" stroke-width="1.2" stroke-linejoin="round"/>')
    body.append(f'<g clip-path="url(#in)">{"".join(tufts)}'
                f'<ellipse cx="50" cy="38" rx="22" ry="9" fill="#FFFFFF" opacity="0.12"/></g>')

    # fence: posts on the ellipse, rails between them; the back half is drawn first
    import math
    n = 18
    posts = []
    for i in range(n):
        a = 2 * math.pi * i / n
        posts.append((cx + rx * math.cos(a), cy + ry * math.sin(a), a))
    def rail_arc(y_off, front):
        # the part of the ellipse with sin > 0 is the front (lower half on screen)
        d = ""
        steps = 48
        segs = []
        for k in range(steps + 1):
            a = math.pi * k / steps + (0 if front else math.pi)
            segs.append((cx + rx * math.cos(a), cy + ry * math.sin(a) + y_off))
        d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in segs)
        return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="5.2" stroke-linecap="round"/>'
                f'<path d="{d}" fill="none" stroke="{WOOD}" stroke-width="2.8" stroke-linecap="round"/>')
    def post(x, y):
        return (f'<rect x="{fmt(x - 3.4)}" y="{fmt(y - 11)}" width="6.8" height="13" rx="1.6" fill="{WOOD}" '
                f'stroke="{INK}" stroke-width="1.6"/>'
                f'<rect x="{fmt(x - 2)}" y="{fmt(y - 10)}" width="1.8" height="10" fill="{WOOD_LIGHT}"/>'
                f'<ellipse cx="{fmt(x)}" cy="{fmt(y - 11)}" rx="3.4" ry="1.5" fill="{WOOD_LIGHT}" stroke="{INK}" stroke-width="1"/>')
    back = [p for p in posts if math.sin(p[2]) < 0]
    front = [p for p in posts if math.sin(p[2]) >= 0]
    body.append(rail_arc(-7, False) + rail_arc(-2.5, False))
    body.extend(post(x, y) for x, y, _ in sorted(back, key=lambda p: p[1]))
    body.append(rail_arc(-7, True) + rail_arc(-2.5, True))
    body.extend(post(x, y) for x, y, _ in sorted(front, key=lambda p: p[1]))
    return svg(PEN_W, PEN_H, "".join(body), defs)


# Where the sheep of each crowd size stand (x, y of the feet, scale), back row first.
CROWDS = {
    "a": {"sheep": [(58, 68, 1.0), (38, 84, 1.1)], "flags": [(72, 72, 52)]},
    "b": {"sheep": [(36, 56, 0.88), (66, 58, 0.88), (28, 80, 0.96), (58, 84, 0.96)],
          "flags": [(74, 70, 58)]},
    "c": {"sheep": [(32, 48, 0.78), (58, 46, 0.78), (28, 68, 0.84), (56, 68, 0.84),
                    (80, 72, 0.84), (42, 88, 0.9)],
          "flags": [(78, 56, 50)]},
    "d": {"sheep": [(28, 38, 0.68), (50, 36, 0.68), (72, 40, 0.68), (20, 56, 0.74),
                    (44, 56, 0.74), (68, 58, 0.74), (30, 74, 0.8), (56, 76, 0.8),
                    (80, 80, 0.8), (42, 92, 0.86)],
          "flags": [(80, 56, 50), (14, 50, 40)]},
}


# The team's ring on the ground at the crowd's feet, in frame coordinates (the frame sits on
# the pen's middle): centre, radii, width. On a pen it lies on the grass just inside the
# fence, clear of the rails; under a walking flock it marks the flock as the team's.
RING = (56, 48, 43, 31, 10)


def team_ring(team):
    """The player's ring has a white line along its middle: whatever a colour-blind eye makes
    of the blue, the player's own pens stand out from every enemy's."""
    cx, cy, rx, ry, width = RING
    colour = TEAMS[team]["colour"]
    ring = (f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="none" stroke="{INK}" '
            f'stroke-width="{width + 3}"/>'
            f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="none" stroke="{colour}" '
            f'stroke-width="{width}"/>')
    if team == 0:
        ring += (f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="none" stroke="#FFFFFF" '
                 f'stroke-width="{width * 0.3:g}"/>')
    return ring


def sheep_frame(team, letter):
    """Frame "<team>_<letter>1.png": the team's ring, its crowd in the team's coats facing
    left, its flag(s)."""
    crowd = CROWDS[letter]
    parts = [team_ring(team)]
    flags = sorted(crowd["flags"], key=lambda f: f[1])
    items = [("s", x, y, s) for x, y, s in crowd["sheep"]] + [("f", x, y, h) for x, y, h in flags]
    items.sort(key=lambda it: it[2])
    for kind, x, y, v in items:
        if kind == "s":
            parts.append(sheep(team, x + 6, y, v, coat=True))
        else:
            parts.append(flag(team, x, y, v, sw=2.2))
    return svg(FRAME_W, FRAME_H, "".join(parts))


def highlight():
    """A glowing ring drawn under the sheep, around the fence."""
    w, h = 140, 124
    defs = ('<filter id="glow" x="-30%" y="-30%" width="160%" height="160%">'
            '<feGaussianBlur stdDeviation="3.2"/></filter>')
    body = (f'<ellipse cx="70" cy="62" rx="62" ry="52" fill="none" stroke="#FFD21F" stroke-width="11" '
            f'filter="url(#glow)" opacity="0.95"/>'
            f'<ellipse cx="70" cy="62" rx="62" ry="52" fill="none" stroke="#FFF27A" stroke-width="5"/>'
            f'<ellipse cx="70" cy="62" rx="62" ry="52" fill="none" stroke="#FFFFFF" stroke-width="2"/>'
            f'<ellipse cx="70" cy="62" rx="56" ry="46" fill="#FFF27A" opacity="0.18"/>')
    return svg(w, h, body, defs)


def digit_map(cell_w, cell_h, size, fill, stroke, stroke_w, dy, shadow=True, gradient=None):
    """Ten digits "0".."9" side by side, one per cell, centred in their cells."""
    defs = ""
    fill_ref = fill
    if gradient:
        defs = (f'<linearGradient id="dg" x1="0" y1="0" x2="0" y2="1">'
                f'<stop offset="0" stop-color="{gradient[0]}"/><stop offset="1" stop-color="{gradient[1]}"/>'
                f'</linearGradient>')
        fill_ref = "url(#dg)"
    body = []
    for i in range(10):
        x = cell_w * i + cell_w / 2
        y = cell_h - dy
        if shadow:
            body.append(text(x, y + max(1.5, stroke_w * 0.35), str(i), size, fill="#000000", stroke="#000000",
                             stroke_width=stroke_w, stretch="condensed", extra='opacity="0.35"'))
        body.append(text(x, y, str(i), size, fill=fill_ref, stroke=stroke, stroke_width=stroke_w,
                         stretch="condensed"))
    return svg(cell_w * 10, cell_h, "".join(body), defs)


def count_digits():
    # white with a dark outline: readable over the pen, the sheep and the grass
    return digit_map(33, 43, 45, "#FFFFFF", "#1E1410", 6.5, 5)


def field():
    """The meadow: 960 x 540, drawn at scale 1.5 centred, so only its middle band shows on most
    screens; decoration sits near the edges of that band and never where pens stand."""
    W, H = 960, 540
    rnd = random.Random(42)
    defs = ('<radialGradient id="base" cx="0.5" cy="0.5" r="0.75">'
            '<stop offset="0" stop-color="#8FCB57"/><stop offset="0.7" stop-color="#7DBE4A"/>'
            '<stop offset="1" stop-color="#64A83A"/></radialGradient>'
            '<filter id="blur12"><feGaussianBlur stdDeviation="14"/></filter>'
            '<filter id="blur2"><feGaussianBlur stdDeviation="1.2"/></filter>')
    body = [f'<rect width="{W}" height="{H}" fill="url(#base)"/>']
    # broad soft patches of lighter and darker grass
    patches = []
    for _ in range(46):
        x, y = rnd.uniform(-40, W + 40), rnd.uniform(-40, H + 40)
        rx, ry = rnd.uniform(40, 110), rnd.uniform(25, 70)
        col = rnd.choice(["#9ED566", "#A8DA70", "#6FB141", "#74B444", "#92CE5C"])
        patches.append(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(rx)}" ry="{fmt(ry)}" fill="{col}" opacity="0.55"/>')
    body.append(f'<g filter="url(#blur12)">{"".join(patches)}</g>')
    # mown stripes, very faint, to give the field a direction
    for i in range(0, W, 80):
        body.append(f'<rect x="{i}" y="0" width="40" height="{H}" fill="#FFFFFF" opacity="0.025"/>')
    # grass tufts all over, small and low contrast
    tufts = []
    for _ in range(520):
        x, y = rnd.uniform(0, W), rnd.uniform(0, H)
        c = rnd.choice([GRASS_DARK, "#6AAE3E", GRASS_LIGHT])
        s = rnd.uniform(0.7, 1.3)
        tufts.append(f'<path d="M{fmt(x - 3 * s)},{fmt(y)} L{fmt(x - 1.5 * s)},{fmt(y - 5 * s)} L{fmt(x)},{fmt(y)} '
                     f'L{fmt(x + 1.5 * s)},{fmt(y - 6 * s)} L{fmt(x + 3 * s)},{fmt(y)}" fill="none" stroke="{c}" '
                     f'stroke-width="1.1" stroke-linejoin="round" opacity="0.5"/>')
    body.append("".join(tufts))
    # the visible band at scale 1.5 on a 16:9 screen is x 160..800, y 90..450 of this picture;
    # a dirt path and flowers run along its edges, wider screens see more of them
    path = ("M-20,470 C120,440 220,478 340,462 C460,446 560,480 700,458 C820,440 900,470 980,452 "
            "L980,490 C900,506 820,478 700,496 C560,518 460,484 340,500 C220,516 120,478 -20,508 Z")
    body.append(f'<path d="{path}" fill="#D9B77A" opacity="0.9"/>'
                f'<path d="{path}" fill="none" stroke="#B8955A" stroke-width="2" opacity="0.6"/>')
    for _ in range(60):
        x = rnd.uniform(0, W)
        y = rnd.uniform(462, 500)
        body.append(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(rnd.uniform(1.5, 3.5))}" ry="{fmt(rnd.uniform(1, 2))}" '
                    f'fill="#B99A63" opacity="0.7"/>')
    path2 = ("M-20,62 C140,84 260,58 420,72 C560,84 700,56 980,80 L980,104 C700,80 560,110 420,96 "
             "C260,84 140,108 -20,88 Z")
    body.append(f'<path d="{path2}" fill="#D9B77A" opacity="0.85"/>')

    def flower(x, y, col, r=3.2):
        petals = "".join(
            f'<circle cx="{fmt(x + r * 1.1 * dx)}" cy="{fmt(y + r * 1.1 * dy)}" r="{fmt(r)}" fill="{col}"/>'
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1), (0.7, 0.7), (-0.7, -0.7), (0.7, -0.7), (-0.7, 0.7))[:5])
        return petals + f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r * 0.8)}" fill="#FFCF3A"/>'

    flowers = []
    edge_spots = ([(rnd.uniform(150, 810), rnd.uniform(104, 122)) for _ in range(16)] +
                  [(rnd.uniform(150, 810), rnd.uniform(436, 456)) for _ in range(16)] +
                  [(rnd.uniform(150, 168), rnd.uniform(110, 440)) for _ in range(7)] +
                  [(rnd.uniform(792, 812), rnd.uniform(110, 440)) for _ in range(7)] +
                  [(rnd.uniform(0, 150), rnd.uniform(0, H)) for _ in range(30)] +
                  [(rnd.uniform(810, W), rnd.uniform(0, H)) for _ in range(30)])
    for x, y in edge_spots:
        col = rnd.choice(["#FFFFFF", "#FFFFFF", "#FFE9F2", "#FFF4B0", "#F7C6E0"])
        flowers.append(flower(x, y, col, rnd.uniform(1.6, 2.4)))
    body.append(f'<g opacity="0.9">{"".join(flowers)}</g>')
    # a few stones
    for x, y in ((176, 132), (784, 420), (190, 418), (770, 128), (120, 300), (840, 250)):
        body.append(f'<ellipse cx="{x}" cy="{y + 2}" rx="7" ry="3.5" fill="#000000" opacity="0.15"/>'
                    f'<ellipse cx="{x}" cy="{y}" rx="6" ry="4" fill="#B8B2A4"/>'
                    f'<ellipse cx="{x - 1.5}" cy="{y - 1.2}" rx="3" ry="1.6" fill="#D8D3C6"/>')
    return svg(W, H, "".join(body), defs)


def hand():
    """A pointing cartoon glove, fingertip at the top centre."""
    W, H = 120, 150
    skin, shade = "#FFFFFF", "#DCE3EC"
    sw = 4
    body = []
    body.append('<g transform="translate(2,4)" opacity="0.25">'
                '<path d="M54,6 C62,6 66,12 66,20 L66,62 C70,58 80,58 84,64 C90,60 98,62 100,70 C106,68 114,72 114,82 '
                'L112,112 C110,128 98,142 80,144 L56,144 C40,142 30,132 24,118 L12,90 C8,82 14,74 22,76 '
                'C28,78 34,86 42,94 L42,20 C42,12 46,6 54,6 Z" fill="#000000"/></g>')
    body.append(f'<path d="M54,6 C62,6 66,12 66,20 L66,62 C70,58 80,58 84,64 C90,60 98,62 100,70 C106,68 114,72 114,82 '
                f'L112,112 C110,128 98,142 80,144 L56,144 C40,142 30,132 24,118 L12,90 C8,82 14,74 22,76 '
                f'C28,78 34,86 42,94 L42,20 C42,12 46,6 54,6 Z" fill="{skin}" stroke="{INK}" stroke-width="{sw}" '
                f'stroke-linejoin="round"/>')
    # knuckle lines and a soft shade on the palm
    body.append(f'<path d="M66,62 L66,84" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
                f'<path d="M84,64 L84,86" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
                f'<path d="M100,70 L100,88" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
                f'<path d="M48,120 C60,132 84,132 100,118" stroke="{shade}" stroke-width="6" fill="none" stroke-linecap="round"/>'
                f'<path d="M48,16 L48,60" stroke="{shade}" stroke-width="4" stroke-linecap="round"/>')
    # a cuff in the player's colour
    body.append(f'<path d="M44,134 C56,142 86,142 98,132 L100,146 C86,152 56,152 42,146 Z" fill="{TEAMS[0]["colour"]}" '
                f'stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>')
    # tap marks around the fingertip
    body.append(f'<path d="M34,10 L28,4 M74,10 L80,4 M30,24 L22,24 M78,24 L86,24" stroke="#FFFFFF" stroke-width="4" '
                f'stroke-linecap="round"/>'
                f'<path d="M34,10 L28,4 M74,10 L80,4 M30,24 L22,24 M78,24 L86,24" stroke="{INK}" stroke-width="1.5" '
                f'stroke-linecap="round"/>')
    return svg(W, H, "".join(body))


def sources():
    """Every battle picture: svg path (under assets-src/svg) -> svg text."""
    out = {
        "battle/pen_base.svg": pen_base(),
        "battle/highlight.svg": highlight(),
        "battle/count_digits.svg": count_digits(),
        "battle/field.svg": field(),
        "battle/hand.svg": hand(),
    }
    for team in range(6):
        for letter in LETTERS:
            out[f"battle/sheep/{team}_{letter}1.svg"] = sheep_frame(team, letter)
    return out
