#!/usr/bin/env python3
"""Writes the set window's menus from one table: "MENU_67.ui" for the full program and
"MENU_1005.ui" (the single-instrument editor), "MENU_1006.ui" (program types 3 and 4) and
"MENU_1007.ui" (the plug-ins). Ids are the set window's command numbers; the view modes and
Active show a mark."""
import os

from make_menus import CHECK, RES, SEP, menu_ui

COMPONENT = [(758, "Editor"), (761, "Instrument Settings..."), (769, "Component List"), SEP,
             (779, "Active", CHECK), (777, "Edit Mode"), SEP, (773, "Move To..."),
             (33583, "Copy as Text"), (57634, "Copy"), (57635, "Cut"), (57637, "Paste")]
DISK = [(771, "Load Data File..."), (782, "Save Data..."), SEP, (776, "Load and Link..."),
        (781, "Save and Link..."), (778, "Resolve Links"), (33590, "Link Information")]
MIDI = [(400, "Transmit"), (401, "Send Set to Instrument"), SEP, (35782, "Receive"),
        (33609, "Get Set...")]
AUDITION = ([(407, "Play Chord"), (408, "Play Sequence"), (409, "Replay Last Note"), SEP]
            + [(410 + i, "Tone %d" % (i + 1)) for i in range(8)])
EXPORT = [(33584, "Standard MIDI File..."), (33585, "MIDIX File..."), (33586, "Text..."),
          (33587, "Cakewalk Instrument Definitions..."), (33588, "Cubase Patch Script..."),
          (33589, "MIDI Name Document..."), (33608, "Reaper Bank..."), (33611, "Logic Template..."),
          (33616, "ACID XML..."), (33618, "Jammer Device File...")]
VIEW = [(785, "List", CHECK), (786, "Names", CHECK), (787, "Small Icons", CHECK),
        (788, "Large Icons", CHECK)]
FILE = [(57603, "Save Set"), (57604, "Save Set As..."), SEP, (57607, "Print"), SEP, (57602, "Close")]
HOST = [(33592, "Show Collection View"), (33593, "Show Monitor"), (33594, "Preferences..."),
        (33595, "Host Preferences..."), SEP, (33596, "Open Set...")]


def without(items, ids):
    """The items less those ids, with no separator left at either end or twice in a row."""
    kept = [item for item in items if item is SEP or item[0] not in ids]
    tidy = []
    for item in kept:
        if item is SEP and (not tidy or tidy[-1] is SEP):
            continue
        tidy.append(item)
    while tidy and tidy[-1] is SEP:
        tidy.pop()
    return tidy


# The full program: every command, copies to the collection and the VST bank among them.
FULL = [("Set", COMPONENT[:8] + [(33613, "Copy to Collection")] + COMPONENT[8:]),
        ("Disk", DISK), ("MIDI", MIDI), ("Audition", AUDITION),
        ("Export", EXPORT + [SEP, (33612, "VST Bank...")]), ("View", VIEW), ("File", FILE)]
# One instrument: no settings of another instrument, no collection, no views.
SINGLE = [("Set", without(COMPONENT, {761, 773})), ("Disk", DISK), ("MIDI", without(MIDI, {33609})),
          ("Audition", AUDITION), ("Export", EXPORT), ("File", FILE)]
# Program types 3 and 4: the full set menu without the collection's commands.
LIBRARY = [("Set", COMPONENT), ("Disk", DISK), ("MIDI", MIDI), ("Audition", AUDITION),
           ("Export", EXPORT), ("View", VIEW), ("File", FILE)]
# The plug-ins: the host's windows and no close, the set saved as a copy.
PLUGIN = [("Set", without(COMPONENT, {769})), ("Disk", DISK), ("MIDI", MIDI), ("Audition", AUDITION),
          ("Export", EXPORT), ("Host", HOST),
          ("File", [(57603, "Save Set"), (57604, "Save a Copy of the Set As...")])]


def main():
    for number, menus in ((67, FULL), (1005, SINGLE), (1006, LIBRARY), (1007, PLUGIN)):
        with open(os.path.join(RES, "MENU_%d.ui" % number), "w") as f:
            f.write(menu_ui(menus))


if __name__ == "__main__":
    main()
