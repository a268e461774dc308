#!/usr/bin/python3
"""Draws the default skin's pictures into VTBmp as plain PNG files: the banners, levels, knob,
envelope, slider and toggle pictures the default skin names (a ".bmp" name is read as the PNG
of the same name). Standard library only (pngwrite.py). The output is kept in
the repository, so the build does not need this script."""
import math
import os
from pngwrite import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "VTBmp")


def shade(base, amount):
    return tuple(max(0, min(255, c + amount)) for c in base)


def framed(width, height, fill):
    """A flat fill with a light top-left and a dark bottom-right edge."""
    def pixel(x, y):
        if x == 0 or y == 0:
            return shade(fill, 60)
        if x == width - 1 or y == height - 1:
            return shade(fill, -60)
        return fill
    return pixel


# A string list writes its entry on banner 2 in the skin's text colour (black) or, once edited,
# its edit colour (red): a light tint, on which both read.
BANNERS = [(128, 128, 128), (160, 40, 40), (196, 210, 244), (40, 130, 60),
           (40, 130, 140), (120, 50, 130), (150, 120, 40), (70, 70, 70)]


def main():
    for i, colour in enumerate(BANNERS):
        write_png(os.path.join(OUT, "Banner%d.png" % i), 64, 16, framed(64, 16, colour))
    for i in range(8):
        lit = (60 + 24 * i, 200, 60)
        write_png(os.path.join(OUT, "hlevel%d.png" % i), 64, 8,
                  lambda x, y, lit=lit: lit if x < 8 * (i + 1) else (40, 40, 40))
        write_png(os.path.join(OUT, "vlevel%d.png" % i), 8, 64,
                  lambda x, y, lit=lit: lit if y >= 64 - 8 * (i + 1) else (40, 40, 40))

    def knob(x, y):
        dx, dy = x - 15.5, y - 15.5
        r = math.hypot(dx, dy)
        if r > 15:
            return (192, 192, 192)
        if abs(dx) < 1.5 and dy < 0 and r > 4:
            return (255, 255, 255)
        return shade((90, 90, 90), int(-dy * 2))
    write_png(os.path.join(OUT, "knob32.png"), 32, 32, knob)

    def envelope(x, y):
        curve = 47 - int(47 * math.exp(-x / 20.0)) if x > 8 else 47 - x * 5
        return (40, 90, 200) if y >= max(0, curve) else (220, 230, 250)
    write_png(os.path.join(OUT, "BlueEnv.png"), 96, 48, envelope)

    bmp = os.path.join(OUT, "bmp")
    write_png(os.path.join(bmp, "VSlider.png"), 12, 96,
              lambda x, y: (60, 60, 60) if 4 <= x < 8 else (192, 192, 192))
    write_png(os.path.join(bmp, "VSliderU.png"), 12, 96,
              lambda x, y: (200, 60, 60) if 4 <= x < 8 else (192, 192, 192))
    write_png(os.path.join(bmp, "VSliderKnob.png"), 20, 10, framed(20, 10, (150, 150, 150)))
    write_png(os.path.join(bmp, "HSliderL.png"), 96, 12,
              lambda x, y: (200, 60, 60) if 4 <= y < 8 else (192, 192, 192))
    write_png(os.path.join(bmp, "HSliderR.png"), 96, 12,
              lambda x, y: (60, 60, 60) if 4 <= y < 8 else (192, 192, 192))
    write_png(os.path.join(bmp, "HSliderKnob.png"), 10, 20, framed(10, 20, (150, 150, 150)))
    write_png(os.path.join(OUT, "ToggleOn.png"), 24, 16, framed(24, 16, (60, 180, 60)))
    write_png(os.path.join(OUT, "ToggleOff.png"), 24, 16, framed(24, 16, (110, 110, 110)))


if __name__ == "__main__":
    main()
