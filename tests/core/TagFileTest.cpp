// The tag file as the tag field reads it: categories and keys in file order, empty values
// skipped, the first 40 categories in the pop-up with commands category × 256 + key + 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TVTKey.h"
#include "hostshim/Profile.h"
#include "tests/support/TempHome.h"

namespace {

// Writes text as a new tag file and drops any cached copy of the same path.
std::string TagFile(const std::string& text)
{
    static int serial = 0;
    const std::string path =
        tvtest::MakeTempDir("tags") + "/VTKeys" + std::to_string(++serial) + ".ini";
    tvtest::WriteFileBytes(path, text);
    return path;
}

std::vector<std::string> Names(const std::vector<TagName>& names)
{
    std::vector<std::string> out;
    for (const TagName& name : names)
        out.push_back(name.name);
    return out;
}

TEST(TagFile, ReadsNamesInFileOrderSkippingEmptyOnes)
{
    const std::string file = TagFile(
        "[Categories]\nNumber=3\nCat0=Lead\nCat1=\nCat2=Bass\n"
        "[Bass Keys]\nNumber=3\nKey0=Fat\nKey1=Sub\nKey2=AVeryLongKeyNameHere\n");
    const std::vector<TagName> categories = ReadTagCategories(file.c_str());
    EXPECT_EQ(Names(categories), (std::vector<std::string>{"Lead", "Bass"}));
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[1].number, 2);  // the file's number, not the position
    // Names are cut to 15 characters; an alternate file reads 31.
    EXPECT_EQ(Names(ReadTagKeys(file.c_str(), "Bass")),
              (std::vector<std::string>{"Fat", "Sub", "AVeryLongKeyNam"}));
    EXPECT_EQ(Names(ReadTagKeys(file.c_str(), "Bass", 32)).back(), "AVeryLongKeyNameHere");
    EXPECT_TRUE(ReadTagKeys(file.c_str(), "Lead").empty());
    EXPECT_EQ(TagKeySection("Bass"), "Bass Keys");
}

TEST(TagFile, MissingFileHasNoCategoriesAndNoMenu)
{
    const std::string missing = tvtest::MakeTempDir("none") + "/VTKeys.ini";
    EXPECT_TRUE(ReadTagCategories(missing.c_str()).empty());
    EXPECT_TRUE(ReadTagMenu(missing.c_str()).empty());
    EXPECT_TRUE(ReadTagMenu("").empty());
    EXPECT_TRUE(ReadTagMenu(nullptr).empty());
}

TEST(TagFile, MenuHoldsTheFirstFortyCategoriesWithNumberedCommands)
{
    std::string text = "[Categories]\nNumber=45\n";
    for (int c = 0; c < 45; ++c)
        text += "Cat" + std::to_string(c) + "=C" + std::to_string(c) + "\n";
    // Category 39 (the last shown) has a gap at key 1; category 2 has none.
    text += "[C39 Keys]\nNumber=3\nKey0=a\nKey1=\nKey2=c\n";
    text += "[C44 Keys]\nNumber=1\nKey0=hidden\n";
    const std::vector<TagMenuCategory> menu = ReadTagMenu(TagFile(text).c_str());
    ASSERT_EQ(menu.size(), 40u);
    EXPECT_EQ(menu.front().name, "C0");
    EXPECT_EQ(menu.back().name, "C39");
    EXPECT_TRUE(menu[2].keys.empty());
    ASSERT_EQ(menu[39].keys.size(), 2u);
    EXPECT_EQ(menu[39].keys[0].command, 39u * 256 + 0 + 1);
    EXPECT_EQ(menu[39].keys[1].command, 39u * 256 + 2 + 1);
    EXPECT_EQ(menu[39].keys[1].name, "c");
}

TEST(TagFile, KeyCommandsSplitBackIntoCategoryAndKey)
{
    struct Case {
        UINT command;
        bool isKey;
        int category;
        int key;
    };
    const Case cases[] = {
        {1, true, 0, 0},
        {TagKeyCommand(3, 7), true, 3, 7},
        {TagKeyCommand(39, 254), true, 39, 254},
        {0, false, 0, 0},
        {256, false, 0, 0},  // key part 0 is no key
        {TVTKey::kCmdKeyAndCategory, false, 0, 0},
        {TVTKey::kCmdClear, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        int category = -1;
        int key = -1;
        ASSERT_EQ(SplitTagKeyCommand(c.command, &category, &key), c.isKey);
        if (c.isKey) {
            EXPECT_EQ(category, c.category);
            EXPECT_EQ(key, c.key);
        }
    }
}

}  // namespace
