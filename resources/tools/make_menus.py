#!/usr/bin/env python3
"""Writes the main menu ("MainMenu.ui") and the main frame's menu resource ("MENU_131.ui") from
one table, the bank window's menu ("MENU_91.ui") and the editor window's ("MENU_101.ui" for the
single-instrument editor, where it is also the right-click menu, "MENU_55.ui" for the template
designer). An item's id is its command number; "about:", "preferences:" and "quit:" mark the
application menu's items. Items that show a mark (the panes of the View menu) are check items,
every other command a plain item. The Help menu stays at position 6, its first item the
placeholder that start-up replaces with the manuals of Preferences.ini."""
import os
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)

SEP = None
CHECK = "GtkCheckMenuItem"

# The editor's commands. The main frame shows them too, for the active editor, except the ones an
# editor inside a set takes before its set: saving, preferences, set commands, patch inits and
# the panel backup (33585 to 33593, 33596, 33611).
EDITOR_EDIT = [(57643, "Undo"), (33574, "Undo History..."), SEP, (57635, "Cut"), (57634, "Copy"),
               (57637, "Paste"), (57639, "Paste Special..."), (57632, "Clear"), SEP,
               (107, "Deselect All"), (106, "Fill Selected from Copied Values"),
               (108, "Assign to Selected"), SEP, (33520, "Block Copy / Snippets..."),
               (33519, "Block Setup..."), SEP, (33588, "Copy Macros"), (33589, "Paste Macros")]
EDITOR_PATCH = [(400, "Transmit Patch"), (33571, "Store"), (33572, "Store In..."), SEP,
                (110, "Randomize"), (111, "Randomize a Little"), (114, "Restore"),
                (115, "Restore All"), (121, "Morph..."), (112, "Morph with Patch..."), SEP]
EDITOR_PATCH += [(117 + i, "Save to Buffer %d" % (i + 1)) for i in range(4)]
EDITOR_PATCH += [(122 + i, "Recall Buffer %d" % (i + 1)) for i in range(4)]
EDITOR_PATCH += [SEP, (169, "Compare"), (130, "Move To..."), (127, "Settings..."), SEP,
                 (33567, "Learn Controllers"), (33598, "Learn NRPNs"), (33596, "Learn Off", CHECK),
                 (33568, "Clear Assignment"), (33569, "Clear All Assignments"),
                 (33600, "Show CC and NRPN Assignments"), SEP,
                 (33604, "Automation Manager..."),
                 (33606, "Add Selected Controls to Automation")]
AUDITION = [(407, "Play Chord"), (408, "Play Sequence"), (409, "Replay Last Note"), SEP]
AUDITION += [(410 + i, "Tone %d" % (i + 1)) for i in range(8)]
EDITOR_FILE = [(57603, "Save"), (57604, "Save As..."), (33585, "Save a Copy..."),
               (33611, "Save a Backup of the Panel"), SEP, (57607, "Capture to Clipboard"), SEP,
               (57602, "Close")]
EDITOR_TEMPLATE = [(33497, "Template Authoring", CHECK), (137, "Save Template"),
                   (138, "Save Template As..."), SEP, (33510, "Duplicate"),
                   (33512, "Paste at Mouse"), (33536, "Empty the Control Clipboard"), SEP,
                   (33483, "Align Left"), (33485, "Align Top"), (33486, "Width of the Widest"),
                   (33487, "Width of the Narrowest"), (33489, "Width of the Current"),
                   (33490, "Height of the Tallest"), (33491, "Height of the Lowest"),
                   (33492, "Height of the Current"),
                   (33614, "Scale to This System's Character Size"), SEP,
                   (33525, "Select Locked Controls", CHECK), (33528, "Grid", CHECK), SEP,
                   (33514, "Global Parameters..."), (33522, "Names and Help..."),
                   (33523, "Technical Notes..."), (33557, "Layer Manager..."),
                   (33560, "Control Processors...")]


def main_frame_items(items):
    """The editor items the main frame shows: without the ones the editor takes first, and
    without the separators that would then stand side by side or last."""
    out = []
    for item in items:
        if item is not SEP and (33585 <= item[0] <= 33593 or item[0] in (33596, 33611)):
            continue
        if item is SEP and (not out or out[-1] is SEP):
            continue
        out.append(item)
    while out and out[-1] is SEP:
        out.pop()
    return out


MENUS = [
    ("Tonevault", [("about:", "About Tonevault"), ("preferences:", "Preferences..."), SEP,
                   (35804, "Check for Updates..."), (499, "Uninstall Instrument Support..."),
                   SEP, ("quit:", "Quit")]),
    ("File", [(57600, "New Set"), (57601, "Open..."), SEP, (57603, "Save Set"),
              (57604, "Save Set As..."), SEP, (522, "Save Desktop..."), SEP,
              (35785, "Export Cakewalk Instrument Definition..."),
              (35786, "Export Cubase Patch Script...")]),
    ("Edit", main_frame_items(EDITOR_EDIT) + [SEP, (568, "Tags..."), (569, "Tag Rules...")]),
    ("View", [(35793, "Set List", CHECK), (518, "MIDI Monitor", CHECK), (35783, "Collection", CHECK)]),
    ("MIDI", [(405, "MIDI IN Ports..."), (406, "MIDI OUT Ports..."), SEP,
              (402, "Send Data File..."), (403, "Send Set..."), (404, "Send MIDIX File..."),
              (35781, "Send Standard MIDI File..."), SEP, (430, "Cancel Transmit"),
              (35774, "MIDI Panic")]),
    # Help stays at position 6: the patch menu carries the audition commands.
    ("Patch", main_frame_items(EDITOR_PATCH) + [SEP] + AUDITION),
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


EDITOR_MENUS = [("File", EDITOR_FILE), ("Edit", EDITOR_EDIT), ("Patch", EDITOR_PATCH + [SEP] + AUDITION)]
DESIGNER_MENUS = EDITOR_MENUS + [("Template", EDITOR_TEMPLATE)]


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
    with open(os.path.join(RES, "MENU_101.ui"), "w") as f:
        f.write(menu_ui(EDITOR_MENUS))
    with open(os.path.join(RES, "MENU_55.ui"), "w") as f:
        f.write(menu_ui(DESIGNER_MENUS))


if __name__ == "__main__":
    main()
