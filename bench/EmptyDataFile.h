// A data file without parts, for an editor service object that reads no patch: a service object
// made without a data file tells the user of an internal error in a message box, and a
// benchmark opens no window.
#pragma once

#include "core/DataFile.h"

struct EmptyDataFile {
    EmptyDataFile() = default;
    ~EmptyDataFile() { FreeDataFile(file); }
    EmptyDataFile(const EmptyDataFile&) = delete;
    EmptyDataFile& operator=(const EmptyDataFile&) = delete;

    DataFile* const file = AllocDataFile();
};
