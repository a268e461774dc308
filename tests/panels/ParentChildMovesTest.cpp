// References follow patches that move, over the shipped set: the children listed before parents
// move into the set, the moved parents rewritten afterwards to name where their children went,
// and every parent of the set rewritten when two patches swap places in their bank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sets/MoveInfo.h"
#include "tests/panels/helpers/NautilusReferences.h"

namespace {

using namespace pcref;

struct Entry {
    int srcBank, srcPatch, dstBank, dstPatch;
    bool operator==(const Entry& o) const
    {
        return srcBank == o.srcBank && srcPatch == o.srcPatch && dstBank == o.dstBank && dstPatch == o.dstPatch;
    }
};

std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << "(" << e.srcBank << "/" << e.srcPatch << " -> " << e.dstBank << "/" << e.dstPatch << ")";
}

std::vector<Entry> Entries(const MoveInfo& moves)
{
    std::vector<Entry> entries;
    for (int i = 0; i < moves.GetCount(); ++i) {
        const Move m = moves.At(i);
        entries.push_back({m.srcBank, m.srcPatch, m.dstBank, m.dstPatch});
    }
    return entries;
}

std::vector<DWORD> Items(const CDWordArray& list)
{
    std::vector<DWORD> items;
    for (int i = 0; i < list.GetSize(); ++i)
        items.push_back(list[i]);
    return items;
}

class ParentChildMoves : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(set.read) << TV_NAUTILUS_SET;
        ASSERT_NE(set.Library(), nullptr);
    }
    // One move or swap, (src) to (dst), into this set.
    void Add(MoveInfo& list, const char* name, int srcBank, int srcPatch, int dstBank, int dstPatch)
    {
        list.Add(name, srcBank, srcPatch, set.window.get(), dstBank, dstPatch);
    }
    int SlotByte(int list, int slot, int offset) const { return set.Get(9886, list, slot * kSlotSize + offset); }
    std::vector<DWORD> Swap(int aBank, int aPatch, int bBank, int bPatch)
    {
        MoveInfo swaps;
        Add(swaps, "inBank Swap", aBank, aPatch, bBank, bPatch);
        CDWordArray modified;
        set.Library()->NotifyMoveBankToBank(&swaps, &modified);
        return Items(modified);
    }

    NautilusSetWindow set;
};

TEST_F(ParentChildMoves, BeforeAMoveEachChildIsListedOnceWithItsName)
{
    set.Name(9903, 5, "Five");
    set.Name(10003, 2, "Arp Two");
    TimbresOff(set, 9888, 10);
    Timbre(set, 9888, 10, 2, 0, 5);
    Timbre(set, 9888, 10, 7, 0, 5);
    CombiArp(set, 9888, 10, 0, 0, 2055);
    CombiArp(set, 9888, 10, 2, 1, 2055);
    CombiArp(set, 9888, 10, 3, 1, 6);  // an internal pattern does not move along
    CombiPattern(set, 9888, 10, 1, 300);
    MoveInfo moves;
    MoveInfo children;
    Add(moves, "Combi", 9888, 10, -1, -1);
    EXPECT_TRUE(set.Library()->NotifyPreMoveBankToSetBank(&moves, &children));
    EXPECT_EQ(Entries(children), (std::vector<Entry>{{9903, 5, -1, -1}, {10003, 2, -1, -1}, {9968, 300, -1, -1}}));
    EXPECT_EQ(std::string(children.At(0).name), "Five");
    EXPECT_EQ(std::string(children.At(1).name), "Arp Two");
    EXPECT_EQ(children.At(0).dstSet, set.window.get());
    // An empty list of moves lists nothing.
    MoveInfo none;
    MoveInfo nothing;
    EXPECT_FALSE(set.Library()->NotifyPreMoveBankToSetBank(&none, &nothing));
    EXPECT_EQ(nothing.GetCount(), 0);
}

TEST_F(ParentChildMoves, AfterAMoveTheMovedParentsNameTheirChildrensNewPlaces)
{
    // A set list naming program A-5 twice and A-6 once, a combination naming A-5 with a user
    // arpeggio and pattern 300, and an HD-1 program with its pattern, wave sequence and kit.
    ClearSlots(set, 9886, 4);
    pcref::Slot(set, 9886, 4, 2, kProgram, 0, 5);
    pcref::Slot(set, 9886, 4, 6, kProgram, 0, 5);
    pcref::Slot(set, 9886, 4, 3, kProgram, 0, 6);
    TimbresOff(set, 9890, 1);
    Timbre(set, 9890, 1, 0, 0, 5);
    CombiArp(set, 9890, 1, 0, 1, 2055);
    CombiPattern(set, 9890, 1, 1, 300);
    set.MakeHD1(10440);
    ProgramArp(set, 10440, 3, 0, 2055);
    ProgramPattern(set, 10440, 3, 0, 300);
    ProgramArp(set, 10440, 3, 1, 2056);     // went to another bank: the block stays as it is
    ProgramPattern(set, 10440, 3, 1, 300);
    OscMode(set, 10440, 3, 5);
    Kit(set, 10440, 3, 1, 45);              // 9938/5
    Kit(set, 10440, 3, 2, 155);             // general MIDI: stays
    set.MakeHD1(10441);
    OscMode(set, 10441, 0, 0);
    Zone(set, 10441, 0, 1, 2, 150);         // 9954/0
    // A parent whose move has no place yet is not touched.
    TimbresOff(set, 9891, 2);
    Timbre(set, 9891, 2, 0, 0, 5);

    MoveInfo moves;
    Add(moves, "List", 9886, 4, 9886, 4);
    Add(moves, "Combi", 9890, 1, 9890, 1);
    Add(moves, "HD", 10440, 3, 10440, 3);
    Add(moves, "WS", 10441, 0, 10441, 0);
    Add(moves, "No place", 9891, 2, 9891, -1);
    MoveInfo children;
    Add(children, "P", 9903, 5, 9909, 9);    // bank 0 patch 5 to bank 17 patch 9
    Add(children, "Arp", 10003, 2, 10003, 40);
    Add(children, "Arp", 10003, 3, 10001, 7);
    Add(children, "Pattern", 9968, 300, 9968, 301);
    Add(children, "Kit", 9938, 5, 9937, 20);
    Add(children, "WS", 9954, 0, 10456, 3);
    CDWordArray modified;
    EXPECT_TRUE(set.Library()->NotifyPostMoveBankToSetBank(&moves, &children, &modified));

    for (int slot : {2, 6}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(SlotByte(4, slot, 48) & 3, kProgram);
        EXPECT_EQ((SlotByte(4, slot, 49) & 0x1F) | (SlotByte(4, slot, 52) & 0x80 ? 0x20 : 0), 17);
        EXPECT_EQ(SlotByte(4, slot, 50), 9);
    }
    EXPECT_EQ(SlotByte(4, 3, 50), 6);
    EXPECT_EQ(SlotByte(4, 3, 49), 0);
    // Each data file rewritten is listed once, by its bank ID alone.
    EXPECT_EQ(Items(modified), (std::vector<DWORD>{9886, 9890, 10440, 10441}));

    EXPECT_EQ(set.Get(9890, 1, kTimbreAt), 9);
    EXPECT_EQ(set.Get(9890, 1, kTimbreAt + 1), 17);
    EXPECT_EQ(set.GetWord(9890, 1, kBlockAt + 16), 40 + 2053);
    // Pattern 301: low byte 45, high byte 1.
    EXPECT_EQ(set.Get(9890, 1, kBlockAt + kCombiBlock + 36), 45);
    EXPECT_EQ(set.Get(9890, 1, kBlockAt + kCombiBlock + 37), 1);

    EXPECT_EQ(set.GetWord(10440, 3, kBlockAt), 40 + 2053);
    EXPECT_EQ(set.GetWord(10440, 3, kBlockAt + 20), 301);
    EXPECT_EQ(set.GetWord(10440, 3, kBlockAt + kProgramBlock), 2056);
    EXPECT_EQ(set.GetWord(10440, 3, kBlockAt + kProgramBlock + 20), 300);
    EXPECT_EQ(set.Get(10440, 3, 2786), 20);
    EXPECT_EQ(set.Get(10440, 3, 3252), 155);
    EXPECT_EQ(set.GetWord(10441, 0, 2786 + 2 * 22), 598 + 32 + 3);

    EXPECT_EQ(set.Get(9891, 2, kTimbreAt), 5);
    EXPECT_EQ(set.Get(9891, 2, kTimbreAt + 1), 0);
}

// A combination slot keeps five bits of its bank in one byte and the sixth in another: a
// combination moved to a bank a slot cannot name leaves the slot as it was, and says so.
TEST_F(ParentChildMoves, ASetListSlotWhoseCombinationMovedWhereNoSlotCanNameItIsLeftAndTold)
{
    ClearSlots(set, 9886, 6);
    pcref::Slot(set, 9886, 6, 1, kCombi, 2, 7);
    pcref::Slot(set, 9886, 6, 2, kCombi, 2, 8);
    set.Put(9886, 6, 2 * kSlotSize + 49, 0xE2);  // the byte's other bits are set
    MoveInfo moves;
    Add(moves, "List", 9886, 6, 9886, 6);
    MoveInfo children;
    Add(children, "Far", 9890, 7, 9921, 3);   // bank 33: no combination bank
    Add(children, "Near", 9890, 8, 9895, 11);
    CDWordArray modified;
    set.record->monitor.clear();
    set.Library()->NotifyPostMoveBankToSetBank(&moves, &children, &modified);

    EXPECT_EQ(SlotByte(6, 1, 49), 2);
    EXPECT_EQ(SlotByte(6, 1, 50), 7);
    EXPECT_EQ(SlotByte(6, 1, 52), 0);
    ASSERT_EQ(set.record->monitor.size(), 1u);
    EXPECT_NE(set.record->monitor[0].find("set list 6 slot 1"), std::string::npos) << set.record->monitor[0];
    EXPECT_EQ(SlotByte(6, 2, 49), 0xE0 | 7);
    EXPECT_EQ(SlotByte(6, 2, 50), 11);
    EXPECT_EQ(Items(modified), (std::vector<DWORD>{9886}));
}

TEST_F(ParentChildMoves, SwappedProgramsAreRenamedEverywhereInOneCall)
{
    ClearSlots(set, 9886, 1);
    pcref::Slot(set, 9886, 1, 9, kProgram, 0, 30);
    Timbre(set, 9892, 4, 1, 0, 30);
    Timbre(set, 9892, 4, 2, 0, 31);
    Timbre(set, 9892, 4, 3, 0, 31, false);  // off timbres are rewritten too
    Timbre(set, 9935, 8, 3, 0, 31);
    EXPECT_EQ(Swap(9903, 30, 9903, 31), (std::vector<DWORD>{(1 << 16) | 9886, (4 << 16) | 9892, (8 << 16) | 9935}));
    EXPECT_EQ(SlotByte(1, 9, 50), 31);
    EXPECT_EQ(set.Get(9892, 4, kTimbreAt + kTimbreSize), 31);
    EXPECT_EQ(set.Get(9892, 4, kTimbreAt + 2 * kTimbreSize), 30);
    EXPECT_EQ(set.Get(9892, 4, kTimbreAt + 3 * kTimbreSize), 30);
    EXPECT_EQ(set.Get(9935, 8, kTimbreAt + 3 * kTimbreSize), 30);
    // Between banks, the bank byte follows.
    EXPECT_EQ(Swap(9903, 30, 10435, 2), (std::vector<DWORD>{(4 << 16) | 9892, (8 << 16) | 9935}));
    EXPECT_EQ(set.Get(9892, 4, kTimbreAt + 2 * kTimbreSize), 2);
    EXPECT_EQ(set.Get(9892, 4, kTimbreAt + 2 * kTimbreSize + 1), 31);
}

TEST_F(ParentChildMoves, SwappedCombinationsAndSongsAreRenamedInTheSetLists)
{
    ClearSlots(set, 9886, 2);
    pcref::Slot(set, 9886, 2, 0, kCombi, 0, 3);
    pcref::Slot(set, 9886, 2, 1, kCombi, 0, 4);
    pcref::Slot(set, 9886, 2, 2, kSong, 5, 3);
    EXPECT_EQ(Swap(9888, 3, 9888, 4), (std::vector<DWORD>{(2 << 16) | 9886}));
    EXPECT_EQ(SlotByte(2, 0, 50), 4);
    EXPECT_EQ(SlotByte(2, 1, 50), 3);
    EXPECT_EQ(SlotByte(2, 2, 50), 3);
    EXPECT_EQ(Swap(9935, 3, 9935, 9), (std::vector<DWORD>{(2 << 16) | 9886}));
    EXPECT_EQ(SlotByte(2, 2, 50), 9);
    EXPECT_EQ(SlotByte(2, 2, 49), 5);
    EXPECT_EQ(SlotByte(2, 0, 50), 4);
}

// Kits live only in HD-1 programs: the same bytes of an EXi program are other parameters.
TEST_F(ParentChildMoves, SwappedKitsAreRenamedInHD1ProgramsOnlyAndGeneralMidiKitsStay)
{
    set.MakeHD1(10440);
    OscMode(set, 10440, 1, 2);
    Kit(set, 10440, 1, 1, 45);
    OscMode(set, 10440, 2, 5);
    Kit(set, 10440, 2, 2, 46);
    Kit(set, 10440, 2, 1, 155);
    OscMode(set, 10441, 1, 2);  // an EXi bank
    Kit(set, 10441, 1, 1, 45);
    EXPECT_EQ(Swap(9938, 5, 9938, 6), (std::vector<DWORD>{(1 << 16) | 10440, (2 << 16) | 10440}));
    EXPECT_EQ(set.Get(10440, 1, 2786), 46);
    EXPECT_EQ(set.Get(10440, 2, 3252), 45);
    EXPECT_EQ(set.Get(10440, 2, 2786), 155);
    EXPECT_EQ(set.Get(10441, 1, 2786), 45);
}

TEST_F(ParentChildMoves, SwappedWaveSequencesAreRenamedInEveryBankOfThem)
{
    set.MakeHD1(10440);
    OscMode(set, 10440, 4, 1);
    struct Case {
        const char* what;
        int aBank, aPatch, bBank, bPatch;
        int osc, zone, type, before, after;
    };
    const Case cases[] = {
        {"user bank AA, second oscillator", 10455, 0, 10455, 1, 2, 2, 2, 598, 599},
        {"user bank AA, first oscillator", 10455, 0, 10455, 1, 1, 0, 2, 599, 598},
        {"user bank A, type bits 0-1", 9954, 0, 9954, 3, 1, 5, 0x42, 150, 153},
        {"internal bank", 9953, 10, 9953, 11, 2, 7, 2, 11, 10},
        {"not a wave-sequence zone", 9953, 10, 9953, 11, 2, 6, 1, 11, 11},
    };
    for (const Case& c : cases)
        Zone(set, 10440, 4, c.osc, c.zone, c.before, c.type);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int at = (c.osc == 1 ? 2786 : 3252) + 22 * c.zone;
        set.PutWord(10440, 4, at, c.before);
        Swap(c.aBank, c.aPatch, c.bBank, c.bPatch);
        EXPECT_EQ(set.GetWord(10440, 4, at), c.after);
    }
}

TEST_F(ParentChildMoves, SwappedPatternsAndUserArpeggiosAreRenamedInProgramsCombinationsAndSongs)
{
    ProgramPattern(set, 9903, 7, 2, 300);
    CombiPattern(set, 9889, 7, 3, 301);
    CombiPattern(set, 9935, 7, 0, 300);
    EXPECT_EQ(Swap(9968, 300, 9968, 301), (std::vector<DWORD>{(7 << 16) | 9903, (7 << 16) | 9889, (7 << 16) | 9935}));
    EXPECT_EQ(set.GetWord(9903, 7, kBlockAt + 2 * kProgramBlock + 20), 301);
    EXPECT_EQ(set.GetWord(9889, 7, kBlockAt + 3 * kCombiBlock + 36), 300);
    EXPECT_EQ(set.GetWord(9935, 7, kBlockAt + 36), 301);

    ProgramArp(set, 9904, 8, 1, 2055);
    ProgramArp(set, 9904, 8, 2, 2056, false);  // not active: stays
    CombiArp(set, 9890, 8, 0, 1, 2056);
    EXPECT_EQ(Swap(10003, 2, 10003, 3), (std::vector<DWORD>{(8 << 16) | 9904, (8 << 16) | 9890}));
    EXPECT_EQ(set.GetWord(9904, 8, kBlockAt + kProgramBlock), 2056);
    EXPECT_EQ(set.GetWord(9904, 8, kBlockAt + 2 * kProgramBlock), 2056);
    EXPECT_EQ(set.GetWord(9890, 8, kBlockAt + 16), 2055);
    // Banks the library does not rewrite for: nothing.
    EXPECT_EQ(Swap(9884, 0, 9884, 1), std::vector<DWORD>{});
}

}  // namespace
