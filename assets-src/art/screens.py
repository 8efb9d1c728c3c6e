"""Screen art: home, level groups, level grid, battle bar, result screens, common buttons."""

import math

from common import CREAM, GOLD, GOLD_DARK, INK, TEAMS, WOOD_DARK, flag, fmt, sheep, svg, text
from battle import digit_map
import ui
from ui import (BLUE_BTN, GREEN_BTN, GREY_BTN, ORANGE_BTN, RED_BTN, WOOD_BTN, icon_arrow_right, icon_close,
                icon_exit, icon_menu, icon_next, icon_note, icon_note_off, icon_replay, meadow_scene, padlock,
                pill, ribbon, round_button, wood_panel)

BG_W, BG_H = 1280, 540  # backgrounds cover the widest screen; the 960 design sits in the middle


def _round(size, colours, icon, pressed=False):
    body, defs = round_button(size, colours, icon, pressed)
    return svg(size, size, body, defs)


# The more-games badge swings at (W - 60, H / 2) for every visible width W from 720 to 1280,
# which on a centred 1280-wide background is this band: no scenery stands in it.
BADGE_BAND = (880, 205, 1280, 335)


def _clear_of_badge(trees=(), flock=()):
    """Fails the build when a tree or a sheep would stand under the more-games badge."""
    boxes = [(x - 42 * s, y - 102 * s, x + 42 * s, y + 9 * s) for x, y, s in trees]
    boxes += [(x - 25 * s, y - 40 * s, x + 25 * s, y + 5 * s) for x, y, s, _ in flock]
    x0, y0, x1, y1 = BADGE_BAND
    for bx0, by0, bx1, by1 in boxes:
        if bx0 < x1 and bx1 > x0 and by0 < y1 and by1 > y0:
            raise ValueError(f"scenery at {bx0:.0f},{by0:.0f}..{bx1:.0f},{by1:.0f} stands under the badge")
    return trees, flock


def home_background():
    trees, flock = _clear_of_badge(
        trees=((170, 352, 0.9), (836, 352, 0.85)),
        flock=((820, 470, 1.5, True), (900, 500, 1.7, True), (760, 512, 1.6, False), (420, 500, 1.5, False),
               (1150, 470, 1.4, True)))
    body, defs = meadow_scene(
        BG_W, BG_H, seed=3, horizon=300, barn_at=(300, 360, 0.95), trees=trees, flock=flock,
        sun_at=(1060, 90, 42), clouds=((260, 90, 1.2), (560, 60, 0.9), (880, 120, 1.1)))
    return svg(BG_W, BG_H, body, defs)


def title():
    w, h = 600, 180
    defs = ui.grad("tg", "#FFE680", "#FFB02E")
    body = (text(w / 2, 128, "Lumbrix", 118, fill="#000000", stroke="#000000", stroke_width=22,
                 extra='opacity="0.25" transform="translate(4,8)"') +
            text(w / 2, 128, "Lumbrix", 118, fill="url(#tg)", stroke=INK, stroke_width=20))
    # a sheep peeking over the last letter and a little flag on the first
    body += sheep(0, 548, 66, 1.1) + flag(0, 46, 60, 56)
    return svg(w, h, body, defs)


def text_button(w, h, colours, label, size, icon=None, gid="bt"):
    body, defs = pill(2, 2, w - 4, h - 4, colours, gid)
    tx = w / 2
    if icon:
        body += f'<g transform="translate({fmt(h * 0.52)},{fmt((h - 6) / 2)}) scale({fmt(h / 110)})">{icon}</g>'
        tx = w / 2 + h * 0.22
    body += text(tx, (h - 6) / 2 + size * 0.36, label, size, fill="#FFFFFF", stroke=INK, stroke_width=7)
    return svg(w, h, body, defs)


def level_button(locked):
    """A wooden plaque for a level number; the locked one is grey with a padlock in a corner.

    Narrow enough (124 px, 87 units at the grid's scale 0.7) that five columns fit a 4:3
    screen and the fifth stays clear of the more-games button at the right edge."""
    w, h = 124, 112
    colours = GREY_BTN if locked else ("#F7C35C", "#B9771E")
    body, defs = pill(3, 3, w - 6, h - 6, colours, "lb", r=26, depth=9)
    body += (f'<rect x="18" y="16" width="{w - 36}" height="{h - 44}" rx="16" fill="#FFFFFF" opacity="0.18"/>')
    if locked:
        body += padlock(w - 16, 30, 0.7, body="#D6D2CA", shade="#8F8A80")
        body += f'<rect x="3" y="3" width="{w - 6}" height="97" rx="26" fill="#5A5550" opacity="0.12"/>'
    else:
        for i, x in enumerate((18, w - 18)):
            body += f'<circle cx="{x}" cy="{h / 2 - 4}" r="4" fill="{WOOD_DARK}"/>'
    return svg(w, h, body, defs)


def level_background():
    trees, flock = _clear_of_badge(trees=((70, 195, 0.7), (1215, 195, 0.75)),
                                   flock=((90, 520, 1.2, False), (1190, 520, 1.2, True)))
    body, defs = meadow_scene(
        BG_W, BG_H, seed=11, horizon=150, trees=trees, flock=flock, sun_at=(150, 56, 30),
        clouds=((420, 50, 0.8), (880, 70, 0.9)), sky=("#86CDF4", "#D6F1FF"), gid="lsky")
    # a soft band behind the grid keeps the numbers calm over the grass; it runs the whole
    # width, so no edge of it is cut on a narrow screen or crowds the more-games button
    body += f'<rect x="0" y="56" width="{BG_W}" height="440" fill="#FFFFFF" opacity="0.2"/>'
    return svg(BG_W, BG_H, body, defs)


def level_digits():
    # cream digits with a thick brown outline, for the level plaques
    # the glyphs are narrower than their 58-wide cells, so two of them (58 + 42 wide) stay
    # inside the plaque's face
    return digit_map(58, 78, 66, "#FFFFFF", "#5A2E0E", 9, 14, gradient=("#FFFFFF", "#FFE9B8"))


def label_digits():
    # gold digits for the level number of the battle bar and the result panels
    return digit_map(40, 54, 56, "#FFD84A", INK, 8, 7, gradient=("#FFF3A0", "#FFB52E"))


def group_background():
    trees, flock = _clear_of_badge(
        trees=((110, 300, 0.9), (240, 286, 0.6), (1000, 445, 0.9), (1235, 435, 0.7)),
        flock=((150, 500, 1.4, False), (1120, 505, 1.5, True)))
    body, defs = meadow_scene(
        BG_W, BG_H, seed=21, horizon=250, trees=trees, flock=flock, sun_at=(1150, 70, 34),
        clouds=((320, 70, 1.0), (760, 50, 0.9)), gid="gsky", fence_y=530)
    return svg(BG_W, BG_H, body, defs)


GROUP_SKIES = [("#8FD3F7", "#D8F3FF"), ("#FFB36B", "#FFE3A8"), ("#3A4C8F", "#7B74B8")]


def group_card(g):
    """A card for one group of twenty levels: a little scene above its range of levels."""
    w, h = 210, 250
    labels = ["1-20", "21-40", "41-60"]
    sky_top, sky_bottom = GROUP_SKIES[g]
    defs = ui.grad(f"cs{g}", sky_top, sky_bottom) + ui.grad(f"cb{g}", "#F7C35C", "#D9953A")
    body = (f'<rect x="5" y="11" width="{w - 8}" height="{h - 14}" rx="24" fill="#000000" opacity="0.25"/>'
            f'<rect x="3" y="3" width="{w - 8}" height="{h - 12}" rx="24" fill="url(#cb{g})" stroke="{INK}" stroke-width="5"/>'
            f'<clipPath id="cc{g}"><rect x="17" y="17" width="{w - 36}" height="150" rx="14"/></clipPath>'
            f'<g clip-path="url(#cc{g})"><rect x="17" y="17" width="{w - 36}" height="150" fill="url(#cs{g})"/>')
    if g == 2:
        body += ''.join(f'<circle cx="{x}" cy="{y}" r="1.8" fill="#FFFFFF"/>' for x, y in
                        ((40, 40), (80, 30), (150, 45), (170, 70), (60, 70), (120, 60)))
        body += '<circle cx="150" cy="52" r="16" fill="#FFF6C8"/><circle cx="158" cy="46" r="14" fill="#3F4F92"/>'
    elif g == 1:
        body += '<circle cx="150" cy="110" r="26" fill="#FFE08A" opacity="0.9"/>'
    else:
        body += '<circle cx="150" cy="50" r="16" fill="#FFD84A"/>' + ui.cloud(70, 50, 0.5)
    hill = ["#84C65A", "#9AAF4A", "#3E6B45"][g]
    body += (f'<path d="M17,130 C60,100 110,112 200,96 L200,170 L17,170 Z" fill="{hill}"/>'
             f'<path d="M17,150 C70,128 140,140 200,126 L200,170 L17,170 Z" fill="{ui.darker(hill, 0.12)}"/>')
    crowd = [[(0, 70, 148, 0.9), (0, 120, 152, 1.0)],
             [(1, 60, 146, 0.8), (0, 100, 150, 0.9), (0, 140, 156, 1.0)],
             [(2, 52, 144, 0.75), (0, 86, 148, 0.8), (0, 122, 150, 0.85), (0, 156, 156, 0.9)]][g]
    for team, x, y, s in crowd:
        body += sheep(team if team else 0, x, y, s)
    body += f'</g><rect x="17" y="17" width="{w - 36}" height="150" rx="14" fill="none" stroke="{INK}" stroke-width="4"/>'
    body += text(w / 2, 224, labels[g], 44, fill="#FFFFFF", stroke=INK, stroke_width=8)
    return svg(w, h, body, defs)


def groups_title():
    w, h = 470, 100
    body, defs = ribbon(w / 2, 40, 330, 64, "#3D9BE0", "Pick a Meadow", 36, gid="gt")
    return svg(w, h, body, defs)


def lock_badge():
    w = h = 96
    body = (f'<circle cx="48" cy="50" r="42" fill="#000000" opacity="0.35"/>'
            f'<circle cx="48" cy="48" r="40" fill="#5B5048" stroke="{INK}" stroke-width="4" opacity="0.9"/>'
            + padlock(48, 52, 1.05))
    return svg(w, h, body)


def battle_plate():
    """The battle bar's level plate: "Level" on the left, the number's place on the right.

    Slim, and hung from the very top edge: pens near the top of the field keep their counts
    in sight below it."""
    w, h = 170, 40
    defs = ui.grad("bp", "#FFF6DC", "#F1DDB0")
    body = (f'<rect x="4" y="4" width="{w - 8}" height="{h - 6}" rx="16" fill="#000000" opacity="0.25"/>'
            f'<rect x="3" y="2" width="{w - 8}" height="{h - 7}" rx="16" fill="url(#bp)" stroke="{INK}" stroke-width="3"/>'
            f'<rect x="92" y="6" width="68" height="{h - 15}" rx="11" fill="{WOOD_DARK}" opacity="0.85"/>'
            + text(48, 26, "Level", 20, fill="#7A4A22", stroke="#FFFFFF", stroke_width=0))
    return svg(w, h, body, defs)


def result_background(win):
    if win:
        body, defs = meadow_scene(
            BG_W, BG_H, seed=5, horizon=330, trees=((120, 380, 1.0), (1170, 372, 1.0)),
            flock=((170, 505, 1.6, False), (1110, 505, 1.6, True)), sun_at=(640, 200, 60),
            clouds=((300, 90, 1.1), (980, 110, 1.0)), gid="wsky")
        rays = "".join(
            f'<polygon points="640,200 {fmt(640 + 900 * math.cos(a))},{fmt(200 + 900 * math.sin(a))} '
            f'{fmt(640 + 900 * math.cos(a + 0.13))},{fmt(200 + 900 * math.sin(a + 0.13))}" fill="#FFFFFF" opacity="0.13"/>'
            for a in [i * 0.4 for i in range(16)])
        body += rays
    else:
        body, defs = meadow_scene(
            BG_W, BG_H, seed=9, horizon=330, trees=((120, 380, 1.0), (1170, 372, 1.0)),
            flock=((170, 505, 1.6, False), (1110, 505, 1.6, True)),
            clouds=((300, 90, 1.2), (640, 60, 1.4), (980, 110, 1.2)), sky=("#8C9BB0", "#CBD5DE"), gid="lsky2")
        body += '<rect width="1280" height="540" fill="#2A3550" opacity="0.18"/>'
    return svg(BG_W, BG_H, body, defs)


PANEL_W, PANEL_H = 520, 380


def result_panel(win):
    body, defs = wood_panel(10, 40, PANEL_W - 20, PANEL_H - 50, gid="pw")
    rib, rdefs = ribbon(PANEL_W / 2, 46, 330, 70, "#6CC644" if win else "#E2503A",
                        "Victory!" if win else "Defeat", 46, gid="rb")
    body += rib
    defs += rdefs
    # sheep and flag stand on the cream face, clear of the wooden frame (inner edge x 32..488)
    body += sheep(0, 82, 250, 1.3, facing_left=False)
    if win:
        body += flag(0, 416, 262, 84)
        body += text(PANEL_W / 2, 146, "Well done!", 40, fill="#3E8E2A", stroke=INK, stroke_width=7)
    else:
        # the player's flag, fallen over
        body += '<g transform="translate(380,262) rotate(62)">' + flag(0, 0, 0, 84) + "</g>"
        body += text(PANEL_W / 2, 146, "Try again!", 40, fill="#E2503A", stroke=INK, stroke_width=7)
    # the level line: "Level" and a dark slot for the number label
    body += (text(PANEL_W / 2 - 56, 222, "Level", 38, fill="#7A4A22") +
             f'<rect x="{PANEL_W / 2 + 6}" y="184" width="120" height="56" rx="18" fill="{WOOD_DARK}" opacity="0.85"/>')
    return svg(PANEL_W, PANEL_H, body, defs)


LEAVE_W, LEAVE_H = 480, 300


def leave_panel():
    """The desktop's "Leave Lumbrix?" board; its Yes and No buttons sit on the lower band
    (centres 148 and 332, 72 from the bottom), the sheep peeks over the top-right corner."""
    body, defs = wood_panel(10, 30, LEAVE_W - 20, LEAVE_H - 40, gid="lv")
    body += text(LEAVE_W / 2, 104, "Leave Lumbrix?", 44, fill="#FFD84A", stroke=INK, stroke_width=9)
    body += text(LEAVE_W / 2, 146, "Your progress is kept.", 24, fill="#7A4A22")
    body += sheep(0, LEAVE_W - 72, 62, 1.3, facing_left=True)
    return svg(LEAVE_W, LEAVE_H, body, defs)


def paused_sign():
    """Laid over the frame while the window is not focused: two bars and the word."""
    w, h = 330, 110
    body, defs = pill(6, 6, w - 12, h - 12, WOOD_BTN, "ps", depth=8, gloss=False)
    body += (f'<rect x="40" y="30" width="14" height="42" rx="4" fill="#FFFFFF" stroke="{INK}" stroke-width="4"/>'
             f'<rect x="64" y="30" width="14" height="42" rx="4" fill="#FFFFFF" stroke="{INK}" stroke-width="4"/>')
    body += text(196, 68, "Paused", 48, fill="#FFFFFF", stroke=INK, stroke_width=9)
    return svg(w, h, body, defs)


def dim():
    return svg(16, 16, '<rect width="16" height="16" fill="#1A1410" opacity="0.55"/>')


def sources():
    return {
        "comm/music_on.svg": _round(84, GREEN_BTN, icon_note()),
        "comm/music_off.svg": _round(84, GREY_BTN, icon_note_off()),
        "comm/back.svg": _round(84, ORANGE_BTN, icon_arrow_right()),
        "comm/exit.svg": _round(120, RED_BTN, icon_exit()),
        "comm/exit_pressed.svg": _round(120, RED_BTN, icon_exit(), pressed=True),
        "level/background.svg": level_background(),
        "level/unlocked.svg": level_button(False),
        "level/locked.svg": level_button(True),
        "digits/level_digits.svg": level_digits(),
        "digits/label_digits.svg": label_digits(),
        "home/background.svg": home_background(),
        "home/title.svg": title(),
        "home/play.svg": text_button(270, 116, GREEN_BTN, "Play", 54, icon=icon_next(), gid="pb"),
        "home/levels.svg": text_button(240, 88, ORANGE_BTN, "Levels", 40, icon=icon_menu(), gid="lvb"),
        "groups/background.svg": group_background(),
        "groups/card1.svg": group_card(0),
        "groups/card2.svg": group_card(1),
        "groups/card3.svg": group_card(2),
        "groups/lock.svg": lock_badge(),
        "groups/title.svg": groups_title(),
        "bar/plate.svg": battle_plate(),
        "result/background_win.svg": result_background(True),
        "result/background_lose.svg": result_background(False),
        "result/panel_win.svg": result_panel(True),
        "result/panel_lose.svg": result_panel(False),
        "result/menu.svg": _round(96, BLUE_BTN, icon_menu()),
        "result/replay.svg": _round(96, ORANGE_BTN, icon_replay()),
        "result/next.svg": _round(116, GREEN_BTN, icon_next()),
        "result/close.svg": _round(72, RED_BTN, icon_close()),
        "ui/dim.svg": dim(),
        "ui/leave_panel.svg": leave_panel(),
        "ui/yes.svg": text_button(170, 76, RED_BTN, "Yes", 38, gid="yb"),
        "ui/no.svg": text_button(170, 76, GREEN_BTN, "No", 38, gid="nb"),
        "ui/paused.svg": paused_sign(),
    }
