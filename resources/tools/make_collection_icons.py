#!/usr/bin/env python3
"""Draws the collection window's icons as plain PNG files: Icon_53.png (large, 32 by 32) and
Icon_153.png (small, 16 by 16), a list of entries with a tag. Standard library only
(pngwrite.py); the output is kept in the repository."""
import os

from make_set_pictures import card_icon
from pngwrite import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)


def collection_icon(size):
    """Four list rows on a dark green card, the first one marked."""
    def content(u, v):
        for i, top in enumerate((6, 12, 18, 24)):
            if top <= v <= top + 3:
                if 5 <= u <= 8:
                    return (240, 190, 70, 255) if i == 0 else (200, 220, 210, 255)
                if 11 <= u <= 26:
                    return (240, 246, 242, 255) if i == 0 else (160, 196, 180, 255)
        return None
    return card_icon(size, (30, 90, 60, 255), (50, 130, 90, 255), content)


def main():
    write_png(os.path.join(RES, "Icon_53.png"), 32, 32, collection_icon(32), alpha=True)
    write_png(os.path.join(RES, "Icon_153.png"), 16, 16, collection_icon(16), alpha=True)


if __name__ == "__main__":
    main()
