// The Kronos/Nautilus conversion table: which byte ranges move where for each pair of ids.
#include "core/codec/ProgramConversion.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "core/DataFile.h"
#include "core/DefinedPatches.h"
#include "core/codec/ByteSpan.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/MsgBox.h"

using codec::ByteSpan;
using codec::MutableByteSpan;

namespace {

constexpr int kBankPatches = 128;
constexpr int64_t kRawBlockSize = 6016;
constexpr int64_t kRawAtKronos = 6473;
constexpr int64_t kRawAtNautilus = 8951;
constexpr const char* kCopyErrorTitle = "Kronos/Nautilus copy error";
constexpr const char* kCopyErrorText =
    "When copying from Bank to Bank, both banks\nmust be either HD-1 or EXi.\n\n"
    "Cancelling operation...";

// The source as the conversion sees it: bank-by-bank copies point it at one patch and give it
// the bank's second id.
struct Source {
    const DataFile* file;
    const Synth* synth;
    const BYTE* body;
    int64_t bodyLength;
    int id;
};

int ClampLength(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, 0, INT_MAX));
}

// Parameter data start at BODY + header size + parameter offset, in a bank at the patch.
int64_t ParamStart(const Synth* s)
{
    return static_cast<int64_t>(s->m_headerSize) + s->m_paramOffset;
}

// Moves logical bytes from the source's parameter data to the destination's, each side through
// its own storage format.
class Conversion {
public:
    Conversion(const Source& source, DataFile* dest, int index)
        : m_source(source), m_dest(dest), m_destSynth(GetSynth(dest)),
          m_src(ByteSpan(source.body, source.bodyLength).From(ParamStart(source.synth))),
          m_dst(MutableByteSpan(dest->m_pBody, dest->m_bodyLen).From(DestStart(index)))
    {
    }

    // Logical bytes [from, to] of the source into the destination from `at` on.
    void Copy(int from, int to, int at)
    {
        for (int i = from; i <= to; ++i)
            SetByte(m_destSynth, m_dst.Data(), ClampLength(m_dst.Length()), at + (i - from),
                    SourceByte(i));
    }
    int SourceByte(int n) const
    {
        return GetByte(m_source.synth, m_src.Data(), ClampLength(m_src.Length()), n);
    }
    bool HasData() const { return m_src.Length() > 0 && m_dst.Length() > 0; }
    // The raw block moves between fixed BODY offsets, not through the storage formats.
    bool CanMoveRaw(int64_t from, int64_t to) const
    {
        return ByteSpan(m_source.body, m_source.bodyLength).Has(from, kRawBlockSize) &&
               ByteSpan(m_dest->m_pBody, m_dest->m_bodyLen).Has(to, kRawBlockSize);
    }
    void MoveRaw(int64_t from, int64_t to)
    {
        std::memmove(m_dest->m_pBody + to, m_source.body + from, kRawBlockSize);
    }

private:
    int64_t DestStart(int index) const
    {
        int64_t at = ParamStart(m_destSynth);
        if (m_destSynth->m_keepsDefinedBits)
            at += static_cast<int64_t>(index) * m_destSynth->m_patchStride;
        return at;
    }

    Source m_source;
    DataFile* m_dest;
    const Synth* m_destSynth;
    ByteSpan m_src;
    MutableByteSpan m_dst;
};

bool In(int id, int first, int last)
{
    return id >= first && id <= last;
}

// Instrument ids of the program banks on either side that need matching data-type names.
bool IsNautilusProgramBank(int id)
{
    return In(id, 5826, 5831) || In(id, 5843, 5856);
}

bool IsKronosProgramBank(int id)
{
    return In(id, 9903, 9922);
}

int Lower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

// Compares two zero-terminated fields of `width` bytes without regard to case.
bool SameNameIn(const char* a, const char* b, size_t width)
{
    for (size_t i = 0; i < width; ++i) {
        if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i])))
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

enum class NameRule { Copy, Check, CheckWithMessage };

// The destination takes the source's data-type name when it may: always for a copy, and for a
// check only when the names already match or the destination holds no defined patch.
bool ApplyNameRule(NameRule rule, const Synth* source, DataFile* dest)
{
    Synth* d = GetSynth(dest);
    const size_t width = sizeof(d->m_dataType);
    if (rule != NameRule::Copy) {
        if (SameNameIn(source->m_dataType, d->m_dataType, width))
            return true;
        if (!VTBankNotDefined(dest).isNoneDefined()) {
            if (rule == NameRule::CheckWithMessage)
                MessageBox(nullptr, kCopyErrorText, kCopyErrorTitle, 1);
            return false;
        }
    }
    std::memcpy(d->m_dataType, source->m_dataType, width);
    return true;
}

bool Convert(const Source& src, DataFile* dest, int index, bool wholeBanks);

// Every defined patch of a bank, converted as its single-patch kind into the same index.
bool EachPatch(const Source& bank, DataFile* dest)
{
    Source patch = bank;
    patch.id = bank.synth->m_secondId;
    const int64_t stride = bank.synth->m_patchStride;
    for (int i = 0; i < kBankPatches; ++i) {
        if (!VTBankNotDefined::GetPatchDefined(bank.file, i))
            continue;
        ByteSpan at = ByteSpan(bank.body, bank.bodyLength).From(stride * i);
        patch.body = at.Data();
        patch.bodyLength = at.Length();
        Convert(patch, dest, i, false);
    }
    return true;
}

// Set lists: 24 bytes, 128 slots that differ by one byte, then 16 bytes.
void SetList(Conversion& c, bool toNautilus)
{
    c.Copy(0, 23, 0);
    int s = 24, d = 24;
    for (int block = 0; block < 128; ++block) {
        c.Copy(s, s + 29, d);
        // The Kronos slot carries one byte more, after the first 30.
        if (toNautilus) {
            c.Copy(s + 31, s + 542, d + 30);
            s += 543;
            d += 542;
        } else {
            c.Copy(s + 30, s + 541, d + 31);
            s += 542;
            d += 543;
        }
    }
    c.Copy(s, s + 15, d);
}

void Program(Conversion& c, bool toNautilus)
{
    c.Copy(0, 1291, 0);
    int from = toNautilus ? 2552 : 2558;
    int to = toNautilus ? 2558 : 2552;
    // Low three bits 3 select the longer layout.
    int span = (c.SourceByte(from) & 7) == 3 ? 2401 : 1147;
    c.Copy(from, from + span, to);
}

void Combination(Conversion& c, bool toNautilus)
{
    c.Copy(0, 1291, 0);
    if (toNautilus)
        c.Copy(2620, 5639, 4790);
    else
        c.Copy(4790, 7809, 2620);
}

bool Convert(const Source& src, DataFile* dest, int index, bool wholeBanks)
{
    const Synth* ds = GetSynth(dest);
    if (!ds || index < 0)
        return false;
    const int from = src.id;
    const int to = ds->m_instrumentId;

    if (wholeBanks) {
        if ((from == 9886 && to == 5279) || (from == 5279 && to == 9886) ||
            (In(from, 5036, 5049) && In(to, 9888, 9901)))
            return EachPatch(src, dest);
        if ((IsNautilusProgramBank(from) && IsKronosProgramBank(to)) ||
            (IsKronosProgramBank(from) && IsNautilusProgramBank(to))) {
            if (!ApplyNameRule(NameRule::CheckWithMessage, src.synth, dest))
                return false;
            return EachPatch(src, dest);
        }
    }

    enum { None, SetListToN, SetListToK, ProgramToN, ProgramToK, CombiToN, CombiToK } kind = None;
    bool rawFirst = false;
    NameRule rule = NameRule::Copy;
    bool nameStep = false;
    if (from == 9885 && (to == 5281 || to == 5279)) {
        kind = SetListToN;
    } else if (from == 5281 && (to == 9885 || to == 9886)) {
        kind = SetListToK;
    } else if (from == 9902 && (to == 5825 || IsNautilusProgramBank(to))) {
        kind = ProgramToN;
        nameStep = true;
        rule = to == 5825 ? NameRule::Copy : NameRule::Check;
    } else if (from == 5825 && (to == 9902 || IsKronosProgramBank(to))) {
        kind = ProgramToK;
        nameStep = true;
        rule = to == 9902 ? NameRule::Copy : NameRule::Check;
    } else if (from == 9887 && In(to, 5035, 5051)) {
        kind = CombiToN;
    } else if (from == 9934 && (to == 5050 || to == 5051)) {
        kind = CombiToN;
        rawFirst = true;
    } else if (from == 5035 && (In(to, 9887, 9901) || to == 9934 || to == 9935)) {
        kind = CombiToK;
    } else if (from == 5050 && (to == 9934 || to == 9935)) {
        kind = CombiToK;
        rawFirst = true;
    }
    if (kind == None)
        return false;

    Conversion c(src, dest, index);
    if (!c.HasData())
        return false;
    const bool toNautilus = kind == SetListToN || kind == ProgramToN || kind == CombiToN;
    const int64_t rawFrom = toNautilus ? kRawAtKronos : kRawAtNautilus;
    const int64_t rawTo = toNautilus ? kRawAtNautilus : kRawAtKronos;
    if (rawFirst && !c.CanMoveRaw(rawFrom, rawTo))
        return false;
    if (nameStep && !ApplyNameRule(rule, src.synth, dest))
        return false;
    if (rawFirst)
        c.MoveRaw(rawFrom, rawTo);
    switch (kind) {
    case SetListToN:
    case SetListToK:
        SetList(c, toNautilus);
        break;
    case ProgramToN:
    case ProgramToK:
        Program(c, toNautilus);
        break;
    default:
        Combination(c, toNautilus);
        break;
    }
    VTBankNotDefined::SetPatchDefined(dest, index);
    return true;
}

}  // namespace

bool ConvertKronosNautilusPatchToBank(DataFile* source, DataFile* dest, int index)
{
    const Synth* s = GetSynth(source);
    if (!s || !GetSynth(dest))
        return false;
    Source src{source, s, source->m_pBody, source->m_bodyLen, s->m_instrumentId};
    return Convert(src, dest, index, true);
}
