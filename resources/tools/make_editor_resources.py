#!/usr/bin/python3
"""Draws the pictures every patch editor shares into VTBmp (plain PNG files; a ".bmp" name is
read as the PNG of the same name) and writes the block copy and snippet name dialogs
("DLG_12015.ui", "DLG_12037.ui").
Standard library only; the output is kept in the repository."""
import math
import os

from make_dialogs import control, dialog, label
from make_skin_pictures import OUT, framed, shade, write_png

RES = os.path.dirname(OUT)


def knob(size):
    centre = (size - 1) / 2.0
    radius = size / 2.0 - 0.5

    def pixel(x, y):
        dx, dy = x - centre, y - centre
        r = math.hypot(dx, dy)
        if r > radius:
            return (192, 192, 192)
        if abs(dx) < 1 and dy < 0 and r > radius / 3:
            return (255, 255, 255)
        return shade((80, 80, 80), int(-dy * 40 / size))
    return pixel


def main():
    write_png(os.path.join(OUT, "Knob16.png"), 16, 16, knob(16))
    write_png(os.path.join(OUT, "Knob8.png"), 8, 8, knob(8))
    write_png(os.path.join(OUT, "Env-Point.png"), 7, 7,
              lambda x, y: (230, 60, 40) if math.hypot(x - 3, y - 3) <= 3.2 else (255, 255, 255))
    write_png(os.path.join(OUT, "VT11", "Panel Backing.png"), 64, 64,
              lambda x, y: shade((150, 150, 155), ((x * 7 + y * 13) % 9) - 4))
    write_png(os.path.join(OUT, "VT12", "EnvGrid.png"), 64, 64,
              lambda x, y: (70, 90, 70) if x % 16 == 0 or y % 16 == 0 else (20, 30, 20))
    write_png(os.path.join(OUT, "VT12", "EmbedSliderKnob.png"), 20, 10,
              framed(20, 10, (170, 170, 180)))
    # ResourceNameDlg: prompt 12196, name 12169, OK 1, cancel 2.
    dialog(12037, "Resource Name", 340, 120, [
        label(12196, 16, 12, 308, 20, "Enter a name"),
        control("GtkEntry", 12169, 16, 38, 308, 28),
        control("GtkButton", 2, 116, 80, 100, 28, "Cancel"),
        control("GtkButton", 1, 224, 80, 100, 28, "OK"),
    ])
    # VTBlockCopy: title 12197, guidance 12194 and 12195, sources 12088, destinations 12089,
    # swap 12090, snippets 12168 under 12193, delete 3, OK 1, cancel 2.
    dialog(12015, "Block Copy", 700, 440, [
        label(12197, 16, 12, 668, 20, ""),
        label(12194, 16, 36, 668, 36, ""),
        label(12200, 16, 84, 180, 20, "Source"),
        list_box(12088, 16, 106, 180, 220),
        label(12201, 208, 84, 180, 20, "Destinations"),
        list_box(12089, 208, 106, 180, 220),
        label(12193, 400, 84, 284, 20, ""),
        list_box(12168, 400, 106, 284, 220),
        control("GtkButton", 3, 400, 334, 130, 28, "Delete Snippet"),
        control("GtkCheckButton", 12090, 208, 334, 0, 0, "Swap"),
        label(12195, 16, 368, 440, 36, ""),
        control("GtkButton", 2, 476, 400, 100, 28, "Cancel"),
        control("GtkButton", 1, 584, 400, 100, 28, "OK"),
    ])


def list_box(ident, x, y, w, h):
    """A list box: a scrolled tree view without headers, its id the control number."""
    return ('        <child><object class="GtkScrolledWindow" id="%d"><property name="visible">True</property>'
            '<property name="width-request">%d</property><property name="height-request">%d</property>'
            '<property name="shadow-type">in</property>\n'
            '          <child><object class="GtkTreeView" id="%d-view"><property name="visible">True</property>'
            '<property name="headers-visible">False</property></object></child>\n'
            '        </object>\n'
            '          <packing><property name="x">%d</property><property name="y">%d</property></packing></child>'
            % (ident, w, h, ident, x, y))


if __name__ == "__main__":
    main()
