// The fill patterns: the editor's table when it has bits, else the pattern's share of A Pen;
// a fill lines the pattern up with the drawing's origin, not the rectangle's.
#include <gtest/gtest.h>

#include <bitset>

#include "controls/ControlPaint.h"
#include "tests/controls/helpers/PanelPicture.h"

namespace {

using tvtest::Rgb;

// Counts the set bits over all rows of a pattern, so a share can be checked without fixing which
// pixels carry it.
int Bits(const PatternRows& made)
{
    int n = 0;
    for (unsigned char row : made.rows)
        n += static_cast<int>(std::bitset<8>(row).count());
    return n;
}

TEST(FillPatterns, ATableWithBitsIsTakenAsItStandsElseEachPatternKeepsItsShare)
{
    const unsigned char table[8] = {0x80, 0, 0, 0, 0, 0, 0, 0x01};
    for (int pattern = 0; pattern < 8; ++pattern) {
        const PatternRows made = MakePatternRows(table, pattern);
        // Row 0 of the table is 0x80 and row 7 is 0x01, so Bit(0, 0) is the high bit of the first
        // row and Bit(7, 7) the low bit of the last.
        EXPECT_TRUE(made.Bit(0, 0) && made.Bit(7, 7)) << pattern;
        EXPECT_EQ(Bits(made), 2) << pattern;
    }
    const unsigned char empty[8] = {};
    const int shares[8] = {0, 64, 48, 32, 26, 19, 13, 6};
    // Pattern numbers wrap at eight: 9 is expected to give shares[1], 64 bits. A table without
    // bits and a null table must give the same result.
    for (int pattern = 0; pattern < 16; ++pattern) {
        EXPECT_EQ(Bits(MakePatternRows(empty, pattern)), shares[pattern & 7]) << pattern;
        EXPECT_EQ(Bits(MakePatternRows(nullptr, pattern)), shares[pattern & 7]) << pattern;
    }
}

TEST(FillPatterns, AFillRepeatsThePatternFromTheOrigin)
{
    const unsigned char table[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
    tvtest::PanelPicture shown(20, 20, Rgb(0, 0, 0));
    FillPattern(shown.dc, 3, 3, 20, 20, table, 2, Rgb(255, 255, 255), Rgb(0, 0, 255));
    EXPECT_EQ(shown.At(8, 8), Rgb(255, 255, 255));
    EXPECT_EQ(shown.At(16, 16), Rgb(255, 255, 255));
    EXPECT_EQ(shown.At(3, 3), Rgb(0, 0, 255));
    // The table's one bit returns at multiples of 8. The filled area holds 8 and 16 in both
    // directions, hence 2 x 2 = 4 pixels; a pattern that started at the rectangle's corner would
    // hit 3, 11 and 19 and give 9.
    EXPECT_EQ(shown.Count(Rgb(255, 255, 255), 0, 0, 20, 20), 4);
    EXPECT_EQ(shown.At(1, 1), Rgb(0, 0, 0)) << "outside the rectangle";
}

}  // namespace
