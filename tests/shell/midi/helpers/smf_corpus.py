#!/usr/bin/env python3
"""Writes standard MIDI files as other programs write them, into the folder given: csvmidi
(from CSV written here) and mido make them, and damaged copies are cut from them. Each line of
manifest.txt names a file, the file whose `midicsv` listing holds what it should send, how many
of that listing's tracks it sends (-1: all) and whether the user is told of a fault (1 or 0)."""
import os
import subprocess
import sys

import mido

MAKER = 0x7D


def csv_file(folder, name, lines):
    csv = os.path.join(folder, name + ".csv")
    with open(csv, "w") as out:
        out.write("\n".join(lines) + "\n")
    subprocess.run(["csvmidi", "-z", csv, os.path.join(folder, name)], check=True)
    os.remove(csv)


def sysex(track, time, data, kind="System_exclusive"):
    return "%d, %d, %s, %d, %s" % (track, time, kind, len(data), ", ".join(str(b) for b in data))


def chunk(tag, body):
    return tag + len(body).to_bytes(4, "big") + body


def main(folder):
    files = []  # (name, source, kept tracks, told)

    # Format 0, running status between the SysEx messages.
    csv_file(folder, "format0.mid", [
        "0, 0, Header, 0, 1, 96",
        "1, 0, Start_track",
        "1, 0, Note_on_c, 0, 60, 100",
        "1, 10, Note_on_c, 0, 62, 100",
        sysex(1, 10, [MAKER, 1, 2, 3, 0xF7]),
        "1, 20, Note_on_c, 0, 64, 100",
        "1, 20, Note_on_c, 0, 65, 100",
        "1, 30, Program_c, 0, 5",
        "1, 30, Program_c, 0, 6",
        sysex(1, 30, [MAKER, 4, 0xF7]),
        "1, 40, End_track",
        "0, 0, End_of_file",
    ])
    files.append(("format0.mid", "format0.mid", -1, 0))

    # Format 1: SysEx split into an F0 packet and F7 packets, an F7 escape, three tracks.
    csv_file(folder, "format1.mid", [
        "0, 0, Header, 1, 3, 480",
        "1, 0, Start_track",
        "1, 0, Title_t, \"split\"",
        sysex(1, 0, [MAKER, 0x10, 1, 2]),
        sysex(1, 5, [3, 4], "System_exclusive_packet"),
        "1, 6, Pitch_bend_c, 0, 8192",
        sysex(1, 7, [5, 0xF7], "System_exclusive_packet"),
        "1, 8, End_track",
        "2, 0, Start_track",
        sysex(2, 0, [0xF0, MAKER, 0x11, 0xF7], "System_exclusive_packet"),
        sysex(2, 1, [0xF8, 0xFA], "System_exclusive_packet"),
        sysex(2, 2, [MAKER, 0x12, 0xF7]),
        "2, 3, End_track",
        "3, 0, Start_track",
        "3, 0, Control_c, 1, 7, 100",
        "3, 0, Control_c, 1, 10, 64",
        sysex(3, 1, [MAKER, 0x13, 0xF7]),
        "3, 2, End_track",
        "0, 0, End_of_file",
    ])
    files.append(("format1.mid", "format1.mid", -1, 0))

    # Format 2: independent patterns, one SysEx each.
    csv_file(folder, "format2.mid", [
        "0, 0, Header, 2, 2, 96",
        "1, 0, Start_track",
        sysex(1, 0, [MAKER, 0x20, 0xF7]),
        "1, 1, End_track",
        "2, 0, Start_track",
        "2, 0, Key_signature, 0, \"major\"",
        sysex(2, 0, [MAKER, 0x21, 0x22, 0xF7]),
        "2, 1, End_track",
        "0, 0, End_of_file",
    ])
    files.append(("format2.mid", "format2.mid", -1, 0))

    # A SysEx that never reaches its F7 is not sent; the rest is, and the user is told.
    csv_file(folder, "unterminated.mid", [
        "0, 0, Header, 1, 2, 96",
        "1, 0, Start_track",
        sysex(1, 0, [MAKER, 0x30, 0xF7]),
        sysex(1, 1, [MAKER, 0x31, 0x01]),
        "1, 2, End_track",
        "2, 0, Start_track",
        sysex(2, 0, [MAKER, 0x32, 0xF7]),
        "2, 1, End_track",
        "0, 0, End_of_file",
    ])
    files.append(("unterminated.mid", "unterminated.mid", -1, 1))

    # mido: a 64 KB SysEx between two short ones.
    big = mido.MidiFile(type=1)
    track = mido.MidiTrack()
    track.append(mido.Message("sysex", data=[MAKER, 0x40, 0x01]))
    track.append(mido.Message("sysex", data=[MAKER, 0x41] + [i % 128 for i in range(65536)]))
    track.append(mido.Message("sysex", data=[MAKER, 0x42, 0x02], time=10))
    big.tracks.append(track)
    big.save(os.path.join(folder, "mido-64k-sysex.mid"))
    files.append(("mido-64k-sysex.mid", "mido-64k-sysex.mid", -1, 0))

    # mido: a text event over 64 KB full of SysEx-looking bytes, running status, three tracks.
    long = mido.MidiFile(type=1)
    first = mido.MidiTrack()
    first.append(mido.MetaMessage("text", text="\u00f0}\u0001\u00f7" * 20000))
    first.append(mido.Message("note_on", note=60, velocity=90))
    first.append(mido.Message("note_on", note=61, velocity=90, time=3))
    first.append(mido.Message("sysex", data=[MAKER, 0x43, 0x01]))
    second = mido.MidiTrack()
    second.append(mido.Message("sysex", data=[MAKER, 0x44] + list(range(100))))
    second.append(mido.MetaMessage("marker", text="done", time=10))
    third = mido.MidiTrack()
    third.append(mido.Message("sysex", data=[MAKER, 0x45, 0x02]))
    long.tracks += [first, second, third]
    long.save(os.path.join(folder, "mido-long-meta.mid"))
    files.append(("mido-long-meta.mid", "mido-long-meta.mid", -1, 0))

    with open(os.path.join(folder, "mido-long-meta.mid"), "rb") as f:
        whole = f.read()
    header, rest = whole[:14], whole[14:]
    tracks = []
    while rest:
        size = int.from_bytes(rest[4:8], "big")
        tracks.append(rest[:8 + size])
        rest = rest[8 + size:]

    def write(name, data, kept, told):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        files.append((name, "mido-long-meta.mid", kept, told))

    # Chunks of another kind first and last are stepped over.
    other = chunk(b"XFIH", bytes([0xF0, MAKER, 0x50, 0xF7]))
    write("other-chunks.mid", header + other + b"".join(tracks) + chunk(b"XFKM", b"abc"), -1, 0)
    # A track whose length runs past the end: the tracks before it go out.
    cut = tracks[2][:4] + (len(tracks[2]) + 100).to_bytes(4, "big") + tracks[2][8:]
    write("track-past-end.mid", header + tracks[0] + tracks[1] + cut, 2, 1)
    # The header counts a track that is not there.
    write("missing-track.mid", header[:10] + (4).to_bytes(2, "big") + header[12:] + b"".join(tracks),
          3, 1)
    # Cut inside the second track.
    write("truncated.mid", header + tracks[0] + tracks[1][:50], 1, 1)

    with open(os.path.join(folder, "manifest.txt"), "w") as out:
        for name, source, kept, told in files:
            out.write("%s\t%s\t%d\t%d\n" % (name, source, kept, told))


if __name__ == "__main__":
    main(sys.argv[1])
