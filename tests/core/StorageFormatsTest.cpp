// Storage formats: one table of writes per format, round trips in patches and banks, bounds,
// moves, swaps, bank transfers and raw sizes.
#include <gtest/gtest.h>

#include <vector>

#include "core/codec/StorageFormats.h"
#include "helpers/CoreFixtures.h"

using coretest::MakeBank;
using coretest::MakeSynth;

namespace {

using Bytes = std::vector<BYTE>;

struct WriteCase {
    const char* name;
    int format;
    int n;
    int value;
    Bytes expected;  // the whole buffer after writing into zeros
    int readBack;
};

// Every value is written into a zeroed buffer of the expected size.
const WriteCase kWrites[] = {
    {"0 keeps the low 8 bits", 0, 2, 0x1A5, {0, 0, 0xA5, 0}, 0xA5},
    {"1 low nibble first", 1, 1, 0xA5, {0, 0, 0x05, 0x0A}, 0xA5},
    // g = 1, i = 2: bit 2 of d[8] carries bit 7, d[11] the low 7 bits.
    {"2 seven in eight", 2, 9, 0xC5, {0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0x45, 0, 0, 0, 0}, 0xC5},
    {"3 ascii hex", 3, 0, 0x3A, {'3', 'A'}, 0x3A},
    {"4 nibbles plus 0x30", 4, 0, 0xA5, {0x35, 0x3A}, 0xA5},
    // 0x1234: low 7 bits 0x34, bits 7-13 0x24; bit 13 clear, so positive.
    {"5 fourteen bits low first", 5, 0, 0x1234, {0x34, 0x24}, 0x1234},
    {"5 negative", 5, 0, -1, {0x7F, 0x7F}, -1},
    {"6 high nibble first", 6, 0, 0xA5, {0x0A, 0x05}, 0xA5},
    // 0xA5 = 1010 0101, most significant first from stream bit 8: byte 1 bits 5-0 take
    // 1,0,1,0,0,1 (0x29), byte 2 bits 6-5 take 0,1 (0x20).
    {"7 msb-first stream", 7, 1, 0xA5, {0, 0x29, 0x20}, 0xA5},
    // 0x01 with its bits reversed is 0x80, stored high nibble first.
    {"8 reversed bits", 8, 0, 0x01, {0x08, 0x00}, 0x01},
    {"9 fourteen bits high first", 9, 0, 0x1234, {0x24, 0x34}, 0x1234},
    {"10 fourteen bits unsigned", 10, 0, 0x3FFF, {0x7F, 0x7F}, 16383},
    // 0xA5 least significant first from stream bit 8: byte 1 bits 1-6 take 1,0,1,0,0,1
    // (0x4A), byte 2 bits 0-1 take 0,1 (0x02).
    {"11 lsb-first stream", 11, 1, 0xA5, {0, 0x4A, 0x02}, 0xA5},
    // Stream bits 3-10: byte 0 bits 3-6 take 1,0,1,0 (0x28), byte 1 bits 0-3 take 0,1,0,1 (0x0A).
    {"12 stream addressed by bit", 12, 3, 0xA5, {0x28, 0x0A}, 0xA5},
    // Bit 4 of the nibble stream: 0xA5 << 4 = 0xA50 in nibbles 0-3.
    {"13 nibbles addressed by bit", 13, 4, 0xA5, {0x00, 0x05, 0x0A, 0x00}, 0xA5},
    // Bits 1-7 in d[0] (0x52), bit 0 in bit 6 of d[1].
    {"14 seven bits and a flag", 14, 0, 0xA5, {0x52, 0x40}, 0xA5},
    // Byte 1 of word 0 is bits 16-23: 0x00A50000 as 7-bit groups from the least significant.
    {"15 words in five groups", 15, 1, 0xA5, {0, 0, 0x14, 0x05, 0}, 0xA5},
    // n = 9 starts the stream at d[18]: 0xA5 << 6 = 0x2940 split into 0x52 and 0x40.
    {"16 stream after nine bytes", 16, 9, 0xA5,
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x52, 0x40}, 0xA5},
    {"17 like 2", 17, 0, 0x80, {0x01, 0x00}, 0x80},
    // i = 2: bit 6 - 2 = 4 of d[0].
    {"18 reversed high bits", 18, 2, 0xC5, {0x10, 0, 0, 0x45}, 0xC5},
    {"19 high bits last", 19, 2, 0xC5, {0, 0, 0x45, 0, 0, 0, 0, 0x04}, 0xC5},
    // bit 15, bits 8-14 (0x43), bit 7, bits 0-6 (0x25).
    {"20 sixteen bits in four", 20, 0, 0xC3A5, {0x01, 0x43, 0x01, 0x25}, 0xC3A5},
    {"21 sixteen bits in three", 21, 0, 0x1234, {0x41, 0x08, 0x34}, 0x1234},
    {"22 four in five", 22, 2, 0xC5, {0, 0, 0x45, 0, 0x04}, 0xC5},
    // Data bytes 10 and 11 carry their offsets modulo 8 (2 and 3) in the top nibble.
    {"23 nibbles with positions", 23, 5, 0xA5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x25, 0x3A}, 0xA5},
};

TEST(StorageFormats, WritesEachFormatAndReadsItBack)
{
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.name);
        Synth s = MakeSynth(c.format);
        s.m_patchStride = 64;
        Bytes data(c.expected.size(), 0);
        int size = static_cast<int>(data.size());
        EXPECT_EQ(SetByte(&s, data.data(), size, c.n, c.value), 1);
        EXPECT_EQ(data, c.expected);
        EXPECT_EQ(GetByte(&s, data.data(), size, c.n), c.readBack);
    }
}

TEST(StorageFormats, ReadsTheDocumentedOddities)
{
    Synth s = MakeSynth(3);
    Bytes hex = {'3', 'G'};
    EXPECT_EQ(GetByte(&s, hex.data(), 2, 0), 0x30);  // G is not a hex digit

    Bytes both = {0x7F, 0x7F};
    s.m_storageFormat = 9;
    EXPECT_EQ(GetByte(&s, both.data(), 2, 0), 16383);
    EXPECT_EQ(BankGetByte(&s, both.data(), 2, 0, 0), -1);  // banks sign-extend format 9

    s.m_storageFormat = 24;
    Bytes plain = {0, 0x99};
    EXPECT_EQ(GetByte(&s, plain.data(), 2, 1), 0x99);
    EXPECT_EQ(SetByte(&s, plain.data(), 2, 1, 5), 0);
    EXPECT_EQ(plain, (Bytes{0, 0x99}));
}

TEST(StorageFormats, FormatThirteenStopsAtTheStride)
{
    Synth s = MakeSynth(13);
    s.m_patchStride = 4;  // nibbles 0-3 only: logical bytes 0-15
    Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
    // n = 15 reads nibbles 2-5 (0x6543) from bit 7.
    EXPECT_EQ(GetByte(&s, data.data(), 8, 15), (0x6543 >> 7) & 0xFF);
    EXPECT_EQ(GetByte(&s, data.data(), 8, 16), 0);
    EXPECT_EQ(SetByte(&s, data.data(), 8, 16, 0xFF), 0);
    EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Logical bytes that a format lets a caller use side by side: the formats addressed by bit
// overlap their neighbours, so only every eighth index is independent.
int IndexStep(int format)
{
    return format == 12 || format == 13 ? 8 : 1;
}

TEST(StorageFormats, RoundTripsWithoutDisturbingNeighbours)
{
    constexpr int kCount = 40;
    for (int format = 0; format <= 23; ++format) {
        SCOPED_TRACE(format);
        Synth s = MakeSynth(format);
        s.m_patchStride = 1000;
        Bytes data(400, 0);
        int step = IndexStep(format);
        for (int k = 0; k < kCount; ++k)
            ASSERT_EQ(SetByte(&s, data.data(), 400, k * step, (k * 37 + 11) & 0xFF), 1);
        for (int k = 0; k < kCount; ++k)
            EXPECT_EQ(GetByte(&s, data.data(), 400, k * step), (k * 37 + 11) & 0xFF) << k;
    }
}

TEST(StorageFormats, BankPatchesRoundTripAndLeaveEarlierPatchesAlone)
{
    constexpr unsigned kPatchOffset = 56;
    for (int format = 0; format <= 23; ++format) {
        SCOPED_TRACE(format);
        Synth s = MakeSynth(format);
        s.m_patchStride = 1000;
        Bytes bank(600, 0xEE);
        int step = IndexStep(format);
        for (int k = 0; k < 20; ++k)
            BankSetByte(&s, bank.data(), 600, kPatchOffset, k * step, k * 13);
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(BankGetByte(&s, bank.data(), 600, kPatchOffset, k * step) & 0xFF,
                      (k * 13) & 0xFF);
        for (unsigned i = 0; i < kPatchOffset; ++i)
            EXPECT_EQ(bank[i], 0xEE) << i;
    }
}

TEST(StorageFormats, BankAccessDiffersWhereBanksDo)
{
    Synth s = MakeSynth(21);
    Bytes bank(6, 0);
    BankSetByte(&s, bank.data(), 6, 3, 0, 0x1234);
    EXPECT_EQ(bank, (Bytes{0, 0, 0, 0x31, 0x08, 0x34}));

    // Format 23 counts positions from the start of the bank data.
    s.m_storageFormat = 23;
    Bytes nibbles(8, 0);
    BankSetByte(&s, nibbles.data(), 8, 3, 0, 0xA5);
    EXPECT_EQ(nibbles[3], 0x35);
    EXPECT_EQ(nibbles[4], 0x4A);

    // Format 2 treats the bank as one stream: patch offset 7 is logical byte 7, group 1.
    s.m_storageFormat = 2;
    Bytes stream(16, 0);
    BankSetByte(&s, stream.data(), 16, 7, 0, 0x80);
    EXPECT_EQ(stream[8], 0x01);
    EXPECT_EQ(stream[9], 0x00);
    EXPECT_EQ(GetByteM1(stream.data(), 16, 7), 0x80);
}

TEST(StorageFormats, IndicesOutsideTheBufferReadZeroAndWriteNothing)
{
    struct Case {
        int format;
        int length;
        int n;
    } cases[] = {
        {0, 4, 4}, {0, 4, -1}, {1, 3, 1},   // second nibble byte missing
        {2, 8, 7}, {5, 3, 1},  {15, 9, 4},  // word 1 needs bytes 5-9
        {20, 7, 1}, {21, 5, 1}, {16, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " n " << c.n);
        Synth s = MakeSynth(c.format);
        s.m_patchStride = 100;
        Bytes data(c.length, 0x11);
        Bytes before = data;
        EXPECT_FALSE(HasByte(&s, data.data(), c.length, c.n));
        EXPECT_EQ(SetByte(&s, data.data(), c.length, c.n, 0x7F), 0);
        EXPECT_EQ(data, before);
        EXPECT_EQ(BankSetByte(&s, data.data(), c.length, 0, c.n, 0x7F), 0);
        EXPECT_EQ(data, before);
    }
    Synth s = MakeSynth(0);
    Bytes data(4, 0x22);
    EXPECT_EQ(GetByte(&s, data.data(), 4, 4), 0);
    EXPECT_EQ(BankGetByte(&s, data.data(), 4, 9, 0), 0);
    EXPECT_EQ(GetByte(nullptr, data.data(), 4, 0), 0);
    EXPECT_EQ(GetByte(&s, nullptr, 4, 0), 0);
}

TEST(StorageFormats, HasByteTellsWhetherAWholeUnitIsInside)
{
    struct Case {
        int format;
        int length;
        int n;
        bool inside;
    } cases[] = {
        {0, 4, 3, true},    {0, 4, 4, false},   {24, 4, 3, true},   // read as format 0
        {1, 4, 1, true},    {1, 3, 1, false},
        {12, 8, 48, true},  {12, 8, 49, false},  // bits 48-55 fill byte 7
        {13, 8, 16, true},  {13, 8, 31, false},  // nibbles 4-7, then 6-9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " n " << c.n);
        Synth s = MakeSynth(c.format);
        s.m_patchStride = 100;
        Bytes data(c.length, 0x11);
        EXPECT_EQ(HasByte(&s, data.data(), c.length, c.n), c.inside);
        EXPECT_EQ(data, Bytes(c.length, 0x11));
    }
    EXPECT_FALSE(HasByte(nullptr, nullptr, 4, 0));
}

TEST(StorageFormats, NamedFunctionsMatchTheirFormats)
{
    struct Named {
        int format;
        int (*get)(const BYTE*, int, int);
        int (*set)(BYTE*, int, int, int);
    } named[] = {
        {2, GetByteM1, SetByteM1},   {18, GetByteAlesis78, SetByteAlesis78},
        {19, GetByteEX5, SetByteEX5}, {22, GetByte45, SetByte45},
        {7, GetByteHR, SetByteHR},   {11, GetByteQS, SetByteQS},
        {15, GetByteMR, SetByteMR},  {16, GetByteKz, SetByteKz},
    };
    for (const Named& f : named) {
        SCOPED_TRACE(f.format);
        Synth s = MakeSynth(f.format);
        Bytes viaFormat(64, 0), viaName(64, 0);
        for (int n = 0; n < 30; ++n) {
            SetByte(&s, viaFormat.data(), 64, n, 200 - n);
            f.set(viaName.data(), 64, n, 200 - n);
        }
        EXPECT_EQ(viaFormat, viaName);
        EXPECT_EQ(f.get(viaName.data(), 64, 17), 183);
    }
    Bytes kz(24, 0);
    kz[18] = 0x52;
    kz[19] = 0x40;
    EXPECT_EQ(GetKzBits(kz.data(), 24, 9), 0x2940);
}

TEST(StorageFormats, RawSizesFollowTheFormat)
{
    struct Case {
        int format;
        int size;
    } cases[] = {
        {0, 10},  {1, 20},  {7, 12},  {11, 12}, {12, 12}, {15, 13}, {16, 12},
        {18, 12}, {19, 16}, {20, 40}, {21, 30}, {22, 13}, {23, 20}, {200, 10},
        // Formats 2 and 17 take the stride: 10 = one group of 8 and 3 + 1.
        {2, 12},  {17, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Synth s = MakeSynth(c.format);
        s.m_paramCount = 10;
        s.m_patchStride = 10;
        EXPECT_EQ(GetBytesFromVoiceBytes(&s), c.size);
    }
    Synth s = MakeSynth(19);
    s.m_patchStride = 14;  // two full groups
    EXPECT_EQ(GetBytesFromVoiceSize(&s), 16);
    s.m_storageFormat = 1;
    EXPECT_EQ(GetBytesFromVoiceSize(&s), 14);
}

TEST(StorageFormats, BankRealOfsSkipsFramingBytes)
{
    Synth s = MakeSynth(0);
    EXPECT_EQ(BankRealOfs(&s, 600), 600u);
    s.m_bankSkipInterval = 256;
    s.m_bankSkipSize = 10;
    EXPECT_EQ(BankRealOfs(&s, 255), 255u);
    EXPECT_EQ(BankRealOfs(&s, 256), 266u);
    EXPECT_EQ(BankRealOfs(&s, 600), 620u);
}

TEST(StorageFormats, MovesAndSwapsFollowTheFormatGroups)
{
    // Format 2 moves byte by byte between different group positions.
    Synth s = MakeSynth(2);
    Bytes src(16, 0), dst(24, 0);
    SetByteM1(src.data(), 16, 3, 0x81);
    SetByteM1(src.data(), 16, 4, 0xFE);
    EXPECT_EQ(MovBytes(&s, src.data(), 16, dst.data(), 24, 3, 9, 2), 1);
    EXPECT_EQ(GetByteM1(dst.data(), 24, 9), 0x81);
    EXPECT_EQ(GetByteM1(dst.data(), 24, 10), 0xFE);

    // Format 20 moves four data bytes per logical byte.
    s.m_storageFormat = 20;
    Bytes a = {1, 2, 3, 4, 5, 6, 7, 8}, b(8, 0);
    EXPECT_EQ(MovBytes(&s, a.data(), 8, b.data(), 8, 1, 0, 1), 1);
    EXPECT_EQ(b, (Bytes{5, 6, 7, 8, 0, 0, 0, 0}));
    EXPECT_EQ(SwapBytes(&s, a.data(), 8, b.data(), 8, 0, 1, 1), 1);
    EXPECT_EQ(a, (Bytes{0, 0, 0, 0, 5, 6, 7, 8}));
    EXPECT_EQ(b, (Bytes{5, 6, 7, 8, 1, 2, 3, 4}));

    // A run past the end moves nothing.
    s.m_storageFormat = 1;
    EXPECT_EQ(MovBytes(&s, a.data(), 8, b.data(), 8, 0, 3, 2), 0);
    EXPECT_EQ(b, (Bytes{5, 6, 7, 8, 1, 2, 3, 4}));

    // Formats 24-255 move nothing.
    s.m_storageFormat = 30;
    EXPECT_EQ(MovBytes(&s, a.data(), 8, b.data(), 8, 0, 0, 1), 0);
    EXPECT_EQ(b[0], 5);

    // Inside one buffer a run moves like memmove.
    s.m_storageFormat = 18;
    Bytes one(16, 0);
    for (int n = 0; n < 6; ++n)
        SetByteAlesis78(one.data(), 16, n, 0x80 + n);
    EXPECT_EQ(MovBytes(&s, one.data(), 16, one.data(), 16, 0, 2, 4), 1);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(GetByteAlesis78(one.data(), 16, n + 2), 0x80 + n);
}

TEST(StorageFormats, BankMovesCopyPackedPatchesUnconverted)
{
    // Format 17 packs each patch on its own, so a bank run is copied as data bytes.
    Synth s = MakeSynth(17);
    s.m_bankStorageFormat = 17;
    Bytes bank = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, other(10, 0);
    EXPECT_EQ(BankMovBytes(&s, bank.data(), 10, other.data(), 10, 2, 5, 3), 1);
    EXPECT_EQ(other, (Bytes{0, 0, 0, 0, 0, 3, 4, 5, 0, 0}));
    EXPECT_EQ(BankSwapBytes(&s, bank.data(), 10, other.data(), 10, 0, 5, 2), 1);
    EXPECT_EQ(bank[0], 3);
    EXPECT_EQ(other[5], 1);
}

TEST(StorageFormats, BankTransferConvertsTheCountByPatchFormat)
{
    // Bank format 0 with nibble patches: 3 logical bytes are 6 data bytes, and the bank
    // offset goes through the skip rule (N = 4, M = 2: offset 4 becomes 6).
    Synth s = MakeSynth(1);
    s.m_bankStorageFormat = 0;
    s.m_bankSkipInterval = 4;
    s.m_bankSkipSize = 2;
    Bytes patch = {1, 2, 3, 4, 5, 6, 7, 8}, bank(16, 0);
    EXPECT_EQ(BankTransferBytes(&s, patch.data(), 8, bank.data(), 16, 0, 4, 3), 1);
    EXPECT_EQ(bank, (Bytes{0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0}));

    // Patch format 18 moves the patch by its own layout from the given offsets.
    s = MakeSynth(18);
    Bytes packed(16, 0), target(24, 0);
    SetByteAlesis78(packed.data(), 16, 0, 0xC1);
    EXPECT_EQ(BankTransferBytes(&s, packed.data(), 16, target.data(), 24, 0, 8, 1), 1);
    EXPECT_EQ(GetByteAlesis78(target.data() + 8, 16, 0), 0xC1);

    // Bank formats other than 0, 2, 17 and 22 transfer nothing.
    s.m_bankStorageFormat = 5;
    EXPECT_EQ(BankTransferBytes(&s, packed.data(), 16, target.data(), 24, 0, 0, 1), 0);
}

TEST(StorageFormats, BankWriteBytesStoresPlainBytesThroughTheFormat)
{
    Synth s = MakeSynth(1);
    Bytes src = {9, 0xAB, 0xCD}, bank(12, 0);
    // Source offset 1 plus extra 0; patch at 4, logical index 1 (data bytes 6 and 7 on).
    EXPECT_EQ(BankWriteBytes(&s, src.data(), 3, bank.data(), 12, 1, 0, 4, 1, 2), 1);
    EXPECT_EQ(bank, (Bytes{0, 0, 0, 0, 0, 0, 0x0B, 0x0A, 0x0D, 0x0C, 0, 0}));
    EXPECT_EQ(BankWriteBytes(&s, src.data(), 3, bank.data(), 12, 2, 1, 0, 0, 1), 0);
}

TEST(StorageFormats, MemCmpComparesInstrumentsThenFirstPatch)
{
    auto bank = MakeBank(100, 4, 8, false);
    auto single = MakeBank(200, 1, 8, false);
    EXPECT_EQ(MemCmp(bank.get(), single.get()), -1);

    auto a = MakeBank(100, 1, 8, false);
    auto b = MakeBank(100, 1, 8, false);
    a->m_pShdr->m_paramCount = b->m_pShdr->m_paramCount = 4;
    EXPECT_EQ(MemCmp(a.get(), b.get()), 0);
    a->m_pBody[2] = 9;
    b->m_pBody[2] = 4;
    EXPECT_EQ(MemCmp(a.get(), b.get()), 5);
    // Bytes past the first patch's raw size differ without counting.
    a->m_pBody[2] = 4;
    a->m_pBody[6] = 1;
    EXPECT_EQ(MemCmp(a.get(), b.get()), 0);
}

TEST(StorageFormats, MemMovAndMemSwapStayInsideBothBuffers)
{
    Bytes a = {1, 2, 3, 4}, b = {5, 6};
    EXPECT_EQ(MemMov(b.data(), 2, a.data(), 4, 3), 0);
    EXPECT_EQ(b, (Bytes{5, 6}));
    EXPECT_EQ(MemSwap(a.data(), 4, b.data(), 2, 2), 1);
    EXPECT_EQ(a, (Bytes{5, 6, 3, 4}));
    EXPECT_EQ(MemMov(a.data() + 1, 3, a.data(), 4, 3), 1);
    EXPECT_EQ(a, (Bytes{5, 5, 6, 3}));
    EXPECT_EQ(FormatFlipBits(0x01), 0x80);
    EXPECT_EQ(FormatFlipBits(0xC4), 0x23);
}

}  // namespace
