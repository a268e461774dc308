// Checksum types over small inputs with hand-computed results, the object and multi-block
// rebuilds, and FormatNewFile.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/DataFile.h"
#include "core/codec/Checksums.h"
#include "core/codec/StorageFormats.h"
#include "helpers/CoreFixtures.h"

using coretest::MakeSynth;

namespace {

using Bytes = std::vector<BYTE>;

struct Poke {
    int at;
    BYTE value;
};

struct CsumCase {
    const char* name;
    int type;
    int size;
    BYTE fill;  // every byte before the pokes
    std::vector<Poke> input;
    int start, count, store;
    std::vector<Poke> stored;  // the bytes that CSum writes
};

const CsumCase kSums[] = {
    // 0x41 + 0x10 + 0x42 + 0x12 = 0xA5; 0x100 - 0xA5 = 0x5B.
    {"0 negated sum", 0, 5, 0, {{0, 0x41}, {1, 0x10}, {2, 0x42}, {3, 0x12}}, 0, 4, 4, {{4, 0x5B}}},
    // Pairs low nibble first: 0xFF + 0x02 = 0x101, 0x01 modulo 256; stored as nibbles 1, 0.
    {"1 nibble pairs", 1, 6, 0, {{0, 0xF}, {1, 0xF}, {2, 2}, {4, 0x55}, {5, 0x55}}, 0, 4, 4,
     {{4, 0x01}, {5, 0x00}}},
    {"1 count 1 has no pair", 1, 4, 0, {{0, 9}, {2, 0x55}, {3, 0x55}}, 0, 1, 2,
     {{2, 0}, {3, 0}}},
    // (0 + 16 x 9) + (1 + 0) = 145 = 0x91; & 0x7F = 0x11.
    {"2 pairs low first", 2, 5, 0, {{1, 9}, {2, 1}}, 0, 2, 4, {{4, 0x11}}},
    {"3 sum plus 37", 3, 4, 0, {{0, 1}, {1, 2}, {2, 3}}, 0, 3, 3, {{3, 0x2B}}},
    {"3 count 0", 3, 2, 0, {}, 0, 0, 1, {{1, 37}}},
    {"4 plain sum", 4, 3, 0, {{0, 0x40}, {1, 0x50}}, 0, 2, 2, {{2, 0x10}}},
    {"10 plain sum", 10, 3, 0, {{0, 0x40}, {1, 0x50}}, 0, 2, 2, {{2, 0x10}}},
    // ~3 = ...1111 1100; & 0x7F = 0x7C.
    {"5 complement", 5, 3, 0, {{0, 1}, {1, 2}}, 0, 2, 2, {{2, 0x7C}}},
    {"5 count 0", 5, 2, 0, {}, 0, 0, 1, {{1, 0x7F}}},
    // 16 x 9 + 1 = 145; 0x100 - 0x91 = 0x6F.
    {"6 pairs high first negated", 6, 3, 0, {{0, 9}, {1, 1}}, 0, 1, 2, {{2, 0x6F}}},
    // w = 1 << 4 | 2 | 3 << 12 | 4 << 8 = 0x3412; k = 0x5A3C - 0x3412 = 0x262A, stored as
    // 2, A, 2, 6 at range + 4 (buffer bytes 5-8).
    {"7 nibble words", 7, 9, 0, {{0, 0xAA}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 1, 2, 4,
     {{5, 2}, {6, 0xA}, {7, 2}, {8, 6}}},
    {"7 count 0", 7, 4, 0, {}, 0, 0, 0, {{0, 3}, {1, 0xC}, {2, 5}, {3, 0xA}}},
    // 1 + (1 x 128 + 2) + (1 x 128 + 0) + 5 = 264, 8 modulo 256; k = 248 = 1, 0x78.
    {"8 fixed layout", 8, 94, 0, {{0, 1}, {35, 1}, {36, 2}, {59, 1}, {91, 5}}, 0, 0, 92,
     {{92, 1}, {93, 0x78}}},
    // Pairs (0,1) = 130 and (22,23) = 129 and group (171,172) = 129, singles 3 + 4 + 5;
    // 400 is 144 modulo 256, k = 112: 0 and 0x70. Byte 571 does not count.
    {"11 one voice", 11, 574, 0,
     {{0, 1}, {1, 2}, {2, 3}, {22, 1}, {23, 1}, {169, 4}, {171, 1}, {172, 1}, {173, 5},
      {571, 100}, {572, 0x55}},
     0, 0, 0, {{572, 0}, {573, 0x70}}},
    // Voices 0-2 sum to 0 (k = 0); voice 3 has a single 0x10, k = 240: 1 and 0x70.
    {"9 four voices", 9, 2296, 0, {{572, 0x55}, {1146, 0x55}, {1722 + 2, 0x10}}, 0, 0, 0,
     {{572, 0}, {1146, 0}, {2294, 1}, {2295, 0x70}}},
    {"12 pairs high first", 12, 4, 0, {{0, 9}, {1, 1}}, 0, 1, 2, {{2, 9}, {3, 1}}},
    // 0xFF + 0x02 wraps to 0x01.
    {"12 wraps", 12, 6, 0, {{0, 0xF}, {1, 0xF}, {3, 2}}, 0, 2, 4, {{4, 0}, {5, 1}}},
    // 200 x 0x7F = 25,400 = 0x6338: 0x38 and 0xC6 & 0x7F.
    {"13 sixteen-bit sum", 13, 202, 0x7F, {}, 0, 200, 200, {{200, 0x38}, {201, 0x46}}},
    // 0x12 ^ 0x34 ^ 0xF0 = 0xD6; & 0x7F = 0x56.
    {"16 xor", 16, 4, 0, {{0, 0x12}, {1, 0x34}, {2, 0xF0}}, 0, 3, 3, {{3, 0x56}}},
    {"16 count 0 takes one byte", 16, 2, 0, {{0, 0x85}}, 0, 0, 1, {{1, 0x05}}},
    // t = 0x1000 | 2 << 6 | 3 = 0x1083; k = 0x10000 - 0x1083 = 0xEF7D.
    {"17 triples", 17, 6, 0, {{0, 0x41}, {1, 2}, {2, 3}}, 0, 1, 3,
     {{3, 0x4E}, {4, 0x3D}, {5, 0x3D}}},
    {"17 count 0", 17, 3, 0, {}, 0, 0, 0, {{0, 0x40}, {1, 0}, {2, 0}}},
    // Two messages: bytes 7-8 sum to 0x30 (0x50), byte 18 is 5 (0x7B). The third message
    // follows a byte that is not F0 and is left alone.
    {"18 consecutive messages", 18, 32, 0,
     {{0, 0xF0}, {1, 1}, {2, 2}, {7, 0x10}, {8, 0x20}, {10, 0xF7}, {11, 0xF0}, {18, 5},
      {20, 0xF7}, {22, 0xF0}, {29, 7}, {31, 0xF7}},
     0, 0, 0, {{9, 0x50}, {19, 0x7B}}},
};

Bytes Build(int size, BYTE fill, const std::vector<Poke>& pokes)
{
    Bytes b(size, fill);
    for (const Poke& p : pokes)
        b[p.at] = p.value;
    return b;
}

TEST(Checksums, EachTypeStoresItsSum)
{
    for (const CsumCase& c : kSums) {
        SCOPED_TRACE(c.name);
        Bytes buffer = Build(c.size, c.fill, c.input);
        Bytes expected = buffer;
        for (const Poke& p : c.stored)
            expected[p.at] = p.value;
        EXPECT_EQ(CSum(buffer.data(), c.size, 0, c.type, c.start, c.count, c.store), 1);
        EXPECT_EQ(buffer, expected);
    }
}

TEST(Checksums, RefusesUnknownTypesAndRangesOutsideTheBuffer)
{
    struct Case {
        const char* name;
        int type, start, count, store;
    } cases[] = {
        {"type 19", 19, 0, 4, 4},
        {"negative type", -1, 0, 4, 4},
        {"range past the end", 0, 2, 7, 0},
        {"store past the end", 0, 0, 4, 8},
        {"negative start", 0, -1, 2, 4},
        {"type 7 store relative to the range", 7, 2, 2, 4},
        {"type 8 needs 92 bytes", 8, 0, 0, 0},
        {"type 11 needs a whole voice", 11, 0, 0, 0},
        {"type 14 needs bytes before the range", 14, 2, 0, 0},
        {"type 15 needs its blocks", 15, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer(8, 0x11);
        EXPECT_EQ(CSum(buffer.data(), 8, 0, c.type, c.start, c.count, c.store), 0);
        EXPECT_EQ(buffer, Bytes(8, 0x11));
    }
}

// Reads the format-15 word at logical offset o.
uint32_t Word(const BYTE* q, int length, int o)
{
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k)
        w = (w << 8) | static_cast<uint32_t>(GetByteMR(q, length, o + k));
    return w;
}

uint32_t Tag(const char* t)
{
    return (uint32_t(t[0]) << 24) | (uint32_t(t[1]) << 16) | (uint32_t(t[2]) << 8) | uint32_t(t[3]);
}

constexpr int kObjectStart = 20;

TEST(Checksums, Type14RebuildsADrumObject)
{
    Bytes b(540, 0);
    b[2] = 0x10;  // with b[3] = 1: the flagged header
    b[3] = 1;
    BYTE* q = b.data() + kObjectStart;
    q[0] = 0x1C;  // word 0 = 412 = 0x19C, a drum object
    q[1] = 3;
    q[298] = 5;
    q[299] = 6;
    q[300] = 0xF7;  // cleared with the two bytes before it
    q[400] = 0x7F;
    ASSERT_EQ(CSum(b.data(), 540, 0, 14, kObjectStart, 0, 0), 1);
    EXPECT_EQ(b[6], 1);
    EXPECT_EQ(Bytes(b.begin() + 15, b.begin() + 20), (Bytes{0x1C, 3, 0, 0, 0}));
    // "DRM1" = 0x44524D31 in 7-bit groups, least significant first.
    EXPECT_EQ(Bytes(q + 5, q + 10), (Bytes{0x31, 0x1A, 0x49, 0x22, 0x04}));
    EXPECT_EQ(q[298] | q[299] | q[300], 0);
    // 0x1C + 3 + (0x31 + 0x1A + 0x49 + 0x22 + 4) + 0x7F = 344: 0x58 and 2.
    EXPECT_EQ(q[515], 0x58);
    EXPECT_EQ(q[516], 2);
    EXPECT_EQ(q[517], 0xF7);

    Bytes plain(540, 0);
    plain[kObjectStart] = 0x1C;
    plain[kObjectStart + 1] = 3;
    ASSERT_EQ(CSum(plain.data(), 540, 0, 14, kObjectStart, 0, 0), 1);
    EXPECT_EQ(plain[6], 3);
    EXPECT_EQ(Word(plain.data() + kObjectStart, 520, 24), 0x26234006u);
}

// The 16-bit sum of the sealed bytes follows them, then F7.
void ExpectSealed(const BYTE* q, int count)
{
    int s = 0;
    for (int i = 0; i < count; ++i)
        s += q[i];
    EXPECT_EQ(q[count], s & 0x7F);
    EXPECT_EQ(q[count + 1], (s >> 7) & 0x7F);
    EXPECT_EQ(q[count + 2], 0xF7);
}

TEST(Checksums, Type14RebuildsAProgramObject)
{
    constexpr int kSize = 4000;
    Bytes b(kSize, 0);
    BYTE* q = b.data() + kObjectStart;
    const int qLength = kSize - kObjectStart;
    SetByteMR(q, qLength, 79, 1);  // two layers: logical bytes 79 and 83 are nonzero
    SetByteMR(q, qLength, 83, 1);
    ASSERT_EQ(CSum(b.data(), kSize, 0, 14, kObjectStart, 0, 0), 1);

    // T(2) = 140 + 360 = 500; no effects, so the object is 500 bytes, 625 data bytes.
    EXPECT_EQ(b[3949], 2);
    EXPECT_EQ(b[3948], 0);
    EXPECT_EQ(b[6], 1);
    EXPECT_EQ(Word(b.data() + kObjectStart - 5, 5, 0), 500u);
    struct Expect {
        int offset;
        uint32_t word;
    } words[] = {
        {0, 500},   {4, Tag("PRG1")}, {8, 24},  {12, Tag("OFTT")}, {16, 0},
        {20, 32},   {24, 68},         {32, 36}, {36, Tag("PGP1")}, {68, 72},
        {76, 140},  {80, 320},        {84, 0},  {136, 0},          {140, 180},
        {144, Tag("LYR1")}, {244, Tag("ENV1")}, {264, Tag("ENV1")}, {284, Tag("ENV1")},
        {304, Tag("LFO1")}, {320, 180},         {324, Tag("LYR1")}, {484, Tag("LFO1")},
    };
    for (const Expect& e : words)
        EXPECT_EQ(Word(q, qLength, e.offset), e.word) << e.offset;
    ExpectSealed(q, 625);
}

TEST(Checksums, Type14AddsEffectsAndTheFlaggedTag)
{
    constexpr int kSize = 4000;
    Bytes b(kSize, 0);
    b[2] = 0x10;
    b[3] = 1;
    BYTE* q = b.data() + kObjectStart;
    const int qLength = kSize - kObjectStart;
    SetByteMR(q, qLength, 19, 1);  // low byte of the word at 16: effects present
    ASSERT_EQ(CSum(b.data(), kSize, 0, 14, kObjectStart, 0, 0), 1);

    // One layer: T(1) = 320; with effects 320 + 106 = 426, rounded to 428, 535 data bytes.
    EXPECT_EQ(b[3949], 1);
    EXPECT_EQ(b[3948], 1);
    EXPECT_EQ(Word(q, qLength, 0), 428u);
    EXPECT_EQ(Word(q, qLength, 12), Tag("OFST"));
    EXPECT_EQ(Word(q, qLength, 16), 320u);
    EXPECT_EQ(Word(q, qLength, 320), 106u);
    EXPECT_EQ(Word(q, qLength, 324), Tag("IFX1"));
    ExpectSealed(q, 535);
}

TEST(Checksums, Type15SealsTheBaseAndItsExtraBlocks)
{
    constexpr int kStart = 3;
    Bytes b(kStart + 1070, 0);
    BYTE* q = b.data() + kStart;
    q[51] = 0;  // raised to 2 entries: base 86 x 2 + 82 = 254 bytes
    q[39] = 9;
    q[110] = 4;  // entry 0 has an extra block of 806 bytes: 254-1059
    q[20] = 0x10;
    q[100] = 0xF5;
    q[255] = 0x70;
    q[256] = 0x70;
    q[500] = 0xF0;
    q[1060] = 0x33;
    ASSERT_EQ(CSum(b.data(), static_cast<int>(b.size()), 0, 15, kStart, 0, 0), 1);
    EXPECT_EQ(q[51], 2);
    EXPECT_EQ(q[39], 0);
    EXPECT_EQ(q[100], 0);
    EXPECT_EQ(q[500], 0);
    EXPECT_EQ(q[1060], 0xF7);
    // Base: 0x10 + 2 + 4 + 37 = 59. Extra block: 0x70 + 0x70 + 37 = 261, & 0x7F = 5.
    EXPECT_EQ(q[0], 0x3B);
    EXPECT_EQ(q[254], 5);
}

TEST(Checksums, FormatNewFileWritesWhatTheHeaderAsks)
{
    struct Case {
        const char* name;
        void (*setup)(Synth&);
        Bytes expected;
    } cases[] = {
        {"channel into the high nibble",
         [](Synth& s) {
             s.m_hasChannel = 1;
             s.m_channel = 5;
             s.m_channelPos = 2;
             s.m_channelShift = 4;
         },
         {0xF0, 0x42, 0x5F, 0x00, 0x00, 0xF7}},
        {"Roland data keep their channel byte",
         [](Synth& s) {
             s.m_hasChannel = 1;
             s.m_channel = 5;
             s.m_channelPos = 2;
             s.m_manufacturerId = 0x41;
         },
         {0xF0, 0x42, 0x3F, 0x00, 0x00, 0xF7}},
        {"device id",
         [](Synth& s) {
             s.m_hasDeviceId = 1;
             s.m_deviceId = 0x10;
             s.m_deviceIdPos = 3;
         },
         {0xF0, 0x42, 0x3F, 0x10, 0x00, 0xF7}},
        // 0x42 + 0x3F = 0x81; 0x100 - 0x81 = 0x7F.
        {"checksum",
         [](Synth& s) {
             s.m_csumType = 0;
             s.m_csumStart = 1;
             s.m_csumCount = 2;
             s.m_csumStore = 4;
         },
         {0xF0, 0x42, 0x3F, 0x00, 0x7F, 0xF7}},
        {"macros compute their own checksum",
         [](Synth& s) {
             s.m_csumCount = 2;
             s.m_csumStore = 4;
             s.m_usesMacros = 1;
         },
         {0xF0, 0x42, 0x3F, 0x00, 0x00, 0xF7}},
        {"positions past the end are skipped",
         [](Synth& s) {
             s.m_hasDeviceId = 1;
             s.m_deviceIdPos = 60;
             s.m_hasChannel = 1;
             s.m_channelPos = 6;
             s.m_csumCount = 2;
             s.m_csumStore = 6;
         },
         {0xF0, 0x42, 0x3F, 0x00, 0x00, 0xF7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Synth s = MakeSynth(0);
        c.setup(s);
        Bytes buffer = {0xF0, 0x42, 0x3F, 0x00, 0x00, 0xF7};
        FormatNewFile(&s, buffer.data(), 6);
        EXPECT_EQ(buffer, c.expected);
    }
}

TEST(Checksums, VoiceFormattersCoverOneOrFourVoices)
{
    Bytes voice(574, 0);
    voice[0] = 1;  // pair (0,1) = 130; k = 126
    voice[1] = 2;
    EXPECT_EQ(FormatSY22Voice(voice.data(), 574), 1);
    EXPECT_EQ(voice[572], 0);
    EXPECT_EQ(voice[573], 0x7E);
    EXPECT_EQ(FormatSY22Voice(voice.data(), 573), 0);

    Bytes bank(4 * 574, 0);
    bank[3 * 574] = 1;
    EXPECT_EQ(FormatSY22VoiceBank(bank.data(), 4 * 574), 1);
    EXPECT_EQ(bank[3 * 574 + 573], 0x00);  // 128: k = 128, stored as 1 and 0
    EXPECT_EQ(bank[3 * 574 + 572], 1);
    EXPECT_EQ(FormatSY22VoiceBank(bank.data(), 4 * 574 - 1), 0);
}

}  // namespace
