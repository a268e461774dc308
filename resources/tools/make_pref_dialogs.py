#!/usr/bin/env python3
"""Writes the preference pages, the plug-in send page and the single settings dialogs
("DLG_<n>.ui"): each a fixed layout of the numbered controls the pages exchange data with."""
import os

from make_dialogs import RES, check, combo, control, entry, label, text
from make_dialogs import page as dialog
from make_bank_dialogs import listbox, radios
from pngwrite import write_png

W = 600  # every preference page is as wide as the widest, so the sheet does not jump


def button(ident, x, y, w, caption):
    return control("GtkButton", ident, x, y, w, 28, caption)


def radio_buttons(first, x, y, captions, step=26):
    """Radio buttons with numbers of their own, first, first + 1, ... (one group)."""
    rows = []
    for n, caption in enumerate(captions):
        group = '' if n == 0 else '<property name="group">%d</property>' % first
        rows.append(control("GtkRadioButton", first + n, x, y + n * step, 0, 0, caption, group))
    return rows


def vradios(ident, x, y, captions):
    return radios(ident, x, y, captions).replace(
        '<property name="orientation">horizontal</property><property name="spacing">16</property>',
        '<property name="orientation">vertical</property><property name="spacing">2</property>', 1)


def pages():
    # Instrument: the components (2061), the set configurations (2048), auto-configure (121),
    # the auto-configure setting (2040, hidden) and the settings update (110, hidden).
    dialog(2008, "Instrument", W, 300, [
        text("componentsLabel", 16, 12, 300, "Components of the instrument:"),
        listbox(2061, 16, 40, 568, 150),
        text("setLabel", 16, 204, 160, "Set configuration:"),
        combo(2048, 180, 204, 404),
        button(121, 16, 248, 180, "Auto-Configure..."),
        check(2040, 212, 252, "Auto-configure instruments"),
        button(110, 404, 248, 180, "Update Settings"),
    ])
    # Patch editor.
    dialog(17, "Patch", W, 470, [
        text("rightLabel", 16, 12, 180, "Right mouse button:"),
        radios(102, 200, 14, ["Menu", "Edit", "Randomise"]),
        check(115, 16, 44, "Play after edit"),
        check(2014, 200, 44, "Parameter help"),
        check(2015, 384, 44, "Activate on mouse over"),
        text(2078, 16, 74, 180, "Value pop-ups:"),
        combo(2022, 200, 74, 240),
        text("updateLabel", 16, 108, 180, "Update patch:"),
        radios(117, 200, 110, ["On release", "While moving"]),
        text("mouseLabel", 16, 138, 180, "Mouse editing:"),
        radios(2016, 200, 140, ["Vertical", "Horizontal", "Circular"]),
        text("knobLabel", 16, 168, 180, "Knob editing:"),
        radios(2019, 200, 170, ["Vertical", "Circular"]),
        check(2021, 16, 200, "Pop-up on click"),
        text("masterLabel", 200, 198, 180, "Master controller (-1 off):"),
        entry(107, 384, 198, 80),
        text("randomLabel", 16, 232, 180, "Randomise (%):"),
        combo(112, 200, 232, 90),
        text(2041, 300, 232, 100, "Refresh:"),
        combo(120, 404, 232, 90),
        check(2026, 16, 266, "Grid"),
        text(2042, 120, 264, 60, "Width:"),
        entry(108, 184, 264, 60),
        text(2043, 260, 264, 60, "Height:"),
        entry(109, 324, 264, 60),
        check(2029, 16, 298, "Show the selected control"),
        check(2040, 300, 298, "Store pictures"),
        check(2044, 480, 298, "No mouse limit"),
        text("storeLabel", 16, 328, 180, "Store in:"),
        radios(2055, 200, 330, ["Patch", "Bank"]),
        text("sensLabel", 16, 360, 180, "Mouse sensitivity:"),
        combo(2058, 200, 360, 90),
        check(2045, 300, 364, "Left-hand touch"),
        check(2046, 440, 364, "Touch screen"),
        text("lockLabel", 16, 396, 180, "Lock to mouse:"),
        combo(2024, 200, 396, 180),
        button(110, 400, 396, 184, "Font..."),
        check(2047, 16, 432, "Invert the scroll wheel"),
    ])
    # Bank window.
    dialog(18, "Bank", W, 330, [
        text("dndLabel", 16, 12, 200, "Drag and drop:"),
        radios(113, 220, 14, ["Copy", "Swap", "Insert"]),
        text("dndExtLabel", 16, 44, 200, "From other windows:"),
        radios(118, 220, 46, ["Copy", "Ask"]),
        check(106, 16, 80, "Audition the chosen patch"),
        text("auditionLabel", 16, 108, 200, "Audition with:"),
        radios(102, 220, 110, ["Tones", "Sequence", "None"]),
        check(104, 16, 144, "Keep backups"),
        check(105, 16, 172, "Respond to patch changes"),
        check(2028, 16, 200, "Show parent/child relationships"),
        check(2030, 16, 228, "Edit patches by patch number"),
        check(2031, 16, 256, "Save the current patch's edits"),
        check(2032, 16, 284, "Split in sets"),
    ])
    # Set.
    dialog(26, "Set", W, 210, [
        check(2098, 16, 16, "Synchronised editing"),
        check(2111, 16, 46, "Create Pro Tools MIDI name files"),
        text(2127, 16, 76, 160, "Cubase version:"),
        combo(2060, 180, 76, 200),
        check(2099, 16, 116, "Patch-name files in a modal window"),
        check(2128, 16, 146, "Follow automation"),
    ])
    # Database (collection view mode).
    dialog(25, "Database", W, 150, radio_buttons(102, 16, 16, [
        "Patches", "Patches and banks", "Banks", "Everything"]))
    # Library.
    rows = [
        text("libLabel", 16, 12, 180, "Library audition:"), combo(113, 200, 12, 160),
        text("dbLabel", 16, 46, 180, "Collection audition:"), combo(116, 200, 46, 160),
        text("zoneLabel", 16, 80, 180, "Zone audition:"), combo(117, 200, 80, 160),
        text("addLabel", 16, 114, 180, "Add to the library:"),
        radios(102, 200, 116, ["At the end", "At the selection"]),
        check(107, 16, 146, "Sort when adding"),
        text("mixLabel", 16, 178, 120, "Mix:"), entry(2045, 140, 178, 70),
        text("blendLabel", 230, 178, 70, "Blend:"), entry(2046, 300, 178, 70),
        text("morphLabel", 390, 178, 70, "Morph:"), entry(2047, 460, 178, 70),
        text("columnsLabel", 16, 214, 300, "Column titles:"),
    ]
    for n in range(8):
        rows.append(entry(2048 + n, 16 + (n % 4) * 142, 242 + (n // 4) * 36, 134))
    dialog(24, "Library", W, 330, rows)
    # Name servers.
    dialog(2004, "Name Server", W, 360, [
        check(2032, 16, 12, "Write Sonar/Cakewalk instrument definitions"),
        listbox(2031, 16, 40, 440, 110),
        button(110, 472, 40, 112, "Add..."),
        button(114, 472, 76, 112, "Delete"),
        check(2033, 16, 170, "Write Cubase scripts"),
        listbox(2034, 16, 198, 440, 110),
        button(111, 472, 198, 112, "Add..."),
        button(112, 472, 234, 112, "Delete"),
    ])
    dialog(2005, "XML Name Server", W, 260, [
        check(2034, 16, 12, "Write XML name lists"),
        listbox(2035, 16, 40, 440, 200),
        button(2036, 472, 40, 112, "Add..."),
        button(2037, 472, 76, 112, "Delete"),
    ])
    dialog(2009, "VST Paths", W, 330, [
        text("vstLabel", 16, 12, 300, "VST plug-in folders:"),
        listbox(2051, 16, 40, 440, 120),
        button(2052, 472, 40, 112, "Add..."),
        button(2053, 472, 76, 112, "Delete"),
        text(2082, 16, 170, 300, "VST3 plug-in folders:"),
        listbox(2054, 16, 198, 440, 110),
        button(2055, 472, 198, 112, "Add..."),
        button(2056, 472, 234, 112, "Delete"),
    ])
    plugins = [text("registerLabel", 300, 12, 120, "Register"),
               text("unregisterLabel", 440, 12, 120, "Unregister")]
    for n, (kind, reg, unreg) in enumerate([("Audio Unit", 2041, 2044), ("VST", 2040, 2043),
                                            ("RTAS", 2042, 2045), ("VST3", 2046, 2047),
                                            ("AAX", 2096, 2097), ("Standalone", 2048, 2049)]):
        y = 44 + n * 32
        plugins += [text("kind%d" % n, 16, y, 260, kind), check(reg, 300, y + 4, ""),
                    check(unreg, 440, y + 4, "")]
    dialog(2010, "Plug-ins", W, 250, plugins)
    # Studio.
    dialog(22, "Studio", W, 470, [
        radios(102, 16, 12, ["Update manually", "Update automatically"]),
        control("GtkLabel", 101, 400, 12, 10, 10, ""),
        check(105, 16, 44, "Group instruments automatically"),
        check(109, 300, 44, "Older style of driver lists"),
        text(2082, 16, 76, 220, "Patch bay time-out:"),
        combo(106, 240, 76, 90),
        check(107, 16, 112, "Revert the patch bay to"),
        combo(108, 240, 108, 90),
        check(2038, 16, 146, "Auto-configure instruments"),
        check(2039, 300, 146, "Add ROM banks"),
        check(2046, 16, 176, "Choose patches in a pop-up"),
        combo(2040, 16, 208, 568),
        combo(2041, 16, 244, 568),
        check(2042, 16, 284, "Find the instrument when the program starts"),
        text(2121, 16, 316, 220, "Hide the studio:"),
        combo(2043, 240, 316, 240),
        check(2044, 16, 352, "Receive bulk dumps sent from the instrument"),
        check(2120, 16, 382, "Create VST parameter files"),
    ])
    # MIDI.
    dialog(23, "MIDI", W, 360, [
        text("echoLabel", 16, 12, 160, "MIDI echo:"),
        radios(102, 180, 14, ["Off", "To the instrument", "To all"]),
        check(2040, 16, 44, "Include real-time events"),
        text("delayLabel", 16, 76, 160, "Delay (ms):"), entry(107, 180, 76, 80),
        text("delayMidiLabel", 280, 76, 160, "MIDI delay (ms):"), entry(108, 444, 76, 80),
        text("slowLabel", 16, 112, 160, "Slow MIDI (ms):"), entry(109, 180, 112, 80),
        text("channelLabel", 16, 148, 160, "MIDI channel:"), combo(110, 180, 148, 90),
        text("inLabel", 16, 184, 160, "MIDI IN port:"), combo(111, 180, 184, 404),
        text("outLabel", 16, 220, 160, "MIDI OUT port:"), combo(112, 180, 220, 404),
        check(2103, 16, 260, "Patch bay"),
        check(2041, 16, 290, "MIDI thru, local off"),
    ])
    # Tones.
    dialog(13, "Tones", W, 230, [
        text("countLabel", 16, 12, 200, "Number of tones:"), combo(101, 220, 12, 90),
        text("lengthLabel", 16, 48, 200, "Tone length:"), combo(102, 220, 48, 90),
        text("toneLabel", 16, 96, 200, "Tone:"), combo(103, 220, 96, 90),
        text("noteLabel", 16, 132, 200, "Note:"), combo(104, 220, 132, 140),
        text("velocityLabel", 16, 168, 200, "Velocity:"), combo(105, 220, 168, 90),
    ])
    # Miscellaneous.
    rows = radio_buttons(102, 420, 12, ["Top left", "Top right", "Bottom left", "Bottom right",
                                         "None"], 22)
    rows += [
        check(107, 16, 12, "Do not register file types"),
        entry(108, 16, 40, 200),
        text("backgroundLabel", 16, 80, 140, "Background:"), combo(109, 160, 80, 240),
        text("fileLabel", 16, 116, 140, "Picture file:"), entry(110, 160, 116, 424),
        check(113, 16, 156, "Save automatically"),
        check(2023, 16, 186, "Load the last set at start"),
        check(2024, 300, 186, "Application control bar"),
        text(2062, 300, 214, 200, ""),
        text(2044, 16, 216, 200, "Save every (minutes):"), entry(114, 220, 216, 70),
        text(2112, 16, 254, 200, "Remote control:"), combo(2060, 220, 254, 160),
        text(2113, 400, 254, 180, ""),
        entry(112, 16, 290, 300), entry(115, 16, 322, 300), entry(116, 16, 354, 300),
        button(121, 330, 290, 80, "Choose"), button(122, 330, 322, 80, "Choose"),
        button(123, 330, 354, 80, "Choose"), button(124, 420, 290, 80, "Reset"),
        button(125, 420, 322, 80, "Reset"), button(126, 420, 354, 80, "Reset"),
        check(2122, 16, 390, "Close plug-in windows automatically"),
    ]
    dialog(21, "Miscellaneous", W, 300, rows)
    # MIDI port selection.
    dialog(2014, "MIDI Ports", W, 120, [
        button(110, 16, 16, 200, "MIDI IN Ports..."),
        button(114, 16, 56, 200, "MIDI OUT Ports..."),
    ])


def send_page():
    # The plug-in send object's switches.
    rows = [
        check(112, 16, 12, "Send when the song loads"),
        check(101, 16, 40, "Send when the host starts"),
        check(102, 16, 68, "Send when the host loops"),
        check(113, 16, 96, "Send when the host stops"),
        check(103, 16, 124, "Send on program change"),
        entry(105, 260, 120, 60),
        check(104, 340, 124, "Pass the program change"),
        check(109, 16, 152, "Program change n sends element n"),
        check(111, 300, 152, "Program change n selects element n"),
        check(106, 16, 180, "Send at the time"),
        entry(107, 260, 176, 100),
        combo(108, 380, 176, 140),
        check(110, 16, 208, "Bank elements"),
        check(11002, 16, 236, "Single patches"),
        check(11003, 200, 236, "Variable-size patches"),
        check(11004, 400, 236, "Banks"),
        check(11005, 16, 264, "Always send the first element"),
        check(11006, 300, 264, "Send every kind"),
        check(2040, 16, 300, "Route the host's MIDI to the editor"),
        button(121, 400, 296, 184, "Default"),
        check(2122, 16, 336, "Route the host's MIDI to the editor's port"),
        button(122, 400, 332, 184, "Default"),
        combo(114, 16, 372, 180),
        combo(115, 220, 372, 180),
        control("GtkLabel", 11001, 560, 12, 10, 10, ""),
        control("GtkLabel", 200, 570, 12, 10, 10, ""),
    ]
    dialog(2015, "Plugin", W, 420, rows)


def single_settings():
    # The single settings dialog: make and model (150), name (109, label 125), notes (110,
    # label 103), time stamp (118), ports (116, 4, 119), channels (5, 113, 121), patch (114),
    # patch-bay controller and revert value (115, 124), patch-bay switches (111, 122, 123),
    # the tag keys' places (130 to 137), the tag dialog (104), help (998), Cancel and OK.
    rows = [
        label(150, 16, 12, 420, 20, ""),
        text(125, 16, 40, 100, "Name:"), entry(109, 120, 40, 316),
        text(103, 16, 76, 100, "Notes:"), entry(110, 120, 76, 316),
        label(118, 16, 112, 420, 20, ""),
        text("inLabel", 16, 140, 100, "MIDI IN:"), combo(116, 120, 140, 316),
        text("outLabel", 16, 176, 100, "MIDI OUT:"), combo(4, 120, 176, 316),
        text("sysexLabel", 16, 212, 100, "SysEx ch.:"), combo(5, 120, 212, 90),
        text("channelLabel", 226, 212, 100, "MIDI ch.:"), combo(113, 330, 212, 106),
        text("patchLabel", 16, 248, 100, "Patch:"), combo(114, 120, 248, 90),
        check(111, 16, 288, "Patch bay"),
        check(122, 140, 288, "Manual"),
        check(123, 260, 288, "Revert"),
        text("bayPortLabel", 16, 320, 100, "Bay port:"), combo(119, 120, 320, 316),
        text("bayChannelLabel", 16, 356, 100, "Bay ch.:"), combo(121, 120, 356, 90),
        text("bayCtlLabel", 226, 356, 100, "Controller:"), combo(115, 330, 356, 106),
        text("revertLabel", 16, 392, 100, "Revert to:"), combo(124, 120, 392, 90),
        text("keysLabel", 460, 12, 160, "Tag keys:"),
    ]
    for n in range(8):
        rows.append(control("GtkLabel", 130 + n, 460, 40 + n * 26, 160, 18, ""))
    rows += [button(104, 460, 256, 160, "Tags..."),
             button(998, 16, 440, 90, "Help"),
             button(2, 412, 440, 100, "Cancel"),
             button(1, 520, 440, 100, "OK")]
    dialog(11, "Settings", 636, 484, rows)
    # The settings picture dialog: its child window takes the picture's size.
    dialog(2003, "Settings", 100, 100, [])


def settings_picture():
    """The settings picture (96 by 96): three sliders on a grey panel with a dark border."""
    knobs = {0: 30, 1: 62, 2: 44}

    def pixel(x, y):
        if x < 2 or y < 2 or x > 93 or y > 93:
            return (60, 64, 72)
        for n, knob in knobs.items():
            track = 20 + n * 28
            if abs(y - track) <= 1 and 14 <= x <= 82:
                return (110, 116, 128)
            if abs(y - track) <= 6 and abs(x - knob) <= 4:
                return (46, 112, 196)
        return (224, 226, 230)

    write_png(os.path.join(RES, "VTBmp", "ButtonBars", "Basics", "Settings.png"), 96, 96, pixel)


def main():
    settings_picture()
    pages()
    send_page()
    single_settings()


if __name__ == "__main__":
    main()
