#!/usr/bin/env python3
"""Writes the Nautilus module's editor templates (text sources kltbuild turns into ".klt") into
resources/Instruments/Nautilus/. The drivers, SysEx maps, module INI and set are made at build
time by nautilusbuild. Run from anywhere; the output is kept in the repository.

Every template carries the instrument's numbered macros (resources/README.md gives their
messages); the global editor's also carries the controls, layers and variables the global hub
library reads, writes, shows and hides."""
import os
from pngwrite import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(os.path.dirname(HERE), "Instruments", "Nautilus")


def send(length, head, stores):
    """A macro that sends `length` bytes: the literal bytes `head` (the channel goes into the
    low nibble of byte 2 on sending), then register values stored at offsets, then F7. The
    values are message bytes, stored as they are ("F"), not through the instrument's storage
    format, which packs its objects' bytes."""
    body = list(head) + [0] * (length - 1 - len(head)) + [0xF7]
    code = ["GA %d" % length, "GN", "FA %d 0 { %s }" % (length, " ".join("%02X" % b for b in body))]
    for offset, steps in stores:
        code += steps + ["FW %d" % offset]
    code += ["T %d" % length, "GO", "GF 0"]
    return " ".join(code)


HEAD = [0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D]


def bits(reg, shift):
    """Register reg shifted right by shift, low 7 bits, into W."""
    steps = ["MW @ %s" % reg]
    if shift:
        steps.append("MW > %d" % shift)
    return steps + ["MW & 127"]


def parameter_change():
    # 43, address A7..A11 from Y (bits 0, 8, 16) and Z (bits 0, 8), the 21-bit value X.
    return send(16, HEAD + [0x43], [(7, bits("Y", 0)), (8, bits("Y", 8)), (9, bits("Y", 16)),
                                    (10, bits("Z", 0)), (11, bits("Z", 8)), (12, bits("X", 14)),
                                    (13, bits("X", 7)), (14, bits("X", 0))])


def channel_message(status, data_reg, first=None):
    data = [status] + ([first] if first is not None else []) + [0]
    code = ["GA %d" % len(data), "GN",
            "FA %d 0 { %s }" % (len(data), " ".join("%02X" % b for b in data))]
    code += bits(data_reg, 0) + ["FW %d" % (len(data) - 1), "T %d" % len(data), "GO", "GF 0"]
    return " ".join(code)


def function_request(number):
    # 74, the macro's number in two 7-bit bytes, then the low 7 bits of W, X, Y and Z, then F7.
    return send(14, HEAD + [0x74, number >> 7, number & 0x7F],
                [(9, bits("W", 0)), (10, bits("X", 0)), (11, bits("Y", 0)), (12, bits("Z", 0))])


MACROS = {
    0: parameter_change(),
    9: " ".join([channel_message(0xB0, "W", 0x00), channel_message(0xB0, "X", 0x20),
                 channel_message(0xC0, "Y")]),
    40: send(8, HEAD + [0x60], []),
    41: send(10, HEAD + [0x62], [(7, bits("W", 0)), (8, bits("X", 0))]),
    43: send(9, HEAD + [0x4E], [(7, bits("X", 0))]),
    45: send(8, HEAD + [0x39], []),
}
for n in (10, 11, 12, 13, 14, 20, 30, 37, 38, 39, 47, 48, 135, 137, 175):
    MACROS[n] = function_request(n)
# The sample catalogue's requests: the first protocol's from W (sub-code), X and Y (the EXs
# number's bits 7 to 13 and 0 to 6), the second protocol's record from variables 100 to 119.
MACROS[38] = send(11, HEAD + [0x30], [(7, bits("W", 0)), (8, bits("X", 0)), (9, bits("Y", 0))])
MACROS[39] = send(28, HEAD + [0x32], [(7 + i, bits("V%d" % (100 + i), 0)) for i in range(20)])


class Template:
    def __init__(self, title, width=760, height=640, init=None):
        self.lines = ["; The Nautilus %s editor, written by tools/make_nautilus_templates.py and"
                      % title.lower(),
                      "; built into its \".klt\" by kltbuild.", "", "[Global]",
                      "Width=%d" % width, "Height=%d" % height]
        self.init = init
        if init:
            self.lines.append("Init Macro=" + init)
        self.lines += ["", "[Text]", "Text=Nautilus %s editor" % title, ""]
        for n in sorted(MACROS):
            self.lines += ["[Macro %d]" % n, "Source=" + MACROS[n], ""]
        self.count = 0

    def control(self, kind, name, cid, left, top, width, height, **rows):
        self.count += 1
        self.lines += ["[Control %d]" % self.count, "Type=" + kind, "Name=" + name,
                       "Help=" + name, "Id=%d" % cid, "Left Edge=%d" % left,
                       "Top Edge=%d" % top, "Width=%d" % width, "Height=%d" % height]
        self.lines += ["%s=%s" % (k.replace("_", " "), v) for k, v in rows.items()]
        self.lines.append("")

    def custom(self, name, cid, left, top, width, height, library=None):
        rows = {"Frame_Style": 0}
        if library:
            rows["Custom_Dll"] = library
        self.control("Custom", name, cid, left, top, width, height, **rows)

    def label(self, text, cid, left, top, width=200, layer=1):
        self.control("Text", text, cid, left, top, width, 16, Text=text, Layer=layer)

    def number(self, name, cid, left, top, offset, low=0, high=127, layer=1, width=56):
        self.control("Numeric", name, cid, left, top, width, 16, Layer=layer, Min_Value=low,
                     Max_Value=high, Retrieve_Offset=offset, Store_Offset=offset, Comm_Mode=0,
                     Style=0, Display_Position=8)

    def toggle(self, name, cid, left, top, offset, width=58, layer=1):
        self.control("Toggle", name, cid, left, top, width, 16, Layer=layer, Min_Value=0,
                     Max_Value=1, Retrieve_Offset=offset, Store_Offset=offset, Comm_Mode=0,
                     Toggle_Style=7, **{"Text 1(Style 7, 8, 10)": name})

    def button(self, text, cid, left, top, width=88, layer=1, **rows):
        self.control("Button", text, cid, left, top, width, 18, Layer=layer, Min_Value=0,
                     Max_Value=0, Comm_Mode=0, Text=text, **rows)

    def write(self, name):
        with open(os.path.join(FOLDER, name + ".kltsrc"), "w") as f:
            f.write("\n".join(self.lines) + "\n")


def letters(n):
    return chr(ord("A") + n)


def bank_name(bank):
    if bank < 64:
        return "I-" + letters(bank)
    if bank <= 70:
        return "U-" + letters(bank - 64)
    if bank <= 77:
        return "U-" + letters(bank - 71) * 2
    return "U-%d" % bank


COMBI_SW = [37, 38, 39, 40, 41, 42, 43, 45, 46, 47, 48, 49, 50, 51]
PROGRAM_SW = [85, 86, 87, 91, 92, 93, 71, 72, 73, 74, 75, 76, 77, 432, 434, 438, 442, 446, 450,
              469] + list(range(736, 746)) + list(range(716, 726))
DRUM_SW = [110] + list(range(102, 109)) + list(range(517, 524))
WAVESEQ_SW = [147] + list(range(134, 141)) + [539, 541, 543, 545, 547, 549, 551, 403, 405, 406,
                                              407, 408]
OTHER_SW = [(25, "Set Lists"), (32, "Songs"), (187, "Drum Track"), (286, "Arp USER"),
            (272, "Arp INT")]
GLOBAL_SW = [(199, "Global"), (319, "Set List"), (325, "Combi"), (326, "Program"), (342, "All"),
             (382, "Song"), (384, "Drum Kit")]
# Send and receive of each kind, then the lock's own mode control 12.
TRANSFER = [(194, "Receive All"), (193, "Send All"), (122, "Recv Combis"), (121, "Send Combis"),
            (126, "Recv Programs"), (125, "Send Programs"), (118, "Recv Drums"),
            (117, "Send Drums"), (145, "Recv WaveSeq"), (144, "Send WaveSeq"),
            (185, "Recv Other"), (184, "Send Other"), (114, "Recv Global"),
            (113, "Send Global")]
ASSIGNMENTS = ["Program Up", "Program Down", "Song Start/Stop", "Song Punch In", "Tap Tempo",
               "Octave Up", "Octave Down", "Ribbon Lock"] + ["RT Knob %d" % i for i in range(1, 9)] + \
    ["Pad%d" % i for i in range(1, 9)] + \
    ["JS X Lock", "JS Y Lock", "JS+Y Lock", "JS-Y Lock", "JS X & Ribbon Lock",
     "JS Y & Ribbon Lock", "JS+Y & Ribbon Lock", "JS-Y & Ribbon Lock", "SW1", "SW2", "Value Inc",
     "Value Dec", "Chord SW", "D.Track Enable", "Aftertouch Lock"]
CHANNELS = [778, 652, 644, 639, 617, 613, 596, 586] + list(range(827, 805, -3)) + [895, 892] + \
    list(range(848, 832, -3)) + [1039, 1036] + list(range(916, 900, -3)) + \
    [1161, 1158, 1155, 1152, 1149, 1142, 1130]
CCS = [646, 772, 776, 782, 790, 803, 804, 805] + list(range(828, 806, -3)) + [896, 893] + \
    list(range(849, 833, -3)) + [1040, 1037] + list(range(917, 901, -3)) + \
    [1162, 1159, 1156, 1153, 1150, 1144, 1131]
assert len(CHANNELS) == len(CCS) == len(ASSIGNMENTS) == 39

PCG_BUTTONS = [(2100, "PCG Import", 65), (2101, "PCG Export", 68)]
# The sample catalogue's reference file of the set: selector 59 of control 8.
SAMPLE_REFERENCES = (2102, "Sample References", 59)
# Global data offsets of the setting controls; the switch flags use 0 to 114 (see below).
SETTINGS_BASE = 200


def global_template():
    # Layer 1 the page, 3 the controller assignments, 11 quick access, 15 the transfer lock's
    # cover: 3, 11 and 15 start hidden.
    t = Template("Global", 760, 640 + BELOW_BAR, init="LH 3 LH 11 LH 15")
    t.custom("Global Hub", 11, 740, 4, 16, 16, "PanelGlobal")
    t.custom("Sample Lists", 8, 720, 4, 16, 16, "PanelSampleLists")
    t.custom("Navigation", 1294, 8, 24, 744, NAVIGATION_HEIGHT, "PanelNavigation")
    t.control("String List", "Device Mode", 12, 560, 2, 150, 18, Layer=1, Min_Value=0,
              Max_Value=9, Retrieve_Offset=SETTINGS_BASE, Store_Offset=SETTINGS_BASE,
              Comm_Mode=0, Display_Position=0, Strings=DEVICE_MODES, Use_Retrieve_Macro=1,
              Retrieve_Macro=MODE_SHOWN, Use_Store_Macro=1, Store_Macro=MODE_PICKED)
    t.label("Nautilus Global", 1, 8, 4, 300)
    # Bank switches: each toggle's data offset is its switch flag's index. 61 to 66 start clear
    # and hold the global ones.
    offsets = [o for o in range(115) if not 61 <= o <= 66]
    y = 54 + BELOW_BAR
    cid_label = 2000
    groups = [("Combinations", COMBI_SW, [bank_name(b) for b in list(range(7)) + list(range(64, 71))]),
              ("Programs", PROGRAM_SW,
               [bank_name(b) for b in list(range(6)) + list(range(64, 98))]),
              ("Drum Kits", DRUM_SW, [bank_name(b) for b in [0] + list(range(64, 78))]),
              ("Wave Sequences", WAVESEQ_SW, [bank_name(b) for b in [0] + list(range(64, 83))]),
              ("Other", [c for c, _ in OTHER_SW], [n for _, n in OTHER_SW])]
    at = 0
    for title, ids, names in groups:
        t.label(title, cid_label, 8, y)
        cid_label += 1
        y += 16
        for i, (cid, name) in enumerate(zip(ids, names)):
            if title == "Other":
                t.toggle(name, cid, 8 + i * 80, y, offsets[at], width=76)
            else:
                t.toggle(name, cid, 8 + (i % 12) * 62, y + (i // 12) * 18, offsets[at])
            at += 1
        y += ((len(ids) + 11) // 12) * 18 + 4
    t.label("Global", cid_label, 8, y)
    cid_label += 1
    y += 16
    for i, (cid, name) in enumerate(GLOBAL_SW):
        t.toggle(name, cid, 8 + i * 80, y, [61, 62, 63, 64, 65, 66, 114][i], width=76)
    # PCG files: the hub's import (selector 65) and export (68), through its control 11.
    for i, (cid, text, selector) in enumerate(PCG_BUTTONS):
        t.button(text, cid, 572 + i * 92, y - 2, width=88, Activate="EXECUTE 11 %d" % selector)
    y += 24
    for i, (cid, text) in enumerate(TRANSFER):
        t.button(text, cid, 8 + (i // 2) * 106, y + (i % 2) * 22, width=100)
    y += 50
    # Settings the hub configures: bus selects and their dependants, page-jump and the like.
    t.label("Bus Select", cid_label, 8, y)
    cid_label += 1
    t.label("Settings", cid_label, 8 + 4 * 62, y)
    cid_label += 1
    y += 16
    setting = SETTINGS_BASE + 1
    x = 8
    for group in ([1062, 1056, 1057, 1059, 1060], [1078, 1074, 1075, 1076, 1077],
                  [1090, 1086, 1087, 1088, 1089], [1102, 1098, 1099, 1100, 1101]):
        for k, cid in enumerate(group):
            t.number("Bus %d" % cid, cid, x, y + k * 18, setting, 0, 25)
            setting += 1
        x += 62
    others = [209, 253, 255, 284, 306, 308, 416, 464, 770, 369, 180, 84, 927, 554, 220, 320,
              219, 575, 236, 222, 221, 218, 508, 507, 506, 505, 504, 503, 502, 501, 500, 499, 497,
              495] + list(range(452, 464))
    for k, cid in enumerate(others):
        t.number("Setting %d" % cid, cid, 8 + 4 * 62 + (k % 8) * 62, y + (k // 8) * 18, setting,
                 -64, 127)
        setting += 1
    # Controller assignments (layer 3).
    for k, (channel, cc, name) in enumerate(zip(CHANNELS, CCS, ASSIGNMENTS)):
        left = 8 + (k % 6) * 124
        top = 60 + BELOW_BAR + (k // 6) * 18
        t.number(name + " Ch", channel, left, top, setting, 0, 16, layer=3)
        t.number(name + " CC", cc, left + 60, top, setting + 1, -1, 127, layer=3)
        setting += 2
    # Quick access (layer 11): six slots' names, actions, mode, page and tab. The numbers the
    # controller assignments hold already stay theirs.
    taken = set(CHANNELS) | set(CCS)
    for s in range(6):
        for k, base in enumerate((834, 840, 846, 852, 858, 864)):
            if base + s in taken:
                continue
            t.number("Quick Access %d" % (base + s), base + s, 8 + k * 62, 60 + BELOW_BAR + s * 18, setting,
                     0, 127, layer=11)
            setting += 1
    # The transfer lock's cover (layer 15): the wait notice, whose dots the hub's timer moves.
    t.control("Text", "Wait Notice", 235, 120, 604 + BELOW_BAR, 520, 16, Layer=15,
              Text="   Please wait until program is configured and sample names are loaded")
    cid, text, selector = SAMPLE_REFERENCES
    t.button(text, cid, 404, 2, width=150, Activate="EXECUTE 8 %d" % selector)
    navigation_pages(t, GLOBAL_PAGES, 20, 30, 94)
    # The set's editors stand free beside one another, so that the bar hides and shows them and
    # stays in view beside the mode's editor.
    set_init(t, t.init + " GrpLAYOUT 0")
    return t


# ---- The navigation bar ----------------------------------------------------------------------
# PanelNavigation runs along the top of the global editor (control 1294) and, outside a set, of
# the program editor (control 9, its layer hidden in a set). Each page the bar shows in an
# editor is a layer of its own, PAGE_LAYER + the page, holding the page's name; the editor's page
# macro shows the layer of the page its variable names (macro SHOW_PAGE, which hides the others)
# and sends its function request with the page in W (bits 0 to 6) and X (bits 7 to 13). The init
# macro shows the page of the variable, the first tab's page until one was chosen (variable
# PAGE_CHOSEN).
NAVIGATION_HEIGHT = 66
BELOW_BAR = 60
PAGE_LAYER = 100
SHOW_PAGE = 220
FIRST_PAGE = 221
PAGE_CHOSEN = 250
PROGRAM_BAR_LAYER = 9
PROGRAM_BAR_TOP = 400

# Control 12's entries by the device's mode number: its value is the number the device uses for
# the bar's mode (9 set list, 0 combination, 2 program, 4 sequencer, 7 global; 1, 3 and 5 none),
# read from the bar (selector 3) whenever the control shows it. A value picked is stored by
# running the bar's selector 14 with the bar's mode: set list 0, combination 1, program 2, sequencer 3, global 4
# (the device's 6 to 8 are global too).
DEVICE_MODES = "Combination|-|Program|-|Sequencer|-|Sampling|Global|Media|Set List"
MODE_SHOWN = "EXECUTE 1294 3 MW @ X MW - 1 MW * 2 IFQ X 0 MW = 9 IFE IFQ X 4 MW = 7 IFE RET W"
MODE_PICKED = ("MW @ X MW / 2 MW + 1 IFQ X 9 MW = 0 IFE IFQ X 8 MW = 4 IFE MX @ W MW = 0 "
               "MY = 0 MZ = 0 EXECUTE 1294 14")

# The pages by editor: page number and name.
GLOBAL_PAGES = {1: "Basic", 9: "Audio", 10: "Quick Access", 0: "MIDI", 2: "Controllers",
                3: "User Scales", 15: "Function Assign", 4: "Program Category",
                5: "Combi Category", 13: "Plug-in Options", 12: "NAUTILUS Transfer"}
PROGRAM_PAGES = {47: "Main", 48: "Banks", 64: "Scene Common", 65: "Scene Setup",
                 66: "Scene Step Seq", 44: "Drum Program", 23: "Audio In", 40: "Tone Adjust",
                 17: "Program Basic", 45: "X-Y Control", 46: "X-Y Envelope", 18: "Controllers",
                 15: "OSC1 Basic", 13: "OSC1 Pitch", 16: "OSC2 Basic", 14: "OSC2 Pitch",
                 6: "Pitch EG", 7: "Filter1", 8: "Filter1 Mod.", 9: "Filter1 EG", 10: "Filter2",
                 11: "Filter2 Mod.", 12: "Filter2 EG", 2: "Amp1", 3: "Amp2", 19: "EQ",
                 0: "OSC1 LFO", 1: "OSC2 LFO", 4: "Common LFO", 20: "OSC1 AMS Mix",
                 21: "OSC2 AMS Mix", 5: "Common KeyTrack", 27: "IFX Routing", 24: "Insert FX",
                 28: "IFX 1-12", 25: "Common FX LFO", 26: "MFX/TFX Routing", 29: "MFX/TFX",
                 59: "Main (EXi)", 60: "Banks (EXi)", 61: "Tone Adjust (EXi)",
                 53: "Program Basic (EXi)", 63: "EXi Audio Input", 50: "Common Step Seq",
                 51: "Common LFO (EXi)", 52: "Common KeyTrack (EXi)", 55: "EQ (EXi)",
                 62: "IFX Routing (EXi)", 56: "AMS Mixer (EXi 1)", 57: "AMS Mixer (EXi 2)"}
COMBI_PAGES = {61: "Prg Select /Mixer", 67: "Banks", 80: "Scene Common", 81: "Scene Setup",
               82: "Scene Step Seq", 70: "Utilities", 64: "Audio In", 65: "Tone Adjust",
               56: "Timbre EQ", 58: "EQ/X-Y Control", 68: "X-Y Envelope", 59: "Controllers",
               52: "MIDI /OSC", 53: "Pitch /Delay", 54: "Wave Seq/ARP", 55: "EXi Audio Input",
               50: "MIDI Filters", 51: "Kbd / Vel Zones", 35: "IFX Routing",
               66: "DrumKit IFX Patch", 36: "Insert FX", 38: "IFX 1 - 12", 39: "Common FX LFO",
               30: "MFX/TFX Routing", 31: "MFX 1", 32: "MFX 2", 33: "TFX 1", 34: "TFX 2"}
SONG_PAGES = {61: "MIDI Prog /Mixer", 501: "Audio Trk Mixer", 67: "Songs", 80: "Scene Common",
              81: "Scene Setup", 82: "Scene Step Seq", 64: "Audio In /Sampling",
              65: "Tone Adjust", 56: "MIDI Track EQ", 500: "Audio Track EQ",
              58: "X-Y Volume&CC", 68: "X-Y Envelope", 59: "Controllers", 52: "MIDI /OSC",
              53: "Pitch /Delay", 54: "Wave Seq/ARP", 55: "EXi Audio Input",
              506: "Audio Trk Delay", 50: "MIDI Filters", 51: "Kbd / Vel Zones",
              35: "MIDI Routing", 502: "Audio Routing", 66: "DrumKit IFX Patch", 36: "Insert FX",
              38: "IFX 1 - 12", 39: "Common FX LFO", 30: "MFX/TFX Routing", 31: "MFX 1",
              32: "MFX 2", 33: "TFX 1", 34: "TFX 2"}
WAVE_SEQUENCE_MODES = {0: "Seq. Parameter", 1: "Step Parameter", 2: "Bank A",
                       3: "Banks B C D", 4: "Banks E F G", 5: "Banks H I J", 6: "Banks K L M",
                       7: "Banks N O P", 10: "Banks Q R S T"}
DRUM_KIT_MODES = {0: "Sample Setup", 1: "Voice / Mixer", 2: "Banks A B C", 3: "Banks D - I",
                  4: "Banks J - O"}
ARP_MODES = {0: "Setup", 1: "Pattern Edit", 2: "A1 Bank", 3: "A2 Bank", 4: "B Bank"}


def set_macro(t, number, source):
    """Gives template t its own macro `number` in place of the instrument's."""
    section = "[Macro %d]" % number
    if section in t.lines:
        t.lines[t.lines.index(section) + 1] = "Source=" + source
        return
    at = next((i for i, line in enumerate(t.lines) if line.startswith("[Control")), len(t.lines))
    t.lines[at:at] = [section, "Source=" + source, ""]


def set_init(t, source):
    t.init = source
    line = "Init Macro=" + source
    lines = [i for i, text in enumerate(t.lines) if text.startswith("Init Macro=")]
    if lines:
        t.lines[lines[0]] = line
    else:
        t.lines.insert(t.lines.index("[Text]") - 1, line)


def navigation_pages(t, pages, variable, macro, top, label_base=3000):
    """The page layers of an editor, its page macro and its init: the page variable and the page
    macro's number; the names stand at `top`. The first page listed is the first tab's."""
    for page, name in pages.items():
        t.label(name, label_base + page, 8, top, 300, layer=PAGE_LAYER + page)
    hide = " ".join("LH %d" % (PAGE_LAYER + page) for page in sorted(pages))
    set_macro(t, SHOW_PAGE, "%s MW @ V%d MW + %d LS W" % (hide, variable, PAGE_LAYER))
    first = next(iter(pages))
    set_macro(t, FIRST_PAGE, "IFN V%d MV%d = %d MV%d = 1 IFE MACRO %d"
              % (PAGE_CHOSEN, variable, first, PAGE_CHOSEN, SHOW_PAGE))
    request = MACROS[macro].replace("GA 14 GN", "MV%d = 1 MW @ V%d MW & 127 MX @ V%d MX > 7 GA 14 GN"
                                    % (PAGE_CHOSEN, variable, variable), 1)
    set_macro(t, macro, "MACRO %d %s" % (SHOW_PAGE, request))
    set_init(t, ((t.init or "") + " MACRO %d" % FIRST_PAGE).strip())


def program_controls(t, bar_layer=PROGRAM_BAR_LAYER, layer=1, label_base=3000):
    """What the bar reads and sets in the program editor, its own bar outside a set, and the
    engine panels the EXi tabs address (their libraries come with the engines)."""
    t.control("String List", "Oscillator Mode", 10, 8, 76, 120, 18, Layer=layer, Min_Value=0,
              Max_Value=3, Retrieve_Offset=21, Store_Offset=21, Comm_Mode=0,
              Display_Position=0, Strings="Single|Double|Drums|Double Drums")
    for k, (name, cid) in enumerate([("AL-1", 21005), ("CX-3", 20003), ("STR-1", 24999),
                                     ("MS-20", 29499), ("PolySix", 27999), ("MOD-7", 35999),
                                     ("Piano", 38099), ("EP-1", 38100)]):
        t.custom(name + " Panel", cid, 340 + k * 20, 78, 16, 16)
    t.control("Custom", "Navigation", 9, 8, PROGRAM_BAR_TOP, 744, NAVIGATION_HEIGHT, Frame_Style=0,
              Custom_Dll="PanelNavigation", Local_Var_0=1, Layer=bar_layer)
    t.lines[t.lines.index("Height=400")] = "Height=%d" % (PROGRAM_BAR_TOP + NAVIGATION_HEIGHT + 8)
    navigation_pages(t, PROGRAM_PAGES, 20, 20, 54, label_base)
    set_init(t, "GrpIDExists 9884 IF X LH %d IFE %s" % (bar_layer, t.init))


# ---- The HD-1 program editor -------------------------------------------------------------------
# PanelHD1 (control 1999) runs the pages: its page switch (selector 39) hides the page layers
# (1 to 334 among them) and shows the page's own, so what stays in view lies on layer 0 and the
# bar outside a set on layer 3000. Data of an HD-1 program (3,700 bytes): the name at 0 to 23,
# the program type at 2552, the tone-adjust slots from 2580, the velocity zones' records of 22
# bytes from 2768 (oscillator 1) and 3234 (oscillator 2); the other controls take bytes of their
# own from 24 on, in the order they are made.
# kltbuild loads every library a template names, so the templates name PanelHD1 once its source
# is in the tree (run this again then).
HD1_LIBRARY = "PanelHD1" if os.path.exists(os.path.join(os.path.dirname(os.path.dirname(HERE)), "panels", "hub",
                                                         "PanelHD1", "PanelHD1.cpp")) else None
HD1_FIRST_PAGE = 47
HD1_STARTED = 251
HD1_PAGE_LABELS = 46000
HD1_SAMPLE_MODES = "Off|MS|WS"
HD1_ZONE_RECORDS = {1: 2768, 2: 3234}
# Each zone's row: sample mode, bank, sample, start offset and two further zone controls.
HD1_ZONE_ROWS = {
    1: [(322, 324, 326, 330, 332, 328), (334, 336, 338, 342, 344, 340), (346, 348, 350, 354, 356, 352),
        (358, 360, 362, 366, 368, 364), (3391, 3383, 3375, 3367, 3359, 3351), (3393, 3385, 3377, 3369, 3361, 3353),
        (3395, 3387, 3379, 3371, 3363, 3355), (3397, 3389, 3381, 3373, 3365, 3357)],
    2: [(910, 912, 914, 918, 920, 916), (922, 924, 926, 930, 932, 928), (934, 936, 938, 942, 944, 940),
        (946, 948, 950, 954, 956, 952), (3399, 3407, 3415, 3423, 3378, 3394), (3401, 3409, 3417, 3366, 3382, 3398),
        (3403, 3411, 3419, 3370, 3386, 3402), (3405, 3413, 3421, 3374, 3390, 3406)],
}
HD1_UNLOADED = {1: list(range(917, 932, 2)), 2: list(range(933, 948, 2))}
# The zone's bank identifier as the library's selectors 96 to 98 address it: W in the first
# data layout (less 2546) for zones 1 to 4, in the second (less 2558) for zones 5 to 8.
HD1_ZONE_IDENTIFIERS = {1: [187, 193, 199, 205, 241, 247, 253, 259],
                        2: [475, 481, 487, 493, 579, 585, 591, 597]}
# The velocity-zone controls besides the zone rows, by oscillator.
HD1_VELOCITY_ZONES = {
    1: [374, 380, 386, 3325, 3327, 3329, 3331, 372, 378, 384, 3333, 3335, 3337, 3339, 370, 376, 382, 3341,
        3343, 3345, 3347],
    2: [3422, 3418, 3414, 3410, 970, 964, 958, 3431, 3429, 3427, 3425, 972, 966, 960, 3439, 3437, 3435, 3433,
        974, 968, 962],
}
# The controls of each page: its layer, the library's selector that a change there runs again
# (it enables, hides and moves the page's controls) and the controls.
HD1_FILTER = {
    1: [530, 540, 594, 305, 307, 552, 309, 544, 313, 554, 243, 556, 245, 558, 317, 546, 247, 548, 249, 550, 542,
        185, 199, 606, 187, 598, 209, 608, 129, 610, 131, 612, 193, 600, 133, 602, 135, 604, 596, 17, 577, 576,
        583, 582, 589, 588, 579, 578, 585, 584, 591, 590, 581, 580, 587, 586, 593, 592, 2617, 560, 631, 630, 637,
        636, 643, 642, 633, 632, 639, 638, 645, 644, 635, 634, 641, 640, 647, 646, 2618, 614, 627, 626, 625, 624,
        629, 628, 617, 616, 619, 618, 621, 620, 623, 622, 3316],
    2: [1118, 1128, 1182, 2838, 2839, 1140, 2840, 1132, 2841, 1142, 2831, 1144, 2832, 1146, 2843, 1134, 2833,
        1136, 2834, 1138, 1130, 2816, 1194, 2819, 2817, 1186, 1196, 2808, 1198, 2809, 1200, 2818, 1188, 2810, 1190,
        2811, 1192, 1184, 2801, 2846, 1164, 2825, 1170, 2802, 1176, 2850, 1166, 2827, 1172, 2804, 1178, 2853,
        1168, 2829, 1174, 2806, 1180, 2791, 1148, 2928, 1160, 2927, 1158, 2926, 1162, 2931, 1150, 2929, 1152,
        2932, 1154, 2930, 1156, 2847, 1218, 2826, 1224, 2803, 1230, 2851, 1220, 2828, 1226, 2805, 1232, 2854,
        1222, 2830, 1228, 2807, 1234, 2792, 1202, 2795, 1214, 2788, 1212, 2776, 1216, 2782, 1204, 2777, 1206,
        2783, 1208, 2778, 1210, 3309],
}
HD1_FILTER_TYPES = "Single|Serial|Parallel|24dB (4-Pole)"
HD1_ROUTING = {1: (907, 909), 2: (911, 913)}
HD1_PAGE_CONTROLS = [
    # OSC1 LFO (page 0) and OSC2 LFO (page 1): waveforms first, then the MIDI/tempo sync switches.
    (1, 6, [396, 406, 408, 438, 448, 450, 422, 464, 424, 227, 420, 297, 428, 432, 436, 221, 223, 225, 404, 251, 402,
         426, 430, 434, 269, 293, 295, 319, 466, 115, 462, 155, 470, 474, 478, 67, 111, 113, 446, 137, 444, 468,
         472, 476, 149, 177, 179, 195]),
    (2, 7, [984, 994, 996, 1026, 1036, 1038, 1010, 1052, 1012, 2462, 1008, 2475, 1016, 1020, 1024, 2459, 2460, 2461,
         992, 2466, 990, 1014, 1018, 1022, 2469, 2472, 2473, 2480, 1054, 2429, 1050, 2438, 1058, 1062, 1066, 2426,
         2427, 2428, 1034, 2433, 1032, 1056, 1060, 1064, 2436, 2440, 2441, 2447]),
    # Amp1 and Amp2 (pages 2, 3): their key tracks, centred on 726 and 1314.
    (3, 20, [722, 724, 726, 728, 716, 718, 720, 780, 782, 784, 786, 730, 734, 752, 754]),
    (4, 21, [1310, 1312, 1314, 1316, 1304, 1306, 1308, 1368, 1370, 1372, 1374, 1318, 1322, 1340, 1342]),
    # OSC1 Pitch and OSC2 Pitch (pages 13 and 14).
    (14, 0, [490, 498, 500]),
    (15, 0, [1078, 1086, 1088]),
    # Common LFO (page 4) and Common KeyTrack (page 5).
    (5, 10, [260, 268, 270, 282, 284, 2631, 280, 2644, 288, 292, 2628, 2629, 266, 2635, 290, 264, 286, 2641, 2638,
         2649]),
    (6, 11, [300, 302, 304, 306, 294, 296, 298, 314, 316, 318, 320, 308, 310, 312]),
    (7, 38, [224, 226, 228, 230]),
    # Filter1 Mod. (page 8) and Filter2 Mod. (page 11): the oscillators' key tracks.
    (9, 8, [836, 838, 840, 842, 830, 832, 834, 849, 848]),
    (10, 38, [666, 668, 670, 672]),
    (12, 9, [1424, 1426, 1428, 1430, 1418, 1420, 1422, 3064, 1436]),
    (13, 38, [1254, 1256, 1258, 1260]),
    # Program Basic (page 17): the oscillator-mode settings, the second oscillator's on layer 24.
    (23, 16, [16, 18, 19, 3448, 3449, 20, 21, 25, 23, 26, 3077, 22, 200, 202, 38, 40, 30, 32, 34, 36]),
    (24, 16, [3081, 205, 204, 207, 206, 24]),
    # Main (page 47): the oscillators' names, and the second one's on layer 70.
    (68, 71, [50, 65, 69]),
    # The velocity zones' shared controls (page 27).
    (85, 23, [1611, 1612, 1582, 1583, 1570, 1581, 1568, 1569, 1580, 1567, 1609, 1578, 1579, 1566, 1577, 1564, 1565,
          1575, 1576, 1563, 1574, 915, 36552, 36558, 36560, 44, 854, 45, 856]),
    # The AMS mixers' mode controls (page 20: selector pages 33 to 39 and 41 to 47; page 21: 49 to
    # 55 and 57 to 63), each pair on its selector's last page.
    (39, 1, [1500, 1508, 1601, 1502, 1510, 1602]),
    (47, 2, [1516, 1524, 1603, 1518, 1526, 1604]),
    (55, 3, [1532, 1540, 1605, 1534, 1542, 1606]),
    (63, 4, [1548, 1556, 1607, 1550, 1558, 1608]),
    # Banks (page 48): the program bank chosen in the set, and the bank's window title.
    (28, 0, [4536, 44536, 599, 40772]),
]
# Pages shown together with another stand below it: the AMS mixers' selector pages under their
# selectors, the second oscillator's basic settings under the first's.
HD1_PAGE_TOPS = {39: 150, 47: 150, 55: 150, 63: 150, 24: 160}
# Where the device's parameter changes of page 15 land: out of view, as the engine parameters.
HD1_DEVICE_CONTROLS = list(range(36175, 36181)) + list(range(36354, 36365, 2)) + list(range(36280, 36291, 2)) + \
    [36326, 36327]
# The Tone Adjust page (page 40, layer 21): the assign pop-ups, each slot's value control and
# its other control (switches in slots 9 to 24), over the same bytes as the EXi template's.
HD1_TONE_ADJUST_LAYER = 21
HD1_TONE_ADJUST_ASSIGN = list(range(102, 119, 2)) + list(range(122, 183, 4)) + list(range(184, 199, 2))
HD1_TONE_ADJUST_VALUE = list(range(3211, 3203, -1)) + list(range(120, 181, 4)) + \
    [3192, 3182, 2906, 2905, 2904, 2895, 2879, 2878, 3196]
HD1_TONE_ADJUST_OTHER = list(range(1155, 1170, 2)) + list(range(1585, 1601)) + \
    [3213, 2865, 2867, 2869, 2871, 2873, 2875, 2877, 3194]
assert len(HD1_TONE_ADJUST_ASSIGN) == len(HD1_TONE_ADJUST_VALUE) == len(HD1_TONE_ADJUST_OTHER) == 33


class HD1Data:
    """The bytes of the HD-1 program that no rule places: one each, in the order asked."""
    RESERVED = [(0, 24), (2552, 2553), (2580, 2677), (2768, 2944), (3234, 3410)]

    def __init__(self):
        self.next = 24

    def take(self):
        while any(low <= self.next < high for low, high in self.RESERVED):
            self.next += 1
        offset = self.next
        self.next += 1
        assert offset < 3700
        return offset

    def rows(self):
        """The retrieve and store rows of a control over a byte of its own."""
        offset = self.take()
        return {"Retrieve_Offset": offset, "Store_Offset": offset}


def hd1_zone(t, oscillator, zone, row):
    mode, bank, sample, start, second, third = row
    record = HD1_ZONE_RECORDS[oscillator] + 22 * zone
    layer = 15 + oscillator
    left, top = 8, 120 + zone * 22
    name = "OSC%d Trigger Zone %d" % (oscillator, zone + 1)
    # The device's zone and oscillator as the library's zone selectors take them: Y the
    # oscillator (9 or 10), Z the zone in bits 8 to 15.
    where = "MW = %d MY = %d MZ = %d" % (oscillator + 8, oscillator + 8, zone << 8)
    t.control("String List", name + " Sample Mode", mode, left, top, 70, 18, Layer=layer, Min_Value=0,
              Max_Value=2, Retrieve_Offset=record, Store_Offset=record, Comm_Mode=0, Display_Position=0,
              Strings=HD1_SAMPLE_MODES, Activate="EXECUTE 1999 %d" % (13 + oscillator))
    # The bank pop-up stands for the zone's 16-byte bank identifier: the library reads and writes
    # it, and a bank picked goes to the device (macro 37) and refills the zone's samples.
    identifier = "MW = %d MY = %d MZ = %d" % (HD1_ZONE_IDENTIFIERS[oscillator][zone], oscillator + 8, zone << 8)
    t.control("String List", name + " MS Bank", bank, left + 74, top, 150, 18, Layer=layer, Min_Value=0,
              Max_Value=0, Comm_Mode=0, Display_Position=0, Use_Retrieve_Macro=1,
              Retrieve_Macro=identifier + " EXECUTE 1999 96 RET X", Use_Store_Macro=1,
              Store_Macro=identifier + " EXECUTE 1999 97", Transmit=identifier + " EXECUTE 1999 98")
    t.control("String List", name, sample, left + 228, top, 220, 18, Layer=layer, Min_Value=0, Max_Value=0,
              Retrieve_Offset=record + 18, Store_Offset=record + 18, Comm_Mode=0, Display_Position=0,
              Transmit=where + " EXECUTE 1999 83")
    t.control("Text", name + " Not Loaded", HD1_UNLOADED[oscillator][zone], left + 228, top, 220, 18,
              Layer=layer, Text="")
    t.number(name + " MS Start Offset", start, left + 452, top, record + 19, 0, 0, layer=layer, width=60)
    t.number(name + " Level", second, left + 516, top, record + 20, layer=layer, width=50)
    t.number(name + " Velocity", third, left + 570, top, record + 21, layer=layer, width=50)


def hd1_numbers(t, data, name, controls, layer, made, selector=0, top=120):
    """Numbers over bytes of their own; a change runs the library's `selector` (none for 0)."""
    rows = {"Activate": "EXECUTE 1999 %d" % selector} if selector else {}
    for i, cid in enumerate(c for c in controls if c not in made):
        made.add(cid)
        t.control("Numeric", "%s %d" % (name, cid), cid, 8 + (i % 12) * 60, top + (i // 12) * 18, 56, 16,
                  Layer=layer, Min_Value=0, Max_Value=127, Comm_Mode=0, Style=0, Display_Position=8,
                  **data.rows(), **rows)


def hd1_program_template():
    """The program editor of an HD-1 program; the EXi editor switches to it (PanelEXi's selector
    49) and it switches back (PanelHD1's)."""
    t = Template("Program", 760, 400)
    data = HD1Data()
    t.label("Nautilus Program (HD-1)", 1, 8, 4, 300, layer=0)
    t.custom("Program Panel", 1999, 740, 4, 16, 16, HD1_LIBRARY)
    t.custom("Device Input", 4499, 720, 4, 16, 16)
    t.custom("Sample Lists", 8, 700, 4, 16, 16, "PanelSampleLists")
    t.number("Control Surface", 4478, 8, 30, 20, layer=0)
    t.control("Text", "Bank Reference", 597, 600, 30, 150, 16, Layer=0, Text="Buffer")
    # Main (page 47, layer 68): the oscillators' names and the second's layer 70.
    t.control("Text", "Oscillators", 1045, 8, 100, 120, 16, Layer=68, Text="Osc 1  Osc 2")
    t.control("Text", "First Oscillator", 603, 136, 100, 100, 16, Layer=68, Text="OSC 1")
    t.control("Text", "Second Oscillator", 609, 244, 100, 100, 16, Layer=70, Text="OSC 2")
    # Banks (page 48, layer 28): the window title of the set's bank, and the bank's type, which
    # the GM and g banks do not offer.
    t.control("Text", "Bank Title", 4528, 8, 100, 300, 16, Layer=28, Text="")
    t.button("Bank Type", 4527, 320, 100, width=120, layer=28)
    made = {1, 1999, 4499, 8, 4478, 597, 1045, 603, 609, 4528, 4527, 10, 9}
    # The oscillators' velocity zones (pages 15 and 16, layers 16 and 17).
    for oscillator, rows in HD1_ZONE_ROWS.items():
        for zone, row in enumerate(rows):
            hd1_zone(t, oscillator, zone, row)
            made.update(row)
            made.add(HD1_UNLOADED[oscillator][zone])
        hd1_numbers(t, data, "OSC%d Velocity Zone" % oscillator, HD1_VELOCITY_ZONES[oscillator], 15 + oscillator,
                    made, 13 + oscillator, top=310)
    # The AMS mixer pages (20 and 21, layers 32 and 48): each selector's value a layer of its own.
    for k, (cid, base, layer) in enumerate([(862, 33, 32), (886, 41, 32), (1450, 49, 48), (1474, 57, 48)]):
        t.control("String List", "AMS Mixer %d Page" % (k % 2 + 1), cid, 8 + (k % 2) * 250, 120, 150, 18,
                  Layer=layer, Min_Value=0, Max_Value=6, Comm_Mode=0, Display_Position=0,
                  Strings="A + B|Amt A X B|Offset|Smoothing|Shape|Quantize|Gate",
                  Activate="EXECUTE 1999 %d" % (k + 1), **data.rows())
        made.add(cid)
    # The filter pages (7 and 10, layers 8 and 11): the routing type, its indicators and the
    # filters' settings.
    for oscillator, layer in ((1, 8), (2, 11)):
        controls = HD1_FILTER[oscillator]
        routing = controls[0]
        t.control("String List", "OSC%d Filter Routing" % oscillator, routing, 320, 100, 140, 18, Layer=layer,
                  Min_Value=0, Max_Value=3, Comm_Mode=0, Display_Position=0, Strings=HD1_FILTER_TYPES,
                  Activate="EXECUTE 1999 %d" % (11 + oscillator), **data.rows())
        made.add(routing)
        for k, cid in enumerate(HD1_ROUTING[oscillator]):
            t.label("Filter %s" % "AB"[k], cid, 110 + 103 * k, 111, 40, layer=layer)
            made.add(cid)
        hd1_numbers(t, data, "OSC%d Filter" % oscillator, controls[1:], layer, made, 11 + oscillator, top=160)
    # The key-track, LFO, mixer and basic pages.
    for layer, selector, controls in HD1_PAGE_CONTROLS:
        hd1_numbers(t, data, "Program", controls, layer, made, selector, HD1_PAGE_TOPS.get(layer, 120))
    for layer, cid in ((9, 653), (12, 713)):
        t.control("String List", "Drum Kit Setting %d" % cid, cid, 8, 300, 200, 18, Layer=layer, Min_Value=0,
                  Max_Value=0, Comm_Mode=0, Display_Position=0, **data.rows())
        made.add(cid)
    for i, cid in enumerate(HD1_DEVICE_CONTROLS):
        t.control("Numeric", "Device Parameter %d" % cid, cid, ENGINE_PARAMETER_LEFT + (i % 12) * 60,
                  400 + (i // 12) * 18, 56, 16, Layer=0, Min_Value=-128, Max_Value=127, Comm_Mode=0,
                  Style=0, Display_Position=8, Convert=1, Create_Hidden=1, **data.rows())
        made.add(cid)
    tone_adjust_page(t, HD1_TONE_ADJUST_ASSIGN, HD1_TONE_ADJUST_VALUE, HD1_TONE_ADJUST_OTHER, HD1_TONE_ADJUST_LAYER)
    # A zone's bank picked (the library's selector 98) goes to the device as the zone's
    # identifier, in the form the device sends it: 44, the oscillator (Y), 12 0 12, the zone (Z's
    # bits 8 to 14), 2, then the identifier packed into variables 1216 to 1234.
    set_macro(t, 37, send(33, HEAD + [0x44, 0, 12, 0, 12, 0, 2],
                          [(7, bits("Y", 0)), (11, bits("Z", 8))] +
                          [(13 + i, bits("V%d" % (1216 + i), 0)) for i in range(19)]))
    program_controls(t, EXI_BAR_LAYER, layer=0, label_base=HD1_PAGE_LABELS)
    # The page macro: the library's page switch first, which hides the page layers.
    page_macro = t.lines.index("[Macro 20]") + 1
    t.lines[page_macro] = t.lines[page_macro].replace("Source=", "Source=EXECUTE 1999 39 ", 1)
    # The first page is Main; the library starts once per template and patch loaded.
    set_init(t, "GrpIDExists 9884 IF X LH %d IFE IFN V%d MV20 = %d MV%d = 1 IFE "
             "IFN V%d MV%d = 1 EXECUTE 1999 74 IFE"
             % (EXI_BAR_LAYER, PAGE_CHOSEN, HD1_FIRST_PAGE, PAGE_CHOSEN, HD1_STARTED, HD1_STARTED))
    ids = [int(line[3:]) for line in t.lines if line.startswith("Id=")]
    assert len(ids) == len(set(ids)), "a control number twice in the HD-1 template"
    return t


# ---- The EXi program editor --------------------------------------------------------------------
# PanelEXi (control 1999) runs the pages: its page switch hides every page layer and shows the
# page's own, so what stays in view lies on layer 0 and the bar outside a set on a layer it leaves
# alone. The template's page macro 20 runs the library's page switch, then shows the page's name.
# The engine types are the program's parameters 2851 and 3903; each engine's own controls come
# with its sub-template (text list 45 of the library), the common ones with "Patch.Common.klt".
EXI_ENGINE_PARAMETERS = (2851, 3903)
EXI_BAR_LAYER = 3000
EXI_ENGINES = "Off|AL-1|CX-3|STR-1|MS-20EX|PolysixEX|MOD-7|SGX-1|EP-1"
EXI_FIRST_PAGE = 59
EXI_STARTED = 251
# The common step sequencer's 32 steps: value, duration, multiplier from this parameter on.
STEP_PARAMETERS = 4800
STEP_PAGE = 27
STEP_BUTTONS = [("Clear", 9), ("Smooth", 10), ("Scale", 11), ("Insert", 12), ("Copy", 13),
                ("Cut", 14), ("Paste", 15), ("Double", 16), ("Halve", 17)]
# The engines' sub-templates (list 45 of the library) and each engine's level control.
ENGINE_TEMPLATES = [("AL-1", 21000), ("CX-3", 20000), ("STR-1", 23080), ("MS-20", 28080),
                    ("Poly6", 27000), ("MOD-7", 35178), ("SGX-1", 38019), ("EP-1", 38110)]
ENGINE_LEVEL_PARAMETERS = 2910


def exi_program_template():
    t = Template("Program", 760, 400)
    t.label("Nautilus Program (EXi)", 1, 8, 4, 300, layer=0)
    t.custom("Program Panel", 1999, 740, 4, 16, 16, "PanelEXi")
    t.custom("Device Input", 4499, 720, 4, 16, 16)
    t.custom("Sample Lists", 8, 700, 4, 16, 16, "PanelSampleLists")
    t.number("Control Surface", 4478, 8, 30, 20, layer=0)
    # Where the edited program comes from (the library writes it).
    t.control("Text", "Bank Reference", 40771, 600, 30, 150, 16, Layer=0, Text="Buffer")
    # Main (EXi): the two engines; a change loads the engine's controls and refreshes the page.
    for k, (cid, parameter) in enumerate(zip((40570, 40638), EXI_ENGINE_PARAMETERS)):
        t.label("EXi%d" % (k + 1), 40133 + k, 8 + k * 250, 120, 50, layer=68)
        t.control("String List", "EXi %d Engine" % (k + 1), cid, 60 + k * 250, 118, 150, 18,
                  Layer=68, Min_Value=0, Max_Value=127, Retrieve_Offset=parameter,
                  Store_Offset=parameter, Comm_Mode=0, Display_Position=0, Strings=EXI_ENGINES,
                  Transmit="EXECUTE 1999 42 EXECUTE 1999 59 MACRO 20")
    # The engines' AMS mixer pages: a page selector per mixer, each value a layer of its own.
    for k, (cid, base, layer) in enumerate([(40590, 33, 32), (40614, 41, 32), (40658, 49, 48),
                                            (40682, 57, 48)]):
        t.control("String List", "AMS Mixer %d Page" % (k % 2 + 1), cid, 8 + (k % 2) * 250, 120,
                  150, 18, Layer=layer, Min_Value=0, Max_Value=6, Retrieve_Offset=4700 + k,
                  Store_Offset=4700 + k, Comm_Mode=0, Display_Position=0,
                  Strings="A + B|Amt A X B|Offset|Smoothing|Shape|Quantize|Gate",
                  Activate="EXECUTE 1999 %d" % (k + 1))
        for value in range(7):
            t.label("Mixer %d, page %d" % (k % 2 + 1, value + 1), 41600 + k * 7 + value,
                    8 + (k % 2) * 250, 142, 200, layer=base + value)
    # Common Step Seq (page 50, layer 1): 32 steps of value, duration and multiplier.
    for step in range(32):
        left, top = 8 + (step % 8) * 92, 120 + (step // 8) * 58
        parameter = STEP_PARAMETERS + step * 3
        t.label("Step %d" % (step + 1), 42000 + step, left, top, 88, layer=1)
        # The value is the device's parameter page 27, part 0, step in D: edits go out through
        # the parameter change (macro 0), and the device's come back to it by that address.
        t.control("Numeric", "Step %d Value" % (step + 1), 40378 + 6 * step, left, top + 16, 34,
                  16, Layer=1, Min_Value=-100, Max_Value=100, Retrieve_Offset=parameter,
                  Store_Offset=parameter, Comm_Mode=0, Style=0, Display_Position=8, Convert=1,
                  Default_Y=STEP_PAGE, Default_Z=step, Transmit="MACRO 0")
        t.number("Step %d Duration" % (step + 1), 40380 + 6 * step, left + 35, top + 16,
                 parameter + 1, 0, 9, layer=1, width=26)
        t.number("Step %d Multiplier" % (step + 1), 40382 + 6 * step, left + 62, top + 16,
                 parameter + 2, 0, 32, layer=1, width=26)
    for k, (text, selector) in enumerate(STEP_BUTTONS):
        t.button(text, 42100 + k, 8 + k * 82, 360, width=78, layer=1,
                 Activate="EXECUTE 1999 %d" % selector)
    # IFX Routing (EXi), page 62: the bus select, its entries served by the library.
    t.control("String List", "Bus Select", 40709, 8, 120, 120, 18, Layer=26, Min_Value=0,
              Max_Value=19, Retrieve_Offset=4790, Store_Offset=4790, Comm_Mode=0,
              Display_Position=0)
    tone_adjust_page(t)
    program_controls(t, EXI_BAR_LAYER, layer=0)
    # The page macro: the library's page switch first, which hides every page's layers.
    page_macro = t.lines.index("[Macro 20]") + 1
    t.lines[page_macro] = t.lines[page_macro].replace("Source=", "Source=EXECUTE 1999 22 ", 1)
    # The first page is EXi's Main; the library starts once per template and patch loaded (the
    # editor runs the init macro at every activation and clears the variables at a load), and
    # its start-up runs the page macro.
    set_init(t, "GrpIDExists 9884 IF X LH %d IFE IFN V%d MV20 = %d MV%d = 1 IFE "
             "IFN V%d MV%d = 1 EXECUTE 1999 74 IFE"
             % (EXI_BAR_LAYER, PAGE_CHOSEN, EXI_FIRST_PAGE, PAGE_CHOSEN, EXI_STARTED, EXI_STARTED))
    return t


# Tone Adjust (EXi), page 61 (layer 7): 33 slots, each an assign pop-up over the slot's
# assignment byte (2580 + the slot's offset) and a value control over the next byte, with its
# other control (Update Control #1: a number, a switch in slots 9 to 24). The library fills the
# pop-ups and ranges; inside a set it hides the value controls and their other controls. A value
# edited runs the library's selector 77 with W the slot's address (29 + its offset: the
# assignment byte in the first data layout, less 2546), X the value, Y and Z the slot's device
# address (page 24, sub-kind 5 and the slot).
TONE_ADJUST_LAYER = 7
TONE_ADJUST_BASE = 2580
TONE_ADJUST_PAGE = 24
TONE_ADJUST_OFFSETS = list(range(0, 17, 2)) + list(range(20, 81, 4)) + list(range(82, 97, 2))
TONE_ADJUST_ASSIGN = list(range(40192, 40209, 2)) + list(range(40212, 40273, 4)) + list(range(40274, 40289, 2))
TONE_ADJUST_VALUE = list(range(41016, 41024)) + list(range(40210, 40271, 4)) + list(range(41000, 41008)) + [40141]
TONE_ADJUST_OTHER = list(range(41024, 41032)) + [41585, 41196, 41587, 41194, 41589, 41192, 41591, 41190, 41593,
                                                 41197, 41595, 41195, 41597, 41193, 41599, 41191] + \
    list(range(41008, 41016)) + [40140]
assert len(TONE_ADJUST_OFFSETS) == len(TONE_ADJUST_ASSIGN) == len(TONE_ADJUST_VALUE) == len(TONE_ADJUST_OTHER) == 33


def tone_adjust_page(t, assign=TONE_ADJUST_ASSIGN, value=TONE_ADJUST_VALUE, other=TONE_ADJUST_OTHER,
                     layer=TONE_ADJUST_LAYER):
    for slot in range(33):
        column, row = divmod(slot, 11)
        left, top = 8 + column * 250, 100 + row * 27
        offset = TONE_ADJUST_BASE + TONE_ADJUST_OFFSETS[slot]
        t.control("String List", "Tone Adjust %d Assign" % (slot + 1), assign[slot], left, top, 132, 25,
                  Layer=layer, Min_Value=0, Max_Value=0, Retrieve_Offset=offset,
                  Store_Offset=offset, Comm_Mode=0, Display_Position=0, MultiLine=1,
                  Transmit="EXECUTE 1999 5")
        t.control("String List", "Tone Adjust %d Value" % (slot + 1), value[slot], left + 136, top, 70,
                  18, Layer=layer, Min_Value=0, Max_Value=0, Retrieve_Offset=offset + 1,
                  Store_Offset=offset + 1, Comm_Mode=0, Display_Position=0,
                  Default_W=TONE_ADJUST_OFFSETS[slot] + 29, Default_Y=TONE_ADJUST_PAGE,
                  Default_Z=slot << 8 | 5, Transmit="EXECUTE 1999 77", Num_Control_update=1,
                  **{"Update Control #1": other[slot]})
        if 8 <= slot <= 23:
            t.toggle("Switch %d" % (slot + 1), other[slot], left + 210, top, offset + 1, width=36, layer=layer)
        else:
            t.number("Tone Adjust %d Number" % (slot + 1), other[slot], left + 210, top, offset + 1,
                     0, 0, layer=layer, width=36)


# The engine parameters a tone-adjust slot can show, each engine's controls in a run of its own
# (parameter 48 first, resources/README.md); those without a control are skipped. Until the
# engines' pages place them they stand right of the editor's width, out of view (an imported
# template's controls take the layer of the page shown at the import, so no layer keeps them
# hidden); each is a byte of EXi1's engine data from 2918 on (parameter 48 at 2918).
ENGINE_PARAMETER_LAYER = 2700
ENGINE_PARAMETER_LEFT = 1000
ENGINE_PARAMETER_DATA = 2918
ENGINE_CONTROLS = {
    "AL-1": (21100, 48, 109, [52, 58, 78, 79, 80, 81, 82, 83, 84, 85, 94, 95, 96, 98, 99, 100]),
    "CX-3": (20100, 48, 99, []),
    "STR-1": (23100, 48, 127, [55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 99, 100, 101, 102, 103, 104, 105,
                               106, 107, 108, 109, 110, 111, 120, 121, 122, 124, 125, 126]),
    "MS-20": (28100, 48, 124, [93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108,
                               117, 119, 121, 122, 123]),
    "Poly6": (27100, 48, 120, [109, 110, 111, 112, 113, 114, 115, 116]),
    "MOD-7": (35200, 48, 123, [56, 57, 58, 59, 60, 61, 62, 63, 120, 121]),
    "SGX-1": (38720, 48, 65, []),
}
# EP-1's controls follow its page's settings (controls 38251 and 38114).
EP1_CONTROLS = [38108, 38109, 38111, 38481, 38489, 38490, 38492, 38270, 38274, 38134, 38116, 38282, 38286,
                38290, 38294, 38298, 38137, 38129, 38145, 38153, 38251, 38114]
EP1_CONTROLS += sorted({c for row in [
    (38560, 38578, 38604, 38630, 38662, 38684), (38584, 38612, 38644, 38668, 38690, 38722, 38750),
    (38590, 38636, 38696), (38724, 38754), (38552, 38570, 38596, 38622, 38654, 38676, 38714, 38730)]
    for c in row})
# The sample lists' bank when no slot holds it: the STR-1 and MOD-7 pages' bank controls.
SAMPLE_BANK_CONTROLS = {"STR-1": 24148, "MOD-7": 35190}


def engine_parameters(engine, name, k):
    layer = ENGINE_PARAMETER_LAYER + k
    if name in ENGINE_CONTROLS:
        first, low, high, none = ENGINE_CONTROLS[name]
        numbers = [(first + n - 48, ENGINE_PARAMETER_DATA + n - 48) for n in range(low, high + 1) if n not in none]
    else:
        numbers = [(cid, ENGINE_PARAMETER_DATA + i) for i, cid in enumerate(EP1_CONTROLS)]
    for i, (cid, offset) in enumerate(numbers):
        engine.control("Numeric", "%s Parameter %d" % (name, cid), cid, ENGINE_PARAMETER_LEFT + (i % 12) * 60,
                       200 + (i // 12) * 18, 56, 16, Layer=layer, Min_Value=-128, Max_Value=127, Retrieve_Offset=offset,
                       Store_Offset=offset, Comm_Mode=0, Style=0, Display_Position=8, Convert=1,
                       Create_Hidden=1)
    if name in SAMPLE_BANK_CONTROLS:
        cid = SAMPLE_BANK_CONTROLS[name]
        engine.control("Numeric", name + " MS Bank", cid, ENGINE_PARAMETER_LEFT, 182, 56, 16, Layer=layer,
                       Min_Value=0, Max_Value=255, Retrieve_Offset=ENGINE_PARAMETER_DATA + 80, Store_Offset=ENGINE_PARAMETER_DATA + 80,
                       Comm_Mode=0, Style=0, Display_Position=8, Create_Hidden=1)


def sub_template(title, width=760, height=120):
    """A template the EXi editor imports into itself: controls only, no macros of its own."""
    t = Template(title, width, height)
    del t.lines[t.lines.index("[Macro 0]"):]
    return t


def exi_sub_templates():
    made = {}
    common = sub_template("Program common")
    common.label("Common", 43000, 8, 0, 200, layer=0)
    made["Patch.Common"] = common
    effect = sub_template("Program effects")
    effect.label("Insert effects", 43001, 8, 0, 200, layer=85)
    made["Effect"] = effect
    for k, (name, level) in enumerate(ENGINE_TEMPLATES):
        # Each engine's controls stand in a column of their own: two engines show side by side.
        engine = sub_template("Program " + name)
        engine.label(name, 43010 + k, 8 + k * 92, 160, 88, layer=68)
        engine.number(name + " Level", level, 8 + k * 92, 178, ENGINE_LEVEL_PARAMETERS + k, 0,
                      127, layer=68)
        engine_parameters(engine, name, k)
        made["Patch." + name] = engine
    return made


def simple_template(title, customs, numbers=()):
    t = Template(title, 760, 400)
    t.label("Nautilus " + title, 1, 8, 4, 300)
    for k, (name, cid, *library) in enumerate(customs):
        t.custom(name, cid, 740 - k * 20, 4, 16, 16, *library)
    for k, (name, cid, offset) in enumerate(numbers):
        t.number(name, cid, 8 + k * 62, 30, offset)
    return t


def main():
    os.makedirs(FOLDER, exist_ok=True)
    global_template().write("Global")
    simple_template("Set List", [("Set List Panel", 10)]).write("Set List")
    # The combination and song editors hold PanelHD1 for their timbres' tone adjustment.
    tone_adjust = ("Tone Adjust Panel", 1999, HD1_LIBRARY)
    combination = simple_template("Combination", [("Combination Panel", 10), ("Device Input", 4499), tone_adjust],
                                  [("Control Surface", 4478, 20)])
    navigation_pages(combination, COMBI_PAGES, 1000, 48, 54)
    combination.write("Combination")
    exi_program_template().write("Program")
    hd1_program_template().write("Program HD-1")
    for name, template in exi_sub_templates().items():
        template.write(name)
    song = simple_template("Song", [("Song Panel", 10), ("Device Input", 4499), tone_adjust],
                           [("Control Surface", 4478, 20)])
    navigation_pages(song, SONG_PAGES, 1000, 48, 54)
    song.write("Song")
    drum_kit = simple_template("Drum Kit", [("Sample Lists", 8, "PanelSampleLists")])
    navigation_pages(drum_kit, DRUM_KIT_MODES, 3, 48, 54)
    drum_kit.write("Drum Kit")
    wave_sequence = simple_template("Wave Sequence", [("Sample Lists", 8, "PanelSampleLists")])
    navigation_pages(wave_sequence, WAVE_SEQUENCE_MODES, 20, 30, 54)
    wave_sequence.write("Wave Sequence")
    arp = simple_template("Arpeggio Pattern", [])
    navigation_pages(arp, ARP_MODES, 0, 47, 54)
    arp.write("Arpeggio Pattern")
    write_png(os.path.join(FOLDER, "Nautilus.png"), 160, 60, instrument_picture)


def instrument_picture(x, y):
    """The studio's picture of the instrument: a long black case, a touch screen between two
    rows of knobs, and a wide keyboard."""
    if not (2 <= x < 158 and 8 <= y < 52):
        return (0x30, 0x30, 0x34)
    if y < 30:
        if 58 <= x < 102 and 11 <= y < 27:
            return (0x4A, 0x78, 0xA8) if 60 <= x < 100 and 13 <= y < 25 else (0x10, 0x10, 0x12)
        for i in range(4):
            for cx in (12 + i * 12, 112 + i * 12):
                for cy in (15, 23):
                    if (x - cx) ** 2 + (y - cy) ** 2 <= 9:
                        return (0xC8, 0xC8, 0xCC) if (x - cx) ** 2 + (y - cy) ** 2 > 1 else (0x60, 0x60, 0x64)
        return (0x1C, 0x1C, 0x20)
    if y < 32:
        return (0x0C, 0x0C, 0x0E)
    key = (x - 2) % 6
    white = (0xF4, 0xF4, 0xF0) if key != 5 else (0x80, 0x80, 0x80)
    if y < 44 and ((x - 2) // 6) % 7 in {1, 2, 4, 5, 6} and key < 2:
        return (0x18, 0x18, 0x18)
    return white


if __name__ == "__main__":
    main()
