#!/usr/bin/env python3
"""Writes the small shared dialogs ("DLG_<n>.ui"): each a window whose fixed layout holds the
numbered controls the program exchanges data with (a control's id is its number)."""
import os
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)


def control(kind, ident, x, y, w, h, label=None, extra=""):
    props = '<property name="visible">True</property>'
    if label is not None:
        props += '<property name="label">%s</property>' % escape(label)
    if w:
        props += '<property name="width-request">%d</property><property name="height-request">%d</property>' % (w, h)
    props += extra
    return ('        <child><object class="%s" id="%s">%s</object>\n'
            '          <packing><property name="x">%d</property><property name="y">%d</property></packing></child>'
            % (kind, ident, props, x, y))


def label(ident, x, y, w, h, text):
    wrap = ('<property name="wrap">True</property><property name="xalign">0</property>'
            '<property name="yalign">0</property>')
    return control("GtkLabel", ident, x, y, w, h, text, wrap)


def dialog(number, title, width, height, controls):
    text = ['<?xml version="1.0" encoding="UTF-8"?>', "<interface>",
            '  <object class="GtkWindow" id="dialog">',
            '    <property name="title">%s</property>' % escape(title),
            '    <property name="default-width">%d</property>' % width,
            '    <property name="default-height">%d</property>' % height,
            '    <child><object class="GtkFixed" id="layout">',
            '      <property name="visible">True</property>']
    text += controls
    text += ["    </object></child>", "  </object>", "</interface>", ""]
    with open(os.path.join(RES, "DLG_%d.ui" % number), "w") as f:
        f.write("\n".join(text))


def main():
    # MessageBoxWithOptionYesNo: message 2059, option 2040, yes 1, no 3, cancel 2.
    # Room for a question of seven lines, as the set's "no SysEx" question has.
    dialog(2011, "Tonevault", 460, 236, [
        label(2059, 16, 16, 428, 140, ""),
        control("GtkCheckButton", 2040, 16, 164, 0, 0, "Do not ask again"),
        control("GtkButton", 2, 16, 194, 100, 28, "Cancel"),
        control("GtkButton", 3, 236, 194, 100, 28, "No"),
        control("GtkButton", 1, 344, 194, 100, 28, "Yes"),
    ])
    # VerifySave: text 2099, save 4, discard 3, cancel 2.
    dialog(2013, "Save", 420, 130, [
        label(2099, 16, 16, 388, 60, ""),
        control("GtkButton", 3, 16, 88, 110, 28, "Don't Save"),
        control("GtkButton", 2, 186, 88, 100, 28, "Cancel"),
        control("GtkButton", 4, 294, 88, 110, 28, "Save"),
    ])
    # VTDuplicateDlg: progress bar 2012 and cancel 2.
    dialog(16, "Working", 340, 90, [
        control("GtkProgressBar", 2012, 16, 20, 308, 16),
        control("GtkButton", 2, 224, 48, 100, 28, "Cancel"),
    ])
    # VTProgressDlg: message 101.
    dialog(3, "Please Wait", 340, 70, [
        label(101, 16, 16, 308, 40, ""),
    ])
    # VTEditStringDlg: text 101, OK 1, cancel 2.
    dialog(27000, "Enter Text", 340, 100, [
        control("GtkEntry", 101, 16, 16, 308, 28),
        control("GtkButton", 2, 116, 60, 100, 28, "Cancel"),
        control("GtkButton", 1, 224, 60, 100, 28, "OK"),
    ])
    # PchSelectorDlg: prompt 2047, number 112, OK 1, cancel 2.
    dialog(2007, "Patch Number", 300, 110, [
        label(2047, 16, 16, 268, 20, "Patch number:"),
        control("GtkEntry", 112, 16, 40, 120, 28),
        control("GtkButton", 2, 76, 72, 100, 28, "Cancel"),
        control("GtkButton", 1, 184, 72, 100, 28, "OK"),
    ])


if __name__ == "__main__":
    main()
