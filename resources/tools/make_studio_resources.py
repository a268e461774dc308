#!/usr/bin/env python3
"""Writes the studio window's menus and dialogs. Menus: "MENU_54.ui" (the full program),
"MENU_16004.ui" (the single-instrument editor), "MENU_16006.ui" (program types 3 and 4) and
"MENU_16007.ui" (the plug-ins), all with one layout: the settings pop-up of a tile is the menu at
position 8, its IN and OUT port lists at its positions 4 and 5. Context menus (their first
sub-menu is tracked): "MENU_16001.ui", "MENU_16005.ui", "MENU_16008.ui", "MENU_16009.ui" for
the tiles and "MENU_16003.ui" for the tree. Dialogs: the custom set choice (15999), the text
input (16000) and the supported-instrument page generator (16014). Commands the studio accepts
without an effect are left out of the menus."""
import os
from xml.sax.saxutils import escape

from make_dialogs import control, dialog, label
from make_editor_resources import list_box
from make_menus import CHECK, RES, SEP

STUDIO = [(801, "Add Instruments..."), (803, "Remove Instruments"), (804, "Remove All Instruments..."),
          (807, "Build a New Studio..."), SEP, (418, "Move Up"), (419, "Move Down"),
          (33422, "Sort by Name"), SEP, (33401, "Switch to Collection Mode"), (877, "Expand"),
          (878, "Contract"), (896, "Select All"), (875, "Select Banks"), (876, "Select Singles"),
          (879, "Select Banks and Singles"), SEP, (871, "Set Member", CHECK),
          (872, "Load Automatically", CHECK), SEP, (881, "Make Custom Collection..."),
          (880, "Custom Collection...")]
FILE = [(90, "Open Studio..."), (57603, "Save Studio"), (57604, "Save Studio As..."),
        (57607, "Print"), SEP, (57602, "Close")]
OPEN = [(35782, "Get"), (890, "New"), (892, "Open..."), (873, "Open MIDIX File..."),
        (882, "Open Standard MIDI File..."), (891, "Open Headerless File..."), SEP,
        (811, "Get into a Collection"), (887, "New Collection"), (825, "Open Collection..."),
        (33430, "Import Sound Diver Library..."), SEP,
        (33389, "Open and Transmit to Instrument..."), (937, "Instrument ID List")]
TOOLS = [(885, "Instrument Settings..."), (806, "Fast Tips"), (1032, "Size"), SEP,
         (820, "MIDI Monitor"), (33390, "Plug-in Width and Height"), SEP,
         (33378, "AutoSense Instrument"), (33380, "Install Instruments from Disk..."),
         (33383, "Install Instruments from the Web..."), SEP,
         (33413, "Drivers Missing a Descriptor"), (33414, "Build MIDI Device Files"),
         (33398, "Build Supported Instrument Pages..."), SEP, (1011, "Help")]
MIDI_CHANNEL = [(920 + n, "%d" % (n + 1), CHECK) for n in range(16)]
SYSEX_CHANNEL = [(940 + n, "%d" % (n + 1), CHECK) for n in range(16)]
MIDI_IN = [(1000 + n, "IN %d" % (n + 1), CHECK) for n in range(8)]
MIDI_OUT = [(960 + n, "OUT %d" % (n + 1), CHECK) for n in range(8)] + [SEP, (33415, "unassigned", CHECK)]
TEST = ([(407, "Play Chord"), (408, "Play Sequence"), (409, "Replay Last Note"), SEP]
        + [(410 + n, "Tone %d" % (n + 1)) for n in range(8)])
SETTINGS = [(885, "Instrument Settings..."), ("MIDI Channel", MIDI_CHANNEL),
            ("SysEx Channel", SYSEX_CHANNEL), ("Test Notes", TEST), ("MIDI In", MIDI_IN),
            ("MIDI Out", MIDI_OUT)]
MENU = [("Studio", STUDIO), ("File", FILE), ("Open", OPEN), ("Tools", TOOLS),
        ("MIDI Channel", MIDI_CHANNEL), ("SysEx Channel", SYSEX_CHANNEL), ("MIDI In", MIDI_IN),
        ("MIDI Out", MIDI_OUT), ("Instrument", SETTINGS), ("Test", TEST)]
TILE_MENU = [("Instrument", [(35782, "Get"), (890, "New"), (892, "Open..."), SEP,
                             (885, "Instrument Settings..."), (806, "Fast Tips"), SEP,
                             (418, "Move Up"), (419, "Move Down"), (803, "Remove Instruments"), SEP,
                             (871, "Set Member", CHECK), (872, "Load Automatically", CHECK)])]
TREE_MENU = [("Collection", [(35782, "Get"), (811, "Get into a Collection"), (890, "New"),
                             (892, "Open..."), SEP, (896, "Select All"), (875, "Select Banks"),
                             (876, "Select Singles"), (879, "Select Banks and Singles"), SEP,
                             (881, "Make Custom Collection..."), (880, "Custom Collection..."), SEP,
                             (33401, "Switch to Set Mode")])]


class Writer:
    def __init__(self):
        self.out = []
        self.separators = 0
        self.menus = 0

    def items(self, items, depth):
        pad = "  " * depth
        for item in items:
            if item is SEP:
                self.separators += 1
                self.out.append('%s<child><object class="GtkSeparatorMenuItem" id="sep%d"/></child>'
                                % (pad, self.separators))
            elif isinstance(item[0], str):
                self.submenu(item[0], item[1], depth)
            else:
                kind = item[2] if len(item) > 2 else "GtkMenuItem"
                self.out.append('%s<child><object class="%s" id="%s"><property name="label">%s</property></object></child>'
                                % (pad, kind, item[0], escape(item[1])))

    def submenu(self, title, items, depth):
        pad = "  " * depth
        number = self.menus
        self.menus += 1
        self.out.append('%s<child><object class="GtkMenuItem" id="menu%d"><property name="label">%s</property>'
                        % (pad, number, escape(title)))
        self.out.append('%s  <child type="submenu"><object class="GtkMenu" id="menu%dItems">' % (pad, number))
        self.items(items, depth + 2)
        self.out.append("%s  </object></child>" % pad)
        self.out.append("%s</object></child>" % pad)


def nested_menu_ui(menus):
    w = Writer()
    w.out = ['<?xml version="1.0" encoding="UTF-8"?>', "<interface>",
             '  <object class="GtkMenuBar" id="main">']
    for title, items in menus:
        w.submenu(title, items, 2)
    w.out += ["  </object>", "</interface>", ""]
    return "\n".join(w.out)


def main():
    for number, menus in ((54, MENU), (16004, MENU), (16006, MENU), (16007, MENU),
                          (16001, TILE_MENU), (16005, TILE_MENU), (16008, TILE_MENU),
                          (16009, TILE_MENU), (16003, TREE_MENU)):
        with open(os.path.join(RES, "MENU_%d.ui" % number), "w") as f:
            f.write(nested_menu_ui(menus))
    # CustomSetDlg: the names (list 101), exact matching (check 103), Cancel, OK.
    dialog(15999, "Choose a Custom Set", 360, 330, [
        list_box(101, 16, 16, 328, 210),
        control("GtkCheckButton", 103, 16, 236, 0, 0,
                "Match the SysEx channel and OUT port exactly"),
        control("GtkButton", 2, 136, 284, 100, 28, "Cancel"),
        control("GtkButton", 1, 244, 284, 100, 28, "OK"),
    ])
    # InputDlg: the label (16010), the text (16000, 79 characters), Cancel, OK.
    dialog(16000, "Name", 360, 130, [
        label(16010, 16, 16, 328, 20, ""),
        control("GtkEntry", 16000, 16, 42, 328, 28, None, '<property name="max-length">79</property>'),
        control("GtkButton", 2, 136, 86, 100, 28, "Cancel"),
        control("GtkButton", 1, 244, 86, 100, 28, "OK"),
    ])
    # WebGeneratorDlg: eight paths (16020 to 16027), the commands, the check box 16029, Close.
    names = ["Win instrument list template", "Win instrument list", "Win instrument page template",
             "Win instrument page folder", "Mac instrument list template", "Mac instrument list",
             "Mac instrument page template", "Mac instrument page folder"]
    controls = []
    for n, text in enumerate(names):
        y = 16 + n * 36
        controls.append(label(16040 + n, 16, y + 5, 200, 20, text + ":"))
        controls.append(control("GtkEntry", 16020 + n, 220, y, 420, 28))
    y = 16 + 8 * 36 + 8
    for n, (ident, text) in enumerate(((102, "Write Win List"), (103, "Win Pages"),
                                       (104, "Write Mac List"), (105, "Mac Pages"))):
        controls.append(control("GtkButton", ident, 16 + n * 156, y, 148, 28, text))
    y += 40
    controls.append(control("GtkButton", 16028, 16, y, 148, 28, "Old Link Pages"))
    controls.append(control("GtkButton", 134, 172, y, 148, 28, "iOS List"))
    controls.append(control("GtkCheckButton", 16029, 336, y + 4, 0, 0, "Keep the page check"))
    controls.append(control("GtkButton", 1, 540, y + 44, 100, 28, "Close"))
    dialog(16014, "Web Generator", 656, y + 88, controls)


if __name__ == "__main__":
    main()
