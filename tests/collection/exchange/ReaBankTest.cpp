// The Reaper, ACID and Jammer lists over banks cut from each data file.
#include <gtest/gtest.h>

#include "collection/exchange/Exchange.h"
#include "helpers/ExchangeParts.h"

using namespace extest;

namespace {

// Runs the list writers over small banks and checks the text they leave in a fresh temporary
// folder. A test builds its banks with MakeBank and hands the writer either one bank or the head
// of a Chain, with null for the other. The writer has to return 1 before its file is read back and
// searched for exact lines. A bank passed alone is freed by the test, while banks in a Chain are
// freed by the Chain.
class ReaBankLists : public ::testing::Test {
protected:
    void SetUp() override { folder = tvtest::MakeTempDir("reabank"); }
    std::string Read(const char* name) const { return tvtest::ReadFileBytes(folder + "/" + name); }

    std::string folder;
    TestBasics basics;
};

TEST_F(ReaBankLists, HeadsNameTheMsbFirst)
{
    // The method decides which select numbers reach the head: method 1 prints both, method 0
    // prints -1 -1 even though 3 and 3 are set, and method 2 is given an LSB of -1, which is
    // printed as it is.
    const struct {
        BankSpec spec;
        const char* head;
    } cases[] = {
        {{.patches = 2, .method = 1, .msb = 0, .lsb = 5}, "Bank 0 5 Demo Synth Bank\n\n"},
        {{.patches = 2, .method = 0, .msb = 3, .lsb = 3}, "Bank -1 -1 Demo Synth Bank\n\n"},
        {{.patches = 2, .method = 2, .msb = 7, .lsb = -1}, "Bank 7 -1 Demo Synth Bank\n\n"},
    };
    for (const auto& c : cases) {
        DataFile* bank = MakeBank(c.spec);
        ASSERT_EQ(DiskMidiReaperBankNames(basics, folder.c_str(), "x.ReaBank", bank, nullptr), 1);
        const std::string text = Read("x.ReaBank");
        EXPECT_EQ(text.substr(0, std::string(c.head).size()), c.head);
        // A line holds the program, the patch number counted from 1, and the name, so patch 1
        // gives "1 2".
        EXPECT_TRUE(Contains(text, "1 2 Patch 1\n"));
        FreeDataFile(bank);
    }
}

TEST_F(ReaBankLists, BanksHoldAtMost128ProgramsByTheStep)
{
    // 256 patches at 128 a bank make two lists, with LSB 0 and 1 and the list's index after the
    // name.
    DataFile* big = MakeBank({.patches = 256, .stride = 200, .method = 1, .msb = 0, .lsb = 0,
                              .names = {"A very long name"}});
    DataFile* stepped = MakeBank({.patches = 128, .method = 1, .msb = 0, .lsb = 9, .step = 2});
    Chain chain({big, stepped});
    ASSERT_EQ(DiskMidiReaperBankNames(basics, folder.c_str(), "x.ReaBank", nullptr, chain.Head()), 1);
    const std::string text = Read("x.ReaBank");
    EXPECT_TRUE(Contains(text, "Bank 0 0 Demo Synth Bank 0\n"));
    EXPECT_TRUE(Contains(text, "Bank 0 1 Demo Synth Bank 1\n"));
    EXPECT_TRUE(Contains(text, "0 1 A very lon\n")) << "names in the name part keep 10 characters";
    // Step 2: 64 programs a bank, the second bank from patch 64.
    EXPECT_TRUE(Contains(text, "Bank 0 9 Demo Synth Bank\n"));
    EXPECT_TRUE(Contains(text, "Bank 0 10 Demo Synth Bank\n"));
    // Patch 63 at step 2 is program 63 * 2 = 126, the last one that fits below 128.
    EXPECT_TRUE(Contains(text, "126 64 Patch 63\n"));
}

TEST_F(ReaBankLists, AcidValuesCombineSelectAndProgram)
{
    DataFile* none = MakeBank({.patches = 8, .method = 0, .instrument = "A&B Synth"});
    // The select value is 1 * 128 + 2 = 130, and patch 1 then gets 130 * 128 + 1 = 16641.
    DataFile* selected = MakeBank({.patches = 2, .method = 1, .msb = 1, .lsb = 2});
    Chain chain({none, selected});
    ASSERT_EQ(DiskMidiAcidBankNames(basics, folder.c_str(), "x.patchMap.xml", nullptr, chain.Head()), 1);
    const std::string text = Read("x.patchMap.xml");
    EXPECT_TRUE(Contains(text, "devicename=\"A&#x026;B Synth\""));
    // The count covers the whole chain: 8 + 2.
    EXPECT_TRUE(Contains(text, "patches=\"10\""));
    EXPECT_TRUE(Contains(text, "<patch name=\"Patch 7\">\n\t<value>7</value>\n\t<group>0</group>"));
    EXPECT_TRUE(Contains(text, "<value>16641</value>\n\t<group>1</group>"));
    EXPECT_TRUE(Contains(text, "<group name = \"A&#x026;B Synth Bank\"><index>0</index></group>"));
    // Joining stderr to the pipe lets the read below see a complaint from xmllint, or from the
    // shell if the tool cannot be run.
    FILE* lint = popen(("xmllint --noout --nonet '" + folder + "/x.patchMap.xml' 2>&1").c_str(), "r");
    ASSERT_NE(lint, nullptr);
    char line[300] = {};
    EXPECT_EQ(std::fgets(line, sizeof line, lint), nullptr) << line;
    EXPECT_EQ(pclose(lint), 0);
}

TEST_F(ReaBankLists, JammerTypesFollowTheFirstDecidingMethod)
{
    // The second head number is 0, 4 or 1 for methods 1, 0 and 2. With a select the line starts
    // with 1 * 128 + 3 = 131, and without one it starts with 0.
    const struct {
        BYTE method;
        const char* head;
        const char* line;
    } cases[] = {
        {1, "Demo Synth,0,0\n\n", "131,0,0,0,1 Patch 0\n"},
        {0, "Demo Synth,4,0\n\n", "0,0,0,0,1 Patch 0\n"},
        {2, "Demo Synth,1,0\n\n", "131,0,0,0,1 Patch 0\n"},
    };
    for (const auto& c : cases) {
        DataFile* bank = MakeBank({.patches = 2, .method = c.method, .msb = 1, .lsb = 3});
        ASSERT_EQ(DiskMidiJammerBankNames(basics, folder.c_str(), "x.dev", bank, nullptr), 1);
        const std::string text = Read("x.dev");
        EXPECT_EQ(text.substr(0, std::string(c.head).size()), c.head) << int(c.method);
        EXPECT_TRUE(Contains(text, c.line)) << int(c.method) << "\n" << text;
        FreeDataFile(bank);
    }
}

}  // namespace
