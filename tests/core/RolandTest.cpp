// Roland address and size numbers and the Roland checksum.
#include <gtest/gtest.h>

#include <vector>

#include "core/codec/Roland.h"

namespace {

using Bytes = std::vector<BYTE>;

// The result is what brings the sum of the data bytes to a multiple of 128. For 0x40 + 0x7F = 0xBF
// the low seven bits are 0x3F, and 0x80 - 0x3F gives 0x41. A sum that is already a multiple gives
// 0, not 0x80.
TEST(RolandCheckSum, SumsOnlyDataBytes)
{
    struct Case {
        const char* name;
        Bytes bytes;
        BYTE expected;
    } cases[] = {
        {"address and size", {0x40, 0x00, 0x7F, 0x00}, 0x41},
        {"bytes from 0x80 up are left out", {0x40, 0x00, 0x80, 0xF7, 0x7F, 0x00}, 0x41},
        {"a sum that is a multiple of 128", {0x40, 0x40}, 0x00},
        {"nothing", {}, 0x00},
        {"one byte", {0x01}, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RolandCheckSum(c.bytes.data(), static_cast<int>(c.bytes.size())), c.expected);
    }
}

// The highest group comes first and the count fixes the width, with leading zeros. 300 is 2 * 128
// + 44, hence 00 02 2C.
TEST(RolandNumbers, WriteSevenBitGroupsAndReadThemBack)
{
    struct Case {
        uint32_t value;
        int count;
        Bytes expected;
    } cases[] = {
        {0x100000 >> 1, 3, {0x20, 0x00, 0x00}},
        {128, 3, {0x00, 0x01, 0x00}},
        {300, 3, {0x00, 0x02, 0x2C}},
        {0x7F, 1, {0x7F}},
        {(0x12u << 21) | (0x34u << 14) | (0x56u << 7) | 0x78u, 4, {0x12, 0x34, 0x56, 0x78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Bytes out(static_cast<size_t>(c.count));
        RolandWrite(c.value, c.count, out.data());
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(RolandCalc(out.data(), c.count), c.value);
    }
}

// 0x81 counts as 1 and 0x80 as 0, so the value is 1 * 128 + 0.
TEST(RolandNumbers, ReadIgnoresTheTopBitOfEachByte)
{
    const BYTE bytes[] = {0x81, 0x80};
    EXPECT_EQ(RolandCalc(bytes, 2), 128u);
}

}  // namespace
