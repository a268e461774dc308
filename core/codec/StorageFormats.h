// Patch-data storage formats 0-23: logical parameter bytes mapped onto SysEx data bytes, in a
// single patch and inside a bank, with moves, swaps and raw sizes.
#pragma once

#include "core/DataFile.h"
#include "hostshim/Types.h"

// Every function is bounded by the lengths it is given: a logical byte whose data bytes lie
// outside the buffer reads as 0 (in part, for the bytes outside), and its write is dropped.
// Functions with an int result return 1 when everything was done and 0 when something lay
// outside a buffer, the header is null or the format does nothing.

// Logical byte n of a single patch whose parameter data start at `data`, by the patch format
// (Synth 135). Formats 24-255 read as format 0 and are never written.
int GetByte(const Synth* synth, const BYTE* data, int length, int n);
int SetByte(const Synth* synth, BYTE* data, int length, int n, int value);
// Whether every data byte of logical byte n lies inside the buffer (formats 24-255 as format 0).
bool HasByte(const Synth* synth, const BYTE* data, int length, int n);
// Reads logical byte n into *value only when it lies wholly inside the buffer; false (and
// *value untouched) otherwise.
bool GetWholeByte(const Synth* synth, const BYTE* data, int length, int n, int* value);

// SetByte and GetWholeByte of every format but plain bytes (format 0), which the two do in
// line: an editor's every read and store comes this way.
int SetByteFormatted(const Synth* synth, BYTE* data, int length, int n, int value);
bool GetWholeByteFormatted(const Synth* synth, const BYTE* data, int length, int n, int* value);

inline int SetByte(const Synth* synth, BYTE* data, int length, int n, int value)
{
    if (synth == nullptr || synth->m_storageFormat != 0)
        return SetByteFormatted(synth, data, length, n, value);
    if (data == nullptr || n < 0 || n >= length)
        return 0;
    data[n] = static_cast<BYTE>(value);
    return 1;
}

inline bool GetWholeByte(const Synth* synth, const BYTE* data, int length, int n, int* value)
{
    if (synth == nullptr || synth->m_storageFormat != 0)
        return GetWholeByteFormatted(synth, data, length, n, value);
    if (data == nullptr || n < 0 || n >= length)
        return false;
    *value = data[n];
    return true;
}

// Logical byte n of the patch at `patchOffset` (from BankRealOfs) in bank data that start at
// the first patch.
int BankGetByte(const Synth* synth, const BYTE* bank, int length, unsigned patchOffset, int n);
int BankSetByte(const Synth* synth, BYTE* bank, int length, unsigned patchOffset, int n,
                int value);
// Whether every stored byte of that logical byte lies inside the bank data (BankGetByte reads
// what lies outside as 0).
bool BankHasByte(const Synth* synth, const BYTE* bank, int length, unsigned patchOffset, int n);
// The data offset of a logical bank offset: o + (o / N) * M with the bank skip interval N and
// size M (Synth 168, 170); unchanged when N is 0.
unsigned BankRealOfs(const Synth* synth, unsigned logicalOffset);

// Move or exchange `count` logical bytes between two patches by the patch format.
int MovBytes(const Synth* synth, const BYTE* source, int sourceLength, BYTE* dest, int destLength,
             int sourceIndex, int destIndex, int count);
int SwapBytes(const Synth* synth, BYTE* a, int aLength, BYTE* b, int bLength, int aIndex,
              int bIndex, int count);
// The same for runs of bank data, by the bank storage format (Synth 179). `unused` has no
// effect.
int BankMovBytes(const Synth* synth, const BYTE* source, int sourceLength, BYTE* dest,
                 int destLength, unsigned sourceOffset, unsigned destOffset, unsigned count,
                 bool unused = false);
int BankSwapBytes(const Synth* synth, BYTE* a, int aLength, BYTE* b, int bLength,
                  unsigned aOffset, unsigned bOffset, unsigned count);
// Copies one patch's parameter bytes into a bank position or out of it.
int BankTransferBytes(const Synth* synth, const BYTE* source, int sourceLength, BYTE* dest,
                      int destLength, unsigned sourceOffset, unsigned destOffset, unsigned count);
// Writes `count` plain bytes from source + sourceOffset + extraSourceOffset into logical bytes
// destIndex... of the bank patch at destPatchOffset.
int BankWriteBytes(const Synth* synth, const BYTE* source, int sourceLength, BYTE* dest,
                   int destLength, unsigned sourceOffset, unsigned extraSourceOffset,
                   unsigned destPatchOffset, int destIndex, unsigned count);

// Raw size in data bytes of one patch: of Synth 180 logical bytes, or from the stride for
// formats 2 and 17.
int GetBytesFromVoiceBytes(const Synth* synth);
// From the stride (Synth 54) for formats 2, 17 and 19; the stride itself for the others.
int GetBytesFromVoiceSize(const Synth* synth);

// memmove and byte exchange, bounded by both buffers (0 and nothing done when a range lies
// outside).
int MemMov(BYTE* dest, int destLength, const BYTE* source, int sourceLength, int count);
int MemSwap(BYTE* a, int aLength, BYTE* b, int bLength, int count);
// -1 when the instrument ids or data lengths differ (or a header is missing); 0 when the data
// are equal; else 0 or the signed difference of the first differing bytes of the first patch.
int MemCmp(const DataFile* a, const DataFile* b);
BYTE FormatFlipBits(BYTE value);

// Single formats on a buffer of their own.
int GetByteM1(const BYTE* data, int length, int n);          // format 2
int SetByteM1(BYTE* data, int length, int n, int value);
int GetByteAlesis78(const BYTE* data, int length, int n);    // format 18
int SetByteAlesis78(BYTE* data, int length, int n, int value);
int GetByteEX5(const BYTE* data, int length, int n);         // format 19
int SetByteEX5(BYTE* data, int length, int n, int value);
int GetByte45(const BYTE* data, int length, int n);          // format 22
int SetByte45(BYTE* data, int length, int n, int value);
int GetByteHR(const BYTE* data, int length, int n);          // format 7
int SetByteHR(BYTE* data, int length, int n, int value);
int GetByteQS(const BYTE* data, int length, int n);          // format 11
int SetByteQS(BYTE* data, int length, int n, int value);
int GetByteMR(const BYTE* data, int length, int n);          // format 15
int SetByteMR(BYTE* data, int length, int n, int value);
int GetByteKz(const BYTE* data, int length, int n);          // format 16
int SetByteKz(BYTE* data, int length, int n, int value);
// The 14-bit pair d[k] (high 7 bits), d[k+1] at the format-16 position of index n.
int GetKzBits(const BYTE* data, int length, int n);
