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


if __name__ == "__main__":
    main()
