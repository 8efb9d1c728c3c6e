"""More-games dialog, its button, the made-up game icons and the privacy button."""

import math

from common import CREAM, GOLD, INK, TEAMS, WOOD_DARK, fmt, pts, sheep, star_points, svg, text
import ui
from ui import ORANGE_BTN, RED_BTN, icon_close, pill, round_button

DIALOG_W, DIALOG_H = 700, 440


def dialog_background():
    """A square-cornered board (it is a JPEG) with a header band for the tabs."""
    w, h = DIALOG_W, DIALOG_H
    defs = (ui.grad("db", "#C98B4E", "#A86B33") + ui.grad("dh", "#7FC6EE", "#4FA3D8") +
            ui.grad("din", "#FFF8E4", "#F6E7C2"))
    body = [f'<rect width="{w}" height="{h}" fill="url(#db)"/>']
    for i in range(1, 9):
        y = h * i / 9
        body.append(f'<line x1="0" y1="{fmt(y)}" x2="{w}" y2="{fmt(y)}" stroke="{WOOD_DARK}" stroke-width="2" opacity="0.35"/>')
    body.append(f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" fill="none" stroke="{INK}" stroke-width="6"/>')
    # header band behind the tabs
    body.append(f'<rect x="18" y="16" width="{w - 36}" height="68" rx="14" fill="url(#dh)" stroke="{INK}" stroke-width="4"/>')
    body.append(text(w - 170, 62, "More Games", 30, fill="#FFFFFF", stroke=INK, stroke_width=6))
    # inset for the icons
    body.append(f'<rect x="18" y="96" width="{w - 36}" height="{h - 114}" rx="18" fill="url(#din)" stroke="{INK}" stroke-width="4"/>')
    for x, y in ((12, 12), (w - 12, 12), (12, h - 12), (w - 12, h - 12)):
        body.append(f'<circle cx="{x}" cy="{y}" r="5" fill="{WOOD_DARK}" stroke="{INK}" stroke-width="1.5"/>')
    # sheep peeking into the corner of the icon area
    body.append(sheep(0, 652, 414, 0.8))
    return svg(w, h, "".join(body), defs)


def tab(label, selected):
    w, h = 170, 58
    colours = ORANGE_BTN if selected else ("#D8C6A6", "#9C8A6C")
    body, defs = pill(2, 2, w - 4, h - 4, colours, "tb", r=18, depth=5)
    body += text(w / 2, 37, label, 24, fill="#FFFFFF" if selected else "#6E5B40",
                 stroke=INK if selected else "#F4EAD6", stroke_width=6 if selected else 0, stretch="condensed")
    return svg(w, h, body, defs)


def more_button(kind):
    """The swinging more-games badge, in the host's three variants."""
    s = 100
    c = s / 2
    if kind == "default":
        face, edge, label = "#8E5BD6", "#55308F", "MORE"
        icon = _gamepad(c, c - 6)
    elif kind == "more":
        face, edge, label = "#FFB52E", "#C56A0B", "GAMES"
        icon = (f'<polygon points="{pts(star_points(c, c - 8, 26, 12))}" fill="#FFFFFF" stroke="{INK}" '
                f'stroke-width="4" stroke-linejoin="round"/>')
    else:
        face, edge, label = "#E2503A", "#8F2A1A", "MORE"
        icon = f'<g transform="translate({c},{c - 8}) scale(0.95)">{ui.icon_note()}</g>'
    defs = (f'<radialGradient id="mb" cx="0.45" cy="0.35" r="0.7"><stop offset="0" stop-color="#FFFFFF" stop-opacity="0.5"/>'
            f'<stop offset="0.5" stop-color="{face}"/><stop offset="1" stop-color="{edge}"/></radialGradient>')
    # the cord it hangs from makes the swing read as a swing
    body = (f'<polygon points="{pts(star_points(c, c, 48, 40, n=14))}" fill="{edge}" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
            f'<circle cx="{c}" cy="{c}" r="38" fill="url(#mb)" stroke="{INK}" stroke-width="3.5"/>'
            + icon + text(c, c + 30, label, 17, fill="#FFFFFF", stroke=INK, stroke_width=5, stretch="condensed"))
    return svg(s, s, body, defs)


def _gamepad(cx, cy):
    d = (f"M{cx - 26},{cy - 10} C{cx - 26},{cy - 18} {cx - 18},{cy - 20} {cx - 10},{cy - 16} L{cx + 10},{cy - 16} "
         f"C{cx + 18},{cy - 20} {cx + 26},{cy - 18} {cx + 26},{cy - 10} L{cx + 28},{cy + 8} C{cx + 29},{cy + 16} "
         f"{cx + 20},{cy + 20} {cx + 14},{cy + 12} L{cx + 8},{cy + 6} L{cx - 8},{cy + 6} L{cx - 14},{cy + 12} "
         f"C{cx - 20},{cy + 20} {cx - 29},{cy + 16} {cx - 28},{cy + 8} Z")
    return (f'<path d="{d}" fill="#FFFFFF" stroke="{INK}" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="M{cx - 17},{cy - 5} h10 M{cx - 12},{cy - 10} v10" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
            f'<circle cx="{cx + 12}" cy="{cy - 8}" r="3.5" fill="#E2503A"/><circle cx="{cx + 18}" cy="{cy - 2}" r="3.5" fill="#3D9BE0"/>')


def privacy_button():
    """Sits on the right edge with only its left half on screen: the shield and the word are there."""
    w, h = 180, 56
    defs = ui.grad("pv", "#FFFFFF", "#E4EEF6")
    shield = ("M0,-17 L13,-12 C13,2 8,10 0,15 C-8,10 -13,2 -13,-12 Z")
    body = (f'<rect x="3" y="4" width="{w + 20}" height="{h - 6}" rx="{(h - 6) / 2}" fill="#000000" opacity="0.25"/>'
            f'<rect x="2" y="2" width="{w + 20}" height="{h - 6}" rx="{(h - 6) / 2}" fill="url(#pv)" stroke="{INK}" stroke-width="3"/>'
            f'<g transform="translate(19,25) scale(0.85)"><path d="{shield}" fill="#3D9BE0" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M-6,-1 L-1,4 L7,-6" stroke="#FFFFFF" stroke-width="3.6" fill="none" stroke-linecap="round" stroke-linejoin="round"/></g>'
            # the word ends at x 81, short of the screen edge at the pill's middle (90)
            + text(31, 31, "Privacy", 14, fill="#2A4A66", anchor="start",
                   extra='textLength="50" lengthAdjust="spacingAndGlyphs"'))
    return svg(w, h, body, defs)


# Sixteen made-up games: (file name, title, background colours, picture)
def _icon(title, bg, art):
    w = h = 120
    defs = ui.grad("ib", bg[0], bg[1])
    body = (f'<rect width="{w}" height="{h}" fill="url(#ib)"/>' + art +
            f'<rect x="0" y="86" width="{w}" height="34" fill="#000000" opacity="0.28"/>' +
            text(w / 2, 110, title, 17, fill="#FFFFFF", stroke=INK, stroke_width=4, stretch="condensed") +
            f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="16" fill="none" stroke="#FFFFFF" stroke-width="4" opacity="0.6"/>')
    return svg(w, h, body, defs)


def _bubbles():
    cols = ["#FF6B6B", "#FFD93D", "#6BCB77", "#4D96FF", "#C77DFF"]
    out = ""
    for i, (x, y, r) in enumerate(((30, 40, 16), (62, 30, 20), (92, 46, 15), (46, 66, 14), (78, 68, 13))):
        out += (f'<circle cx="{x}" cy="{y}" r="{r}" fill="{cols[i]}" stroke="{INK}" stroke-width="2.5"/>'
                f'<circle cx="{x - r * 0.35}" cy="{y - r * 0.35}" r="{r * 0.28}" fill="#FFFFFF" opacity="0.8"/>')
    return out


def _rocket():
    return (f'<g transform="translate(60,48) rotate(35)">'
            f'<path d="M0,-34 C12,-22 14,-2 10,14 L-10,14 C-14,-2 -12,-22 0,-34 Z" fill="#F4F4F4" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="0" cy="-10" r="6" fill="#4D96FF" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M-10,4 L-20,18 L-9,14 Z M10,4 L20,18 L9,14 Z" fill="#FF6B6B" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M-6,15 L0,32 L6,15 Z" fill="#FFB52E"/></g>'
            + "".join(f'<circle cx="{x}" cy="{y}" r="1.8" fill="#FFFFFF"/>' for x, y in ((16, 18), (100, 24), (20, 70), (104, 64), (84, 12))))


def _blocks():
    cols = ["#FF6B6B", "#FFD93D", "#6BCB77", "#4D96FF"]
    out = ""
    for i, (x, y) in enumerate(((28, 52), (52, 52), (76, 52), (52, 28), (28, 76 - 48), (76, 28))):
        if i > 3:
            continue
        out += f'<rect x="{x - 11}" y="{y - 11}" width="22" height="22" rx="4" fill="{cols[i]}" stroke="{INK}" stroke-width="2.5"/>'
    out += f'<rect x="41" y="63" width="22" height="22" rx="4" fill="#C77DFF" stroke="{INK}" stroke-width="2.5"/>'
    return out


def _fish():
    return (f'<path d="M20,50 C36,26 74,26 88,46 L104,34 L100,50 L104,66 L88,54 C74,74 36,74 20,50 Z" fill="#FF9F43" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="36" cy="46" r="4.5" fill="#FFFFFF" stroke="{INK}" stroke-width="2"/><circle cx="35" cy="46" r="2" fill="{INK}"/>'
            f'<path d="M56,34 C60,44 60,56 56,66" stroke="#FFFFFF" stroke-width="3" fill="none" opacity="0.7"/>'
            + "".join(f'<circle cx="{x}" cy="{y}" r="{r}" fill="none" stroke="#FFFFFF" stroke-width="2"/>' for x, y, r in ((16, 24, 4), (24, 14, 3), (100, 16, 5))))


def _candy():
    return (f'<g transform="rotate(-25 60 48)"><rect x="40" y="34" width="40" height="28" rx="14" fill="#FF6BB5" stroke="{INK}" stroke-width="3"/>'
            f'<path d="M40,48 L22,34 L24,62 Z M80,48 L98,34 L96,62 Z" fill="#FFD93D" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M50,36 L58,60 M62,36 L70,60" stroke="#FFFFFF" stroke-width="4"/></g>')


def _tower():
    cols = ["#4D96FF", "#6BCB77", "#FFD93D", "#FF6B6B"]
    out = ""
    for i in range(4):
        w = 64 - i * 12
        out += f'<rect x="{60 - w / 2}" y="{74 - (i + 1) * 15}" width="{w}" height="15" rx="3" fill="{cols[i]}" stroke="{INK}" stroke-width="2.5"/>'
    return out + f'<polygon points="{pts(star_points(60, 12, 9, 4))}" fill="#FFFFFF"/>'


def _car():
    return (f'<path d="M16,62 L22,44 C26,36 34,34 44,34 L72,34 C82,34 88,40 92,46 L104,50 C108,52 108,62 104,62 Z" fill="#FF6B6B" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M34,46 L40,38 L58,38 L58,46 Z M64,38 L74,38 L84,46 L64,46 Z" fill="#BDE3FF" stroke="{INK}" stroke-width="2"/>'
            f'<circle cx="36" cy="64" r="10" fill="#333333" stroke="{INK}" stroke-width="3"/><circle cx="36" cy="64" r="4" fill="#CCCCCC"/>'
            f'<circle cx="86" cy="64" r="10" fill="#333333" stroke="{INK}" stroke-width="3"/><circle cx="86" cy="64" r="4" fill="#CCCCCC"/>'
            f'<path d="M6,40 L18,40 M2,50 L12,50" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round"/>')


def _gem():
    return (f'<polygon points="60,14 92,38 60,82 28,38" fill="#4DD4FF" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<polygon points="60,14 72,38 60,82 48,38" fill="#9BE8FF"/>'
            f'<path d="M28,38 L92,38" stroke="{INK}" stroke-width="2.5"/>'
            f'<polygon points="{pts(star_points(86, 18, 7, 3))}" fill="#FFFFFF"/>')


def _penguin():
    return (f'<ellipse cx="60" cy="54" rx="24" ry="30" fill="#2D3142" stroke="{INK}" stroke-width="3"/>'
            f'<ellipse cx="60" cy="60" rx="15" ry="21" fill="#FFFFFF"/>'
            f'<circle cx="53" cy="40" r="3" fill="#FFFFFF"/><circle cx="67" cy="40" r="3" fill="#FFFFFF"/>'
            f'<circle cx="53" cy="40" r="1.5" fill="{INK}"/><circle cx="67" cy="40" r="1.5" fill="{INK}"/>'
            f'<polygon points="55,47 65,47 60,54" fill="#FFB52E" stroke="{INK}" stroke-width="1.5"/>'
            f'<path d="M40,82 L80,82" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"/>')


def _cake():
    return (f'<rect x="30" y="46" width="60" height="34" rx="6" fill="#FFC3D8" stroke="{INK}" stroke-width="3"/>'
            f'<path d="M30,56 C38,64 44,50 52,58 C60,66 66,50 74,58 C80,64 86,54 90,56 L90,50 L30,50 Z" fill="#FFFFFF"/>'
            f'<rect x="56" y="26" width="8" height="20" rx="2" fill="#4D96FF" stroke="{INK}" stroke-width="2"/>'
            f'<path d="M60,12 C66,18 64,24 60,24 C56,24 54,18 60,12 Z" fill="#FFB52E" stroke="{INK}" stroke-width="1.5"/>')


def _cat():
    return (f'<circle cx="60" cy="50" r="26" fill="#FFB86B" stroke="{INK}" stroke-width="3"/>'
            f'<polygon points="38,34 40,14 54,28" fill="#FFB86B" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<polygon points="82,34 80,14 66,28" fill="#FFB86B" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<circle cx="50" cy="48" r="4" fill="{INK}"/><circle cx="70" cy="48" r="4" fill="{INK}"/>'
            f'<path d="M56,58 Q60,62 64,58" stroke="{INK}" stroke-width="2.5" fill="none"/>'
            f'<circle cx="60" cy="50" r="34" fill="none" stroke="#BDE3FF" stroke-width="4" opacity="0.8"/>')


def _flower():
    out = ""
    for k in range(6):
        a = math.radians(k * 60)
        out += f'<ellipse cx="{fmt(60 + 16 * math.cos(a))}" cy="{fmt(46 + 16 * math.sin(a))}" rx="12" ry="12" fill="#FF8FB8" stroke="{INK}" stroke-width="2.5"/>'
    return (f'<path d="M60,60 L60,86" stroke="#3F8F24" stroke-width="5"/>' + out +
            f'<circle cx="60" cy="46" r="10" fill="#FFD93D" stroke="{INK}" stroke-width="2.5"/>')


def _dino():
    return (f'<path d="M22,74 C24,50 40,40 58,42 L70,24 C76,16 92,16 96,26 C100,34 94,40 86,40 L80,52 C86,60 88,70 86,78 Z" '
            f'fill="#6BCB77" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<circle cx="86" cy="26" r="3" fill="{INK}"/>'
            f'<path d="M34,50 L38,40 L44,48 L50,38 L54,46" fill="#FFD93D" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>')


def _ship():
    return (f'<path d="M20,60 L100,60 L88,80 L32,80 Z" fill="#8A5A36" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
            f'<path d="M60,14 L60,60" stroke="{INK}" stroke-width="4"/>'
            f'<path d="M62,18 C82,26 86,44 62,54 Z" fill="#FFFFFF" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M58,22 C40,30 38,44 58,52 Z" fill="#F2F2F2" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M60,14 L76,10 L60,6 Z" fill="#2D3142"/>')


def _snow():
    out = f'<circle cx="60" cy="62" r="20" fill="#FFFFFF" stroke="{INK}" stroke-width="3"/>'
    out += f'<circle cx="60" cy="34" r="14" fill="#FFFFFF" stroke="{INK}" stroke-width="3"/>'
    out += f'<circle cx="55" cy="31" r="2" fill="{INK}"/><circle cx="65" cy="31" r="2" fill="{INK}"/>'
    out += f'<polygon points="60,36 72,39 60,40" fill="#FF9F43"/>'
    out += f'<rect x="46" y="44" width="28" height="6" rx="3" fill="#FF6B6B" stroke="{INK}" stroke-width="1.5"/>'
    return out


def _farm():
    return sheep(None, 64, 74, 1.6) + f'<polygon points="{pts(star_points(96, 20, 10, 4))}" fill="#FFD93D" stroke="{INK}" stroke-width="2"/>'


ICONS = {
    "x1": ("Bubble Bay", ("#7FD3FF", "#3A8FD6"), _bubbles),
    "x2": ("Star Rocket", ("#3A3F8F", "#191C4A"), _rocket),
    "x3": ("Block Drop", ("#FFE08A", "#F2A541"), _blocks),
    "x4": ("Reef Race", ("#3FD0C9", "#1A7F9C"), _fish),
    "x5": ("Sweet Swap", ("#FFD1E8", "#F27BB4"), _candy),
    "x6": ("Stack Up", ("#C8F08F", "#62B84A"), _tower),
    "x7": ("Turbo Lane", ("#B9C4CF", "#6C7A89"), _car),
    "x8": ("Gem Cave", ("#8C6BD6", "#4A2F8F"), _gem),
    "p1": ("Ice Slide", ("#D8F1FF", "#8CC8EE"), _penguin),
    "p2": ("Cake Shop", ("#FFF1D0", "#FFC27A"), _cake),
    "p3": ("Space Cat", ("#2C2F6B", "#0F1133"), _cat),
    "p4": ("Bloom Garden", ("#CFF5B0", "#7ACB5A"), _flower),
    "p5": ("Dino Dash", ("#FFE9A8", "#F5B342"), _dino),
    "p6": ("Sail Away", ("#8FE0FF", "#2F8FCF"), _ship),
    "p7": ("Snow Pals", ("#E6F4FF", "#A9CBEA"), _snow),
    "p8": ("Happy Farm", ("#BDF08A", "#5DB443"), _farm),
}


def sources():
    out = {
        "promo/dialog_background.svg": dialog_background(),
        "promo/tab0_idle.svg": tab("Top Games", False),
        "promo/tab0_selected.svg": tab("Top Games", True),
        "promo/tab1_idle.svg": tab("New Games", False),
        "promo/tab1_selected.svg": tab("New Games", True),
        "promo/more_default.svg": more_button("default"),
        "promo/more_type1.svg": more_button("more"),
        "promo/more_type2.svg": more_button("song"),
        "promo/privacy.svg": privacy_button(),
    }
    body, defs = round_button(64, RED_BTN, icon_close())
    out["promo/close.svg"] = svg(64, 64, body, defs)
    for name, (title, bg, art) in ICONS.items():
        out[f"promo/icons/{name}.svg"] = _icon(title, bg, art())
    return out
