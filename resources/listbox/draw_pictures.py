#!/usr/bin/env python3
"""Draws the pictures of the instrument list, the device view and the device information: the
three models (each at list size, greyed, and at the dialog's size), an unknown instrument, a
recording file, the three page backgrounds and the maker's logo (also at half size, for the
about page) as RGBA PNG files.

Each picture is a list of filled shapes painted in order over a transparent canvas; a shape
covers a pixel by the share of its 4 by 4 samples inside it. Only the standard library is used:
the PNG is written by hand (the script editor's writer).
Usage: draw_pictures.py OUTPUT_FOLDER      (the list box archive's pictures)
       draw_pictures.py --half-logo FILE    (the logo at half size, for the about page)
"""
import importlib.util
import math
import os
import sys

SAMPLES = 4


# One PNG writer for the pictures drawn in the build: the script editor's.
sys.dont_write_bytecode = True
_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "editor_pictures", os.path.join(_here, "..", "scripteditor", "draw_pictures.py"))
_editor = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_editor)
png_bytes = _editor.png_bytes


class Shape:
    """A test (x, y) -> inside? in picture units with the box outside which it is never true."""

    def __init__(self, test, box):
        self.test = test
        self.box = box


def rect(x0, y0, x1, y1):
    return Shape(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, (x0, y0, x1, y1))


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return Shape(inside, (x0, y0, x1, y1))


def circle(cx, cy, r):
    return Shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, (cx - r, cy - r, cx + r, cy + r))


def polygon(points):
    def inside(x, y):
        result = False
        n = len(points)
        for i in range(n):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                result = not result
        return result
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(inside, (min(xs), min(ys), max(xs), max(ys)))


def arc_band(cx, cy, r0, r1, start, end):
    """The ring between r0 and r1 from angle start to end (degrees, clockwise from 3 o'clock)."""
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not (r0 * r0 <= d2 <= r1 * r1):
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return start <= a <= end
    return Shape(inside, (cx - r1, cy - r1, cx + r1, cy + r1))


# A 5 by 7 block font for the few words the pictures carry.
GLYPHS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "?": ["01110", "10001", "00001", "00110", "00100", "00000", "00100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
}


def text(x, y, word, unit):
    """The word's glyph cells as rectangles, top left at (x, y), each cell unit wide."""
    shapes = []
    for i, ch in enumerate(word):
        for row, line in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(line):
                if bit == "1":
                    gx = x + (i * 6 + col) * unit
                    gy = y + row * unit
                    shapes.append(rect(gx, gy, gx + unit, gy + unit))
    return shapes


def text_width(word, unit):
    return (len(word) * 6 - 1) * unit


def render(width, height, layers, scale=1.0):
    """layers: (shape, rgba) pairs in picture units; scale turns units into pixels."""
    canvas = [0.0] * (width * height * 4)
    step = 1.0 / SAMPLES
    for shape, rgba in layers:
        x0, y0, x1, y1 = shape.box
        px0 = max(0, int(math.floor(x0 * scale)))
        py0 = max(0, int(math.floor(y0 * scale)))
        px1 = min(width, int(math.ceil(x1 * scale)) + 1)
        py1 = min(height, int(math.ceil(y1 * scale)) + 1)
        sr, sg, sb, sa = rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0
        for py in range(py0, py1):
            for px in range(px0, px1):
                hits = 0
                for sy in range(SAMPLES):
                    y = (py + (sy + 0.5) * step) / scale
                    for sx in range(SAMPLES):
                        if shape.test((px + (sx + 0.5) * step) / scale, y):
                            hits += 1
                if hits == 0:
                    continue
                a = sa * hits / (SAMPLES * SAMPLES)
                i = (py * width + px) * 4
                da = canvas[i + 3]
                oa = a + da * (1 - a)
                for c, s in ((0, sr), (1, sg), (2, sb)):
                    canvas[i + c] = (s * a + canvas[i + c] * da * (1 - a)) / oa if oa else 0
                canvas[i + 3] = oa
    return bytearray(max(0, min(255, round(v * 255))) for v in canvas)


def greyed(pixels):
    """The picture as the list shows an instrument not yet validated: grey, paler, half seen."""
    out = bytearray(pixels)
    for i in range(0, len(out), 4):
        grey = 0.3 * out[i] + 0.59 * out[i + 1] + 0.11 * out[i + 2]
        pale = round(150 + grey * 0.4)
        out[i] = out[i + 1] = out[i + 2] = pale
        out[i + 3] = round(out[i + 3] * 0.6)
    return out


WHITE = (255, 255, 255, 255)
BLACK = (20, 20, 20, 255)
SHADOW = (0, 0, 0, 70)
SCREEN = (18, 40, 26, 255)
SEGMENT = (120, 235, 120, 255)
RED = (205, 40, 40, 255)
KNOB = (60, 60, 60, 255)
BLUE = (31, 81, 165, 255)

# The models apart: the case colour, the number on it and one pair of sockets per power channel.
MODELS = {
    "vxm12": {"case": (70, 110, 170, 255), "label": "12", "channels": 1},
    "vxm240": {"case": (40, 135, 120, 255), "label": "240", "channels": 4},
    "vxm360": {"case": (150, 60, 55, 255), "label": "360", "channels": 8},
}


def instrument(case, label, channels):
    """An analyser's front in units of a 64 by 48 picture."""
    darker = tuple(max(0, c - 45) for c in case[:3]) + (255,)
    layers = [
        (rounded(3, 5, 63, 46, 4), SHADOW),
        (rounded(1, 3, 61, 44, 4), case),
        (rect(1, 38, 61, 40), darker),
        (rect(5, 42, 13, 47), BLACK),
        (rect(49, 42, 57, 47), BLACK),
        (rounded(5, 7, 38, 22, 2), SCREEN),
    ]
    # Four readings on the screen, their length by the model so the screens differ too.
    for row in range(3):
        length = 10 + (row * 7 + len(label) * 5) % 20
        layers.append((rect(8, 9.5 + row * 4, 8 + length, 11.5 + row * 4), SEGMENT))
    unit = 1.6 if len(label) == 2 else 1.15
    width = text_width(label, unit)
    for shape in text(50.5 - width / 2, 8, label, unit):
        layers.append((shape, WHITE))
    layers += [(circle(44, 28, 3.2), KNOB), (circle(44, 28, 1.2), WHITE),
               (circle(55, 28, 3.2), KNOB), (circle(55, 28, 1.2), WHITE)]
    # Voltage (red) over current (black) for each channel, in one row below the screen.
    gap = 32.0 / max(channels, 1)
    r = min(1.9, gap / 2.6)
    for c in range(channels):
        x = 7 + gap * (c + 0.5)
        layers += [(circle(x, 27, r), RED), (circle(x, 33, r), BLACK)]
    return layers


def unknown_instrument():
    """An instrument of another kind: grey, a question mark on its screen."""
    grey = (130, 130, 135, 255)
    layers = [
        (rounded(3, 5, 63, 46, 4), SHADOW),
        (rounded(1, 3, 61, 44, 4), grey),
        (rect(5, 42, 13, 47), BLACK),
        (rect(49, 42, 57, 47), BLACK),
        (rounded(5, 7, 38, 34, 2), SCREEN),
        (circle(50, 16, 5), KNOB), (circle(50, 16, 2), WHITE),
        (circle(50, 31, 3), KNOB),
    ]
    for shape in text(14, 11, "?", 2.4):
        layers.append((shape, SEGMENT))
    return layers


def binary_file():
    """A recording file: a page with a folded corner and bits on it, 48 by 48."""
    paper = (250, 250, 250, 255)
    edge = (90, 90, 90, 255)
    layers = [
        (polygon([(9, 3), (31, 3), (41, 13), (41, 46), (9, 46)]), edge),
        (polygon([(10.5, 4.5), (30.5, 4.5), (39.5, 13.5), (39.5, 44.5), (10.5, 44.5)]), paper),
        (polygon([(30, 3), (41, 14), (30, 14)]), edge),
        (polygon([(31.5, 6), (38, 12.5), (31.5, 12.5)]), (220, 220, 220, 255)),
    ]
    for row, word in enumerate(["1010", "0110", "1101"]):
        for col, bit in enumerate(word):
            x = 14 + col * 6
            y = 18 + row * 8
            if bit == "1":
                layers.append((rect(x + 1.5, y, x + 3, y + 6), BLUE))
            else:
                layers.append((rect(x, y, x + 4.5, y + 6), BLUE))
                layers.append((rect(x + 1.3, y + 1.3, x + 3.2, y + 4.7), paper))
    return layers


def logo():
    """The maker's logo in units of 180 by 60: the letters YRK over a blue sweep."""
    layers = [(arc_band(90, 190, 146, 154, 240, 300), BLUE),
              (arc_band(90, 190, 137, 141, 245, 295), (247, 148, 71, 255))]
    unit = 4.5
    width = text_width("YRK", unit)
    for shape in text(90 - width / 2, 3, "YRK", unit):
        layers.append((shape, BLUE))
    return layers


def background(colour, width=800, height=100):
    """A page background: the colour, paler to the right so that black text stays readable."""
    pixels = bytearray(width * height * 4)
    for x in range(width):
        t = x / (width - 1)
        shade = [round(c + (255 - c) * 0.65 * t) for c in colour]
        for y in range(height):
            i = (y * width + x) * 4
            lift = 1.0 - 0.08 * (y / (height - 1))
            pixels[i:i + 4] = bytes([round(s * lift) for s in shade] + [255])
    return pixels


def write(folder, name, width, height, pixels):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(png_bytes(width, height, pixels))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--half-logo":
        path = sys.argv[2]
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png_bytes(90, 30, render(90, 30, logo(), 0.5)))
        return
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, model in MODELS.items():
        layers = instrument(model["case"], model["label"], model["channels"])
        small = render(64, 48, layers)
        write(folder, name + "-4.png", 64, 48, small)
        write(folder, name + "-4off.png", 64, 48, greyed(small))
        write(folder, name + ".png", 192, 144, render(192, 144, layers, 3.0))
    write(folder, "scpidevice-4.png", 64, 48, render(64, 48, unknown_instrument()))
    write(folder, "binaryfile.png", 48, 48, render(48, 48, binary_file()))
    for name, colour in (("orange", (247, 148, 71)), ("green", (157, 192, 67)),
                         ("grey", (190, 190, 195))):
        write(folder, "background_yrk_" + name + ".png", 800, 100, background(colour))
    write(folder, "yrklogo.png", 180, 60, render(180, 60, logo()))


if __name__ == "__main__":
    main()
