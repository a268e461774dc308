// The reference map: the bank IDs the library takes part in, the conversions between stored
// reference numbers and (bank ID, patch), set-list slots, and the byte access behind them.
#include <cstddef>
#include <cstring>

#include "panels/modes/PanelParentChild/PanelParentChild.h"
#include "panels/modes/PanelParentChild/ReferenceMap.h"

using namespace refmap;

namespace {

constexpr int kVersion = 2;
constexpr int64_t kUnread = -1;

// Stored bank, kit, wave-sequence and arpeggio numbers count through runs of banks of one size:
// a number of a run names (firstId + (number - firstRef) / perBank, (number - firstRef) % perBank).
struct RefRun {
    int firstRef, firstId, lastId, perBank;
};
// Program bank numbers, one bank each: INT-A to F, general MIDI, USER-A to N, USER-AA and on.
constexpr RefRun kProgramRuns[] = {{0, kFirstProgramBank, kFirstProgramBank + 5, 1},
                                   {6, kFirstGmBank, kLastGmBank, 1},
                                   {17, kFirstProgramBank + 6, kLastProgramBank, 1},
                                   {31, kFirstUserProgramBank, kLastUserProgramBank, 1}};
// Drum kits: the 40 internal kits, then banks of 16; the general-MIDI kits (152 to 160) sit
// between the user banks A to G and AA to GG and name no bank.
constexpr RefRun kKitRuns[] = {{0, kFirstKitBank, kFirstKitBank, 40},
                               {40, kFirstKitBank + 1, kFirstKitBank + 7, 16},
                               {161, kFirstKitBank + 8, kLastKitBank, 16}};
// Wave sequences: the 150 internal ones, then banks of 32. The stored range goes on to 1045;
// the device has banks for the first 758 numbers.
constexpr RefRun kWaveSeqRuns[] = {{0, kFirstWaveSeqBank, kFirstWaveSeqBank, 150},
                                   {150, kFirstWaveSeqBank + 1, kLastWaveSeqBank, 32},
                                   {598, kFirstUserWaveSeqBank, kLastUserWaveSeqBank, 32}};
// Arpeggio patterns: 0 to 4 name none.
constexpr RefRun kArpRuns[] = {{5, kFirstArpBank, kUserArpBank, 1024}};

template <size_t N>
bool FromRef(const RefRun (&runs)[N], int ref, int& id, int& patch)
{
    for (const RefRun& run : runs)
        if (ref >= run.firstRef && ref < run.firstRef + (run.lastId - run.firstId + 1) * run.perBank) {
            id = run.firstId + (ref - run.firstRef) / run.perBank;
            patch = (ref - run.firstRef) % run.perBank;
            return true;
        }
    return false;
}

template <size_t N>
int ToRef(const RefRun (&runs)[N], int id, int patch)
{
    for (const RefRun& run : runs)
        if (id >= run.firstId && id <= run.lastId)
            return patch >= 0 && patch < run.perBank ? run.firstRef + (id - run.firstId) * run.perBank + patch : -1;
    return -1;
}

// Bank-ID lists, each ended by 0.
constexpr int kCombiParentBankIDs[] = {kSetLists, 0};
constexpr int kProgramParentBankIDs[] = {kSetLists, 9888, 9889, 9890, 9891, 9892, 9893, 9894, 9895, 9896, 9897,
                                         9898, 9899, 9900, 9901, kSongs, 0};
constexpr int kDrumParentBankIDs[] = {9903,  9904,  9905,  9906,  9907,  9908,  9909,  9910,  9911,  9912,
                                      9913,  9914,  9915,  9916,  9917,  9918,  9919,  9920,  9921,  9922,
                                      10435, 10436, 10437, 10438, 10439, 10440, 10441, 10442, 10443, 10444,
                                      10445, 10446, 10447, 10448, 10449, 10450, 10451, 10452, 10453, 10454, 0};
// The combinations, programs and songs: the users of arpeggio patterns, and what set lists name.
constexpr int kCombiProgramSongIDs[] = {9888, 9889, 9890, 9891, 9892, 9893, 9894, 9895, 9896, 9897,
                                        9898, 9899, 9900, 9901, 9903, 9904, 9905, 9906, 9907, 9908,
                                        9909, 9910, 9911, 9912, 9913, 9914, 9915, 9916, 9917, 9918,
                                        9919, 9920, 9921, 9922, 10435, 10436, 10437, 10438, 10439, 10440,
                                        10441, 10442, 10443, 10444, 10445, 10446, 10447, 10448, 10449, 10450,
                                        10451, 10452, 10453, 10454, kSongs, 0};
constexpr int kCombiChildIDs[] = {9903,  9904,  9905,  9906,  9907,  9908,  9909,  9910,  9911,  9912,  9913,
                                  9914,  9915,  9916,  9917,  9918,  9919,  9920,  9921,  9922,  10435, 10436,
                                  10437, 10438, 10439, 10440, 10441, 10442, 10443, 10444, 10445, 10446, 10447,
                                  10448, 10449, 10450, 10451, 10452, 10453, 10454, kUserArpBank, kPatterns, 0};
constexpr int kProgramChildIDs[] = {9937, 9938, 9939, 9940, 9941, 9942, 9943, 9944, 9945, 9946, 9947,
                                    9948, 9949, 9950, 9951, 9953, 9954, 9955, 9956, 9957, 9958, 9959,
                                    9960, 9961, 9962, 9963, 9964, 9965, 9966, 9967, kUserArpBank, kPatterns, 0};

}  // namespace

// ---- Data access --------------------------------------------------------------------------------

bool refmap::IsHD1(const DataFile* file)
{
    const Synth* s = SynthOf(file);
    return s != nullptr && strncmp(s->m_dataType, "HD-1", sizeof s->m_dataType) == 0;
}

int PatchBytes::Byte(unsigned offset) const
{
    int64_t value = kUnread;
    if (callback == nullptr || file == nullptr)
        return -1;
    callback->GetByte(file, patch, offset, &value);
    return value >= 0 && value <= 0xFF ? static_cast<int>(value) : -1;
}

int PatchBytes::Word(unsigned offset) const
{
    const int low = Byte(offset);
    const int high = low >= 0 ? Byte(offset + 1) : -1;
    return high >= 0 ? high * 256 + low : -1;
}

void PatchBytes::SetByte(unsigned offset, int value) const
{
    if (callback != nullptr && file != nullptr)
        callback->SetByte(file, patch, offset, value & 0xFF);
}

void PatchBytes::SetWord(unsigned offset, int value) const
{
    SetByte(offset, value & 0xFF);
    SetByte(offset + 1, (value >> 8) & 0xFF);
}

// ---- Version, predicates, lists -----------------------------------------------------------------

int PanelParentChild::GetVersion() { return kVersion; }

bool PanelParentChild::isParent(int id)
{
    return id == kSetListEditor || id == kSetLists || id == kCombiEditor || IsCombiBank(id) ||
           id == kProgramEditor || IsProgramBank(id) || id == kSongs;
}

bool PanelParentChild::isChild(int id)
{
    return IsCombiBank(id) || IsProgramBank(id) || Within(id, kFirstGmBank, kLastGmBank) || id == kSongs ||
           IsKitBank(id) || IsWaveSeqBank(id) || id == kUserArpBank;
}

int PanelParentChild::isParentOrChild(int id) { return (isParent(id) ? 1 : 0) + (isChild(id) ? 2 : 0); }

const int* PanelParentChild::GetParentsOfID(int id)
{
    if (IsCombiBank(id) || id == kSongs)
        return kCombiParentBankIDs;
    if (IsProgramBank(id))
        return kProgramParentBankIDs;
    if (IsKitBank(id) || IsWaveSeqBank(id))
        return kDrumParentBankIDs;
    if (id == kUserArpBank)
        return kCombiProgramSongIDs;
    return nullptr;
}

const int* PanelParentChild::GetChildrenOfID(int id)
{
    if (id == kSetLists)
        return kCombiProgramSongIDs;
    if (IsCombiBank(id) || id == kSongs)
        return kCombiChildIDs;
    if (IsProgramBank(id))
        return kProgramChildIDs;
    return nullptr;
}

// ---- Conversions --------------------------------------------------------------------------------

int PanelParentChild::ProgramBankToBankID(int bank)
{
    int id = -1;
    int patch = 0;
    return FromRef(kProgramRuns, bank, id, patch) ? id : -1;
}

int PanelParentChild::ProgramBankIDToBank(int id) { return ToRef(kProgramRuns, id, 0); }

int PanelParentChild::CombiBankToBankID(int bank)
{
    return bank >= 0 && bank <= kLastCombiBank - kFirstCombiBank ? kFirstCombiBank + bank : -1;
}

int PanelParentChild::CombiBankIDToBank(int id) { return IsCombiBank(id) ? id - kFirstCombiBank : -1; }

bool PanelParentChild::GetBankAndPatchFromDrumRef(int ref, int& id, int& patch)
{
    return FromRef(kKitRuns, ref, id, patch);
}

int PanelParentChild::GetDrumRefFromBankAndPatch(int id, int patch) { return ToRef(kKitRuns, id, patch); }

bool PanelParentChild::GetBankAndPatchFromWSRef(int ref, int& id, int& patch)
{
    return FromRef(kWaveSeqRuns, ref, id, patch);
}

int PanelParentChild::GetWSRefFromBankAndPatch(int id, int patch) { return ToRef(kWaveSeqRuns, id, patch); }

bool PanelParentChild::GetBankAndPatchFromArp(int ref, int& id, int& patch)
{
    return FromRef(kArpRuns, ref, id, patch);
}

int PanelParentChild::GetArpFromBankAndPatch(int id, int patch) { return ToRef(kArpRuns, id, patch); }

// ---- Set-list slots -----------------------------------------------------------------------------

namespace {

// The bytes of a set-list slot that hold its reference; false when the slot is past the set list
// or a byte could not be read.
struct SlotBytes {
    int type = 0, bank = 0, number = 0, high = 0;
    bool Read(const PatchBytes& bytes, int slot)
    {
        if (slot < 0 || slot >= kSlots)
            return false;
        const unsigned at = static_cast<unsigned>(slot) * kSlotSize;
        type = bytes.Byte(at + kSlotType);
        bank = bytes.Byte(at + kSlotBank);
        number = bytes.Byte(at + kSlotNumber);
        high = bytes.Byte(at + kSlotBankHigh);
        return type >= 0 && bank >= 0 && number >= 0 && high >= 0;
    }
};

}  // namespace

bool PanelParentChild::GetSetListPatch(DataFile* file, int setList, int slot, int& type, int& bank, int& number)
{
    SlotBytes read;
    if (!read.Read(PatchBytes{callback, file, setList}, slot))
        return false;
    type = read.type & 3;
    bank = (read.bank & 0x1F) | ((read.high & 0x80) != 0 ? 0x20 : 0);
    number = read.number;
    return true;
}

bool PanelParentChild::SetSetListPatch(DataFile* file, int setList, int slot, int type, int bank, int number)
{
    const PatchBytes bytes{callback, file, setList};
    SlotBytes read;
    if (!read.Read(bytes, slot))
        return false;
    const unsigned at = static_cast<unsigned>(slot) * kSlotSize;
    bytes.SetByte(at + kSlotType, (read.type & ~3) | (type & 3));
    bytes.SetByte(at + kSlotBank, (read.bank & ~0x1F) | (bank & 0x1F));
    bytes.SetByte(at + kSlotNumber, number);
    bytes.SetByte(at + kSlotBankHigh, (read.high & 0x7F) | ((bank & 0x20) != 0 ? 0x80 : 0));
    return true;
}
