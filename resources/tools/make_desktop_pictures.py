#!/usr/bin/python3
"""Draws the pictures made from the program's icon: the icon's PNG sizes for the desktop
(desktop/tonevault-<size>.png, from desktop/tonevault.svg) and the start-up picture
(VTBmp/Splash.png, 640 by 400: the icon, the program's name and what it is for) and the About
picture (VTBmp/About.png, 640 by 480: the same with the version and the program's parts). Run from
anywhere with the system's Python, which has GdkPixbuf through python3-gi; GdkPixbuf reads SVG
with librsvg and sets the text in the fonts the program uses (fonts-liberation2). The output
is kept in the repository, so the build needs neither."""
import os
import re
import tempfile

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)
ICON = os.path.join(RES, "desktop", "tonevault.svg")
ICON_SIZES = (16, 32, 48, 64, 128, 256)
SPLASH_WIDTH, SPLASH_HEIGHT = 640, 400
ABOUT_WIDTH, ABOUT_HEIGHT = 640, 480
VERSION = "12.0"


def render(svg_path, width, height, out_path):
    picture = GdkPixbuf.Pixbuf.new_from_file_at_scale(svg_path, width, height, False)
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    picture.savev(out_path, "png", [], [])


def icon_body():
    """The icon's drawing without its svg element, to place inside another picture."""
    with open(ICON, encoding="utf-8") as f:
        text = f.read()
    return re.search(r"<svg[^>]*>(.*)</svg>", text, re.S).group(1)


def keys(left, top, width, height, count):
    """A row of count white keys with black keys where a keyboard has them."""
    step = width / count
    parts = [f'<rect x="{left}" y="{top}" width="{width}" height="{height}" fill="#f4f6f9"/>']
    for i in range(1, count):
        x = left + i * step
        parts.append(f'<line x1="{x:.1f}" y1="{top}" x2="{x:.1f}" y2="{top + height}" '
                     'stroke="#8a94a3" stroke-width="1.5"/>')
    for i in range(1, count):
        # No black key between E and F or between B and C.
        if i % 7 in (3, 0):
            continue
        x = left + i * step - step * 0.3
        parts.append(f'<rect x="{x:.1f}" y="{top}" width="{step * 0.6:.1f}" '
                     f'height="{height * 0.6:.1f}" rx="1.5" fill="#1d232c"/>')
    return "\n  ".join(parts)


def picture_svg(width, height, icon_top, title_y, lines, keys_top):
    """The icon, the program's name under it, lines of text (y, size, colour, text) and a
    keyboard along the bottom from keys_top."""
    texts = "\n  ".join(
        f'<text x="{width // 2}" y="{y}" text-anchor="middle" font-family="Liberation Sans" '
        f'font-size="{size}" fill="{colour}">{text}</text>' for y, size, colour, text in lines)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}">
  <defs>
    <linearGradient id="back" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#3a4658"/>
      <stop offset="1" stop-color="#1e252f"/>
    </linearGradient>
  </defs>
  <rect width="{width}" height="{height}" fill="url(#back)"/>
  <g transform="translate({width // 2 - 48} {icon_top}) scale(0.75)">{icon_body()}</g>
  <text x="{width // 2}" y="{title_y}" text-anchor="middle" font-family="Liberation Sans"
        font-weight="bold" font-size="60" fill="#f4f6f9">Tonevault</text>
  {texts}
  {keys(0, keys_top, width, height - keys_top, 28)}
  <rect y="{keys_top - 2}" width="{width}" height="2" fill="#1b2129"/>
</svg>
"""


def splash_svg():
    return picture_svg(SPLASH_WIDTH, SPLASH_HEIGHT, 40, 200,
                       [(240, 20, "#c3cbd6", "MIDI editor and librarian for hardware synthesizers")],
                       330)


def about_svg():
    return picture_svg(ABOUT_WIDTH, ABOUT_HEIGHT, 32, 190,
                       [(226, 20, "#c3cbd6", f"Version {VERSION}"),
                        (270, 17, "#c3cbd6", "MIDI editor and librarian for hardware synthesizers"),
                        (300, 15, "#8f9bab", "Banks, patch editors, sets and a searchable collection"),
                        (380, 13, "#8f9bab", "Click or press Escape to close")],
                       410)


def main():
    for size in ICON_SIZES:
        render(ICON, size, size, os.path.join(RES, "desktop", f"tonevault-{size}.png"))
    for svg, width, height, name in ((splash_svg(), SPLASH_WIDTH, SPLASH_HEIGHT, "Splash.png"),
                                     (about_svg(), ABOUT_WIDTH, ABOUT_HEIGHT, "About.png")):
        with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
            f.write(svg)
        try:
            render(f.name, width, height, os.path.join(RES, "VTBmp", name))
        finally:
            os.unlink(f.name)


if __name__ == "__main__":
    main()
