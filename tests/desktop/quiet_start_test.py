#!/usr/bin/env python3
"""The real program started for a document, as the desktop starts it, with an X server and a
JACK server of its own (so that the keys it is sent reach no other test's windows and the MIDI
ports it opens belong to no other test). Escape answers the first start's questions about MIDI
ports (none chosen); the main window and the start-up picture show, the picture closes by
itself, and closing the main window (as a window manager asks) runs the close steps; SIGTERM
ends what is left. The standard error stream must hold nothing but, at most, the one line
about a missing MIDI system.

Arguments: the program, a set file."""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from xsession import (XConnection, end_with_this_test, program_env, report, start_x_server,
                      stop_x_server, wait_until)

MIDI_LINE = "Tonevault: no MIDI system: "
SANITIZER_NOTICE = re.compile(r"==\d+==Running thread \d+ was not suspended\. False leaks are possible\.$")
ESCAPE = 0xFF1B
CLIENT_MESSAGE = 33
CURRENT_TIME = 0


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("window_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


IS_VIEWABLE = 2


class Display(XConnection):
    """The few Xlib and XTest calls the test needs, through ctypes."""

    def __init__(self, name):
        super().__init__(name)
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                        ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                        ctypes.POINTER(ctypes.c_uint)]
        self.x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                        ctypes.POINTER(ctypes.c_char_p)]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                  ctypes.POINTER(XWindowAttributes)]
        self.x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_long, ctypes.c_void_p]
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_int, ctypes.c_ulong]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]

    def windows(self):
        """The top-level windows on screen (without a window manager, the root's children
        that are mapped) and their names."""
        root_return, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        root = self.x11.XDefaultRootWindow(self.display)
        if not self.x11.XQueryTree(self.display, root, ctypes.byref(root_return),
                                   ctypes.byref(parent), ctypes.byref(children),
                                   ctypes.byref(count)):
            return []
        found = []
        for i in range(count.value):
            attributes = XWindowAttributes()
            if (not self.x11.XGetWindowAttributes(self.display, children[i],
                                                  ctypes.byref(attributes))
                    or attributes.map_state != IS_VIEWABLE):
                continue
            name = ctypes.c_char_p()
            if self.x11.XFetchName(self.display, children[i], ctypes.byref(name)) and name.value:
                found.append((children[i], name.value.decode("latin-1")))
                self.x11.XFree(name)
        if children:
            self.x11.XFree(children)
        return found

    def titles(self):
        return [name for _, name in self.windows()]

    def ask_to_close(self, title):
        """Sends the windows of that title the window manager's close request
        (WM_DELETE_WINDOW); false when there is none."""
        protocols = self.x11.XInternAtom(self.display, b"WM_PROTOCOLS", False)
        delete = self.x11.XInternAtom(self.display, b"WM_DELETE_WINDOW", False)
        sent = False
        for window, name in self.windows():
            if not is_main_title(name, title):
                continue
            event = XClientMessageEvent(type=CLIENT_MESSAGE, send_event=True,
                                        display=self.display, window=window,
                                        message_type=protocols, format=32)
            event.data[0] = delete
            event.data[1] = CURRENT_TIME
            self.x11.XSendEvent(self.display, window, False, 0, ctypes.byref(event))
            sent = True
        self.x11.XFlush(self.display)
        return sent

    def press_escape(self):
        """Escape, with the pointer over the top-left corner, where the questions appear."""
        self.xtest.XTestFakeMotionEvent(self.display, -1, 60, 60, 0)
        code = self.x11.XKeysymToKeycode(self.display, ESCAPE)
        self.xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)


def start_jack_server(name, log):
    """Starts a JACK server with a dummy driver under that name; the process once it answers."""
    env = dict(os.environ, JACK_DEFAULT_SERVER=name, JACK_NO_AUDIO_RESERVATION="1")
    server = subprocess.Popen(["jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", "48000",
                               "-p", "256"], stdout=log, stderr=log, env=env,
                              preexec_fn=end_with_this_test)
    if subprocess.run(["jack_wait", "-w", "-t", "60"], env=env, stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        server.kill()
        server.wait()
        raise RuntimeError("jackd did not start")
    return server


def is_main_title(name, title):
    """The main window's title, alone or followed by the open set's name."""
    return name == title or name.startswith(title + " - ")


def main_window_shown(display):
    return any(is_main_title(name, "Tonevault") for name in display.titles())


def main():
    program, set_file = sys.argv[1], sys.argv[2]
    failures = []
    work = tempfile.mkdtemp(prefix="quiet-start-")
    x_server = x_pipe = jack = process = display = None
    try:
        home = os.path.join(work, "home")
        documents = os.path.join(work, "My Sets")
        os.makedirs(home)
        os.makedirs(documents)
        document = os.path.join(documents, "Opened Set.kls")
        shutil.copyfile(set_file, document)
        jack_name = f"tonevault-quiet-{os.getpid()}"
        with open(os.path.join(work, "servers.log"), "w") as log:
            x_server, x_name, x_pipe = start_x_server(log)
            jack = start_jack_server(jack_name, log)
        env = program_env(x_name, home, work, JACK_DEFAULT_SERVER=jack_name,
                          JACK_NO_AUDIO_RESERVATION="1", TONEVAULT_MIDI_API="jack")
        display = Display(x_name)
        errors_path = os.path.join(work, "stderr")
        with open(errors_path, "w") as errors:
            process = subprocess.Popen([program, document], stdout=subprocess.DEVNULL,
                                       stderr=errors, env=env, cwd=work)

        # Answers the questions as they come, until the start-up picture shows.
        # The picture showed after the last look that did not find it began: its time on
        # screen is measured from there, so that a slow look (a loaded machine) cannot make
        # it seem shorter than it was.
        running = lambda: process.poll() is None
        last_unseen = [time.monotonic()]
        def picture_shown():
            looked = time.monotonic()
            if "About..." in display.titles():
                return True
            last_unseen[0] = looked
            display.press_escape()
            return False
        if not wait_until(lambda: not running() or picture_shown(), 120):
            failures.append("the start-up picture did not show; windows: %r" % (display.titles(),))
        elif running():
            if not main_window_shown(display):
                failures.append("no main window titled Tonevault: %r" % (display.titles(),))
            if not wait_until(lambda: "About..." not in display.titles(), 30):
                failures.append("the start-up picture did not close by itself")
            elif time.monotonic() - last_unseen[0] < 3.0:
                failures.append("the start-up picture closed before its time")
            # Closed as a window manager closes it: the close steps run.
            if not display.ask_to_close("Tonevault"):
                failures.append("no main window to close")
            elif not wait_until(lambda: not main_window_shown(display), 60):
                failures.append("the main window did not close")

        if not running() and process.returncode not in (0, -signal.SIGTERM):
            failures.append(f"the program ended with {process.returncode}")
        if running():
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                failures.append("SIGTERM did not end the program within 60 s")

        with open(errors_path, errors="replace") as f:
            lines = f.read().splitlines()
        midi_lines = [line for line in lines if line.startswith(MIDI_LINE)]
        # The leak check of the sanitizer build says so when a thread ran on while it stopped
        # the others at exit (a loaded machine); a leak it then finds is still told and fails.
        others = [line for line in lines
                  if not line.startswith(MIDI_LINE) and not SANITIZER_NOTICE.match(line)]
        if len(midi_lines) > 1 or others:
            failures.append("standard error was not quiet:\n" + "\n".join(lines))
    finally:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()
        if display is not None:
            display.close()
        if jack is not None:
            jack.terminate()
            jack.wait()
        stop_x_server(x_server, x_pipe)
        shutil.rmtree(work, ignore_errors=True)
    return report(failures, "started for a document, showed its windows, closed and ended quietly")


if __name__ == "__main__":
    sys.exit(main())
