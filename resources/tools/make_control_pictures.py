#!/usr/bin/python3
"""Draws the editor controls' own pictures into VTBmp as plain PNG files: the generic toggle
pictures (for toggles far from the skin pictures' shape). Standard library only (pngwrite.py).
The output is kept in the repository, so the build does not need this script."""
import os
from pngwrite import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "VTBmp")


def toggle(lit):
    """A rounded switch: a track with the knob at the right (on, green) or left (off)."""
    width, height = 40, 20
    track = (60, 170, 80) if lit else (150, 150, 150)

    def pixel(x, y):
        cx = 29.5 if lit else 9.5
        if (x - cx) ** 2 + (y - 9.5) ** 2 <= 7.5 ** 2:
            return (250, 250, 250)
        inside = 9.5 <= x <= 29.5 or (x - 9.5) ** 2 + (y - 9.5) ** 2 <= 90 or \
            (x - 29.5) ** 2 + (y - 9.5) ** 2 <= 90
        return track if inside else (192, 192, 192)
    return width, height, pixel


def main():
    folder = os.path.join(OUT, "VT11")
    os.makedirs(folder, exist_ok=True)
    for name, lit in (("Toggle On.png", True), ("Toggle Off.png", False)):
        width, height, pixel = toggle(lit)
        write_png(os.path.join(folder, name), width, height, pixel)


if __name__ == "__main__":
    main()
