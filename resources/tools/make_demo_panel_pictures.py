#!/usr/bin/python3
"""Draws the pictures of the demo program's panel into the Demo Synth module: one octave of a
keyboard (keys up, keys down and a pressed black key) for its keyboard control, and the five
LFO wave shapes its multi-bitmap shows from the template's bitmap list. Standard library only
(pngwrite.py); the output is kept in the repository."""
import math
import os
import random
from pngwrite import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "Instruments", "Demo Synth")

# One octave: seven white keys of 12 pixels; the 85th column is the next octave's left edge.
KEY, OCTAVE, H, BLACK_H = 12, 85, 40, 24
BLACK_CENTRES = (12, 24, 48, 60, 72)  # C#, D#, F#, G#, A# on the white keys' boundaries
OUTLINE = (0x30, 0x30, 0x30)


def in_black(x, y):
    return y < BLACK_H and any(c - 4 <= x <= c + 3 for c in BLACK_CENTRES)


def octave(white_face, black_face):
    def pixel(x, y):
        if in_black(x, y):
            c = next(c for c in BLACK_CENTRES if c - 4 <= x <= c + 3)
            edge = x in (c - 4, c + 3) or y == BLACK_H - 1
            return OUTLINE if edge else black_face
        if x % KEY == 0 or y == H - 1 or y == 0:
            return OUTLINE
        # A little shade towards the front of each key.
        shade = 0x10 if y > H - 6 else 0
        return tuple(max(0, v - shade) for v in white_face)
    return pixel


def black_down(x, y):
    if x in (0, 7) or y == BLACK_H - 1:
        return OUTLINE
    return (0x30, 0x50, 0x90)


def wave(kind):
    w, h = 32, 20
    rng = random.Random(7)
    noise = [rng.uniform(-1, 1) for _ in range(8)]

    def value(x):
        t = x / (w - 1)
        if kind == "Sin":
            return math.sin(2 * math.pi * t)
        if kind == "Tri":
            return 1 - 4 * abs(t - 0.5)
        if kind == "Saw":
            return 2 * t - 1
        if kind == "Sqr":
            return 1 if t < 0.5 else -1
        return noise[min(7, int(t * 8))]

    ys = [round((h - 5) / 2 - value(x) * (h - 7) / 2) + 2 for x in range(w)]

    def pixel(x, y):
        lo, hi = ys[x], ys[x]
        if x > 0:
            lo, hi = min(lo, ys[x - 1]), max(hi, ys[x - 1])
        if lo <= y <= hi:
            return (0x20, 0x60, 0xC0)
        return (0xF4, 0xF4, 0xF0)
    return w, h, pixel


def main():
    write_png(os.path.join(OUT, "Keys Up.png"), OCTAVE, H,
              octave((0xFA, 0xFA, 0xF6), (0x18, 0x18, 0x18)))
    write_png(os.path.join(OUT, "Keys Down.png"), OCTAVE, H,
              octave((0xA8, 0xC4, 0xF0), (0x30, 0x50, 0x90)))
    write_png(os.path.join(OUT, "Black Down.png"), 8, BLACK_H, black_down)
    for kind in ("Sin", "Tri", "Saw", "Sqr", "Nse"):
        w, h, pixel = wave(kind)
        write_png(os.path.join(OUT, "LFO %s.png" % kind), w, h, pixel)


if __name__ == "__main__":
    main()
