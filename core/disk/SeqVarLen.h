// The variable-length quantity of standard MIDI files (7 bits a byte, most significant group
// first, bit 7 set on every byte but the last): the one writer of the program's MIDI files.
#pragma once

#include <vector>

#include "hostshim/Types.h"

// Appends the value's bytes to out (one to five bytes).
void DiskSeqWriteVarLen(std::vector<BYTE>& out, DWORD value);
