#!/usr/bin/python3
"""Draws the pictures every patch editor shares into VTBmp (plain PNG files; a ".bmp" name is
read as the PNG of the same name) and writes the editor window's menu ("MENU_101.ui").
Standard library only; the output is kept in the repository."""
import math
import os

from make_menus import SEP, menu_ui
from make_skin_pictures import OUT, framed, shade, write_png

RES = os.path.dirname(OUT)

EDIT_MENU = [
    ("Edit", [(57643, "Undo"), SEP, (33520, "Block Copy / Snippets..."), (33519, "Block Setup...")]),
]


def knob(size):
    centre = (size - 1) / 2.0
    radius = size / 2.0 - 0.5

    def pixel(x, y):
        dx, dy = x - centre, y - centre
        r = math.hypot(dx, dy)
        if r > radius:
            return (192, 192, 192)
        if abs(dx) < 1 and dy < 0 and r > radius / 3:
            return (255, 255, 255)
        return shade((80, 80, 80), int(-dy * 40 / size))
    return pixel


def main():
    write_png(os.path.join(OUT, "Knob16.png"), 16, 16, knob(16))
    write_png(os.path.join(OUT, "Knob8.png"), 8, 8, knob(8))
    write_png(os.path.join(OUT, "Env-Point.png"), 7, 7,
              lambda x, y: (230, 60, 40) if math.hypot(x - 3, y - 3) <= 3.2 else (255, 255, 255))
    write_png(os.path.join(OUT, "VT11", "Panel Backing.png"), 64, 64,
              lambda x, y: shade((150, 150, 155), ((x * 7 + y * 13) % 9) - 4))
    write_png(os.path.join(OUT, "VT12", "EnvGrid.png"), 64, 64,
              lambda x, y: (70, 90, 70) if x % 16 == 0 or y % 16 == 0 else (20, 30, 20))
    write_png(os.path.join(OUT, "VT12", "EmbedSliderKnob.png"), 20, 10,
              framed(20, 10, (170, 170, 180)))
    with open(os.path.join(RES, "MENU_101.ui"), "w") as f:
        f.write(menu_ui(EDIT_MENU))


if __name__ == "__main__":
    main()
