#!/usr/bin/env python3
"""Draws the script editor's tool pictures (22 by 22) and its window icon as RGBA PNG files.

Every picture is a list of filled shapes painted in order; each pixel is sampled 4 by 4 times
so edges come out smooth. Only the standard library is used: the PNG is written by hand.
Usage: draw_pictures.py OUTPUT_FOLDER
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 4


def png_bytes(width, height, pixels):
    rows = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4])
                    for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


# Shapes: functions (x, y) -> inside?, in picture units (0..size).
def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def polygon(points):
    def inside(x, y):
        result = False
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                result = not result
        return result
    return inside


def line(xa, ya, xb, yb, width):
    dx, dy = xb - xa, yb - ya
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
        px, py = xa + t * dx, ya + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def arc(cx, cy, r, width, start, end):
    """A stroke along a circle from angle start to end (degrees, clockwise from 3 o'clock)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        s, e = start % 360, end % 360
        return s <= a <= e if s <= e else a >= s or a <= e
    return inside


def gear(cx, cy, r_outer, r_inner, teeth, hole):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if d <= hole:
            return False
        a = math.atan2(y - cy, x - cx)
        tooth = (math.cos(a * teeth) > 0.2)
        return d <= (r_outer if tooth else r_inner)
    return inside


def render(size, shapes):
    pixels = bytearray(size * size * 4)
    for py in range(size):
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = None
                    for test, rgba in shapes:
                        if test(x, y):
                            colour = rgba
                    if colour:
                        alpha = colour[3] / 255.0
                        r += colour[0] * alpha
                        g += colour[1] * alpha
                        b += colour[2] * alpha
                        a += alpha
            n = SAMPLES * SAMPLES
            i = (py * size + px) * 4
            if a > 0:
                pixels[i:i + 4] = bytes([round(r / a), round(g / a), round(b / a), round(a / n * 255)])
    return pixels


INK = (40, 40, 40, 255)
PAPER = (250, 250, 250, 255)
EDGE = (90, 90, 90, 255)
BLUE = (40, 90, 180, 255)
GREEN = (30, 140, 60, 255)
RED = (200, 40, 40, 255)
YELLOW = (235, 190, 60, 255)
DARK_YELLOW = (180, 130, 20, 255)
WHITE = (255, 255, 255, 255)
GREY = (150, 150, 150, 255)


def page(x0, y0, x1, y1, fold=5):
    outline = polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)])
    inner = polygon([(x0 + 1, y0 + 1), (x1 - fold - 0.5, y0 + 1), (x1 - 1, y0 + fold + 0.5),
                     (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)])
    corner = polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)])
    return [(outline, EDGE), (inner, PAPER), (corner, GREY)]


def floppy(colour):
    return [(rect(2, 2, 20, 20), colour), (rect(5, 2.5, 16, 8), WHITE), (rect(12, 3.5, 14, 7), colour),
            (rect(5, 12, 17, 19.5), PAPER), (rect(6.5, 14, 15.5, 14.8), GREY),
            (rect(6.5, 16.5, 15.5, 17.3), GREY)]


def arrow(down, colour):
    if down:
        body = [(rect(9, 2, 13, 10), colour), (polygon([(5, 9), (17, 9), (11, 15.5)]), colour)]
    else:
        body = [(rect(9, 8, 13, 16), colour), (polygon([(5, 9), (17, 9), (11, 2.5)]), colour)]
    tray = [(rect(3, 15, 19, 20), EDGE), (rect(4.2, 15, 17.8, 18.8), PAPER),
            (rect(7, 15, 15, 16.5), EDGE)]
    return tray + body


PICTURES = {
    "quit.png": (22, [(circle(11, 11, 9.5), RED), (line(7, 7, 15, 15, 2.6), WHITE),
                      (line(15, 7, 7, 15, 2.6), WHITE)]),
    "filenew.png": (22, page(4, 2, 18, 20) +
                    [(polygon([(15, 11), (16.2, 14), (19.5, 14), (16.8, 16), (18, 19.5),
                               (15, 17.3), (12, 19.5), (13.2, 16), (10.5, 14), (13.8, 14)]), YELLOW)]),
    "fileopen.png": (22, [(polygon([(1.5, 5), (8, 5), (10, 7), (19, 7), (19, 18), (1.5, 18)]), DARK_YELLOW),
                          (polygon([(4, 10), (21, 10), (18.5, 18), (1.5, 18)]), YELLOW)]),
    "filesave.png": (22, floppy(BLUE)),
    "filesaveas.png": (22, floppy(BLUE) + [(line(10, 19, 19, 10, 3.2), YELLOW),
                                           (line(18.2, 10.8, 19.5, 9.5, 3.2), RED),
                                           (polygon([(8.6, 20.4), (9.2, 17.4), (11.6, 19.8)]), INK)]),
    "download.png": (22, arrow(True, GREEN)),
    "upload.png": (22, arrow(False, BLUE)),
    "configure.png": (22, [(gear(11, 11, 9.5, 7, 8, 3), GREY), (ring(11, 11, 3, 4.2), EDGE)]),
    "help.png": (22, [(circle(11, 11, 9.5), BLUE), (arc(11, 8.3, 3.3, 2.4, 180, 90), WHITE),
                      (line(11.2, 11.6, 11, 13.2, 2.4), WHITE), (circle(11, 16.3, 1.5), WHITE)]),
    # The window icon: a script page with coloured lines beside a small wave.
    "vxmsed.png": (32, [(rect(1, 1, 31, 31), BLUE)] + page(7, 4, 25, 28, 6) +
                   [(rect(10, 11, 19, 12.6), (160, 32, 240, 255)),
                    (rect(12, 15, 22, 16.6), (212, 0, 64, 255)),
                    (rect(12, 19, 20, 20.6), (255, 133, 1, 255)),
                    (rect(10, 23, 16, 24.6), (0, 127, 0, 255))]),
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (size, shapes) in PICTURES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(png_bytes(size, size, render(size, shapes)))


if __name__ == "__main__":
    main()
