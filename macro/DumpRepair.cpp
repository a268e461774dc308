// The Kurzweil dump repair of "KURZ": name widths, short-program warnings, layout conversions,
// the layer rebuild and slot placement, each kept inside its slot.
#include "macro/DumpRepair.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kNameStart = 13;       // the name, and logical byte 0, start here
constexpr int kLayerCountHigh = 35;  // the layer count as two 4-bit values
constexpr int kLayerStart = 719;     // the layer data
constexpr int kLayerSize = 480;
constexpr int kTagSkip = 1;          // 16 input bytes that are dropped

// A segment of the layer data: its length, place in the layer record, order and end.
struct LayerTag {
    int tag;
    int length;
    int place;
    int order;
    int end;
};
constexpr LayerTag kLayerTags[] = {
    {9, 32, 0, 0, 32},      {16, 16, 32, 1, 48},    {17, 16, 48, 2, 64},
    {24, 8, 64, 3, 72},     {25, 8, 72, 4, 80},     {20, 16, 80, 5, 96},
    {21, 16, 96, 6, 112},   {26, 8, 112, 7, 120},   {27, 8, 120, 8, 128},
    {32, 32, 128, 9, 160},  {39, 32, 160, 10, 192}, {33, 32, 192, 11, 224},
    {34, 32, 224, 12, 256}, {35, 32, 256, 13, 288}, {64, 64, 288, 14, 352},
    {80, 32, 352, 15, 384}, {81, 32, 384, 16, 416}, {82, 32, 416, 17, 448},
    {83, 32, 448, 18, 480},
};

const LayerTag* FindTag(int tag)
{
    for (const LayerTag& entry : kLayerTags)
        if (entry.tag == tag)
            return &entry;
    return nullptr;
}

// Starts a new layer record when a segment comes in an earlier order than the last one.
void CheckLayer(int order, int state, int* count, int* base)
{
    if (order < state) {
        ++*count;
        *base = kLayerStart + kLayerSize * *count;
    }
}

int FirstF7(const BYTE* bytes, int length)
{
    const BYTE* f7 = static_cast<const BYTE*>(std::memchr(bytes, 0xF7, size_t(length)));
    return f7 != nullptr ? int(f7 - bytes) : -1;
}

// Logical bytes of one program, read and written through the instrument's storage format.
class Program {
public:
    Program(MacroHost& host, const Synth* synth, BYTE* slot, int slotSize)
        : m_host(host), m_synth(synth), m_data(slot + kNameStart),
          m_length(slotSize - kNameStart)
    {
    }
    int Get(int n) const { return m_host.GetByte(m_synth, m_data, m_length, n); }
    void Set(int n, int value) { m_host.SetByte(m_synth, m_data, m_length, n, value); }
    // Moves logical bytes first..last up by distance, the highest first. No logical byte lies
    // beyond the slot's physical bytes, so the range is cut there.
    void MoveUp(int first, int last, int distance)
    {
        last = std::min(last, m_length - 1 - distance);
        for (int n = last; n >= first; --n)
            Set(n + distance, Get(n));
    }
    void Clear(int first, int count)
    {
        for (int n = first; n < first + count && n < m_length; ++n)
            Set(n, 0);
    }
    int Length() const { return m_length; }

private:
    MacroHost& m_host;
    const Synth* m_synth;
    BYTE* m_data;
    int m_length;
};

class Repair {
public:
    Repair(MacroHost& host, const Synth* synth, const KurzweilDump& dump)
        : m_host(host), m_synth(synth), m_dump(dump),
          m_format(host.GetSynthField(synth, SynthField::StorageFormat)),
          m_patchSize(host.GetSynthField(synth, SynthField::PatchSize))
    {
    }

    void Run()
    {
        const int y = m_dump.m_slotSize;
        if (m_dump.m_received <= 0 || y <= kNameStart)
            return;
        // Programs past the end of the bank were never received into it: they are skipped, and
        // the loops stay as short as the bank however many programs the registers claim.
        const int inside = static_cast<int>(
            std::min<int64_t>(m_dump.m_received, int64_t(m_dump.m_length) / y));
        for (int i = 0; i < inside; ++i)
            FirstPass(Slot(i), i);
        if (m_dump.m_slots == 1) {
            // Only the last program received is converted, and nothing moves.
            if (BYTE* last = Slot(m_dump.m_received - 1))
                ConvertLayouts(last);
            return;
        }
        for (int i = inside - 1; i >= 0; --i) {
            BYTE* slot = Slot(i);
            ConvertLayouts(slot);
            Place(slot, i);
        }
    }

private:
    // Slot i, or null when it does not lie wholly inside the bank.
    BYTE* Slot(int64_t index) const
    {
        const uint64_t y = uint64_t(m_dump.m_slotSize);
        if (index < 0 || (uint64_t(index) + 1) * y > m_dump.m_length)
            return nullptr;
        return m_dump.m_bank + uint64_t(index) * y;
    }

    void FirstPass(BYTE* slot, int index)
    {
        const int y = m_dump.m_slotSize;
        const int width = m_dump.m_shortNames ? 16 : 32;
        int f7 = FirstF7(slot, y);
        if (f7 < kNameStart)
            return;
        const BYTE* zero = static_cast<const BYTE*>(
            std::memchr(slot + kNameStart, 0, size_t(f7 - kNameStart)));
        if (zero != nullptr) {
            const int nameLength = int(zero - slot) - kNameStart;
            const int moved = f7 - int(zero - slot) + 1;
            // A widened name must not push the program's end into the next slot.
            if (nameLength != width && kNameStart + width + moved <= y) {
                std::memmove(slot + kNameStart + width, zero, size_t(moved));
                if (nameLength < width)
                    std::memset(slot + kNameStart + nameLength, ' ', size_t(width - nameLength));
                f7 = FirstF7(slot, y);
            }
        }

        const int objectLength = slot[9] * 16384 + slot[10] * 128 + slot[11];
        int expected = 0;
        if (m_format == kKurzweilFormatNibbles)
            expected = 2 * objectLength + 32;
        else if (m_format == kKurzweilFormatPacked)
            expected = 8 * objectLength / 7 + 33;
        else
            m_host.DisplayMessage("Warning! Invalid format for Kurzweil data!");
        if (f7 < expected - 7) {
            char name[33] = {};
            for (int i = 0; i < width && kNameStart + i < f7 && slot[kNameStart + i] != 0; ++i)
                name[i] = static_cast<char>(slot[kNameStart + i]);
            char text[400];
            std::snprintf(text, sizeof text,
                          "The patch \"%s\" (%d) of the dump appears to have been\n"
                          "transmitted incorrectly from the instrument. This patch will not\n"
                          "display properly and should not be sent back to the instrument!\n\n"
                          "Bytes received = %d\nBytes expected = %d",
                          name, index, f7, expected);
            m_host.DisplayMessage(text);
        }
    }

    void ConvertLayouts(BYTE* slot)
    {
        if (!m_dump.m_newLayout)
            return;
        Program program(m_host, m_synth, slot, m_dump.m_slotSize);
        if (program.Get(9) == 8 && (program.Get(10) == 2 || program.Get(10) == 3)) {
            program.Set(10, 3);
            const int layers = program.Get(11);
            for (int i = 0; i < layers; ++i) {
                const int at = 137 + 240 * i;
                if (at >= program.Length())
                    break;
                if (program.Get(at) == 33) {
                    program.MoveUp(at, m_patchSize - 27, 16);
                    program.Clear(at, 16);
                    program.Set(at, 33);
                }
            }
        }
        if (program.Get(9) == 8 && program.Get(10) == 3) {
            program.Set(10, 4);
            program.MoveUp(57, m_patchSize - 307, 296);
            program.Clear(57, 296);
        }
        if (m_format == kKurzweilFormatNibbles)
            RebuildLayers(slot);
    }

    void RebuildLayers(BYTE* slot)
    {
        const int y = m_dump.m_slotSize;
        std::vector<BYTE> work;
        try {
            work.assign(kKurzweilWorkSize, 0);
        } catch (...) {
            return;
        }
        std::memcpy(work.data(), slot, size_t(std::min(y, kKurzweilWorkSize)));
        if (y > kLayerStart)
            std::memset(slot + kLayerStart, 0, size_t(y - kLayerStart));
        const int layers = (work[kLayerCountHigh] & 0x0F) << 4 | (work[kLayerCountHigh + 1] & 0x0F);
        int f7 = FirstF7(work.data(), std::min(y, kKurzweilWorkSize));
        if (f7 < 0)
            f7 = kKurzweilWorkSize;
        int count = 0;
        int base = kLayerStart;
        int state = -1;
        int in = kLayerStart;
        int end = 0;
        // Copies length bytes of the work copy at from into the slot at to, both cut to size.
        auto copy = [&](int from, int to, int length) {
            length = std::min({length, kKurzweilWorkSize - from, y - to});
            if (length > 0 && from >= 0 && to >= 0)
                std::memcpy(slot + to, work.data() + from, size_t(length));
        };
        while (base < y && count < layers && in + 1 < kKurzweilWorkSize) {
            const int tag = (work[size_t(in)] & 0x0F) << 4 | (work[size_t(in) + 1] & 0x0F);
            if (tag == kTagSkip) {
                in += 16;
                continue;
            }
            const LayerTag* entry = FindTag(tag);
            if (entry == nullptr) {
                // Tag 0 after the last segments is the program's end, which stays dropped.
                if (f7 >= base + 488 || state < 15 || tag != 0)
                    copy(in, base + end, kKurzweilWorkSize);
                break;
            }
            CheckLayer(entry->order, state, &count, &base);
            copy(in, base + entry->place, entry->length);
            in += entry->length;
            state = entry->order;
            end = entry->end;
        }
    }

    void Place(BYTE* slot, int index)
    {
        int64_t target = slot[7] * 128 + slot[8] - int64_t(100) * m_dump.m_bankNumber;
        if (m_dump.m_slots > 100)
            --target;
        if (target == index || target < 0 || target >= m_dump.m_slots)
            return;
        BYTE* destination = Slot(target);
        if (destination == nullptr)
            return;
        std::memmove(destination, slot, size_t(m_dump.m_slotSize));
        std::memset(slot, 0, size_t(m_dump.m_slotSize));
    }

    MacroHost& m_host;
    const Synth* m_synth;
    const KurzweilDump& m_dump;
    int m_format;
    int m_patchSize;
};

}  // namespace

void RepairKurzweilDump(MacroHost& host, const Synth* synth, const KurzweilDump& dump)
{
    if (dump.m_bank == nullptr)
        return;
    Repair(host, synth, dump).Run();
}
