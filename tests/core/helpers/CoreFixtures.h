// Small data files and headers built for the core tests.
#pragma once

#include <memory>

#include "core/DataFile.h"

namespace coretest {

struct FileDeleter {
    void operator()(DataFile* file) const { FreeDataFile(file); }
};
using FilePtr = std::unique_ptr<DataFile, FileDeleter>;

// A zeroed header with the given patch storage format.
Synth MakeSynth(int storageFormat);

// A data file with a zeroed header, a zeroed BODY of `bodyLength` bytes and an extension.
FilePtr MakeFile(DWORD bodyLength);

// A bank of `count` patches of `stride` bytes with instrument id `id`: header size 0, and with
// `keepsBits` a BDEF (all patches defined) and a TDEF.
FilePtr MakeBank(int id, int count, DWORD stride, bool keepsBits);

}  // namespace coretest
