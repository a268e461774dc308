#!/usr/bin/env python3
"""The real program in use, quiet where nothing is wrong: under a window manager (openbox) on an
X server of the test's own, with a home folder "jürgen home" and the test command's JACK server.

The program's INI names the demo instrument's ports ("Demo Synth") while the instrument is
switched off: the program starts without asking about MIDI ports; then the instrument is
switched on (tv_emulator) and the program's ports connect to it by themselves. Preferences is
opened twice from the program's menu and closed with Escape; the Nautilus set (no Nautilus
device anywhere) is handed to the running program as a file manager hands it, and left open
while its global editor looks for the device and gives up; Ctrl+Q ends the program. Standard
error stays empty from start to end. Pictures in $TV_TEST_OUTPUT/quiet-use.

Arguments: the program, tv_emulator, the probe module, the Nautilus set."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import walk_test as walk
from walk_test import JackServerLock, Walk, click, connected, key, wait_until
from xsession import (end_with_this_test, missing_needs, program_env, report, start_x_server,
                      stop_x_server, test_output)

IN_PORT = "Demo Synth-tx:out"
OUT_PORT = "Demo Synth-rx:in"
# The global editor asks the instrument every few seconds before it gives up.
NAUTILUS_SETTLE_SECONDS = 8
SANITIZER_NOTICE = re.compile(r"==\d+==Running thread \d+ was not suspended\. False leaks are possible\.$")


def choose_ports(home):
    """The ports as a user who chose the instrument's leaves them in the program's INI."""
    folder = os.path.join(home, ".config", "Tonevault", "Orvane", "Omnitone", "v12")
    os.makedirs(folder)
    with open(os.path.join(folder, "VT.ini"), "w") as ini:
        ini.write(f"[Midi In Ports]\nOpenAll=0\nPortCount=1\nPortName0={IN_PORT}\n"
                  f"[Midi Out Ports]\nOpenAll=0\nPortCount=1\nPortName0={OUT_PORT}\n")


class ErrorStream:
    """The program's standard error, told a step at a time."""

    def __init__(self, path):
        self.path, self.told = path, 0

    def check(self, after):
        try:
            with open(self.path, errors="replace") as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            lines = []
        for line in lines[self.told:]:
            if not SANITIZER_NOTICE.match(line):
                walk.fail(f"standard error after {after}: {line}")
        self.told = len(lines)


class QuietUse(Walk):
    def start_without_instrument(self):
        self.start_program()
        asked = []
        def settled():
            box, text = self.modal()
            if box is not None:
                # Its texts once it is laid out.
                time.sleep(0.5)
                asked.append(self.modal()[1] or text)
                self.picture("start-question")
                key("Escape")
                time.sleep(0.5)
                return False
            windows = self.program.windows()
            return (any(walk.is_main(w) for w in windows) and
                    not any(w["title"] == "About..." for w in windows))
        if not wait_until(lambda: not self.program.alive() or settled(), 90, 0.3):
            walk.fail(f"the program did not settle after its start: {self.program.windows()}")
        for text in asked:
            walk.fail(f"the start with the chosen instrument switched off asked: {text}")
        time.sleep(0.5)
        self.picture("started-instrument-off")

    def instrument_appears(self):
        for port in (OUT_PORT, IN_PORT):
            if connected(port):
                walk.fail(f"{port} is connected before the instrument is switched on")
        self.start_instrument()
        for port in (OUT_PORT, IN_PORT):
            if not wait_until(lambda: connected(port), 15):
                walk.fail(f"the chosen port {port} did not open when the instrument appeared")
        self.picture("instrument-on")

    def preferences(self, round):
        bar = self.bar_items()
        if not bar:
            walk.fail("no menu bar")
            return
        menu, items = self.open_menu([bar[0]["label"]])
        item = next((i for i in items if i["label"].startswith("Preferences")), None)
        if item is None:
            walk.fail(f"no Preferences in the menu {bar[0]['label']}")
            self.close_menus()
            return
        before = {w["title"] for w in self.program.windows()}
        click(item["x"] + item["w"] // 2, item["y"] + item["h"] // 2)
        shown = self.program.wait_window(lambda w: w["title"] not in before, 15)
        if shown is None:
            walk.fail("Preferences showed no window")
            return
        time.sleep(0.5)
        self.picture(f"preferences-{round}")
        key("Escape")
        if not wait_until(lambda: all(w["title"] != shown["title"]
                                      for w in self.program.windows()), 10):
            walk.fail("Escape did not close Preferences")

    def open_nautilus(self, set_file):
        # A file manager starts the program for the file: the running one takes it.
        self.hand_over(set_file)
        if not wait_until(lambda: "Nautilus" in ((self.main() or {}).get("title") or ""), 30, 0.3):
            walk.fail(f"the Nautilus set did not open: {self.program.windows()}")
            return
        # The set open while the global editor looks for its device and gives up.
        deadline = time.monotonic() + NAUTILUS_SETTLE_SECONDS
        while time.monotonic() < deadline:
            box, text = self.modal()
            if box is not None:
                walk.note(f"the Nautilus set without its device said: {text}")
                self.picture("nautilus-box")
                key("Return")
            time.sleep(0.3)
        self.picture("nautilus-open")


def main():
    program, emulator, probe, nautilus = sys.argv[1:5]
    missing = missing_needs(("Xvfb", "openbox", "xdotool", "jack_lsp"), jack_server=True)
    if missing:
        return report([missing], "")
    server = os.environ["JACK_DEFAULT_SERVER"]
    output = test_output("quiet-use")
    work = tempfile.mkdtemp(prefix="quiet-use-")
    lock = x_server = x_pipe = window_manager = use = None
    try:
        lock = JackServerLock(server)
        home = os.path.join(work, "jürgen home")
        os.makedirs(home)
        choose_ports(home)
        set_file = os.path.join(home, "Nautilus.kls")
        shutil.copyfile(nautilus, set_file)
        probe_folder = os.path.join(work, "probe")
        os.makedirs(probe_folder)
        log = open(os.path.join(work, "servers.log"), "w")
        x_server, x_name, x_pipe = start_x_server(log)
        env = program_env(x_name, home, work, JACK_NO_AUDIO_RESERVATION="1",
                          TONEVAULT_MIDI_API="jack", GTK_MODULES=probe,
                          TV_WALK_PROBE=probe_folder, LC_ALL="C.UTF-8")
        os.environ["DISPLAY"] = x_name
        window_manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=log, stderr=log,
                                          env=env, preexec_fn=end_with_this_test)
        use = QuietUse(program, emulator, env, work, output)
        if not wait_until(use.screen.window_manager_running, 15):
            raise RuntimeError("openbox did not start")
        errors = ErrorStream(use.errors_path)
        use.start_without_instrument()
        errors.check("the start with the instrument switched off")
        use.instrument_appears()
        errors.check("the instrument switched on")
        for round in (1, 2):
            use.preferences(round)
        errors.check("Preferences")
        use.open_nautilus(set_file)
        errors.check("the Nautilus set")
        use.quit_with_control_q()
        errors.check("Ctrl+Q")
    except Exception as error:  # noqa: BLE001 - the test's own trouble fails it with its reason
        import traceback
        traceback.print_exc()
        walk.fail(f"the test stopped: {error}")
    finally:
        if use is not None:
            use.finish()
        if window_manager is not None:
            window_manager.terminate()
            window_manager.wait()
        stop_x_server(x_server, x_pipe)
        if lock is not None:
            lock.close()
        shutil.rmtree(work, ignore_errors=True)
    return report(walk.failures, "quiet from start to end; pictures in " + output)


if __name__ == "__main__":
    sys.exit(main())
