#!/usr/bin/env python3
"""Writes "Bitmap_12017.png": one octave of the mini keyboard, 72 by 32, a key each 6 pixels
from C, black keys over the upper 20 rows."""
import os

from pngwrite import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
BLACK = {1, 3, 6, 8, 10}


def pixel(x, y):
    key, column = divmod(x, 6)
    if y == 31:
        return (96, 96, 96)
    if key in BLACK:
        if y < 20:
            return (24, 24, 24) if column not in (0, 5) else (64, 64, 64)
        return (96, 96, 96) if column == 3 else (250, 250, 250)
    if column == 0 and (key - 1) % 12 not in BLACK:
        return (96, 96, 96)  # two white keys side by side: E-F and B-C
    return (250, 250, 250)


if __name__ == "__main__":
    write_png(os.path.join(os.path.dirname(HERE), "Bitmap_12017.png"), 72, 32, pixel)
