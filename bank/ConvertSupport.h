// What the converters share: bounded views of a file's data and the positions the rules name.
#pragma once

#include <cstdint>

#include "core/DataFile.h"

namespace convert {

// A file's data bytes as allocated; every position is checked against them before use.
struct Body {
    BYTE* data = nullptr;
    uint64_t length = 0;

    explicit Body(const DataFile* file)
        : data(file ? file->m_pBody : nullptr), length(data ? file->m_bodyLen : 0)
    {
    }
    bool Has(uint64_t at, uint64_t count) const
    {
        return data && at <= length && count <= length - at;
    }
    BYTE* At(uint64_t at) const { return data + at; }
    // The bytes from `at` on, at most INT_MAX of them, for the storage-format codecs.
    int LengthFrom(uint64_t at) const
    {
        uint64_t rest = at <= length ? length - at : 0;
        return static_cast<int>(rest > 0x7FFFFFFF ? 0x7FFFFFFF : rest);
    }
};

// The data-file id (Synth 198); -1 without a header.
inline int FileId(const DataFile* file)
{
    const Synth* s = GetSynth(file);
    return s ? s->m_instrumentId : -1;
}

// Patch n of a bank: its first-patch offset, lead-in and n slots.
inline uint64_t BankPatchOffset(const Synth* bank, int n)
{
    return uint64_t{bank->m_headerSize} + bank->m_paramOffset + uint64_t(n) * bank->m_patchStride;
}

// Whether `count` logical bytes of the header's patch format lie inside `available` data bytes.
bool LogicalFits(const Synth* synth, uint64_t available, unsigned count);

// Whether an id lies in any of the closed ranges.
struct IdRange {
    int first, last;
};
template <size_t N>
bool IdIn(int id, const IdRange (&ranges)[N])
{
    for (const IdRange& r : ranges) {
        if (id >= r.first && id <= r.last)
            return true;
    }
    return false;
}

}  // namespace convert
