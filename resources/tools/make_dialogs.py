#!/usr/bin/env python3
"""Writes the small shared dialogs ("DLG_<n>.ui"): each a window whose fixed layout holds the
numbered controls the program exchanges data with (a control's id is its number)."""
import os
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)


def control(kind, ident, x, y, w, h, label=None, extra=""):
    props = '<property name="visible">True</property>'
    if label is not None:
        props += '<property name="label">%s</property>' % escape(label)
    if w:
        props += '<property name="width-request">%d</property><property name="height-request">%d</property>' % (w, h)
    props += extra
    return ('        <child><object class="%s" id="%s">%s</object>\n'
            '          <packing><property name="x">%d</property><property name="y">%d</property></packing></child>'
            % (kind, ident, props, x, y))


def label(ident, x, y, w, h, text):
    wrap = ('<property name="wrap">True</property><property name="xalign">0</property>'
            '<property name="yalign">0</property>')
    return control("GtkLabel", ident, x, y, w, h, text, wrap)


def dialog(number, title, width, height, controls):
    text = ['<?xml version="1.0" encoding="UTF-8"?>', "<interface>",
            '  <object class="GtkWindow" id="dialog">',
            '    <property name="title">%s</property>' % escape(title),
            '    <property name="default-width">%d</property>' % width,
            '    <property name="default-height">%d</property>' % height,
            '    <child><object class="GtkFixed" id="layout">',
            '      <property name="visible">True</property>']
    text += controls
    text += ["    </object></child>", "  </object>", "</interface>", ""]
    with open(os.path.join(RES, "DLG_%d.ui" % number), "w") as f:
        f.write("\n".join(text))


def page(number, title, width, height, controls):
    """A property page: the sheet's tab shows its layout's id, so the layout takes the title."""
    dialog(number, title, width, height, controls)
    path = os.path.join(RES, "DLG_%d.ui" % number)
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace('<object class="GtkFixed" id="layout">',
                             '<object class="GtkFixed" id="%s">' % escape(title), 1))


def check(ident, x, y, caption):
    return control("GtkCheckButton", ident, x, y, 0, 0, caption)


def combo(ident, x, y, w):
    return control("GtkComboBoxText", ident, x, y, w, 28)


def entry(ident, x, y, w):
    # A narrow natural width, so the field keeps the width asked for.
    return control("GtkEntry", ident, x, y, w, 28, None, '<property name="width-chars">1</property>')


def text(ident, x, y, w, caption):
    return control("GtkLabel", ident, x, y, w, 28, caption, '<property name="xalign">0</property>')


def hidden(kind, ident, x, y):
    """A control a page binds but does not show."""
    return control(kind, ident, x, y, 0, 0, None).replace(
        '<property name="visible">True</property>', '<property name="visible">False</property>', 1)


def send_object_pages():
    """The settings pages of the send objects: general (202), patch (203), bank (204), set (205)
    and library (206)."""
    from make_bank_dialogs import listbox
    W = 560
    page(202, "General", W, 330, [
        text("sizeLabel", 16, 12, 150, "Window size:"), entry(101, 170, 12, 70), entry(102, 250, 12, 70),
        check(103, 340, 14, "Disabled"),
        text("pageLabel", 16, 48, 150, "Settings page size:"), combo(106, 170, 48, 150),
        check(115, 16, 90, "Override the channels and ports"),
        text("sysexLabel", 16, 124, 150, "SysEx channel:"), combo(116, 170, 124, 90),
        text("channelLabel", 280, 124, 110, "MIDI channel:"), combo(117, 400, 124, 90),
        text(111, 16, 160, 150, "MIDI IN port:"), combo(118, 170, 160, 320),
        text(110, 16, 196, 150, "MIDI OUT port:"), combo(119, 170, 196, 320),
        text(213, 16, 240, 150, "MIDI ports:"),
        control("GtkButton", 108, 170, 240, 150, 28, "MIDI IN Ports..."),
        control("GtkButton", 109, 340, 240, 150, 28, "MIDI OUT Ports..."),
        text(11001, 16, 282, 150, "Program settings:"),
        control("GtkButton", 11000, 170, 282, 150, 28, "Preferences..."),
        hidden("GtkComboBoxText", 113, 500, 12),
        listbox(112, 500, 48, 10, 10).replace('<property name="visible">True</property>',
                                              '<property name="visible">False</property>', 1),
    ])
    common = [
        ("load", "Send when the song loads"), ("start", "Send when the host starts"),
        ("loop", "Send when the host loops"), ("stop", "Send when the host stops"),
    ]

    def events(ids, y=12):
        return [check(ident, 16, y + 28 * n, caption) for n, (ident, (_, caption)) in enumerate(zip(ids, common))]

    def timed(atTime, timeText, channel, y):
        return [check(atTime, 16, y + 2, "Send at the time"), entry(timeText, 200, y, 100),
                text("channelLabel", 320, y, 80, "Channel:"), combo(channel, 400, y, 140)]

    page(203, "Patch", W, 300, events([111, 101, 102, 112]) + [
        check(103, 16, 128, "Send on program change"), entry(105, 260, 124, 60),
        check(104, 340, 128, "Consume the program change"),
        check(106, 16, 160, "Pass controllers on"), check(107, 260, 160, "Consume controllers"),
    ] + timed(108, 109, 110, 196))
    page(204, "Bank", W, 300, events([111, 101, 102, 112]) + [
        check(103, 16, 128, "Send the bank on program change"), entry(105, 300, 124, 60),
        check(104, 380, 128, "Consume it"),
        check(106, 16, 160, "Bank select"), check(107, 200, 160, "Send the bank's patch"),
    ] + timed(108, 109, 110, 196))
    # The program-change rows last: the single-instrument editor hides them.
    page(205, "Set", W, 330, events([112, 101, 102, 113]) + [
        check(106, 16, 126, "Send at the time"), entry(107, 200, 124, 100),
        check(11002, 16, 160, "Single patches"), check(11003, 160, 160, "Variable-size patches"),
        check(11004, 360, 160, "Banks"), check(11005, 16, 188, "Always send the first component"),
        check(103, 16, 226, "Send the set on program change"), entry(105, 300, 222, 60),
        check(104, 380, 226, "Pass it on"),
        check(109, 16, 254, "Program change n sends component n"),
        check(111, 300, 254, "Only choose it"),
        check(110, 16, 282, "Within a bank"), combo(108, 400, 280, 140),
        text(11001, 16, 306, 140, ""),
    ])
    names = [(115, 117, "Send when the song loads"), (101, 110, "Send when the host starts"),
             (102, 111, "Send when the host loops"), (116, 118, "Send when the host stops"),
             (106, 114, "Send at the time")]
    rows = []
    for n, (flag, name, caption) in enumerate(names):
        rows += [check(flag, 16, 14 + 32 * n, caption), entry(name, 250, 12 + 32 * n, 170)]
    page(206, "Library", W, 470, rows + [
        entry(107, 430, 140, 110),
        check(103, 16, 178, "Send on program change"), entry(105, 250, 176, 170),
        check(104, 430, 178, "Consume it"),
        text("channelLabel", 16, 212, 150, "Channel:"), combo(108, 250, 212, 170),
        listbox(112, 16, 250, 404, 200),
        control("GtkButton", 119, 430, 250, 110, 28, "Add"),
        control("GtkButton", 120, 430, 286, 110, 28, "Clear"),
    ])


def main():
    # MessageBoxWithOptionYesNo: message 2059, option 2040, yes 1, no 3, cancel 2.
    # Room for a question of seven lines, as the set's "no SysEx" question has.
    dialog(2011, "Tonevault", 460, 236, [
        label(2059, 16, 16, 428, 140, ""),
        control("GtkCheckButton", 2040, 16, 164, 0, 0, "Do not ask again"),
        control("GtkButton", 2, 16, 194, 100, 28, "Cancel"),
        control("GtkButton", 3, 236, 194, 100, 28, "No"),
        control("GtkButton", 1, 344, 194, 100, 28, "Yes"),
    ])
    # VerifySave: text 2099, save 4, discard 3, cancel 2.
    dialog(2013, "Save", 420, 130, [
        label(2099, 16, 16, 388, 60, ""),
        control("GtkButton", 3, 16, 88, 110, 28, "Don't Save"),
        control("GtkButton", 2, 186, 88, 100, 28, "Cancel"),
        control("GtkButton", 4, 294, 88, 110, 28, "Save"),
    ])
    # VTDuplicateDlg: progress bar 2012 and cancel 2.
    dialog(16, "Working", 340, 90, [
        control("GtkProgressBar", 2012, 16, 20, 308, 16),
        control("GtkButton", 2, 224, 48, 100, 28, "Cancel"),
    ])
    # VTProgressDlg: message 101.
    dialog(3, "Please Wait", 340, 70, [
        label(101, 16, 16, 308, 40, ""),
    ])
    # VTEditStringDlg: text 101, OK 1, cancel 2.
    dialog(27000, "Enter Text", 340, 100, [
        control("GtkEntry", 101, 16, 16, 308, 28),
        control("GtkButton", 2, 116, 60, 100, 28, "Cancel"),
        control("GtkButton", 1, 224, 60, 100, 28, "OK"),
    ])
    # PchSelectorDlg: prompt 2047, number 112, OK 1, cancel 2.
    dialog(2007, "Patch Number", 300, 110, [
        label(2047, 16, 16, 268, 20, "Patch number:"),
        control("GtkEntry", 112, 16, 40, 120, 28),
        control("GtkButton", 2, 76, 72, 100, 28, "Cancel"),
        control("GtkButton", 1, 184, 72, 100, 28, "OK"),
    ])
    send_object_pages()


if __name__ == "__main__":
    main()
