#!/usr/bin/python3
"""Draws the studio window's pictures into VTBmp/ButtonBars/Studio as plain PNG files: the eight
instrument tiles (standard and compact, full and collapsed, unselected and selected) with their
hot areas, the eight badges ("_LU") of instruments whose editors come from the outside template
maker, and the button bar's pictures (four frames side by side: normal, hover, pressed,
disabled). Standard library only (pngwrite.py); the output is kept in the repository."""
import os
from make_bank_pictures import SIZE, button, settings
from pngwrite import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "VTBmp", "ButtonBars", "Studio")
# Hot areas per tile kind, (left, top, right, bottom): display, set choice, receive, new,
# open, settings, size.
STD = dict(w=300, h=120, display=(9, 28, 291, 87), set=(6, 94, 196, 113),
           buttons=[(202, 90, 221, 114), (222, 90, 242, 114), (243, 90, 262, 114)],
           settings=(276, 96, 293, 113), size=(275, 0, 299, 17))
STD_SMALL = dict(w=300, h=48, display=None, set=(6, 23, 196, 39),
                 buttons=[(202, 20, 221, 44), (222, 20, 242, 44), (243, 20, 262, 44)],
                 settings=(276, 24, 293, 39), size=(275, 0, 299, 17))
CMP = dict(w=204, h=120, display=(9, 28, 195, 87), set=(6, 94, 154, 113),
           buttons=[(159, 90, 177, 114), (178, 90, 196, 114)], settings=None, size=(180, 0, 203, 17))
CMP_SMALL = dict(w=204, h=48, display=None, set=(6, 23, 154, 39),
                 buttons=[(159, 20, 177, 44), (178, 20, 196, 44)], settings=None,
                 size=(180, 0, 203, 17))


def inside(r, x, y):
    return r is not None and r[0] <= x < r[2] and r[1] <= y < r[3]


def edge(r, x, y):
    return inside(r, x, y) and (x in (r[0], r[2] - 1) or y in (r[1], r[3] - 1))


def tile(kind, selected):
    body = (58, 66, 82) if selected else (46, 48, 54)
    strip = (40, 86, 150) if selected else (62, 64, 70)
    rim = (120, 170, 240) if selected else (90, 92, 100)

    def pixel(x, y):
        w, h = kind["w"], kind["h"]
        if x in (0, w - 1) or y in (0, h - 1):
            return rim
        if edge(kind["size"], x, y):
            return rim
        if inside(kind["size"], x, y):
            # A small triangle: collapse or expand.
            cx = (kind["size"][0] + kind["size"][2]) // 2
            return (230, 230, 230) if 5 <= y <= 11 and abs(x - cx) <= (11 - y) else strip
        if y < 21:
            return strip
        if edge(kind["display"], x, y):
            return (20, 22, 26)
        if inside(kind["display"], x, y):
            return (30, 32, 38)
        if edge(kind["set"], x, y):
            return (96, 100, 110)
        if inside(kind["set"], x, y):
            return (24, 26, 30)
        for n, b in enumerate(kind["buttons"]):
            if edge(b, x, y):
                return (110, 114, 124)
            if inside(b, x, y):
                cx, cy = (b[0] + b[2]) // 2, (b[1] + b[3]) // 2
                ink = (220, 224, 232)
                # Receive: a down arrow; New: a plus; Open: a folder.
                if n == 0 and (abs(x - cx) <= 1 and cy - 6 <= y <= cy + 1 or
                               cy + 1 <= y <= cy + 5 and abs(x - cx) <= cy + 5 - y):
                    return ink
                if len(kind["buttons"]) == 3 and n == 1 and (abs(x - cx) <= 1 and abs(y - cy) <= 5 or
                                                            abs(y - cy) <= 1 and abs(x - cx) <= 5):
                    return ink
                if n == len(kind["buttons"]) - 1 and cx - 6 <= x <= cx + 6 and cy - 3 <= y <= cy + 4 and \
                        (y in (cy - 3, cy + 4) or x in (cx - 6, cx + 6)):
                    return ink
                return (70, 74, 84)
        if kind["settings"] is not None and inside(kind["settings"], x, y):
            s = kind["settings"]
            cx, cy = (s[0] + s[2]) / 2, (s[1] + s[3]) / 2
            d = (x - cx) ** 2 + (y - cy) ** 2
            return (220, 224, 232) if 9 <= d <= 30 else body
        return body
    return pixel


def badge(selected):
    back = (200, 150, 40) if selected else (150, 112, 30)

    def pixel(x, y):
        if x in (0, 38) or y in (0, 20):
            return (90, 60, 10)
        # "LU" in blocks.
        if 8 <= y <= 14 and (x in (11, 12) or (y in (13, 14) and 11 <= x <= 17) or
                             x in (21, 22, 26, 27) or (y in (13, 14) and 21 <= x <= 27)):
            return (255, 255, 255)
        return back
    return pixel


# Symbols on a 24 by 24 face; the frames are the bank's buttons'.
def plus(x, y):
    return (10 <= x <= 13 and 5 <= y <= 18) or (10 <= y <= 13 and 5 <= x <= 18)


def folder(x, y):
    return 5 <= x <= 18 and 8 <= y <= 17 and (x in (5, 18) or y in (8, 17)) or 5 <= x <= 10 and y == 6


def tips(x, y):
    return (11 <= x <= 12 and (6 <= y <= 14 or 17 <= y <= 18))


def resize(x, y):
    return 6 <= y <= 17 and (x in (5, 6) or x in (17, 18)) or abs(y - 11.5) <= 1 and 5 <= x <= 18


BUTTONS = {
    "Studio Button 2.png": plus,
    "Studio Button 3.png": folder,
    "Studio Button 6.png": settings,
    "Studio Button 7.png": tips,
    "Studio Resize.png": resize,
}

TILES = [("SI UE", STD, False), ("SI SE", STD, True), ("SI UC", STD_SMALL, False),
         ("SI SC", STD_SMALL, True), ("SI Compact UE", CMP, False), ("SI Compact SE", CMP, True),
         ("SI Compact UC", CMP_SMALL, False), ("SI Compact SC", CMP_SMALL, True)]


def main():
    for name, kind, selected in TILES:
        write_png(os.path.join(OUT, name + ".png"), kind["w"], kind["h"], tile(kind, selected))
        write_png(os.path.join(OUT, name + "_LU.png"), 39, 21, badge(selected))
    for name, symbol in BUTTONS.items():
        write_png(os.path.join(OUT, name), SIZE * 4, SIZE, button(symbol))


if __name__ == "__main__":
    main()
