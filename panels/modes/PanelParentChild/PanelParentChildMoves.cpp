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

using Lib = PanelParentChild;

// One entry of a move list, unpacked by ReadMove. The pre-move call adds children with -1 for both
// destination fields, and the post-move call passes over an entry whose destination is still
// negative.
struct Move {
    char name[kNameSize] = {};
    int srcId = 0;
    int srcPatch = 0;
    TVTGrp* set = nullptr;
    int dstId = 0;
    int dstPatch = 0;
};

// Copies entry `index` out of the host's list. The last byte of the name is set to zero after the
// call, so the name ends inside its buffer whatever was written there. The callback is not tested
// for null here: the three Notify methods take a count of 0 when it is null and so do not get this
// far.
bool ReadMove(ParentChildCallback* callback, MoveInfo* moves, int index, Move& move)
{
    const bool read = callback->GetMove(moves, index, move.name, &move.srcId, &move.srcPatch, &move.set, &move.dstId,
                                        &move.dstPatch);
    move.name[kNameSize - 1] = 0;
    return read;
}

// Sends a line to the host's message monitor; without `basics` the line is dropped and the rewrite
// goes on.
void Tell(ParentChildCallback* callback, const char* line)
{
    if (callback->basics != nullptr)
        callback->basics->MonitorMsg(line);
}

// An ID that holds a single patch is read at index 0, whatever patch number the move carries.
int PatchIn(int id, int patch) { return IsSinglePatch(id) ? 0 : patch; }
// Refuses the -1 of a failed conversion as well as a number above 255, so one test covers both
// before a byte is written. SetByte masks with 0xFF, and without the test 256 would be stored as 0
// and name another patch.
bool FitsByte(int value) { return value >= 0 && value <= 0xFF; }

// ---- Rewriting a moved parent ---------------------------------------------------------------------

// One parent at its new place, and where its children went. Every write names the parent's data
// file in `modified`, once.
struct MovedParent {
    // Not const, because reading and writing a set-list slot go through the library object; the
    // conversions are called on the class itself.
    Lib& library;
    ParentChildCallback* callback;
    // Searched by a child's old ID and patch through Moved(), so a reference has to be read from
    // the parent before it is overwritten.
    MoveInfo* childMoves;
    CDWordArray* modified;
    PatchBytes bytes;
    // The bank ID of the parent's file alone. SwapPair below reports differently: a reference made
    // of patch and bank ID.
    DWORD fileId;

    // Where a child went; false when it did not move.
    bool Moved(int child, int childPatch, int& newId, int& newPatch) const
    {
        return callback->GetNewChildLocation(childMoves, child, childPatch, &newId, &newPatch);
    }
    void Changed() const { callback->AddToModList(modified, fileId); }
    void WriteByte(unsigned offset, int value) const
    {
        // The file is reported first and then written, in WriteWord as well. Code that writes past
        // these two helpers has to call Changed() itself, as the program slots in SetList() do.
        Changed();
        bytes.SetByte(offset, value);
    }
    void WriteWord(unsigned offset, int value) const
    {
        Changed();
        bytes.SetWord(offset, value);
    }

    // Each slot is decoded by ReadSlot, its child looked up by the old place, and the new place
    // written in the form the slot's type needs. A slot that names nothing, whose child did not
    // move, or whose new patch number does not fit one byte keeps its bytes.
    void SetList() const
    {
        for (int slot = 0; slot < kSlots; ++slot) {
            SlotRef ref;
            int newId = 0;
            int newPatch = 0;
            if (!ReadSlot(library, bytes, slot, ref) || !ref.names ||
                !Moved(ref.child, ref.childPatch, newId, newPatch) || !FitsByte(newPatch))
                continue;
            const unsigned at = kSlotSize * static_cast<unsigned>(slot);
            if (ref.type == kSlotCombi) {
                // The slot keeps five bits of a combination bank in one byte, the sixth in
                // another; a bank no slot can name leaves the slot as it was, rather than name
                // another one.
                const int newBank = Lib::CombiBankIDToBank(newId);
                // CombiBankIDToBank gives -1 for an ID outside the combination banks. The test
                // comes before both writes, so the slot does not end up with a new number beside
                // its old bank.
                if (newBank < 0) {
                    char line[160];
                    std::snprintf(line, sizeof line,
                                  "Parent/child: set list %d slot %d still names its combination's old place: a "
                                  "set-list slot cannot name bank ID %d",
                                  bytes.patch, slot, newId);
                    Tell(callback, line);
                    continue;
                }
                // The upper three bits of the bank byte are not part of the bank number and are
                // kept: 0x61 with new bank 3 becomes (0x61 & ~0x1F) | 3 = 0x63.
                if (newBank != ref.bank)
                    WriteByte(at + kSlotBank, (bytes.Byte(at + kSlotBank) & ~0x1F) | newBank);
                if (newPatch != ref.number)
                    WriteByte(at + kSlotNumber, newPatch);
            } else if (ref.type == kSlotProgram) {
                const int newBank = Lib::ProgramBankIDToBank(newId);
                // Program banks can need the sixth bit, so both bank bytes are left to
                // SetSetListPatch: for bank 33 it stores 33 & 0x1F = 1 in the bank byte and sets
                // bit 7 of the high byte. It does not touch `modified`, hence the Changed() of its
                // own.
                if (newBank >= 0 && (newBank != ref.bank || newPatch != ref.number)) {
                    Changed();
                    library.SetSetListPatch(bytes.file, bytes.patch, slot, kSlotProgram, newBank, newPatch);
                }
            } else if (newPatch != ref.number) {
                // A slot that is neither combination nor program has its number byte rewritten and
                // its bank byte left alone.
                WriteByte(at + kSlotNumber, newPatch);
            }
        }
    }

    // Rewrites the timbres first, then the arpeggio entries and drum pattern of each block. The
    // timbre's status is not asked for, so a timbre that is switched off follows its program too.
    void Combi() const
    {
        int newId = 0;
        int newPatch = 0;
        for (int k = 0; k < kTimbres; ++k) {
            const unsigned at = kTimbreAt + kTimbreSize * static_cast<unsigned>(k);
            const int number = bytes.Byte(at + kTimbreNumber);
            const int bank = bytes.Byte(at + kTimbreBank);
            int program = 0;
            if (bank < 0 || !TimbreProgram(bank, number, program) || !Moved(program, number, newId, newPatch))
                continue;
            // Both halves of the new place are checked before either is written. Otherwise a
            // timbre could pair the new bank with the old number and name a program that had
            // nothing to do with the move.
            const int newBank = Lib::ProgramBankIDToBank(newId);
            if (newBank < 0 || !FitsByte(newPatch))
                continue;
            if (newBank != bank)
                WriteByte(at + kTimbreBank, newBank);
            if (newPatch != number)
                WriteByte(at + kTimbreNumber, newPatch);
        }
        for (int b = 0; b < kBlocks; ++b) {
            const unsigned block = BlockAt(true, b);
            // UserArp turns the stored word into a pattern number inside the user bank, or a
            // negative value when it names none there. The way back goes through the reference
            // runs, which start at 5 with 1024 patterns to a bank: pattern 10 of the second bank
            // is stored as 5 + 1024 + 10 = 1039.
            for (unsigned entry : kCombiArp)
                if (const int arp = UserArp(bytes.Word(block + entry));
                    arp >= 0 && Moved(kUserArpBank, arp, newId, newPatch) && newId == kUserArpBank)
                    WriteWord(block + entry, Lib::GetArpFromBankAndPatch(newId, newPatch));
            // The pattern number is stored as it is, without a conversion, so it can be written
            // back only while the child is still in kPatterns. PatternSwitch::One is also what the
            // pre-move walk uses, so patterns are chosen here by the same switch that listed them.
            if (const int pattern = BlockPattern(bytes, block, true, PatternSwitch::One);
                pattern >= 0 && Moved(kPatterns, pattern, newId, newPatch) && newId == kPatterns)
                WriteWord(block + kCombiPattern, newPatch);
        }
    }

    // Blocks are rewritten for every kind of program; the zones and kits after them are reached
    // for HD-1 files alone.
    void Program() const
    {
        int newId = 0;
        int newPatch = 0;
        for (int b = 0; b < kBlocks; ++b) {
            const unsigned block = BlockAt(false, b);
            // The `continue` inside leaves the whole block, so its drum pattern is not looked up
            // either. In Combi() the arpeggio entries and the pattern are handled independently of
            // each other.
            if (const int arp = UserArp(bytes.Word(block + kProgramArp));
                arp >= 0 && Moved(kUserArpBank, arp, newId, newPatch)) {
                // A pattern gone to another bank keeps the block as it is.
                if (newId != kUserArpBank)
                    continue;
                WriteWord(block + kProgramArp, Lib::GetArpFromBankAndPatch(newId, newPatch));
            }
            if (const int pattern = BlockPattern(bytes, block, false, PatternSwitch::One);
                pattern >= 0 && Moved(kPatterns, pattern, newId, newPatch) && newId == kPatterns)
                WriteWord(block + kProgramPattern, newPatch);
        }
        if (!IsHD1(bytes.file))
            return;
        const int mode = OscMode(bytes);
        // A zone's word is split into bank and patch, looked up, and joined again. Reference 200
        // is 50 past 150, so it names patch 50 % 32 = 18 of the second 32-patch bank; moved to
        // patch 3 of the first such bank it becomes 153.
        ForEachZone(bytes, mode, [&](unsigned at, int type) {
            const int ref = bytes.Word(at);
            int child = 0;
            int childPatch = 0;
            if (type != kZoneWaveSeq || !Lib::GetBankAndPatchFromWSRef(ref, child, childPatch) ||
                !Moved(child, childPatch, newId, newPatch))
                return;
            // Negative when the new patch number lies outside its bank, for example 40 in a bank
            // of 32; the zone then keeps its old word.
            const int newRef = Lib::GetWSRefFromBankAndPatch(newId, newPatch);
            if (newRef >= 0 && newRef != ref)
                WriteWord(at, newRef);
        });
        ForEachKit(bytes, mode, [&](unsigned at, int ref) {
            int child = 0;
            int childPatch = 0;
            if (IsGmKit(ref) || !Lib::GetBankAndPatchFromDrumRef(ref, child, childPatch) ||
                !Moved(child, childPatch, newId, newPatch))
                return;
            const int newRef = Lib::GetDrumRefFromBankAndPatch(newId, newPatch);
            // A kit reference has one byte, while the kit numbers run on past 255. A kit whose new
            // number does not fit leaves the byte as it was.
            if (FitsByte(newRef) && newRef != ref)
                WriteByte(at, newRef);
        });
    }
};

// ---- Rewriting the set for a swap ---------------------------------------------------------------

// The data files of the own set with these IDs that hold a patch, with the patches the device's
// count allows.
template <typename Each>
void ForEachFile(ParentChildCallback* callback, int first, int last, int deviceCount, Each&& each)
{
    // Both ends of the range are included, and an ID without a file is passed over, so a range may
    // have gaps. PatchesOf bounds the count by what the file holds and what the device allows; a
    // single-patch ID is asked for one.
    for (int id = first; id <= last; ++id)
        if (DataFile* file = callback->GetDataFileFor(id); file != nullptr && PatchCountOf(file) > 0)
            for (int p = 0; p < PatchesOf(file, IsSinglePatch(id) ? 1 : deviceCount); ++p)
                each(PatchBytes{callback, file, p}, id);
}

// Combinations and songs, editors and banks: the timbre and block layout they share.
template <typename Each>
void ForEachCombi(ParentChildCallback* callback, Each&& each)
{
    // `each` is handed on as an lvalue, because the second call needs the same callable again.
    ForEachFile(callback, kCombiEditor, kLastCombiBank, kCombiCount, each);
    ForEachFile(callback, kSongEditor, kSongs, kSongCount, each);
}

// The user banks have IDs apart from the internal ones, hence two ranges. The first starts at the
// program editor and stops before the general-MIDI banks, which are not rewritten.
template <typename Each>
void ForEachProgram(ParentChildCallback* callback, Each&& each)
{
    ForEachFile(callback, kProgramEditor, kLastProgramBank, kProgramCount, each);
    ForEachFile(callback, kFirstUserProgramBank, kLastUserProgramBank, kProgramCount, each);
}

// Two patches that exchange places: every parent that names one is rewritten to name the other,
// and names itself in `modified` before it is written.
struct SwapPair {
    Lib& library;
    ParentChildCallback* callback;
    CDWordArray* modified;
    // The two ends of one swap entry. Other() treats them alike, so it makes no difference which
    // is the source.
    int aId, aPatch, bId, bPatch;

    // Whether (id, patch) is one of the two; `otherId`, `otherPatch` the one it becomes.
    bool Other(int id, int patch, int& otherId, int& otherPatch) const
    {
        // Both directions are decided in one visit to a reference. Rewriting all of a to b first
        // and then all of b to a would turn every reference into a, since the second pass could
        // not tell the new ones from the old.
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
    void Changed(const PatchBytes& parent, int id) const
    {
        // Names the parent patch itself, from its number and the ID of the bank or editor it was
        // found in.
        callback->AddToModList(modified, ParentChildReference(parent.patch, id));
    }

    // Set-list slots naming a combination or song, or those naming a program.
    void SetLists(bool programs) const
    {
        ForEachFile(callback, kSetListEditor, kSetLists, kSetListCount, [&](const PatchBytes& list, int id) {
            for (int slot = 0; slot < kSlots; ++slot) {
                SlotRef ref;
                int newId = 0;
                int newPatch = 0;
                // ReadSlot has to come first, as the tests after it look at what it put in `ref`.
                // The comparison with `programs` keeps program slots when it is true and the other
                // types when it is false.
                if (!ReadSlot(library, list, slot, ref) || (ref.type == kSlotProgram) != programs || !ref.names ||
                    !Other(ref.child, ref.childPatch, newId, newPatch) || !FitsByte(newPatch))
                    continue;
                // A song slot keeps its bank byte.
                const int newBank = ref.type == kSlotCombi     ? Lib::CombiBankIDToBank(newId)
                                    : ref.type == kSlotProgram ? Lib::ProgramBankIDToBank(newId)
                                    : newId == kSongs          ? ref.bank
                                                               : -1;
                // -1 here means that the other half of the swap cannot be named by this type of
                // slot, for instance a song slot whose new ID is not kSongs. The slot is then
                // neither reported nor written.
                if (newBank < 0)
                    continue;
                // SetSetListPatch rewrites type, bank and number together; the type goes back in
                // unchanged.
                Changed(list, id);
                library.SetSetListPatch(list.file, list.patch, slot, ref.type, newBank, newPatch);
            }
        });
    }

    // The timbres of every combination and song, on or off; a program number with bit 7 set is
    // none.
    void Timbres() const
    {
        ForEachCombi(callback, [&](const PatchBytes& combi, int id) {
            for (int k = 0; k < kTimbres; ++k) {
                const unsigned at = kTimbreAt + kTimbreSize * static_cast<unsigned>(k);
                const int number = combi.Byte(at + kTimbreNumber);
                const int bank = combi.Byte(at + kTimbreBank);
                int program = 0;
                int newId = 0;
                int newPatch = 0;
                // An unread number is -1, which has bit 7 set as well, but it is refused by its
                // sign first. `bank` needs its own test before TimbreProgram turns the pair into a
                // program bank ID.
                if (number < 0 || (number & 0x80) != 0 || bank < 0 || !TimbreProgram(bank, number, program) ||
                    !Other(program, number, newId, newPatch))
                    continue;
                const int newBank = Lib::ProgramBankIDToBank(newId);
                // The limit is 0x7F and not 0xFF: a new number of 128 or more would set bit 7, and
                // the timbre would from then on count as naming no program.
                if (newBank < 0 || newPatch < 0 || newPatch > 0x7F)
                    continue;
                Changed(combi, id);
                combi.SetByte(at + kTimbreNumber, newPatch);
                combi.SetByte(at + kTimbreBank, newBank);
            }
        });
    }

    // Only HD-1 programs hold kits: the same bytes of an EXi program are other parameters.
    void Kits() const
    {
        ForEachProgram(callback, [&](const PatchBytes& program, int id) {
            if (!IsHD1(program.file))
                return;
            // Each kit byte is turned into bank and patch, compared with the two ends of the swap,
            // and turned back into a number for the other end.
            ForEachKit(program, OscMode(program), [&](unsigned at, int ref) {
                int child = 0;
                int childPatch = 0;
                int newId = 0;
                int newPatch = 0;
                if (IsGmKit(ref) || !Lib::GetBankAndPatchFromDrumRef(ref, child, childPatch) ||
                    !Other(child, childPatch, newId, newPatch))
                    return;
                const int newRef = Lib::GetDrumRefFromBankAndPatch(newId, newPatch);
                // With 16 kits to a bank from reference 161 on, patch 15 of the sixth of these
                // banks would be 161 + 5 * 16 + 15 = 256, one more than the byte holds. The
                // program then keeps its old kit and a message says so; MovedParent::Program()
                // skips such a kit without one.
                if (!FitsByte(newRef)) {
                    char line[160];
                    std::snprintf(line, sizeof line,
                                  "Parent/child: program %d of bank ID %d still names its old drum kit: a program "
                                  "cannot name kit %d of bank ID %d",
                                  program.patch, id, newPatch, newId);
                    Tell(callback, line);
                    return;
                }
                Changed(program, id);
                program.SetByte(at, newRef);
            });
        });
    }

    void WaveSequences() const
    {
        ForEachProgram(callback, [&](const PatchBytes& program, int id) {
            if (!IsHD1(program.file))
                return;
            ForEachZone(program, OscMode(program), [&](unsigned at, int type) {
                int child = 0;
                int childPatch = 0;
                int newId = 0;
                int newPatch = 0;
                // A negative type is refused before the mask, because -1 & 3 gives 3 and would
                // pass for a value that had been read.
                if (type < 0 || (type & 3) != kZoneWaveSeq ||
                    !Lib::GetBankAndPatchFromWSRef(program.Word(at), child, childPatch) ||
                    !Other(child, childPatch, newId, newPatch))
                    return;
                const int newRef = Lib::GetWSRefFromBankAndPatch(newId, newPatch);
                if (newRef < 0)
                    return;
                Changed(program, id);
                // Wave-sequence references take a word, low byte first, so the byte limit of the
                // kits does not apply: 757 is stored as 245 and then 2.
                program.SetWord(at, newRef);
            });
        });
    }

    void Patterns() const
    {
        // One routine for both layouts; `combi` selects the block position and the offset of the
        // pattern word inside it.
        auto blocks = [&](const PatchBytes& parent, int id, bool combi) {
            for (int b = 0; b < kBlocks; ++b) {
                const unsigned block = BlockAt(combi, b);
                const int pattern = BlockPattern(parent, block, combi, PatternSwitch::One);
                int newId = 0;
                int newPatch = 0;
                // A pattern that would go to another bank is left alone, since the stored word has
                // room for a pattern number but not for a bank.
                if (pattern < 0 || !Other(kPatterns, pattern, newId, newPatch) || newId != kPatterns)
                    continue;
                Changed(parent, id);
                parent.SetWord(block + (combi ? kCombiPattern : kProgramPattern), newPatch);
            }
        };
        ForEachProgram(callback, [&](const PatchBytes& program, int id) { blocks(program, id, false); });
        ForEachCombi(callback, [&](const PatchBytes& combi, int id) { blocks(combi, id, true); });
    }

    // Active entries naming a user pattern.
    void Arpeggios() const
    {
        auto entries = [&](const PatchBytes& parent, int id, bool combi) {
            for (int b = 0; b < kBlocks; ++b)
                for (int e = 0; e < (combi ? 2 : 1); ++e) {
                    // A combination or song block has two arpeggio entries and a program block has
                    // one, each with its own active byte.
                    const unsigned block = BlockAt(combi, b);
                    const unsigned ref = block + (combi ? kCombiArp[e] : kProgramArp);
                    const unsigned active = block + (combi ? kCombiArpActive[e] : kProgramArpActive);
                    const int arp = UserArp(parent.Word(ref));
                    int newId = 0;
                    int newPatch = 0;
                    // An entry whose active bit is clear keeps its old number. The rewrite of
                    // moved parents does not ask for this bit.
                    if (arp < 0 || !parent.Bit(active, kArpActiveBit) || !Other(kUserArpBank, arp, newId, newPatch))
                        continue;
                    const int newRef = Lib::GetArpFromBankAndPatch(newId, newPatch);
                    if (newRef < 0)
                        continue;
                    Changed(parent, id);
                    parent.SetWord(ref, newRef);
                }
        };
        ForEachProgram(callback, [&](const PatchBytes& program, int id) { entries(program, id, false); });
        ForEachCombi(callback, [&](const PatchBytes& combi, int id) { entries(combi, id, true); });
    }
};

}  // namespace

// ---- Before a move into the set -------------------------------------------------------------------

bool PanelParentChild::NotifyPreMoveBankToSetBank(MoveInfo* moves, MoveInfo* childMoves)
{
    // A null callback counts as an empty list, so the loop does not run and the answer is false.
    // True says that there were entries to look at, not that children were found.
    const int count = callback != nullptr ? callback->GetMoveInfoCount(moves) : 0;
    for (int i = 0; i < count; ++i) {
        Move move;
        if (!ReadMove(callback, moves, i, move))
            continue;
        const Parent kind = ParentKind(move.srcId);
        // The parent is still at its source, so the file is fetched by ID alone; after the move it
        // is fetched from the destination set.
        DataFile* file = kind != Parent::None ? callback->GetDataFileFor(move.srcId) : nullptr;
        if (file == nullptr)
            continue;
        const PatchBytes bytes{callback, file, PatchIn(move.srcId, move.srcPatch)};
        WalkChildren(*this, kind, bytes, PatternSwitch::One, [&](int child, int childPatch) {
            char name[kNameSize] = {};
            callback->GetPatchName(child, childPatch, name);
            name[kNameSize - 1] = 0;
            // The child is bound for the same set as its parent, but has no place there yet: -1
            // stands for both bank and patch.
            callback->AddMove(childMoves, name, child, childPatch, move.set, -1, -1);
        });
    }
    return count > 0;
}

// ---- After a move into the set --------------------------------------------------------------------

bool PanelParentChild::NotifyPostMoveBankToSetBank(MoveInfo* moves, MoveInfo* childMoves, CDWordArray* modified)
{
    const int count = callback != nullptr ? callback->GetMoveInfoCount(moves) : 0;
    for (int i = 0; i < count; ++i) {
        Move move;
        // An entry without a destination was not placed, so there is no parent to rewrite.
        if (!ReadMove(callback, moves, i, move) || move.dstId < 0 || move.dstPatch < 0)
            continue;
        const Parent kind = ParentKind(move.dstId);
        DataFile* file = kind != Parent::None ? callback->GetDataFileFor(move.set, move.dstId) : nullptr;
        if (file == nullptr)
            continue;
        // The parent is read at its new place, yet its bytes still name the children's old places;
        // `childMoves` translates one into the other.
        const MovedParent parent{*this, callback, childMoves, modified,
                                 PatchBytes{callback, file, PatchIn(move.dstId, move.dstPatch)},
                                 static_cast<DWORD>(BankIdOf(file))};
        // ParentKind::None has no file and was skipped above, so the last branch is left with
        // programs.
        if (kind == Parent::SetList)
            parent.SetList();
        else if (kind == Parent::Combi)
            parent.Combi();
        else
            parent.Program();
    }
    return count > 0;
}

// ---- Two patches swap places ------------------------------------------------------------------------

bool PanelParentChild::NotifyMoveBankToBank(MoveInfo* swaps, CDWordArray* modified)
{
    const int count = callback != nullptr ? callback->GetMoveInfoCount(swaps) : 0;
    // Swaps are applied in list order, each over the whole set, so a later one sees what an
    // earlier one wrote. With 1 and 2 swapped and then 2 and 3, a reference to 1 becomes 2 and
    // ends as 3.
    for (int i = 0; i < count; ++i) {
        Move move;
        if (!ReadMove(callback, swaps, i, move))
            continue;
        const SwapPair swap{*this, callback, modified, move.srcId, move.srcPatch, move.dstId, move.dstPatch};
        // The source bank alone decides which parents are searched. If the other end is of a kind
        // they cannot name, the conversions in SwapPair fail and the reference stays.
        const int kind = move.srcId;
        if (IsCombiBank(kind) || kind == kSongs) {
            swap.SetLists(false);
        } else if (IsProgramBank(kind)) {
            swap.SetLists(true);
            swap.Timbres();
        } else if (IsKitBank(kind)) {
            swap.Kits();
        } else if (IsWaveSeqBank(kind)) {
            swap.WaveSequences();
        } else if (kind == kPatterns) {
            swap.Patterns();
        } else if (kind == kUserArpBank) {
            swap.Arpeggios();
        }
    }
    return count > 0;
}
