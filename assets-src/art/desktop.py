"""The desktop icon: one of the player's sheep in its pen, on a grass tile.

Drawn once as a square SVG; tools/assets/build.py renders it at every size the desktop's
icon theme asks for, and the window icon among the game's assets.
"""

import re

from battle import pen_base
from common import GRASS, GRASS_DARK, GRASS_LIGHT, INK, flag, sheep, svg

SIZE = 256


def _inner(svg_text):
    """The drawing of an SVG without its outer element, for nesting it in another picture."""
    body = re.sub(r"^.*?<svg[^>]*>", "", svg_text, count=1, flags=re.S)
    return body.rsplit("</svg>", 1)[0]


def icon(small=False):
    """The icon; the small one (for 32 pixels and less) leaves out the fence and the flag so
    that the sheep stays readable."""
    defs = ('<radialGradient id="tile" cx="0.5" cy="0.35" r="0.75">'
            f'<stop offset="0" stop-color="{GRASS_LIGHT}"/><stop offset="0.7" stop-color="{GRASS}"/>'
            f'<stop offset="1" stop-color="{GRASS_DARK}"/></radialGradient>')
    tile = f'<rect x="8" y="8" width="240" height="240" rx="52" fill="url(#tile)" stroke="{INK}" stroke-width="{12 if small else 8}"/>'
    if small:
        body = [tile, sheep(0, 140, 198, 3.6)]
    else:
        body = [tile,
                # the pen, scaled from the battle's own pen picture
                f'<g transform="translate(18,64) scale(1.72)">{_inner(pen_base())}</g>',
                # the player's sheep in it, and the player's flag
                sheep(0, 122, 186, 2.7),
                flag(0, 180, 158, 96, sw=5)]
    return svg(SIZE, SIZE, "".join(body), defs)


def sources():
    return {"desktop/icon.svg": icon(), "desktop/icon-small.svg": icon(small=True)}
