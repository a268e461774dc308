"""What the tests that start the real program on an X server of their own share."""
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import time

TEST_PID = os.getpid()


def end_with_this_test():
    """A Popen preexec_fn: the child gets SIGTERM when the test's process ends, however it ends,
    so no server outlives the test (a JACK server that is not stopped keeps its slot in JACK's
    registry of servers, which holds a few)."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(1, signal.SIGTERM) != 0 or os.getppid() != TEST_PID:  # PR_SET_PDEATHSIG
        os._exit(126)


def start_x_server(log):
    """Starts Xvfb on a free display; the process, the display's name and the pipe's read end,
    to be closed only once the server has ended (Xvfb ends when it cannot write its number).
    Without key repeat: a release that comes late on a loaded machine repeats no key."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1280x1024x24", "-nolisten", "tcp", "-r"],
                              pass_fds=(write_end,), stdout=log, stderr=log,
                              preexec_fn=end_with_this_test)
    os.close(write_end)
    text = b""
    deadline = time.monotonic() + 15
    while not text.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 0.5)
        if ready:
            chunk = os.read(read_end, 32)
            if not chunk:
                break
            text += chunk
    number = text.decode().strip()
    if not text.endswith(b"\n") or not number.isdigit():
        server.kill()
        server.wait()
        os.close(read_end)
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number, read_end


def stop_x_server(server, pipe):
    """Ends a server start_x_server started (either may be None), then closes its pipe."""
    if server is not None:
        server.terminate()
        server.wait()
    if pipe is not None:
        os.close(pipe)


def program_env(display, home, work, **settings):
    """The environment of the program under test: the display, a home folder of its own with
    the XDG folders in it, and the settings given; never Wayland, never the debug trace."""
    env = dict(os.environ, DISPLAY=display, HOME=home, TMPDIR=work,
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), **settings)
    for name in ("WAYLAND_DISPLAY", "TONEVAULT_DEBUG"):
        env.pop(name, None)
    return env


def missing_needs(tools, jack_server=False):
    """Why the test cannot run here: a tool missing, or no JACK server named; None when all is
    there."""
    if jack_server and not os.environ.get("JACK_DEFAULT_SERVER"):
        return "JACK_DEFAULT_SERVER names no JACK server: the test needs the test command's"
    for tool in tools:
        if shutil.which(tool) is None:
            return f"{tool} is missing (scripts/install-deps.sh installs it)"
    return None


def test_output(name):
    """An empty folder of that name for the pictures the test leaves for people."""
    output = os.path.join(os.environ.get("TV_TEST_OUTPUT") or
                          os.path.join(os.getcwd(), "test-output"), name)
    shutil.rmtree(output, ignore_errors=True)
    os.makedirs(output)
    return output


def report(failures, passed):
    """The test's exit status: its failures on standard error, or what passed."""
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        return 1
    print(passed)
    return 0


def wait_until(done, seconds, step=0.05):
    """What done() answers once it answers something true, or its last answer."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = done()
        if value:
            return value
        time.sleep(step)
    return done()


class XConnection:
    """A connection to the X server through Xlib (ctypes), with the calls every user needs and
    errors ignored: windows come and go while the program starts and closes, and one listed
    may be gone when it is asked about, which Xlib's default handler answers by ending the
    test."""

    def __init__(self, name):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.display = self.x11.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {name}")
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._ignore_errors = handler_type(lambda display, event: 0)
        self.x11.XSetErrorHandler.argtypes = [handler_type]
        self.x11.XSetErrorHandler.restype = ctypes.c_void_p
        self.x11.XSetErrorHandler(self._ignore_errors)
        self.root = self.x11.XDefaultRootWindow(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)
