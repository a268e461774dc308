#!/usr/bin/env python3
"""The build's own steps, run as the build runs them on a desktop: DISPLAY names an X server
that would show any window (one of the test's own), and HOME is a builder's home folder. Each
template source of the instrument modules goes through kltbuild, the Nautilus module through
nautilusbuild. A step fails the test when it opens a window (it would wait for a click), when
it touches anything under HOME (its paths traced with strace), when it fails or writes to
standard error, or when a template's custom control did not find its panel library beside the
template, in the module's folder of the build tree.

Arguments: kltbuild, nautilusbuild, the resources' source folder, the build's resource
folder."""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from xsession import XConnection, missing_needs, report, start_x_server, stop_x_server

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
CREATE_NOTIFY = 16
MAP_NOTIFY = 19
STEP_SECONDS = 300


class WindowWatch(XConnection):
    """Hears of every window made or mapped on the screen from now on."""

    def __init__(self, name):
        super().__init__(name)
        self.x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x11.XPending.argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XSelectInput(self.display, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        self.x11.XSync(self.display, False)

    def windows_seen(self):
        """How many windows were made or mapped since the last call."""
        self.x11.XSync(self.display, False)
        seen = 0
        event = ctypes.create_string_buffer(192)  # an XEvent
        while self.x11.XPending(self.display) > 0:
            self.x11.XNextEvent(self.display, event)
            kind = ctypes.c_int.from_buffer(event).value
            seen += kind in (CREATE_NOTIFY, MAP_NOTIFY)
        return seen


def traced_paths(trace):
    """The paths that the traced calls named, each once."""
    paths = []
    with open(trace, errors="replace") as f:
        for line in f:
            for path in re.findall(r'"((?:[^"\\]|\\.)*)"', line):
                if path.startswith("/") and path not in paths:
                    paths.append(path)
    return paths


def opened(trace, path):
    """Whether the traced process opened that file."""
    with open(trace, errors="replace") as f:
        return any("open" in line and f'"{path}"' in line and "= -1" not in line for line in f)


def main():
    kltbuild, nautilusbuild, sources, built = (os.path.abspath(a) for a in sys.argv[1:5])
    missing = missing_needs(("Xvfb", "strace"))
    if missing:
        return report([missing], "")
    failures = []
    work = tempfile.mkdtemp(prefix="build-steps-")
    x_server = x_pipe = watch = None
    try:
        home = os.path.join(work, "jürgen home")
        os.makedirs(home)
        with open(os.path.join(work, "xvfb.log"), "w") as log:
            x_server, x_name, x_pipe = start_x_server(log)
        watch = WindowWatch(x_name)
        env = dict(os.environ, DISPLAY=x_name, HOME=home, TMPDIR=work,
                   ASAN_OPTIONS="detect_leaks=0")
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        output = os.path.join(work, "share")

        steps = []
        for folder, _, names in os.walk(os.path.join(sources, "Instruments")):
            for name in sorted(n for n in names if n.endswith(".kltsrc")):
                source = os.path.join(folder, name)
                relative = os.path.relpath(source, sources)[:-len("src")]
                target = os.path.join(output, relative)
                module = os.path.dirname(relative)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                # The module's panel libraries, where the build puts them.
                libraries = os.path.join(built, module, "Linux")
                if os.path.isdir(libraries) and not os.path.lexists(os.path.join(output, module, "Linux")):
                    os.symlink(libraries, os.path.join(output, module, "Linux"))
                with open(source, errors="replace") as f:
                    wanted = re.findall(r"^Custom Dll=(.+)$", f.read(), re.M)
                needs = [os.path.join(output, module, "Linux", n.strip() + ".so") for n in wanted]
                steps.append((relative, [kltbuild, source, target], target, needs))
        if not any(needs for _, _, _, needs in steps):
            failures.append("no template source names a custom control's library: the check "
                            "of the library's folder saw nothing")
        steps.append(("the Nautilus module", [nautilusbuild, os.path.join(output, "Instruments")],
                      os.path.join(output, "Instruments", "Nautilus", "Nautilus.kls"), []))

        for what, command, target, needs in steps:
            trace = os.path.join(work, "trace")
            step = subprocess.Popen(["strace", "-f", "-qq", "-e", "trace=%file", "-o", trace] +
                                    command, env=env, cwd=work, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, text=True, errors="replace",
                                    start_new_session=True)
            try:
                _, errors = step.communicate(timeout=STEP_SECONDS)
                if step.returncode != 0 or errors.strip() or not os.path.isfile(target):
                    failures.append(f"{what}: the step ended with {step.returncode}, wrote "
                                    f"{'nothing' if not os.path.isfile(target) else target}, "
                                    f"standard error: {errors.strip()!r}")
            except subprocess.TimeoutExpired:
                failures.append(f"{what}: the step did not end in {STEP_SECONDS} s (waiting for "
                                "a click?)")
                os.killpg(step.pid, signal.SIGKILL)
                step.communicate()
            windows = watch.windows_seen()
            if windows:
                failures.append(f"{what}: the step made or showed {windows} windows")
            in_home = [p for p in traced_paths(trace) if p == home or p.startswith(home + "/")]
            if in_home:
                failures.append(f"{what}: the step touched the builder's home: " +
                                ", ".join(in_home[:5]))
            for library in needs:
                if not opened(trace, library):
                    failures.append(f"{what}: the custom control's library {library} beside "
                                    "the template was not loaded")
        made = []
        for folder, folders, files in os.walk(home):
            made += [os.path.join(folder, n) for n in folders + files]
        if made:
            failures.append("the steps made files in the builder's home: " + ", ".join(made[:5]))
    finally:
        if watch is not None:
            watch.close()
        stop_x_server(x_server, x_pipe)
        shutil.rmtree(work, ignore_errors=True)
    return report(failures, "every build step ran without a window, outside the builder's home")


if __name__ == "__main__":
    sys.exit(main())
