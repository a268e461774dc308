// PCG files made by hand for the tests: bank chunks of given items, top-level chunks around
// them and the file around those (panels/hub/PanelGlobal/PcgFile.h has the layout).
#pragma once

#include <cstdint>
#include <vector>

namespace tvtest {

using PcgBytes = std::vector<uint8_t>;

inline void PcgPut32(PcgBytes& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}
inline void PcgPutId(PcgBytes& out, const char* id) { out.insert(out.end(), id, id + 4); }

// A bank chunk: its items are count × itemSize bytes, item i byte j = (i * 7 + j + seed), or
// the given items.
inline PcgBytes BankChunk(const char* id, unsigned format, uint32_t count, uint32_t itemSize, uint32_t index,
                          uint8_t seed = 1, const PcgBytes* items = nullptr)
{
    PcgBytes c;
    PcgPutId(c, id);
    PcgPut32(c, count * itemSize + 12);
    c.insert(c.end(), {uint8_t(format >> 8), uint8_t(format), 0, 0});
    PcgPut32(c, count);
    PcgPut32(c, itemSize);
    PcgPut32(c, index);
    if (items)
        c.insert(c.end(), items->begin(), items->end());
    else
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t j = 0; j < itemSize; ++j)
                c.push_back(static_cast<uint8_t>(i * 7 + j + seed));
    unsigned sum = 0;
    for (size_t i = 12; i < c.size(); ++i)
        sum += c[i];
    c[11] = static_cast<uint8_t>(sum);
    return c;
}

inline PcgBytes Outer(const char* id, unsigned format, const PcgBytes& inner)
{
    PcgBytes c;
    PcgPutId(c, id);
    PcgPut32(c, static_cast<uint32_t>(inner.size()));
    c.insert(c.end(), {uint8_t(format >> 8), uint8_t(format), 4, 0});
    c.insert(c.end(), inner.begin(), inner.end());
    return c;
}

inline PcgBytes PcgFile(const PcgBytes& chunks)
{
    PcgBytes f;
    PcgPutId(f, "KORG");
    f.insert(f.end(), {0xDD, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    PcgPutId(f, "PCG1");
    PcgPut32(f, static_cast<uint32_t>(chunks.size()));
    f.insert(f.end(), {0, 0, 4, 0});
    f.insert(f.end(), chunks.begin(), chunks.end());
    return f;
}

}  // namespace tvtest
