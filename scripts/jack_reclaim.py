#!/usr/bin/env python3
"""Frees the JACK server slots of servers that died without leaving.

JACK keeps at most 8 servers in its shared registry and reclaims a dead server's slot only when
a server of the same name starts. Test servers have names of their own, so a few that were
killed leave the machine unable to start any server: "Too many servers already active".
"""
import errno
import os
import struct
import sys

REGISTRY = "/dev/shm/jack-shm-registry"
MAGIC = b"KCAJ"
HEADER = 24          # magic, protocol, type, size, header and entry lengths
SLOT = 264           # pid and a 257-byte name, padded
SLOTS = 8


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
    with os.fdopen(fd, "r+b") as registry:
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
    sys.exit(main())
