// Name encodings (written bytes and the name read back), the default reader, negative name
// offsets, DFGetName and the patch-number styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"
#include "helpers/CoreFixtures.h"

using coretest::MakeFile;
using coretest::MakeSynth;

namespace {

using Bytes = std::vector<BYTE>;

constexpr int kPatchSize = 64;

struct NameCase {
    const char* name;
    int encoding;
    int n;
    const char* text;
    int checkAt;     // first data byte compared
    Bytes expected;  // data bytes from checkAt after writing
    const char* readBack;
    int nameOffset = 2;
    int storageFormat = 0;
    int seedAt = 0;  // bytes placed before writing
    Bytes seed = {};
};

const NameCase kNames[] = {
    {"0 plain, padded with spaces", 0, 4, "Ab", 2, {'A', 'b', ' ', ' '}, "Ab  "},
    // Storage format 1: logical byte 2 is data bytes 4 and 5, low nibble first.
    {"0 through nibble storage", 0, 2, "A!", 4, {1, 4, 1, 2}, "A!", 2, 1},
    {"3 six-bit codes", 3, 4, "Ab-0", 2, {1, 28, 63, 62}, "Ab-0"},
    {"3 is raw under any storage format", 3, 2, "AB", 2, {1, 2}, "AB", 2, 1},
    {"4 every second byte", 4, 2, "Hi", 2, {'H', 0, 'i', 0}, "Hi"},
    {"5 upper case", 5, 3, "ab1", 2, {'A', 'B', '1'}, "AB1"},
    // A is entry 0, z 51 and space 62; the top two bits of the first byte stay.
    {"6 table keeps the top bits", 6, 3, "Az ", 2, {0xC0, 51, 62}, "Az ", 2, 0, 2, {0xC0}},
    {"7 low nibble first", 7, 2, "A!", 2, {1, 4, 1, 2}, "A!"},
    {"8 table, upper case", 8, 3, "a-Z", 2, {16, 4, 41}, "A-Z"},
    // H (1001000) and the first bit of E make 0x91; the next six bits of E and two of L 0x16.
    // Raw nibbles start at twice the name offset.
    {"9 packed as nibbles", 9, 16, "HELLO", 4, {9, 1, 1, 6}, "HELLO           "},
    {"10 table", 10, 3, "a+ ", 2, {26, 62, 81}, "a+ "},
    {"11 table, upper case", 11, 3, "a?1", 2, {1, 52, 28}, "A?1"},
    {"12 keeps bit 7", 12, 2, "Hi", 2, {0xC8, 0x69}, "Hi", 2, 0, 2, {0x80}},
    {"13 table", 13, 3, "A#.", 2, {11, 37, 40}, "A#."},
    // A: 65 - 32 = 33 with the kept bit 7; a space (not above 32) is 0.
    {"14 every seventh byte", 14, 2, "A ", 2, {0xA1, 0, 0, 0, 0, 0, 0, 0}, "A ", 2, 0, 2, {0x80}},
    {"15 minus 32", 15, 2, "A!", 2, {33, 1}, "A!"},
    {"16 raw under any storage format", 16, 2, "Hi", 2, {'H', 'i'}, "Hi", 2, 1},
    // The exclamation mark is written as 0, which reads back as a space; ? is not in the
    // table (65), which reads as the table's terminator.
    {"17 table", 17, 3, "!a?", 2, {0, 38, 65}, " a"},
    {"18 table", 18, 3, "A|0", 2, {29, 56, 13}, "A|0"},
    {"19 every eighth byte", 19, 2, "A\xC1", 2, {'A', 0, 0, 0, 0, 0, 0, 0, 0}, "A"},
    // Codes 0, 1, 26, 31, 25, 31, 31, 31 packed from bit 5 of byte 0; bits 7-6 of byte 0 and
    // 5-0 of byte 5 are kept.
    {"20 five-bit codes", 20, 8, "AB1 Z", 2, {0xC0, 0x1D, 0x7F, 0x3F, 0xFF, 0xFF}, "AB1 Z   ", 2,
     0, 2, {0xC0, 0, 0, 0, 0, 0x3F}},
    {"21 digits as values", 21, 3, "A10", 2, {'A', 1, 0}, "A10"},
    {"22 unpadded, up to the zero", 22, 8, "abc", 2, {'a', 'b', 'c', 0, 0x55, 0x55, 0x55, 0x55},
     "abc", 2, 0, 5, {0x55, 0x55, 0x55, 0x55, 0x55}},
    {"23 seven of every eight", 23, 9, "ABCDEFGHI", 2, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0, 'H', 'I'},
     "ABCDEFGHI"},
    {"24 drum name at byte 8", 24, 3, "Kit", 8, {'K', 'i', 't'}, "Kit", 2, 0, 4, {'D', 'R', 'M', '1'}},
    {"24 program name at byte 40", 24, 3, "Pad", 40, {'P', 'a', 'd'}, "Pad"},
    // Storage format 20 keeps 16 bits: value 0x4241 is 0, 0x42, 0, 0x41.
    {"25 two characters per value", 25, 8, "ABCDEFGH", 0,
     {0, 0x42, 0, 0x41, 0, 0x44, 0, 0x43, 0, 0x46, 0, 0x45, 0, 0x48, 0, 0x47}, "ABCDEFGH", 0, 20},
    {"26 high nibble first", 26, 2, "A!", 2, {4, 1, 2, 1}, "A!"},
    {"32 high nibble first", 32, 2, "A!", 2, {4, 1, 2, 1}, "A!"},
    // A then B least significant bit first, 7 bits a byte: 0x41, 0x04 and two bits (1, 0)
    // in the last byte, whose bits 2-7 stay.
    {"27 seven-bit stream", 27, 2, "AB", 2, {0x41, 0x04, 0xFD}, "AB", 2, 0, 4, {0xFF}},
    // 0xE9 = 3 x 64 + 0x29; reading drops bit 7.
    {"28 three bytes each", 28, 2, "A\xE9", 2, {0x40, 1, 1, 0x40, 3, 0x29}, "Ai"},
    {"29 two in three", 29, 2, "AB", 2, {0x44, 0x05, 0x02}, "AB"},
    // A = 1, z = 62: byte 0 keeps bits 7-2, byte 3 keeps bits 1-0.
    {"30 table, two in three", 30, 2, "Az", 2, {0xFC, 1, 3, 0x3B}, "Az", 2, 0, 2, {0xFF, 0, 0, 0xFF}},
    // Logical byte 2 = 3 puts the name at 5 + 6 = 11; the stored name has three characters.
    {"31 overwrites the stored name", 31, 8, "NEWER", 11, {'N', 'E', 'W', 0}, "NEW", 2, 0, 2,
     {3, 0, 0, 0, 0, 0, 0, 0, 0, 'O', 'L', 'D', 0}},
    {"33 upper case", 33, 3, "ab1", 2, {'A', 'B', '1'}, "AB1"},
    // Reversed: byte 0 is the eighth character (a padding space, 126) and byte 7 the first.
    {"34 reversed codes", 34, 8, "AB12[X?", 2, {126, 50, 33, 36, 2, 1, 11, 10}, "AB12[X? "},
};

TEST(PatchNames, EachEncodingWritesItsBytesAndReadsTheNameBack)
{
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name);
        Synth s = MakeSynth(c.storageFormat);
        s.m_patchStride = kPatchSize;
        Bytes patch(kPatchSize, 0);
        std::copy(c.seed.begin(), c.seed.end(), patch.begin() + c.seedAt);
        BankWriteString(&s, patch.data(), kPatchSize, c.text, c.n, 0, c.nameOffset, c.encoding);
        EXPECT_EQ(Bytes(patch.begin() + c.checkAt, patch.begin() + c.checkAt + c.expected.size()),
                  c.expected);
        char name[40];
        BankDispString(&s, patch.data(), kPatchSize, name, sizeof(name), c.n, 0, c.nameOffset,
                       c.encoding);
        EXPECT_STREQ(name, c.readBack);
    }
}

TEST(PatchNames, WritesIntoTheAddressedPatchOfABank)
{
    Synth s = MakeSynth(1);
    s.m_patchStride = 16;
    Bytes bank(48, 0);
    BankWriteString(&s, bank.data(), 48, "Hi", 2, 16, 1, 0);
    // Patch 1 starts at 16; logical byte 1 is data bytes 18 and 19.
    EXPECT_EQ(Bytes(bank.begin() + 16, bank.begin() + 24), (Bytes{0, 0, 8, 4, 9, 6, 0, 0}));
    EXPECT_EQ(std::count(bank.begin(), bank.begin() + 16, 0), 16);
    char name[8];
    BankDispString(&s, bank.data(), 48, name, sizeof(name), 2, 16, 1, 0);
    EXPECT_STREQ(name, "Hi");
}

TEST(PatchNames, DefaultReaderStopsAtZeroOnlyWhereAsked)
{
    Bytes data = {'A', 127, 'B', 0, 'C'};
    struct Case {
        const char* name;
        int format;
        int id;
        const char* expected;
    } cases[] = {
        {"zero is a space", 0, 100, "A B C"},
        {"storage format 2 ends at zero", 2, 100, "A B"},
        {"instrument 4010 ends at zero", 0, 4010, "A B"},
        {"instrument 4013 ends at zero", 0, 4013, "A B"},
        {"instrument 4014 does not", 0, 4014, "A B C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Synth s = MakeSynth(c.format);
        s.m_instrumentId = static_cast<WORD>(c.id);
        // Format 2 needs the same five logical bytes packed seven in eight.
        Bytes packed(8, 0);
        if (c.format == 2) {
            for (int i = 0; i < 5; ++i)
                BankSetByte(&s, packed.data(), 8, 0, i, data[i]);
        }
        const Bytes& use = c.format == 2 ? packed : data;
        char name[8];
        BankDispCreateStr(&s, use.data(), static_cast<int>(use.size()), 0, 0, name, sizeof(name), 5);
        EXPECT_STREQ(name, c.expected);
    }
}

TEST(PatchNames, EncodingQuirksReadBackAsDocumented)
{
    Synth s = MakeSynth(0);
    s.m_patchStride = 8;
    Bytes one = {1, 'b'};
    char name[8];
    BankDispString(&s, one.data(), 2, name, sizeof(name), 2, 0, 0, 5);
    EXPECT_STREQ(name, "Ab");  // stored values below 32 read as capitals

    // 26 takes the whole second byte, 32 only its low nibble.
    Bytes nibbles = {4, 0x31};
    BankDispString(&s, nibbles.data(), 2, name, sizeof(name), 1, 0, 0, 26);
    EXPECT_STREQ(name, "q");
    BankDispString(&s, nibbles.data(), 2, name, sizeof(name), 1, 0, 0, 32);
    EXPECT_STREQ(name, "A");

    // The reader never writes past the destination.
    Bytes text = {'A', 'B', 'C', 'D'};
    char small[3];
    BankDispString(&s, text.data(), 4, small, sizeof(small), 4, 0, 0, 0);
    EXPECT_STREQ(small, "AB");
}

TEST(PatchNames, NegativeNameOffsetCountsBackFromTheLastF7)
{
    Synth s = MakeSynth(0);
    s.m_patchStride = 128;
    Bytes patch(128, 0);
    patch[60] = 0xF7;  // an earlier F7 does not count
    patch[120] = 0xF7;
    BankWriteString(&s, patch.data(), 128, "AB", 2, 0, -10, 0);
    EXPECT_EQ(patch[110], 'A');
    EXPECT_EQ(patch[111], 'B');

    // Without an F7 the offset counts from the stride.
    Bytes plain(128, 0);
    BankWriteString(&s, plain.data(), 128, "AB", 2, 0, -10, 0);
    EXPECT_EQ(plain[118], 'A');
    char name[4];
    BankDispString(&s, plain.data(), 128, name, sizeof(name), 2, 0, -10, 0);
    EXPECT_STREQ(name, "AB");
}

TEST(PatchNames, NamesOutsideTheBufferAreNotWritten)
{
    Synth s = MakeSynth(0);
    s.m_patchStride = 8;
    Bytes patch(8, 0x11);
    BankWriteString(&s, patch.data(), 8, "ABCDEFGH", 8, 0, 6, 0);
    EXPECT_EQ(Bytes(patch.begin(), patch.begin() + 6), Bytes(6, 0x11));
    EXPECT_EQ(patch[6], 'A');
    EXPECT_EQ(patch[7], 'B');
    BankWriteString(&s, patch.data(), 8, "AB", 1000000, 40, 0, 9);
    BankWriteString(&s, patch.data(), 8, "AB", 2, 4000, 0, 0);
    EXPECT_EQ(patch[0], 0x11);
}

TEST(PatchNames, DFGetNamePrefersTheNamePart)
{
    auto file = MakeFile(16);
    Synth* s = file->m_pShdr;
    s->m_nameLength = 6;
    s->m_nameOffset = 2;
    s->m_headerSize = 4;
    std::memcpy(file->m_pBody + 6, "Bass  ", 6);
    char name[40];
    DFGetName(name, sizeof(name), file.get(), 7);
    EXPECT_STREQ(name, "Bass");  // trailing spaces removed

    const std::string longName(40, 'x');
    AllocChunk(&file->m_pName, &file->m_nameLen, 66, (longName + std::string(26, 0)).c_str());
    DFGetName(name, sizeof(name), file.get(), 1);
    EXPECT_EQ(std::string(name), std::string(32, 'x'));

    auto unnamed = MakeFile(16);
    DFGetName(name, sizeof(name), unnamed.get(), 0);
    EXPECT_STREQ(name, "");
}

TEST(PatchNames, GetVSCharFindsUpperCasedCharacters)
{
    EXPECT_EQ(GetVSChar('a'), 0);
    EXPECT_EQ(GetVSChar('Z'), 25);
    EXPECT_EQ(GetVSChar('5'), 30);
    EXPECT_EQ(GetVSChar(' '), 31);
    EXPECT_EQ(GetVSChar('0'), 31);
}

struct NumberCase {
    int style;
    int count;
    int first;
    int encoding;
    int index;
    const char* expected;
};

const NumberCase kNumbers[] = {
    {0, 128, 0, 0, 0, "  1"},
    {0, 100, 0, 0, 0, " 0"},  // exactly 100 patches count from 0
    {0, 64, 0, 0, 9, "10"},
    {0, 128, 0, 5, 7, "  7"},
    {0, 128, 0, 2, 70, "B-17"},
    {1, 128, 0, 0, 70, "B123"},
    {1, 64, 0, 0, 21, "222"},
    {2, 128, 0, 0, 70, "17"},
    {3, 128, 0, 0, 70, "B07"},
    {4, 128, 0, 0, 6, "2C"},
    {5, 128, 0, 0, 6, "02-3"},
    {6, 128, 0, 0, 17, "B02"},
    {7, 128, 0, 0, 17, "02-02"},
    {8, 128, 0, 0, 13, "B02"},
    {9, 128, 0, 0, 0, "A-11"},
    {9, 128, 0, 0, 63, "A-88"},
    {9, 128, 0, 0, 64, "B-11"},
    {9, 128, 64, 0, 0, "B-11"},  // the first number shifts the index
    {10, 128, 0, 0, 7, "01-3"},
    {11, 128, 0, 0, 70, "2A-07"},
    {12, 128, 0, 0, 5, "005"},
    {12, 64, 0, 0, 5, "05"},
    {13, 128, 0, 0, 70, "2-17"},
    {14, 128, 0, 0, 21, "[02] 2-2"},
    {15, 128, 0, 0, 45, "[02] B-6"},
    {16, 128, 0, 0, 17, "B02"},
    {17, 128, 0, 0, 70, "B02-D3"},
    {18, 128, 0, 0, 70, "B02-A3"},
    {19, 128, 0, 0, 17, "02.02"},
    {20, 128, 0, 0, 70, "2:1:7"},
    {21, 128, 0, 0, 1234, "1:2:3:4"},
    {22, 128, 0, 0, 600, "2:2:4:1"},
    {23, 128, 0, 0, 50, "2:2:3"},
    {24, 128, 0, 0, 105, "1-05"},
    {25, 128, 0, 0, 70, "B:1:7"},
    {26, 128, 0, 0, 0, "  1"},
    {255, 10, 0, 0, 0, " 1"},  // style -1
};

TEST(PatchNames, MakeNumberStrFormatsEachStyle)
{
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " index " << c.index);
        Synth s = MakeSynth(0);
        s.m_numberStyle = static_cast<BYTE>(c.style);
        s.m_patchCount = static_cast<DWORD>(c.count);
        s.m_firstNumber = static_cast<short>(c.first);
        s.m_nameEncoding = static_cast<BYTE>(c.encoding);
        char text[32];
        int length = MakeNumberStr(&s, text, sizeof(text), c.index);
        EXPECT_STREQ(text, c.expected);
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)));
    }
    Synth s = MakeSynth(0);
    s.m_numberStyle = 14;
    char small[4];
    EXPECT_EQ(MakeNumberStr(&s, small, sizeof(small), 21), 3);
    EXPECT_STREQ(small, "[02");
}

}  // namespace
