// A control's record as bytes, and the length field of a record cut or grown by a test.
#pragma once

#include <vector>

#include "controls/VTControl.h"

namespace tvtest {

inline std::vector<unsigned char> SavedRecord(VTControl& control)
{
    std::vector<unsigned char> bytes(control.SaveSize());
    control.Save(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

// Sets the record's length field to what follows its 8-byte head.
inline void SetRecordLength(std::vector<unsigned char>& bytes)
{
    const unsigned length = static_cast<unsigned>(bytes.size()) - 8;
    for (int i = 0; i < 4; ++i)
        bytes[4 + static_cast<size_t>(i)] = static_cast<unsigned char>(length >> (24 - 8 * i));
}

}  // namespace tvtest
