#!/usr/bin/env python3
"""Draws the game's pictures into assets/Resources/Sprites (committed as data).

Run: python3 tools/synth_sprites.py   (only the Python standard library is needed)
Shapes are drawn at 4x and averaged down, so edges are smooth.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Sprites")
SS = 4  # supersampling

FONT = {  # 5x7 glyphs
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "!": ["00100", "00100", "00100", "00100", "00100", "00000", "00100"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w * SS, h * SS
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]

    def blend(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            p = self.px[y * self.w + x]
            a = c[3]
            for i in range(3):
                p[i] = c[i] * a + p[i] * (1 - a)
            p[3] = a + p[3] * (1 - a)

    def fill(self, inside, c, box=None):
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(y1) + 1)):
            for x in range(max(0, int(x0)), min(self.w, int(x1) + 1)):
                if inside((x + 0.5) / SS, (y + 0.5) / SS):
                    self.blend(x, y, c)

    def circle(self, cx, cy, r, c, inner=0.0):
        self.fill(lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c,
                  ((cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS))

    def rect(self, x0, y0, x1, y1, c, radius=0.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            if radius <= 0:
                return True
            dx = max(x0 + radius - x, 0, x - (x1 - radius))
            dy = max(y0 + radius - y, 0, y - (y1 - radius))
            return dx * dx + dy * dy <= radius * radius
        self.fill(inside, c, (x0 * SS, y0 * SS, x1 * SS, y1 * SS))

    def polygon(self, pts, c):
        def inside(x, y):
            n, ok = len(pts), False
            for i in range(n):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
                if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                    ok = not ok
            return ok
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.fill(inside, c, (min(xs) * SS, min(ys) * SS, max(xs) * SS, max(ys) * SS))

    def line(self, ax, ay, bx, by, width, c):
        dx, dy = bx - ax, by - ay
        length = math.hypot(dx, dy) or 1
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)], c)

    def text(self, s, cx, cy, cell, c, outline=None):
        width = len(s) * 6 * cell - cell
        x0, y0 = cx - width / 2, cy - 3.5 * cell
        for pass_color, grow in ((outline, cell * 0.45), (c, 0)) if outline else ((c, 0),):
            for i, ch in enumerate(s):
                glyph = FONT[ch]
                for gy, row in enumerate(glyph):
                    for gx, bit in enumerate(row):
                        if bit == "1":
                            x = x0 + (i * 6 + gx) * cell
                            y = y0 + gy * cell
                            self.rect(x - grow, y - grow, x + cell + grow, y + cell + grow, pass_color, radius=cell * 0.3)

    def save(self, name):
        w, h = self.w // SS, self.h // SS
        rows = []
        for y in range(h):
            row = bytearray([0])
            for x in range(w):
                acc = [0.0] * 4
                for sy in range(SS):
                    for sx in range(SS):
                        p = self.px[(y * SS + sy) * self.w + x * SS + sx]
                        for i in range(3):
                            acc[i] += p[i] * p[3]
                        acc[3] += p[3]
                a = acc[3] / (SS * SS)
                rgb = [acc[i] / acc[3] if acc[3] > 0 else 0 for i in range(3)]
                row += bytes([int(round(min(1, max(0, v)) * 255)) for v in rgb + [a]])
            rows.append(bytes(row))
        raw = zlib.compress(b"".join(rows), 9)

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) + \
            chunk(b"IDAT", raw) + chunk(b"IEND", b"")
        os.makedirs(OUT, exist_ok=True)
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png)


def rgba(hexs, a=1.0):
    return [int(hexs[i:i + 2], 16) / 255 for i in (0, 2, 4)] + [a]


WHITE, BLACK = rgba("ffffff"), rgba("000000")


def countdown():
    for name, s, col in (("three", "3", "ff5a4e"), ("two", "2", "ffb03b"), ("one", "1", "ffe14d"), ("go", "GO!", "5ee06a")):
        c = Canvas(192, 128)
        c.text(s, 96, 64, 12, rgba(col), outline=rgba("1b1b2f"))
        c.save(name)


def pickups():
    c = Canvas(96, 96)
    c.circle(48, 48, 40, rgba("b8860b"))
    c.circle(48, 48, 34, rgba("ffd700"))
    c.text("C", 48, 48, 6, rgba("b8860b"))
    c.save("coin")
    c = Canvas(96, 96)
    pts = []
    for i in range(10):
        r = 42 if i % 2 == 0 else 18
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((48 + r * math.cos(a), 50 + r * math.sin(a)))
    c.polygon(pts, rgba("ffcc00"))
    c.save("star")
    c = Canvas(96, 96)
    c.rect(14, 36, 82, 86, rgba("e0245e"), radius=6)
    c.rect(10, 26, 86, 42, rgba("ff4f81"), radius=5)
    c.rect(42, 26, 54, 86, rgba("ffe14d"))
    c.circle(38, 20, 9, rgba("ffe14d"), inner=4)
    c.circle(58, 20, 9, rgba("ffe14d"), inner=4)
    c.save("gift")
    c = Canvas(96, 96)
    c.rect(18, 20, 78, 90, rgba("c62828"), radius=8)
    c.rect(26, 28, 70, 82, rgba("e53935"), radius=6)
    c.line(30, 32, 66, 78, 6, rgba("b71c1c"))
    c.line(66, 32, 30, 78, 6, rgba("b71c1c"))
    c.rect(56, 6, 74, 22, rgba("9e9e9e"), radius=3)
    c.save("jerrycan")


def gauges():
    c = Canvas(256, 256)
    c.circle(128, 128, 124, rgba("10131c", 0.85))
    c.circle(128, 128, 118, rgba("e0e0e0"), inner=112)
    for i in range(13):
        a = math.radians(225 - i * 22.5)
        r0 = 92 if i % 2 == 0 else 100
        c.line(128 + r0 * math.cos(a), 128 - r0 * math.sin(a), 128 + 108 * math.cos(a), 128 - 108 * math.sin(a),
               5 if i % 2 == 0 else 3, rgba("ff5252") if i >= 10 else WHITE)
    c.circle(128, 128, 14, rgba("424242"))
    c.save("speedometer")
    c = Canvas(32, 128)
    c.polygon([(16, 4), (24, 100), (16, 124), (8, 100)], rgba("ff3d00"))
    c.save("needle")
    c = Canvas(256, 256)
    c.circle(128, 128, 120, rgba("212121"), inner=96)
    c.rect(24, 116, 232, 140, rgba("212121"))
    c.rect(116, 128, 140, 232, rgba("212121"))
    c.circle(128, 128, 30, rgba("424242"))
    c.save("wheel")


def controls():
    c = Canvas(128, 192)
    c.rect(8, 8, 120, 184, rgba("2e7d32", 0.9), radius=18)
    for y in range(36, 170, 26):
        c.rect(24, y, 104, y + 10, rgba("66bb6a"), radius=4)
    c.save("pedal_gas")
    c = Canvas(128, 128)
    c.rect(8, 8, 120, 120, rgba("c62828", 0.9), radius=18)
    for y in range(30, 110, 24):
        c.rect(24, y, 104, y + 10, rgba("ef5350"), radius=4)
    c.save("pedal_brake")
    for name, flip in (("arrow_left", True), ("arrow_right", False)):
        c = Canvas(128, 128)
        c.circle(64, 64, 60, rgba("000000", 0.45))
        pts = [(44, 30), (92, 64), (44, 98)]
        if flip:
            pts = [(128 - x, y) for x, y in pts]
        c.polygon(pts, WHITE)
        c.save(name)
    c = Canvas(96, 96)
    c.circle(48, 48, 44, rgba("000000", 0.45))
    c.circle(48, 48, 26, WHITE, inner=18)
    c.polygon([(66, 22), (80, 40), (60, 42)], WHITE)
    c.save("reset")
    c = Canvas(96, 96)
    c.circle(48, 48, 44, rgba("000000", 0.45))
    c.rect(20, 34, 62, 66, WHITE, radius=5)
    c.polygon([(62, 50), (80, 36), (80, 64)], WHITE)
    c.save("camera")
    for name, col in (("key_off", "9e9e9e"), ("key_on", "ffd54f")):
        c = Canvas(128, 128)
        c.circle(64, 64, 58, rgba("263238", 0.9))
        c.circle(64, 64, 30, rgba(col), inner=16)
        c.rect(58 if name == "key_off" else 30, 30 if name == "key_off" else 58,
               70 if name == "key_off" else 98, 98 if name == "key_off" else 70, rgba(col), radius=4)
        c.save(name)


def panels():
    c = Canvas(64, 64)
    c.rect(2, 2, 62, 62, WHITE, radius=14)
    c.save("button")
    c = Canvas(128, 64)
    c.rect(0, 0, 128, 64, rgba("ffffff"))
    for x in range(0, 128, 32):
        c.rect(x, 0, x + 16, 64, rgba("e53935"))
    c.save("checkpoint_sign")
    c = Canvas(64, 96)
    c.polygon([(32, 4), (60, 40), (42, 40), (42, 92), (22, 92), (22, 40), (4, 40)], rgba("00e676"))
    c.save("arrow_up")
    for name, col in (("car_red", "e53935"), ("car_blue", "1e88e5"), ("car_yellow", "fdd835")):
        c = Canvas(256, 128)
        c.rect(20, 56, 236, 100, rgba(col), radius=16)
        c.polygon([(70, 58), (96, 22), (176, 22), (206, 58)], rgba(col))
        c.polygon([(86, 56), (104, 30), (136, 30), (136, 56)], rgba("b3e5fc"))
        c.polygon([(144, 56), (144, 30), (170, 30), (192, 56)], rgba("b3e5fc"))
        for x in (70, 186):
            c.circle(x, 100, 22, rgba("212121"))
            c.circle(x, 100, 10, rgba("bdbdbd"))
        c.save(name)


if __name__ == "__main__":
    countdown()
    pickups()
    gauges()
    controls()
    panels()
