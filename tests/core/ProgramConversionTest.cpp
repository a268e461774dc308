// Kronos/Nautilus conversion: program ranges, name checks, bank-by-bank copies, set lists and the
// raw combination block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/DefinedPatches.h"
#include "core/codec/ProgramConversion.h"
#include "core/codec/StorageFormats.h"
#include "helpers/CoreFixtures.h"
#include "hostshim/MsgBox.h"

using coretest::FilePtr;
using coretest::MakeBank;

namespace {

using Bytes = std::vector<BYTE>;

// Clears the whole field before the copy, so no tail of a longer earlier name stays behind the
// terminator. The copy itself has no length check: the name and its zero must fit in m_dataType.
void SetDataType(DataFile* file, const char* name)
{
    std::memset(file->m_pShdr->m_dataType, 0, sizeof(file->m_pShdr->m_dataType));
    std::strcpy(file->m_pShdr->m_dataType, name);
}

// Joins the body, the complete Synth header and the defined-patch map into one byte string.
// Comparing the strings taken before and after a refused conversion then shows a change in any of
// the three.
Bytes Snapshot(const DataFile* file)
{
    Bytes all(file->m_pBody, file->m_pBody + file->m_bodyLen);
    const BYTE* header = reinterpret_cast<const BYTE*>(file->m_pShdr);
    all.insert(all.end(), header, header + sizeof(Synth));
    all.insert(all.end(), file->m_pBdef, file->m_pBdef + file->m_bdefLen);
    return all;
}

// Counts the alerts shown while it lives, and answers them with OK.
class AlertCatcher {
public:
    // The hook receives this object as its context, so the catcher must stay at one address while
    // it lives. The destructor sets the hook to null and does not bring back an earlier one, so
    // two catchers must not be nested.
    AlertCatcher() { HsSetAlertHook(&AlertCatcher::Answer, this); }
    ~AlertCatcher() { HsSetAlertHook(nullptr, nullptr); }
    int Count() const { return m_count; }
    const std::string& Caption() const { return m_caption; }
    const std::string& Text() const { return m_text; }

private:
    // Static because the hook takes a plain function; the object comes back through the context
    // pointer. Caption and text are overwritten by each alert, so they describe the last one and
    // only the count covers them all.
    static int Answer(const HsAlert& alert, void* context)
    {
        auto* self = static_cast<AlertCatcher*>(context);
        ++self->m_count;
        self->m_caption = alert.caption;
        self->m_text = alert.text;
        return 0;
    }
    int m_count = 0;
    std::string m_caption;
    std::string m_text;
};

// Both cases put the same bytes in the source and differ only in the mode byte at 2552. Offset
// 1291 keeps its place, while 2552, 3000 and 4000 are looked for six bytes further on, at 2558,
// 3006 and 4006.
TEST(DataFileKronosConversion, ProgramMovesTheLongRangeWhenItsModeIsThree)
{
    struct Case {
        BYTE mode;
        // Expected destination byte for source offset 4000: 0x44 when 0x0B & 7 gives 3, and an
        // untouched zero when 0x0A & 7 gives 2.
        BYTE at4006;
    } cases[] = {{0x0B, 0x44}, {0x0A, 0x00}};  // low three bits 3 and 2
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FilePtr src = MakeBank(9902, 1, 5000, false);
        FilePtr dst = MakeBank(5825, 1, 5000, false);
        SetDataType(src.get(), "EXi");
        BYTE* s = src->m_pBody;
        s[1291] = 0x12;
        s[1292] = 0x13;  // between the ranges: not moved
        s[2552] = c.mode;
        s[3000] = 0x33;  // in both ranges
        s[4000] = 0x44;  // only in the long one
        ASSERT_TRUE(ConvertKronosNautilusPatchToBank(src.get(), dst.get(), 0));
        const BYTE* d = dst->m_pBody;
        EXPECT_EQ(d[1291], 0x12);
        // 1292 would be the next byte after the first range, so a copy that runs one too far puts
        // 0x13 here.
        EXPECT_EQ(d[1292], 0x00);
        EXPECT_EQ(d[2558], c.mode);
        EXPECT_EQ(d[3006], 0x33);
        EXPECT_EQ(d[4006], c.at4006);
        EXPECT_STREQ(dst->m_pShdr->m_dataType, "EXi");  // a name copy
    }
}

// Takes one bank through three states in order: a name that differs, a name that differs only in
// case, and a bank with no defined patches. The first must leave the bank as it was, because the
// later steps go on with it.
TEST(DataFileKronosConversion, ProgramIntoABankChecksTheDataTypeName)
{
    AlertCatcher alerts;
    FilePtr src = MakeBank(9902, 1, 5000, false);
    FilePtr bank = MakeBank(5830, 4, 5000, true);
    SetDataType(src.get(), "EXi");
    SetDataType(bank.get(), "HD-1");
    src->m_pBody[100] = 0x55;

    // The bank holds defined patches under another name: refused, nothing changes.
    Bytes before = Snapshot(bank.get());
    EXPECT_FALSE(ConvertKronosNautilusPatchToBank(src.get(), bank.get(), 2));
    EXPECT_EQ(Snapshot(bank.get()), before);
    // A single program refused by a bank stays silent; the message belongs to the copy from bank
    // to bank.
    EXPECT_EQ(alerts.Count(), 0);

    // The same name in other letter case passes.
    SetDataType(src.get(), "hd-1");
    EXPECT_TRUE(ConvertKronosNautilusPatchToBank(src.get(), bank.get(), 1));
    // Patch n begins at n * 5000, so marker byte 100 of patch 1 is at 5100.
    EXPECT_EQ(bank->m_pBody[5000 + 100], 0x55);

    // A bank with nothing defined takes the source's name.
    SetDataType(src.get(), "EXi");
    // A set bit means "not defined", so 0xFF throughout empties the bank without touching its
    // patch data. Storing patch 2 then clears bit 2, which turns 0xFF into 0xFB.
    std::memset(bank->m_pBdef, 0xFF, bank->m_bdefLen);
    EXPECT_TRUE(ConvertKronosNautilusPatchToBank(src.get(), bank.get(), 2));
    EXPECT_STREQ(bank->m_pShdr->m_dataType, "EXi");
    EXPECT_EQ(bank->m_pBody[2 * 5000 + 100], 0x55);
    EXPECT_EQ(bank->m_pBdef[0], 0xFB);  // only patch 2 became defined
}

// Both banks use the same patch length, so byte 100 of patch p is at p * 4960 + 100 on either
// side.
constexpr DWORD kProgramStride = 4960;

// One call, given patch number 0, has to carry over patch 5 as well, while patch 6 shows that an
// undefined source patch leaves both the data and the defined bit of the destination alone.
TEST(DataFileKronosConversion, BankToBankConvertsOnlyDefinedPatches)
{
    FilePtr src = MakeBank(5826, 128, kProgramStride, true);
    FilePtr dst = MakeBank(9903, 128, kProgramStride, true);
    // The second id of a source bank is set to the id that single programs of that side carry in
    // the tests above: 5825 here, and 9902 for bank 9903 below.
    src->m_pShdr->m_secondId = 5825;
    SetDataType(src.get(), "HD-1");
    SetDataType(dst.get(), "HD-1");
    std::memset(src->m_pBdef, 0xFF, src->m_bdefLen);
    // 0xDE is 1101 1110 in binary: bits 0 and 5 are clear, and clear means defined.
    src->m_pBdef[0] = 0xDE;  // patches 0 and 5 defined
    // Patch 6 gets a marker too, 0x16, although it is undefined. If it were copied, it would
    // replace the 0x66 in the destination.
    for (int p : {0, 5, 6})
        src->m_pBody[p * kProgramStride + 100] = static_cast<BYTE>(0x10 + p);
    dst->m_pBody[6 * kProgramStride + 100] = 0x66;
    // Has to be undefined before the call, otherwise the check of its bit below could not tell a
    // patch left alone from one marked as defined by mistake.
    VTBankNotDefined::SetPatchDefined(dst.get(), 6, false);

    ASSERT_TRUE(ConvertKronosNautilusPatchToBank(src.get(), dst.get(), 0));
    EXPECT_EQ(dst->m_pBody[100], 0x10);
    EXPECT_EQ(dst->m_pBody[5 * kProgramStride + 100], 0x15);
    EXPECT_EQ(dst->m_pBody[6 * kProgramStride + 100], 0x66);
    EXPECT_FALSE(VTBankNotDefined::GetPatchDefined(dst.get(), 6));
    EXPECT_EQ(src->m_pShdr->m_instrumentId, 5826);  // the source keeps its id
}

// Two banks with different type names are refused like a single program, but here the user is
// told, with exactly one alert.
TEST(DataFileKronosConversion, BankToBankNameMismatchShowsTheMessage)
{
    AlertCatcher alerts;
    FilePtr src = MakeBank(9903, 4, kProgramStride, true);
    FilePtr dst = MakeBank(5843, 4, kProgramStride, true);
    src->m_pShdr->m_secondId = 9902;
    SetDataType(src.get(), "EXi");
    SetDataType(dst.get(), "HD-1");
    Bytes before = Snapshot(dst.get());
    EXPECT_FALSE(ConvertKronosNautilusPatchToBank(src.get(), dst.get(), 0));
    EXPECT_EQ(Snapshot(dst.get()), before);
    // Stops the test when no alert came, since caption and text would then be empty and their
    // comparisons would only add noise.
    ASSERT_EQ(alerts.Count(), 1);
    EXPECT_EQ(alerts.Caption(), "Kronos/Nautilus copy error");
    EXPECT_EQ(alerts.Text(),
              "When copying from Bank to Bank, both banks\nmust be either HD-1 or EXi.\n\n"
              "Cancelling operation...");
}

// Set-list sizes: 24 bytes, 128 slots and 16 bytes.
constexpr DWORD kKronosSetList = 24 + 128 * 543 + 16;
// One byte less per slot makes this 69416 bytes against 69544, a difference of 128.
constexpr DWORD kNautilusSetList = 24 + 128 * 542 + 16;

// Slot n starts at 24 + n * 543 in the source and at 24 + n * 542 in the destination. The markers
// sit on both sides of the dropped byte, at the border between slots 0 and 1, and at both ends of
// the 16 closing bytes, where an error in the running offset would show.
TEST(DataFileKronosConversion, SetListDropsOneByteOfEachKronosSlot)
{
    FilePtr src = MakeBank(9885, 1, kKronosSetList, false);
    FilePtr dst = MakeBank(5279, 4, kNautilusSetList, true);
    // Marks all four set lists as undefined, so that the bit cleared for number 3 can only come
    // from the conversion.
    std::memset(dst->m_pBdef, 0xFF, dst->m_bdefLen);
    BYTE* s = src->m_pBody;
    s[24] = 1;
    s[24 + 29] = 2;
    s[24 + 30] = 0x77;  // dropped
    s[24 + 31] = 3;
    s[24 + 542] = 4;  // last byte of slot 0
    s[24 + 543] = 5;  // first byte of slot 1
    s[24 + 128 * 543] = 6;
    s[kKronosSetList - 1] = 7;
    ASSERT_TRUE(ConvertKronosNautilusPatchToBank(src.get(), dst.get(), 3));
    const BYTE* d = dst->m_pBody + 3 * kNautilusSetList;
    EXPECT_EQ(d[24], 1);
    EXPECT_EQ(d[24 + 29], 2);
    EXPECT_EQ(d[24 + 30], 3);
    EXPECT_EQ(d[24 + 541], 4);
    EXPECT_EQ(d[24 + 542], 5);
    // After 128 slots the closing bytes have moved down by 128, one for each dropped byte.
    EXPECT_EQ(d[24 + 128 * 542], 6);
    EXPECT_EQ(d[kNautilusSetList - 1], 7);
    EXPECT_TRUE(VTBankNotDefined::GetPatchDefined(dst.get(), 3));
    EXPECT_EQ(dst->m_pBdef[0], 0xF7);
}

// In this direction the source has nothing to put into byte 30 of a slot. Bytes up to 29 keep
// their place in slot 0, and source byte 30 goes to 31.
TEST(DataFileKronosConversion, SetListBackLeavesTheExtraKronosByte)
{
    FilePtr src = MakeBank(5281, 1, kNautilusSetList, false);
    FilePtr dst = MakeBank(9885, 1, kKronosSetList, false);
    src->m_pBody[24 + 29] = 2;
    src->m_pBody[24 + 30] = 3;
    // A value other than zero, so that a byte left alone can be told from one that was cleared.
    dst->m_pBody[24 + 30] = 0x55;
    ASSERT_TRUE(ConvertKronosNautilusPatchToBank(src.get(), dst.get(), 0));
    EXPECT_EQ(dst->m_pBody[24 + 29], 2);
    EXPECT_EQ(dst->m_pBody[24 + 30], 0x55);
    EXPECT_EQ(dst->m_pBody[24 + 31], 3);
}

// Source bytes 2620 and 5639, the last one, arrive 2170 further on, at logical 4790 and 7809. The
// destination is packed: 7810 bytes make 1115 full groups of 7, taking 8920 bytes, and the
// remaining 5 take 6 more.
TEST(DataFileKronosConversion, CombinationMovesThroughEachSidesStorageFormat)
{
    FilePtr src = MakeBank(9887, 1, 5640, false);
    FilePtr dst = MakeBank(5035, 1, 9000, false);
    dst->m_pShdr->m_storageFormat = 2;  // 7 in 8: 7810 logical bytes need 8926 data bytes
    src->m_pBody[2620] = 0xC3;
    src->m_pBody[5639] = 0x81;
    ASSERT_TRUE(ConvertKronosNautilusPatchToBank(src.get(), dst.get(), 0));
    // Read back through the codec because the packed position differs from the logical one. Both
    // markers have their top bit set, so a packing that loses that bit fails here.
    EXPECT_EQ(GetByteM1(dst->m_pBody, 9000, 4790), 0xC3);
    EXPECT_EQ(GetByteM1(dst->m_pBody, 9000, 7809), 0x81);
}

// The raw block is 6016 bytes long and starts at 6473 in the source and at 8951 in the
// destination. Its first and last bytes are marked, and 2620 shows that the converted part still
// arrives at 4790.
TEST(DataFileKronosConversion, CombinationCarriesTheRawBlock)
{
    FilePtr src = MakeBank(9934, 1, 6473 + 6016, false);
    FilePtr dst = MakeBank(5050, 1, 8951 + 6016, false);
    src->m_pBody[6473] = 0x21;
    src->m_pBody[6473 + 6015] = 0x22;
    src->m_pBody[2620] = 0x23;
    ASSERT_TRUE(ConvertKronosNautilusPatchToBank(src.get(), dst.get(), 0));
    EXPECT_EQ(dst->m_pBody[8951], 0x21);
    EXPECT_EQ(dst->m_pBody[8951 + 6015], 0x22);
    EXPECT_EQ(dst->m_pBody[4790], 0x23);

    // A destination too short for the block is refused untouched.
    FilePtr small = MakeBank(5050, 1, 8951 + 6015, false);
    // The body is one byte short of 8951 + 6016, so the length has to be checked before the first
    // byte is written, not when the block is reached.
    Bytes before = Snapshot(small.get());
    EXPECT_FALSE(ConvertKronosNautilusPatchToBank(src.get(), small.get(), 0));
    EXPECT_EQ(Snapshot(small.get()), before);
}

// Covers equal ids, pairs that stay on one side, and near misses such as 9934 to 5049, where 9934
// to 5050 is converted above. The source byte 9 would show up in the zeroed destination if
// anything were copied.
TEST(DataFileKronosConversion, OtherPairsConvertNothing)
{
    struct Pair {
        int from, to;
    } pairs[] = {{9902, 9902}, {5825, 5825}, {9885, 9886}, {9934, 5049},
                 {5050, 9887}, {5036, 9887}, {1, 2}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(testing::Message() << p.from << " -> " << p.to);
        FilePtr src = MakeBank(p.from, 1, 64, false);
        FilePtr dst = MakeBank(p.to, 1, 64, false);
        src->m_pBody[0] = 9;
        EXPECT_FALSE(ConvertKronosNautilusPatchToBank(src.get(), dst.get(), 0));
        EXPECT_EQ(dst->m_pBody[0], 0);
    }
    FilePtr src = MakeBank(9902, 1, 64, false);
    // A null file on either side is answered with false and is not dereferenced.
    EXPECT_FALSE(ConvertKronosNautilusPatchToBank(src.get(), nullptr, 0));
    EXPECT_FALSE(ConvertKronosNautilusPatchToBank(nullptr, src.get(), 0));
}

}  // namespace
