// Block records as the template file holds them: big-endian, 508 bytes, possibly shorter.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "templates/VTBlock.h"

namespace {

// Writes the high byte first: 0x00010203 at 32 gives 00 01 02 03 in bytes 32 to 35.
void Put32(std::vector<BYTE>& r, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        r[at + static_cast<size_t>(i)] = static_cast<BYTE>(v >> (24 - 8 * i));
}
void Put16(std::vector<BYTE>& r, size_t at, WORD v)
{
    r[at] = static_cast<BYTE>(v >> 8);
    r[at + 1] = static_cast<BYTE>(v);
}

TEST(VTBlock, EveryFieldOfABigEndianRecord)
{
    // The fields written below fill the record to its end: the ids take bytes 92 to 491, the macro
    // argument 492 to 495, and the last of the six words 506 and 507.
    std::vector<BYTE> r(kBlockSize, 0);
    std::memcpy(r.data(), "Osc 1", 6);
    Put32(r, 32, 0x00010203);  // start offset
    Put32(r, 36, 40);          // length
    Put32(r, 40, 0xFFFFFFF4);  // condition source -12: editor variable 12
    Put32(r, 44, 0x80000001);  // condition value
    r[48] = 5;                 // condition op
    r[49] = 0xAA;              // reserved
    r[50] = 3;                 // first byte bits
    r[51] = 4;                 // last byte keep bits
    Put32(r, 52, 0x12345678);  // instrument id
    std::memcpy(r.data() + 56, "Oscillator", 11);
    r[88] = 1;  // by controls
    r[89] = 7;  // test macro
    r[90] = 8;  // pre macro
    r[91] = 0xBB;
    // The ids run from 0x0100 to 0x01C7. All differ, so a wrong offset or unswapped bytes would
    // show.
    for (WORD i = 0; i < 200; ++i)
        Put16(r, 92 + 2u * i, static_cast<WORD>(0x0100 + i));
    Put32(r, 492, 0xCAFEBABE);  // macro argument
    // The two bytes of each word differ, and so do the words, so neither a missed swap nor two
    // exchanged fields can pass.
    const WORD words[] = {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C};
    for (size_t i = 0; i < 6; ++i)
        Put16(r, 496 + 2 * i, words[i]);

    const VTBlock b = VTBlock::FromRecord(r.data(), r.size());
    EXPECT_STREQ(b.m_name, "Osc 1");
    EXPECT_EQ(b.m_startOffset, 0x00010203u);
    EXPECT_EQ(b.m_length, 40u);
    EXPECT_EQ(b.m_conditionSource, -12);
    // The top bit is set, so the value must come out as a negative int.
    EXPECT_EQ(b.m_conditionValue, static_cast<int>(0x80000001u));
    EXPECT_EQ(b.m_conditionOp, 5);
    EXPECT_EQ(b.m_reserved49, 0xAA);
    EXPECT_EQ(b.m_firstByteBits, 3);
    EXPECT_EQ(b.m_lastByteKeepBits, 4);
    EXPECT_EQ(b.m_instrumentId, 0x12345678u);
    EXPECT_STREQ(b.m_resourceName, "Oscillator");
    EXPECT_EQ(b.m_byControls, 1);
    EXPECT_EQ(b.m_testMacro, 7);
    EXPECT_EQ(b.m_preMacro, 8);
    EXPECT_EQ(b.m_reserved91, 0xBB);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(b.m_controlIds[i], 0x0100 + i) << i;
    EXPECT_EQ(b.m_macroArgument, 0xCAFEBABEu);
    EXPECT_EQ(b.m_testFunction, words[0]);
    EXPECT_EQ(b.m_testFunctionArg, words[1]);
    EXPECT_EQ(b.m_preFunction, words[2]);
    EXPECT_EQ(b.m_preFunctionArg, words[3]);
    EXPECT_EQ(b.m_customFunction, words[4]);
    EXPECT_EQ(b.m_customFunctionArg, words[5]);
}

TEST(VTBlock, AShortRecordLeavesTheRestZero)
{
    std::vector<BYTE> r(kBlockSize + 10, 0xEE);  // a longer buffer: only `length` bytes count
    std::memcpy(r.data(), "Env", 4);
    Put32(r, 32, 9);
    // 36 bytes cover just the name and the start offset. The 0xEE bytes behind them must not be
    // read into the block.
    const VTBlock b = VTBlock::FromRecord(r.data(), 36);
    EXPECT_STREQ(b.m_name, "Env");
    EXPECT_EQ(b.m_startOffset, 9u);
    // Looking at the block as raw bytes covers every field from offset 36 on, reserved ones too,
    // without naming them.
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&b);
    for (size_t i = 36; i < kBlockSize; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    // A null record gives a zeroed block even though the length claims 100 bytes.
    const VTBlock none = VTBlock::FromRecord(nullptr, 100);
    EXPECT_EQ(none.m_name[0], 0);
}

}  // namespace
