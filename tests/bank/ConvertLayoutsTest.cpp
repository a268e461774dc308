// The packed layouts: unpacking and packing again gives the packed bytes back whenever every
// field is in range, and the fixed layouts find patch n where the instrument keeps it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bank/Converters.h"
#include "tests/bank/helpers/ConvertFiles.h"

namespace {

using converttest::FilePtr;
using converttest::MakeFile;
using converttest::RandomBytes;
using converttest::Shape;

// One packed layout: its size, how to bring random bytes into range, and unpack-then-pack.
struct RoundTrip {
    const char* name;
    int packed;
    std::function<void(std::vector<BYTE>&)> inRange;
    std::function<void(const BYTE* b, BYTE* back)> unpackPack;
};

// Keeps only the bits the unpack reads, byte by byte from `at`.
void Mask(std::vector<BYTE>& b, int at, std::initializer_list<BYTE> masks)
{
    for (BYTE m : masks)
        b[at++] &= m;
}

const Synth kPlain{};  // storage format 0

std::vector<RoundTrip> RoundTrips()
{
    return {
        {"DX voice", kDXVoicePacked,
         [](std::vector<BYTE>& b) {
             for (int k = 0; k < 6; ++k)
                 Mask(b, 17 * k + 11, {0x0F, 0x7F, 0x1F, 0xFF, 0x3F});
             Mask(b, 111, {0x0F});
             Mask(b, 116, {0xFF});
         },
         [](const BYTE* b, BYTE* back) {
             BYTE e[kDXVoiceUnpacked] = {};
             DXBankToPatch(b, e);
             DXPatchToBank(e, back);
         }},
        {"DX supplement", kDXExtrasPacked,
         [](std::vector<BYTE>& b) {
             Mask(b, 0, {0x3F, 0x3F, 0x3F, 0x3F, 0x7F, 0x3F, 0x3F, 0x1F});
             Mask(b, 34, {0x0F});
         },
         [](const BYTE* b, BYTE* back) {
             BYTE e[kDXExtrasUnpacked] = {};
             DXIIBankToExtras(b, e);
             DXIIExtrasToBank(e, back);
         }},
        {"TX voice", kTXVoicePacked,
         [](std::vector<BYTE>& b) {
             for (int k = 0; k < 4; ++k) {
                 Mask(b, 10 * k + 6, {0x7F});
                 Mask(b, 10 * k + 9, {0x3F});
             }
             Mask(b, 40, {0x7F});
             Mask(b, 45, {0x7F});
             Mask(b, 48, {0x1F});
             for (int k = 0; k < 4; ++k)
                 Mask(b, 73 + 2 * k, {0x3F, 0x7F});
             b[86] = 49;
         },
         [](const BYTE* b, BYTE* back) {
             BYTE e[200] = {};
             TXBankToPatch(b, e, 4);
             EXPECT_EQ(e[154], 99);
             TXPatchToBank(e, back, 4);
         }},
        {"TX performance", kTXPerformancePacked,
         [](std::vector<BYTE>& b) {
             for (int k = 0; k < 8; ++k)
                 Mask(b, 8 * k, {0x7F, 0xFF, 0x7F, 0xFF, 0xFF, 0x07, 0x7F});
             Mask(b, 65, {0x7F});
             if (((b[65] >> 1) & 3) == 0)
                 b[65] |= 2;  // a low part of 0 stands for 0 only
         },
         [](const BYTE* b, BYTE* back) {
             BYTE e[kTXPerformanceUnpacked] = {};
             TXBankToPerformance(b, e);
             TXPerformanceToBank(e, back);
         }},
        {"TX802 performance", kTX802Packed,
         [](std::vector<BYTE>& b) {
             for (int k = 0; k < 8; ++k) {
                 b[32 + k] &= 0x7F;
                 b[56 + k] &= 0x7F;
             }
         },
         [](const BYTE* b, BYTE* back) {
             BYTE e[kTX802Unpacked] = {};
             TX802BankToPerformance(&kPlain, b, kTX802Packed, e, kTX802Unpacked);
             TX802PerformanceToBank(&kPlain, e, kTX802Unpacked, back, kTX802Packed);
         }},
        {"DX performance", kDXPerformancePacked,
         [](std::vector<BYTE>& b) {
             for (int h = 0; h < 2; ++h) {
                 BYTE* p = b.data() + 16 * h;
                 p[0] &= 0x5F;
                 p[3] = static_cast<BYTE>((p[3] & 3) | 8);
                 Mask(b, 16 * h + 8, {0x7F, 0x7F, 0x7F, 0x7F});
                 p[14] &= 0x1F;
                 // Bit 6 of byte 15 repeats the top bit of byte 1.
                 p[15] = static_cast<BYTE>((p[15] & 0x3F) | ((p[1] >> 1) & 0x40));
             }
             b[32] &= 0x7F;
         },
         [](const BYTE* b, BYTE* back) {
             BYTE e[kDXPerformanceUnpacked] = {};
             DXBankToPerformance(b, e);
             DXPerformanceToBank(e, back);
         }},
    };
}

TEST(ConvertLayouts, PackAfterUnpackGivesTheBytesBack)
{
    for (const RoundTrip& r : RoundTrips()) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(std::string(r.name) + " seed " + std::to_string(seed));
            std::vector<BYTE> b = RandomBytes(r.packed, seed);
            r.inRange(b);
            // The pack writes over a copy: bytes it must leave alone (TX802 24-31 and 48-55, the
            // supplement's byte 25) keep their values.
            std::vector<BYTE> back = b;
            r.unpackPack(b.data(), back.data());
            ASSERT_EQ(back, b);
        }
    }
}

TEST(ConvertLayouts, SplitsAndJoinsSingleFields)
{
    // Operator 1's byte 11 of a DX voice holds two 2-bit curves.
    BYTE b[kDXVoicePacked] = {}, e[kDXVoiceUnpacked] = {};
    b[11] = 0x0E;
    DXBankToPatch(b, e);
    EXPECT_EQ(e[11], 2);
    EXPECT_EQ(e[12], 3);

    // TX voice byte 86: 49 <-> 99, 50 unpacks to 255.
    BYTE tx[kTXVoicePacked] = {}, te[200] = {};
    tx[86] = 50;
    TXBankToPatch(tx, te, 2);
    EXPECT_EQ(te[154], 255);

    // A TX performance value of 4 is high part 1, low part 1; 0 is both 0.
    struct {
        int v, high, low;
    } values[] = {{4, 1, 1}, {0, 0, 0}, {3, 0, 3}, {7, 2, 1}};
    for (const auto& c : values) {
        BYTE pe[kTXPerformanceUnpacked] = {}, pb[kTXPerformancePacked] = {};
        pe[98] = static_cast<BYTE>(c.v);
        TXPerformanceToBank(pe, pb);
        EXPECT_EQ(pb[64] >> 4, c.high) << c.v;
        EXPECT_EQ((pb[65] >> 1) & 3, c.low) << c.v;
    }
}

TEST(ConvertLayouts, DXPerformanceKeepsEveryFieldTheUnpackReads)
{
    // e[6] (bit 0 of byte 3) and e[62] (bits 3-6 of byte 32) survive a store.
    BYTE e[kDXPerformanceUnpacked] = {}, b[kDXPerformancePacked] = {};
    e[6] = 1;
    e[36] = 1;
    e[60] = 2;
    e[62] = 9;
    DXPerformanceToBank(e, b);
    EXPECT_EQ(b[3], 0x09);
    EXPECT_EQ(b[19], 0x09);
    EXPECT_EQ(b[32], 0x4A);
    BYTE back[kDXPerformanceUnpacked] = {};
    DXBankToPerformance(b, back);
    EXPECT_EQ(back[6], 1);
    EXPECT_EQ(back[62], 9);
}

// Where the fixed layouts find patch n: the byte a conversion takes its first value from.
TEST(ConvertLayouts, FixedLayoutsFindPatchN)
{
    struct Case {
        const char* name;
        Shape bank, edit;
        int n;
        int bankByte;  // the bank byte that lands at editByte
        int editByte;
        int added;     // what the layout adds to it
    } cases[] = {
        // MKS-80: 4 times 62 plus 7; byte 44 of the entry goes to e[7].
        {"MKS-80 patch", {313, 600, 16}, {314, 64}, 4, 255 + 44, 7, 0},
        {"MKS-80 tone", {315, 600, 16}, {316, 64}, 4, 255 + 5, 7, 0},
        // MKS-50: first patch at 9, four bytes after every fourth entry: 9 + 260.
        {"MKS-50 patch", {1581, 600, 8, 9}, {1582, 64, 1, 7}, 4, 9 + 260 + 17, 17, 0},
        {"layout 132", {132, 512, 4}, {131, 200}, 3, 384 + 127, 144, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePtr bank = MakeFile(c.bank, 1), edit = MakeFile(c.edit);
        if (c.bank.id == 1581)
            bank->m_pShdr->m_bankSkipSize = 4;
        ASSERT_EQ(BankToEditConvert(bank.get(), edit.get(), c.n), 1);
        EXPECT_EQ(edit->m_pBody[c.editByte], static_cast<BYTE>(bank->m_pBody[c.bankByte] + c.added));
    }
}

TEST(ConvertLayouts, RolandStoreRules)
{
    // Storing an MKS-50 patch marks entry byte 63 and keeps bit 3 of entry byte 21.
    FilePtr bank = MakeFile({1581, 300, 4}), edit = MakeFile({1582, 40, 1, 7});
    bank->m_pBody[21] = 0x08;
    ASSERT_EQ(BankFromEditConvert(edit.get(), bank.get(), 0), 1);
    EXPECT_EQ(bank->m_pBody[63], 1);
    EXPECT_EQ(bank->m_pBody[21] & 8, 8);

    // An MKS-80 tone value of 50 is 100 in the single tone and 50 again in the bank.
    FilePtr tones = MakeFile({315, 200, 2}), tone = MakeFile({316, 64});
    tones->m_pBody[15] = 50;
    ASSERT_EQ(BankToEditConvert(tones.get(), tone.get(), 0), 1);
    EXPECT_EQ(tone->m_pBody[26], 100);
    tones->m_pBody[15] = 0;
    ASSERT_EQ(BankFromEditConvert(tone.get(), tones.get(), 0), 1);
    EXPECT_EQ(tones->m_pBody[15], 50);

    // MKS-70: e[23] = 0x40 with e[52] = 1 is index 6; a value no multiple of 32 is index 0.
    struct {
        BYTE e23, e52;
        int b18, b26, b47;
    } indexes[] = {{0x40, 1, 0x00, 0x80, 1}, {0x41, 1, 0x00, 0x00, 0}, {0x20, 0, 0x80, 0x00, 0}};
    for (const auto& c : indexes) {
        FilePtr kits = MakeFile({5225, 200, 2, 0, 64}), kit = MakeFile({5226, 64, 1, 4});
        kit->m_pBody[4 + 23] = c.e23;
        kit->m_pBody[4 + 52] = c.e52;
        ASSERT_EQ(BankFromEditConvert(kit.get(), kits.get(), 1), 1);
        EXPECT_EQ(kits->m_pBody[64 + 18] & 0x80, c.b18) << +c.e23;
        EXPECT_EQ(kits->m_pBody[64 + 26] & 0x80, c.b26) << +c.e23;
        EXPECT_EQ(kits->m_pBody[64 + 47], c.b47) << +c.e23;
    }
}

}  // namespace
