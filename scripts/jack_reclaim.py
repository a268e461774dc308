#!/usr/bin/env python3
"""Frees the JACK server slots of servers that died without leaving.

JACK keeps at most 8 servers in its shared registry and reclaims a dead server's slot only when
a server of the same name starts. Test servers have names of their own, so a few that were
killed leave the machine unable to start any server: "Too many servers already active".
"""
import ctypes
import errno
import os
import struct
import sys

REGISTRY = "/dev/shm/jack-shm-registry"
MAGIC = b"KCAJ"
HEADER = 24          # magic, protocol, type, size, header and entry lengths
SLOT = 264           # pid and a 257-byte name, padded
SLOTS = 8
# JACK's servers take this System V semaphore while they change the registry.
SEMAPHORE_KEY = 0x282929
SEM_UNDO = 0x1000


class SemBuf(ctypes.Structure):
    _fields_ = [("sem_num", ctypes.c_ushort), ("sem_op", ctypes.c_short), ("sem_flg", ctypes.c_short)]


class TimeSpec(ctypes.Structure):
    _fields_ = [("tv_sec", ctypes.c_long), ("tv_nsec", ctypes.c_long)]


class RegistryLock:
    """Held as a server starting or stopping holds it, so that no slot changes under the sweep.
    Without the semaphore no server ever ran, and nothing is held."""

    def __init__(self):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.semid = self.libc.semget(SEMAPHORE_KEY, 0, 0)

    def _add(self, value, seconds):
        op = SemBuf(0, value, SEM_UNDO)
        limit = TimeSpec(seconds, 0)
        if self.libc.semtimedop(self.semid, ctypes.byref(op), 1, ctypes.byref(limit)) != 0:
            raise OSError(ctypes.get_errno(), "JACK's registry lock: " + os.strerror(ctypes.get_errno()))

    def __enter__(self):
        if self.semid >= 0:
            self._add(-1, 10)
        return self

    def __exit__(self, *exc):
        if self.semid >= 0:
            self._add(1, 10)


def alive(pid):
    try:
        os.kill(pid, 0)
    except OSError as e:
        return e.errno == errno.EPERM
    return True


def main():
    try:
        fd = os.open(REGISTRY, os.O_RDWR)
    except FileNotFoundError:
        return 0
    except OSError as e:
        print(f"cannot open {REGISTRY}: {e.strerror}", file=sys.stderr)
        return 1
    with os.fdopen(fd, "r+b") as registry, RegistryLock():
        data = registry.read(HEADER + SLOTS * SLOT)
        if len(data) < HEADER + SLOTS * SLOT or data[:4] != MAGIC:
            return 0
        for i in range(SLOTS):
            at = HEADER + i * SLOT
            (pid,) = struct.unpack_from("=i", data, at)
            if pid > 0 and not alive(pid):
                registry.seek(at)
                registry.write(bytes(SLOT))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except OSError as e:
        print(f"{sys.argv[0]}: {e}", file=sys.stderr)
        sys.exit(1)
