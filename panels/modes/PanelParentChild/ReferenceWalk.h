// The children a parent patch refers to, in the order of its data: what the child search hands
// the set window and what the move into a set brings along.
#pragma once

#include "panels/modes/PanelParentChild/PanelParentChild.h"
#include "panels/modes/PanelParentChild/ReferenceMap.h"

namespace refmap {

// The device's bank sizes past which a stored number names nothing.
constexpr int kPatternCount = 1000;

// The child a set-list slot names; false for type 3, a bank without an ID or a number past the
// bank.
inline bool SlotChild(int type, int bank, int number, int& id, int& patch)
{
    int count = 0;
    if (type == kSlotCombi) {
        id = PanelParentChild::CombiBankToBankID(bank);
        count = kCombiCount;
    } else if (type == kSlotProgram) {
        id = PanelParentChild::ProgramBankToBankID(bank);
        count = kProgramCount;
    } else if (type == kSlotSong) {
        id = kSongs;
        count = kSongCount;
    } else {
        return false;
    }
    patch = number;
    return id > 0 && number >= 0 && number < count;
}

// The program a timbre names: (bank ID, number), false for a bank without an ID.
inline bool TimbreProgram(int bank, int number, int& id)
{
    id = PanelParentChild::ProgramBankToBankID(bank);
    return id > 0 && number >= 0 && number < kProgramCount;
}

// How the drum-track pattern's switch is read: the child search takes its bit 0, the moves
// take the byte equal to 1.
enum class PatternSwitch { Bit, One };
inline bool PatternOn(const PatchBytes& bytes, unsigned off, unsigned on, PatternSwitch how)
{
    if (!bytes.BitClear(off, 1))
        return false;
    return how == PatternSwitch::Bit ? bytes.Bit(on, 1) : bytes.Byte(on) == 1;
}

// Where block b of a combination (or song) or of a program starts.
constexpr unsigned BlockAt(bool combi, int b)
{
    return kBlockAt + (combi ? kCombiBlockSize : kProgramBlockSize) * static_cast<unsigned>(b);
}

// The pattern of a block that uses one, or -1.
inline int BlockPattern(const PatchBytes& bytes, unsigned block, bool combi, PatternSwitch how)
{
    const unsigned off = block + (combi ? kCombiPatternOff : kProgramPatternOff);
    const unsigned on = block + (combi ? kCombiPatternOn : kProgramPatternOn);
    if (!PatternOn(bytes, off, on, how))
        return -1;
    const int pattern = bytes.Word(block + (combi ? kCombiPattern : kProgramPattern));
    return pattern < kPatternCount ? pattern : -1;
}

// A user arpeggio pattern a stored reference names, or -1.
inline int UserArp(int ref)
{
    int id = 0;
    int patch = 0;
    return ref >= kUserArpRef && PanelParentChild::GetBankAndPatchFromArp(ref, id, patch) && id == kUserArpBank
               ? patch
               : -1;
}

// The zones of an HD-1 program's oscillators in the order the references are followed: mode 1
// the second oscillator's, then the first's; mode 0 the first's. each(offset of the zone's
// wave-sequence reference, its type byte).
template <typename Each>
void ForEachZone(const PatchBytes& bytes, int mode, Each&& each)
{
    const unsigned first[] = {kOsc2ZoneType, kOsc1ZoneType};
    const unsigned reference[] = {kOsc2WaveSeq, kOsc1WaveSeq};
    const int from = mode == kDouble ? 0 : mode == kSingle ? 1 : 2;
    for (int r = from; r < 2; ++r)
        for (int z = 0; z < kZones; ++z) {
            const unsigned step = kZoneSize * static_cast<unsigned>(z);
            each(reference[r] + step, bytes.Byte(first[r] + step));
        }
}
// The drum-kit bytes of an HD-1 program, in the same order: mode 5 the second oscillator's, then
// the first's; mode 2 the first's. each(offset, stored reference).
template <typename Each>
void ForEachKit(const PatchBytes& bytes, int mode, Each&& each)
{
    const unsigned kits[] = {kOsc2Kit, kOsc1Kit};
    const int from = mode == kDoubleDrums ? 0 : mode == kDrums ? 1 : 2;
    for (int k = from; k < 2; ++k)
        each(kits[k], bytes.Byte(kits[k]));
}
inline int OscMode(const PatchBytes& bytes)
{
    const int mode = bytes.Byte(kOscMode);
    return mode >= 0 ? mode & 7 : -1;
}
inline bool IsGmKit(int ref) { return ref >= kFirstGmKit && ref <= kLastGmKit; }

// A set-list slot: what it holds, and the child it names when it names one.
struct SlotRef {
    int type = 0;
    int bank = 0;
    int number = 0;
    bool names = false;
    int child = 0;
    int childPatch = 0;
};
// False when a byte of the slot could not be read.
inline bool ReadSlot(PanelParentChild& library, const PatchBytes& list, int slot, SlotRef& ref)
{
    if (!library.GetSetListPatch(list.file, list.patch, slot, ref.type, ref.bank, ref.number))
        return false;
    ref.names = SlotChild(ref.type, ref.bank, ref.number, ref.child, ref.childPatch);
    return true;
}

// Calls visit(child bank ID, child patch) for every child of the patch, a parent of `kind`.
template <typename Visit>
void WalkChildren(PanelParentChild& library, Parent kind, const PatchBytes& bytes, PatternSwitch how, Visit&& visit)
{
    int id = 0;
    int patch = 0;
    switch (kind) {
    case Parent::SetList:
        for (int slot = 0; slot < kSlots; ++slot)
            if (SlotRef ref; ReadSlot(library, bytes, slot, ref) && ref.names)
                visit(ref.child, ref.childPatch);
        return;
    case Parent::Combi:
        for (int k = 0; k < kTimbres; ++k) {
            const unsigned at = kTimbreAt + kTimbreSize * static_cast<unsigned>(k);
            if (!bytes.BitClear(at + kTimbreStatus, 0x80))
                continue;
            const int number = bytes.Byte(at + kTimbreNumber);
            const int bank = bytes.Byte(at + kTimbreBank);
            if (bank >= 0 && TimbreProgram(bank, number, id))
                visit(id, number);
        }
        for (int i = 0; i < kBlocks; ++i) {
            const unsigned block = BlockAt(true, i);
            for (unsigned entry : kCombiArp)
                if (const int arp = UserArp(bytes.Word(block + entry)); arp >= 0)
                    visit(kUserArpBank, arp);
            if (const int pattern = BlockPattern(bytes, block, true, how); pattern >= 0)
                visit(kPatterns, pattern);
        }
        return;
    case Parent::Program: {
        for (int i = 0; i < kBlocks; ++i) {
            const unsigned block = BlockAt(false, i);
            if (const int arp = UserArp(bytes.Word(block + kProgramArp)); arp >= 0)
                visit(kUserArpBank, arp);
            if (const int pattern = BlockPattern(bytes, block, false, how); pattern >= 0)
                visit(kPatterns, pattern);
        }
        if (!IsHD1(bytes.file))
            return;
        const int mode = OscMode(bytes);
        ForEachZone(bytes, mode, [&](unsigned at, int type) {
            if (type == kZoneWaveSeq && PanelParentChild::GetBankAndPatchFromWSRef(bytes.Word(at), id, patch))
                visit(id, patch);
        });
        ForEachKit(bytes, mode, [&](unsigned, int ref) {
            if (!IsGmKit(ref) && PanelParentChild::GetBankAndPatchFromDrumRef(ref, id, patch))
                visit(id, patch);
        });
        return;
    }
    case Parent::None:
        return;
    }
}

}  // namespace refmap
