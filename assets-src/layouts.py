"""The layout files of the screens and the more-games dialog (docs/layout-format.md).

Positions are design units of the 960 x 540 design, y up, each in its parent's
coordinates. Backgrounds are 1280 wide and centred, so they cover every screen from 4:3
to 2:1; everything a player needs stays inside the middle 720 units. The screens put their
own buttons over these layouts (back and music at the top corners, exit bottom-left,
more-games at the right edge, privacy bottom-right): nothing here sits under them.
"""

import json

DESIGN_W, DESIGN_H = 960, 540
BG_W = 1280
BG_X = (BG_W - DESIGN_W) / 2  # design x 0 inside a 1280-wide background picture


def node(tag=-1, name="", children=(), **kw):
    return _w("node", tag, name, children, **kw)


def image(img, x, y, tag=-1, name="", children=(), **kw):
    return _w("image", tag, name, children, image=img, x=x, y=y, **kw)


def button(normal, x, y, tag=-1, name="", pressed=None, children=(), **kw):
    extra = {"normal": normal}
    if pressed:
        extra["pressed"] = pressed
    return _w("button", tag, name, children, x=x, y=y, **extra, **kw)


def atlas(char_map, w, h, x, y, tag=-1, name="", text="0", **kw):
    return _w("atlas", tag, name, (), charMap=char_map, charWidth=w, charHeight=h, startChar="0",
              text=text, x=x, y=y, **kw)


def _w(kind, tag, name, children, **kw):
    out = {"type": kind}
    if name:
        out["name"] = name
    if tag != -1:
        out["tag"] = tag
    out.update(kw)
    if children:
        out["children"] = list(children)
    return out


def screen_root(*children, touch=False, name="root"):
    return {"type": "node", "name": name, "width": DESIGN_W, "height": DESIGN_H, "touchEnabled": touch,
            "children": list(children)}


def document(root):
    return json.dumps({"format": "lumbrix-layout", "version": 1, "design": [DESIGN_W, DESIGN_H], "root": root},
                      indent=2) + "\n"


LABEL_FONT = ("newno/1.png", 40, 54)


TITLE_SCALE = 0.86


def home():
    # image view 100 is the background; its buttons are placed in its own 1280-wide coordinates
    return screen_root(
        image("ui/home_bg.jpg", DESIGN_W / 2, DESIGN_H / 2, tag=100, name="background", children=[
            button("ui/btn_play.png", BG_X + 480, 222, tag=101, name="continue"),
            button("ui/btn_levels.png", BG_X + 480, 104, tag=102, name="level groups"),
        ]),
        # drawn at 0.86 so that on 4:3 its sheep stays clear of the music button in the corner
        image("ui/title.png", 480, 418, name="title", scaleX=TITLE_SCALE, scaleY=TITLE_SCALE),
    )


# The group cards (210 x 250 pictures) drawn at 0.72, 170 apart, the row a little left of the
# centre: on a 4:3 screen (design x 120..840 visible) the third card then ends at design 716,
# clear of the more-games badge whose rim swings at design 730 there (W - 110 on screen).
CARD_SCALE = 0.72
CARD_STEP = 170
CARD_ROW_X = 470
CARD_Y = 240


def groups():
    cards = []
    for g in range(3):
        x = CARD_ROW_X + (g - 1) * CARD_STEP
        cards.append(button(f"ui/group{g + 1}.png", BG_X + x, CARD_Y, tag=112 + g, name=f"group {g + 1}",
                            scaleX=CARD_SCALE, scaleY=CARD_SCALE, children=[
            button("ui/lock.png", 105, 150, tag=147 + g, name=f"lock {g + 1}", touchEnabled=False),
        ]))
    return screen_root(
        image("ui/groups_bg.jpg", DESIGN_W / 2, DESIGN_H / 2, tag=111, name="background", children=cards),
        image("ui/groups_title.png", 480, 462, name="title"),
    )


def battle_bar():
    # only a small plate at the top centre: the field and its touches stay free around it
    f, w, h = LABEL_FONT
    return screen_root(
        image("ui/bar_plate.png", 480, 521, tag=105, name="level plate", children=[
            atlas(f, w, h, 126, 20, tag=107, name="level number", text="1", scaleX=0.46, scaleY=0.46),
        ]),
        name="battle bar",
    )


def result(win):
    f, w, h = LABEL_FONT
    panel_w, panel_h = 520, 380
    if win:
        buttons = [
            button("ui/btn_menu.png", 150, 62, tag=200, name="levels"),
            button("ui/btn_close.png", 496, 318, tag=201, name="close"),
            button("ui/btn_replay.png", 262, 62, tag=202, name="replay"),
            button("ui/btn_next.png", 384, 62, tag=203, name="next level"),
        ]
    else:
        buttons = [
            button("ui/btn_menu.png", 190, 62, tag=44, name="levels"),
            button("ui/btn_close.png", 496, 318, tag=175, name="close"),
            button("ui/btn_replay.png", 330, 62, tag=45, name="retry", scaleX=1.15, scaleY=1.15),
        ]
    label = atlas(f, w, h, panel_w / 2 + 66, panel_h - 212, tag=91, name="level number", text="1",
                  scaleX=0.85, scaleY=0.85)
    return screen_root(
        image("ui/result_win_bg.jpg" if win else "ui/result_lose_bg.jpg", DESIGN_W / 2, DESIGN_H / 2,
              name="background"),
        image("ui/panel_win.png" if win else "ui/panel_lose.png", 480, 282, tag=41, name="panel",
              children=[label] + buttons),
    )


# icon slots: row 1 holds slots 0-3, row 2 slots 4, 5, 8, 9; 6 and 7 are hidden by the game
SLOT_X = (125, 275, 425, 575)
ROW_Y = (252, 104)
SLOT_POS = {0: (0, 0), 1: (1, 0), 2: (2, 0), 3: (3, 0), 4: (0, 1), 5: (1, 1), 8: (2, 1), 9: (3, 1)}


def dialog(tab):
    names = ["x1", "x2", "x3", "x4", "x5", "x6", "x1", "x1", "x7", "x8"] if tab == 0 else \
            ["p1", "p2", "p3", "p4", "p5", "p6", "x1", "x1", "p7", "p8"]
    slots = []
    for s in range(10):
        if s in SLOT_POS:
            col, row = SLOT_POS[s]
            x, y = SLOT_X[col], ROW_Y[row]
        else:
            x, y = 350, 178
        slots.append(button(f"gmore/dt/{names[s]}.rkjpg", x, y, tag=21 + s, name=f"slot {s}",
                            visible=s not in (6, 7)))
    children = [
        button("gmore/dt/button1_2.rekba" if tab == 0 else "gmore/dt/button1_1.rekba", 110, 390, tag=11, name="tab 0"),
        button("gmore/dt/button2_1.rekba" if tab == 0 else "gmore/dt/button2_2.rekba", 290, 390, tag=12, name="tab 1"),
        button("gmore/dt/button3.rekba", 676, 418, tag=13, name="close"),
    ] + slots
    return screen_root(
        # the backdrop dims and swallows touches wider than any screen
        image("ui/dim.png", DESIGN_W / 2, DESIGN_H / 2, name="backdrop", scaleX=90, scaleY=36, touchEnabled=True),
        image("gmore/dt/bg.rkjpg", DESIGN_W / 2, DESIGN_H / 2, tag=10, name="dialog", children=children),
        touch=True, name="more games",
    )


def files():
    return {
        "dy_sy.json": document(home()),
        "dy_gq1.json": document(groups()),
        "dy_jm.json": document(battle_bar()),
        "dy_chenggong.json": document(result(True)),
        "dy_shibai.json": document(result(False)),
        "gmore/dt1.json": document(dialog(0)),
        "gmore/dt2.json": document(dialog(1)),
    }
