// The object an editor of the device holds: its bytes packed seven into eight behind the edit
// dump's 9-byte head (core/codec/NautilusLayout.h).
#pragma once

#include "core/DataFile.h"

namespace tvtest {

// Writes data byte n of the editor's object, as the editor keeps it.
inline void SetEditorObjectByte(DataFile* file, int n, int value)
{
    unsigned char* group = file->m_pBody + 9 + n / 7 * 8;
    group[1 + n % 7] = static_cast<unsigned char>(value & 0x7F);
    group[0] = static_cast<unsigned char>((group[0] & ~(1 << n % 7)) | (value >> 7 & 1) << n % 7);
}

}  // namespace tvtest
