#!/usr/bin/python3
"""Draws the bank window's pictures into VTBmp/ButtonBars as plain PNG files: the button bar's
background, one picture per button (four frames side by side: normal, hover, pressed,
disabled, each with a small symbol), the window background and the parent/child marker. A
".bmp" name in the program opens the PNG of the same name. Standard library only (pngwrite.py); the output
is kept in the repository."""
import os
from pngwrite import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "VTBmp", "ButtonBars")
SIZE = 24


# Symbols on a 24 by 24 face: sets of (x, y) pixels drawn in the ink colour.
def arrow_right(x, y):
    return (6 <= x <= 14 and 10 <= y <= 13) or (14 <= x <= 18 and abs(y - 11.5) <= 18 - x)


def arrow_down(x, y):
    return (10 <= x <= 13 and 5 <= y <= 13) or (13 <= y <= 18 and abs(x - 11.5) <= 18 - y)


def pencil(x, y):
    return abs((x - 5) - (18 - y)) <= 1 and 5 <= x <= 18


def mix_all(x, y):
    return (x - 8) ** 2 + (y - 12) ** 2 <= 16 or (x - 16) ** 2 + (y - 12) ** 2 <= 16


def mix(x, y):
    return abs(x - y) <= 1 and 5 <= x <= 18 or abs(x - (23 - y)) <= 1 and 5 <= x <= 18


def blend(x, y):
    return 6 <= x <= 17 and 7 <= y <= 16 and (x + y) % 3 == 0


def morph(x, y):
    return ((x - 12) ** 2 + (y - 12) ** 2) in range(25, 50)


def generate(x, y):
    return (6 <= x <= 10 or 13 <= x <= 17) and (6 <= y <= 10 or 13 <= y <= 17)


def settings(x, y):
    d = (x - 11.5) ** 2 + (y - 11.5) ** 2
    return 16 <= d <= 42 or (abs(x - 11.5) <= 1 or abs(y - 11.5) <= 1) and d <= 64 and d >= 42


BUTTONS = {
    "Bank/Button Bank Editor 1.png": arrow_right,
    "Bank/Button Bank Editor 2.png": pencil,
    "Studio/Studio Button 1.png": arrow_down,
    "Bank/Button Bank Mix All.png": mix_all,
    "Bank/Button Bank Editor 3.png": mix,
    "Bank/Button Bank Editor 4.png": blend,
    "Bank/Button Bank Editor 5.png": morph,
    "Bank/Button Bank Editor 6.png": generate,
    "Bank/Button Bank Editor 8.png": settings,
}

# Face, rim and ink of the four frames.
FRAMES = [((214, 218, 224), (120, 126, 136), (40, 48, 64)),
          ((232, 238, 248), (80, 120, 200), (20, 60, 150)),
          ((170, 180, 196), (60, 70, 90), (10, 20, 40)),
          ((200, 202, 206), (170, 172, 176), (160, 162, 168))]


def button(symbol):
    def pixel(x, y):
        face, rim, ink = FRAMES[x // SIZE]
        fx = x % SIZE
        if fx in (0, SIZE - 1) or y in (0, SIZE - 1):
            return rim
        if symbol(fx, y):
            return ink
        shade = (SIZE - y) // 4
        return tuple(min(255, c + shade) for c in face)
    return pixel


def main():
    for name, symbol in BUTTONS.items():
        write_png(os.path.join(OUT, name), SIZE * 4, SIZE, button(symbol))
    write_png(os.path.join(OUT, "Button Background.png"), 8, 32,
              lambda x, y: (196 - y * 2, 200 - y * 2, 208 - y * 2))
    write_png(os.path.join(OUT, "BankBackground.png"), 32, 32,
              lambda x, y: (150, 154, 160) if (x // 8 + y // 8) % 2 else (140, 144, 150))
    write_png(os.path.join(OUT, "Bank", "ParentChild.png"), 8, 8,
              lambda x, y: (200, 120, 20) if abs(x - 3.5) + abs(y - 3.5) <= 3.5 else (255, 255, 255))


if __name__ == "__main__":
    main()
