// The dispatch by data-file ids, the store of an edit patch into a bank slot, and the bounds
// every rule checks before it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bank/BankServices.h"
#include "bank/Converters.h"
#include "core/DefinedPatches.h"
#include "core/VTBasics.h"
#include "core/disk/NeighbourServices.h"
#include "tests/bank/helpers/ConvertFiles.h"
#include "tests/platform/helpers/AlertRecorder.h"

namespace {

using converttest::Bytes;
using converttest::FilePtr;
using converttest::MakeFile;
using converttest::Shape;

// Shown when no rule can convert the patch, and also when the edit file has no header.
constexpr const char* kSizes = "Transfer failed! The sizes of the SysEx buffers are different";
constexpr const char* kNoLocation = "Error, a patch location in the bank is not seleted!";

// Checks which rule a pair of ids selects and how many bytes it copies. MakeFile fills a body when
// given a second argument and leaves it zero otherwise, so untouched bytes show up as 0.
TEST(ConvertDispatch, BankToEditByIds)
{
    // Four ids of one family: the same id has nothing to convert, another copies the shorter.
    FilePtr bank = MakeFile({210, 300}, 1), same = MakeFile({210, 200}), other = MakeFile({237, 200});
    EXPECT_EQ(BankToEditConvert(bank.get(), same.get(), 0), 0);
    EXPECT_EQ(Bytes(same.get()), std::vector<BYTE>(200, 0));
    // The bank has 300 bytes and the edit file 200, so 200 are copied.
    EXPECT_EQ(BankToEditConvert(bank.get(), other.get(), 0), 1);
    EXPECT_EQ(Bytes(other.get()), std::vector<BYTE>(bank->m_pBody, bank->m_pBody + 200));

    // Patch 5 of a 9732 bank unpacks the voice at 5 times 2495 into a 246 voice.
    FilePtr dx = MakeFile({9732, 6 * 2495, 6}, 3), voice = MakeFile({246, 170});
    ASSERT_EQ(BankToEditConvert(dx.get(), voice.get(), 5), 0);  // no rule of the first table
    // The second table knows the pair the first one answered with 0. Patch 5 is the last of six
    // and starts at 5 * 2495 = 12475.
    ASSERT_EQ(BankYamahaBankToEd(dx.get(), voice.get(), 5), 1);
    BYTE expected[kDXVoiceUnpacked];
    DXBankToPatch(dx->m_pBody + 5 * 2495, expected);
    // The unpacked voice starts after 6 bytes at the front of the edit file.
    EXPECT_EQ(std::vector<BYTE>(voice->m_pBody + 6, voice->m_pBody + 6 + kDXVoiceUnpacked),
              std::vector<BYTE>(expected, expected + kDXVoiceUnpacked));

    // Bank 3338 to edit 3343 copies 223 bytes.
    FilePtr kits = MakeFile({3338, 400}, 9), kit = MakeFile({3343, 300});
    EXPECT_EQ(BankToEditConvert(kits.get(), kit.get(), 0), 1);
    // Byte 222 is the last of the 223 copied; byte 223 must still be 0.
    EXPECT_EQ(kit->m_pBody[222], kits->m_pBody[222]);
    EXPECT_EQ(kit->m_pBody[223], 0);
}

TEST(ConvertDispatch, EditToBankMarksTheSlotExceptTheBitLayouts)
{
    struct Case {
        const char* name;
        Shape edit, bank;
        // Whether the conversion itself marks the slot as defined. The two bit-layout pairs write
        // their data but leave the mark alone.
        bool marked;
    } cases[] = {
        {"9497 into 9482", {9497, 80}, {9482, 400, 4, 0, 64}, false},
        {"9495 into 9484", {9495, 120}, {9484, 400, 4, 0, 80}, false},
        {"3268 into 3269", {3268, 300, 1, 7}, {3269, 4 * 272, 4}, true},
        {"9843 into 9848", {9843, 200}, {9848, 1000, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePtr edit = MakeFile(c.edit, 5), bank = MakeFile(c.bank);
        ASSERT_EQ(BankFromEditConvert(edit.get(), bank.get(), 2), 1);
        EXPECT_EQ(VTBankNotDefined::GetPatchDefined(bank.get(), 2), c.marked);
        // The neighbouring slot must stay undefined, so the mark goes to slot 2 only.
        EXPECT_FALSE(VTBankNotDefined::GetPatchDefined(bank.get(), 1));
        // Shows that data was written even where no mark was set.
        EXPECT_NE(Bytes(bank.get()), std::vector<BYTE>(bank->m_bodyLen, 0));
    }
}

// Rules whose fixed or stated lengths pass the end of either file convert nothing.
TEST(ConvertDispatch, RulesThatDoNotFitWriteNothing)
{
    // Each row passes an end of one of the files. In the first, slot 3 of a 1000-byte bank with
    // 250-byte slots starts at 750 and leaves 250 bytes, too few for an edit of 300. Voice 32 of
    // the DX bank would start at 6 + 32 * 128 = 4102, exactly where the bank ends.
    struct Case {
        const char* name;
        Shape from, to;
        int n;
        bool toEdit;  // bank to edit, else edit to bank
    } cases[] = {
        {"3762 longer than the bank's rest", {3762, 300}, {3744, 1000, 4, 0, 250}, 3, false},
        {"3762 into a slot past the bank", {3762, 100}, {3744, 1000, 4, 0, 250}, 10, false},
        {"9846 into 9844 past the end", {9846, 200}, {9844, 600, 4}, 2, false},
        {"9843 bank patch past the end", {9843, 600, 4}, {9846, 200}, 2, true},
        {"edit too short for 9843's copy", {9846, 600, 4}, {9843, 100}, 0, true},
        {"MKS-80 patch past the end", {313, 300, 16}, {314, 64}, 4, true},
        {"MKS-80 edit too short", {314, 40}, {313, 600, 16}, 0, false},
        {"MKS-50 chord past the end", {1589, 40, 8}, {1590, 20}, 3, true},
        {"MKS-70 through its format", {5225, 200, 4, 0, 64}, {5226, 64, 1, 4}, 3, true},
        {"layout 132 past the end", {132, 300, 4}, {131, 200}, 2, true},
        {"TX802 into a short bank", {232, 300}, {233, 300, 4}, 2, false},
        {"DX voice past the bank", {215, 4096 + 6, 32}, {224, 300}, 32, true},
        {"DX voice into a short edit", {215, 4096 + 6, 32}, {224, 100}, 0, true},
        {"MODX edit too short", {9696, 20000, 1, 0, 20000}, {9663, 1000}, 0, true},
    };
    tvtest::AlertRecorder alerts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePtr from = MakeFile(c.from, 7), to = MakeFile(c.to);
        const std::vector<BYTE> before = Bytes(to.get());
        // The Yamaha table is asked only when the general one answers 0, so a result of 0 means
        // that both refused.
        const int done = c.toEdit ? BankToEditConvert(from.get(), to.get(), c.n) ||
                                        BankYamahaBankToEd(from.get(), to.get(), c.n)
                                  : BankFromEditConvert(from.get(), to.get(), c.n) ||
                                        BankYamahaBankFromEd(from.get(), to.get(), c.n);
        EXPECT_EQ(done, 0);
        // The whole body is compared, so a rule that writes a part before noticing the end would
        // fail here.
        EXPECT_EQ(Bytes(to.get()), before);
    }
    // The converters refuse silently; showing a message is left to BankFromEdit, as the next test
    // checks.
    EXPECT_TRUE(alerts.Alerts().empty());
}

TEST(ConvertDispatch, StoreRefusesWithTheUsersMessage)
{
    struct Case {
        const char* name;
        Shape edit, bank;
        // The slot asked for. In the row with 1 << 30, multiplying by the 64-byte slot size gives
        // 2^36, more than a 32-bit offset holds, so the number must be refused before any offset
        // is formed from it.
        int n;
        const char* message;
    } cases[] = {
        {"another company", {100, 64, 1, 0, 0, 64, 0, 0x41}, {100, 256, 4, 0, 64, 64}, 0,
         "Bank and Patch data are not from the same Company!"},
        {"no location", {100, 64, 1, 0, 0, 64}, {100, 256, 4, 0, 64, 64}, -1, kNoLocation},
        {"n at the patch count", {100, 64, 1, 0, 0, 64}, {100, 256, 4, 0, 64, 64}, 4, kNoLocation},
        {"n far past the bank", {100, 64, 1, 0, 0, 64}, {100, 256, 4, 0, 64, 64}, 1 << 30,
         kNoLocation},
        // Edit 9846 has no rule into bank 9843, and the Yamaha tables have none either.
        {"9846 into 9843", {9846, 200, 1, 0, 0, 118}, {9843, 2000, 8, 0, 0, 280}, 2, kSizes},
        {"no header", {0, 0}, {100, 256, 4, 0, 64, 64}, 0, kSizes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePtr edit = MakeFile(c.edit, 3), bank = MakeFile(c.bank);
        // A body size of 0 marks the row without a header. MakeFile still creates one, so it is
        // freed here.
        if (c.edit.body == 0)
            FreeChunk(edit->m_pShdr, edit->m_shdrLen);
        const std::vector<BYTE> before = Bytes(bank.get());
        // Created anew for each row, so the count below covers this store alone.
        tvtest::AlertRecorder alerts;
        EXPECT_FALSE(BankFromEdit(edit.get(), bank.get(), c.n));
        EXPECT_EQ(alerts.CountShowing(c.message), 1);
        EXPECT_EQ(Bytes(bank.get()), before);
        // A refused store also leaves the bank's own not-defined flag set; a successful one clears
        // it, as the next test shows.
        EXPECT_EQ(bank->m_pXtra->m_notDefined, 1);
    }
}

// Covers the two ways a store succeeds: a direct move when sizes and formats agree, and a
// conversion when they do not.
TEST(ConvertDispatch, StoreMovesEqualPatchesAndConvertsOthers)
{
    tvtest::AlertRecorder alerts;
    // Equal raw sizes and formats: the patch moves byte for byte, lead-ins honoured.
    FilePtr edit = MakeFile({100, 70, 1, 2, 0, 64, 4}, 1), bank = MakeFile({100, 300, 4, 8, 64, 64, 4});
    ASSERT_TRUE(BankFromEdit(edit.get(), bank.get(), 3));
    // The bank's patch 3 starts at 8 + 4 + 3 * 64 = 204 and runs to 268; the edit's patch starts
    // at 2 + 4 = 6 and runs to 70. Both are 64 bytes.
    EXPECT_EQ(std::vector<BYTE>(bank->m_pBody + 8 + 4 + 192, bank->m_pBody + 8 + 4 + 256),
              std::vector<BYTE>(edit->m_pBody + 6, edit->m_pBody + 70));
    EXPECT_TRUE(VTBankNotDefined::GetPatchDefined(bank.get(), 3));
    EXPECT_EQ(bank->m_pXtra->m_notDefined, 0);

    // A Yamaha voice of another raw size goes through the Yamaha tables.
    FilePtr voice = MakeFile({224, 170, 1, 6, 0, 155}), voices = MakeFile({215, 4096 + 6, 32, 6, 128, 4096});
    // Slot 31 is the last of 32: it starts at 6 + 31 * 128 = 3974 and ends exactly at the bank's
    // 4102 bytes.
    ASSERT_TRUE(BankFromEdit(voice.get(), voices.get(), 31));
    EXPECT_TRUE(VTBankNotDefined::GetPatchDefined(voices.get(), 31));
    EXPECT_TRUE(alerts.Alerts().empty());
}

// Until the bank editor installs its converters, the core converts nothing and asks nothing.
TEST(ConvertDispatch, CoreAnswersNeutrallyWithoutTheBankEditor)
{
    // The converters are installed for the whole process, so the change reaches past this test
    // until InstallBankServices() puts them back.
    SetBankConverters(nullptr);
    tvtest::AlertRecorder alerts;
    // A matching pair with equal sizes, so the refusal below cannot come from the files.
    FilePtr edit = MakeFile({100, 64, 1, 0, 0, 64}), bank = MakeFile({100, 256, 4, 0, 64, 64});
    VTBasics basics;
    EXPECT_FALSE(BankFromEdit(edit.get(), bank.get(), 0));
    EXPECT_FALSE(basics.BankToEditConvert(bank.get(), edit.get(), 0));
    EXPECT_FALSE(basics.BankYamahaBankToEd(bank.get(), edit.get(), 0));
    EXPECT_TRUE(alerts.Alerts().empty());
    // Must be reached whatever happened above, or later tests would convert nothing; the checks
    // before it are therefore EXPECT, which does not leave the test.
    InstallBankServices();
    // The ids differ on purpose: a pair with the same id answers 0 even with the converters
    // installed.
    FilePtr bank210 = MakeFile({210, 100}, 1), edit237 = MakeFile({237, 100});
    EXPECT_TRUE(basics.BankToEditConvert(bank210.get(), edit237.get(), 0));
}

}  // namespace

namespace {

// Where the Yamaha tables find patch n: the edit file holds what the layout function makes of
// the block at the expected bank offset.
TEST(ConvertDispatch, YamahaTablesFindPatchN)
{
    struct Case {
        const char* name;
        Shape bank, edit;
        int n;
        // Describe gaps in the bank: after each skipInterval logical bytes, skipSize bytes are
        // passed over. Zero for both means no gaps.
        WORD skipInterval, skipSize;
        // Offsets are from the start of the body and include any bytes in front of the first
        // patch: the DX voice behind a gap is at 9 * 128 + 10 + 6 = 1168.
        size_t bankAt, editAt, editBytes;
        // Produces the expected edit bytes from the bank block, independently of the table's own
        // way of finding that block.
        std::function<void(const BYTE* b, BYTE* e)> layout;
    } cases[] = {
        {"TX performance", {209, 600}, {208, 140}, 2, 0, 0, 2 * 76 + 16, 16, kTXPerformanceUnpacked,
         TXBankToPerformance},
        {"TX voice, variant from the bank", {238, 1200}, {0, 200}, 3, 0, 0, 3 * 128 + 6, 6, 156,
         [](const BYTE* b, BYTE* e) { TXBankToPatch(b, e, 2); }},
        // A 10-byte gap after every 1,024 logical bytes: patch 9 lies one gap further.
        {"DX voice past a skip", {215, 1400}, {224, 170}, 9, 1024, 10, 9 * 128 + 10 + 6, 6,
         kDXVoiceUnpacked, DXBankToPatch},
        {"DX supplement", {217, 300}, {216, 60}, 4, 0, 0, 4 * 35 + 6, 6, kDXExtrasUnpacked,
         DXIIBankToExtras},
        {"DX performance", {245, 400}, {244, 110}, 3, 0, 0, 3 * 64 + 6, 6, kDXPerformanceUnpacked,
         DXBankToPerformance},
        {"1760 into 224", {1760, 1400}, {224, 730}, 1, 0, 0, 655, 0, 728,
         [](const BYTE* b, BYTE* e) {
             // One 1760 patch is three blocks in a row: 128 bytes of voice, 35 of supplement and
             // 492 copied unchanged, 655 in all, which is why patch 1 starts at 655. In the edit
             // file they go to 6, 169 and 236.
             DXBankToPatch(b, e + 6);
             DXIIBankToExtras(b + 128, e + 169);
             std::memcpy(e + 236, b + 163, 492);
         }},
        {"TX802", {233, 600}, {232, 260}, 1, 0, 0, 181 + 16, 16, kTX802Unpacked,
         [](const BYTE* b, BYTE* e) {
             // Value initialisation makes every header field zero, so the layout function works
             // with no special settings.
             const Synth plain{};
             TX802BankToPerformance(&plain, b, kTX802Packed, e, kTX802Unpacked);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePtr bank = MakeFile(c.bank, 3), edit = MakeFile(c.edit), expected = MakeFile(c.edit);
        // The gap fields are set on the header directly, since the shape does not carry them.
        bank->m_pShdr->m_bankSkipInterval = c.skipInterval;
        bank->m_pShdr->m_bankSkipSize = c.skipSize;
        c.layout(bank->m_pBody + c.bankAt, expected->m_pBody + c.editAt);
        ASSERT_EQ(BankYamahaBankToEd(bank.get(), edit.get(), static_cast<short>(c.n)), 1);
        // Compares the whole file, so bytes written outside the expected block fail too.
        EXPECT_EQ(Bytes(edit.get()), Bytes(expected.get()));
        // Stored back into a cleared bank, the edit file lands in the same block.
        FilePtr empty = MakeFile(c.bank);
        // The empty bank needs the same gaps, or the way back would aim at another offset.
        empty->m_pShdr->m_bankSkipInterval = c.skipInterval;
        empty->m_pShdr->m_bankSkipSize = c.skipSize;
        if (c.edit.id == 0)
            continue;  // the way back needs the single patch's id
        ASSERT_EQ(BankYamahaBankFromEd(edit.get(), empty.get(), static_cast<short>(c.n)), 1);
        const BYTE* block = empty->m_pBody + c.bankAt;
        // Only looks for some data at the start of the block; the packed bytes are not compared
        // with the original bank.
        EXPECT_TRUE(std::any_of(block, block + kDXExtrasPacked, [](BYTE v) { return v != 0; }));
        const BYTE* start = empty->m_pBody;
        // Nothing may land before the block. If the gap were ignored, patch 9 would start 10 bytes
        // early and fail here.
        EXPECT_TRUE(std::all_of(start, block, [](BYTE v) { return v == 0; }));
        EXPECT_TRUE(VTBankNotDefined::GetPatchDefined(empty.get(), c.n));
    }
}

}  // namespace
