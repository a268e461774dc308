#!/usr/bin/env python3
"""Writes the binary resources of the program: the plain pictures the windows show and the demo
instrument module's driver files and SysEx buffer maps. Run from anywhere; it writes into the
resources folder beside it. The output is kept in the repository, so the build needs no Python.

The demo instrument ("Demo Synth", manufacturer id 7D for non-commercial use) speaks:
  program dump  F0 7D 0n 10 <16 name bytes> <48 parameter bytes> cs F7        (70 bytes)
  program ask   F0 7D 0n 11 F7
  bank dump     F0 7D 0n 12 16 x (<16 name bytes> <48 parameter bytes>) cs F7  (1030 bytes)
  bank ask      F0 7D 0n 13 F7
with n the device number (0-15) and cs = (-sum of the bytes after the command byte) & 7F."""
import os
import struct
from pngwrite import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)

# ---- pictures ---------------------------------------------------------------------------------


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def set_list_header(x, y):
    # A dark bar with a lighter top edge and three small "file" marks on the left.
    if y == 0:
        return (0x90, 0x90, 0x98)
    if y == 23:
        return (0x10, 0x10, 0x14)
    base = mix((0x48, 0x4A, 0x52), (0x26, 0x27, 0x2C), y / 23)
    for i in range(3):
        left = 8 + i * 12
        if left <= x < left + 8 and 6 <= y < 18:
            return (0xD8, 0xD8, 0xDC) if y != 6 else (0xF0, 0xF0, 0xF4)
    return base


def collection_header(x, y):
    # The collection's banner: a dark bar with a lighter top edge and a row of small "cards".
    if y == 0:
        return (0x90, 0x90, 0x98)
    if y == 23:
        return (0x10, 0x10, 0x14)
    base = mix((0x46, 0x4C, 0x56), (0x24, 0x27, 0x2E), y / 23)
    for i in range(4):
        left = 8 + i * 10
        if left <= x < left + 7 and 5 + i % 2 <= y < 17 + i % 2:
            return (0xD0, 0xD4, 0xDC)
    return base


def rendering(x, y):
    # The set host's face before its window arrives: a quiet diagonal gradient with a frame.
    if x in (0, 199) or y in (0, 199):
        return (0x40, 0x40, 0x44)
    return mix((0x6C, 0x6E, 0x74), (0x4A, 0x4B, 0x50), (x + y) / 398)


def instrument(x, y):
    # A small synthesizer: a dark case, a panel of knobs and a keyboard.
    if not (4 <= x < 156 and 6 <= y < 54):
        return (0x30, 0x30, 0x34)
    if y < 28:
        for i in range(6):
            cx, cy = 20 + i * 24, 17
            if (x - cx) ** 2 + (y - cy) ** 2 <= 25:
                return (0xE0, 0x90, 0x30) if (x - cx) ** 2 + (y - cy) ** 2 <= 4 else (0xC8, 0xC8, 0xCC)
        return (0x38, 0x3A, 0x40)
    if y < 30:
        return (0x20, 0x20, 0x24)
    key = (x - 4) % 8
    white = (0xF4, 0xF4, 0xF0) if key != 7 else (0x80, 0x80, 0x80)
    black_keys = {1, 2, 4, 5, 6}
    if y < 44 and ((x - 4) // 8) % 7 in black_keys and key < 3:
        return (0x18, 0x18, 0x18)
    return white


# ---- the demo instrument module ---------------------------------------------------------------

MODULE = "Demo Synth"
MAKE = b"Orvane"
MANUFACTURER = 0x7D
PROGRAM_ID = 7001
BANK_ID = 7002
VOICE_BYTES = 64
PROGRAM_TEMPLATE = b"Demo Synth/Demo Program.klt"
PATCHES = 16


def synth_header(model, data_type, instrument_id, data_length, header_size, patch_count, stride,
                 name_offset, csum_start, csum_count, csum_store, request, bank, extension,
                 voice_offset):
    s = bytearray(370)
    s[0:len(MAKE)] = MAKE
    s[16:16 + len(model)] = model
    struct.pack_into(">I", s, 42, data_length)
    struct.pack_into(">I", s, 46, header_size)
    struct.pack_into(">I", s, 50, patch_count)
    struct.pack_into(">I", s, 54, stride)
    struct.pack_into(">I", s, 58, 16)            # name length
    struct.pack_into(">i", s, 62, name_offset)
    s[66] = 1                                    # the format has a SysEx channel
    s[67] = 0                                    # the channel (device number)
    struct.pack_into(">I", s, 68, 2)             # the channel's byte
    s[73] = len(request)
    s[74:74 + len(request)] = request
    s[94] = 1                                    # the request carries the channel
    s[95] = 2                                    # at byte 2
    struct.pack_into(">I", s, 98, csum_start)
    struct.pack_into(">I", s, 102, csum_count)
    struct.pack_into(">I", s, 106, csum_store)
    s[116] = 1 if bank else 0                    # a bank of several patches
    s[117] = 2                                   # only the exact data length counts as received
    s[118] = 0                                   # checksum type 0: (-sum) & 7F
    s[124] = MANUFACTURER
    s[135] = 0                                   # bytes stored as they are
    s[172] = 0                                   # names in plain ASCII
    s[173] = 0                                   # IN port
    s[174] = 0                                   # OUT port
    s[176], s[177] = 0, 15                       # lowest and highest patch, low bytes
    struct.pack_into(">I", s, 180, VOICE_BYTES)  # logical bytes of one patch
    struct.pack_into(">I", s, 184, voice_offset)  # where they start inside a patch
    struct.pack_into(">H", s, 198, instrument_id)
    struct.pack_into(">h", s, 204, 0)            # numbering style 0 shows patch 0 as 1
    folder = MODULE.encode()
    s[206:206 + len(folder)] = folder
    s[238:238 + len(extension)] = extension
    s[190], s[191] = 0, 15                       # lowest and highest SysEx channel
    s[284] = 0                                   # default MIDI channel
    s[285] = 0                                   # default SysEx channel
    s[342:342 + len(data_type)] = data_type
    s[354:354 + 4] = b"Demo"
    if bank:
        definition = MODULE.encode()             # the bank's INI: "<definition>/<model>.ini"
        s[136:136 + len(definition)] = definition
        struct.pack_into(">H", s, 200, PROGRAM_ID)  # its patches are programs
        s[279] = 2                               # the instrument's bank
    else:
        # The program's editor template, beside the driver; its INI is "Demo Program.ini".
        s[136:136 + len(PROGRAM_TEMPLATE)] = PROGRAM_TEMPLATE
    return bytes(s)


def checksum(data):
    return (-sum(data)) & 0x7F


def program_body(name):
    patch = name.ljust(16).encode()[:16] + bytes(48)
    return bytes([0xF0, MANUFACTURER, 0x00, 0x10]) + patch + bytes([checksum(patch), 0xF7])


def bank_body():
    patches = b"".join(("Init %02d" % (i + 1)).ljust(16).encode() + bytes(48)
                       for i in range(PATCHES))
    return bytes([0xF0, MANUFACTURER, 0x00, 0x12]) + patches + bytes([checksum(patches), 0xF7])


# ---- the bank's audition macro ------------------------------------------------------------------
# The bank hands the macro one patch's 64 bytes; it sends them as a program dump to the edit
# buffer. Source, as the macro compiler reads it:
#   GA 70                 ; a work buffer for the whole message
#   GN                    ; the cursor into it, the patch kept as the copy source
#   FA 4 0 F0 7D 00 10    ; the head (the device number goes into byte 2 on sending)
#   GC 0 4 64             ; the patch after it
#   K 0 0 4 64 68         ; the checksum of the patch bytes
#   FA 1 69 F7
#   T 70
#   GO
#   GF 0


def long_operand(value):
    return struct.pack(">I", value)


def audition_macro():
    group18 = 18
    code = bytes([group18, 0]) + long_operand(70)                                  # GA 70
    code += bytes([group18, 2])                                                    # GN
    head = bytes([0xF0, MANUFACTURER, 0x00, 0x10])
    code += bytes([11]) + long_operand(len(head)) + long_operand(0) + head         # FA
    code += bytes([group18, 4]) + long_operand(0) + long_operand(4) + long_operand(VOICE_BYTES)
    code += bytes([10, 0, 0]) + long_operand(4) + long_operand(VOICE_BYTES) + long_operand(68)
    code += bytes([11]) + long_operand(1) + long_operand(69) + bytes([0xF7])        # FA
    code += bytes([0]) + long_operand(70)                                          # T 70
    code += bytes([group18, 3])                                                    # GO
    code += bytes([group18, 1]) + long_operand(0)                                  # GF 0
    return code + bytes([0xFF])


def colour(r, g, b):
    """An INI colour: 0x00BBGGRR as a decimal number."""
    return b << 16 | g << 8 | r


def bank_ini():
    """The bank's INI: the grid's look, and what a patch the user clears starts as (its name,
    all else 0)."""
    name = "Init Program".ljust(16).encode()
    lines = ["; The demo bank's settings, read by the bank editor.",
             "; The grid's look; colours are 0x00BBGGRR as decimal numbers.", "[Bank]",
             "LoText=%d" % colour(0x20, 0x24, 0x2C), "LoBack=%d" % colour(0xF6, 0xF4, 0xEE),
             "HiText=%d" % colour(0xFF, 0xFF, 0xFF), "HiBack=%d" % colour(0x2A, 0x4E, 0x8C),
             "Border=%d" % colour(0x50, 0x56, 0x60), "Shadow=%d" % colour(0x48, 0x4C, 0x54),
             "AltBack=%d" % colour(0xE8, 0xEC, 0xF2), "UseAltBack=1", "Rounding=8", "",
             "[Bank Init]", "Enable=1"]
    lines += ["%d=%d" % (i, name[i] if i < len(name) else 0) for i in range(VOICE_BYTES)]
    return "\n".join(lines) + "\n"


def iff_chunk(kind, data):
    if len(data) % 2:
        data += b"\0"
    return kind + struct.pack(">I", len(data)) + data


def data_file(header, body, names, file_name, audition):
    chunks = iff_chunk(b"CHNL", bytes(4))
    chunks += iff_chunk(b"SHDR", header)
    if names:
        chunks += iff_chunk(b"NAME", names)
    chunks += iff_chunk(b"FILE", file_name.encode() + b"\0")
    if audition:
        chunks += iff_chunk(b"AUDI", audition)
    chunks += iff_chunk(b"BODY", body)
    return b"FORM" + struct.pack(">I", 4 + len(chunks)) + b"SYN9" + chunks


def name_part(names):
    return b"".join(n.encode()[:32].ljust(33, b"\0") for n in names)


def std_descriptor(size, pattern):
    """One standard SysEx descriptor record: the whole message copied to the data's start."""
    record = bytearray([0])
    record += struct.pack(">IiII", size, 0, 0, 0)
    record += bytes([0])                          # fixed length
    record += struct.pack(">I", len(pattern))
    for offset, _ in pattern:
        record += struct.pack(">i", offset)
    record += struct.pack(">I", len(pattern))
    record += bytes(v for _, v in pattern)
    record += bytes([0, 0]) + struct.pack(">I", 0)  # no base value
    if len(record) % 2:
        record += b"\0"
    return bytes(record)


def sysex_map(records):
    body = b"SYSXDESC" + struct.pack(">II", 4, len(records))
    for r in records:
        body += b"DATA" + struct.pack(">I", len(r)) + r
    return b"FORM" + struct.pack(">I", 16 + sum(8 + len(r) for r in records)) + body


def descriptor_ini(instrument_id, size, pattern):
    lines = ["[ID Descriptor %d]" % instrument_id, "Count=1", "Type=0", "",
             "[ID Descriptor %d - Msg 0]" % instrument_id, "Size=%d" % size, "CopyBytes=0",
             "SrcOffset=0", "DstOffset=0", "isVariable=0", "Count=%d" % len(pattern)]
    for i, (offset, value) in enumerate(pattern):
        lines += ["Ofs%d=%d" % (i, offset), "Val%d=%d" % (i, value)]
    return "\n".join(lines) + "\n"


def main():
    write_png(os.path.join(RES, "SetListHdr.png"), 120, 24, set_list_header)
    write_png(os.path.join(RES, "CollectionHdr.png"), 120, 24, collection_header)
    write_png(os.path.join(RES, "Rendering.png"), 200, 200, rendering)
    folder = os.path.join(RES, "Instruments", MODULE)
    write_png(os.path.join(folder, MODULE + ".png"), 160, 60, instrument)

    drivers = [
        # The program's 64 bytes start after its 4-byte head (the parameter offset); a patch's
        # name is the first 16 of its bytes (name offset 0 from there, in the program as in the
        # bank) and lives there alone: neither driver has NAME entries.
        ("Demo Program.dsp", PROGRAM_ID,
         synth_header(b"Demo Program", b"Program", PROGRAM_ID, 70, 0, 1, 70, 0, 4, 64, 68,
                      bytes([0xF0, MANUFACTURER, 0x00, 0x11, 0xF7]), False, b"dsp", 4),
         program_body("Init Program"), [], None,
         [(0, 0xF0), (1, MANUFACTURER), (3, 0x10), (-1, 0xF7)], 70),
        ("Demo Bank.dsb", BANK_ID,
         synth_header(b"Demo Bank", b"Program", BANK_ID, 1030, 4, PATCHES, 64, 0, 4, 1024, 1028,
                      bytes([0xF0, MANUFACTURER, 0x00, 0x13, 0xF7]), True, b"dsb", 0),
         bank_body(), [], audition_macro(),
         [(0, 0xF0), (1, MANUFACTURER), (3, 0x12), (-1, 0xF7)], 1030),
    ]
    descriptors = os.path.join(RES, "Instruments", "SysX Descriptors")
    os.makedirs(descriptors, exist_ok=True)
    for file_name, instrument_id, header, body, names, audition, pattern, size in drivers:
        with open(os.path.join(folder, file_name), "wb") as f:
            f.write(data_file(header, body, name_part(names), file_name, audition))
        with open(os.path.join(folder, "SysXMap.ID%d.bin" % instrument_id), "wb") as f:
            f.write(sysex_map([std_descriptor(size, pattern)]))
        with open(os.path.join(descriptors, "ID%d.ini" % instrument_id), "w") as f:
            f.write(descriptor_ini(instrument_id, size, pattern))
    with open(os.path.join(folder, "Demo Bank.ini"), "w") as f:
        f.write(bank_ini())


if __name__ == "__main__":
    main()
