// SysEx checksums by checksum type 0-18, and the preparation of a new patch buffer from its
// instrument header.
#pragma once

#include "core/DataFile.h"
#include "hostshim/Types.h"

// Computes the checksum of `type` over the range that starts at buffer + start and stores it,
// at buffer + store unless the type says otherwise. `reserved` is ignored. 1 when stored; 0 for
// a type outside 0-18 or when the range, the layout the type needs or the store position lies
// outside the buffer (nothing is changed then).
int CSum(BYTE* buffer, int length, int reserved, int type, int start, int count, int store);

// Writes the channel, the device id and the checksum that the header asks for into a new patch
// buffer. Positions outside the buffer are skipped.
void FormatNewFile(const Synth* synth, BYTE* buffer, int length);

// Whether the header asks for a stored checksum: a checksum range, and data without macros
// (whose macros keep their own).
inline bool HasStoredChecksum(const Synth* synth)
{
    return synth != nullptr && synth->m_csumCount != 0 && synth->m_usesMacros == 0;
}

// Stores the checksum that the header asks for (as FormatNewFile does) and nothing else: 1 when
// stored, 0 when the header asks for none, the data use macros or the range lies outside.
int StoreChecksum(const Synth* synth, BYTE* buffer, int length);

// The 574-byte voice checksum on one voice, or on four voices at 574-byte steps. 1 when done,
// 0 when the buffer is too short.
int FormatSY22Voice(BYTE* voice, int length);
int FormatSY22VoiceBank(BYTE* bank, int length);
