// The reference map: the bank IDs the library takes part in, the conversions between stored
// reference numbers and (bank ID, patch), set-list slots, and the byte access behind them.
#include <cstring>

#include "panels/modes/PanelParentChild/PanelParentChild.h"
#include "panels/modes/PanelParentChild/ReferenceMap.h"

using namespace refmap;

namespace {

constexpr int kVersion = 2;
constexpr int64_t kUnread = -1;

// Program bank numbers as stored in references, by runs of bank IDs.
struct ProgramRun {
    int firstBank, lastBank, firstId;
};
constexpr ProgramRun kProgramRuns[] = {
    {0, 5, kFirstProgramBank},        // INT-A to F
    {6, 16, kFirstGmBank},            // general MIDI
    {17, 30, kFirstProgramBank + 6},  // USER-A to N
    {31, 50, kFirstUserProgramBank},  // USER-AA to GG and on
};

// Bank-ID lists, each ended by 0.
constexpr int kCombiParentBankIDs[] = {kSetLists, 0};
constexpr int kProgramParentBankIDs[] = {kSetLists, 9888, 9889, 9890, 9891, 9892, 9893, 9894, 9895, 9896, 9897,
                                         9898, 9899, 9900, 9901, kSongs, 0};
constexpr int kDrumParentBankIDs[] = {9903,  9904,  9905,  9906,  9907,  9908,  9909,  9910,  9911,  9912,
                                      9913,  9914,  9915,  9916,  9917,  9918,  9919,  9920,  9921,  9922,
                                      10435, 10436, 10437, 10438, 10439, 10440, 10441, 10442, 10443, 10444,
                                      10445, 10446, 10447, 10448, 10449, 10450, 10451, 10452, 10453, 10454, 0};
constexpr int kArpParentBankIDs[] = {9888,  9889,  9890,  9891,  9892,  9893,  9894,  9895,  9896,  9897,  9898,
                                     9899,  9900,  9901,  9903,  9904,  9905,  9906,  9907,  9908,  9909,  9910,
                                     9911,  9912,  9913,  9914,  9915,  9916,  9917,  9918,  9919,  9920,  9921,
                                     9922,  10435, 10436, 10437, 10438, 10439, 10440, 10441, 10442, 10443, 10444,
                                     10445, 10446, 10447, 10448, 10449, 10450, 10451, 10452, 10453, 10454, kSongs,
                                     0};
constexpr int kSetListChildIDs[] = {9888,  9889,  9890,  9891,  9892,  9893,  9894,  9895,  9896,  9897,  9898,
                                    9899,  9900,  9901,  9903,  9904,  9905,  9906,  9907,  9908,  9909,  9910,
                                    9911,  9912,  9913,  9914,  9915,  9916,  9917,  9918,  9919,  9920,  9921,
                                    9922,  10435, 10436, 10437, 10438, 10439, 10440, 10441, 10442, 10443, 10444,
                                    10445, 10446, 10447, 10448, 10449, 10450, 10451, 10452, 10453, 10454, kSongs,
                                    0};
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
        return kArpParentBankIDs;
    return nullptr;
}

const int* PanelParentChild::GetChildrenOfID(int id)
{
    if (id == kSetLists)
        return kSetListChildIDs;
    if (IsCombiBank(id) || id == kSongs)
        return kCombiChildIDs;
    if (IsProgramBank(id))
        return kProgramChildIDs;
    return nullptr;
}

// ---- Conversions --------------------------------------------------------------------------------

int PanelParentChild::ProgramBankToBankID(int bank)
{
    for (const ProgramRun& run : kProgramRuns)
        if (bank >= run.firstBank && bank <= run.lastBank)
            return run.firstId + bank - run.firstBank;
    return -1;
}

int PanelParentChild::ProgramBankIDToBank(int id)
{
    for (const ProgramRun& run : kProgramRuns)
        if (id >= run.firstId && id <= run.firstId + run.lastBank - run.firstBank)
            return run.firstBank + id - run.firstId;
    return -1;
}

int PanelParentChild::CombiBankToBankID(int bank)
{
    return bank >= 0 && bank <= kLastCombiBank - kFirstCombiBank ? kFirstCombiBank + bank : -1;
}

int PanelParentChild::CombiBankIDToBank(int id) { return IsCombiBank(id) ? id - kFirstCombiBank : -1; }

namespace {

// Drum kits: 40 internal kits, then banks of 16; the general-MIDI kits sit between the user
// banks A to G and AA to GG.
constexpr int kInternalKits = 40;
constexpr int kKitsPerBank = 16;
constexpr int kFirstUserKitRef = 40;
constexpr int kSecondUserKitRef = 161;
constexpr int kSecondUserKitBank = 9945;

// Wave sequences: 150 internal ones, then banks of 32.
constexpr int kInternalWaveSeqs = 150;
constexpr int kWaveSeqsPerBank = 32;
constexpr int kFirstUserWaveSeqRef = 150;
constexpr int kSecondUserWaveSeqRef = 598;

constexpr int kArpFirstRef = 5;
constexpr int kArpsPerBank = 1024;
constexpr int kArpBanks = 3;

}  // namespace

bool PanelParentChild::GetBankAndPatchFromDrumRef(int ref, int& id, int& patch)
{
    if (ref < 0)
        return false;
    if (ref < kFirstUserKitRef) {
        id = kFirstKitBank;
        patch = ref;
        return true;
    }
    if (ref < kFirstGmKit) {
        id = kFirstKitBank + 1 + (ref - kFirstUserKitRef) / kKitsPerBank;
        patch = (ref - kFirstUserKitRef) % kKitsPerBank;
        return true;
    }
    if (ref <= kLastGmKit)
        return false;
    const int bank = kSecondUserKitBank + (ref - kSecondUserKitRef) / kKitsPerBank;
    if (bank > kLastKitBank)
        return false;
    id = bank;
    patch = (ref - kSecondUserKitRef) % kKitsPerBank;
    return true;
}

int PanelParentChild::GetDrumRefFromBankAndPatch(int id, int patch)
{
    if (id == kFirstKitBank)
        return patch >= 0 && patch < kInternalKits ? patch : -1;
    if (!IsKitBank(id) || patch < 0 || patch >= kKitsPerBank)
        return -1;
    if (id < kSecondUserKitBank)
        return kFirstUserKitRef + (id - kFirstKitBank - 1) * kKitsPerBank + patch;
    return kSecondUserKitRef + (id - kSecondUserKitBank) * kKitsPerBank + patch;
}

bool PanelParentChild::GetBankAndPatchFromWSRef(int ref, int& id, int& patch)
{
    if (ref < 0)
        return false;
    if (ref < kFirstUserWaveSeqRef) {
        id = kFirstWaveSeqBank;
        patch = ref;
        return true;
    }
    // The stored range goes on to 1045; the device has banks for the first 760 numbers.
    const bool second = ref >= kSecondUserWaveSeqRef;
    const int from = second ? kSecondUserWaveSeqRef : kFirstUserWaveSeqRef;
    const int bank = (second ? kFirstUserWaveSeqBank : kFirstWaveSeqBank + 1) + (ref - from) / kWaveSeqsPerBank;
    if (bank > (second ? kLastUserWaveSeqBank : kLastWaveSeqBank))
        return false;
    id = bank;
    patch = (ref - from) % kWaveSeqsPerBank;
    return true;
}

int PanelParentChild::GetWSRefFromBankAndPatch(int id, int patch)
{
    if (id == kFirstWaveSeqBank)
        return patch >= 0 && patch < kInternalWaveSeqs ? patch : -1;
    if (!IsWaveSeqBank(id) || patch < 0 || patch >= kWaveSeqsPerBank)
        return -1;
    if (id <= kLastWaveSeqBank)
        return kFirstUserWaveSeqRef + (id - kFirstWaveSeqBank - 1) * kWaveSeqsPerBank + patch;
    return kSecondUserWaveSeqRef + (id - kFirstUserWaveSeqBank) * kWaveSeqsPerBank + patch;
}

bool PanelParentChild::GetBankAndPatchFromArp(int ref, int& id, int& patch)
{
    if (ref < kArpFirstRef || ref >= kArpFirstRef + kArpBanks * kArpsPerBank)
        return false;
    id = kFirstArpBank + (ref - kArpFirstRef) / kArpsPerBank;
    patch = (ref - kArpFirstRef) % kArpsPerBank;
    return true;
}

int PanelParentChild::GetArpFromBankAndPatch(int id, int patch)
{
    if (id < kFirstArpBank || id >= kFirstArpBank + kArpBanks || patch < 0 || patch >= kArpsPerBank)
        return -1;
    return kArpFirstRef + (id - kFirstArpBank) * kArpsPerBank + patch;
}

// ---- Set-list slots -----------------------------------------------------------------------------

bool PanelParentChild::GetSetListPatch(DataFile* file, int setList, int slot, int& type, int& bank, int& number)
{
    if (slot < 0 || slot >= kSlots)
        return false;
    const PatchBytes bytes{callback, file, setList};
    const unsigned at = static_cast<unsigned>(slot) * kSlotSize;
    const int typeByte = bytes.Byte(at + kSlotType);
    const int bankByte = bytes.Byte(at + kSlotBank);
    const int numberByte = bytes.Byte(at + kSlotNumber);
    const int highByte = bytes.Byte(at + kSlotBankHigh);
    if (typeByte < 0 || bankByte < 0 || numberByte < 0 || highByte < 0)
        return false;
    type = typeByte & 3;
    bank = (bankByte & 0x1F) | ((highByte & 0x80) != 0 ? 0x20 : 0);
    number = numberByte;
    return true;
}

bool PanelParentChild::SetSetListPatch(DataFile* file, int setList, int slot, int type, int bank, int number)
{
    if (slot < 0 || slot >= kSlots)
        return false;
    const PatchBytes bytes{callback, file, setList};
    const unsigned at = static_cast<unsigned>(slot) * kSlotSize;
    const int typeByte = bytes.Byte(at + kSlotType);
    const int bankByte = bytes.Byte(at + kSlotBank);
    const int highByte = bytes.Byte(at + kSlotBankHigh);
    if (typeByte < 0 || bankByte < 0 || highByte < 0 || bytes.Byte(at + kSlotNumber) < 0)
        return false;
    bytes.SetByte(at + kSlotType, (typeByte & ~3) | (type & 3));
    bytes.SetByte(at + kSlotBank, (bankByte & ~0x1F) | (bank & 0x1F));
    bytes.SetByte(at + kSlotNumber, number);
    bytes.SetByte(at + kSlotBankHigh, (highByte & 0x7F) | ((bank & 0x20) != 0 ? 0x80 : 0));
    return true;
}
