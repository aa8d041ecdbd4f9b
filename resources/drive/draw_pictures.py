#!/usr/bin/env python3
"""Draws the motor plug-in's five tool pictures (22 by 22) and its window icon (32 by 32).

The shapes, the 4 by 4 sampling and the PNG writer are the script editor's picture program's
(resources/scripteditor/draw_pictures.py); the pictures here are the motor plug-in's own.
Usage: draw_pictures.py TOOLBAR_FOLDER ICON_INCLUDE
  the tool pictures go into TOOLBAR_FOLDER, the icon as a C array into ICON_INCLUDE.
"""
import importlib.util
import math
import os
import sys

sys.dont_write_bytecode = True

_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "editor_pictures", os.path.join(_here, "..", "scripteditor", "draw_pictures.py"))
pic = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pic)

rect, circle, ring, polygon, line = pic.rect, pic.circle, pic.ring, pic.polygon, pic.line

STEEL = (120, 130, 145, 255)
DARK_STEEL = (70, 78, 92, 255)
SCREEN = (190, 235, 200, 255)
GREEN = (35, 150, 60, 255)
RED = (205, 40, 40, 255)
ORANGE = (235, 160, 40, 255)
DARK_ORANGE = (175, 105, 20, 255)
TEAL = (20, 120, 140, 255)
WHITE = pic.WHITE
PAPER = pic.PAPER
EDGE = pic.EDGE
GREY = pic.GREY
BLUE = pic.BLUE


def instrument(x0=1.5, y0=8.5, x1=16.5, y1=20.5):
    """A small analyser seen from the front: case, display with a trace and two knobs."""
    trace = [line(x0 + 3 + i, y0 + 5.5 - 2.2 * math.sin(i * 1.1), x0 + 4 + i,
                  y0 + 5.5 - 2.2 * math.sin((i + 1) * 1.1), 0.9) for i in range(0, 7)]
    return ([(rect(x0, y0, x1, y1), DARK_STEEL), (rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1), STEEL),
             (rect(x0 + 2, y0 + 2, x1 - 5, y1 - 3), SCREEN)] +
            [(t, GREEN) for t in trace] +
            [(circle(x1 - 2.7, y0 + 3.5, 1.3), DARK_STEEL), (circle(x1 - 2.7, y1 - 3.5, 1.3), DARK_STEEL)])


def arrow_right(x0, y, x1, colour, width=3.0):
    return [(rect(x0, y - width / 2, x1 - 4, y + width / 2), colour),
            (polygon([(x1 - 5, y - 4.5), (x1, y), (x1 - 5, y + 4.5)]), colour)]


def cross(cx, cy, r, width, colour):
    return [(line(cx - r, cy - r, cx + r, cy + r, width), colour),
            (line(cx + r, cy - r, cx - r, cy + r, width), colour)]


def form_page():
    """A form: a page with three entry boxes."""
    return pic.page(3, 2, 17, 20, 4) + [
        (rect(5.5, 7, 14, 8.6), ORANGE), (rect(5.5, 11, 14, 12.6), ORANGE),
        (rect(5.5, 15, 14, 16.6), ORANGE)]


PICTURES = {
    # A folder opening, an arrow rising out of it.
    "fileopen.png": [(polygon([(1.5, 7), (7, 7), (9, 9), (18, 9), (18, 20), (1.5, 20)]), DARK_ORANGE),
                     (polygon([(4.5, 12), (21, 12), (18, 20), (1.5, 20)]), ORANGE),
                     (rect(12, 4, 14.6, 10), BLUE), (polygon([(9.3, 5), (17.3, 5), (13.3, 0.8)]), BLUE)],
    # A disk of the form's colour with its label and shutter.
    "filesave.png": [(rect(2, 2, 20, 20), TEAL), (polygon([(16, 2), (20, 6), (20, 2)]), WHITE),
                     (rect(5, 2.5, 15, 8.5), WHITE), (rect(11.5, 3.5, 13.5, 7.5), TEAL),
                     (rect(4.5, 12, 17.5, 19.5), PAPER), (rect(6, 14, 16, 14.8), GREY),
                     (rect(6, 16.6, 16, 17.4), GREY)],
    # The form with a red cross over it: reset.
    "delete.png": form_page() + cross(14.5, 15, 4.5, 2.6, RED),
    # A green arrow into the instrument.
    "vxm_send.png": instrument(7.5, 4, 21.5, 18) + arrow_right(0.5, 15, 11, GREEN, 3.0),
    # The instrument with a red cross: its script form deleted.
    "vxm_delete.png": instrument(1, 6, 17, 19) + cross(16, 16, 4, 2.6, RED),
}


def motor_icon():
    """The window icon: an induction motor from the side, with its fins, feet and shaft."""
    fins = [(rect(6 + 3.2 * i, 6, 7.6 + 3.2 * i, 24), DARK_STEEL) for i in range(6)]
    return ([(rect(0.5, 0.5, 31.5, 31.5), (40, 90, 180, 255)), (rect(4, 8, 26, 22), STEEL)] + fins +
            [(rect(3, 9, 27, 21), STEEL), (rect(26, 13, 31, 17), GREY), (rect(26, 12.5, 27.5, 17.5), EDGE),
             (polygon([(6, 22), (10, 22), (9, 27), (5, 27)]), DARK_STEEL),
             (polygon([(20, 22), (24, 22), (25, 27), (21, 27)]), DARK_STEEL),
             (rect(3, 27, 27, 28.5), DARK_STEEL), (circle(15, 15, 3.2), ORANGE), (ring(15, 15, 3.2, 4.2), EDGE)])


def main():
    folder, include = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for name, shapes in PICTURES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(pic.png_bytes(22, 22, pic.render(22, shapes)))
    data = pic.png_bytes(32, 32, pic.render(32, motor_icon()))
    os.makedirs(os.path.dirname(include) or ".", exist_ok=True)
    with open(include, "w") as f:
        f.write("// Drawn by resources/drive/draw_pictures.py: the motor plug-in's window icon "
                "(PNG).\n")
        f.write("static const unsigned char kDriveIconPng[] = {\n")
        for i in range(0, len(data), 16):
            f.write("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",\n")
        f.write("};\n")


if __name__ == "__main__":
    main()
