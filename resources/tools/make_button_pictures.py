#!/usr/bin/python3
"""Draws the two shared button pictures into VT11/ as plain PNG files: the up and the down look
of a panel button, 48 by 20, a 2-pixel bevel around a softly shaded face. Buttons stretch them
keeping the 2-pixel frame. Standard library only (pngwrite.py); the output is kept in the
repository."""
import os
from pngwrite import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "VT11")
W, H = 48, 20

LIGHT = (0xF2, 0xF2, 0xF2)
SHADE = (0x9A, 0x9A, 0x9A)
DARK = (0x40, 0x40, 0x40)


def face(y, down):
    # A gentle vertical shade, lighter at the top when up and at the bottom when down.
    t = y / (H - 1)
    if down:
        t = 1 - t
    v = int(0xD8 - 0x1C * t) if not down else int(0xB8 - 0x10 * t)
    return (v, v, v)


def button(down):
    top_left, top_left_inner = (DARK, SHADE) if down else (LIGHT, (0xE4, 0xE4, 0xE4))
    bottom_right, bottom_right_inner = (LIGHT, (0xD0, 0xD0, 0xD0)) if down else (DARK, SHADE)

    def pixel(x, y):
        # Outer ring, then inner ring; the top and left edges win at the corners they share.
        for ring, (tl, br) in enumerate(((top_left, bottom_right),
                                         (top_left_inner, bottom_right_inner))):
            if x == ring or y == ring:
                if x <= W - 1 - ring and y <= H - 1 - ring:
                    return tl
            if x == W - 1 - ring or y == H - 1 - ring:
                if x >= ring and y >= ring:
                    return br
        return face(y, down)
    return pixel


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "VT11_BTN_U.png"), W, H, button(False))
    write_png(os.path.join(OUT, "VT11_BTN_D.png"), W, H, button(True))


if __name__ == "__main__":
    main()
