#!/usr/bin/env python3
"""Writes the long built-in sample tables of the Nautilus sample catalogue
(panels/widgets/PanelSampleLists/tables/*.inc), one file per table: a line per sample, its name
and its highest start offset. The factory lists are known here only by size, first and last
names and offset range: the samples between the ends get neutral numbered names and offsets
spread over the range. Run from anywhere; the output is kept in the repository."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(os.path.dirname(os.path.dirname(HERE)), "panels", "widgets",
                      "PanelSampleLists", "tables")

# name, entries, first name, last name, generated name, highest offset, index prefix
TABLES = [
    ("ROMMonoSamples", 1505, "Acoustic Piano 1 mf -L", "Marc Tree", "Mono Sample %04d", 8, True),
    ("ROMDrumSamples", 1388, "BD-01-amb  f", "Berimbau-Phrase2-4", "Drum Sample %04d", 5, False),
    ("EXs1ROMExpansionMono1", 229, "Acoustic Piano 1 mp -L", "Metal Perc",
     "EXs1 Mono Sample %04d", 6, False),
    ("EXs3BrassWoodwindsMono1", 202, "Piccolo 2", "Brass Ensemble 5 f-R",
     "EXs3 Mono Sample %04d", 6, False),
    ("EXs1ROMExpansionMono3", 1483, "BD-01-amb mp -L", "El.Bs-SlapGhostNote 12",
     "EXs1 Drum Sample %04d", 6, False),
    ("EXs1ROMExpansionStereo4", 647, "BD-01-amb mp", "Rainstick-OneShot Up",
     "EXs1 Stereo Drum Sample %04d", 6, False),
]


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for name, count, first, last, generated, top, prefixed in TABLES:
        lines = ["// %s: %d samples, name and highest start offset; written by" % (name, count),
                 "// resources/tools/make_sample_tables.py."]
        for i in range(count):
            text = first if i == 0 else last if i == count - 1 else generated % i
            if prefixed:
                text = "%04d\\t%s" % (i, text)
            # The ends offer no start offset; the others step through the range.
            offset = 0 if i in (0, count - 1) else (i * 5) % (top + 1)
            lines.append('{"%s", %d},' % (text, offset))
        with open(os.path.join(FOLDER, name + ".inc"), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
