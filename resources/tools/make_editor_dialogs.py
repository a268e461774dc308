#!/usr/bin/env python3
"""Writes the patch editor's small dialogs ("DLG_<n>.ui"): each control is found by its number."""
from make_dialogs import control, dialog, label


def button(ident, x, y, text, w=100):
    return control("GtkButton", ident, x, y, w, 28, text)


def entry(ident, x, y, w):
    # A field is as wide as asked, not the toolkit's default width.
    return control("GtkEntry", ident, x, y, w, 28, extra='<property name="width-chars">1</property>')


def check(ident, x, y, text):
    return control("GtkCheckButton", ident, x, y, 0, 0, text)


def combo(ident, x, y, w):
    return control("GtkComboBoxText", ident, x, y, w, 28)


def listbox(ident, x, y, w, h):
    view = ('\n          <child><object class="GtkTreeView" id="%s-view"><property name="visible">True</property>'
            '<property name="headers-visible">False</property></object></child>\n        ' % ident)
    return ('        <child><object class="GtkScrolledWindow" id="%s"><property name="visible">True</property>'
            '<property name="width-request">%d</property><property name="height-request">%d</property>'
            '<property name="shadow-type">in</property>%s</object>\n'
            '          <packing><property name="x">%d</property><property name="y">%d</property></packing></child>'
            % (ident, w, h, view, x, y))


def textview(ident, x, y, w, h, mono=False):
    extra = '<property name="monospace">True</property>' if mono else ''
    return ('        <child><object class="GtkScrolledWindow" id="%s-scroll"><property name="visible">True</property>'
            '<property name="width-request">%d</property><property name="height-request">%d</property>'
            '<property name="shadow-type">in</property>\n'
            '          <child><object class="GtkTextView" id="%s"><property name="visible">True</property>'
            '<property name="wrap-mode">none</property>%s</object></child>\n        </object>\n'
            '          <packing><property name="x">%d</property><property name="y">%d</property></packing></child>'
            % (ident, w, h, ident, extra, x, y))


def ok_cancel(width, y):
    return [button(2, width - 224, y, "Cancel"), button(1, width - 116, y, "OK")]


def radios(ident, x, y, labels):
    buttons = []
    for i, text in enumerate(labels):
        group = '<property name="group">%s.0</property>' % ident if i else '<property name="active">True</property>'
        buttons.append('          <child><object class="GtkRadioButton" id="%s.%d"><property name="visible">True</property>'
                       '<property name="label">%s</property>%s</object></child>' % (ident, i, text, group))
    return ('        <child><object class="GtkBox" id="%s"><property name="visible">True</property>'
            '<property name="orientation">horizontal</property><property name="spacing">10</property>\n%s\n        </object>\n'
            '          <packing><property name="x">%d</property><property name="y">%d</property></packing></child>'
            % (ident, "\n".join(buttons), x, y))


def main():
    # VTSaveParameterList: list name 101.
    dialog(11986, "Save Parameter List", 340, 120, [
        label("label", 16, 16, 308, 20, "Name of the parameter list:"),
        entry(101, 16, 40, 308),
    ] + ok_cancel(340, 80))
    # VTGetJumpName: mark name 101.
    dialog(11985, "Jump Mark Name", 340, 120, [
        label("label", 16, 16, 308, 20, "Name of the jump mark:"),
        entry(101, 16, 40, 308),
    ] + ok_cancel(340, 80))
    # BankSaveDlg: texts 12165 and 12174, bank 12171 (caption 12198), patches 12166,
    # Collection 2058, Library 2059, OK 1, Cancel 2, third choice 3.
    dialog(12036, "Store Patch", 480, 430, [
        label(12165, 16, 12, 448, 40, ""),
        label(12174, 16, 54, 448, 40, ""),
        label(12198, 16, 104, 80, 28, "Bank:"),
        combo(12171, 100, 100, 364),
        listbox(12166, 16, 138, 448, 230),
        button(2058, 16, 384, "Collection", 96),
        button(2059, 120, 384, "Library", 80),
        button(3, 208, 384, "Discard Edits", 120),
        button(2, 256, 384, "Cancel", 100),
        button(1, 364, 384, "Store"),
    ])
    # MessageBoxExt: text lines 12180 to 12182; buttons 12183, 12184, 3 and 4.
    dialog(12041, "", 440, 170, [
        label(12180, 16, 12, 408, 36, ""),
        label(12181, 16, 50, 408, 36, ""),
        label(12182, 16, 88, 408, 36, ""),
        button(4, 16, 130, "", 96),
        button(3, 120, 130, "", 96),
        button(12184, 224, 130, "", 96),
        button(12183, 328, 130, "", 96),
    ])
    # ApplyMacroDlg: Activate 12147/109, Retrieve 12144/105, Store 12146/108, Transmit 12145/101;
    # Default W 12148/12151, Y 12149/12152, Z 12150/12153; remember 12215.
    rows = []
    for i, (box, text, name) in enumerate([(12147, 109, "Activate"), (12144, 105, "Retrieve"),
                                           (12146, 108, "Store"), (12145, 101, "Transmit")]):
        rows += [check(box, 16, 16 + 34 * i, name), entry(text, 120, 12 + 34 * i, 404)]
    for i, (box, number, name) in enumerate([(12148, 12151, "Default W"), (12149, 12152, "Default Y"),
                                             (12150, 12153, "Default Z")]):
        rows += [check(box, 16 + 176 * i, 158, name), entry(number, 110 + 176 * i, 154, 70)]
    dialog(12031, "Apply Macro", 540, 240, rows + [
        check(12215, 16, 204, "Remember these settings"),
    ] + ok_cancel(540, 198))
    # MacrosDlg: macros 102, text 103, Find 108, Replace 109, Replace All 110, Help 998.
    dialog(12002, "Editor Macros", 640, 420, [
        listbox(102, 16, 16, 150, 348),
        textview(103, 180, 16, 444, 348, True),
        button(108, 16, 380, "Find", 80),
        button(109, 104, 380, "Replace", 80),
        button(110, 192, 380, "Replace All", 100),
        button(998, 300, 380, "Help", 80),
    ] + ok_cancel(640, 380))
    # VTEditMacroDlg: text 21000, heading 21001; Upper 21025, Lower 21026, Title 21027,
    # Browse 21028; generator: prefix 21030, first 21031, last 103, suffix 104, Generate 21032;
    # Macro Commands 21033.
    dialog(21000, "Edit Text", 640, 480, [
        label(21001, 16, 12, 608, 20, ""),
        textview(21000, 16, 36, 608, 300, True),
        button(21026, 16, 346, "Lower", 80),
        button(21025, 104, 346, "Upper", 80),
        button(21027, 192, 346, "Title", 80),
        button(21028, 280, 346, "Browse...", 90),
        button(21033, 378, 346, "Macro Commands...", 150),
        label("prefixLabel", 16, 390, 50, 20, "Prefix"),
        entry(21030, 16, 408, 110),
        label("firstLabel", 134, 390, 50, 20, "First"),
        entry(21031, 134, 408, 60),
        label("lastLabel", 202, 390, 50, 20, "Last"),
        entry(103, 202, 408, 60),
        label("suffixLabel", 270, 390, 50, 20, "Suffix"),
        entry(104, 270, 408, 110),
        button(21032, 388, 408, "Generate", 90),
    ] + ok_cancel(640, 444))
    # VTEditUndo: states 12160, Audition 108.
    dialog(12034, "Undo History", 380, 360, [
        label("label", 16, 12, 348, 20, "Choose the state to go back to:"),
        listbox(12160, 16, 36, 348, 270),
        button(108, 16, 318, "Audition"),
    ] + ok_cancel(380, 318))
    # GetNumber: message 12132, number 12015.
    dialog(12009, "Enter a Number", 380, 140, [
        label(12132, 16, 12, 348, 40, "Enter a number"),
        entry(12015, 16, 56, 120),
    ] + ok_cancel(380, 100))
    # VTGetNewValue: value 12163, lowest 12162, highest 12164.
    dialog(12035, "", 300, 130, [
        label("lowLabel", 16, 12, 60, 20, "Lowest:"),
        label(12162, 80, 12, 204, 20, ""),
        label("highLabel", 16, 34, 60, 20, "Highest:"),
        label(12164, 80, 34, 204, 20, ""),
        entry(12163, 16, 58, 268),
    ] + ok_cancel(300, 94))
    # VTLayerList: layers 12004.
    dialog(12030, "Layers in Use", 240, 360, [
        listbox(12004, 16, 16, 208, 288),
    ] + [button(1, 124, 318, "OK")])
    # VTParameterList: lists 101, Help 998.
    dialog(11987, "Select Parameter List", 340, 340, [
        listbox(101, 16, 16, 308, 260),
        button(998, 16, 292, "Help", 80),
    ] + ok_cancel(340, 292))
    # VTPasteOverride: layer 12142/12143, keep ids 12161, offset layer 12144/12188.
    dialog(12029, "Paste Override", 400, 190, [
        check(12142, 16, 18, "Override layer with"),
        entry(12143, 240, 14, 100),
        check(12144, 16, 56, "Offset layer by"),
        entry(12188, 240, 52, 100),
        check(12161, 16, 94, "Maintain current IDs"),
    ] + ok_cancel(400, 148))
    # BitmapsDlg: names 101, index 12139, add text 105, Add 106, Browse 108, Duplicate 118,
    # Delete 102, Up 103, Down 104, target 12179, Move To 119, Help 998.
    dialog(12001, "Template Bitmaps", 520, 440, [
        listbox(101, 16, 16, 300, 340),
        label("indexLabel", 332, 20, 60, 20, "Index:"),
        entry(12139, 396, 16, 108),
        button(103, 332, 56, "Up", 84),
        button(104, 420, 56, "Down", 84),
        button(118, 332, 92, "Duplicate", 172),
        button(102, 332, 128, "Delete", 172),
        label("toLabel", 332, 172, 60, 20, "Move to:"),
        entry(12179, 396, 168, 50),
        button(119, 454, 168, "Go", 50),
        button(108, 332, 212, "Browse...", 172),
        button(998, 332, 248, "Help", 172),
        entry(105, 16, 364, 300),
        button(106, 332, 364, "Add Name", 172),
    ] + ok_cancel(520, 400))
    # TmpltGlobalParmsDlg: see the class for the ids.
    dialog(12011, "Template Global Parameters", 560, 470, [
        label("numberLabel", 16, 20, 120, 20, "Number:"),
        entry(12076, 140, 16, 100),
        check(12075, 260, 20, "Custom skin"),
        label("macroLabel", 16, 54, 200, 20, "Init macro:"),
        textview(12077, 16, 76, 528, 110, True),
        check(12135, 16, 200, "No scrolling"),
        check(12136, 200, 200, "Option A"),
        label("optionNumberLabel", 350, 200, 120, 20, "Option number:"),
        entry(12164, 474, 196, 70),
        check(12142, 16, 232, "No selection frame"),
        check(12143, 200, 232, "Option B"),
        check(12144, 350, 232, "Option C"),
        combo(12145, 350, 262, 194),
        check(12146, 16, 264, "Option D"),
        label("valuesLabel", 16, 300, 110, 20, "Option values:"),
        entry(12165, 130, 296, 60),
        entry(12166, 198, 296, 60),
        entry(12167, 266, 296, 100),
        entry(12168, 374, 296, 100),
        label("orderLabel", 16, 340, 200, 20, "Control order by layer:"),
        combo(12214, 220, 336, 180),
        label("styleLabel", 16, 376, 200, 20, "Skin style:"),
        combo(12215, 220, 372, 180),
        button(998, 16, 426, "Help", 80),
    ] + ok_cancel(560, 426))
    # VTGetSkinName: name 101.
    dialog(11977, "Skin Name", 340, 120, [
        label("label", 16, 16, 308, 20, "Name of the skin:"),
        entry(101, 16, 40, 308),
    ] + ok_cancel(340, 80))
    # VTClrDlg: choose 101-116, swatches 117-132, names 133-148, Help 998.
    rows = []
    for i in range(16):
        x = 16 + (i // 8) * 330
        y = 16 + (i % 8) * 36
        rows += [button(101 + i, x, y, "Colour %d" % i, 90), button(117 + i, x + 96, y, "", 90),
                 entry(133 + i, x + 192, y, 120)]
    dialog(11993, "Colour Table", 676, 360, rows + [button(998, 16, 316, "Help", 80)] + ok_cancel(676, 316))
    # VTSkinsDlg: see the class for the ids.
    c = [listbox(117, 16, 16, 190, 250)]
    for i in range(16):
        x = 220 + (i // 8) * 300
        y = 16 + (i % 8) * 32
        c += [entry(101 + i, x, y, 200), check(12099 + i, x + 208, y + 4, "Tiled")]
    y = 280
    c += [label("envLabel", 16, y + 4, 110, 20, "Envelope:"), radios(119, 130, y, ["Lines", "Filled", "Bitmap"]),
          label("tbLabel", 430, y + 4, 140, 20, "Text background:"), radios(125, 570, y, ["Bitmap", "Colour", "None"])]
    y += 32
    c += [label("textLabel", 16, y + 4, 110, 20, "Text:"), radios(139, 130, y, ["Plain", "Shadow", "Outline"]),
          label("borderLabel", 430, y + 4, 140, 20, "Border:"), radios(122, 570, y, ["None", "Line", "3D"])]
    y += 36
    c += [check(136, 16, y + 4, "Background bitmap"),
          label("tbbLabel", 200, y + 4, 110, 20, "Text back:"), entry(128, 290, y, 180), button(129, 476, y, "Browse...", 90),
          label("bgLabel", 580, y + 4, 90, 20, "Background:"), entry(137, 672, y, 152)]
    y += 36
    names = ["V slider", "V knob", "V upper", "H left", "H knob", "H right"]
    for i, ident in enumerate([144, 154, 155, 156, 157, 158]):
        x = 16 + (i % 3) * 270
        yy = y + (i // 3) * 32
        c += [label("sl%d" % i, x, yy + 4, 70, 20, names[i]), entry(ident, x + 72, yy, 180)]
    y += 64
    c += [label("onLabel", 16, y + 4, 70, 20, "Toggle on"), entry(145, 88, y, 180),
          label("offLabel", 286, y + 4, 70, 20, "Toggle off"), entry(161, 358, y, 180)]
    for i in range(4):
        c.append(check(12131 + i, 560 + (i % 2) * 130, y + 4 + (i // 2) * 24 - 12, "Style %d" % (i + 1)))
    y += 40
    for i in range(16):
        c.append(label(12115 + i, 16 + (i % 8) * 102, y + (i // 8) * 20, 98, 18, ""))
    y += 48
    fonts = [(146, "Font"), (159, "Title 1"), (160, "Title 2"), (162, "Custom 1"), (163, "Custom 2"),
             (164, "Custom 3"), (165, "Custom 4"), (166, "Custom 5")]
    for i, (ident, text) in enumerate(fonts):
        c.append(button(ident, 16 + i * 102, y, text, 96))
    y += 36
    c += [button(133, 16, y, "Text Colour", 120), button(142, 144, y, "Edit Colour", 120),
          button(134, 272, y, "Text Back Colour", 140), button(12078, 420, y, "Background Colour", 150),
          button(147, 578, y, "Colour Table...", 120),
          # 126 has no action: kept, never shown.
          control("GtkButton", 126, 706, y, 110, 28, "", '<property name="visible">False</property>'),
          
          check(12170, 16, y + 36, "Edit the Mac fonts")]
    y += 70
    c += [label("skinLabel", 16, y + 4, 50, 20, "Skin:"), combo(138, 68, y, 220),
          button(140, 296, y, "Save...", 80), button(141, 382, y, "Delete", 80),
          button(153, 468, y, "Restore", 80), button(130, 554, y, "Apply", 80), button(998, 640, y, "Help", 80)]
    y += 44
    dialog(11988, "Skins", 840, y + 44, c + ok_cancel(840, y))


if __name__ == "__main__":
    main()
