#!/usr/bin/env python3
"""Promotion server for local play and QA.

Serves the promoted-app list the more-games dialog asks for and the icons it names:

    GET /vistro_do.jsp?Action=getMore&ArgLen=2&Arg2=0&Arg1=0   -> JSON array of records
    GET /icons/<name>                                           -> PNG icon (>= 5000 bytes)

Listens on 127.0.0.1:18473 unless told otherwise; the game's default server address
points here. Failure modes (--list, --icons, --delay-*) reproduce what a bad network or a
broken server does, so the dialog's fall-backs can be watched by hand. Standard library only.
"""

import argparse
import json
import os
import random
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

DEFAULT_PORT = 18473
LIST_PATH = "/vistro_do.jsp"
LIST_QUERY = "Action=getMore&ArgLen=2&Arg2=0&Arg1=0"
ICON_SIZE = 120  # the size of the built-in icons
MIN_ICON_BYTES = 5000

# Made-up apps: (package name, title shown on the icon). Slots 0-9 of tab 0 and tab 1.
APPS = [
    ("com.brightfold.pebblepuzzle", "PB"),
    ("com.brightfold.kitetrails", "KT"),
    ("net.oakshire.moletunnel", "MT"),
    ("net.oakshire.beehive", "BH"),
    ("org.windmere.lanterns", "LN"),
    ("org.windmere.ferryrun", "FR"),
    ("io.cobbleworks.duckpond", "DP"),
    ("io.cobbleworks.quarry", "QR"),
    ("com.saltmarsh.crabrace", "CR"),
    ("com.saltmarsh.tidepool", "TP"),
    ("com.brightfold.orchard", "OR"),
    ("com.brightfold.snowfort", "SF"),
    ("net.oakshire.goatpeak", "GP"),
    ("net.oakshire.cartwheel", "CW"),
    ("org.windmere.foxden", "FD"),
    ("org.windmere.hayloft", "HL"),
    ("io.cobbleworks.millrace", "MR"),
    ("io.cobbleworks.owlwatch", "OW"),
    ("com.saltmarsh.gullcove", "GC"),
    ("com.saltmarsh.reefdive", "RD"),
]

# 5 x 7 glyphs for the two letters drawn on an icon.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01111", "10000", "10000", "10011", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
}


def png_bytes(width, height, rows):
    """Encodes RGBA rows (bytes of width * 4) as a PNG file."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return int(r * 255), int(g * 255), int(b * 255)


def make_icon(index, title):
    """A rounded tile (transparent corners) in the app's own colour with a ring and its two letters.

    A light grain over the gradient keeps every icon well above the game's 5000-byte floor
    for usable pictures, as real artwork would be.
    """
    n = ICON_SIZE
    rng = random.Random(index)
    top = hsv((index * 0.137) % 1.0, 0.65, 0.95)
    bottom = hsv((index * 0.137 + 0.08) % 1.0, 0.85, 0.55)
    pixels = [[(0, 0, 0, 255)] * n for _ in range(n)]
    radius, cx, cy = 18, n / 2, n / 2
    for y in range(n):
        k = y / (n - 1)
        base = tuple(int(top[c] * (1 - k) + bottom[c] * k) for c in range(3))
        for x in range(n):
            dx = max(radius - x, 0, x - (n - 1 - radius))
            dy = max(radius - y, 0, y - (n - 1 - radius))
            if dx * dx + dy * dy > radius * radius:
                pixels[y][x] = (255, 255, 255, 0)  # outside the rounded corners
                continue
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            grain = rng.randint(-7, 7)
            if 40 <= d <= 48:
                pixels[y][x] = (250, 250, 240, 255)
            else:
                pixels[y][x] = tuple(max(0, min(255, v + grain)) for v in base) + (255,)
    scale = 5
    text_w = (len(title) * 6 - 1) * scale
    ox, oy = int(cx - text_w / 2), int(cy - 7 * scale / 2)
    for i, ch in enumerate(title):
        glyph = FONT.get(ch)
        if glyph is None:
            continue
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit != "1":
                    continue
                for sy in range(scale):
                    for sx in range(scale):
                        px = ox + (i * 6 + gx) * scale + sx
                        py = oy + gy * scale + sy
                        pixels[py][px] = (255, 255, 255, 255)
    rows = [bytes(v for p in row for v in p) for row in pixels]
    data = png_bytes(n, n, rows)
    assert len(data) >= MIN_ICON_BYTES, (title, len(data))
    return data


class PromoServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, options):
        super().__init__(address, Handler)
        self.options = options
        self.icons = {}
        for i, (_, title) in enumerate(APPS):
            self.icons[icon_name(i, options)] = make_icon(i, title)
        self.lock = threading.Lock()
        self.counts = {}

    def count(self, key):
        with self.lock:
            self.counts[key] = self.counts.get(key, 0) + 1
            return self.counts[key]


def icon_name(index, options):
    tab, slot = divmod(index, 10)
    base = f"{'xp'[tab]}{slot}"
    ending = {"png": ".png", "PNG": ".PNG", "none": ""}[options.icon_ending]
    return base + ending


def records(host, options):
    out = []
    for i, (package, _) in enumerate(APPS):
        tab, slot = divmod(i, 10)
        out.append({
            "posid": tab * 20 + slot,
            "packagename": package,
            "iconurl": f"http://{host}/icons/{icon_name(i, options)}",
        })
    return out


def list_body(mode, host, options):
    """The list reply for a --list mode: (status, body bytes), or None to drop the connection."""
    if mode == "close":
        return None
    if mode == "404":
        return 404, b"<html><body>not found</body></html>"
    if mode == "empty":
        return 200, b"[]"
    if mode == "blank":
        return 200, b"[ ]"
    if mode == "not-json":
        return 200, b"<html><body>maintenance</body></html>"
    if mode == "object":
        items = {f"app{i}": r for i, r in enumerate(records(host, options))}
        return 200, json.dumps(items).encode()
    if mode == "wrong-types":
        items = records(host, options)
        items[0] = {"posid": "0", "packagename": 42, "iconurl": None}
        items[1] = [1, 2, 3]
        items[2] = "just text"
        items[3]["posid"] = 3.9
        return 200, json.dumps(items).encode()
    return 200, json.dumps(records(host, options), indent=1).encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LumbrixPromo/1"

    def log_message(self, fmt, *args):
        if not self.server.options.quiet:
            sys.stderr.write("promo-server: " + (fmt % args) + "\n")

    def send(self, status, body, content_type):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.cors()
        self.end_headers()
        self.wfile.write(body)

    def cors(self):
        # The browser build is served from another port, so a page asks for the list and
        # the icons across origins; they are public, any page may read them.
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Methods", "GET, OPTIONS")

    def do_OPTIONS(self):
        # A preflight, should a browser send one before a GET.
        self.send_response(204)
        self.cors()
        self.send_header("Access-Control-Allow-Headers", "*")
        self.send_header("Access-Control-Max-Age", "86400")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def drop(self):
        self.close_connection = True
        self.connection.close()

    def do_GET(self):
        opts = self.server.options
        parts = urlsplit(self.path)
        # The game's base address ends in "/", so the list arrives as "//vistro_do.jsp".
        path = "/" + parts.path.lstrip("/")
        host = self.headers.get("Host") or f"127.0.0.1:{opts.port}"
        if path == LIST_PATH:
            n = self.server.count("list")
            time.sleep(opts.delay_list)
            mode = opts.list if opts.fail_first == 0 or n <= opts.fail_first else "full"
            if parts.query != LIST_QUERY:
                mode = "404"
            reply = list_body(mode, host, opts)
            if reply is None:
                return self.drop()
            return self.send(reply[0], reply[1], "application/json")
        if path.startswith("/icons/"):
            name = path[len("/icons/"):]
            icon = self.server.icons.get(name)
            time.sleep(opts.delay_icons)
            if icon is None or opts.icons == "404":
                return self.send(404, b"no such icon", "text/plain")
            if opts.icons == "close":
                return self.drop()
            if opts.icons == "small":
                return self.send(200, icon[:MIN_ICON_BYTES - 1], "image/png")
            return self.send(200, icon, "image/png")
        return self.send(404, b"not found", "text/plain")


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    p.add_argument("--port", type=int, default=DEFAULT_PORT, help=f"port (default {DEFAULT_PORT})")
    p.add_argument("--list", default="full",
                   choices=["full", "empty", "blank", "not-json", "object", "wrong-types", "404", "close"],
                   help="list reply: full (20 apps), empty '[]', blank '[ ]', not-json, object "
                        "(records as members of an object), wrong-types (bad members in the "
                        "first four records), 404, close (drop the connection)")
    p.add_argument("--fail-first", type=int, default=0, metavar="N",
                   help="apply --list only to the first N list requests, then answer in full "
                        "(0: always apply it)")
    p.add_argument("--icons", default="ok", choices=["ok", "404", "small", "close"],
                   help="icon replies: ok, 404, small (4999 bytes: saved but never shown), close")
    p.add_argument("--icon-ending", default="png", choices=["png", "PNG", "none"],
                   help="ending of the icon URLs (the game caches .png URLs as .png, others as .jpg)")
    p.add_argument("--delay-list", type=float, default=0.0, metavar="S", help="seconds before the list reply")
    p.add_argument("--delay-icons", type=float, default=0.0, metavar="S", help="seconds before each icon reply")
    p.add_argument("--write-icons", metavar="DIR", help="write the icons to DIR and exit")
    p.add_argument("--quiet", action="store_true", help="no request log on stderr")
    return p.parse_args(argv)


def main(argv=None):
    opts = parse_args(sys.argv[1:] if argv is None else argv)
    if opts.write_icons:
        os.makedirs(opts.write_icons, exist_ok=True)
        for i, (_, title) in enumerate(APPS):
            with open(os.path.join(opts.write_icons, icon_name(i, opts)), "wb") as f:
                f.write(make_icon(i, title))
        return 0
    server = PromoServer((opts.host, opts.port), opts)
    print(f"promo-server: listening on http://{opts.host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
