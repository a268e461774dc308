// The Korg Nautilus's objects between a bank slot and an editor: each side keeps its own dump
// head (core/codec/NautilusLayout.h); the object's bytes move through the storage format, a
// song's second part as its packed bytes.
#include <algorithm>
#include <cstring>

#include "bank/ConvertSupport.h"
#include "bank/Converters.h"
#include "core/codec/NautilusLayout.h"
#include "core/codec/StorageFormats.h"

namespace layout = nautilus::layout;

namespace {

constexpr int kSongEditor = 9934;
constexpr int kSongBank = 9935;
constexpr size_t kSongSecondData = layout::PackedLength(5264);

// The object's data of patch n (a bank's slot, an editor's only object): from its first
// parameter byte to the end of its slot.
struct Object {
    BYTE* data = nullptr;
    int length = 0;
};

Object ObjectOf(const DataFile* file, int n)
{
    const Synth* s = GetSynth(file);
    convert::Body body(file);
    const bool bank = s->m_keepsDefinedBits != 0;
    if (n < 0 || (bank && static_cast<DWORD>(n) >= s->m_patchCount))
        return {};
    const uint64_t slot = uint64_t{s->m_headerSize} + (bank ? uint64_t(n) * s->m_patchStride : 0);
    const uint64_t at = slot + s->m_paramOffset;
    const uint64_t end = bank ? std::min(slot + s->m_patchStride, body.length) : body.length;
    if (at > end)
        return {};
    return {body.At(at), static_cast<int>(std::min<uint64_t>(end - at, 0x7FFFFFFF))};
}

int MoveObject(const DataFile* from, int fromIndex, DataFile* to, int toIndex)
{
    const Synth* fs = GetSynth(from);
    const Synth* ts = GetSynth(to);
    if (fs->m_storageFormat != layout::kStorageFormat || ts->m_storageFormat != layout::kStorageFormat ||
        fs->m_paramCount != ts->m_paramCount)
        return 0;
    const Object source = ObjectOf(from, fromIndex);
    const Object dest = ObjectOf(to, toIndex);
    const bool song = fs->m_instrumentId == kSongBank || fs->m_instrumentId == kSongEditor;
    const uint64_t second = layout::kSongSecondAt + kSongSecondData;
    if (!source.data || !dest.data || !convert::LogicalFits(fs, static_cast<uint64_t>(source.length), fs->m_paramCount) ||
        !convert::LogicalFits(ts, static_cast<uint64_t>(dest.length), ts->m_paramCount) ||
        (song && (static_cast<uint64_t>(source.length) < second || static_cast<uint64_t>(dest.length) < second)))
        return 0;
    if (!MovBytes(fs, source.data, source.length, dest.data, dest.length, 0, 0,
                  static_cast<int>(fs->m_paramCount)))
        return 0;
    if (song)
        std::memcpy(dest.data + layout::kSongSecondAt, source.data + layout::kSongSecondAt, kSongSecondData);
    return 1;
}

}  // namespace

int NautilusBankToEdit(DataFile* bank, DataFile* edit, int n) { return MoveObject(bank, n, edit, 0); }

int NautilusEditToBank(DataFile* edit, DataFile* bank, int n) { return MoveObject(edit, 0, bank, n); }
