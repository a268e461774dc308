// Filling a new working data file from a file the user picked: a MIDIX SysEx dump, a headerless
// dump or the SysEx events of a standard MIDI file. The bytes are the whole file; nothing is
// read outside them, and a data file whose sizes do not fit its own data is refused.
#pragma once

#include <cstddef>

#include "hostshim/Types.h"

struct DataFile;

namespace studioimport {

// Each returns true when the data was filled. A refusal shows the studio's message for it,
// with the format's make and model, and leaves the data as it was.

// The file's one SysEx message of the format's data length, or the last such message in a
// longer file.
bool FillFromMidiX(DataFile* file, const BYTE* bytes, size_t length);
// Up to the data length less the header size, behind the header.
bool FillHeaderless(DataFile* file, const BYTE* bytes, size_t length);
// The last SysEx event (F0, a length quantity, the bytes, F7) whose bytes after the length,
// with the leading F0, make up the data length; the data keeps its own last byte.
bool FillFromSmf(DataFile* file, const BYTE* bytes, size_t length);

}  // namespace studioimport
