// Instrument definitions: a new file, and the update in place of the user's MASTER.INS.
#include <gtest/gtest.h>

#include "collection/exchange/BankSelectNames.h"
#include "collection/exchange/Exchange.h"
#include "collection/exchange/MasterIns.h"
#include "helpers/ExchangeParts.h"

using namespace extest;

namespace {

// At 302 characters this line would not fit a 256-byte line buffer, so a reader that cuts lines
// would break it. It closes the user's file, and the update must carry it over whole.
const std::string kLongLine = "; " + std::string(300, 'x');

// A user's file: blocks and definitions of their own, a long line, Windows line breaks.
std::string UserMasterIns()
{
    // Three dotted headings in a fixed order split the file: patch names, note names, instrument
    // definitions. [General MIDI] stands under two of them, once as a list of names and once as a
    // definition that refers to that list, so a section name alone does not tell where an entry
    // belongs.
    const char* lines[] = {
        "; --------------------------------------------------------",
        "",
        ".Patch Names",
        "",
        "[General MIDI]",
        "0=Acoustic Grand Piano",
        "",
        "; --------------------------------------------------------",
        "",
        ".Note Names",
        "",
        "; --------------------------------------------------------",
        "",
        ".Instrument Definitions",
        "",
        "[General MIDI]",
        "Patch[*]=General MIDI",
        "",
    };
    std::string text;
    // The entries carry no line break of their own; CR LF is added here, so an empty entry becomes
    // a blank Windows line.
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text + kLongLine + "\r\n";
}

// Each test gets a new fixture object and a new folder, so a MASTER.INS written by one test is not
// seen by the next.
class CakewalkIns : public ::testing::Test {
protected:
    void SetUp() override { folder = tvtest::MakeTempDir("ins"); }
    std::string Read(const char* name) const { return tvtest::ReadFileBytes(folder + "/" + name); }

    std::string folder;
    TestBasics basics;
};

TEST_F(CakewalkIns, ANewFileNumbersBanksByTheMethod)
{
    // All cases use MSB 1 and LSB 3. Method 1 combines them, 1 * 128 + 3 = 131; method 2 takes the
    // MSB, 1; method 3 takes the LSB, 3. The BankSelMethod written is the method less one. Method
    // 0 selects no bank: the patch line gets * and the key is left out, which the null selMethod
    // stands for.
    const struct {
        BYTE method;
        const char* selMethod;
        const char* patchLine;
    } cases[] = {
        {1, "BankSelMethod=0\n", "Patch[131]=Bank A - Demo Synth Bank\n"},
        {2, "BankSelMethod=1\n", "Patch[1]=Bank A - Demo Synth Bank\n"},
        {3, "BankSelMethod=2\n", "Patch[3]=Bank A - Demo Synth Bank\n"},
        {0, nullptr, "Patch[*]=Bank A - Demo Synth Bank\n"},
    };
    for (const auto& c : cases) {
        DataFile* bank = MakeBank({.patches = 2, .method = c.method, .msb = 1, .lsb = 3,
                                   .names = {"Piano", "Organ"}});
        // Each pass writes the same new.ins, so a file that grew instead of being replaced would
        // still hold BankSelMethod in the last pass. The title "Bank A, Vol 2" appears in the
        // headings as "Bank A", cut at the comma.
        ASSERT_EQ(DiskMidiCakewalkV3(basics, folder.c_str(), "new.ins", bank, "Bank A, Vol 2",
                                     nullptr, false),
                  1);
        const std::string text = Read("new.ins");
        // The key counts patches from 0 and the label from 1, hence "0= 1. Piano". A blank line
        // closes the list.
        EXPECT_TRUE(Contains(text, "[Bank A - Demo Synth Bank]\n0= 1. Piano\n1= 2. Organ\n\n"));
        EXPECT_TRUE(Contains(text, "[Demo Synth - Bank A]\n")) << int(c.method);
        if (c.selMethod != nullptr)
            EXPECT_TRUE(Contains(text, c.selMethod)) << int(c.method);
        else
            EXPECT_FALSE(Contains(text, "BankSelMethod"));
        EXPECT_TRUE(Contains(text, c.patchLine)) << int(c.method);
        FreeDataFile(bank);
    }
}

TEST_F(CakewalkIns, AnUpdateKeepsTheUsersFileAndRepeatsExactly)
{
    tvtest::WriteFileBytes(folder + "/MASTER.INS", UserMasterIns());
    DataFile* bank = MakeBank({.patches = 2, .method = 2, .msb = 5, .lsb = 0, .names = {"Piano", "Organ"}});
    ASSERT_EQ(DiskMidiCakewalkV3(basics, folder.c_str(), "MASTER.INS", bank, "Mine", nullptr, false), 1);
    // Kept as the reference for the second export below.
    const std::string once = Read("MASTER.INS");
    EXPECT_TRUE(Contains(once, "[General MIDI]\r\n0=Acoustic Grand Piano\r\n"));
    EXPECT_TRUE(Contains(once, "Patch[*]=General MIDI\r\n"));
    EXPECT_TRUE(Contains(once, kLongLine + "\r\n"));
    EXPECT_TRUE(Contains(once, "[Mine - Demo Synth Bank]\r\n0= 1. Piano\r\n"));
    // Method 2 numbers the bank by its MSB, as a new file does.
    EXPECT_TRUE(Contains(once, "[Demo Synth - Mine]\r\nBankSelMethod=1\r\nPatch[5]=Mine - Demo Synth Bank\r\n"));
    // With CR LF a blank line reads "\n\r\n", so two LF side by side mean that a blank line was
    // added with a bare LF.
    EXPECT_FALSE(Contains(once, "\n\n")) << "every line break stays CR LF";

    // Exporting the same bank again must replace its own sections; a second copy of them would
    // make the file differ from the first result.
    ASSERT_EQ(DiskMidiCakewalkV3(basics, folder.c_str(), "MASTER.INS", bank, "Mine", nullptr, false), 1);
    EXPECT_EQ(Read("MASTER.INS"), once);
    FreeDataFile(bank);
}

TEST_F(CakewalkIns, TheNameServerFormsCarryTheMakersTag)
{
    tvtest::WriteFileBytes(folder + "/names.ins", UserMasterIns());
    // MSB 0 and LSB 1 under method 1 give 0 * 128 + 1 = 1 in the patch line. With an empty title
    // the list is headed by the bank's name alone, without the "title - " part.
    DataFile* bank = MakeBank({.patches = 2, .method = 1, .msb = 0, .lsb = 1});
    ASSERT_EQ(DiskMidiCakewalkV3(basics, folder.c_str(), "names.ins", bank, "", nullptr, true), 1);
    const std::string text = Read("names.ins");
    EXPECT_TRUE(Contains(text, "[Demo Synth Bank (KL)]\r\n"));
    EXPECT_TRUE(Contains(text, "[Demo Synth (KL)]\r\nBankSelMethod=0\r\nPatch[1]=Demo Synth Bank (KL)\r\n"));
    FreeDataFile(bank);
}

TEST_F(CakewalkIns, AFileWithoutPatchNamesIsLeftAsItWas)
{
    // There is no .Patch Names heading to insert under, so the export returns 0 and must leave the
    // bytes untouched.
    const std::string original = "; just a comment\n[Mine]\n0=x\n";
    tvtest::WriteFileBytes(folder + "/master.ins", original);
    DataFile* bank = MakeBank({});
    EXPECT_EQ(DiskMidiCakewalkV3(basics, folder.c_str(), "master.ins", bank, "T", nullptr, false), 0);
    EXPECT_EQ(Read("master.ins"), original);
    FreeDataFile(bank);
}

TEST_F(CakewalkIns, AnyLineLengthReadsBackWhole)
{
    TestBasics none;
    BankSelectNames list(&none);
    MasterIns ins(list, "T", false);
    // The last line has no line break. Loading still counts it as a third line, and Text() ends
    // each line with a break, so the result is the input plus one "\n".
    const std::string text = "a\n" + std::string(5000, 'y') + "\nb";
    ins.LoadText(text);
    ASSERT_EQ(ins.Lines().size(), 3u);
    EXPECT_EQ(ins.Lines()[1].size(), 5000u);
    EXPECT_EQ(ins.Text(), text + "\n");
}

}  // namespace
