// MODX and Montage performances between a bank slot (the bare run of bulk messages) and the
// single-performance file (every message at its fixed place), with a hand-made default part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bank/Converters.h"
#include "core/DefinedPatches.h"
#include "core/VTBasics.h"
#include "tests/bank/helpers/ConvertFiles.h"
#include "tests/support/TempHome.h"

#include <sys/stat.h>

namespace {

using converttest::Bytes;
using converttest::FilePtr;
using converttest::MakeFile;

using Message = std::vector<BYTE>;

constexpr int kStride = 16000;
constexpr int kPartArea = kModxPartSize;

// A bulk message of `length` bytes in all at address high, middle, low; its data bytes carry
// `fill`.
Message Bulk(int length, BYTE high, BYTE middle, BYTE low = 0, BYTE fill = 0x11)
{
    const int count = length - 9;
    Message m(length, fill);
    const BYTE head[] = {0xF0, 0x43, 0x00, 0x7F, 0x1C, static_cast<BYTE>(count >> 7),
                         static_cast<BYTE>(count & 0x7F), 0x07, high, middle, low};
    std::memcpy(m.data(), head, sizeof head);
    m[length - 2] = 0;
    m[length - 1] = 0xF7;
    return m;
}

Message Frame(BYTE kind, BYTE high, BYTE low)
{
    Message m = Bulk(13, kind, high, low);
    m[11] = static_cast<BYTE>((128 - ((7 + kind + high + low) & 0x7F)) & 0x7F);
    return m;
}

void Append(Message& to, const Message& m) { to.insert(to.end(), m.begin(), m.end()); }

// Parts 0 and 1 in use; part 0 an element part (0x41), part 1 without sound blocks.
Message SlotWithTwoParts()
{
    Message slot = Frame(0x0E, 0x50, 0);
    Append(slot, Bulk(63, 0x30, 0x00));
    for (BYTE p = 0; p < 2; ++p) {
        Message common = Bulk(134, 0x31, p);
        common[33] = 1;  // in use
        Append(slot, common);
        Append(slot, Bulk(77, 0x31, static_cast<BYTE>(0x10 | p)));
    }
    Append(slot, Bulk(116, 0x41, 0x00));
    Append(slot, Bulk(83, 0x42, 0x70));
    Append(slot, Frame(0x0F, 0x50, 0));
    return slot;
}

// The default part: header, two part blocks of part 0, footer; byte 46 nonzero.
Message DefaultPart()
{
    Message part = Frame(0x0E, 0x52, 0);
    Message common = Bulk(134, 0x31, 0x00, 0, 0x22);
    Append(part, common);
    Append(part, Bulk(77, 0x31, 0x10, 0, 0x22));
    Append(part, Frame(0x0F, 0x52, 0));
    return part;
}

class ModxConvert : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = tvtest::MakeTempDir("modx");
        VTBasics basics;
        basics.SetInstrumentPath(const_cast<char*>(m_dir.c_str()));
    }
    void SetDefaultPart(const Message& part)
    {
        std::string folder = m_dir + "/Yamaha MODX";
        ::mkdir(folder.c_str(), 0700);
        tvtest::WriteFileBytes(folder + "/Init.AWM.MODX.syx",
                               std::string(part.begin(), part.end()));
    }
    FilePtr Bank(const Message& slot, int n = 0)
    {
        FilePtr bank = MakeFile({9696, 2 * kStride, 2, 0, kStride});
        bank->m_pShdr->m_request[0] = 0x50;
        if (!slot.empty())
            std::memcpy(bank->m_pBody + n * kStride, slot.data(), slot.size());
        return bank;
    }
    FilePtr Edit() { return MakeFile({9663, kModxEditSize}, 0x55); }

    std::string m_dir;
};

TEST_F(ModxConvert, EditHeaderAndFooter)
{
    FilePtr bank = Bank(SlotWithTwoParts()), edit = Edit();
    ASSERT_EQ(BankToEditConvert(bank.get(), edit.get(), 0), 1);
    const Message header = {0xF0, 0x43, 0x00, 0x7F, 0x1C, 0x00, 0x04,
                            0x07, 0x0E, 0x53, 0x00, 0x18, 0xF7};
    EXPECT_EQ(Message(edit->m_pBody, edit->m_pBody + 13), header);
    Message footer = header;
    footer[8] = 0x0F;
    footer[11] = 0x17;
    EXPECT_EQ(Message(edit->m_pBody + 3827, edit->m_pBody + 3840), footer);
}

TEST_F(ModxConvert, MissingPartsComeFromTheDefaultAndAreNotStoredBack)
{
    const Message part = DefaultPart();
    SetDefaultPart(part);
    FilePtr bank = Bank(SlotWithTwoParts()), edit = Edit();
    ASSERT_EQ(BankToEditConvert(bank.get(), edit.get(), 0), 1);
    const BYTE* e = edit->m_pBody;
    // Parts 0 and 1 from the slot, with their headers, in use.
    for (int p = 0; p < 2; ++p) {
        const BYTE* area = e + kModxPartBase + kPartArea * p;
        EXPECT_EQ(area[8], 0x0E) << p;
        EXPECT_EQ(area[10], p);
        EXPECT_EQ(area[13 + 9], p);
        EXPECT_EQ(area[46], 1) << p;
    }
    // Part 0's last element block is followed by its footer.
    EXPECT_EQ(e[kModxPartBase + 3212 + 8], 0x41);
    EXPECT_EQ(e[8140 + 7 * 83 + 83 + 8], 0x0F);
    const size_t length = part.size();
    for (int p = 2; p < kModxParts; ++p) {
        SCOPED_TRACE(p);
        const BYTE* area = e + kModxPartBase + kPartArea * p;
        EXPECT_EQ(area[10], p);
        EXPECT_EQ(area[length - 3], p);
        EXPECT_EQ(area[13 + 9], p);
        EXPECT_EQ(area[13 + 134 + 9], 0x10 | p);
        EXPECT_EQ(area[46], 0);
        EXPECT_EQ(Message(area + 24, area + 44), Message(20, 0));
        EXPECT_EQ(Message(area + length, area + kPartArea), Message(kPartArea - length, 0));
    }

    // Stored back: parts 0 and 1 only, in map order, framed by the slot's header and footer.
    FilePtr back = Bank(Message(), 1);
    ASSERT_EQ(BankFromEditConvert(edit.get(), back.get(), 1), 1);
    const BYTE* s = back->m_pBody + kStride;
    EXPECT_EQ(Message(s, s + 13), Frame(0x0E, 0x50, 1));
    EXPECT_EQ(s[13 + 6], 0x08);  // the common lead-in
    // Each part's blocks of entries 59-108 for parts 0 and 1, entries 109-124 for part 0 alone,
    // each with the model byte; nothing of the default parts (their data bytes are 0x22).
    const size_t first = 13 + 17 + 3814, end = first + 2 * 3199 + 1592;
    EXPECT_EQ(Message(s + first + 7, s + first + 10), Message({0x07, 0x31, 0x00}));
    EXPECT_EQ(Message(s + first + 134 + 7, s + first + 134 + 10), Message({0x07, 0x31, 0x01}));
    EXPECT_EQ(std::count(s, s + end, 0x22), 0);
    EXPECT_EQ(Message(s + end, s + end + 13), Frame(0x0F, 0x50, 1));
    EXPECT_TRUE(VTBankNotDefined::GetPatchDefined(back.get(), 1));
}

TEST_F(ModxConvert, AMontageBankGetsItsModelByte)
{
    FilePtr bank = Bank(SlotWithTwoParts()), edit = Edit();
    std::strcpy(bank->m_pXtra->m_instrumentName, "Yamaha Montage 8");
    ASSERT_EQ(BankToEditConvert(bank.get(), edit.get(), 0), 1);
    EXPECT_EQ(edit->m_pBody[7], 2);
    EXPECT_EQ(edit->m_pBody[13 + 7], 2);
    EXPECT_EQ(edit->m_pBody[4000 + 7], 2);
}

// Messages that would pass their part, the file or the slot are left out; the rest is laid out.
TEST_F(ModxConvert, MessagesPassingTheirPlaceAreSkipped)
{
    struct Case {
        const char* name;
        Message message;
        size_t at;   // where a placed copy would start (0: nowhere)
        bool placed;
    } cases[] = {
        {"last drum key of part 0", Bulk(60, 0x50, 72), 4000 + 3212 + 72 * 60, true},
        {"drum key past part 0", Bulk(60, 0x50, 80), 0, false},
        {"drum key of part 15 past the file", Bulk(60, 0x5F, 0x7F), 0, false},
        {"part block longer than its part", Bulk(5000, 0x38, 0x10), 0, false},
        {"common block over the footer", Bulk(200, 0x30, 0x67), 0, false},
        {"message past the slot", Bulk(kStride, 0x31, 0x00), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Message slot = Frame(0x0E, 0x50, 0);
        Append(slot, c.message);
        if (slot.size() > kStride)
            slot.resize(kStride);
        FilePtr bank = Bank(slot), edit = Edit();
        ASSERT_EQ(BankToEditConvert(bank.get(), edit.get(), 0), 1);
        Message cleared(kModxEditSize - 13, 0);
        std::memcpy(cleared.data() + 3827 - 13, edit->m_pBody + 3827, 13);
        if (c.placed) {
            EXPECT_EQ(Message(edit->m_pBody + c.at, edit->m_pBody + c.at + 7),
                      Message(c.message.begin(), c.message.begin() + 7));
            EXPECT_EQ(edit->m_pBody[c.at + c.message.size() + 8], 0x0F);
        } else {
            EXPECT_EQ(Message(edit->m_pBody + 13, edit->m_pBody + kModxEditSize), cleared);
        }
    }
}

TEST_F(ModxConvert, ADefaultPartLongerThanItsAreaIsCut)
{
    Message part = DefaultPart();
    part.resize(8000, 0x33);
    SetDefaultPart(part);
    FilePtr bank = Bank(Frame(0x0E, 0x50, 0)), edit = Edit();
    ASSERT_EQ(BankToEditConvert(bank.get(), edit.get(), 0), 1);
    for (int p = 0; p < kModxParts; ++p) {
        EXPECT_EQ(edit->m_pBody[kModxPartBase + kPartArea * p], 0xF0) << p;
        EXPECT_EQ(edit->m_pBody[kModxPartBase + kPartArea * p + 10], p);
    }
}

TEST_F(ModxConvert, ASlotTooSmallForThePerformanceIsLeftAlone)
{
    FilePtr bank = Bank(SlotWithTwoParts()), edit = Edit();
    ASSERT_EQ(BankToEditConvert(bank.get(), edit.get(), 0), 1);
    FilePtr small = MakeFile({9696, 2 * 8000, 2, 0, 8000});
    const std::vector<BYTE> before = Bytes(small.get());
    EXPECT_EQ(BankFromEditConvert(edit.get(), small.get(), 1), 0);
    EXPECT_EQ(Bytes(small.get()), before);
}

}  // namespace
