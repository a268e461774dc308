// Where the device's objects keep their references to other objects (logical byte offsets of
// the unpacked object, as the callback's GetByte and SetByte address them), the device's bank
// IDs, and the reading and writing of one patch's bytes through the host callback.
#pragma once

#include <cstdint>

#include "core/DataFile.h"
#include "sets/ParentChild.h"

namespace refmap {

// ---- Bank IDs -------------------------------------------------------------------------------

constexpr int kSetListEditor = 9885;
constexpr int kSetLists = 9886;
constexpr int kCombiEditor = 9887;
constexpr int kFirstCombiBank = 9888;
constexpr int kLastCombiBank = 9901;
constexpr int kProgramEditor = 9902;
constexpr int kFirstProgramBank = 9903;
constexpr int kLastProgramBank = 9922;
constexpr int kFirstGmBank = 9923;
constexpr int kLastGmBank = 9933;
constexpr int kSongEditor = 9934;
constexpr int kSongs = 9935;
constexpr int kKitEditor = 9936;
constexpr int kFirstKitBank = 9937;
constexpr int kLastKitBank = 9951;
constexpr int kWaveSeqEditor = 9952;
constexpr int kFirstWaveSeqBank = 9953;
constexpr int kLastWaveSeqBank = 9967;
constexpr int kPatterns = 9968;
constexpr int kFirstArpBank = 10001;
constexpr int kUserArpBank = 10003;
constexpr int kFirstUserProgramBank = 10435;
constexpr int kLastUserProgramBank = 10454;
constexpr int kFirstUserWaveSeqBank = 10455;
constexpr int kLastUserWaveSeqBank = 10459;

constexpr bool Within(int id, int first, int last) { return id >= first && id <= last; }
constexpr bool IsCombiBank(int id) { return Within(id, kFirstCombiBank, kLastCombiBank); }
// Program banks that hold data: INT and USER, not the general-MIDI banks.
constexpr bool IsProgramBank(int id)
{
    return Within(id, kFirstProgramBank, kLastProgramBank) || Within(id, kFirstUserProgramBank, kLastUserProgramBank);
}
constexpr bool IsKitBank(int id) { return Within(id, kFirstKitBank, kLastKitBank); }
constexpr bool IsWaveSeqBank(int id)
{
    return Within(id, kFirstWaveSeqBank, kLastWaveSeqBank) || Within(id, kFirstUserWaveSeqBank, kLastUserWaveSeqBank);
}
// The editors hold one object: its patch index is always 0.
constexpr bool IsSinglePatch(int id)
{
    return id == kSetListEditor || id == kCombiEditor || id == kProgramEditor || id == kSongEditor;
}

// The device's numbers of objects.
constexpr int kSetListCount = 128;
constexpr int kCombiCount = 128;
constexpr int kProgramCount = 128;
constexpr int kSongCount = 200;

// The kinds of parent the moves rewrite, by the bank ID of their data.
enum class Parent { None, SetList, Combi, Program };
constexpr Parent ParentKind(int id)
{
    if (id == kSetListEditor || id == kSetLists)
        return Parent::SetList;
    if (id == kCombiEditor || IsCombiBank(id) || id == kSongEditor || id == kSongs)
        return Parent::Combi;
    if (id == kProgramEditor || IsProgramBank(id))
        return Parent::Program;
    return Parent::None;
}

// ---- Positions ------------------------------------------------------------------------------

// Set list: 128 slots of 543 bytes.
constexpr int kSlots = 128;
constexpr unsigned kSlotSize = 543;
constexpr unsigned kSlotType = 48;       // bits 0-1
constexpr unsigned kSlotBank = 49;       // bits 0-4 of the bank
constexpr unsigned kSlotNumber = 50;
constexpr unsigned kSlotBankHigh = 52;   // bit 7: bit 5 of the bank
enum SlotType { kSlotCombi = 0, kSlotProgram = 1, kSlotSong = 2, kSlotNone = 3 };

// Combination and song: 16 timbres (tracks) and four arpeggiator blocks.
constexpr int kTimbres = 16;
constexpr unsigned kTimbreAt = 2632;
constexpr unsigned kTimbreSize = 188;
constexpr unsigned kTimbreNumber = 0;
constexpr unsigned kTimbreBank = 1;
constexpr unsigned kTimbreStatus = 34;   // bit 7 set: the timbre is off
constexpr int kBlocks = 4;
constexpr unsigned kBlockAt = 2440;
constexpr unsigned kCombiBlockSize = 44;
constexpr unsigned kCombiArp[2] = {0, 16};
constexpr unsigned kCombiArpActive[2] = {3, 19};  // bit 4
constexpr unsigned kCombiPatternOff = 32;         // bit 0 set: the pattern is not in use
constexpr unsigned kCombiPattern = 36;
constexpr unsigned kCombiPatternOn = 38;          // bit 0

// Program: four blocks.
constexpr unsigned kProgramBlockSize = 28;
constexpr unsigned kProgramArp = 0;
constexpr unsigned kProgramArpActive = 3;         // bit 4
constexpr unsigned kProgramPatternOff = 16;       // bit 0
constexpr unsigned kProgramPattern = 20;
constexpr unsigned kProgramPatternOn = 22;        // bit 0
constexpr int kArpActiveBit = 0x10;

// HD-1 programs only.
constexpr unsigned kOscMode = 2552;               // bits 0-2
constexpr int kZones = 8;
constexpr unsigned kZoneSize = 22;
constexpr unsigned kOsc1ZoneType = 2768;
constexpr unsigned kOsc1WaveSeq = 2786;
constexpr unsigned kOsc2ZoneType = 3234;
constexpr unsigned kOsc2WaveSeq = 3252;
constexpr unsigned kOsc1Kit = 2786;
constexpr unsigned kOsc2Kit = 3252;
constexpr int kZoneWaveSeq = 2;
enum OscMode { kSingle = 0, kDouble = 1, kDrums = 2, kDoubleDrums = 5 };

// Arpeggio references the child search and the moves follow: the user bank's.
constexpr int kUserArpRef = 2053;
// Drum-kit references of the general-MIDI kits.
constexpr int kFirstGmKit = 152;
constexpr int kLastGmKit = 160;

// The callback's name buffers.
constexpr int kNameSize = 256;

// ---- Data files ---------------------------------------------------------------------------------

inline const Synth* SynthOf(const DataFile* file)
{
    return file != nullptr && file->m_pShdr != nullptr && file->m_shdrLen >= sizeof(Synth) ? file->m_pShdr : nullptr;
}
inline int BankIdOf(const DataFile* file)
{
    const Synth* s = SynthOf(file);
    return s != nullptr ? s->m_instrumentId : 0;
}
inline int PatchCountOf(const DataFile* file)
{
    const Synth* s = SynthOf(file);
    return s != nullptr && s->m_patchCount < 0x10000 ? static_cast<int>(s->m_patchCount) : 0;
}
// The patches of a data file that the device's count allows.
inline int PatchesOf(const DataFile* file, int deviceCount)
{
    const int count = PatchCountOf(file);
    return count < deviceCount ? count : deviceCount;
}
// Whether the data file's programs are HD-1 programs (its type name).
bool IsHD1(const DataFile* file);

// One patch of a data file, read and written one logical byte at a time through the callback.
// A byte the callback did not fill (past a short or damaged data file) reads as -1: it gives no
// reference, and nothing is written in its place.
struct PatchBytes {
    ParentChildCallback* callback;
    DataFile* file;
    int patch;

    int Byte(unsigned offset) const;
    // Low byte first; -1 unless both were read.
    int Word(unsigned offset) const;
    void SetByte(unsigned offset, int value) const;
    void SetWord(unsigned offset, int value) const;
    bool Bit(unsigned offset, int mask) const
    {
        const int value = Byte(offset);
        return value >= 0 && (value & mask) != 0;
    }
    bool BitClear(unsigned offset, int mask) const
    {
        const int value = Byte(offset);
        return value >= 0 && (value & mask) == 0;
    }
};

}  // namespace refmap
