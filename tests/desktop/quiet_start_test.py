#!/usr/bin/env python3
"""The real program started for a document, as the desktop starts it, under an X server of its
own (so that the keys it is sent reach no other test's windows). Escape answers the first
start's questions about MIDI ports (none chosen); the main window and the start-up picture
show, the picture closes by itself, and SIGTERM ends the program. Its standard error stream
must hold nothing but, at most, the one line about a missing MIDI system.

Arguments: the program, a set file."""
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

MIDI_LINE = "Tonevault: no MIDI system: "
ESCAPE = 0xFF1B


class Display:
    """The few Xlib and XTest calls the test needs, through ctypes."""

    def __init__(self, name):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                        ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                        ctypes.POINTER(ctypes.c_uint)]
        self.x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                        ctypes.POINTER(ctypes.c_char_p)]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_int, ctypes.c_ulong]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        # A busy machine may take a moment to accept the first client.
        for _ in range(50):
            self.display = self.x11.XOpenDisplay(name.encode())
            if self.display:
                return
            time.sleep(0.1)
        raise RuntimeError(f"cannot open display {name}")

    def titles(self):
        """The names of the top-level windows (without a window manager, the root's children)."""
        root_return, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        root = self.x11.XDefaultRootWindow(self.display)
        if not self.x11.XQueryTree(self.display, root, ctypes.byref(root_return),
                                   ctypes.byref(parent), ctypes.byref(children),
                                   ctypes.byref(count)):
            return []
        names = []
        for i in range(count.value):
            name = ctypes.c_char_p()
            if self.x11.XFetchName(self.display, children[i], ctypes.byref(name)) and name.value:
                names.append(name.value.decode("latin-1"))
                self.x11.XFree(name)
        if children:
            self.x11.XFree(children)
        return names

    def press_escape(self):
        """Escape, with the pointer over the top-left corner, where the questions appear."""
        self.xtest.XTestFakeMotionEvent(self.display, -1, 60, 60, 0)
        code = self.x11.XKeysymToKeycode(self.display, ESCAPE)
        self.xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def start_x_server(log):
    """Starts Xvfb on a free display; the process and the display's name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    ready, _, _ = select.select([read_end], [], [], 15)
    number = os.read(read_end, 32).decode().strip() if ready else ""
    os.close(read_end)
    if not number.isdigit():
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def main():
    program, set_file = sys.argv[1], sys.argv[2]
    failures = []
    work = tempfile.mkdtemp(prefix="quiet-start-")
    server = process = display = None
    try:
        home = os.path.join(work, "home")
        documents = os.path.join(work, "My Sets")
        os.makedirs(home)
        os.makedirs(documents)
        document = os.path.join(documents, "Opened Set.kls")
        shutil.copyfile(set_file, document)
        with open(os.path.join(work, "xvfb.log"), "w") as log:
            server, name = start_x_server(log)
        env = dict(os.environ, DISPLAY=name, HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"))
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("TONEVAULT_DEBUG", None)
        display = Display(name)
        errors_path = os.path.join(work, "stderr")
        with open(errors_path, "w") as errors:
            process = subprocess.Popen([program, document], stdout=subprocess.DEVNULL,
                                       stderr=errors, env=env, cwd=work)

        # Answers the questions as they come, and watches the windows.
        seen_main = False
        splash_shown = splash_gone = None
        started = time.monotonic()
        while time.monotonic() - started < 60 and process.poll() is None:
            now = time.monotonic()
            titles = display.titles()
            seen_main = seen_main or "Tonevault" in titles
            if splash_shown is None and "About..." in titles:
                splash_shown = now
            elif splash_shown is not None and "About..." not in titles:
                splash_gone = now
                break
            if splash_shown is None:
                display.press_escape()
            time.sleep(0.25)

        if process.poll() is not None:
            failures.append(f"the program ended by itself with {process.returncode}")
        if not seen_main:
            failures.append("no main window titled Tonevault")
        if splash_shown is None:
            failures.append("the start-up picture did not show")
        elif splash_gone is None:
            failures.append("the start-up picture did not close by itself")
        elif not 3.0 <= splash_gone - splash_shown <= 10.0:
            failures.append(f"the start-up picture closed after {splash_gone - splash_shown:.1f} s")

        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                failures.append("SIGTERM did not end the program within 20 s")

        with open(errors_path, errors="replace") as f:
            lines = f.read().splitlines()
        midi_lines = [line for line in lines if line.startswith(MIDI_LINE)]
        others = [line for line in lines if not line.startswith(MIDI_LINE)]
        if len(midi_lines) > 1 or others:
            failures.append("standard error was not quiet:\n" + "\n".join(lines))
    finally:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()
        if display is not None:
            display.close()
        if server is not None:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        return 1
    print("started for a document, showed its windows and ended quietly")
    return 0


if __name__ == "__main__":
    sys.exit(main())
