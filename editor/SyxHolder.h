// SyxHolder: the SysEx messages of one file, held by an editor document so that a template's
// macros can count, read and send them one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostshim/Types.h"

class VTBasics;

class SyxHolder {
public:
    // Replaces the contents with the file's messages: 0 when read (an empty file or one without
    // SysEx holds nothing), -1 when it cannot be read.
    int Load(const char* path);
    // The messages of bytes: each F0 starts one, running to the next F0; bytes after the last
    // F7 are left out. False, holding nothing, when the bytes hold no SysEx.
    bool LoadBytes(const BYTE* bytes, size_t length);
    void Clear();
    int Count() const { return static_cast<int>(m_lengths.size()); }
    DWORD GetBytes() const;
    DWORD GetElementBytes(int i) const;
    // Byte position of element i, or -1 outside it.
    int GetElementData(int i, int64_t position) const;
    // Sends element i to the port; nothing for an invalid index.
    void Transmit(VTBasics* basics, int port, int i);

private:
    bool Valid(int i) const { return i >= 0 && i < Count(); }

    std::vector<BYTE> m_data;
    std::vector<size_t> m_starts;
    std::vector<DWORD> m_lengths;
};
