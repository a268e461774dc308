// References follow patches that move: before patches move into a set their children are
// listed to go along, after the move the moved parents are rewritten to name the children's new
// places, and when two patches swap places inside the set every parent that named one names the
// other. Called on the main thread while the set window holds the set's data.
#include <cstdio>

#include "core/VTBasics.h"
#include "panels/modes/PanelParentChild/PanelParentChild.h"
#include "panels/modes/PanelParentChild/ReferenceMap.h"
#include "panels/modes/PanelParentChild/ReferenceWalk.h"

using namespace refmap;

namespace {


struct Move {
    char name[kNameSize] = {};
    int srcId = 0;
    int srcPatch = 0;
    TVTGrp* set = nullptr;
    int dstId = 0;
    int dstPatch = 0;
};

bool ReadMove(ParentChildCallback* callback, MoveInfo* moves, int index, Move& move)
{
    const bool read = callback->GetMove(moves, index, move.name, &move.srcId, &move.srcPatch, &move.set, &move.dstId,
                                        &move.dstPatch);
    move.name[kNameSize - 1] = 0;
    return read;
}

void Tell(ParentChildCallback* callback, const char* line)
{
    if (callback->basics != nullptr)
        callback->basics->MonitorMsg(line);
}

int PatchIn(int id, int patch) { return IsSinglePatch(id) ? 0 : patch; }

// The data files of the own set with these IDs that hold a patch, with the patches the device's
// count allows.
template <typename Each>
void ForEachFile(ParentChildCallback* callback, int first, int last, int deviceCount, Each&& each)
{
    for (int id = first; id <= last; ++id)
        if (DataFile* file = callback->GetDataFileFor(id); file != nullptr && PatchCountOf(file) > 0)
            each(file, id, PatchesOf(file, IsSinglePatch(id) ? 1 : deviceCount));
}

// Combinations and songs, editors and banks: the timbre and block layout they share.
template <typename Each>
void ForEachCombiFile(ParentChildCallback* callback, Each&& each)
{
    ForEachFile(callback, kCombiEditor, kLastCombiBank, kCombiCount, each);
    ForEachFile(callback, kSongEditor, kSongs, kSongCount, each);
}

template <typename Each>
void ForEachProgramFile(ParentChildCallback* callback, Each&& each)
{
    ForEachFile(callback, kProgramEditor, kLastProgramBank, kProgramCount, each);
    ForEachFile(callback, kFirstUserProgramBank, kLastUserProgramBank, kProgramCount, each);
}

// Whether (id, patch) is one of the two swapped patches; `other` gets the one it becomes.
struct Swap {
    int aId, aPatch, bId, bPatch;
    bool Other(int id, int patch, int& otherId, int& otherPatch) const
    {
        if (id == aId && patch == aPatch) {
            otherId = bId;
            otherPatch = bPatch;
            return true;
        }
        if (id == bId && patch == bPatch) {
            otherId = aId;
            otherPatch = aPatch;
            return true;
        }
        return false;
    }
};

}  // namespace

// ---- Before a move into the set -------------------------------------------------------------------

bool PanelParentChild::NotifyPreMoveBankToSetBank(MoveInfo* moves, MoveInfo* childMoves)
{
    if (callback == nullptr || callback->GetMoveInfoCount(moves) <= 0)
        return false;
    const int count = callback->GetMoveInfoCount(moves);
    for (int i = 0; i < count; ++i) {
        Move move;
        if (!ReadMove(callback, moves, i, move))
            continue;
        const Parent kind = ParentKind(move.srcId);
        DataFile* file = kind != Parent::None ? callback->GetDataFileFor(move.srcId) : nullptr;
        if (file == nullptr)
            continue;
        const PatchBytes bytes{callback, file, PatchIn(move.srcId, move.srcPatch)};
        WalkChildren(*this, kind, bytes, PatternSwitch::One, [&](int child, int childPatch) {
            char name[kNameSize] = {};
            callback->GetPatchName(child, childPatch, name);
            name[kNameSize - 1] = 0;
            callback->AddMove(childMoves, name, child, childPatch, move.set, -1, -1);
        });
    }
    return true;
}

// ---- After a move into the set --------------------------------------------------------------------

bool PanelParentChild::NotifyPostMoveBankToSetBank(MoveInfo* moves, MoveInfo* childMoves, CDWordArray* modified)
{
    if (callback == nullptr || callback->GetMoveInfoCount(moves) <= 0)
        return false;
    const int count = callback->GetMoveInfoCount(moves);
    for (int i = 0; i < count; ++i) {
        Move move;
        if (!ReadMove(callback, moves, i, move) || move.dstId < 0 || move.dstPatch < 0)
            continue;
        const Parent kind = ParentKind(move.dstId);
        DataFile* file = kind != Parent::None ? callback->GetDataFileFor(move.set, move.dstId) : nullptr;
        if (file == nullptr)
            continue;
        const PatchBytes bytes{callback, file, PatchIn(move.dstId, move.dstPatch)};
        const DWORD fileId = static_cast<DWORD>(BankIdOf(file));
        // Where a child went; false when it did not move.
        auto moved = [&](int child, int childPatch, int& newId, int& newPatch) {
            return callback->GetNewChildLocation(childMoves, child, childPatch, &newId, &newPatch);
        };
        auto writeByte = [&](unsigned offset, int value) {
            callback->AddToModList(modified, fileId);
            bytes.SetByte(offset, value);
        };
        auto writeWord = [&](unsigned offset, int value) {
            callback->AddToModList(modified, fileId);
            bytes.SetWord(offset, value);
        };
        int newId = 0;
        int newPatch = 0;
        if (kind == Parent::SetList) {
            for (int slot = 0; slot < kSlots; ++slot) {
                int type = 0;
                int bank = 0;
                int number = 0;
                int child = 0;
                int childPatch = 0;
                if (!GetSetListPatch(file, bytes.patch, slot, type, bank, number) ||
                    !SlotChild(type, bank, number, child, childPatch) || !moved(child, childPatch, newId, newPatch) ||
                    newPatch < 0 || newPatch > 0xFF)
                    continue;
                const unsigned at = kSlotSize * static_cast<unsigned>(slot);
                if (type == kSlotCombi) {
                    // The slot keeps five bits of a combination bank in one byte, the sixth in
                    // another; a bank the slot cannot name leaves it as it was.
                    const int newBank = CombiBankIDToBank(newId);
                    if (newBank < 0) {
                        char line[160];
                        std::snprintf(line, sizeof line,
                                      "Parent/child: set list %d slot %d still names its combination's old place: "
                                      "a set-list slot cannot name bank ID %d",
                                      bytes.patch, slot, newId);
                        Tell(callback, line);
                        continue;
                    }
                    if (newBank != bank)
                        writeByte(at + kSlotBank, (bytes.Byte(at + kSlotBank) & ~0x1F) | newBank);
                    if (newPatch != number)
                        writeByte(at + kSlotNumber, newPatch);
                } else if (type == kSlotProgram) {
                    const int newBank = ProgramBankIDToBank(newId);
                    if (newBank >= 0 && (newBank != bank || newPatch != number)) {
                        callback->AddToModList(modified, fileId);
                        SetSetListPatch(file, bytes.patch, slot, kSlotProgram, newBank, newPatch);
                    }
                } else if (newPatch != number) {
                    writeByte(at + kSlotNumber, newPatch);
                }
            }
        } else if (kind == Parent::Combi) {
            for (int k = 0; k < kTimbres; ++k) {
                const unsigned at = kTimbreAt + kTimbreSize * static_cast<unsigned>(k);
                const int number = bytes.Byte(at + kTimbreNumber);
                const int bank = bytes.Byte(at + kTimbreBank);
                int program = 0;
                if (bank < 0 || !TimbreProgram(bank, number, program) || !moved(program, number, newId, newPatch))
                    continue;
                const int newBank = ProgramBankIDToBank(newId);
                if (newBank < 0 || newPatch < 0 || newPatch > 0xFF)
                    continue;
                if (newBank != bank)
                    writeByte(at + kTimbreBank, newBank);
                if (newPatch != number)
                    writeByte(at + kTimbreNumber, newPatch);
            }
            for (int b = 0; b < kBlocks; ++b) {
                const unsigned block = kBlockAt + kCombiBlockSize * static_cast<unsigned>(b);
                for (unsigned entry : kCombiArp)
                    if (const int arp = UserArp(bytes.Word(block + entry));
                        arp >= 0 && moved(kUserArpBank, arp, newId, newPatch) && newId == kUserArpBank)
                        writeWord(block + entry, GetArpFromBankAndPatch(newId, newPatch));
                if (const int pattern = BlockPattern(bytes, block, true, PatternSwitch::One);
                    pattern >= 0 && moved(kPatterns, pattern, newId, newPatch) && newId == kPatterns)
                    writeWord(block + kCombiPattern, newPatch);
            }
        } else {
            for (int b = 0; b < kBlocks; ++b) {
                const unsigned block = kBlockAt + kProgramBlockSize * static_cast<unsigned>(b);
                if (const int arp = UserArp(bytes.Word(block + kProgramArp));
                    arp >= 0 && moved(kUserArpBank, arp, newId, newPatch)) {
                    // A pattern gone to another bank keeps the block as it is.
                    if (newId != kUserArpBank)
                        continue;
                    writeWord(block + kProgramArp, GetArpFromBankAndPatch(newId, newPatch));
                }
                if (const int pattern = BlockPattern(bytes, block, false, PatternSwitch::One);
                    pattern >= 0 && moved(kPatterns, pattern, newId, newPatch) && newId == kPatterns)
                    writeWord(block + kProgramPattern, newPatch);
            }
            if (!IsHD1(file))
                continue;
            const int mode = OscMode(bytes);
            ZoneRun runs[2];
            const int zoneRuns = ZoneRuns(mode, runs);
            for (int r = 0; r < zoneRuns; ++r)
                for (int z = 0; z < kZones; ++z) {
                    const unsigned step = kZoneSize * static_cast<unsigned>(z);
                    const int ref = bytes.Word(runs[r].waveSeq + step);
                    int child = 0;
                    int childPatch = 0;
                    if (bytes.Byte(runs[r].type + step) != kZoneWaveSeq ||
                        !GetBankAndPatchFromWSRef(ref, child, childPatch) || !moved(child, childPatch, newId, newPatch))
                        continue;
                    const int newRef = GetWSRefFromBankAndPatch(newId, newPatch);
                    if (newRef >= 0 && newRef != ref)
                        writeWord(runs[r].waveSeq + step, newRef);
                }
            unsigned kits[2];
            const int kitBytes = KitBytes(mode, kits);
            for (int k = 0; k < kitBytes; ++k) {
                const int ref = bytes.Byte(kits[k]);
                int child = 0;
                int childPatch = 0;
                if (IsGmKit(ref) || !GetBankAndPatchFromDrumRef(ref, child, childPatch) ||
                    !moved(child, childPatch, newId, newPatch))
                    continue;
                const int newRef = GetDrumRefFromBankAndPatch(newId, newPatch);
                if (newRef >= 0 && newRef <= 0xFF && newRef != ref)
                    writeByte(kits[k], newRef);
            }
        }
    }
    return true;
}

// ---- Two patches swap places ------------------------------------------------------------------------

bool PanelParentChild::NotifyMoveBankToBank(MoveInfo* swaps, CDWordArray* modified)
{
    if (callback == nullptr || callback->GetMoveInfoCount(swaps) <= 0)
        return false;
    const int count = callback->GetMoveInfoCount(swaps);
    for (int i = 0; i < count; ++i) {
        Move move;
        if (!ReadMove(callback, swaps, i, move))
            continue;
        const Swap swap{move.srcId, move.srcPatch, move.dstId, move.dstPatch};
        const int kind = move.srcId;
        auto changed = [&](int id, int patch) { callback->AddToModList(modified, ParentChildReference(patch, id)); };
        int newId = 0;
        int newPatch = 0;

        // Set-list slots naming a combination or song, or a program; rewritten whole.
        auto slots = [&](bool programs) {
            auto each = [&](DataFile* file, int id, int patches) {
                for (int p = 0; p < patches; ++p)
                    for (int slot = 0; slot < kSlots; ++slot) {
                        int type = 0;
                        int bank = 0;
                        int number = 0;
                        int child = 0;
                        int childPatch = 0;
                        if (!GetSetListPatch(file, p, slot, type, bank, number) || (type == kSlotProgram) != programs ||
                            !SlotChild(type, bank, number, child, childPatch) ||
                            !swap.Other(child, childPatch, newId, newPatch) || newPatch < 0 || newPatch > 0xFF)
                            continue;
                        // A song slot keeps its bank byte.
                        const int newBank = type == kSlotCombi     ? CombiBankIDToBank(newId)
                                            : type == kSlotProgram ? ProgramBankIDToBank(newId)
                                            : newId == kSongs      ? bank
                                                                   : -1;
                        if (newBank < 0)
                            continue;
                        changed(id, p);
                        SetSetListPatch(file, p, slot, type, newBank, newPatch);
                    }
            };
            ForEachFile(callback, kSetListEditor, kSetLists, kSetListCount, each);
        };

        if (IsCombiBank(kind) || kind == kSongs) {
            slots(false);
        } else if (IsProgramBank(kind)) {
            slots(true);
            ForEachCombiFile(callback, [&](DataFile* file, int id, int patches) {
                for (int p = 0; p < patches; ++p) {
                    const PatchBytes bytes{callback, file, p};
                    for (int k = 0; k < kTimbres; ++k) {
                        const unsigned at = kTimbreAt + kTimbreSize * static_cast<unsigned>(k);
                        const int number = bytes.Byte(at + kTimbreNumber);
                        const int bank = bytes.Byte(at + kTimbreBank);
                        int program = 0;
                        if (number < 0 || (number & 0x80) != 0 || bank < 0 || !TimbreProgram(bank, number, program) ||
                            !swap.Other(program, number, newId, newPatch))
                            continue;
                        const int newBank = ProgramBankIDToBank(newId);
                        if (newBank < 0 || newPatch < 0 || newPatch > 0x7F)
                            continue;
                        changed(id, p);
                        bytes.SetByte(at + kTimbreNumber, newPatch);
                        bytes.SetByte(at + kTimbreBank, newBank);
                    }
                }
            });
        } else if (IsKitBank(kind)) {
            // Only HD-1 programs hold kits: the same bytes of an EXi program are other parameters.
            ForEachProgramFile(callback, [&](DataFile* file, int id, int patches) {
                if (!IsHD1(file))
                    return;
                for (int p = 0; p < patches; ++p) {
                    const PatchBytes bytes{callback, file, p};
                    unsigned kits[2];
                    const int kitBytes = KitBytes(OscMode(bytes), kits);
                    for (int k = 0; k < kitBytes; ++k) {
                        const int ref = bytes.Byte(kits[k]);
                        int child = 0;
                        int childPatch = 0;
                        if (IsGmKit(ref) || !GetBankAndPatchFromDrumRef(ref, child, childPatch) ||
                            !swap.Other(child, childPatch, newId, newPatch))
                            continue;
                        const int newRef = GetDrumRefFromBankAndPatch(newId, newPatch);
                        if (newRef < 0 || newRef > 0xFF) {
                            char line[160];
                            std::snprintf(line, sizeof line,
                                          "Parent/child: program %d of bank ID %d still names its old drum kit: a "
                                          "program cannot name kit %d of bank ID %d",
                                          p, id, newPatch, newId);
                            Tell(callback, line);
                            continue;
                        }
                        changed(id, p);
                        bytes.SetByte(kits[k], newRef);
                    }
                }
            });
        } else if (IsWaveSeqBank(kind)) {
            ForEachProgramFile(callback, [&](DataFile* file, int id, int patches) {
                if (!IsHD1(file))
                    return;
                for (int p = 0; p < patches; ++p) {
                    const PatchBytes bytes{callback, file, p};
                    ZoneRun runs[2];
                    const int zoneRuns = ZoneRuns(OscMode(bytes), runs);
                    for (int r = 0; r < zoneRuns; ++r)
                        for (int z = 0; z < kZones; ++z) {
                            const unsigned step = kZoneSize * static_cast<unsigned>(z);
                            const int type = bytes.Byte(runs[r].type + step);
                            int child = 0;
                            int childPatch = 0;
                            if (type < 0 || (type & 3) != kZoneWaveSeq ||
                                !GetBankAndPatchFromWSRef(bytes.Word(runs[r].waveSeq + step), child, childPatch) ||
                                !swap.Other(child, childPatch, newId, newPatch))
                                continue;
                            const int newRef = GetWSRefFromBankAndPatch(newId, newPatch);
                            if (newRef < 0)
                                continue;
                            changed(id, p);
                            bytes.SetWord(runs[r].waveSeq + step, newRef);
                        }
                }
            });
        } else if (kind == kPatterns) {
            auto blocks = [&](DataFile* file, int id, int patches, bool combi) {
                for (int p = 0; p < patches; ++p) {
                    const PatchBytes bytes{callback, file, p};
                    for (int b = 0; b < kBlocks; ++b) {
                        const unsigned block = kBlockAt + (combi ? kCombiBlockSize : kProgramBlockSize) * static_cast<unsigned>(b);
                        const int pattern = BlockPattern(bytes, block, combi, PatternSwitch::One);
                        if (pattern < 0 || !swap.Other(kPatterns, pattern, newId, newPatch) || newId != kPatterns)
                            continue;
                        changed(id, p);
                        bytes.SetWord(block + (combi ? kCombiPattern : kProgramPattern), newPatch);
                    }
                }
            };
            ForEachProgramFile(callback, [&](DataFile* file, int id, int patches) { blocks(file, id, patches, false); });
            ForEachCombiFile(callback, [&](DataFile* file, int id, int patches) { blocks(file, id, patches, true); });
        } else if (kind == kUserArpBank) {
            auto entries = [&](DataFile* file, int id, int patches, bool combi) {
                for (int p = 0; p < patches; ++p) {
                    const PatchBytes bytes{callback, file, p};
                    for (int b = 0; b < kBlocks; ++b) {
                        const unsigned block = kBlockAt + (combi ? kCombiBlockSize : kProgramBlockSize) * static_cast<unsigned>(b);
                        for (int e = 0; e < (combi ? 2 : 1); ++e) {
                            const unsigned ref = block + (combi ? kCombiArp[e] : kProgramArp);
                            const unsigned active = block + (combi ? kCombiArpActive[e] : kProgramArpActive);
                            const int arp = UserArp(bytes.Word(ref));
                            if (arp < 0 || !bytes.Bit(active, kArpActiveBit) ||
                                !swap.Other(kUserArpBank, arp, newId, newPatch))
                                continue;
                            const int newRef = GetArpFromBankAndPatch(newId, newPatch);
                            if (newRef < 0)
                                continue;
                            changed(id, p);
                            bytes.SetWord(ref, newRef);
                        }
                    }
                }
            };
            ForEachProgramFile(callback, [&](DataFile* file, int id, int patches) { entries(file, id, patches, false); });
            ForEachCombiFile(callback, [&](DataFile* file, int id, int patches) { entries(file, id, patches, true); });
        }
    }
    return true;
}
