#!/usr/bin/python3
"""Draws the editor controls' own pictures into VTBmp as plain PNG files: the generic toggle
pictures (for toggles far from the skin pictures' shape) and the help buttons' shared picture. Standard library only (pngwrite.py).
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


QUESTION = ["01110",
            "10001",
            "00001",
            "00010",
            "00100",
            "00000",
            "00100"]


def help_button():
    """A blue disc with a white question mark, 15 by 15, on the panel grey."""
    size = 15

    def pixel(x, y):
        gx, gy = x - 5, y - 4
        if 0 <= gx < 5 and 0 <= gy < 7 and QUESTION[gy][gx] == "1":
            return (255, 255, 255)
        d = (x - 7) ** 2 + (y - 7) ** 2
        if d <= 6.2 ** 2:
            return (40, 90, 190)
        if d <= 7.4 ** 2:
            return (20, 50, 120)
        return (192, 192, 192)
    return size, size, pixel


def main():
    width, height, pixel = help_button()
    write_png(os.path.join(OUT, "HelpButton.png"), width, height, pixel)
    folder = os.path.join(OUT, "VT11")
    os.makedirs(folder, exist_ok=True)
    for name, lit in (("Toggle On.png", True), ("Toggle Off.png", False)):
        width, height, pixel = toggle(lit)
        write_png(os.path.join(folder, name), width, height, pixel)


if __name__ == "__main__":
    main()
