#!/usr/bin/python3
"""Draws the set window's pictures as plain PNG files: the component-type icons of the
component rows (VTBmp/ButtonBars/Set/SEI_f01.png to SEI_f31.png, type code + 1), the row and
column pictures of the component control (VTBmp/ButtonBars), the tree view's pictures
(Bitmap_50 to 80 by type code, 100 to 147 the instrument icons and 150 to 197 the same
selected, 200 to 229 a normal and a selected folder per category, 300 and 301 the check boxes)
and the set window's icons (Icon_67.png large, Icon_167.png small). Standard library only
(pngwrite.py); the output is kept in the repository."""
import colorsys
import os

from pngwrite import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)
BARS = os.path.join(RES, "VTBmp", "ButtonBars")

CLEAR = (0, 0, 0, 0)
COLUMN = (64, 64, 64)

# Category of a type code (the tree view's): 1-30 pair up, every other code is "Misc".
def category(code):
    return (code - 1) // 2 if 1 <= code <= 30 else 14

LABELS = ["PA", "MU", "GL", "MI", "PC", "FX", "SQ", "DR", "CH", "SA", "EQ", "MT", "FS", "PB", "MS"]
HUES = [0.58, 0.08, 0.33, 0.75, 0.50, 0.95, 0.15, 0.02, 0.85, 0.45, 0.25, 0.65, 0.70, 0.40, 0.0]

# A 3 by 5 font for the two-letter labels.
FONT = {
    "A": ["010", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "C": ["011", "100", "100", "100", "011"], "D": ["110", "101", "101", "101", "110"],
    "E": ["111", "100", "110", "100", "111"], "F": ["111", "100", "110", "100", "100"],
    "G": ["011", "100", "101", "101", "011"], "H": ["101", "101", "111", "101", "101"],
    "I": ["111", "010", "010", "010", "111"], "L": ["100", "100", "100", "100", "111"],
    "M": ["101", "111", "111", "101", "101"], "P": ["110", "101", "110", "100", "100"],
    "Q": ["010", "101", "101", "110", "011"], "R": ["110", "101", "110", "101", "101"],
    "S": ["011", "100", "010", "001", "110"], "T": ["111", "010", "010", "010", "010"],
    "U": ["101", "101", "101", "101", "111"], "X": ["101", "101", "010", "101", "101"],
}


def rgb(h, s, v):
    return tuple(int(round(c * 255)) for c in colorsys.hsv_to_rgb(h, s, v))


def category_colour(cat):
    return (150, 150, 156) if cat == 14 else rgb(HUES[cat], 0.55, 0.82)


def in_round_rect(x, y, l, t, r, b, radius):
    """Whether pixel (x, y) lies in the rectangle l..r, t..b (inclusive) with rounded corners."""
    if not (l <= x <= r and t <= y <= b):
        return False
    cx = min(max(x, l + radius), r - radius)
    cy = min(max(y, t + radius), b - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + 0.5


def label_ink(text, x, y, left, top, scale):
    """Whether (x, y) is ink of the two letters drawn from (left, top) at the scale."""
    for i, ch in enumerate(text):
        gx = (x - left - i * 4 * scale)
        gy = (y - top)
        if 0 <= gx < 3 * scale and 0 <= gy < 5 * scale:
            return FONT[ch][gy // scale][gx // scale] == "1"
    return False


def badge(size, code):
    """A type badge on a clear square: a rounded tile in the category colour with its label;
    a bank (even code) shows a second tile behind it."""
    cat = category(code)
    colour = category_colour(cat)
    dark = tuple(c * 55 // 100 for c in colour)
    bank = code != 0 and code % 2 == 0
    small = size <= 20
    inset = 1 if small else 4
    tile = size - 2 * inset - (2 if bank else 0)
    left = top = inset
    scale = 1 if small else 2
    text_w, text_h = 7 * scale, 5 * scale

    def pixel(x, y):
        if in_round_rect(x, y, left, top, left + tile - 1, top + tile - 1, 3):
            edge = not in_round_rect(x, y, left + 1, top + 1, left + tile - 2, top + tile - 2, 2)
            if edge:
                return dark + (255,)
            if label_ink(LABELS[cat], x, y, left + (tile - text_w) // 2,
                         top + (tile - text_h) // 2, scale):
                return (255, 255, 255, 255)
            shade = (y - top) * 30 // tile
            return tuple(max(0, c - shade) for c in colour) + (255,)
        if bank and in_round_rect(x, y, left + 2, top + 2, left + tile + 1, top + tile + 1, 3):
            return dark + (255,)
        return CLEAR
    return pixel


def instrument_icon(number, selected):
    """A small instrument: a body in one of twelve colours and, by number // 12, a keyboard, a
    rack unit, a pad grid or a knob panel; the selected one sits on a blue square."""
    colour = rgb((number % 12) / 12.0, 0.45, 0.85)
    dark = tuple(c * 50 // 100 for c in colour)
    shape = number // 12

    def pixel(x, y):
        back = (60, 110, 200, 255) if selected else CLEAR
        if shape == 0:  # keyboard
            if 4 <= y <= 15 and 1 <= x <= 18:
                if y >= 9 and x >= 2 and x <= 17 and y <= 14:
                    if x % 3 == 1:
                        return dark + (255,)
                    return (250, 250, 250, 255) if y >= 12 or x % 3 != 0 else (30, 30, 30, 255)
                return (colour if y > 4 and x not in (1, 18) else dark) + (255,)
        elif shape == 1:  # rack unit
            if 5 <= y <= 14 and 1 <= x <= 18:
                if (x, y) in ((3, 7), (3, 12), (16, 7), (16, 12)):
                    return (30, 30, 30, 255)
                if 6 <= x <= 13 and 8 <= y <= 11:
                    return (40, 200, 120, 255) if y in (9, 10) else (20, 40, 30, 255)
                return (colour if 5 < y < 14 and 1 < x < 18 else dark) + (255,)
        elif shape == 2:  # pads
            if 2 <= x <= 17 and 2 <= y <= 17:
                if x in (2, 17) or y in (2, 17):
                    return dark + (255,)
                if (x - 3) % 5 < 4 and (y - 3) % 5 < 4:
                    return colour + (255,)
                return (40, 40, 44, 255)
        else:  # knob panel
            if 3 <= y <= 16 and 1 <= x <= 18:
                for kx in (5, 10, 15):
                    if (x - kx) ** 2 + (y - 8) ** 2 <= 4:
                        return (240, 240, 240, 255) if (x, y) == (kx, 7) else (40, 40, 40, 255)
                if y == 13 and 3 <= x <= 16:
                    return dark + (255,)
                return (colour if 3 < y < 16 and 1 < x < 18 else dark) + (255,)
        return back
    return pixel


def folder(cat, selected):
    """A folder in the category's colour; the selected one is open and lighter."""
    colour = category_colour(cat)
    if selected:
        colour = tuple(min(255, c + 40) for c in colour)
    dark = tuple(c * 55 // 100 for c in colour)

    def pixel(x, y):
        if 3 <= y <= 5 and 2 <= x <= 8:
            return dark + (255,)
        if selected and 8 <= y <= 16 and 4 + (16 - y) // 3 <= x <= 19 - (16 - y) // 3 - 1:
            return colour + (255,) if y > 8 else dark + (255,)
        if 5 <= y <= 16 and 2 <= x <= 17:
            if y in (5, 16) or x in (2, 17):
                return dark + (255,)
            return tuple(max(0, c - (y - 5) * 3) for c in colour) + (255,)
        return CLEAR
    return pixel


def check_box(checked):
    def pixel(x, y):
        if 3 <= x <= 16 and 3 <= y <= 16:
            if x in (3, 16) or y in (3, 16):
                return (90, 96, 108, 255)
            if checked and (abs((x - 6) - (y - 9)) <= 1 and x <= 9 or
                            abs((x - 9) + (y - 12)) <= 1 and 8 <= x <= 14):
                return (30, 90, 200, 255)
            return (252, 252, 252, 255)
        return CLEAR
    return pixel


def row(selected):
    """The row background: a rounded bar inside the 180 by 30 box, corners clear."""
    face = (226, 232, 242) if selected else (44, 46, 52)
    rim = (70, 110, 190) if selected else (84, 88, 96)

    def pixel(x, y):
        if not in_round_rect(x, y, 2, 2, 177, 27, 4):
            return CLEAR
        if not in_round_rect(x, y, 3, 3, 176, 26, 3):
            return rim + (255,)
        shade = (y - 3) * (18 if selected else 8) // 24
        return tuple(max(0, c - shade) for c in face) + (255,)
    return pixel


def instrument_background(x, y):
    # The picture box (8, 8, 172, 61) gets a recessed panel; the rest a gradient.
    if 7 <= x <= 172 and 7 <= y <= 61:
        if x in (7, 172) or y in (7, 61):
            return (96, 100, 110)
        return (70, 72, 78)
    if y >= 67:
        return (36, 36, 38)
    return (58 - y // 8, 60 - y // 8, 66 - y // 8)


def backing(x, y):
    return (60, 60, 62) if y < 29 else (54, 54, 56)


def unsel_hl(x, y):
    # A soft shadow under the last row.
    v = 34 + y * 3
    return (v, v, v + 2)


def card_icon(size, edge, face, content):
    """A square icon drawn on a 32-unit grid: a rounded card with its edge and face colours, and
    content(u, v) -> colour or None over the face."""
    def pixel(x, y):
        u = x * 32 // size
        v = y * 32 // size
        if not in_round_rect(u, v, 1, 1, 30, 30, 5):
            return CLEAR
        if not in_round_rect(u, v, 2, 2, 29, 29, 4):
            return edge
        return content(u, v) or face
    return pixel


def set_icon(size):
    """The set window's icon: three stacked component rows beside an instrument picture."""
    def content(u, v):
        if 5 <= v <= 11 and 5 <= u <= 26:
            return (250, 200, 90, 255) if v > 5 and u < 26 else (170, 120, 40, 255)
        for i, top in enumerate((14, 19, 24)):
            if top <= v <= top + 3 and 5 <= u <= 26:
                return (230, 236, 246, 255) if i == 0 else (150, 164, 190, 255)
        return None
    return card_icon(size, (40, 60, 110, 255), (70, 100, 160, 255), content)


def main():
    for code in range(31):
        write_png(os.path.join(BARS, "Set", "SEI_f%02d.png" % (code + 1)), 30, 30, badge(30, code),
                  alpha=True)
        write_png(os.path.join(RES, "Bitmap_%d.png" % (50 + code)), 20, 20, badge(20, code),
                  alpha=True)
    for number in range(48):
        write_png(os.path.join(RES, "Bitmap_%d.png" % (100 + number)), 20, 20,
                  instrument_icon(number, False), alpha=True)
        write_png(os.path.join(RES, "Bitmap_%d.png" % (150 + number)), 20, 20,
                  instrument_icon(number, True), alpha=True)
    for cat in range(15):
        for selected in (0, 1):
            write_png(os.path.join(RES, "Bitmap_%d.png" % (200 + 2 * cat + selected)), 20, 20,
                      folder(cat, selected), alpha=True)
    write_png(os.path.join(RES, "Bitmap_300.png"), 20, 20, check_box(False), alpha=True)
    write_png(os.path.join(RES, "Bitmap_301.png"), 20, 20, check_box(True), alpha=True)
    write_png(os.path.join(BARS, "Set Element Selected.png"), 180, 30, row(True), alpha=True)
    write_png(os.path.join(BARS, "Set Element Unselected.png"), 180, 30, row(False), alpha=True)
    write_png(os.path.join(BARS, "Set Instrument Background.png"), 180, 70, instrument_background)
    write_png(os.path.join(BARS, "Set Element Backing.png"), 180, 30, backing)
    write_png(os.path.join(BARS, "Set_Unsel_HL.png"), 180, 12, unsel_hl)
    write_png(os.path.join(RES, "Icon_67.png"), 32, 32, set_icon(32), alpha=True)
    write_png(os.path.join(RES, "Icon_167.png"), 16, 16, set_icon(16), alpha=True)


if __name__ == "__main__":
    main()
