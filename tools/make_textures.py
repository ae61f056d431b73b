#!/usr/bin/env python3
"""Draws the city's surface textures (assets/Resources/Textures/*.png): the façade atlas, roofs,
pavement with its kerb, asphalt with lane markings, junctions with zebra crossings, grass, fields
and water.

Run: python3 tools/make_textures.py [--out DIR]   (the Python standard library only; DIR defaults
to assets/Resources/Textures)

Every picture comes from fixed seeds, so a run writes the same bytes each time. The façade atlas
is one picture of STYLES bands stacked top to bottom, each band FLOORS floors of one style with
its shop fronts on the lowest floor; tools/make_levels.py picks a band and the number of floors
with a MeshRenderer's `tiling` and `uvOffset` (facade_uv there, which reads the figures below).
"""
import argparse
import os
import random
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Textures")
NOTE = "Written by tools/make_textures.py: change the generator and run it again, not this file."

BAY = 32       # pixels across one window bay (2 m of wall)
BAYS = 4       # bays across the atlas: one building side of 8 m
FLOOR = 48     # pixels up one floor
FLOOR_METRES = 3.0
FLOORS = 10    # floors in a band; the lowest is the shop floor
STYLES = 6     # bands, one façade style each (FACADES below)


class Picture:
    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes((*colour, 255)) * (w * h))

    def put(self, x, y, c, a=255):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 4
            self.px[i:i + 4] = bytes((clamp(c[0]), clamp(c[1]), clamp(c[2]), a))

    def get(self, x, y):
        i = (y * self.w + x) * 4
        return tuple(self.px[i:i + 3])

    def rect(self, x0, y0, x1, y1, c):
        """Fills [x0, x1) x [y0, y1), clipped to the picture."""
        x0, x1 = max(0, x0), min(self.w, x1)
        if x1 <= x0:
            return
        row = bytes((clamp(c[0]), clamp(c[1]), clamp(c[2]), 255)) * (x1 - x0)
        for y in range(max(0, y0), min(self.h, y1)):
            i = (y * self.w + x0) * 4
            self.px[i:i + len(row)] = row

    def noise(self, amount, seed, x0=0, y0=0, x1=None, y1=None):
        """Adds grain of +-amount to every channel alike, from a fixed seed."""
        rng = random.Random(seed)
        x1, y1 = x1 or self.w, y1 or self.h
        for y in range(y0, y1):
            for x in range(x0, x1):
                d = rng.randint(-amount, amount)
                c = self.get(x, y)
                self.put(x, y, (c[0] + d, c[1] + d, c[2] + d))

    def png(self, note):
        raw = b"".join(b"\0" + bytes(self.px[y * self.w * 4:(y + 1) * self.w * 4]) for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
                chunk(b"tEXt", b"Comment\0" + note.encode()) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def clamp(v):
    return max(0, min(255, int(v)))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shade(c, f):
    return tuple(v * f for v in c)


# ----------------------------------------------------------------------------- façades

# wall, trim, glass, window (x from, x to inside a bay; y from, y to inside a floor), pattern,
# awnings of the two shops, shop sign
FACADES = [
    dict(wall=(150, 72, 52), trim=(225, 215, 195), glass=(70, 95, 120), win=(7, 25, 12, 38), pattern="brick",
         awnings=[(180, 30, 35), (30, 110, 60)], sign=(40, 40, 45)),
    dict(wall=(222, 204, 168), trim=(250, 245, 232), glass=(80, 110, 135), win=(9, 23, 8, 40), pattern="stucco",
         awnings=[(30, 80, 160), (200, 140, 20)], sign=(120, 30, 30)),
    dict(wall=(60, 90, 115), trim=(170, 185, 195), glass=(95, 150, 190), win=(1, 31, 4, 44), pattern="curtain",
         awnings=[(40, 40, 48), (40, 40, 48)], sign=(20, 120, 170)),
    dict(wall=(168, 168, 162), trim=(120, 120, 118), glass=(60, 80, 95), win=(2, 30, 14, 34), pattern="strip",
         awnings=[(210, 90, 30), (90, 40, 130)], sign=(30, 30, 30)),
    dict(wall=(110, 175, 165), trim=(245, 245, 240), glass=(70, 100, 120), win=(9, 23, 10, 38), pattern="shutters",
         awnings=[(220, 190, 60), (200, 60, 90)], sign=(245, 245, 240)),
    dict(wall=(62, 58, 60), trim=(200, 160, 90), glass=(110, 130, 150), win=(4, 28, 8, 40), pattern="modern",
         awnings=[(200, 160, 90), (140, 30, 40)], sign=(200, 160, 90)),
]


def window(p, x0, y0, x1, y1, glass, rng, blinds=True):
    """A pane that reflects the sky: lighter at the top, a diagonal sheen, now and then a blind."""
    blind = blinds and rng.random() < 0.25
    for y in range(y0, y1):
        t = (y - y0) / max(1, y1 - y0 - 1)
        row = mix(shade(glass, 1.35), shade(glass, 0.75), t)
        for x in range(x0, x1):
            c = row
            if (x - x0 + (y1 - y)) % 17 in (0, 1, 2):
                c = mix(c, (230, 240, 250), 0.25)
            if blind and y < y0 + (y1 - y0) * 0.4:
                c = (215, 205, 180)
            p.put(x, y, c)


def wall(p, style, x0, y0, x1, y1, rng):
    p.rect(x0, y0, x1, y1, style["wall"])
    if style["pattern"] == "brick":
        mortar = shade(style["wall"], 1.35)
        for y in range(y0, y1):
            if (y - y0) % 4 == 3:
                p.rect(x0, y, x1, y + 1, mortar)
            else:
                off = 4 if ((y - y0) // 4) % 2 else 0
                for x in range(x0 + off, x1, 8):
                    p.put(x, y, mortar)
    p.noise(10, rng.randint(0, 1 << 30), x0, y0, x1, y1)


def upper_floor(p, style, top, rng):
    x0w, x1w, y0w, y1w = style["win"]
    trim, glass = style["trim"], style["glass"]
    wall(p, style, 0, top, BAY * BAYS, top + FLOOR, rng)
    kind = style["pattern"]
    if kind == "curtain":
        # Glass from side to side, mullions every bay and a spandrel under each floor.
        window(p, 0, top + y0w, BAY * BAYS, top + y1w, glass, rng, blinds=False)
        for b in range(BAYS + 1):
            p.rect(b * BAY - 1, top, b * BAY + 1, top + FLOOR, trim)
        p.rect(0, top + y1w, BAY * BAYS, top + FLOOR, shade(style["wall"], 0.9))
        return
    if kind == "strip":
        window(p, 0, top + y0w, BAY * BAYS, top + y1w, glass, rng, blinds=False)
        for b in range(BAYS * 2 + 1):
            p.rect(b * BAY // 2, top + y0w, b * BAY // 2 + 1, top + y1w, trim)
        p.rect(0, top + y1w, BAY * BAYS, top + y1w + 2, shade(style["wall"], 0.7))
        return
    for b in range(BAYS):
        x = b * BAY
        p.rect(x + x0w - 1, top + y0w - 1, x + x1w + 1, top + y1w + 1, trim)
        window(p, x + x0w, top + y0w, x + x1w, top + y1w, glass, rng)
        if kind in ("stucco", "shutters", "brick"):
            p.rect(x + x0w - 2, top + y1w + 1, x + x1w + 2, top + y1w + 3, trim)   # the sill
        if kind == "stucco":
            p.rect(x + x0w + (x1w - x0w) // 2, top + y0w, x + x0w + (x1w - x0w) // 2 + 1, top + y1w, trim)
        if kind == "shutters":
            s = shade(style["wall"], 0.6)
            p.rect(x + x0w - 6, top + y0w, x + x0w - 1, top + y1w, s)
            p.rect(x + x1w + 1, top + y0w, x + x1w + 6, top + y1w, s)
        if kind == "modern":
            p.rect(x + x0w, top + y0w + (y1w - y0w) * 2 // 3, x + x1w, top + y0w + (y1w - y0w) * 2 // 3 + 1, trim)
    # A cornice line between floors.
    p.rect(0, top, BAY * BAYS, top + 2, shade(style["wall"], 0.8 if kind != "modern" else 1.6))


def shop_floor(p, style, top, rng):
    """Two shops of two bays each: a sign board, a striped awning, a shop window and a door."""
    wall(p, style, 0, top, BAY * BAYS, top + FLOOR, rng)
    p.rect(0, top, BAY * BAYS, top + 3, style["trim"])
    for s in range(2):
        x0, x1 = s * 2 * BAY + 2, (s + 1) * 2 * BAY - 2
        sign = style["sign"] if s == 0 else shade(style["awnings"][1], 0.6)
        p.rect(x0, top + 4, x1, top + 12, sign)
        letters = mix(sign, (255, 255, 255), 0.8) if sum(sign) < 400 else (30, 30, 30)
        lx = x0 + 6
        while lx < x1 - 8:   # blocky letters of a shop name
            w = rng.choice((3, 4, 5))
            p.rect(lx, top + 6, lx + w, top + 10, letters)
            lx += w + (4 if rng.random() < 0.2 else 2)
        awning = style["awnings"][s]
        for x in range(x0 - 1, x1 + 1):
            c = awning if ((x - x0) // 4) % 2 == 0 else (240, 238, 230)
            p.rect(x, top + 12, x + 1, top + 18, c)
        p.rect(x0 - 1, top + 18, x1 + 1, top + 19, shade(awning, 0.55))
        p.rect(x0, top + 19, x1, top + 22, shade(style["wall"], 0.5))   # shadow under the awning
        door = x0 + (6 if s == 0 else x1 - x0 - 18)
        window(p, x0 + 1, top + 22, x1 - 1, top + FLOOR - 3, mix(style["glass"], (190, 170, 120), 0.35), rng, blinds=False)
        p.rect(door, top + 22, door + 12, top + FLOOR - 3, (45, 40, 38))
        p.rect(door + 1, top + 24, door + 11, top + FLOOR - 3, shade(style["glass"], 0.6))
        p.rect(x0, top + FLOOR - 3, x1, top + FLOOR, (90, 90, 92))   # the plinth


def facades():
    assert len(FACADES) == STYLES
    p = Picture(BAY * BAYS, FLOOR * FLOORS * STYLES)
    for k, style in enumerate(FACADES):
        rng = random.Random(100 + k)
        band = k * FLOOR * FLOORS
        for f in range(FLOORS - 1):
            upper_floor(p, style, band + f * FLOOR, rng)
        shop_floor(p, style, band + (FLOORS - 1) * FLOOR, rng)
    return p


# ----------------------------------------------------------------------------- roofs, ground, roads

def roof():
    """Gravel inside a concrete parapet, with a hatch."""
    p = Picture(128, 128, (120, 118, 112))
    p.noise(18, 1)
    edge = (175, 172, 165)
    for r in ((0, 0, 128, 6), (0, 122, 128, 128), (0, 0, 6, 128), (122, 0, 128, 128)):
        p.rect(*r, edge)
    p.rect(6, 6, 122, 8, (90, 88, 84))
    p.rect(20, 90, 40, 110, (95, 95, 98))
    p.rect(22, 92, 38, 108, (130, 130, 135))
    return p


def pavement():
    """A block's pavement, 28 m across: a granite kerb round the edge, then square slabs."""
    n = 512
    p = Picture(n, n, (178, 176, 170))
    rng = random.Random(2)
    slab = 27   # 1.5 m
    for sy in range(0, n, slab):
        for sx in range(0, n, slab):
            d = rng.randint(-8, 8)
            p.rect(sx, sy, sx + slab, sy + slab, (178 + d, 176 + d, 170 + d))
    for i in range(0, n, slab):
        p.rect(i, 0, i + 1, n, (140, 138, 134))
        p.rect(0, i, n, i + 1, (140, 138, 134))
    p.noise(6, 3)
    kerb, gutter = 6, (120, 118, 114)
    for r in ((0, 0, n, kerb), (0, n - kerb, n, n), (0, 0, kerb, n), (n - kerb, 0, n, n)):
        p.rect(*r, (214, 212, 206))
    for r in ((0, 0, n, 1), (0, n - 1, n, n), (0, 0, 1, n), (n - 1, 0, n, n)):
        p.rect(*r, gutter)
    return p


ASPHALT = (58, 58, 62)


def asphalt(w, h, seed):
    p = Picture(w, h, ASPHALT)
    p.noise(9, seed)
    return p


def road():
    """12 m of road across (u) and 8 m along it (v): edge lines and a dashed centre line."""
    p = asphalt(128, 96, 4)
    white = (232, 232, 226)
    p.rect(62, 0, 66, 36, white)          # a 3 m dash every 8 m
    p.rect(5, 0, 7, 96, white)            # edge lines 0.5 m in from the kerbs
    p.rect(121, 0, 123, 96, white)
    p.rect(0, 0, 2, 96, (40, 40, 42))     # the gutter
    p.rect(126, 0, 128, 96, (40, 40, 42))
    return p


def junction():
    """A junction 20 m square: plain asphalt where the roads cross, and a zebra crossing on each
    arm, 1 to 4 m out from the crossing's edge, its stripes along the road (the corners lie under
    the pavements). tools/make_levels.py lays it as JUNCTION_SPAN."""
    n, span, road = 256, 20.0, 12.0
    px = n / span
    p = asphalt(n, n, 12)
    white = (235, 235, 230)
    c = n / 2
    for k in range(12):
        if k % 2:
            continue
        a0, a1 = int(c + (-road / 2 + k + 0.1) * px), int(c + (-road / 2 + k + 0.9) * px)
        for b0, b1 in ((0, int(c - 7 * px)), (int(c + 7 * px), n)):
            p.rect(a0, b0, a1, b1, white)   # north and south arms
            p.rect(b0, a0, b1, a1, white)   # east and west arms
    return p


def grass():
    p = Picture(128, 128, (86, 140, 70))
    rng = random.Random(6)
    for _ in range(900):
        x, y = rng.randrange(128), rng.randrange(128)
        c = rng.choice(((70, 120, 55), (105, 160, 80), (95, 150, 60)))
        p.put(x, y, c)
        p.put(x, (y + 1) % 128, c)
    p.noise(6, 7)
    return p


def fields():
    """Farmland beyond the city: a patchwork of crops between hedges."""
    n = 256
    p = Picture(n, n, (110, 140, 70))
    rng = random.Random(8)
    crops = [(150, 165, 80), (190, 170, 95), (95, 135, 60), (120, 150, 70), (160, 130, 80), (80, 120, 55)]
    xs, ys = [0, 70, 150, 200, 256], [0, 60, 120, 190, 256]
    for i in range(4):
        for j in range(4):
            c = rng.choice(crops)
            p.rect(xs[i], ys[j], xs[i + 1], ys[j + 1], c)
            if rng.random() < 0.5:   # furrows
                for y in range(ys[j], ys[j + 1], 4):
                    p.rect(xs[i], y, xs[i + 1], y + 1, shade(c, 0.85))
    hedge = (55, 85, 40)
    for x in xs[:-1]:
        p.rect(x, 0, x + 3, n, hedge)
    for y in ys[:-1]:
        p.rect(0, y, n, y + 3, hedge)
    p.noise(7, 9)
    return p


def water():
    p = Picture(128, 128, (40, 95, 140))
    rng = random.Random(10)
    for _ in range(160):
        x, y, w = rng.randrange(128), rng.randrange(128), rng.randint(4, 14)
        for i in range(w):
            p.put((x + i) % 128, y, (120, 170, 205))
    p.noise(5, 11)
    return p


TEXTURES = {"Facades": facades, "Roofs": roof, "Pavement": pavement, "Road": road, "Junction": junction,
            "Grass": grass, "Fields": fields, "Water": water}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=OUT, help="folder to write the pictures to")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, draw in TEXTURES.items():
        with open(os.path.join(args.out, name + ".png"), "wb") as f:
            f.write(draw().png(NOTE))
    print(f"wrote {len(TEXTURES)} textures to {args.out}")


if __name__ == "__main__":
    main()
