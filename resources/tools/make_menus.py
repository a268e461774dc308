#!/usr/bin/env python3
"""Writes the main menu ("MainMenu.ui") and the main frame's menu resource ("MENU_131.ui") from
one table. An item's id is its command number; "about:", "preferences:" and "quit:" mark the
application menu's items. Items that show a mark (the panes of the View menu) are check items,
every other command a plain item. The Help menu stays at position 6, its first item the
placeholder that start-up replaces with the manuals of Preferences.ini."""
import os
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)

SEP = None
CHECK = "GtkCheckMenuItem"
MENUS = [
    ("Tonevault", [("about:", "About Tonevault"), ("preferences:", "Preferences..."), SEP,
                   (35804, "Check for Updates..."), (499, "Uninstall Instrument Support..."),
                   SEP, ("quit:", "Quit")]),
    ("File", [(57600, "New Set"), (57601, "Open..."), SEP, (57603, "Save Set"),
              (57604, "Save Set As..."), SEP, (522, "Save Desktop..."), SEP,
              (35785, "Export Cakewalk Instrument Definition..."),
              (35786, "Export Cubase Patch Script...")]),
    ("Edit", [(568, "Tags...")]),
    ("View", [(35793, "Set List", CHECK), (518, "MIDI Monitor", CHECK), (35783, "Collection", CHECK)]),
    ("MIDI", [(405, "MIDI IN Ports..."), (406, "MIDI OUT Ports..."), SEP,
              (402, "Send Data File..."), (403, "Send Set..."), (404, "Send MIDIX File..."),
              (35781, "Send Standard MIDI File..."), SEP, (430, "Cancel Transmit"),
              (35774, "MIDI Panic")]),
    ("Audition", [(407, "Play Chord"), (408, "Play Sequence"), (409, "Replay Last Note"), SEP]
     + [(410 + i, "Tone %d" % (i + 1)) for i in range(8)]),
    ("Help", [(35794, "Manual"), SEP, (35822, "Online Help"), (35823, "Videos"), SEP,
              (35776, "Orvane"), (35777, "Support"), (35779, "Updates and Service Packs")]),
]

# The bank window's menu ("MENU_91.ui"); its first menu is also the grid's quick menu.
BANK_MENUS = [
    ("Bank", [(57634, "Copy"), (57637, "Paste"), (211, "Swap"), (57632, "Clear"), SEP,
              (212, "Select All"), (32902, "Deselect All"), SEP, (208, "Name..."),
              (221, "Sort Bank by Name"), SEP, (191, "Edit Mode", CHECK), (209, "Settings...")]),
    ("File", [(57603, "Save"), (57604, "Save As..."), (32916, "Open into Bank..."),
              (32892, "Import Names..."), SEP, (32883, "Export Standard MIDI File..."),
              (32884, "Export MIDIX File..."), (32885, "Export Bank Names..."), SEP,
              (57602, "Close")]),
    ("MIDI", [(35782, "Get from Instrument"), (400, "Transmit Bank"),
              (245, "Transmit Selected"), SEP, (32893, "Transmit All"),
              (32894, "Transmit Selected Only"), (32895, "Transmit Unselected Only"),
              (32896, "Select the Transmitted")]),
    ("Drag", [(234, "Drag Swaps", CHECK), (235, "Drag Pastes", CHECK), (236, "Drag Inserts", CHECK),
              SEP, (238, "Drop from Outside Pastes", CHECK),
              (239, "Drop from Outside Inserts", CHECK)]),
]


def menu_ui(menus):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<interface>",
           '  <object class="GtkMenuBar" id="main">']
    separators = 0
    for index, (title, items) in enumerate(menus):
        out.append('    <child><object class="GtkMenuItem" id="menu%d"><property name="label">%s</property>'
                   % (index, escape(title)))
        out.append('      <child type="submenu"><object class="GtkMenu" id="menu%dItems">' % index)
        for item in items:
            if item is SEP:
                separators += 1
                out.append('        <child><object class="GtkSeparatorMenuItem" id="sep%d"/></child>' % separators)
            else:
                kind = item[2] if len(item) > 2 else "GtkMenuItem"
                out.append('        <child><object class="%s" id="%s"><property name="label">%s</property></object></child>'
                           % (kind, item[0], escape(item[1])))
        out.append("      </object></child>")
        out.append("    </object></child>")
    out += ["  </object>", "</interface>", ""]
    return "\n".join(out)


def main():
    with open(os.path.join(RES, "MainMenu.ui"), "w") as f:
        f.write(menu_ui(MENUS))
    with open(os.path.join(RES, "MENU_131.ui"), "w") as f:
        f.write(menu_ui(MENUS))
    with open(os.path.join(RES, "MENU_91.ui"), "w") as f:
        f.write(menu_ui(BANK_MENUS))


if __name__ == "__main__":
    main()
