// Roland SysEx numbers: addresses and sizes as groups of 7 bits, and the Roland checksum.
#pragma once

#include <cstdint>

#include "hostshim/Types.h"

// Writes value as count 7-bit groups, most significant first (count 1 to 4).
void RolandWrite(uint32_t value, int count, BYTE* out);
// Reads count 7-bit groups back; bits above bit 6 of each byte are ignored.
uint32_t RolandCalc(const BYTE* bytes, int count);
// (0 - the sum of the bytes below 0x80) AND 0x7F; bytes from 0x80 up do not count.
BYTE RolandCheckSum(const BYTE* bytes, int count);
