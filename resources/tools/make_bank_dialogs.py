#!/usr/bin/env python3
"""Writes the bank window's dialogs ("DLG_<n>.ui"): naming, find, undo history, audition of a
generated bank, sort key, randomiser and patch generator."""
from make_dialogs import control, dialog, label


def listbox(ident, x, y, w, h):
    return ('        <child><object class="GtkScrolledWindow" id="%s"><property name="visible">True</property>'
            '<property name="width-request">%d</property><property name="height-request">%d</property>'
            '<property name="shadow-type">in</property>\n'
            '          <child><object class="GtkTreeView" id="%s-view"><property name="visible">True</property>'
            '<property name="headers-visible">False</property></object></child>\n'
            '        </object>\n'
            '          <packing><property name="x">%d</property><property name="y">%d</property></packing></child>'
            % (ident, w, h, ident, x, y))


def slider(ident, x, y, w, h):
    return control("GtkScale", ident, x, y, w, h, None,
                   '<property name="orientation">horizontal</property>'
                   '<property name="draw-value">False</property>')


def radios(ident, x, y, choices):
    items = []
    for n, text in enumerate(choices):
        group = '' if n == 0 else '<property name="group">%s.0</property>' % ident
        active = '<property name="active">True</property>' if n == 0 else ''
        items.append('          <child><object class="GtkRadioButton" id="%s.%d"><property name="visible">True</property>'
                     '<property name="label">%s</property>%s%s</object></child>' % (ident, n, text, active, group))
    return ('        <child><object class="GtkBox" id="%s"><property name="visible">True</property>'
            '<property name="orientation">horizontal</property><property name="spacing">16</property>\n'
            % ident + "\n".join(items) + '\n        </object>\n'
            '          <packing><property name="x">%d</property><property name="y">%d</property></packing></child>'
            % (x, y))


def ok_cancel(y, width, ok="OK"):
    return [control("GtkButton", 2, width - 232, y, 100, 28, "Cancel"),
            control("GtkButton", 1, width - 124, y, 100, 28, ok)]


def main():
    # VTNameReq: text 101, prompt 102, help 998.
    dialog(12998, "Patch Name", 380, 124, [
        label(102, 16, 12, 348, 20, "Enter the name of the patch"),
        control("GtkEntry", 101, 16, 38, 348, 28),
        control("GtkButton", 998, 16, 82, 90, 28, "Help"),
    ] + ok_cancel(82, 380))
    # VTBankFind: text 13001.
    dialog(13001, "Find", 380, 124, [
        label(13030, 16, 12, 348, 20, "Find the next patch whose name holds:"),
        control("GtkEntry", 13001, 16, 38, 348, 28),
    ] + ok_cancel(82, 380))
    # VTBankUndo: backups 13002, audition 104.
    dialog(13005, "Undo History", 400, 330, [
        label(13030, 16, 12, 368, 20, "Restore the bank as it was before:"),
        listbox(13002, 16, 36, 368, 230),
        control("GtkButton", 104, 16, 284, 100, 28, "Audition"),
    ] + ok_cancel(284, 400, "Restore"))
    # VTBankSortDlg: keys 13007.
    dialog(13008, "Sort Bank", 320, 270, [
        label(13030, 16, 12, 288, 20, "Sort the bank by:"),
        listbox(13007, 16, 36, 288, 170),
    ] + ok_cancel(224, 320, "Sort"))
    # VTBankAuditionDlg: list 13003, slider 13004, tones 13005, ask 13006, destination 13024,
    # name 13025, hidden 13026; store 104, store in bank 105, store all 108.
    dialog(13007, "Audition Generated Patches", 560, 400, [
        listbox(13003, 16, 16, 270, 310),
        slider(13004, 16, 336, 270, 24),
        control("GtkCheckButton", 13005, 304, 16, 0, 0, "Play tones after each patch"),
        control("GtkCheckButton", 13006, 304, 44, 0, 0, "Ask before closing"),
        label(13031, 304, 84, 240, 20, "Name of the stored patch:"),
        control("GtkEntry", 13025, 304, 106, 240, 28),
        control("GtkButton", 104, 304, 142, 240, 28, "Store in Collection"),
        control("GtkButton", 108, 304, 176, 240, 28, "Store All in Collection"),
        label(13032, 304, 222, 240, 20, "Patch number in the bank:"),
        control("GtkEntry", 13024, 304, 244, 110, 28),
        control("GtkButton", 105, 424, 244, 120, 28, "Store in Bank"),
        label(13026, 304, 284, 240, 20, ""),
    ] + ok_cancel(356, 560, "Close"))
    # VTBankRandomDlg: blocks 13008-13017, bias 13018, captions 13019 and 13020, blocks'
    # label 13021.
    checks = [control("GtkCheckButton", 13008 + i, 16 + (i // 5) * 200, 88 + (i % 5) * 26, 0, 0, "")
              for i in range(10)]
    dialog(13009, "Randomize", 420, 330, [
        label(13019, 16, 12, 388, 20, ""),
        label(13020, 16, 36, 388, 20, ""),
        label(13021, 16, 62, 388, 20, "Randomize these parts of the patches:"),
    ] + checks + [
        slider(13018, 16, 230, 388, 24),
    ] + ok_cancel(284, 420))
    # VTBankGen4: method 101 (0 random, 1 average), corner names 103 above, 104 below, 105
    # left and 106 right of the graph, fill 107, help 998; the graph lies between the names.
    dialog(12999, "Patch Generator", 580, 530, [
        radios(101, 16, 14, ["Random", "Average"]),
        control("GtkCheckButton", 107, 16, 46, 0, 0,
                "Fill the rest of the bank from the next point"),
        label(13030, 16, 78, 548, 40,
              "Click or drag in the graph: each point makes the next patch from the four "
              "patches, weighted by where it lies."),
        label(103, 150, 128, 280, 20, ""),
        label(105, 16, 152, 130, 270, ""),
        label(106, 434, 152, 130, 270, ""),
        label(104, 150, 428, 280, 20, ""),
        control("GtkButton", 998, 16, 484, 90, 28, "Help"),
    ] + ok_cancel(484, 580))


if __name__ == "__main__":
    main()
