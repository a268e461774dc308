// The list of patch moves: repeated moves are kept once, reads outside the list give nothing,
// and one element goes from all six lists together.
#include <gtest/gtest.h>

#include "sets/MoveInfo.h"

namespace {

// The odd start values differ from what GetInfo should give, even for an index outside the list. A
// zero or null in a test therefore proves that GetInfo wrote the field.
struct Move {
    CString name;
    int srcBank = -9, srcPatch = -9, dstBank = -9, dstPatch = -9;
    TVTGrp* set = reinterpret_cast<TVTGrp*>(1);
};

Move Read(const MoveInfo& moves, int index)
{
    Move m;
    moves.GetInfo(index, m.name, m.srcBank, m.srcPatch, m.set, m.dstBank, m.dstPatch);
    return m;
}

// A move is a repeat when source, set and destination all match; the name does not count. Of four
// calls the second is dropped, while a null set or an open destination of -1 makes a new move, so
// three remain.
TEST(MoveInfo, RepeatsAreKeptOnceWithTheFirstName)
{
    auto* set = reinterpret_cast<TVTGrp*>(0x10);
    MoveInfo moves;
    moves.Add("Piano", 1, 2, set, 3, 4);
    moves.Add("Strings", 1, 2, set, 3, 4);
    moves.Add("Other set", 1, 2, nullptr, 3, 4);
    moves.Add("Open destination", 1, 2, set, -1, -1);
    ASSERT_EQ(moves.GetCount(), 3);
    const Move first = Read(moves, 0);
    EXPECT_STREQ(static_cast<const char*>(first.name), "Piano");
    EXPECT_EQ(first.set, set);
    const Move open = Read(moves, 2);
    EXPECT_EQ(open.dstBank, -1);
    EXPECT_EQ(open.dstPatch, -1);

    // Index 3 is one past the last of three moves.
    for (int index : {-1, 3}) {
        SCOPED_TRACE(index);
        const Move outside = Read(moves, index);
        EXPECT_STREQ(static_cast<const char*>(outside.name), "");
        EXPECT_EQ(outside.srcBank, 0);
        EXPECT_EQ(outside.srcPatch, 0);
        EXPECT_EQ(outside.dstBank, 0);
        EXPECT_EQ(outside.dstPatch, 0);
        EXPECT_EQ(outside.set, nullptr);
    }
}

TEST(MoveInfo, DestinationsChangeAndElementsGoFromEveryList)
{
    MoveInfo moves;
    moves.Add("A", 1, 10, nullptr, 5, -1);
    moves.Add("B", 2, 20, nullptr, -1, -1);
    moves.Add("C", 3, 30, nullptr, 7, 70);
    moves.SetDstNum(0, 11);
    moves.SetDstID(1, 6);
    moves.SetDstNum(3, 99);  // outside: nothing
    EXPECT_EQ(Read(moves, 0).dstPatch, 11);
    EXPECT_EQ(Read(moves, 1).dstBank, 6);

    // Removing index 1 moves "C" from 2 to 1 with all its values. If one of the parallel lists
    // were skipped, "C" would be read with a value of "B". Index 5 is outside and changes nothing.
    moves.ClearEntry(1);
    moves.ClearEntry(5);
    ASSERT_EQ(moves.GetCount(), 2);
    const Move second = Read(moves, 1);
    EXPECT_STREQ(static_cast<const char*>(second.name), "C");
    EXPECT_EQ(second.srcBank, 3);
    EXPECT_EQ(second.srcPatch, 30);
    EXPECT_EQ(second.dstBank, 7);
    EXPECT_EQ(second.dstPatch, 70);
    EXPECT_EQ(moves.names.GetSize(), 2);
    EXPECT_EQ(moves.dstSets.GetSize(), 2);

    moves.Clear();
    EXPECT_EQ(moves.GetCount(), 0);
    EXPECT_EQ(moves.names.GetSize(), 0);
}

}  // namespace
