#!/usr/bin/env python3
"""Draws the skill icons (assets/icon_skill_<type>.png): white glyphs on transparent, tinted
by the menu. Run from the repository root after changing a glyph; needs only the standard
library."""

import math
import struct
import zlib
from pathlib import Path

SIZE = 64
SAMPLES = 4  # per axis, per pixel


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, inner, outer, start=None, end=None):
    """An annulus; with start/end (degrees, counter-clockwise from +x, y up) only that arc."""
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not inner * inner <= d2 <= outer * outer:
            return False
        if start is None:
            return True
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        return (angle - start) % 360 <= (end - start) % 360
    return inside


def seg(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def poly(*points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    return inside


def rect(x0, y0, x1, y1, radius=0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + 1e-9
    return inside


def star(cx, cy, points, outer, inner, turn=0.0):
    corners = []
    for i in range(points * 2):
        a = math.radians(turn) + math.pi * i / points
        r = outer if i % 2 == 0 else inner
        corners.append((cx + math.sin(a) * r, cy - math.cos(a) * r))
    return poly(*corners)


def arrow_head(tipx, tipy, degrees, length, half):
    """A triangle pointing along `degrees` (counter-clockwise from +x, y up)."""
    a = math.radians(degrees)
    dx, dy = math.cos(a), -math.sin(a)
    bx, by = tipx - dx * length, tipy - dy * length
    return poly((tipx, tipy), (bx - dy * half, by + dx * half), (bx + dy * half, by - dx * half))


# Each glyph: shapes added, then shapes cut out.
GLYPHS = {
    # Ram
    "ram_basics": ([seg(8, 32, 36, 32, 9), arrow_head(46, 32, 0, 16, 13), rect(50, 10, 57, 54, 2)], []),
    "ram_power": ([star(32, 32, 8, 28, 13, 22.5)], [circle(32, 32, 6)]),
    "ram_spikes": ([rect(8, 40, 56, 52, 3)] + [poly((x, 40), (x + 12, 40), (x + 6, 12)) for x in (8, 20, 32, 44)], []),
    "ram_charge": ([poly((6, 10), (22, 10), (40, 32), (22, 54), (6, 54), (24, 32)),
                    poly((26, 10), (42, 10), (60, 32), (42, 54), (26, 54), (44, 32))], []),
    "ram_shockwave": ([circle(32, 32, 7), ring(32, 32, 13, 18), ring(32, 32, 24, 29)], []),
    "ram_shred": ([seg(14, 50, 30, 12, 7), seg(26, 54, 42, 16, 7), seg(38, 52, 52, 18, 7)], []),
    "ram_juggernaut": ([poly((6, 14), (40, 14), (60, 32), (40, 50), (6, 50))], [rect(14, 24, 30, 40, 2)]),
    # Armour
    "armor_basics": ([poly((32, 6), (56, 14), (54, 34), (32, 58), (10, 34), (8, 14))], []),
    "armor_plating": ([rect(8, 8, 56, 56, 6)],
                      [circle(16, 16, 3.5), circle(48, 16, 3.5), circle(16, 48, 3.5), circle(48, 48, 3.5),
                       rect(22, 29, 42, 35)]),
    "armor_bumpers": ([rect(6, 18, 58, 46, 14)], [rect(15, 27, 49, 37, 5)]),
    "armor_repair": ([rect(24, 8, 40, 56, 3), rect(8, 24, 56, 40, 3)], []),
    "armor_shield": ([poly((32, 6), (56, 14), (54, 34), (32, 58), (10, 34), (8, 14))],
                     [poly((32, 14), (48, 19), (47, 33), (32, 50), (17, 33), (16, 19))]),
    "armor_revive": ([ring(32, 34, 15, 23, 120, 60), arrow_head(44, 8, 0, 14, 12)], []),
    # Drive
    "drive_basics": ([ring(32, 32, 19, 27), circle(32, 32, 7), seg(8, 30, 56, 30, 7), seg(32, 32, 32, 56, 7)], []),
    "drive_grip": ([ring(32, 32, 12, 27)] + [], [seg(32 + 27 * math.cos(a), 32 + 27 * math.sin(a),
                                                     32 + 21 * math.cos(a), 32 + 21 * math.sin(a), 4)
                                                 for a in [i * math.pi / 5 for i in range(10)]]),
    "drive_boost": ([poly((38, 4), (14, 36), (30, 36), (24, 60), (50, 26), (34, 26))], []),
    "drive_drift": ([ring(28, 48, 16, 24, 0, 180), arrow_head(48, 60, 270, 14, 10),
                     seg(8, 48, 8, 56, 8)], []),
    "drive_handbrake": ([ring(32, 30, 12, 20, 0, 180), seg(16, 30, 16, 56, 8),
                         arrow_head(48, 58, 270, 16, 12), seg(48, 30, 48, 44, 8)], []),
    "drive_nitro": ([poly((32, 4), (44, 26), (50, 40), (46, 52), (32, 60), (18, 52), (14, 40), (20, 26))],
                    [poly((32, 30), (38, 42), (36, 52), (28, 52), (26, 42))]),
    "drive_slipstream": ([seg(10, 18, 50, 18, 7), seg(20, 32, 58, 32, 7), seg(6, 46, 46, 46, 7)], []),
    "drive_overdrive": ([ring(32, 40, 20, 27, 0, 180), seg(32, 40, 50, 22, 7), circle(32, 40, 7)], []),
}


def render(adds, cuts):
    rows = []
    step = 1.0 / SAMPLES
    for py in range(SIZE):
        row = bytearray([0])  # filter byte
        for px in range(SIZE):
            covered = 0
            for sy in range(SAMPLES):
                y = py + (sy + 0.5) * step
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) * step
                    if any(f(x, y) for f in adds) and not any(f(x, y) for f in cuts):
                        covered += 1
            row += bytes([255, 255, 255, covered * 255 // (SAMPLES * SAMPLES)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    out = Path("assets")
    for name, (adds, cuts) in GLYPHS.items():
        (out / f"icon_skill_{name}.png").write_bytes(png(render(adds, cuts)))


if __name__ == "__main__":
    main()
