// The child search that feeds the set window's reference lists, and the reference texts its
// bank windows show: which patches use this one, which it uses. Both run on the set window's
// worker threads, several at once: every text is built in locals and in the caller's buffer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/VTBasics.h"
#include "panels/modes/PanelParentChild/PanelParentChild.h"
#include "panels/modes/PanelParentChild/ReferenceMap.h"
#include "panels/modes/PanelParentChild/ReferenceWalk.h"

using namespace refmap;

namespace {

// A text stays under 30,000 characters of the host's 50,000; a list of names is cut at 29,980.
constexpr size_t kTextLimit = 30000;
constexpr size_t kListLimit = 29980;
// Room the set-list part is given, less what the text already holds.
constexpr int kSetListRoom = 29998;
constexpr int kSingleInstrumentProgram = 5;
constexpr int kArpNamed = 5;  // arpeggio references from 5 name a pattern

// At most kNameSize - 1 characters are read, then trailing blanks and line ends are cut. For a
// name of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
// erased and the lists leave it out.
std::string Trimmed(const char* name)
{
    std::string text(name, strnlen(name, kNameSize - 1));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

// The buffer starts zeroed, so a call that writes nothing yields an empty name.
std::string NameOf(ParentChildCallback* callback, int id, int patch)
{
    char name[kNameSize] = {};
    callback->GetPatchName(id, patch, name);
    name[kNameSize - 1] = 0;
    return Trimmed(name);
}

// The same for a caller that already holds the file, which saves looking it up again by ID for
// each patch.
std::string NameOf(ParentChildCallback* callback, DataFile* file, int patch)
{
    char name[kNameSize] = {};
    callback->GetPatchName(file, patch, name);
    name[kNameSize - 1] = 0;
    return Trimmed(name);
}

// Names joined with ", "; an empty name is left out.
struct NameList {
    std::string text;
    void Add(const std::string& name)
    {
        if (name.empty())
            return;
        if (!text.empty())
            text += ", ";
        text += name;
    }
};

// Appends head + the list (at most `most` characters of it, and no more than keeps the text under
// its limit) + "; " to the text in out, after a blank when asked and the text is not empty.
// Nothing when the list is empty or not one character of it would fit.
void AppendPart(char* out, const char* head, const std::string& list, size_t most, bool blank = false)
{
    // The length is measured afresh on each call, so parts can be added one after another without
    // passing a position along. The text in `out` must already be terminated, which GetNamesFor
    // sees to.
    const size_t length = strnlen(out, kTextLimit);
    const bool space = blank && length > 0;
    // The characters around the list: the blank, the head and the two of "; ". For "uses Programs:
    // " at the start of the text that is 15 + 2 = 17.
    const size_t fixed = (space ? 1 : 0) + std::strlen(head) + 2;
    if (list.empty() || length + fixed + 1 > kTextLimit - 1)
        return;
    // The test above guarantees that the last term is at least 1, so the unsigned subtraction
    // cannot wrap. In an empty text with a fixed part of 17 it is 29999 - 17 = 29982, and `most` =
    // 29980 is the tighter bound.
    const size_t taken = std::min({list.size(), most, kTextLimit - 1 - length - fixed});
    char* at = out + length;
    if (space)
        *at++ = ' ';
    const size_t headLength = std::strlen(head);
    std::memcpy(at, head, headLength);
    at += headLength;
    std::memcpy(at, list.data(), taken);
    at += taken;
    // Three bytes: the third is the terminating zero.
    std::memcpy(at, "; ", 3);
}

bool SingleInstrument(ParentChildCallback* callback)
{
    return callback->basics != nullptr && callback->basics->MainProgramType(-1) == kSingleInstrumentProgram;
}

// Every program of the INT and USER program banks the set holds (with the general-MIDI banks
// when asked, of HD-1 banks alone when asked), searched for the users of a child.
template <typename Each>
void ForEachProgram(ParentChildCallback* callback, bool generalMidi, bool hd1Only, Each&& each)
{
    // Visits one bank if the set holds it. `each` is called once per patch and cannot end the
    // search; a return inside it goes on to the next program.
    auto bank = [&](int id) {
        DataFile* file = callback->GetDataFileFor(id);
        if (file == nullptr || (hd1Only && !IsHD1(file)))
            return;
        for (int p = 0; p < PatchesOf(file, kProgramCount); ++p)
            each(PatchBytes{callback, file, p});
    };
    // By ID the general-MIDI banks follow the internal ones, so moving the upper end is enough to
    // include them.
    for (int id = kFirstProgramBank; id <= (generalMidi ? kLastGmBank : kLastProgramBank); ++id)
        bank(id);
    for (int id = kFirstUserProgramBank; id <= kLastUserProgramBank; ++id)
        bank(id);
}

// The arpeggio names of active entries, each reference once.
struct ArpNames {
    ParentChildCallback* callback;
    std::vector<int> seen;
    NameList names;
    void Add(int ref)
    {
        int id = 0;
        int patch = 0;
        // The lower bound also turns away the -1 of a word that could not be read.
        if (ref < kArpNamed || std::find(seen.begin(), seen.end(), ref) != seen.end())
            return;
        // Noted before the conversion, so a reference that names no bank is not tried again
        // either.
        seen.push_back(ref);
        if (PanelParentChild::GetBankAndPatchFromArp(ref, id, patch))
            names.Add(NameOf(callback, id, patch));
    }
};

}  // namespace

// ---- Child search --------------------------------------------------------------------------------

bool PanelParentChild::GetChildReferences(int id, int patch, CDWordArray* list)
{
    // The kind is chosen from bank IDs, and an editor's ID finds none and gets false.
    Parent kind = Parent::None;
    if (id == kSetLists)
        kind = Parent::SetList;
    else if (IsCombiBank(id) || id == kSongs)
        kind = Parent::Combi;
    else if (IsProgramBank(id))
        kind = Parent::Program;
    if (kind == Parent::None || list == nullptr || callback == nullptr)
        return false;
    DataFile* file = callback->GetDataFileFor(id);
    if (file == nullptr)
        return false;
    // WalkChildren finds the children of each kind of parent, and each is stored as one packed
    // reference. Drum patterns are read with PatternSwitch::Bit here, where the moves use
    // PatternSwitch::One.
    WalkChildren(*this, kind, PatchBytes{callback, file, patch}, PatternSwitch::Bit, [&](int child, int childPatch) {
        callback->AddToList(list, ParentChildReference(childPatch, child));
    });
    // True as well for a parent without children; the list then gets nothing from this call.
    return true;
}

// ---- Texts ----------------------------------------------------------------------------------------

bool PanelParentChild::GetNamesFor(int id, int patch, char* out)
{
    if (out == nullptr)
        return false;
    // Emptied before the callback is tested, so a caller that gets false still holds a valid empty
    // text, and the methods below have a terminated text to append to.
    out[0] = 0;
    if (callback == nullptr)
        return false;
    // The branch follows from the ID alone. True means that the kind of bank is known; the text
    // may still be empty, for instance when the set has no file for it or no patch refers to this
    // one.
    if (id == kCombiEditor || IsCombiBank(id) || id == kSongs)
        GetNamesForCombi(id, patch, out);
    else if (Within(id, kProgramEditor, kLastGmBank) || Within(id, kFirstUserProgramBank, kLastUserProgramBank))
        GetNamesForProgram(id, patch, out);
    else if (Within(id, kKitEditor, kLastKitBank))
        GetNamesForDrums(id, patch, out);
    else if (Within(id, kWaveSeqEditor, kLastWaveSeqBank) || Within(id, kFirstUserWaveSeqBank, kLastUserWaveSeqBank))
        GetNamesForWaveSeq(id, patch, out);
    else if (id == kSetLists)
        GetNamesForSetList(id, patch, out);
    else if (Within(id, kFirstArpBank, kUserArpBank))
        GetNamesForArp(id, patch, out);
    else if (id == kPatterns)
        GetNamesForDrumTracks(id, patch, out);
    else
        return false;
    return true;
}

// Adds three parts in order: the programs of the timbres, the arpeggio patterns of active entries,
// and the set lists that name this combination or song.
void PanelParentChild::GetNamesForCombi(int id, int patch, char* out)
{
    DataFile* file = callback->GetDataFileFor(id);
    if (file == nullptr)
        return;
    const PatchBytes bytes{callback, file, IsSinglePatch(id) ? 0 : patch};
    std::vector<std::pair<int, int>> seen;
    NameList programs;
    for (int k = 0; k < kTimbres; ++k) {
        const unsigned at = kTimbreAt + kTimbreSize * static_cast<unsigned>(k);
        // A timbre counts only while bit 7 of its status byte is clear.
        if (!bytes.BitClear(at + kTimbreStatus, 0x80))
            continue;
        const std::pair<int, int> program{bytes.Byte(at + kTimbreNumber), bytes.Byte(at + kTimbreBank)};
        int programId = 0;
        // Duplicates are found by the stored pair of number and bank, before the bank is turned
        // into an ID. Two timbres on one program therefore list it once, while two different
        // programs of the same name are both listed.
        if (program.first < 0 || program.second < 0 || std::find(seen.begin(), seen.end(), program) != seen.end())
            continue;
        seen.push_back(program);
        if (TimbreProgram(program.second, program.first, programId))
            programs.Add(NameOf(callback, programId, program.first));
    }
    AppendPart(out, "uses Programs: ", programs.text, kListLimit);

    // Arpeggios are left out for a single-instrument main program, and also when the list of
    // programs was already too long to be shown whole.
    if (!SingleInstrument(callback) && programs.text.size() <= kListLimit) {
        ArpNames arps{callback, {}, {}};
        for (int i = 0; i < kBlocks; ++i) {
            const unsigned block = BlockAt(true, i);
            for (int e = 0; e < 2; ++e)
                if (bytes.Bit(block + kCombiArpActive[e], kArpActiveBit))
                    arps.Add(bytes.Word(block + kCombiArp[e]));
        }
        AppendPart(out, "uses Arps: ", arps.names.text, kTextLimit, true);
    }

    // Measured again after both parts. The set-list part is written at the end of the text and
    // told how much room is left: with 1000 characters in place it gets 29998 - 1000 = 28998.
    const size_t length = std::strlen(out);
    if (length <= kListLimit)
        AddSetListReferences(id, patch, out + length, id == kSongs ? kSlotSong : kSlotCombi,
                             kSetListRoom - static_cast<int>(length));
}

// Adds the combinations, the songs and the set lists that use the program, then the arpeggio
// patterns it uses itself.
void PanelParentChild::GetNamesForProgram(int id, int patch, char* out)
{
    const int bank = ProgramBankIDToBank(id);
    // The first timbre that names the program lists its combination or song.
    auto users = [&](DataFile* file, int count, NameList& names) {
        for (int c = 0; c < PatchesOf(file, count); ++c) {
            const PatchBytes bytes{callback, file, c};
            for (int k = 0; k < kTimbres; ++k) {
                const unsigned at = kTimbreAt + kTimbreSize * static_cast<unsigned>(k);
                // Compares the stored bank and number directly with those of the program, so no
                // timbre has to be converted to a bank ID.
                if (bytes.BitClear(at + kTimbreStatus, 0x80) && bytes.Byte(at + kTimbreBank) == bank &&
                    bytes.Byte(at + kTimbreNumber) == patch) {
                    names.Add(NameOf(callback, file, c));
                    break;
                }
            }
        }
    };
    // An ID without a program bank number cannot be named by a timbre, so both searches are
    // skipped.
    if (bank >= 0) {
        NameList combis;
        for (int combiId = kFirstCombiBank; combiId <= kLastCombiBank; ++combiId)
            if (DataFile* file = callback->GetDataFileFor(combiId))
                users(file, kCombiCount, combis);
        AppendPart(out, "used by Combis: ", combis.text, kListLimit);
        NameList songs;
        if (DataFile* file = callback->GetDataFileFor(kSongs))
            users(file, kSongCount, songs);
        AppendPart(out, "used by Songs: ", songs.text, kListLimit);
    }

    const size_t length = std::strlen(out);
    // With the text this full neither the set lists nor the arpeggios are added.
    if (length > kListLimit)
        return;
    AddSetListReferences(id, patch, out + length, kSlotProgram, kSetListRoom - static_cast<int>(length));

    if (SingleInstrument(callback))
        return;
    DataFile* own = callback->GetDataFileFor(id);
    if (own == nullptr)
        return;
    const PatchBytes bytes{callback, own, IsSinglePatch(id) ? 0 : patch};
    ArpNames arps{callback, {}, {}};
    for (int i = 0; i < kBlocks; ++i) {
        const unsigned block = BlockAt(false, i);
        if (bytes.Bit(block + kProgramArpActive, kArpActiveBit))
            arps.Add(bytes.Word(block + kProgramArp));
    }
    AppendPart(out, "uses Arps: ", arps.names.text, kTextLimit, true);
}

void PanelParentChild::GetNamesForDrums(int id, int patch, char* out)
{
    // Negative when the ID or patch lies outside the kit runs; the text then stays as it is.
    const int ref = GetDrumRefFromBankAndPatch(id, patch);
    if (ref >= 0)
        doGetNamesForDrums(ref, out);
}

void PanelParentChild::doGetNamesForDrums(int ref, char* out)
{
    NameList programs;
    ForEachProgram(callback, false, true, [&](const PatchBytes& program) {
        // The walk reports each kit of the program in turn; the flag gathers the hits, so a
        // program that uses the kit in several places is listed once.
        bool uses = false;
        ForEachKit(program, OscMode(program), [&](unsigned, int kit) { uses = uses || kit == ref; });
        if (uses)
            programs.Add(NameOf(callback, program.file, program.patch));
    });
    AppendPart(out, "used by Programs: ", programs.text, kListLimit);
}

void PanelParentChild::GetNamesForWaveSeq(int id, int patch, char* out) { doGetNamesForWaveSeq(id, patch, out); }

void PanelParentChild::doGetNamesForWaveSeq(int id, int patch, char* out)
{
    NameList programs;
    // Only HD-1 banks are searched, without the general-MIDI ones, as for the kits.
    ForEachProgram(callback, false, true, [&](const PatchBytes& program) {
        bool uses = false;
        ForEachZone(program, OscMode(program), [&](unsigned at, int type) {
            int named = 0;
            int namedPatch = 0;
            // Each zone's word is converted to bank and patch and compared with the wanted ones.
            // Once `uses` is true the rest of the condition is skipped, so later zones of the
            // program are not read.
            uses = uses || (type == kZoneWaveSeq && GetBankAndPatchFromWSRef(program.Word(at), named, namedPatch) &&
                            named == id && namedPatch == patch);
        });
        if (uses)
            programs.Add(NameOf(callback, program.file, program.patch));
    });
    AppendPart(out, "used by Programs: ", programs.text, kListLimit);
}

void PanelParentChild::GetNamesForSetList(int id, int patch, char* out)
{
    DataFile* file = callback->GetDataFileFor(id);
    if (file == nullptr)
        return;
    // A (type, number, bank) already seen names nothing again.
    std::vector<std::tuple<int, int, int>> seen;
    NameList children;
    for (int slot = 0; slot < kSlots; ++slot) {
        SlotRef ref;
        if (!ReadSlot(*this, PatchBytes{callback, file, patch}, slot, ref))
            continue;
        const std::tuple<int, int, int> triple{ref.type, ref.number, ref.bank};
        if (std::find(seen.begin(), seen.end(), triple) != seen.end())
            continue;
        // Noted whether or not the slot names a patch, so equal slots are dealt with once.
        seen.push_back(triple);
        if (ref.names)
            children.Add(NameOf(callback, ref.child, ref.childPatch));
    }
    AppendPart(out, "uses: ", children.text, kListLimit);
}

void PanelParentChild::GetNamesForArp(int id, int patch, char* out)
{
    // The patterns are numbered from 5 on, so patch 0 of the first arpeggio bank is searched for
    // as reference 5.
    const int ref = GetArpFromBankAndPatch(id, patch);
    if (ref >= 0)
        doGetNamesForArp(ref, out);
}

void PanelParentChild::doGetNamesForArp(int ref, char* out)
{
    NameList combis;
    for (int combiId = kFirstCombiBank; combiId <= kLastCombiBank; ++combiId) {
        DataFile* file = callback->GetDataFileFor(combiId);
        // The test for a missing file is part of the loop condition, so a bank the set does not
        // hold gives no rounds.
        for (int c = 0; file != nullptr && c < PatchesOf(file, kCombiCount); ++c) {
            const PatchBytes bytes{callback, file, c};
            // Ends both inner loops at the first active entry that matches, so a combination with
            // the pattern in several blocks is listed once.
            bool listed = false;
            for (int i = 0; i < kBlocks && !listed; ++i) {
                const unsigned block = BlockAt(true, i);
                for (int e = 0; e < 2 && !listed; ++e)
                    if (bytes.Bit(block + kCombiArpActive[e], kArpActiveBit) &&
                        bytes.Word(block + kCombiArp[e]) == ref) {
                        combis.Add(NameOf(callback, file, c));
                        listed = true;
                    }
            }
        }
    }
    AppendPart(out, "used by Combis: ", combis.text, kListLimit);

    NameList programs;
    // Searches more widely than for kits and wave sequences: the general-MIDI banks too, and
    // programs of any type, since the blocks are not confined to HD-1.
    ForEachProgram(callback, true, false, [&](const PatchBytes& program) {
        for (int i = 0; i < kBlocks; ++i) {
            const unsigned block = BlockAt(false, i);
            if (program.Bit(block + kProgramArpActive, kArpActiveBit) && program.Word(block + kProgramArp) == ref) {
                programs.Add(NameOf(callback, program.file, program.patch));
                // Leaves the lambda for this program only; the search goes on with the next.
                return;
            }
        }
    });
    // The last part of this text, so it may take whatever AppendPart still finds free.
    AppendPart(out, "used by Programs: ", programs.text, kTextLimit);
}

void PanelParentChild::GetNamesForDrumTracks(int, int, char*) {}

// Writes at `at`, which must be the end of the text so far; `room` counts the bytes from there,
// terminating zero included.
void PanelParentChild::AddSetListReferences(int id, int patch, char* at, int slotType, int room)
{
    DataFile* file = callback->GetDataFileFor(kSetLists);
    if (file == nullptr)
        return;
    std::string list;
    for (int i = 0; i < PatchesOf(file, kSetListCount); ++i)
        for (int slot = 0; slot < kSlots; ++slot) {
            // Most slots differ in their type or number: the bank's bytes are read for the rest.
            const PatchBytes bytes{callback, file, i};
            // This `at` is the slot's offset and hides the parameter inside the loop; the memcpy
            // at the end uses the parameter again.
            const unsigned at = kSlotSize * static_cast<unsigned>(slot);
            const int typeByte = bytes.Byte(at + kSlotType);
            int type = 0;
            int bank = 0;
            int number = 0;
            if (typeByte < 0 || (typeByte & 3) != slotType || bytes.Byte(at + kSlotNumber) != patch ||
                !GetSetListPatch(file, i, slot, type, bank, number))
                continue;
            // Type and number already agree, so the bank decides: patch 5 of another bank is
            // dropped here. A song slot passes without this test, as songs have a single bank ID.
            if ((type == kSlotCombi && CombiBankToBankID(bank) != id) ||
                (type == kSlotProgram && ProgramBankToBankID(bank) != id))
                continue;
            const std::string name = NameOf(callback, file, i);
            if (!list.empty() && !name.empty())
                list += ", ";
            // Enough for " Slot " and an int of any size. Slots are shown counting from 0, and a
            // set list appears once for each slot that names the patch.
            char slotText[24];
            std::snprintf(slotText, sizeof slotText, " Slot %d", slot);
            list += name;
            list += slotText;
        }
    // Cut to the room: at most room - 20 characters of the list; a list too long for it ends in
    // "..." at room - 6. Nothing when not one character of the list would show.
    static constexpr char kHead[] = "used by SetLists: ";
    const int head = static_cast<int>(sizeof kHead - 1);
    // The head has 18 characters, so passing this test means a room of at least 25, and room - 20
    // below stays positive.
    if (list.empty() || room - 6 < head + 1)
        return;
    std::string text = kHead + list.substr(0, static_cast<size_t>(room - 20));
    // With room 100 and a list of 90, the text is 18 + 80 = 98 characters, is cut to 94, and ends
    // at 99 after "..." and "; ", which with the zero fills the room exactly. A list of 76 or
    // fewer is shown whole.
    if (static_cast<int>(list.size()) + head > room - 6) {
        text.resize(static_cast<size_t>(room - 6));
        text += "...";
    }
    text += "; ";
    std::memcpy(at, text.c_str(), text.size() + 1);
}
