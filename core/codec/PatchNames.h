// Patch names in the instruments' own character codes (name encodings 0-34) and patch numbers
// in their numbering styles (0-25).
#pragma once

#include "hostshim/Types.h"

struct DataFile;
struct Synth;

// Writes `text` as the name of the patch at `patchOffset` (bank addressing; 0 for a single
// patch) in `encoding`. Except with encoding 22 the name is padded with spaces to n characters.
// A negative name offset counts back from the patch's last F7 (or its end without one). The
// caller's text is not changed. Bytes that would lie outside the bank are not written.
void BankWriteString(const Synth* synth, BYTE* bank, int length, const char* text, int n,
                     unsigned patchOffset, int nameOffset, int encoding);
// Reads the name into `dest` of `destSize` bytes, terminated at n (or destSize - 1, or where
// the encoding ends the name).
void BankDispString(const Synth* synth, const BYTE* bank, int length, char* dest, int destSize,
                    int n, unsigned patchOffset, int nameOffset, int encoding);
// The default reader: n logical bytes from the name offset, 127 shown as a space; 0 ends the
// name for storage format 2 and instrument ids 4010-4013 and is a space otherwise.
void BankDispCreateStr(const Synth* synth, const BYTE* bank, int length, unsigned patchOffset,
                       int nameOffset, char* dest, int destSize, int n);
// Where the name of a single patch is counted from in its data after the header: its
// parameter offset, as bank addressing places patch 0, so that the name offset means the same
// in a patch as in a bank.
unsigned SinglePatchOffset(const Synth* synth);
// The name of a single-patch data file into `dest` of `destSize` bytes: the first NAME entry
// (at most 32 characters) or the name inside the data, trailing spaces removed. The index is
// ignored; a null header means the file's own.
void DFGetName(char* dest, int destSize, const DataFile* file, int index,
               const Synth* synth = nullptr);
// The patch name of a data file into `out` (VTBasics::kPatchNameSize bytes): `names` when it is
// not empty (80 characters at most), else the name of the patch whose data after the header
// start at `data`, which holds at least the Synth data length, with trailing blanks and zeros
// removed.
void BuildName(const Synth* synth, const char* names, const unsigned char* data, char* out);
// BuildName of a data file's NAME entry and body (after its header): a body shorter than the
// Synth data length gives no name from the data instead of being read past its end.
void BuildName(const Synth* synth, const DataFile* file, char* out);
// Index of the upper-cased character in the 32-character table of encoding 20; 31 when absent.
int GetVSChar(char character);

// Formats patch number `index` by the header's numbering style (Synth 278) into `dest` of
// `destSize` bytes; returns the length written.
int MakeNumberStr(const Synth* synth, char* dest, int destSize, int index);
