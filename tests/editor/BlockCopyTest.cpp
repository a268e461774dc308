// Blocks of a patch: which take part and which fit together, the edge bits of a write, the
// clipboard, copy and swap, and snippets in the data INI file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "DocFixture.h"
#include "editor/VTBlockCopy.h"
#include "hostshim/Profile.h"

namespace {

struct BlockFixture : tvtest::DocFixture {
    BlockFixture()
    {
        const char* tmp = std::getenv("TMPDIR");
        // The file is named after the running test, so tests running side by side do not share
        // one. A second fixture inside the same test does use the same file, and constructing it
        // deletes what the first one wrote.
        ini = std::string(tmp ? tmp : "/tmp") + "/BlockCopyTest-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
        std::remove(ini.c_str());
        GetProfileManager()->FlushProfile(ini.c_str());
        std::snprintf(doc.m_dataIniPath, EdPathText::kSize, "%s", ini.c_str());
        // Plays the name dialog: an empty newName stands for Cancel. The answers capture this, so
        // a fixture must not be copied or moved once built.
        ask.askName = [this](CString& name) {
            ++nameAsked;
            name = newName.c_str();
            return !newName.empty();
        };
        ask.askReplace = [this](const char*) { return replace; };
    }
    ~BlockFixture()
    {
        GetProfileManager()->FlushProfile(ini.c_str());
        std::remove(ini.c_str());
    }

    // A block of the template over `count` units from `offset`; the template owns it.
    VTBlock& Add(const char* name, int offset, int count, const char* group = "")
    {
        // Blocks are numbered in the order they are added, and the menu commands carry that
        // number, so the order of the Add calls in a test matters.
        auto* block = new VTBlock{};
        std::snprintf(block->m_name, sizeof block->m_name, "%s", name);
        std::snprintf(block->m_resourceName, sizeof block->m_resourceName, "%s", group);
        block->m_startOffset = offset;
        block->m_length = count;
        doc.m_blocks.push_back(block);
        return *block;
    }
    BYTE* patch() { return data.patch(); }
    std::string Ini(const char* section, const char* key)
    {
        // The default is empty, so a key that is missing and a key without text look the same to
        // the tests.
        char out[1024] = {};
        GetPrivateProfileString(section, key, "", out, sizeof out, ini.c_str());
        return out;
    }
    void Write(const char* text)
    {
        // The text goes around the profile functions, so the path is flushed on both sides of the
        // write. The stream is a temporary and is closed at the end of its own statement, before
        // the second flush.
        GetProfileManager()->FlushProfile(ini.c_str());
        std::ofstream(ini, std::ios::trunc) << text;
        GetProfileManager()->FlushProfile(ini.c_str());
    }

    std::string ini;
    BlockCopyAsk ask;
    std::string newName;
    bool replace = false;
    int nameAsked = 0;
};

// The test class adds nothing itself. BlockFixture stays separate from it so that a test can also
// create one as a second editor.
class BlockCopy : public ::testing::Test, public BlockFixture {};

}  // namespace

TEST_F(BlockCopy, EdgeBitsKeepTheUnitsOtherBits)
{
    VTBlock& block = Add("Env", 10, 4);
    block.m_firstByteBits = 3;  // bits 0 to 2 of the first unit
    block.m_lastByteKeepBits = 5;     // bits 5 and up of the last
    // With all bits set beforehand, the bits that are kept show up as ones.
    std::memset(patch() + 10, 0xFF, 4);
    BlockCopyWriteArray(doc, block, {0x5A, 0x11, 0x22, 0xA5});
    // The first unit takes the low three bits of 0x5A, which are 2, and keeps 0xF8 of the old
    // byte. The last keeps its five low bits, 0x1F, and takes 0xA0 from 0xA5, which makes 0xBF.
    EXPECT_EQ(patch()[10], 0xFA);
    EXPECT_EQ(patch()[11], 0x11);
    EXPECT_EQ(patch()[12], 0x22);
    EXPECT_EQ(patch()[13], 0xBF);
}

TEST_F(BlockCopy, ABlockRunningPastThePatchIsNeitherReadNorWritten)
{
    // Lengths are capped at 8 to match the eight values written, so the third block covers 8 units
    // from 0x7FFFFFF0.
    for (const auto& [offset, count] : {std::pair{126, 4}, std::pair{-1, 2}, std::pair{0x7FFFFFF0, 100}}) {
        VTBlock& block = Add("Far", offset, std::min(count, 8));
        std::vector<BYTE> before(patch(), patch() + tvtest::kPatchSize);
        BlockCopyWriteArray(doc, block, std::vector<int>(8, 7));
        EXPECT_EQ(std::vector<BYTE>(patch(), patch() + tvtest::kPatchSize), before) << offset;
        // A block outside the patch is refused as a whole rather than shortened, yet the array
        // read from it still has the full length, filled with zeros, so callers can rely on its
        // size.
        EXPECT_EQ(BlockCopyCreateArray(doc, block), std::vector<int>(std::min(count, 8), 0));
    }
}

TEST_F(BlockCopy, AvailabilityByDriverAndCondition)
{
    patch()[5] = 9;
    doc.GetEdExtras()->m_vars[12] = 3;
    struct Case {
        int driver, type, offset, value;
        bool available;
    };
    // Unit 5 holds 9, so type 2 with 9 fails on equality and type 5 with 10 fails because 9 is not
    // greater. A negative source names a macro variable, -12 being V12, which holds 3. Instrument
    // 0 fits any editor and type 0 sets no condition, while an unknown type makes the block
    // unavailable.
    const Case cases[] = {
        {0, 0, 0, 0, true},
        {0x1234, 0, 0, 0, true},   // this editor's instrument
        {0x4321, 0, 0, 0, false},  // another's
        {0, 1, 5, 9, true},        // unit 5 == 9
        {0, 2, 5, 9, false},
        {0, 3, 5, 10, true},       // 9 < 10
        {0, 4, 5, 9, true},
        {0, 5, 5, 10, false},
        {0, 6, 5, 8, true},
        {0, 1, -12, 3, true},      // V12 == 3
        {0, 1, -5000, 0, true},    // below -4095 tests 0
        {0, 7, 0, 0, false},       // no such condition
    };
    for (const Case& c : cases) {
        VTBlock block{};
        block.m_instrumentId = c.driver;
        block.m_conditionOp = static_cast<BYTE>(c.type);
        block.m_conditionSource = c.offset;
        block.m_conditionValue = c.value;
        EXPECT_EQ(BlockAvailable(doc, block), c.available)
            << c.driver << " " << c.type << " " << c.offset;
    }
}

TEST_F(BlockCopy, CompatibleBlocksShareNameSizeAndEdges)
{
    VTBlock& a = Add("Osc 1", 0, 4, "Osc");
    VTBlock& b = Add("Osc 2", 4, 4, "OSC");
    VTBlock& c = Add("Osc 3", 8, 5, "Osc");
    VTBlock& d = Add("Env 1", 16, 4);
    // The resource names differ only in case, which does not matter here, whereas the block lookup
    // at the end of this test is exact.
    EXPECT_TRUE(BlockCompatible(doc, a, b));
    EXPECT_FALSE(BlockCompatible(doc, a, c));  // another size
    EXPECT_FALSE(BlockCompatible(doc, a, d));  // another resource name
    b.m_lastByteKeepBits = 3;
    // Blocks with different edge bits would write different parts of their end units, so the same
    // size is not enough.
    EXPECT_FALSE(BlockCompatible(doc, a, b));
    EXPECT_EQ(GetBlockFromName(doc, "Osc 2"), 1);
    EXPECT_EQ(GetBlockFromName(doc, "osc 2"), -1);  // names match exactly
}

TEST_F(BlockCopy, CopySwapAndTheClipboard)
{
    VTBlock& a = Add("Osc 1", 0, 3, "Osc");
    VTBlock& b = Add("Osc 2", 3, 3, "Osc");
    const BYTE start[] = {1, 2, 3, 4, 5, 6};
    std::memcpy(patch(), start, sizeof start);

    // The last member chooses swap over copy. The swap turns 1 2 3 and 4 5 6 around; the plain
    // copy after it then puts the 4 5 6 now in the first block over the second.
    ProcessBlockCopy(doc, nullptr, {&a, {{BlockTarget::kBlock, &b}}, -1, true}, ask);
    EXPECT_EQ(std::vector<BYTE>(patch(), patch() + 6), (std::vector<BYTE>{4, 5, 6, 1, 2, 3}));
    ProcessBlockCopy(doc, nullptr, {&a, {{BlockTarget::kBlock, &b}}, -1, false}, ask);
    EXPECT_EQ(std::vector<BYTE>(patch(), patch() + 6), (std::vector<BYTE>{4, 5, 6, 4, 5, 6}));
    // The swap writes two blocks but sends once, so two operations give two transmissions.
    EXPECT_EQ(basics->sent.size(), 2u);  // each write sends the patch

    // Copied to the clipboard here, pasted into another editor of the instrument.
    ProcessBlockCopy(doc, nullptr, {&a, {{BlockTarget::kClipboard, nullptr}}, -1, false}, ask);
    EXPECT_EQ(basics->sent.size(), 2u);  // nothing written
    // The clipboard belongs to no document, which is what lets the second editor below paste from
    // it.
    ASSERT_TRUE(TheBlockClipboard().set);
    BlockFixture other;
    VTBlock& there = other.Add("Osc 1", 10, 3, "Osc");
    ASSERT_TRUE(BlockMenuCommand(other.doc, nullptr, "Osc 1",
                                 kCmdBlockOverwrite + kCmdBlockClipboard, other.ask));
    // The values land at the offset of the receiving editor's block, 10, not at the 0 they were
    // copied from.
    EXPECT_EQ(std::vector<BYTE>(other.patch() + 10, other.patch() + 13),
              (std::vector<BYTE>{4, 5, 6}));
    (void)there;
    EXPECT_FALSE(BlockMenuCommand(doc, nullptr, "None", kCmdBlockCopyTo + 1, ask));
}

TEST_F(BlockCopy, SnippetTextsAsTheyAreRead)
{
    struct Case {
        const char* text;
        std::vector<int> values;
    };
    // The result has exactly as many values as the block has units: missing ones are 0 and surplus
    // ones are dropped. A number too large for an int is held at INT32_MAX, and the comma at the
    // end may be absent.
    const Case cases[] = {
        {"10,20,30,", {10, 20, 30, 0}},
        {"10,20,30", {10, 20, 30, 0}},
        {"", {0, 0, 0, 0}},
        {"-5,7,", {-5, 7, 0, 0}},
        {"1,2,3,4,5,6,", {1, 2, 3, 4}},  // only the block's values
        {"99999999999,1", {INT32_MAX, 1, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSnippet(c.text, 4), c.values) << c.text;
    EXPECT_EQ(FormatSnippet({10, -2}), CString("10,-2,"));
}

TEST_F(BlockCopy, APastedSnippetWritesItsValues)
{
    VTBlock& a = Add("Osc 1", 20, 3, "Osc");
    // A snippet is a pair of keys, n-Name and n, in a section named after the block's resource, so
    // blocks that share the resource name share their snippets.
    Write("[Resource - Osc]\n0-Name=Bright\n0=10,20,30,\n");
    ASSERT_TRUE(BlockMenuCommand(doc, nullptr, "Osc 1", kCmdBlockSnippet + 0, ask));
    EXPECT_EQ(std::vector<BYTE>(patch() + 20, patch() + 23), (std::vector<BYTE>{10, 20, 30}));
    EXPECT_EQ(basics->sent.size(), 1u);
    (void)a;
}

TEST_F(BlockCopy, SavingASnippetUnderAnExistingName)
{
    Add("Osc 1", 0, 2, "Osc");
    patch()[0] = 7;
    patch()[1] = 8;
    Write("[Resource - Osc]\n0-Name=Bright\n0=1,2,\n");
    newName = "Bright";
    replace = false;  // answered No: nothing changes
    // The command counts as handled even when the replacement is declined, so the return value
    // does not tell whether anything was saved.
    ASSERT_TRUE(BlockMenuCommand(doc, nullptr, "Osc 1", kCmdBlockNewSnippet, ask));
    EXPECT_EQ(Ini("Resource - Osc", "0"), "1,2,");
    EXPECT_EQ(Ini("Resource - Osc", "1-Name"), "");
    replace = true;
    BlockMenuCommand(doc, nullptr, "Osc 1", kCmdBlockNewSnippet, ask);
    // A confirmed replacement keeps the number of the snippet and changes its values only.
    EXPECT_EQ(Ini("Resource - Osc", "0"), "7,8,");
    newName = "Dark";  // a new name goes after the others
    BlockMenuCommand(doc, nullptr, "Osc 1", kCmdBlockNewSnippet, ask);
    EXPECT_EQ(Ini("Resource - Osc", "1-Name"), "Dark");
    newName.clear();  // cancelled
    BlockMenuCommand(doc, nullptr, "Osc 1", kCmdBlockNewSnippet, ask);
    // The cancelled request was the fourth to ask for a name, and it leaves just Bright and Dark.
    EXPECT_EQ(SnippetNames(ini.c_str(), "Osc").size(), 2u);
    EXPECT_EQ(nameAsked, 4);
    EXPECT_TRUE(basics->sent.empty());  // saving writes no block
}

TEST_F(BlockCopy, DeletingASnippetMovesTheLaterOnesDown)
{
    Write("[Resource - Osc]\n0-Name=A\n0=1,\n1-Name=B\n1=2,\n2-Name=C\n2=3,\n");
    // Numbers 0 to 2 exist, so 3 is refused and the file stays as it was for the next call.
    EXPECT_FALSE(DeleteSnippet(ini.c_str(), "Osc", 3));
    ASSERT_TRUE(DeleteSnippet(ini.c_str(), "Osc", 0));
    const std::vector<CString> names = SnippetNames(ini.c_str(), "Osc");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], CString("B"));
    EXPECT_EQ(names[1], CString("C"));
    EXPECT_EQ(Ini("Resource - Osc", "0"), "2,");
    EXPECT_EQ(Ini("Resource - Osc", "1"), "3,");
    // After the move the last number has to be removed, or C would be listed twice, under 1 and 2.
    EXPECT_EQ(Ini("Resource - Osc", "2"), "");
}

TEST_F(BlockCopy, TheBlockMenuOffersOnlyCompatibleBlocks)
{
    Add("Osc 1", 0, 3, "Osc");
    Add("Osc 2", 3, 3, "Osc");
    Add("Env", 10, 4);
    Write("[Resource - Osc]\n0-Name=Bright\n0=1,2,3,\n");
    // The clipboard outlives a test, and one still set by an earlier test in the same process
    // could add an entry to the menu.
    TheBlockClipboard() = {};
    auto titles = [](const BlockMenu& menu) {
        std::vector<std::string> out;
        for (const BlockSubMenu& sub : menu.subMenus)
            out.push_back(sub.title);
        return out;
    };
    const BlockMenu menu = BuildBlockMenu(doc, "Osc 1");
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"Copy Osc 1 to", "Swap Osc 1 with",
                                                      "Overwrite Osc 1 with",
                                                      "From Template: Overwrite Osc 1 with"}));
    const std::vector<BlockMenuEntry>& copy = menu.subMenus[0].entries;
    ASSERT_EQ(copy.size(), 4u);  // Osc 2, a separator, the clipboard and a new snippet
    // The block's number is added to the base of the command: Osc 2 was added second, so it is 1.
    // The separator has command 0.
    EXPECT_EQ(copy[0].command, kCmdBlockCopyTo + 1);
    EXPECT_EQ(copy[1].command, 0u);
    EXPECT_EQ(copy[2].command, kCmdBlockCopyTo + kCmdBlockClipboard);
    EXPECT_EQ(copy[3].command, kCmdBlockNewSnippet);
    EXPECT_EQ(menu.subMenus[3].entries[0].text, "Bright");
    EXPECT_TRUE(menu.dialogEntry);

    // A block alone: only its copy menu; nothing for a name no block has.
    const BlockMenu lone = BuildBlockMenu(doc, "Env");
    // Env fits no other block and has no snippets, so swapping and overwriting have nothing to
    // offer and their menus are left out.
    EXPECT_EQ(titles(lone), std::vector<std::string>{"Copy Env to"});
    EXPECT_EQ(lone.subMenus[0].entries.size(), 2u);
    EXPECT_TRUE(BuildBlockMenu(doc, "None").subMenus.empty());

    // A set clipboard can overwrite.
    ProcessBlockCopy(doc, nullptr, {doc.m_blocks[2], {{BlockTarget::kClipboard, nullptr}}, -1, false}, ask);
    const BlockMenu pasted = BuildBlockMenu(doc, "Env");
    ASSERT_EQ(pasted.subMenus.size(), 2u);
    EXPECT_EQ(pasted.subMenus[1].entries.back().command, kCmdBlockOverwrite + kCmdBlockClipboard);
}
