// The dispatch of bank-to-edit and edit-to-bank conversions by the two files' data-file ids,
// the plain copies it does itself, and the store of an edit patch into a bank slot.
#include "bank/Converters.h"

#include <algorithm>
#include <cstring>

#include "bank/ConvertSupport.h"
#include "core/DefinedPatches.h"
#include "core/codec/ProgramConversion.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/NeighbourServices.h"

using convert::BankPatchOffset;
using convert::Body;
using convert::FileId;
using convert::IdIn;
using convert::IdRange;

namespace {

// Copies `count` bytes between two files when both ranges lie inside them: 1, else 0 with
// nothing copied.
int CopyBetween(const DataFile* from, uint64_t fromAt, DataFile* to, uint64_t toAt,
                uint64_t count)
{
    Body src(from), dst(to);
    if (!src.Has(fromAt, count) || !dst.Has(toAt, count))
        return 0;
    std::memmove(dst.At(toAt), src.At(fromAt), count);
    return 1;
}

uint64_t PatchArea(const DataFile* file) { return GetSynth(file)->m_headerSize; }

uint64_t LeadIn(const DataFile* file) { return GetSynth(file)->m_paramOffset; }

// Two pairs of copies whose second step needs the first: both ranges checked before either is
// made.
int CopyTwo(const DataFile* from, uint64_t a1, DataFile* to, uint64_t b1, uint64_t n1,
            uint64_t a2, uint64_t b2, uint64_t n2)
{
    Body src(from), dst(to);
    if (!src.Has(a1, n1) || !dst.Has(b1, n1) || !src.Has(a2, n2) || !dst.Has(b2, n2))
        return 0;
    return CopyBetween(from, a1, to, b1, n1) && CopyBetween(from, a2, to, b2, n2);
}

constexpr IdRange kModxBanks[] = {{9664, 9700}, {9791, 9813}, {9839, 9842},
                                  {9859, 9868}, {9876, 9883}, {9990, 9990}};
constexpr IdRange kFour[] = {{210, 210}, {212, 212}, {237, 237}, {242, 242}};

// One conversion of a fixed layout: (source, destination, n).
using LayoutFn = int (*)(DataFile*, DataFile*, int);

struct LayoutRow {
    IdRange from;      // the source file's ids
    IdRange from2;     // a second source id (or an empty range)
    IdRange to;        // the destination ids
    IdRange to2;
    LayoutFn fn;
    bool marksDefined;  // edit-to-bank only
};

constexpr IdRange kNone{-1, -2};

// Bank to edit: the destination also accepts id 0, a single patch without an id.
constexpr LayoutRow kToEdit[] = {
    {{132, 132}, kNone, {131, 131}, kNone, Layout132ToEdit, false},
    {{313, 313}, kNone, {314, 314}, kNone, BankMKS80BankToPatch, false},
    {{315, 315}, kNone, {316, 316}, kNone, BankMKS80BankToTone, false},
    {{1581, 1581}, {1585, 1585}, {1582, 1582}, {1586, 1586}, BankMKS50BankToPatch, false},
    {{1583, 1583}, {1587, 1587}, {1584, 1584}, {1588, 1588}, BankMKS50BankToTone, false},
    {{1589, 1589}, kNone, {1590, 1590}, kNone, BankMKS50BankToChord, false},
    {{3269, 3269}, kNone, {3268, 3268}, kNone, DrumStationKitBankToKit, false},
    {{5225, 5225}, kNone, {5226, 5226}, kNone, MKS70PatchBankToPatch, false},
    {{9484, 9484}, {9487, 9487}, {9495, 9496}, kNone, Layout9484ToEdit, false},
};

// Edit to bank.
constexpr LayoutRow kFromEdit[] = {
    {{131, 131}, kNone, {132, 132}, kNone, Layout132FromEdit, true},
    {{314, 314}, kNone, {313, 313}, kNone, BankMKS80PatchToBank, true},
    {{316, 316}, kNone, {315, 315}, kNone, BankMKS80ToneToBank, true},
    {{1582, 1582}, {1586, 1586}, {1581, 1581}, {1585, 1585}, BankMKS50PatchToBank, true},
    {{1584, 1584}, {1588, 1588}, {1583, 1583}, {1587, 1587}, BankMKS50ToneToBank, true},
    {{1590, 1590}, kNone, {1589, 1589}, kNone, BankMKS50ChordToBank, true},
    {{3268, 3268}, kNone, {3269, 3269}, kNone, DrumStationKitToKitBank, true},
    {{5226, 5226}, kNone, {5225, 5225}, kNone, MKS70PatchToPatchBank, true},
    {{9495, 9496}, kNone, {9484, 9484}, {9487, 9487}, Layout9484FromEdit, false},
    {{9497, 9497}, kNone, {9482, 9482}, {9486, 9486}, Layout9482FromEdit, false},
    {{9663, 9663}, kNone, {9696, 9700}, {9876, 9883}, MODXPatchToPatchBank, true},
    {{9790, 9790}, kNone, {9791, 9795}, {9861, 9868}, MODXPatchToPatchBank, true},
};

bool In(int id, IdRange a, IdRange b)
{
    return (id >= a.first && id <= a.last) || (id >= b.first && id <= b.last);
}

template <size_t N>
const LayoutRow* FindRow(const LayoutRow (&rows)[N], int from, int to, bool acceptZero)
{
    for (const LayoutRow& row : rows) {
        if (In(from, row.from, row.from2) && (In(to, row.to, row.to2) || (acceptZero && to == 0)))
            return &row;
    }
    return nullptr;
}

}  // namespace

DWORD IMin(const Synth* a, const Synth* b)
{
    const DWORD first = a->m_dataLength, second = b->m_dataLength;  // packed fields: copies
    return std::min(first, second);
}

int BankToEditConvert(DataFile* bank, DataFile* edit, int n)
{
    const Synth* bs = GetSynth(bank);
    const Synth* es = GetSynth(edit);
    if (!bs || !es || n < 0)
        return 0;
    const int b = bs->m_instrumentId, e = es->m_instrumentId;
    const uint64_t from = PatchArea(bank), to = PatchArea(edit);
    if (b == 5 && (e == 9647 || e == 9460))
        return CopyBetween(bank, from, edit, to, 200);
    if ((b == 9647 || b == 9460) && e == 5)
        return CopyBetween(bank, from, edit, to, 200);
    if (b == 9647 && e == 9460)
        return CopyTwo(bank, from, edit, to, 200, from + 200, 217, 150);
    if (b == 9460 && e == 9647)
        return CopyTwo(bank, from, edit, to, 200, 217, to + 200, 150);
    if (IdIn(b, kFour) && IdIn(e, kFour))
        return b == e ? 0 : CopyBetween(bank, 0, edit, 0, IMin(bs, es));
    if (const LayoutRow* row = FindRow(kToEdit, b, e, true))
        return row->fn(bank, edit, n);
    if (b >= 3338 && b <= 3341 && (e == 3343 || e == 0))
        return CopyBetween(bank, 0, edit, 0, 223);
    if ((b == 9482 || b == 9486) && e == 9497)
        return Layout9482ToEdit(bank, edit, n);
    constexpr IdRange k9843[] = {{9843, 9845}, {9853, 9854}};
    constexpr IdRange k9846[] = {{9846, 9846}, {9848, 9849}, {9855, 9856}};
    if (IdIn(b, k9843) && (e == 9846 || e == 0))
        return CopyBetween(bank, from + LeadIn(bank) + 280ull * n + 33, edit, to, 118);
    if (IdIn(b, k9846) && (e == 9843 || e == 0))
        return CopyBetween(bank, from + LeadIn(bank) + 129ull * n, edit, to + 33, 118);
    if (IdIn(b, kModxBanks))
        return MODXPatchBankToPatch(bank, edit, n);
    return ConvertKronosNautilusPatchToBank(bank, edit, n) ? 1 : 0;
}

int BankFromEditConvert(DataFile* edit, DataFile* bank, int n)
{
    const Synth* bs = GetSynth(bank);
    const Synth* es = GetSynth(edit);
    if (!bs || !es)
        return 0;
    n = std::max(n, 0);
    const int e = es->m_instrumentId, b = bs->m_instrumentId;
    const uint64_t from = PatchArea(edit), to = PatchArea(bank) + LeadIn(bank);
    int done = -1;  // -1: no rule matched
    bool marks = true;
    if (const LayoutRow* row = FindRow(kFromEdit, e, b, false)) {
        done = row->fn(edit, bank, n);
        marks = row->marksDefined;
    } else if (e == 3343 && b >= 3338 && b <= 3341) {
        done = CopyBetween(edit, 0, bank, 0, 223);
    } else if (e == 3762 && ((b >= 3744 && b <= 3753) || (b >= 3814 && b <= 3817))) {
        done = CopyBetween(edit, 0, bank, uint64_t(n) * bs->m_patchStride, es->m_dataLength);
    } else if (((e == 9660 && b == 9661) || (e == 9661 && b == 9660)) &&
               es->m_dataLength == bs->m_dataLength) {
        done = CopyBetween(edit, 0, bank, 0, es->m_dataLength);
    } else if (e == 9843 && (b == 9848 || b == 9849 || b == 9855 || b == 9856)) {
        done = CopyBetween(edit, from + 33, bank, to + 129ull * n, 118);
    } else if (e == 9846 && (b == 9844 || b == 9845 || b == 9853 || b == 9854)) {
        done = CopyBetween(edit, from, bank, to + 280ull * n + 33, 118);
    }
    if (done < 0)
        return ConvertKronosNautilusPatchToBank(edit, bank, n) ? 1 : 0;
    if (done && marks)
        VTBankNotDefined::SetPatchDefined(bank, n);
    return done;
}

// ---- Yamaha DX and TX -----------------------------------------------------------------------------

namespace {

enum class Yamaha { None, TXPerformance, TXVoice, DXVoice, DXExtras, TX802, DXPerformance, DX1760,
                    DX9732 };

// The kind of a Yamaha bank id.
Yamaha BankKind(int id)
{
    switch (id) {
    case 209: case 235: case 236: case 241: return Yamaha::TXPerformance;
    case 211: case 213: case 238: case 239: case 243: case 2233: return Yamaha::TXVoice;
    case 215: case 225: case 247: case 346: case 617: return Yamaha::DXVoice;
    case 217: return Yamaha::DXExtras;
    case 233: return Yamaha::TX802;
    case 245: return Yamaha::DXPerformance;
    case 1760: return Yamaha::DX1760;
    case 9732: return Yamaha::DX9732;
    default: return Yamaha::None;
    }
}

// The TX voice variant of a single-voice id; -1 for other ids.
int EditVariant(int id)
{
    switch (id) {
    case 212: return 0;
    case 242: return 1;
    case 210: return 2;
    case 237: return 3;
    case 2232: return 4;
    default: return -1;
    }
}

// The variant a bank id gives a single voice without an id.
int BankVariant(int id)
{
    switch (id) {
    case 213: return 0;
    case 211: case 243: return 1;
    case 238: case 239: return 2;
    case 2233: return 4;
    default: return -1;
    }
}

constexpr uint64_t kEntry1760 = 655, kEntry9732 = 2495;

}  // namespace

int BankYamahaBankToEd(DataFile* bank, DataFile* edit, short n)
{
    const Synth* bs = GetSynth(bank);
    const Synth* es = GetSynth(edit);
    if (!bs || !es || n < 0)
        return 0;
    Body bb(bank), eb(edit);
    const int e = es->m_instrumentId;
    auto fits = [&](uint64_t bAt, uint64_t bCount, uint64_t eAt, uint64_t eCount) {
        return bb.Has(bAt, bCount) && eb.Has(eAt, eCount);
    };
    switch (BankKind(bs->m_instrumentId)) {
    case Yamaha::TXPerformance: {
        const uint64_t at = BankRealOfs(bs, 76u * n) + 16ull;
        if (!(e == 208 || e == 234 || e == 240 || e == 0) ||
            !fits(at, kTXPerformancePacked, 16, kTXPerformanceUnpacked))
            return 0;
        TXBankToPerformance(bb.At(at), eb.At(16));
        return 1;
    }
    case Yamaha::TXVoice: {
        const int variant = e == 0 ? BankVariant(bs->m_instrumentId) : EditVariant(e);
        const uint64_t at = BankRealOfs(bs, 128u * n) + 6ull;
        if (variant < 0 || !fits(at, kTXVoicePacked, 6, TXVoiceUnpacked(variant)))
            return 0;
        TXBankToPatch(bb.At(at), eb.At(6), variant);
        return 1;
    }
    case Yamaha::DXVoice: {
        const uint64_t at = BankRealOfs(bs, 128u * n) + 6ull;
        if (!(e == 214 || e == 224 || e == 246 || e == 0) ||
            !fits(at, kDXVoicePacked, 6, kDXVoiceUnpacked))
            return 0;
        DXBankToPatch(bb.At(at), eb.At(6));
        return 1;
    }
    case Yamaha::DXExtras: {
        const uint64_t at = BankRealOfs(bs, 35u * n) + 6ull;
        if (!(e == 216 || e == 0) || !fits(at, kDXExtrasPacked, 6, kDXExtrasUnpacked))
            return 0;
        DXIIBankToExtras(bb.At(at), eb.At(6));
        return 1;
    }
    case Yamaha::TX802: {
        const uint64_t at = 181ull * n + 16;
        if (!(e == 232 || e == 0) || !bb.Has(at, 0) || !eb.Has(16, 0) ||
            !convert::LogicalFits(bs, bb.length - at, kTX802Packed) ||
            !convert::LogicalFits(bs, eb.length - 16, kTX802Unpacked))
            return 0;
        TX802BankToPerformance(bs, bb.At(at), bb.LengthFrom(at), eb.At(16), eb.LengthFrom(16));
        return 1;
    }
    case Yamaha::DXPerformance: {
        const uint64_t at = 64ull * n + 6;
        if (!(e == 244 || e == 0) || !fits(at, kDXPerformancePacked, 6, kDXPerformanceUnpacked))
            return 0;
        DXBankToPerformance(bb.At(at), eb.At(6));
        return 1;
    }
    case Yamaha::DX1760: {
        const uint64_t at = kEntry1760 * n;
        if (e == 246) {
            if (!fits(at, kDXVoicePacked, 6, kDXVoiceUnpacked))
                return 0;
            DXBankToPatch(bb.At(at), eb.At(6));
            return 1;
        }
        if (!(e == 224 || e == 0) || !fits(at, kEntry1760, 0, 236 + 492))
            return 0;
        DXBankToPatch(bb.At(at), eb.At(6));
        DXIIBankToExtras(bb.At(at + 128), eb.At(169));
        std::memcpy(eb.At(236), bb.At(at + 163), 492);
        return 1;
    }
    case Yamaha::DX9732: {
        const uint64_t at = kEntry9732 * n;
        const bool voice = e == 9731 || e == 0 || e == 224 || e == 246;
        const uint64_t editBytes = e == 246 ? 6 + kDXVoiceUnpacked
                                 : e == 224 ? 169 + kDXExtrasUnpacked
                                            : kEntry9732;
        if (!voice || !fits(at, kEntry9732, 0, editBytes))
            return 0;
        DXBankToPatch(bb.At(at), eb.At(6));
        if (e != 246)
            DXIIBankToExtras(bb.At(at + 163), eb.At(169));
        if (e == 9731 || e == 0)
            std::memcpy(eb.At(220), bb.At(at + 220), 2275);
        return 1;
    }
    case Yamaha::None:
        break;
    }
    return 0;
}

int BankYamahaBankFromEd(DataFile* edit, DataFile* bank, short n)
{
    const Synth* bs = GetSynth(bank);
    const Synth* es = GetSynth(edit);
    if (!bs || !es || n < 0)
        return 0;
    Body bb(bank), eb(edit);
    const int e = es->m_instrumentId;
    auto fits = [&](uint64_t bAt, uint64_t bCount, uint64_t eAt, uint64_t eCount) {
        return bb.Has(bAt, bCount) && eb.Has(eAt, eCount);
    };
    bool done = false;
    switch (BankKind(bs->m_instrumentId)) {
    case Yamaha::TXPerformance: {
        const uint64_t at = BankRealOfs(bs, 76u * n) + 16ull;
        if ((e == 208 || e == 234 || e == 240) &&
            fits(at, kTXPerformancePacked, 16, kTXPerformanceUnpacked)) {
            TXPerformanceToBank(eb.At(16), bb.At(at));
            done = true;
        }
        break;
    }
    case Yamaha::TXVoice: {
        const int variant = EditVariant(e);
        const uint64_t at = BankRealOfs(bs, 128u * n) + 6ull;
        if (variant >= 0 && fits(at, kTXVoicePacked, 6, TXVoiceUnpacked(variant))) {
            TXPatchToBank(eb.At(6), bb.At(at), variant);
            done = true;
        }
        break;
    }
    case Yamaha::DXVoice: {
        const uint64_t at = BankRealOfs(bs, 128u * n) + 6ull;
        if ((e == 214 || e == 246 || e == 224 || e == 9731) &&
            fits(at, kDXVoicePacked, 6, kDXVoiceUnpacked)) {
            DXPatchToBank(eb.At(6), bb.At(at));
            done = true;
        }
        break;
    }
    case Yamaha::DXExtras: {
        const uint64_t at = BankRealOfs(bs, 35u * n) + 6ull;
        if (e == 216 && fits(at, kDXExtrasPacked, 6, kDXExtrasUnpacked)) {
            DXIIExtrasToBank(eb.At(6), bb.At(at));
            done = true;
        }
        break;
    }
    case Yamaha::TX802: {
        const uint64_t at = 181ull * n + 16;
        if (e == 232 && bb.Has(at, 0) && eb.Has(16, 0) &&
            convert::LogicalFits(es, bb.length - at, kTX802Packed) &&
            convert::LogicalFits(es, eb.length - 16, kTX802Unpacked)) {
            TX802PerformanceToBank(es, eb.At(16), eb.LengthFrom(16), bb.At(at), bb.LengthFrom(at));
            done = true;
        }
        break;
    }
    case Yamaha::DXPerformance: {
        const uint64_t at = 64ull * n + 6;
        if (e == 244 && fits(at, kDXPerformancePacked, 6, kDXPerformanceUnpacked)) {
            DXPerformanceToBank(eb.At(6), bb.At(at));
            done = true;
        }
        break;
    }
    case Yamaha::DX1760: {
        const uint64_t at = kEntry1760 * n;
        if ((e == 224 || e == 9731) && fits(at, kEntry1760, 0, e == 224 ? 236 + 492 : 218)) {
            DXPatchToBank(eb.At(6), bb.At(at));
            DXIIExtrasToBank(eb.At(169), bb.At(at + 128));
            if (e == 224)
                std::memcpy(bb.At(at + 163), eb.At(236), 492);
            done = true;
        }
        break;
    }
    case Yamaha::DX9732: {
        const uint64_t at = kEntry9732 * n;
        if (e == 9731 && fits(at, kEntry9732, 0, kEntry9732)) {
            DXPatchToBank(eb.At(6), bb.At(at));
            DXIIExtrasToBank(eb.At(169), bb.At(at + 163));
            std::memcpy(bb.At(at + 220), eb.At(220), 2275);
            done = true;
        }
        break;
    }
    case Yamaha::None:
        break;
    }
    if (done)
        VTBankNotDefined::SetPatchDefined(bank, n);
    return done ? 1 : 0;
}

// ---- Storing an edit patch ------------------------------------------------------------------------

int BankStoreEdit(DataFile* edit, DataFile* bank, int n)
{
    const Synth* es = GetSynth(edit);
    const Synth* bs = GetSynth(bank);
    if (!es || !bs)
        return AutoFalseMsg("Transfer failed! The sizes of the SysEx buffers are different");
    if (es->m_manufacturerId && bs->m_manufacturerId && es->m_manufacturerId != bs->m_manufacturerId)
        return AutoFalseMsg("Bank and Patch data are not from the same Company!");
    // A location outside the bank is as good as none: nothing is written past its last patch.
    if (n < 0 || static_cast<DWORD>(n) >= bs->m_patchCount)
        return AutoFalseMsg("Error, a patch location in the bank is not seleted!");
    bool done = false;
    if (es->m_paramCount == bs->m_paramCount && es->m_storageFormat == bs->m_storageFormat) {
        Body eb(edit), bb(bank);
        const uint64_t from = uint64_t{es->m_headerSize} + es->m_paramOffset;
        const uint64_t to = uint64_t{bs->m_headerSize} + bs->m_paramOffset;
        const uint64_t at = uint64_t(n) * bs->m_patchStride;
        done = eb.Has(from, 0) && bb.Has(to, 0) && at <= 0xFFFFFFFFu &&
               BankTransferBytes(bs, eb.At(from), eb.LengthFrom(from), bb.At(to),
                                 bb.LengthFrom(to), 0, static_cast<unsigned>(at),
                                 bs->m_paramCount) != 0;
    } else {
        done = BankFromEditConvert(edit, bank, n) != 0 ||
               (es->m_manufacturerId == 0x43 &&
                BankYamahaBankFromEd(edit, bank, static_cast<short>(n)) != 0);
    }
    if (!done)
        return AutoFalseMsg("Transfer failed! The sizes of the SysEx buffers are different");
    VTBankNotDefined::SetPatchDefined(bank, n);
    return 1;
}
