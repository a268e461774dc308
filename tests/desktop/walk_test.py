#!/usr/bin/env python3
"""A musician's walk through the real program, as a user does it: under a window manager
(openbox) on an X server of the test's own, a home folder whose name has a space and letters
outside ASCII, and the demo instrument ("Demo Synth") on the test command's JACK server as a
program of its own (tv_emulator) that the walk switches off and on.

First start with the ports chosen in the program's own dialogs (Enter presses their OK), receive
the bank, the instrument switched off between the request and its reply (the bank stays as it
was and a box says so), the instrument back (the IN port opens again by itself and receive
works), a patch into the editor, one knob turned (one message for each value, seen by the
instrument), Save Set As into a folder "Sätze 1", Ctrl+Q, the second start (the set is back),
the bank sent back; then every menu opened and every enabled command run once and dismissed
with Escape: none is silent (a window or a box shows, or the screen, the instrument or a file
tells that it did something) and the program stays alive.

Then on the same user's path: the picture toggle "Osc Sync Button" clicked twice (one message
each, the value switched); the MIDI monitor that showed the traffic leaves the program idle
(nothing painted, the main thread asleep); the collection kept from an earlier session, two
patches stored in it, its quick menu on a right click and Shift+F10, an entry found by name
and one by tag, the set saved before loaded into it, its properties and the set's MIDI Name
Document exported; a later start for four bad files, each told by name; the Nautilus set
handed over by a later start and given up for the saved set handed over again; the knob
turned, and Ctrl+Q asks about the edit and Save keeps it.

A GTK module in the program (GTK_MODULES, TV_WALK_PROBE) says where the menus' items and the
dialogs' controls are, and how many times the program painted; every click and key goes
through the X server. A picture of each step goes to $TV_TEST_OUTPUT/walk.

Arguments: the program, tv_emulator, the probe module, the Nautilus set, the collection kept
from before."""
import ctypes
import os
import queue
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

from xsession import (XConnection, end_with_this_test, missing_needs, program_env, report,
                      start_x_server, stop_x_server, test_output, wait_until)

PROGRAM_NAME = "Tonevault"
BANK_REQUEST = "F0 7D 00 13 F7"
BANK_DUMP = "F0 7D 00 12"
PARAMETER = "F0 7D 00 14"
# The knob of the demo program's panel: its parameter, and its place in the editor.
KNOB_PARAMETER = 12
PROGRAM_DUMP = "F0 7D 00 10"
# The byte of the program dump that "Osc Sync Button" switches.
SYNC_BYTE = 28
# The collection kept from an earlier session holds a patch with a tag.
KEPT_ENTRY, KEPT_TAG = "Old Strings", "Ambient"
# Idle: the seconds watched, and the main thread's wake-ups a second that are still sleep.
IDLE_SECONDS, IDLE_WAKEUPS = 3, 5
DONT_SAVE = "Don't Save"
# A standard MIDI file of one track with a note and no SysEx.
NOTES_ONLY = (b"MThd\0\0\0\x06\0\0\0\x01\0\x60" + b"MTrk\0\0\0\x0c" +
              b"\x00\x90\x3c\x40\x60\x80\x3c\x40\x00\xff\x2f\x00")
# Files handed to the program that it cannot send: the name, the bytes (None: no such file) and
# what the program must say is wrong.
BAD_FILES = [("Leer.syx", b"", "the file is empty"),
             ("Nicht da.syx", None, "there is no such file"),
             ("Ohne SysEx.mid", NOTES_ONLY, "it holds no SysEx messages"),
             ("Abgeschnitten.syx", bytes.fromhex("F07D00120102"),
              "File doesn't appear to contain valid MIDI data!")]
# Commands not run from the menus: the walk's own end comes with Ctrl+Q.
NOT_RUN = {"Quit", "Quit Tonevault", "Exit"}
# Commands that stop what is under way: with one port and nothing being sent, there is nothing
# to show.
SILENT_WHEN_IDLE = {"Cancel Transmit"}

failures = []
notes = []


def fail(text):
    failures.append(text)
    print("FAIL:", text, file=sys.stderr, flush=True)


def note(text):
    notes.append(text)
    print(text, flush=True)


# ---- the X server, its pictures and its window manager -----------------------------------------

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.c_void_p), ("get_pixel", ctypes.c_void_p),
                ("put_pixel", ctypes.c_void_p), ("sub_image", ctypes.c_void_p),
                ("add_pixel", ctypes.c_void_p)]


class Screen(XConnection):
    """Pictures of the whole screen, through Xlib."""

    def __init__(self, name):
        super().__init__(name)
        self.pictures = queue.Queue()
        self.writer = None
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]

    def window_manager_running(self):
        """Whether a window manager announced itself (_NET_SUPPORTING_WM_CHECK on the root)."""
        atom = self.x11.XInternAtom(self.display, b"_NET_SUPPORTING_WM_CHECK", False)
        kind, form = ctypes.c_ulong(), ctypes.c_int()
        count, rest, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.x11.XGetWindowProperty(self.display, self.root, atom, 0, 1, False, 0,
                                       ctypes.byref(kind), ctypes.byref(form), ctypes.byref(count),
                                       ctypes.byref(rest), ctypes.byref(data)) != 0:
            return False
        if data:
            self.x11.XFree(data)
        return count.value > 0

    def longs(self, window, name):
        """A 32-bit property of the window as a list of numbers (atoms too), or []."""
        atom = self.x11.XInternAtom(self.display, name.encode(), False)
        kind, form = ctypes.c_ulong(), ctypes.c_int()
        count, rest, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.x11.XGetWindowProperty(self.display, window, atom, 0, 64, False, 0,
                                       ctypes.byref(kind), ctypes.byref(form), ctypes.byref(count),
                                       ctypes.byref(rest), ctypes.byref(data)) != 0 or not data:
            return []
        # Xlib hands 32-bit items as longs.
        values = list((ctypes.c_ulong * count.value).from_address(data.value))
        self.x11.XFree(data)
        return values if form.value == 32 else []

    def fixed_size_but_maximizable(self, window):
        """Whether the window tells a size it keeps (WM_NORMAL_HINTS: least = largest) and the
        window manager still lets it be maximized (_NET_WM_ALLOWED_ACTIONS)."""
        hints = self.longs(window, "WM_NORMAL_HINTS")
        # flags, four unused, least width and height, largest width and height; PMinSize|PMaxSize
        if len(hints) < 9 or hints[0] & 48 != 48 or hints[5:7] != hints[7:9]:
            return False
        maximize = {self.x11.XInternAtom(self.display, name, False)
                    for name in (b"_NET_WM_ACTION_MAXIMIZE_HORZ", b"_NET_WM_ACTION_MAXIMIZE_VERT")}
        return bool(maximize & set(self.longs(window, "_NET_WM_ALLOWED_ACTIONS")))

    def grab(self, box=None):
        """The screen's pixels (or those of the box x, y, w, h) as (width, height, BGRX bytes)."""
        x, y, w, h = box if box is not None else (0, 0, 1280, 1024)
        x, y = max(0, x), max(0, y)
        w, h = max(1, min(w, 1280 - x)), max(1, min(h, 1024 - y))
        image = self.x11.XGetImage(self.display, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return (w, h, b"")
        im = image.contents
        data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
        stride = im.bytes_per_line
        rows = b"".join(data[r * stride:r * stride + w * 4] for r in range(h))
        # XDestroyImage is a macro: the image's own destroy function frees it.
        ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(XImage))(im.destroy_image)(image)
        return (w, h, rows)

    def save(self, path, box=None):
        """Grabs the picture now; it is written by a thread of its own meanwhile (flush waits
        for every one)."""
        if self.writer is None:
            self.writer = threading.Thread(target=self._write_pictures, daemon=True)
            self.writer.start()
        self.pictures.put((path,) + self.grab(box))

    def flush(self):
        if self.writer is not None:
            self.pictures.put(None)
            self.writer.join()
            self.writer = None

    def _write_pictures(self):
        while True:
            job = self.pictures.get()
            if job is None:
                return
            self._write_png(*job)

    @staticmethod
    def _write_png(path, w, h, rows):
        raw = bytearray()
        for r in range(h):
            raw.append(0)
            line = rows[r * w * 4:(r + 1) * w * 4]
            pixels = bytearray(w * 3)
            pixels[0::3] = line[2::4]
            pixels[1::3] = line[1::4]
            pixels[2::3] = line[0::4]
            raw += pixels

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(bytes(raw), 3)) + chunk(b"IEND", b""))
        with open(path + ".tmp", "wb") as f:
            f.write(png)
        os.replace(path + ".tmp", path)


class JackServerLock:
    """The lock the MIDI tests hold while they use the test command's JACK server: an abstract
    socket name, freed by the system however the holder ends."""

    def __init__(self, server):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        name = b"\0" + ("tonevault-midi-tests-" + server).encode()
        deadline = time.monotonic() + 300
        while True:
            try:
                self.socket.bind(name)
                return
            except OSError:
                if time.monotonic() > deadline:
                    raise RuntimeError("another test held the JACK server too long")
                time.sleep(0.05)

    def close(self):
        self.socket.close()


# ---- the instrument --------------------------------------------------------------------------

class Instrument:
    """tv_emulator as "Demo Synth": its lines ("ready", "got <hex>", "dropping", "gone")."""

    def __init__(self, program, env, log_path, names=None):
        command = [program, "--name", "Demo Synth"] + (["--names", names] if names else [])
        self.log = open(log_path, "a")
        self.lines = []
        self.last_line = time.monotonic()
        self.changed = threading.Condition()
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=self.log, env=env,
                                        preexec_fn=end_with_this_test, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        if not self.wait_line(lambda line: line.startswith("ready"), 15):
            raise RuntimeError("the instrument emulator did not open its ports")

    def _read(self):
        for line in self.process.stdout:
            self.log.write("emulator: " + line)
            self.log.flush()
            with self.changed:
                self.lines.append(line.strip())
                self.last_line = time.monotonic()
                self.changed.notify_all()

    def received(self, since=0):
        with self.changed:
            return [line[4:] for line in self.lines[since:] if line.startswith("got ")]

    def mark(self):
        with self.changed:
            return len(self.lines)

    def wait_line(self, match, seconds, since=0):
        deadline = time.monotonic() + seconds
        with self.changed:
            while True:
                for line in self.lines[since:]:
                    if match(line):
                        return line
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None and not self.reader.is_alive():
                    return None
                self.changed.wait(min(left, 0.2))

    def wait_quiet(self, quiet=0.4, seconds=10):
        """Waits until nothing has arrived for the quiet time (a send still going on ends):
        at once when the last line came longer ago than that."""
        deadline = time.monotonic() + seconds
        with self.changed:
            while True:
                now = time.monotonic()
                left = min(self.last_line + quiet, deadline) - now
                if left <= 0:
                    return
                self.changed.wait(left)

    def wait_received(self, prefix, seconds, since=0):
        return self.wait_line(lambda line: line.startswith("got " + prefix), seconds, since)

    def drop_next_reply(self):
        since = self.mark()
        self.process.send_signal(signal.SIGUSR1)
        return self.wait_line(lambda line: line == "dropping", 5, since) is not None

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.reader.join(timeout=5)
        self.log.close()


def connected(port):
    """The ports JACK lists as connected to that port."""
    listing = subprocess.run(["jack_lsp", "-c", port], capture_output=True, text=True).stdout
    lines = listing.splitlines()
    return [line.strip() for line in lines[1:] if line.startswith(" ")] if lines else []


# ---- the program -----------------------------------------------------------------------------

class Program:
    """The program under the walk: started, asked through the probe, driven through xdotool."""

    def __init__(self, path, env, work, errors_path):
        self.path, self.env, self.work = path, env, work
        self.probe = env["TV_WALK_PROBE"]
        self.errors = open(errors_path, "a")
        self.process = subprocess.Popen([path], stdout=subprocess.DEVNULL, stderr=self.errors,
                                        env=env, cwd=work, preexec_fn=end_with_this_test)

    def alive(self):
        return self.process.poll() is None

    def state(self, seconds=10):
        """What the probe sees: windows, menu items and named widgets, or None."""
        answer = os.path.join(self.probe, "state")
        try:
            os.remove(answer)
        except FileNotFoundError:
            pass
        with open(os.path.join(self.probe, "ask"), "w"):
            pass
        if not wait_until(lambda: os.path.exists(answer) or not self.alive(), seconds, 0.03):
            return None
        if not os.path.exists(answer):
            return None
        windows, items, widgets, buttons, labels, rows = [], [], [], [], [], []
        draws = 0
        with open(answer, encoding="utf-8", errors="replace") as f:
            for line in f.read().splitlines():
                field = line.split("\t")
                if field[0] == "draws":
                    draws = int(field[1])
                elif field[0] == "window":
                    windows.append({"title": field[1], "x": int(field[2]), "y": int(field[3]),
                                    "w": int(field[4]), "h": int(field[5]),
                                    "modal": field[6] == "1", "owner": field[7],
                                    "focus": field[8]})
                elif field[0] == "item":
                    items.append({"menu": field[1], "bar": field[2] == "1", "label": field[3],
                                  "enabled": field[4] == "1", "submenu": field[5] == "1",
                                  "x": int(field[6]), "y": int(field[7]), "w": int(field[8]),
                                  "h": int(field[9]), "checked": field[10] == "1"})
                elif field[0] == "label":
                    labels.append({"label": field[1], "x": int(field[2]), "y": int(field[3]),
                                   "w": int(field[4]), "h": int(field[5])})
                elif field[0] == "button":
                    buttons.append({"label": field[1], "x": int(field[2]), "y": int(field[3]),
                                    "w": int(field[4]), "h": int(field[5])})
                elif field[0] == "row":
                    rows.append({"window": windows[-1]["title"] if windows else "",
                                 "list": field[1], "text": field[2], "x": int(field[3]),
                                 "y": int(field[4]), "w": int(field[5]), "h": int(field[6]),
                                 "selected": field[7] == "1"})
                elif field[0] == "widget":
                    widgets.append({"window": windows[-1]["title"] if windows else "",
                                    "name": field[1], "class": field[2], "x": int(field[3]),
                                    "y": int(field[4]), "w": int(field[5]), "h": int(field[6]),
                                    "on": field[7] == "1", "sensitive": field[8] == "1"})
        return {"windows": windows, "items": items, "widgets": widgets, "buttons": buttons,
                "labels": labels, "rows": rows, "draws": draws}

    def windows(self):
        state = self.state()
        return state["windows"] if state else []

    def main_window(self):
        return next((w for w in self.windows() if is_main(w)), None)

    def wait_window(self, match, seconds):
        """The first window that matches, once one shows."""
        return wait_until(lambda: next((w for w in self.windows() if match(w)), None)
                          if self.alive() else None, seconds, 0.15)

    def dialogs(self):
        main = self.main_window()
        return [w for w in self.windows() if main is None or w["title"] != main["title"]]

    def close(self):
        if self.alive():
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.errors.close()


def is_main(window):
    """The main window: titled with the program's name, alone or followed by the set's."""
    title = window["title"]
    return not window["modal"] and (title == PROGRAM_NAME or title.startswith(PROGRAM_NAME + " - "))


def box_text(state, box):
    """The labels inside a window of the probe's state."""
    inside = lambda l: (box["x"] <= l["x"] < box["x"] + box["w"] and
                        box["y"] <= l["y"] < box["y"] + box["h"])
    return " / ".join(l["label"] for l in state["labels"] if inside(l))


def xdo(*args):
    """xdotool on the walk's display (DISPLAY of this process)."""
    result = subprocess.run(["xdotool"] + [str(a) for a in args], check=False,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")


pointer = [None]


def windows_titled(title):
    """The X windows of that title on the walk's display."""
    result = subprocess.run(["xdotool", "search", "--name", "^%s$" % re.escape(title)],
                            check=False, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    return [int(line) for line in result.stdout.split()]


def move(x, y):
    # --sync waits for a motion, which never comes when the pointer is there already.
    if pointer[0] != (x, y):
        xdo("mousemove", "--sync", x, y)
        pointer[0] = (x, y)


def click(x, y, button=1, repeat=1):
    move(x, y)
    time.sleep(0.05)
    xdo("click", "--repeat", repeat, "--delay", 80, button)


def key(*names):
    xdo("key", "--clearmodifiers", *names)


def type_text(text):
    xdo("type", "--delay", 20, text)


# ---- the walk --------------------------------------------------------------------------------

class Walk:
    def __init__(self, program_path, emulator_path, env, work, output):
        self.program_path, self.emulator_path = program_path, emulator_path
        self.env, self.work, self.output = env, work, output
        self.screen = Screen(env["DISPLAY"])
        self.program = None
        self.instrument = None
        self.step = 0
        self.errors_path = os.path.join(work, "stderr")

    def picture(self, name, box=None):
        self.step += 1
        path = os.path.join(self.output, "walk-%02d-%s.png" % (self.step, name))
        self.screen.save(path, box)
        return path

    def start_instrument(self, names=None):
        self.instrument = Instrument(self.emulator_path, self.env,
                                     os.path.join(self.work, "emulator.log"), names)

    def start_program(self):
        self.program = Program(self.program_path, self.env, self.work, self.errors_path)

    def main(self):
        return self.program.main_window()

    def hand_over(self, *documents):
        """Starts the program again for the documents, as a file manager or a command line
        does: the running program takes them and the later start ends at once, quietly."""
        handed = subprocess.run([self.program_path, *documents], env=self.env, cwd=self.work,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                errors="replace", timeout=60)
        if handed.returncode != 0 or handed.stderr.strip():
            fail(f"handing {', '.join(os.path.basename(d) for d in documents)} over ended with "
                 f"{handed.returncode}: {handed.stderr.strip()!r}")

    def at(self, x, y):
        """A point of the main window's inside."""
        main = self.main()
        return (main["x"] + x, main["y"] + y) if main else (x, y)

    def modal(self):
        """The modal window that shows and the texts of its labels, or (None, "")."""
        state = self.program.state()
        box = next((w for w in state["windows"] if w["modal"]), None) if state else None
        return (box, box_text(state, box)) if box else (None, "")

    def answer_box(self, keys, seconds, what):
        """Waits for a modal box of the program, pictures it, and answers it with the keys."""
        box = self.program.wait_window(lambda w: w["modal"] and w["title"] == PROGRAM_NAME,
                                       seconds)
        if box is None:
            fail(f"{what}: no box titled {PROGRAM_NAME} showed; windows: "
                 f"{[w['title'] for w in self.program.windows()]}")
            return False
        self.picture(re.sub(r"[^a-z0-9]+", "-", what.lower()).strip("-"))
        key(*keys)
        gone = wait_until(lambda: not any(w["modal"] and w["title"] == PROGRAM_NAME
                                          for w in self.program.windows()), 10)
        if not gone:
            fail(f"{what}: the box did not close on {keys}")
        return True

    def choose_port(self, title):
        """In the ports dialog of that title: the instrument's row alone chosen, Enter pressed."""
        dialog = self.program.wait_window(lambda w: w["title"] == title, 20)
        if dialog is None:
            fail(f"the {title} dialog did not show")
            return
        # The instrument's row, once the list shows it where it stays: the window manager may
        # still be placing the dialog, and a list holds the ports the server lists (a port of
        # a program that just ended may still be among them, ahead of the instrument's).
        def placed():
            state = self.program.state()
            if state is None:
                return None
            window = next((w for w in state["windows"] if w["title"] == title), None)
            row = self.instrument_row(title, state)
            return (window["x"], window["y"], row["x"], row["y"]) if window and row else None

        def settled():
            now = placed()
            return now is not None and now == placed()
        if not wait_until(settled, 10, 0.1):
            fail(f"the {title} dialog does not list the instrument")
            key("Escape")
            return
        # The dialog's own widgets: the main window has widgets of those names too.
        every = self.widget(title, "3025")
        if every is not None and every["on"]:
            # "Open every MIDI ... device" off: the list is the choice.
            click(every["x"] + 8, every["y"] + every["h"] // 2)
            if not wait_until(lambda: (self.widget(title, "3025") or {}).get("on") is False, 5,
                              0.05):
                fail(f"the {title} dialog kept every device chosen")
        # The list takes clicks once the dialog has made it sensitive again.
        if not wait_until(lambda: (self.widget(title, "devices") or {}).get("sensitive"), 5, 0.05):
            fail(f"the {title} dialog's list of devices stayed insensitive")
        # Turning every device off selects every row: the click leaves the instrument's alone.
        def chosen():
            state = self.program.state()
            rows = [r for r in state["rows"] if r["window"] == title and
                    r["list"] == "devices"] if state else []
            return rows and all(r["selected"] == r["text"].startswith("Demo Synth") for r in rows)
        for attempt in range(2):
            row = self.instrument_row(title)
            click(row["x"] + min(60, row["w"] // 2), row["y"] + row["h"] // 2)
            if wait_until(chosen, 5, 0.05):
                break
            # A click the program was too busy to take is clicked again, as a user would.
            pointer[0] = None
        else:
            fail(f"the click did not choose the instrument in the {title} dialog")
        self.picture(title.lower().replace(" ", "-"))
        # Enter presses the default button, OK, whatever has the keyboard.
        key("Return")
        if not wait_until(lambda: all(w["title"] != title for w in self.program.windows()), 10):
            fail(f"Enter did not close the {title} dialog")
            key("Escape")

    def instrument_row(self, title, state=None):
        """The instrument's row in the list of devices of the ports dialog of that title."""
        state = state or self.program.state()
        return next((r for r in state["rows"] if r["window"] == title and r["list"] == "devices"
                     and r["text"].startswith("Demo Synth")), None) if state else None

    def widget(self, title, name):
        """The widget of that name in the window of that title, or None."""
        state = self.program.state()
        return next((w for w in state["widgets"] if w["window"] == title and w["name"] == name),
                    None) if state else None

    def choose_port_from_menu(self, label, title):
        if self.choose(["MIDI", label]):
            self.choose_port(title)

    # Steps ------------------------------------------------------------------------------------

    def first_start(self):
        self.start_program()
        # The first start asks for ports only when it found none to open.
        asked = set()
        while True:
            shown = self.program.wait_window(
                lambda w: w["title"] == "About..." or w["modal"] and w["title"] == PROGRAM_NAME,
                60)
            if shown is None or shown["title"] == "About...":
                break
            ports = "MIDI OUT Ports" if "MIDI IN Ports" in asked else "MIDI IN Ports"
            asked.add(ports)
            # The question stands alone: the main window shows once it has its menu and panes.
            self.picture(f"first-start-question-{len(asked)}")
            if self.main() is not None:
                fail(f"the question for {ports} shows over a main window without its menu "
                     "and panes")
            # Yes is the question's first button, its default.
            if not self.answer_box(["Return"], 5, f"first start, no {ports}"):
                break
            self.choose_port(ports)
        # The start-up picture closes by itself.
        if not wait_until(lambda: not any(w["title"] == "About..." for w in self.program.windows()),
                          15):
            fail("the start-up picture did not close")
        if self.main() is None:
            fail("no main window after the first start")
            return False
        time.sleep(0.5)
        self.picture("first-start")
        # The ports chosen in the program's own dialogs.
        for label, title in (("MIDI IN Ports", "MIDI IN Ports"), ("MIDI OUT Ports", "MIDI OUT Ports")):
            if title not in asked:
                self.choose_port_from_menu(label, title)
        for port in ("Demo Synth-rx:in", "Demo Synth-tx:out"):
            if not wait_until(lambda: connected(port), 10):
                fail(f"the chosen port {port} is not connected to the program")
        return True

    def component(self, row):
        """The middle of the set's component row (0 the program, 1 the bank)."""
        return self.at(225, 141 + 30 * row)

    def receive_button(self):
        return self.at(157, 40)

    def send_button(self):
        return self.at(132, 40)

    def wait_transfer_end(self, seconds):
        """Waits until no transfer window of the program shows (the receive window)."""
        return wait_until(lambda: not [w for w in self.program.dialogs()
                                       if w["title"] not in ("About...",)], seconds, 0.2)

    def receiving(self):
        """Whether the set's receive pane (its Cancel button) shows in the main window."""
        state = self.program.state()
        main = self.main()
        if state is None or main is None:
            return False
        inside = lambda b: main["x"] <= b["x"] < main["x"] + main["w"] and \
            main["y"] <= b["y"] < main["y"] + main["h"]
        return any(b["label"] == "Cancel" and inside(b) for b in state["buttons"])

    def receive_bank(self, what):
        for attempt in (1, 2):
            since = self.instrument.mark()
            click(*self.component(1))
            time.sleep(0.3)
            click(*self.receive_button())
            if self.instrument.wait_received(BANK_REQUEST, 10, since) is None:
                fail(f"{what}: the instrument got no bank request")
                return False
            if wait_until(lambda: not self.receiving() and not self.program.dialogs(), 15, 0.2):
                time.sleep(0.3)
                return True
            self.picture(what.replace(" ", "-") + "-stuck")
            state = self.program.state() or {"buttons": []}
            cancel = next((b for b in state["buttons"] if b["label"] == "Cancel"), None)
            if attempt == 2 or cancel is None:
                fail(f"{what}: the receive did not end; windows "
                     f"{[w['title'] for w in self.program.dialogs()]}")
                return False
            # A JACK server that missed a cycle may drop part of a reply between the clients
            # (the program then waits for the rest): Cancel, as a user would, and again.
            note(f"{what}: the reply did not come whole; cancelled and asked again")
            click(cancel["x"] + cancel["w"] // 2, cancel["y"] + cancel["h"] // 2)
            wait_until(lambda: not self.receiving(), 10, 0.2)
            self.answer_any_box()
        return False

    def answer_any_box(self):
        box = self.program.wait_window(lambda w: w["modal"], 3)
        if box is not None:
            key("Return")
            wait_until(lambda: not any(w["modal"] for w in self.program.windows()), 5)

    def bank_area(self):
        """The part of the screen that shows the bank."""
        main = self.main()
        return (main["x"] + 304, main["y"] + 25, 736, 560) if main else (0, 0, 10, 10)

    def show_bank(self):
        click(*self.component(1), repeat=2)
        time.sleep(1.0)

    def run(self, nautilus):
        started = time.monotonic()
        self.start_instrument(names="Walk")
        if not self.first_start():
            return
        # The bank, received.
        if self.receive_bank("the first receive"):
            self.show_bank()
            self.picture("bank-received")
        bank_before = self.screen.grab(self.bank_area())

        # The instrument switched off between the request and its reply.
        if not self.instrument.drop_next_reply():
            fail("the emulator did not arm the lost reply")
        since = self.instrument.mark()
        click(*self.component(1))
        time.sleep(0.3)
        click(*self.receive_button())
        if self.instrument.wait_received(BANK_REQUEST, 10, since) is None:
            fail("the second receive sent no request")
        self.instrument.stop()
        self.answer_box(["Return"], 40, "the receive without a reply")
        self.wait_transfer_end(10)
        time.sleep(0.5)
        if self.screen.grab(self.bank_area()) != bank_before:
            fail("the bank shown changed after the failed receive")
        self.picture("bank-after-lost-reply")

        # The instrument back: the program's ports are connected to it again by themselves.
        self.start_instrument(names="Back")
        for port in ("Demo Synth-rx:in", "Demo Synth-tx:out"):
            if not wait_until(lambda: connected(port), 15):
                fail(f"{port} did not reconnect to the program when the instrument came back")
        if self.receive_bank("the receive after the instrument came back"):
            self.show_bank()
            time.sleep(0.5)
            if self.screen.grab(self.bank_area()) == bank_before:
                fail("the bank shown did not change after the receive from the instrument back")
            self.picture("bank-received-again")


        # A patch to the editor, and one knob turned.
        self.patch_to_editor()
        self.turn_knob()

        # Save Set As into a folder whose name has a space and a letter outside ASCII.
        saved = self.save_set_as(os.path.join(self.env["HOME"], "Sätze 1"), "Walk Set")

        # Ctrl+Q, and the second start with the set back.
        self.quit_with_control_q()
        self.start_program()
        main = self.program.wait_window(lambda w: w["title"].startswith(PROGRAM_NAME), 60)
        if main is None:
            fail("no main window at the second start")
            return
        wait_until(lambda: not any(w["title"] == "About..." for w in self.program.windows()), 15)
        time.sleep(0.5)
        main = self.main()
        if saved and (main is None or os.path.splitext(os.path.basename(saved))[0]
                      not in main["title"]):
            fail(f"the second start did not open the saved set: {main and main['title']!r}")
        self.picture("second-start")

        # The bank sent back to the instrument.
        self.send_bank_back()
        note("the road took %.1f s" % (time.monotonic() - started))

        # Every menu, every enabled command.
        self.walk_menus()
        note("the road and the menus took %.1f s" % (time.monotonic() - started))

        # The picture toggle sends; the monitor that showed its traffic leaves the program idle.
        self.show_panes()
        self.click_picture_toggle()
        self.idle_with_monitor()
        if saved is None:
            return
        # The collection, bad files handed to the program, and the Nautilus set opened and
        # given up: after that an edit of the saved set asks before Ctrl+Q ends the walk, and
        # the answer, Save, keeps it in the file.
        self.collection(saved)
        self.bad_files()
        self.nautilus_and_back(nautilus, saved)
        with open(saved, "rb") as f:
            kept = f.read()
        self.quit_with_control_q(asks_about=os.path.basename(saved))
        with open(saved, "rb") as f:
            if f.read() == kept:
                fail("the set saved at Ctrl+Q's question lacks the knob's edit")
        note("the walk's road took %.1f s" % (time.monotonic() - started))

    # The patch editor ----------------------------------------------------------------------------

    def patch_point(self, patch):
        """The middle of a patch's name in the bank window: two columns of eight."""
        column, row = divmod(patch, 8)
        return self.at(self.bank_left + 60 + column * self.bank_column,
                       self.bank_top + 10 + row * self.bank_row)

    bank_left, bank_top, bank_column, bank_row = 304, 50, 360, 22

    def patch_to_editor(self, patch=5):
        since = self.instrument.mark()
        click(*self.patch_point(patch), repeat=2)
        if self.instrument.wait_line(lambda line: line.startswith("got F0 7D 00 10") or
                                     line.startswith("got C"), 10, since) is None:
            fail("the patch double-clicked did not reach the instrument")
        time.sleep(1.0)
        self.picture("patch-in-editor")

    knob = (304 + 8 + 24, 25 + 332 + 24)

    def turn_knob(self):
        import math
        self.show_component(0)
        since = self.instrument.mark()
        cx, cy = self.at(*self.knob)
        point = lambda degrees: (int(cx + 18 * math.cos(math.radians(degrees))),
                                 int(cy - 18 * math.sin(math.radians(degrees))))
        move(*point(200))
        xdo("mousedown", 1)
        for degrees in range(197, 94, -6):
            move(*point(degrees))
            time.sleep(0.02)
        xdo("mouseup", 1)
        time.sleep(1.0)
        values = []
        for message in self.instrument.received(since):
            if message.startswith(PARAMETER):
                byte = message.split()
                if int(byte[4], 16) == KNOB_PARAMETER:
                    values.append(int(byte[5], 16))
        if len(values) < 5:
            fail(f"the knob sent {len(values)} values: {values}")
        repeats = [v for a, v in zip(values, values[1:]) if a == v]
        if repeats:
            fail(f"the knob sent a value more than once: {values}")
        note(f"the knob sent {len(values)} values, {values[:1]} to {values[-1:]}")
        self.picture("knob-turned")

    def show_component(self, row):
        click(*self.component(row))
        time.sleep(0.8)

    # The picture toggle, and the monitor left idle -------------------------------------------

    def click_picture_toggle(self):
        """Clicks the demo program's picture button "Osc Sync Button" twice: each click sends
        the program once, with the sync value switched."""
        self.show_component(0)
        sent = []
        for n in (1, 2):
            self.instrument.wait_quiet()
            since = self.instrument.mark()
            click(*self.at(*self.picture_toggle))
            if self.instrument.wait_received(PROGRAM_DUMP, 5, since) is None:
                fail(f"click {n} on the picture toggle sent nothing")
                self.picture(f"picture-toggle-{n}-sent-nothing")
                return
            # A second message would follow the first at once.
            self.instrument.wait_quiet(0.6)
            messages = self.instrument.received(since)
            if len(messages) != 1:
                fail(f"click {n} on the picture toggle sent {len(messages)} messages: "
                     f"{[m[:20] for m in messages]}")
            sent.append(messages[0].split())
            self.picture(f"picture-toggle-{n}")
        if sent[0][SYNC_BYTE] == sent[1][SYNC_BYTE]:
            fail(f"the picture toggle sent the same value twice: {sent[0][SYNC_BYTE]}")
        note(f"the picture toggle sent the sync value {sent[0][SYNC_BYTE]}, then {sent[1][SYNC_BYTE]}")

    # "Osc Sync Button", a picture toggle of the demo program's panel.
    picture_toggle = (304 + 192 + 20, 25 + 448 + 10)

    def show_panes(self):
        """The set list, the MIDI monitor and the collection shown, as at the start (each item of
        the View menu ticks while its pane shows); the walk through the menus hid them."""
        for label in ("Set List", "MIDI Monitor", "Collection"):
            menu, items = self.open_menu(["View"])
            item = next((i for i in items if i["label"] == label), None)
            if item is None:
                fail(f"no View > {label}")
            elif not item["checked"]:
                click(item["x"] + item["w"] // 2, item["y"] + item["h"] // 2)
                time.sleep(0.5)
            self.close_menus()

    def main_thread_wakeups(self):
        """How often the program's main thread has slept and woken so far."""
        pid = self.program.process.pid
        with open(f"/proc/{pid}/task/{pid}/status") as status:
            fields = dict(line.split(":", 1) for line in status.read().splitlines() if ":" in line)
        return int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])

    def idle_with_monitor(self):
        """The monitor shown after traffic leaves the program idle: nothing painted and the
        main thread asleep while nothing happens (it painted and woke 60 times a second)."""
        # The pointer away from the controls: no tip to go.
        move(*self.at(150, 560))
        time.sleep(1.5)
        self.picture("monitor-after-traffic")
        draws = (self.program.state() or {"draws": 0})["draws"]
        wakeups = self.main_thread_wakeups()
        time.sleep(IDLE_SECONDS)
        wakeups = self.main_thread_wakeups() - wakeups
        draws = (self.program.state() or {"draws": 0})["draws"] - draws
        self.picture("monitor-idle")
        note(f"idle with the monitor shown: {draws} paints, {wakeups} wake-ups of the main thread "
             f"in {IDLE_SECONDS} s")
        if draws:
            fail(f"the program painted {draws} times in {IDLE_SECONDS} s while nothing happened")
        if wakeups > IDLE_SECONDS * IDLE_WAKEUPS:
            fail(f"the program's main thread woke {wakeups} times in {IDLE_SECONDS} s while "
                 "nothing happened")

    # The collection ---------------------------------------------------------------------------

    def collection_rows(self):
        """The rows of the collection pane's list (its first column is the entries' "Name")."""
        state = self.program.state()
        main = self.main()
        if state is None or main is None:
            return []
        return [r for r in state["rows"] if r["window"] == main["title"] and r["list"] == "Name"]

    def selected_entries(self):
        return [r["text"] for r in self.collection_rows() if r["selected"]]

    def store_in_collection(self):
        """Patch > Store In..., and the store dialog's Collection button."""
        if not self.choose(["Patch", "Store In"]):
            return
        if self.program.wait_window(lambda w: w["title"] == "Store Patch", 10) is None:
            fail("Store In showed no Store Patch dialog")
            return
        time.sleep(0.4)
        state = self.program.state() or {"buttons": []}
        button = next((b for b in state["buttons"] if b["label"] == "Collection"), None)
        if button is None:
            fail("the Store Patch dialog has no Collection button")
            self.close_dialogs()
            return
        self.picture("store-patch")
        click(button["x"] + button["w"] // 2, button["y"] + button["h"] // 2)
        if not wait_until(lambda: not self.program.dialogs(), 10):
            fail("the Store Patch dialog stayed open")
            self.close_dialogs()

    def quick_menu(self, open_it, what):
        """The items of the quick menu that open_it opens, pictured and closed."""
        open_it()

        def shown():
            # The items of a menu that is not the bar's (the bar changes with the focus).
            state = self.program.state() or {"items": []}
            bars = {i["menu"] for i in state["items"] if i["bar"]}
            return sorted((i for i in state["items"] if i["menu"] not in bars),
                          key=lambda i: i["y"])
        items = wait_until(shown, 3)
        if not items:
            fail(f"{what} opened no quick menu")
            return []
        time.sleep(0.2)
        self.picture("collection-quick-menu-" + re.sub(r"[^a-z0-9]+", "-", what.lower()))
        self.close_menus()
        return [i["label"] for i in items]

    def entry_row(self, text):
        return next((r for r in self.collection_rows() if r["text"] == text), None)

    def click_entry(self, text, button=1):
        row = self.entry_row(text)
        if row is None:
            fail(f"the collection lists no {text!r}")
            return False
        click(row["x"] + min(40, row["w"] // 2), row["y"] + row["h"] // 2, button)
        time.sleep(0.3)
        return True

    def find_in_collection(self, text):
        """Collection > Find..., the text typed and confirmed; the entries selected then."""
        if not self.choose(["Collection", "Find..."]):
            return []
        if self.program.wait_window(lambda w: w["modal"], 10) is None:
            fail("Find... showed no dialog")
            return []
        time.sleep(0.4)
        key("ctrl+a")
        type_text(text)
        self.picture("collection-find-" + re.sub(r"[^a-z0-9]+", "-", text.lower()))
        key("Return")
        if not wait_until(lambda: not any(w["modal"] for w in self.program.windows()), 10):
            fail(f"the Find dialog stayed open after Return")
            self.close_dialogs()
        time.sleep(0.3)
        return self.selected_entries()

    def collection(self, set_file):
        """Two patches stored in the collection beside the one kept from before; its quick menu
        on a right click and Shift+F10; found by name and by tag; the set loaded into it; its
        entries' properties and the set's MIDI Name Document exported."""
        if not wait_until(lambda: self.entry_row(KEPT_ENTRY), 5):
            fail(f"the collection kept from before does not list {KEPT_ENTRY!r}: "
                 f"{[r['text'] for r in self.collection_rows()]}")
            return
        before = [r["text"] for r in self.collection_rows()]
        self.show_component(0)
        self.store_in_collection()
        self.show_bank()
        self.patch_to_editor(2)
        self.store_in_collection()
        stored = [r["text"] for r in self.collection_rows()][len(before):]
        self.picture("collection-stored")
        if len(stored) != 2 or stored[0] == stored[1]:
            fail(f"two patches stored in the collection show as {stored}")
            return
        note(f"stored in the collection: {stored}")

        # The quick menu: a right click selects its row first; Shift+F10 on the selection.
        labels = self.quick_menu(lambda: self.click_entry(stored[1], button=3), "right-click")
        if "Delete" not in labels or not any(l.startswith("Transmit") for l in labels):
            fail(f"the quick menu of a right click offers {labels}")
        if self.selected_entries() != [stored[1]]:
            fail(f"the right click selected {self.selected_entries()}, not its row")
        self.click_entry(stored[0])
        labels = self.quick_menu(lambda: key("shift+F10"), "shift-f10")
        if "Delete" not in labels:
            fail(f"the quick menu of Shift+F10 offers {labels}")

        # Found by name and by tag (the tag in other letters).
        found = self.find_in_collection(stored[1].lower())
        if found != [stored[1]]:
            fail(f"finding {stored[1].lower()!r} selected {found}")
        found = self.find_in_collection(KEPT_TAG.upper())
        if found != [KEPT_ENTRY]:
            fail(f"finding the tag {KEPT_TAG.upper()!r} selected {found}")
        self.picture("collection-found-by-tag")

        # The set saved before, loaded into the collection.
        if self.choose(["Collection", "Entry", "Load..."]):
            self.open_in_panel(os.path.dirname(set_file), os.path.basename(set_file),
                               "Load into the collection")
        set_name = os.path.splitext(os.path.basename(set_file))[0]
        set_row = wait_until(lambda: next((r["text"] for r in self.collection_rows()
                                           if r["text"] not in before + stored), None), 5)
        if set_row is None:
            fail(f"the set loaded does not show in the collection: "
                 f"{[r['text'] for r in self.collection_rows()]}")
        self.picture("collection-set-loaded")

        # The properties of every entry, and the set's MIDI Name Document.
        folder = os.path.dirname(set_file)
        self.click_entry(stored[0])
        if self.choose(["Collection", "Export", "Properties..."]):
            exported = self.save_in_panel(folder, "Sammlung", "Export Properties")
            self.close_dialogs()
            text = open(exported, encoding="utf-8", errors="replace").read() if exported else ""
            for name in [KEPT_ENTRY] + stored:
                if not any(line.startswith(name + ",") for line in text.splitlines()):
                    fail(f"the properties exported lack {name!r}: {text[:300]!r}")
        if set_row is not None and self.click_entry(set_row):
            if self.choose(["Collection", "Export", "MIDI Name Document..."]):
                # First where Linux sequencers read the file.
                if self.program.wait_window(lambda w: w["modal"], 10) is not None:
                    time.sleep(0.3)
                    text = self.modal()[1]
                    self.picture("midi-name-document-advice")
                    if "On Linux" not in text:
                        fail(f"the MIDI Name Document's export advised: {text}")
                    key("Return")
                exported = self.save_in_panel(folder, set_name, "Export MIDI Name Document")
                self.close_dialogs()
                document = open(exported, encoding="utf-8", errors="replace").read() \
                    if exported else ""
                if "<MIDINameDocument>" not in document or "Demo Synth" not in document:
                    fail(f"the MIDI Name Document exported is not one: {document[:300]!r}")

    # Bad files, and an edit after another set was opened and closed ---------------------------

    def bad_files(self):
        """A later start for four bad files: each is told by name, with what is wrong, and
        nothing reaches the instrument."""
        folder = os.path.join(self.env["HOME"], "Sätze 1")
        paths = []
        for name, data, _ in BAD_FILES:
            paths.append(os.path.join(folder, name))
            if data is not None:
                with open(paths[-1], "wb") as f:
                    f.write(data)
        self.instrument.wait_quiet()
        since = self.instrument.mark()
        self.hand_over(*paths)
        told = []
        # One box a file, one after another; a box more is waited for a little.
        while self.program.wait_window(lambda w: w["modal"],
                                       20 if len(told) < len(BAD_FILES) else 2) is not None:
            time.sleep(0.3)
            box, text = self.modal()
            if box is None:
                continue
            told.append(text)
            self.picture(f"bad-file-{len(told)}")
            key("Return")
            wait_until(lambda: self.modal()[1] != text, 5)
            if len(told) > len(BAD_FILES) + 2:
                break
        for name, _, reason in BAD_FILES:
            if not any(f'"{name}"' in text and reason in text for text in told):
                fail(f"no box said of {name!r}: {reason}; told: {told}")
        if len(told) != len(BAD_FILES):
            fail(f"{len(told)} boxes for {len(BAD_FILES)} bad files: {told}")
        if self.instrument.received(since):
            fail(f"bad files sent {self.instrument.received(since)[:3]}")

    def open_handed_over(self, document, what):
        """Hands the document over and waits until the main window shows it; a question about
        the set it replaces is answered Don't Save, and pictured."""
        self.hand_over(document)
        name = os.path.splitext(os.path.basename(document))[0]
        deadline = time.monotonic() + 30
        while name not in ((self.main() or {}).get("title") or ""):
            if time.monotonic() > deadline or not self.program.alive():
                fail(f"{what} did not open: {self.program.windows()}")
                return
            box, text = self.modal()
            if box is None:
                time.sleep(0.2)
                continue
            time.sleep(0.3)
            self.picture(re.sub(r"[^a-z0-9]+", "-", what.lower()).strip("-") + "-question")
            note(f"{what}: asked {self.modal()[1] or text}")
            state = self.program.state() or {"buttons": []}
            button = next((b for b in state["buttons"] if b["label"] == DONT_SAVE), None)
            if button is None:
                fail(f"{what}: a box without {DONT_SAVE!r}: {text}")
                key("Escape")
            else:
                click(button["x"] + button["w"] // 2, button["y"] + button["h"] // 2)
            wait_until(lambda: self.modal()[0] is None, 5)
        time.sleep(1.0)
        self.picture(re.sub(r"[^a-z0-9]+", "-", what.lower()).strip("-"))

    def nautilus_and_back(self, nautilus, set_file):
        """The Nautilus set handed over by a later start and given up when the saved set is
        handed over again; then the knob turned: the quit that ends the walk must ask."""
        self.open_handed_over(nautilus, "the Nautilus set")
        self.open_handed_over(set_file, "the saved set again")
        self.turn_knob()

    # Menus ----------------------------------------------------------------------------------------

    def bar_items(self):
        state = self.program.state()
        return sorted((i for i in state["items"] if i["bar"]), key=lambda i: i["x"]) if state else []

    def open_items(self, parent_menus):
        """The items of the menu open last: those in a menu not among parent_menus."""
        state = self.program.state()
        if state is None:
            return None, []
        menus = {}
        for item in state["items"]:
            if item["menu"] not in parent_menus:
                menus.setdefault(item["menu"], []).append(item)
        if not menus:
            return None, []
        menu, items = next(iter(menus.items()))
        return menu, sorted(items, key=lambda i: i["y"])

    def open_menu(self, path):
        """Opens the menus along the path of labels; the last menu's id and items. A click that
        came while the window was still taking the focus back opens nothing: it is clicked
        again."""
        for attempt in range(3):
            self.close_menus()
            bar = self.bar_items()
            top = next((i for i in bar if i["label"] == path[0]), None)
            if top is None:
                return None, []
            seen = {top["menu"]}
            if attempt:
                pointer[0] = None
            click(top["x"] + top["w"] // 2, top["y"] + top["h"] // 2)
            menu, items = self.wait_menu(seen)
            for label in path[1:]:
                item = next((i for i in items if i["label"] == label), None)
                if item is None:
                    menu = None
                    break
                seen.add(menu)
                click(item["x"] + item["w"] // 2, item["y"] + item["h"] // 2)
                menu, items = self.wait_menu(seen)
            if menu is not None:
                return menu, items
        return None, []

    def wait_menu(self, parents):
        """The menu that opens below the parents, once it shows (3 s at most)."""
        found = wait_until(lambda: (lambda m: m if m[0] else None)(self.open_items(parents)),
                           3, 0.05)
        return found or (None, [])

    def menus_closed(self):
        state = self.program.state()
        return state is not None and all(i["bar"] for i in state["items"])

    def close_menus(self):
        for _ in range(4):
            if self.menus_closed():
                return
            key("Escape")
            time.sleep(0.15)

    def walk_menus(self):
        bar = self.bar_items()
        if not bar:
            fail("no menu bar")
            return
        disabled, silent, ran = [], [], 0
        for top in bar:
            ran += self.walk_menu([top["label"]], disabled, silent)
        note(f"{ran} commands run from the menus; disabled: {', '.join(disabled)}")
        if silent:
            fail("commands that showed nothing and changed nothing: " + ", ".join(silent))

    def walk_menu(self, path, disabled, silent):
        menu, items = self.open_menu(path)
        if menu is None:
            fail(f"the menu {' > '.join(path)} did not open")
            self.close_menus()
            return 0
        # The menu drawn, not only mapped.
        time.sleep(0.2)
        self.picture("menu-" + "-".join(re.sub(r"[^A-Za-z0-9]+", "", p) for p in path))
        self.close_menus()
        ran = 0
        for item in items:
            label = item["label"]
            where = path + [label]
            if not item["enabled"]:
                disabled.append(" > ".join(where))
                continue
            if item["submenu"]:
                ran += self.walk_menu(where, disabled, silent)
                continue
            if any(label.startswith(word) for word in NOT_RUN):
                continue
            if not self.program.alive():
                fail(f"the program ended before {' > '.join(where)}")
                return ran
            ran += 1
            if not self.run_command(where):
                if label in SILENT_WHEN_IDLE:
                    note(f"{' > '.join(where)}: nothing was under way to stop")
                else:
                    silent.append(" > ".join(where))
        return ran

    def screen_changed(self, before):
        after = self.screen.grab()
        if after == before:
            return False
        w, h, a = after
        _, _, b = before
        stride = w * 4
        rows = [r for r in range(h) if a[r * stride:(r + 1) * stride] != b[r * stride:(r + 1) * stride]]
        # A blinking text cursor is no change.
        return len(rows) > 24

    def menu_change(self, path, items):
        """What the menu at the path shows changed from its items: a command that makes another
        available, or a mode switched on; None when nothing."""
        _, after = self.open_menu(path)
        self.close_menus()
        was = {i["label"]: i["enabled"] for i in items}
        enabled = [i["label"] for i in after if i["enabled"] and not was.get(i["label"], True)]
        if enabled:
            return "the menu now offers " + ", ".join(enabled)
        marked = {i["label"] for i in items if i.get("checked")}
        checked = [i["label"] for i in after if i.get("checked") and i["label"] not in marked]
        return "the menu now checks " + ", ".join(checked) if checked else None

    def run_command(self, path):
        """Runs the command at the end of the path; whether it showed or changed anything."""
        name = " > ".join(path)
        began = time.monotonic()
        # What the command before sent has all arrived: the instrument tells of this one alone.
        if self.instrument:
            self.instrument.wait_quiet()
        windows_before = {(w["title"], w["modal"]) for w in self.program.windows()}
        picture_before = self.screen.grab()
        instrument_before = self.instrument.mark() if self.instrument else 0
        menu, items = self.open_menu(path[:-1])
        item = next((i for i in items if i["label"] == path[-1]), None)
        if item is None:
            fail(f"{name}: the item was not found")
            self.close_menus()
            return True
        click(item["x"] + item["w"] // 2, item["y"] + item["h"] // 2)
        effect = None
        # A command shows its window at once on a quiet machine; a busy one is given time. The
        # menu is looked at once on the way, and again at the end.
        clicked = time.monotonic()
        deadline = clicked + 8
        menu_looked = False
        while effect is None and time.monotonic() < deadline and self.program.alive():
            # The main window's title changes with the set: no new window.
            windows = {(w["title"], w["modal"]) for w in self.program.windows()
                       if w["modal"] or not is_main(w)}
            if windows - windows_before:
                effect = "window " + ", ".join(t for t, _ in windows - windows_before)
            elif self.instrument and self.instrument.received(instrument_before):
                effect = "the instrument got %d messages" % len(self.instrument.received(instrument_before))
            elif self.menus_closed() and self.screen_changed(picture_before):
                effect = "the screen changed"
            elif not menu_looked and time.monotonic() - clicked > 1.5 and self.menus_closed():
                menu_looked = True
                effect = self.menu_change(path[:-1], items)
            else:
                time.sleep(0.15)
        if effect is None and self.program.alive() and self.menus_closed():
            effect = self.menu_change(path[:-1], items)
        time.sleep(0.3)
        for window in self.program.windows():
            if (window["title"], window["modal"]) in windows_before or is_main(window):
                continue
            # Every dialog and box is titled and stands over its owner.
            if window["title"] == "-":
                fail(f"{name}: a window without a title")
            if window["modal"] and window["owner"] == "-":
                fail(f"{name}: the dialog {window['title']!r} stands over no window")
            # A dialog of one size offers no maximize.
            for xid in windows_titled(window["title"]):
                if self.screen.fixed_size_but_maximizable(xid):
                    fail(f"{name}: the dialog {window['title']!r} keeps its size but may be "
                         "maximized")
        self.picture("command-" + "-".join(re.sub(r"[^A-Za-z0-9]+", "", p) for p in path))
        note(f"{name}: {effect or 'nothing'} ({time.monotonic() - began:.1f} s)")
        if not self.program.alive():
            fail(f"{name}: the program ended ({self.program.process.returncode})")
            return True
        new = lambda: {(w["title"], w["modal"]) for w in self.program.windows()
                       if w["modal"] or not is_main(w)} - windows_before
        # The About picture is no dialog: it stays until clicked, as a user learns at once.
        if ("About...", False) in new():
            for xid in windows_titled("About..."):
                xdo("mousemove", "--window", xid, 320, 240, "click", 1)
            wait_until(lambda: ("About...", False) not in new(), 3)
        # Dismissed with Escape, as a user would; a window of its own that is no dialog (the
        # tips) with the window manager's close key.
        for attempt in range(3):
            if not new() and self.menus_closed():
                break
            key("Escape")
            if wait_until(lambda: not new(), 3):
                break
            if attempt == 0:
                continue
            for title, modal in new():
                for xid in [] if modal else windows_titled(title):
                    try:
                        xdo("windowactivate", xid)
                    except RuntimeError:
                        continue  # not a window on the screen
                    time.sleep(0.3)
                    key("alt+F4")
            if wait_until(lambda: not new(), 3):
                break
        else:
            fail(f"{name}: Escape did not close {sorted(new())}")
        return effect is not None

    # Save, quit, start again, send -----------------------------------------------------------------

    def choose(self, path):
        """Clicks the menu item at the end of the path of labels (the last one may be the start
        of its label); False when it is not there or disabled."""
        menu, items = self.open_menu(path[:-1])
        item = next((i for i in items if i["label"] == path[-1]), None) or \
            next((i for i in items if i["label"].startswith(path[-1])), None)
        if item is None or not item["enabled"]:
            fail(f"no {' > '.join(path)}" if item is None else f"{' > '.join(path)} is disabled")
            self.close_menus()
            return False
        click(item["x"] + item["w"] // 2, item["y"] + item["h"] // 2)
        return True

    def place(self, folder, what):
        """Clicks the folder among the places of the file panel that shows, where the user keeps
        it as a bookmark (a typed path's completion list would take the keys)."""
        state = self.program.state() or {"labels": []}
        place = next((l for l in state["labels"] if l["label"] == os.path.basename(folder)), None)
        if place is None:
            fail(f"{what}: the file panel offers no place {os.path.basename(folder)!r}")
            self.close_dialogs()
            return False
        click(place["x"] + place["w"] // 2, place["y"] + place["h"] // 2)
        time.sleep(0.8)
        return True

    def save_in_panel(self, folder, name, what):
        """In the save panel the command opens: the name typed, the folder chosen, Save; the file
        written, or None."""
        dialog = self.program.wait_window(lambda w: w["modal"], 10)
        if dialog is None:
            fail(f"{what} showed no file panel")
            return None
        before = set(os.listdir(folder))
        time.sleep(0.5)
        # The name typed first, into the name field that has the keyboard.
        key("ctrl+a")
        type_text(name)
        if not self.place(folder, what):
            return None
        self.picture(re.sub(r"[^a-z0-9]+", "-", what.lower()).strip("-"))
        state = self.program.state() or {"buttons": []}
        save = next((b for b in state["buttons"] if b["label"] in ("_Save", "Save")), None)
        if save is None:
            fail(f"{what}: the file panel has no Save button")
            self.close_dialogs()
            return None
        click(save["x"] + save["w"] // 2, save["y"] + save["h"] // 2)
        # The file as written: not the temporary name it is written under first.
        found = wait_until(lambda: [n for n in set(os.listdir(folder)) - before
                                    if not n.startswith(".")], 10)
        if not found:
            fail(f"{what} wrote nothing into {folder}: {os.listdir(folder)}; windows "
                 f"{[w['title'] for w in self.program.windows()]}")
            self.close_dialogs()
            return None
        note(f"{what}: saved {found}")
        # The name typed reached the name field, not another window.
        if not found[0].startswith(name):
            fail(f"{what} saved {found[0]!r}, not the name typed, {name!r}")
        return os.path.join(folder, found[0])

    def open_in_panel(self, folder, name, what):
        """In the open panel the command opens: the folder chosen, the file's row double-clicked."""
        dialog = self.program.wait_window(lambda w: w["modal"], 10)
        if dialog is None:
            fail(f"{what} showed no file panel")
            return False
        time.sleep(0.5)
        if not self.place(folder, what):
            return False
        # The panel lists a folder as it reads it: seconds on a busy machine.
        row = wait_until(lambda: next((r for r in (self.program.state() or {"rows": []})["rows"]
                                       if r["window"] == dialog["title"] and r["text"] == name),
                                      None), 20, 0.1)
        if row is None:
            fail(f"{what}: the file panel does not list {name!r}")
            self.close_dialogs()
            return False
        self.picture(re.sub(r"[^a-z0-9]+", "-", what.lower()).strip("-"))
        click(row["x"] + min(60, row["w"] // 2), row["y"] + row["h"] // 2, repeat=2)
        if not wait_until(lambda: all(w["title"] != dialog["title"] for w in self.program.windows()),
                          10):
            fail(f"{what}: the file panel stayed open")
            self.close_dialogs()
            return False
        return True

    def save_set_as(self, folder, name):
        if not self.choose(["File", "Save Set As"]):
            return None
        saved = self.save_in_panel(folder, name, "Save Set As")
        self.close_dialogs()
        return saved

    def close_dialogs(self):
        for _ in range(3):
            if not self.program.dialogs():
                return
            key("Escape")
            time.sleep(0.3)

    def quit_with_control_q(self, asks_about=None):
        """Ctrl+Q, each question answered with its default button; asks_about names the set
        whose edits the quit must ask about."""
        main = self.main()
        if main is not None:
            click(main["x"] + main["w"] // 2, main["y"] + main["h"] - 40)
        key("ctrl+q")
        asked = []
        deadline = time.monotonic() + 30
        while self.program.alive() and time.monotonic() < deadline:
            # A question before quitting is answered with its default button and pictured.
            box, text = self.modal()
            if box is not None:
                time.sleep(0.3)
                text = self.modal()[1] or text
                asked.append(text)
                self.picture("quit-question")
                note(f"Ctrl+Q asked: {box['title']}: {text}")
                key("Return")
            time.sleep(0.3)
        if asks_about and not any(asks_about in text for text in asked):
            fail(f"Ctrl+Q did not ask about the edited set {asks_about!r}: {asked}")
        if self.program.alive():
            fail("Ctrl+Q did not end the program")
            self.program.close()
        elif self.program.process.returncode != 0:
            fail(f"the program ended with {self.program.process.returncode} after Ctrl+Q")
        self.program.errors.close()

    def send_bank_back(self):
        for attempt in (1, 2):
            since = self.instrument.mark()
            click(*self.component(1))
            time.sleep(0.3)
            click(*self.send_button())
            line = self.instrument.wait_received(BANK_DUMP, 15, since)
            if line is None:
                fail("the bank sent back did not reach the instrument")
                break
            size = len(line.split()) - 1
            if size == 4 + 1024 + 2:
                break
            if attempt == 2:
                fail(f"the bank sent back arrived with {size} bytes")
            else:
                # A JACK server that missed a cycle may drop part of a send between clients.
                note(f"the bank sent back arrived with {size} bytes; sent again")
                self.wait_transfer_end(10)
        self.wait_transfer_end(10)
        self.picture("bank-sent-back")

    def finish(self):
        if self.program is not None:
            self.program.close()
        if self.instrument is not None:
            self.instrument.stop()
        self.screen.flush()
        self.screen.close()


def main():
    program, emulator, probe, nautilus, kept = sys.argv[1:6]
    missing = missing_needs(("Xvfb", "openbox", "xdotool", "jack_lsp"), jack_server=True)
    if missing:
        return report([missing], "")
    server = os.environ["JACK_DEFAULT_SERVER"]
    output = test_output("walk")
    work = tempfile.mkdtemp(prefix="walk-")
    started = time.monotonic()
    lock = x_server = x_pipe = window_manager = walk = None
    try:
        lock = JackServerLock(server)
        home = os.path.join(work, "Jörg Straße")
        os.makedirs(os.path.join(home, "Sätze 1"))
        # The folder the set is saved in, among the user's places.
        os.makedirs(os.path.join(home, ".config", "gtk-3.0"))
        with open(os.path.join(home, ".config", "gtk-3.0", "bookmarks"), "w") as bookmarks:
            bookmarks.write("file://%s Sätze 1\n" % urllib.parse.quote(os.path.join(home, "Sätze 1")))
        # The collection the user kept from an earlier session, and the Nautilus set as shipped.
        collections = os.path.join(home, "Documents", "Orvane", "Omnitone", "Collections")
        os.makedirs(collections)
        shutil.copyfile(kept, os.path.join(collections, "Default.klc"))
        shutil.copyfile(nautilus, os.path.join(home, "Nautilus.kls"))
        probe_folder = os.path.join(work, "probe")
        os.makedirs(probe_folder)
        log = open(os.path.join(work, "servers.log"), "w")
        x_server, x_name, x_pipe = start_x_server(log)
        env = program_env(x_name, home, work, JACK_NO_AUDIO_RESERVATION="1",
                          TONEVAULT_MIDI_API="jack", GTK_MODULES=probe,
                          TV_WALK_PROBE=probe_folder, LC_ALL="C.UTF-8")
        # xdotool and JACK's tools run from here, on the walk's display.
        os.environ["DISPLAY"] = x_name
        window_manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=log, stderr=log,
                                          env=env, preexec_fn=end_with_this_test)
        walk = Walk(program, emulator, env, work, output)
        if not wait_until(walk.screen.window_manager_running, 15):
            raise RuntimeError("openbox did not start")
        walk.run(os.path.join(home, "Nautilus.kls"))
        if walk.program is not None and walk.program.alive():
            fail("the program did not end at the walk's Ctrl+Q")
    except Exception as error:  # noqa: BLE001 - the walk's own trouble fails it with its reason
        import traceback
        traceback.print_exc()
        fail(f"the walk stopped: {error}")
    finally:
        if walk is not None:
            walk.finish()
            try:
                with open(walk.errors_path, errors="replace") as f:
                    errors = f.read()
                if errors.strip():
                    print("--- the program's standard error\n" + errors, file=sys.stderr)
            except FileNotFoundError:
                pass
        if window_manager is not None:
            window_manager.terminate()
            window_manager.wait()
        stop_x_server(x_server, x_pipe)
        if lock is not None:
            lock.close()
        shutil.rmtree(work, ignore_errors=True)
    print("the walk took %.1f s" % (time.monotonic() - started))
    return report(failures, "pictures in " + output)


if __name__ == "__main__":
    sys.exit(main())
