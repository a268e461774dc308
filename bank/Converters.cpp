// The dispatch of bank-to-edit and edit-to-bank conversions by the two files' data-file ids,
// the plain copies it does itself, and the store of an edit patch into a bank slot.
#include "bank/Converters.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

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
    // Has compares without adding position and count, so a huge offset cannot wrap round and pass.
    if (!src.Has(fromAt, count) || !dst.Has(toAt, count))
        return 0;
    // memmove allows both arguments to be the same file with overlapping ranges.
    std::memmove(dst.At(toAt), src.At(fromAt), count);
    return 1;
}

// Like LeadIn it reads the header without a null test, so callers check GetSynth first.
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
    // Each call tests its own range again, but after the tests above the second cannot fail once
    // the first is done.
    return CopyBetween(from, a1, to, b1, n1) && CopyBetween(from, a2, to, b2, n2);
}

constexpr IdRange kModxBanks[] = {{9664, 9700}, {9791, 9813}, {9839, 9842},
                                  {9859, 9868}, {9876, 9883}, {9990, 9990}};
constexpr IdRange kFour[] = {{210, 210}, {212, 212}, {237, 237}, {242, 242}};

// One conversion of a fixed layout: (source, destination, n).
using LayoutFn = int (*)(DataFile*, DataFile*, int);

// The first bound is above the last, so no id lies in it; it fills the unused range of a pair.
constexpr IdRange kNone{-1, -2};

// A bank layout and its single-patch layout, converted both ways by one pair of functions.
struct LayoutPair {
    // The second ranges are alternatives, not partners: any bank id of a row goes with any edit id
    // of that row. In the row of 1581 and 1585, bank 1581 also takes edit 1586.
    IdRange bank, bank2;
    IdRange edit, edit2;
    bool editWithoutId;  // bank to edit also takes a single patch without an id (id 0)
    // Both take (source, destination, n), so toEdit is called with the bank first and fromEdit
    // with the edit file first.
    LayoutFn toEdit, fromEdit;
    bool marksDefined;   // edit to bank marks the slot defined
};

constexpr LayoutPair kLayoutPairs[] = {
    {{132, 132}, kNone, {131, 131}, kNone, true, Layout132ToEdit, Layout132FromEdit, true},
    {{313, 313}, kNone, {314, 314}, kNone, true, BankMKS80BankToPatch, BankMKS80PatchToBank, true},
    {{315, 315}, kNone, {316, 316}, kNone, true, BankMKS80BankToTone, BankMKS80ToneToBank, true},
    {{1581, 1581}, {1585, 1585}, {1582, 1582}, {1586, 1586}, true, BankMKS50BankToPatch,
     BankMKS50PatchToBank, true},
    {{1583, 1583}, {1587, 1587}, {1584, 1584}, {1588, 1588}, true, BankMKS50BankToTone,
     BankMKS50ToneToBank, true},
    {{1589, 1589}, kNone, {1590, 1590}, kNone, true, BankMKS50BankToChord, BankMKS50ChordToBank,
     true},
    {{3269, 3269}, kNone, {3268, 3268}, kNone, true, DrumStationKitBankToKit,
     DrumStationKitToKitBank, true},
    {{5225, 5225}, kNone, {5226, 5226}, kNone, true, MKS70PatchBankToPatch, MKS70PatchToPatchBank,
     true},
    // The bit layouts leave the slot's defined mark as it was.
    {{9484, 9484}, {9487, 9487}, {9495, 9496}, kNone, true, Layout9484ToEdit, Layout9484FromEdit,
     false},
    {{9482, 9482}, {9486, 9486}, {9497, 9497}, kNone, false, Layout9482ToEdit, Layout9482FromEdit,
     false},
    // The Nautilus banks and their editors: a slot's head is longer than an editor's.
    {{9903, 9922}, {10435, 10454}, {9902, 9902}, kNone, false, NautilusBankToEdit, NautilusEditToBank,
     true},
    {{9888, 9901}, kNone, {9887, 9887}, kNone, false, NautilusBankToEdit, NautilusEditToBank, true},
    {{9935, 9935}, kNone, {9934, 9934}, kNone, false, NautilusBankToEdit, NautilusEditToBank, true},
    {{9937, 9951}, kNone, {9936, 9936}, kNone, false, NautilusBankToEdit, NautilusEditToBank, true},
    {{9953, 9967}, {10455, 10459}, {9952, 9952}, kNone, false, NautilusBankToEdit,
     NautilusEditToBank, true},
    {{9886, 9886}, kNone, {9885, 9885}, kNone, false, NautilusBankToEdit, NautilusEditToBank, true},
    {{10001, 10003}, kNone, {10000, 10000}, kNone, false, NautilusBankToEdit, NautilusEditToBank,
     true},
};

bool In(int id, IdRange a, IdRange b)
{
    return (id >= a.first && id <= a.last) || (id >= b.first && id <= b.last);
}

// The first matching row wins. An edit id of 0 is accepted only towards the edit file, as a store
// needs to know the source layout: bank 313 with edit 0 finds its row with toEdit set and gives
// null without it.
const LayoutPair* FindPair(int bank, int edit, bool toEdit)
{
    for (const LayoutPair& pair : kLayoutPairs) {
        if (In(bank, pair.bank, pair.bank2) &&
            (In(edit, pair.edit, pair.edit2) || (toEdit && pair.editWithoutId && edit == 0)))
            return &pair;
    }
    return nullptr;
}

// The MODX and Montage banks a single performance of id 9663 or 9790 is stored into.
constexpr IdRange kModx9663Banks[] = {{9696, 9700}, {9876, 9883}};
constexpr IdRange kModx9790Banks[] = {{9791, 9795}, {9861, 9868}};

}  // namespace

bool LayoutPairConverts(const DataFile* bank, const DataFile* edit, bool toEdit)
{
    const Synth* bs = GetSynth(bank);
    const Synth* es = GetSynth(edit);
    // BankStoreEdit asks this too, to keep such pairs away from its plain byte transfer.
    return bs != nullptr && es != nullptr && FindPair(bs->m_instrumentId, es->m_instrumentId, toEdit) != nullptr;
}

DWORD IMin(const Synth* a, const Synth* b)
{
    // std::min takes its arguments by reference, and a reference cannot bind to a packed field.
    // Both headers must exist.
    const DWORD first = a->m_dataLength, second = b->m_dataLength;  // packed fields: copies
    return std::min(first, second);
}

// The rules are tried in order and the first that takes the two ids decides, even when its copy
// fails and gives 0. Only ids that no rule takes reach the Kronos and Nautilus conversion at the
// end.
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
    // Both layouts share their first 200 bytes. The other 150 follow directly in 9647, but in 9460
    // they sit at 217 counted from the start of the data, not from the patch area.
    if (b == 9647 && e == 9460)
        return CopyTwo(bank, from, edit, to, 200, from + 200, 217, 150);
    if (b == 9460 && e == 9647)
        return CopyTwo(bank, from, edit, to, 200, 217, to + 200, 150);
    // Equal ids give 0 with nothing copied. Different ones are copied from the very start of the
    // data, the part before the patch area included, for the shorter of the two data lengths.
    if (IdIn(b, kFour) && IdIn(e, kFour))
        return b == e ? 0 : CopyBetween(bank, 0, edit, 0, IMin(bs, es));
    if (const LayoutPair* pair = FindPair(b, e, true))
        return pair->toEdit(bank, edit, n);
    // Here the file is copied as one block of 223 bytes from its start; n plays no part.
    if (b >= 3338 && b <= 3341 && (e == 3343 || e == 0))
        return CopyBetween(bank, 0, edit, 0, 223);
    constexpr IdRange k9843[] = {{9843, 9845}, {9853, 9854}};
    constexpr IdRange k9846[] = {{9846, 9846}, {9848, 9849}, {9855, 9856}};
    // Of each 280-byte entry 118 bytes are taken, beginning at its byte 33. Patch 2 starts at 560
    // behind the lead-in, so bytes 593 to 710 are copied to the start of the edit's patch area.
    if (IdIn(b, k9843) && (e == 9846 || e == 0))
        return CopyBetween(bank, from + LeadIn(bank) + 280ull * n + 33, edit, to, 118);
    // The opposite case: the first 118 bytes of a 129-byte entry go to byte 33 of the edit's patch
    // area, and the edit's bytes around them stay as they were.
    if (IdIn(b, k9846) && (e == 9843 || e == 0))
        return CopyBetween(bank, from + LeadIn(bank) + 129ull * n, edit, to + 33, 118);
    // The edit id is not tested here; the called converter gets every pair with such a bank.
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
    // A negative n means slot 0 here, while BankToEditConvert refuses it. BankStoreEdit has
    // already turned such a location away.
    n = std::max(n, 0);
    const int e = es->m_instrumentId, b = bs->m_instrumentId;
    const uint64_t from = PatchArea(edit), to = PatchArea(bank) + LeadIn(bank);
    int done = -1;  // -1: no rule matched
    bool marks = true;
    if (const LayoutPair* pair = FindPair(b, e, false)) {
        done = pair->fromEdit(edit, bank, n);
        marks = pair->marksDefined;
    } else if ((e == 9663 && IdIn(b, kModx9663Banks)) || (e == 9790 && IdIn(b, kModx9790Banks))) {
        done = MODXPatchToPatchBank(edit, bank, n);
    } else if (e == 3343 && b >= 3338 && b <= 3341) {
        done = CopyBetween(edit, 0, bank, 0, 223);
    } else if (e == 3762 && ((b >= 3744 && b <= 3753) || (b >= 3814 && b <= 3817))) {
        done = CopyBetween(edit, 0, bank, uint64_t(n) * bs->m_patchStride, es->m_dataLength);
    } else if (((e == 9660 && b == 9661) || (e == 9661 && b == 9660)) &&
               es->m_dataLength == bs->m_dataLength) {
        done = CopyBetween(edit, 0, bank, 0, es->m_dataLength);
    } else if (e == 9843 && (b == 9848 || b == 9849 || b == 9855 || b == 9856)) {
        // This rule and the next reverse the 118-byte copies of BankToEditConvert with the same
        // steps of 129 and 280. They need a real edit id, and 9846 and 9843 themselves are not
        // accepted as banks.
        done = CopyBetween(edit, from + 33, bank, to + 129ull * n, 118);
    } else if (e == 9846 && (b == 9844 || b == 9845 || b == 9853 || b == 9854)) {
        done = CopyBetween(edit, from, bank, to + 280ull * n + 33, 118);
    }
    // A rule that matched but failed has left 0 in done and must not get here, or its pair would
    // be tried again with a foreign layout.
    if (done < 0)
        return ConvertKronosNautilusPatchToBank(edit, bank, n) ? 1 : 0;
    // A failed copy leaves the mark alone, and so does a pair whose marksDefined is false.
    if (done && marks)
        VTBankNotDefined::SetPatchDefined(bank, n);
    return done;
}

// ---- Yamaha DX and TX -----------------------------------------------------------------------------

namespace {

using Unpack = void (*)(const BYTE* b, BYTE* e);
using Pack = void (*)(const BYTE* e, BYTE* b);

// The banks whose patch n is one packed block at a fixed step, unpacked at a fixed place of the
// edit file: the ids each side takes, the block's place and the two functions.
struct YamahaBlock {
    std::initializer_list<int> banks;
    std::initializer_list<int> toEdits;    // besides id 0
    std::initializer_list<int> fromEdits;
    unsigned step;                            // bytes per patch, before the bank's skip
    bool skips;                               // the bank's every-Nth-patch skip applies
    // Added to the block's place after the skip has been applied, and used unchanged as the
    // position in the edit file.
    uint64_t leadIn;                          // bank and edit alike
    // Sizes tested in the bank and in the edit file before a conversion, because unpack and pack
    // get bare pointers and cannot check them.
    uint64_t packed, unpacked;
    Unpack unpack;
    Pack pack;
};

// No bank id stands in two rows, so the order of the rows does not matter. Id 9731 is listed only
// for storing: its voice can go into these banks, but their patches are not unpacked into such a
// file.
const YamahaBlock kYamahaBlocks[] = {
    {{209, 235, 236, 241}, {208, 234, 240}, {208, 234, 240}, 76, true, 16, kTXPerformancePacked,
     kTXPerformanceUnpacked, TXBankToPerformance, TXPerformanceToBank},
    {{215, 225, 247, 346, 617}, {214, 224, 246}, {214, 246, 224, 9731}, 128, true, 6, kDXVoicePacked,
     kDXVoiceUnpacked, DXBankToPatch, DXPatchToBank},
    {{217}, {216}, {216}, 35, true, 6, kDXExtrasPacked, kDXExtrasUnpacked, DXIIBankToExtras,
     DXIIExtrasToBank},
    {{245}, {244}, {244}, 64, false, 6, kDXPerformancePacked, kDXPerformanceUnpacked, DXBankToPerformance,
     DXPerformanceToBank},
};

bool Has(std::initializer_list<int> ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

const YamahaBlock* FindBlock(int bankId)
{
    for (const YamahaBlock& block : kYamahaBlocks) {
        if (Has(block.banks, bankId))
            return &block;
    }
    return nullptr;
}

// Patch n's packed block in the bank.
uint64_t BlockAt(const YamahaBlock& block, const Synth* bank, int n)
{
    const uint64_t logical = uint64_t(block.step) * n;
    // The skip works on the logical offset, before the lead-in is added. BankRealOfs takes 32
    // bits, so a larger offset is not passed to it. Patch 3 of the 64-byte row has no skip: 192 +
    // 6 = 198.
    const uint64_t at = block.skips && logical <= 0xFFFFFFFFu
                            ? BankRealOfs(bank, static_cast<unsigned>(logical))
                            : logical;
    return at + block.leadIn;
}

// The TX voice banks and the variant of each single-voice id.
const std::initializer_list<int> kTXVoiceBanks = {211, 213, 238, 239, 243, 2233};

// Gives -1 for an id that is no TX single voice, 0 included; both directions treat that as a
// refusal.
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
    // Every id of kTXVoiceBanks has a case here, so an edit without an id is not refused for its
    // variant. Variant 3 comes only from an edit id.
    switch (id) {
    case 213: return 0;
    case 211: case 243: return 1;
    case 238: case 239: return 2;
    case 2233: return 4;
    default: return -1;
    }
}

// The combined DX voice banks: an entry per patch of voice, supplement and further bytes.
struct CombinedBank {
    int id;
    uint64_t entry;        // bytes per patch
    uint64_t extrasAt;     // the supplement within the entry
    uint64_t restFrom;     // the further bytes: entry offset, edit offset and count
    uint64_t restTo;
    uint64_t restCount;
    int full;              // the edit id that takes the further bytes
};

// In both rows the further bytes run to the end of the entry: 163 + 492 = 655 and 220 + 2275 =
// 2495. An entry copied with all three parts is therefore covered to its last byte.
constexpr CombinedBank kCombined[] = {{1760, 655, 128, 163, 236, 492, 224},
                                      {9732, 2495, 163, 220, 220, 2275, 9731}};

const CombinedBank* FindCombined(int id)
{
    for (const CombinedBank& c : kCombined) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

// Positions of voice and supplement in the edit file's data, the same for both combined banks.
constexpr uint64_t kVoiceAt = 6, kExtrasAt = 169;

// What a combined bank's patch gives an edit id: 0 nothing, 1 the voice, 2 and the supplement,
// 3 and the further bytes. Bank to edit takes id 0 as the full patch.
int CombinedParts(const CombinedBank& c, int edit, bool toEdit)
{
    // The full id is the only one that works in both directions with all parts; the ids below are
    // good for one direction each.
    if (edit == c.full || (toEdit && edit == 0))
        return 3;
    // Bank 1760 gives 246 the voice alone and accepts voice and supplement from 9731. Bank 9732
    // fills 224 and 246 only towards the edit file, so nothing but its full id can be stored
    // there.
    if (c.id == 1760)
        return edit == 246 && toEdit ? 1 : edit == 9731 && !toEdit ? 2 : 0;
    return edit == 224 && toEdit ? 2 : edit == 246 && toEdit ? 1 : 0;
}

uint64_t CombinedEditBytes(const CombinedBank& c, int parts)
{
    // The end of the last part used, so one test from position 0 covers every part before it. All
    // parts of bank 1760 need 236 + 492 = 728 bytes.
    return parts == 3 ? c.restTo + c.restCount : parts == 2 ? kExtrasAt + kDXExtrasUnpacked
                                                            : kVoiceAt + kDXVoiceUnpacked;
}

constexpr uint64_t kTX802Step = 181, kTX802LeadIn = 16;

}  // namespace

// The bank id picks one group of layouts and that group decides: an edit id it does not take, or
// too short a buffer, gives 0 without trying another group. Nothing is written before all tests
// have passed.
int BankYamahaBankToEd(DataFile* bank, DataFile* edit, short n)
{
    const Synth* bs = GetSynth(bank);
    const Synth* es = GetSynth(edit);
    if (!bs || !es || n < 0)
        return 0;
    Body bb(bank), eb(edit);
    const int b = bs->m_instrumentId, e = es->m_instrumentId;
    if (const YamahaBlock* block = FindBlock(b)) {
        const uint64_t at = BlockAt(*block, bs, n);
        if (!(e == 0 || Has(block->toEdits, e)) || !bb.Has(at, block->packed) ||
            !eb.Has(block->leadIn, block->unpacked))
            return 0;
        block->unpack(bb.At(at), eb.At(block->leadIn));
        return 1;
    }
    if (Has(kTXVoiceBanks, b)) {
        // An edit file without an id takes the variant that belongs to the bank.
        const int variant = e == 0 ? BankVariant(b) : EditVariant(e);
        const uint64_t at = BankRealOfs(bs, 128u * n) + kVoiceAt;
        // The variant is tested first, so TXVoiceUnpacked is not asked for the size of variant -1.
        if (variant < 0 || !bb.Has(at, kTXVoicePacked) ||
            !eb.Has(kVoiceAt, TXVoiceUnpacked(variant)))
            return 0;
        TXBankToPatch(bb.At(at), eb.At(kVoiceAt), variant);
        return 1;
    }
    if (b == 233) {
        const uint64_t at = kTX802Step * n + kTX802LeadIn;
        // A count of 0 tests only that the start lies inside the data. That keeps the subtractions
        // below from wrapping, and LogicalFits then tests the real size, which depends on the
        // storage format.
        if (!(e == 232 || e == 0) || !bb.Has(at, 0) || !eb.Has(kTX802LeadIn, 0) ||
            !convert::LogicalFits(bs, bb.length - at, kTX802Packed) ||
            !convert::LogicalFits(bs, eb.length - kTX802LeadIn, kTX802Unpacked))
            return 0;
        TX802BankToPerformance(bs, bb.At(at), bb.LengthFrom(at), eb.At(kTX802LeadIn),
                               eb.LengthFrom(kTX802LeadIn));
        return 1;
    }
    if (const CombinedBank* c = FindCombined(b)) {
        const uint64_t at = c->entry * n;
        const int parts = CombinedParts(*c, e, true);
        // The whole entry has to lie in the bank even when only the voice is taken from it.
        if (parts == 0 || !bb.Has(at, c->entry) || !eb.Has(0, CombinedEditBytes(*c, parts)))
            return 0;
        DXBankToPatch(bb.At(at), eb.At(kVoiceAt));
        // The parts build on one another: 1 is the voice, 2 adds the supplement and 3 the further
        // bytes as well.
        if (parts >= 2)
            DXIIBankToExtras(bb.At(at + c->extrasAt), eb.At(kExtrasAt));
        if (parts == 3)
            std::memcpy(eb.At(c->restTo), bb.At(at + c->restFrom), c->restCount);
        return 1;
    }
    return 0;
}

// Works like BankYamahaBankToEd with the same positions, but an edit id of 0 is refused in each
// group, since nothing tells which layout its bytes have.
int BankYamahaBankFromEd(DataFile* edit, DataFile* bank, short n)
{
    const Synth* bs = GetSynth(bank);
    const Synth* es = GetSynth(edit);
    if (!bs || !es || n < 0)
        return 0;
    Body bb(bank), eb(edit);
    const int b = bs->m_instrumentId, e = es->m_instrumentId;
    bool done = false;
    if (const YamahaBlock* block = FindBlock(b)) {
        const uint64_t at = BlockAt(*block, bs, n);
        done = Has(block->fromEdits, e) && bb.Has(at, block->packed) &&
               eb.Has(block->leadIn, block->unpacked);
        if (done)
            block->pack(eb.At(block->leadIn), bb.At(at));
    } else if (Has(kTXVoiceBanks, b)) {
        const int variant = EditVariant(e);
        const uint64_t at = BankRealOfs(bs, 128u * n) + kVoiceAt;
        done = variant >= 0 && bb.Has(at, kTXVoicePacked) &&
               eb.Has(kVoiceAt, TXVoiceUnpacked(variant));
        if (done)
            TXPatchToBank(eb.At(kVoiceAt), bb.At(at), variant);
    } else if (b == 233) {
        const uint64_t at = kTX802Step * n + kTX802LeadIn;
        // Formats are judged by the header of the source, here the edit file; the other direction
        // uses the bank's.
        done = e == 232 && bb.Has(at, 0) && eb.Has(kTX802LeadIn, 0) &&
               convert::LogicalFits(es, bb.length - at, kTX802Packed) &&
               convert::LogicalFits(es, eb.length - kTX802LeadIn, kTX802Unpacked);
        if (done)
            TX802PerformanceToBank(es, eb.At(kTX802LeadIn), eb.LengthFrom(kTX802LeadIn),
                                   bb.At(at), bb.LengthFrom(at));
    } else if (const CombinedBank* c = FindCombined(b)) {
        const uint64_t at = c->entry * n;
        const int parts = CombinedParts(*c, e, false);
        // For storing, CombinedParts gives 0, 2 or 3, so voice and supplement are written
        // together. With 2 the entry's further bytes keep their old content.
        done = parts >= 2 && bb.Has(at, c->entry) && eb.Has(0, CombinedEditBytes(*c, parts));
        if (done) {
            DXPatchToBank(eb.At(kVoiceAt), bb.At(at));
            DXIIExtrasToBank(eb.At(kExtrasAt), bb.At(at + c->extrasAt));
            if (parts == 3)
                std::memcpy(bb.At(at + c->restFrom), eb.At(c->restTo), c->restCount);
        }
    }
    // Only a slot that was really written becomes defined.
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
    // An id of 0 on either side passes; only two nonzero ids that differ are refused.
    if (es->m_manufacturerId && bs->m_manufacturerId && es->m_manufacturerId != bs->m_manufacturerId)
        return AutoFalseMsg("Bank and Patch data are not from the same Company!");
    // A location outside the bank is as good as none: nothing is written past its last patch.
    if (n < 0 || static_cast<DWORD>(n) >= bs->m_patchCount)
        return AutoFalseMsg("Error, a patch location in the bank is not seleted!");
    bool done = false;
    // With the same parameter count and storage format the parameters can be moved as they are.
    // Layout pairs are excluded even then, because their bytes need rearranging.
    if (es->m_paramCount == bs->m_paramCount && es->m_storageFormat == bs->m_storageFormat &&
        !LayoutPairConverts(bank, edit, false)) {
        Body eb(edit), bb(bank);
        const uint64_t from = uint64_t{es->m_headerSize} + es->m_paramOffset;
        const uint64_t to = uint64_t{bs->m_headerSize} + bs->m_paramOffset;
        const uint64_t at = uint64_t(n) * bs->m_patchStride;
        // The starts are tested before pointers are formed from them, and at before its cast to
        // unsigned, where a larger value would wrap to an earlier patch.
        done = eb.Has(from, 0) && bb.Has(to, 0) && at <= 0xFFFFFFFFu &&
               BankTransferBytes(bs, eb.At(from), eb.LengthFrom(from), bb.At(to),
                                 bb.LengthFrom(to), 0, static_cast<unsigned>(at),
                                 bs->m_paramCount) != 0;
    } else {
        // The second converter runs only when the first gave 0, so a pair known to both is stored
        // by the first.
        done = BankFromEditConvert(edit, bank, n) != 0 ||
               (es->m_manufacturerId == 0x43 &&
                BankYamahaBankFromEd(edit, bank, static_cast<short>(n)) != 0);
    }
    if (!done)
        return AutoFalseMsg("Transfer failed! The sizes of the SysEx buffers are different");
    // Reached by every successful route, including those that have already marked the slot.
    VTBankNotDefined::SetPatchDefined(bank, n);
    return 1;
}
