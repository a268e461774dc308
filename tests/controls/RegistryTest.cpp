// The control-type registry: its 29 records, lookups by tag, id and position, and the version
// check of a template's "CVER" chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "controls/ControlInfo.h"

namespace {

// Checks the registry of control types from three sides: its contents after filling, its lookups,
// and the comparison of a template's declared versions with the registered ones. Filling twice
// must still give 29 entries.
TEST(RegistryTest, HoldsTheTwentyNineTypesInOrderOnce)
{
    FillAppControls();
    FillAppControls();
    const auto& all = AppControls();
    ASSERT_EQ(all.size(), 29u);
    EXPECT_STREQ(all[0]->m_name, "Numeric");
    EXPECT_EQ(all[2]->m_typeId, 4);  // String List sits at position 2 with id 4
    EXPECT_EQ(all[16]->m_version, 0);  // XY Slider
    EXPECT_EQ(all[28]->m_typeId, 30);
    std::set<int> ids;
    for (const ControlInfo* info : all) {
        ids.insert(info->m_typeId);
        EXPECT_EQ(info->m_reserved, 0);
        EXPECT_EQ(info->m_minor, 0);
        EXPECT_NE(info->m_factory, nullptr);
    }
    // As many distinct ids as entries means no id is shared. Ids and positions are not
    // interchangeable: 24 and 25 are unused, and position 28 holds id 30.
    EXPECT_EQ(ids.size(), 29u);
    EXPECT_EQ(ids.count(24), 0u);
    EXPECT_EQ(ids.count(25), 0u);
}

TEST(RegistryTest, FindsTypesByTagIdAndPosition)
{
    // All four tag bytes count, including case and the trailing space: "TAB " matches, while a
    // zero byte in the fourth place does not.
    const struct {
        const char* tag;
        const char* name;  // null: no type
    } cases[] = {
        {"TAB ", "Tab"},
        {"TAB\0", nullptr},
        {"TABX", nullptr},
        {"tab ", nullptr},
        {"HELP", "Help Button"},
        {"CSTM", "Custom"},
    };
    for (const auto& c : cases) {
        const ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>(c.tag));
        if (c.name) {
            ASSERT_NE(info, nullptr) << c.tag;
            EXPECT_STREQ(info->m_name, c.name);
        } else {
            EXPECT_EQ(info, nullptr) << c.tag;
        }
    }
    EXPECT_STREQ(GetControlTypeName(24), "Unknown");
    EXPECT_STREQ(GetControlTypeName(26), "Custom");
    EXPECT_EQ(FindControlInfoById(4), GetControlInfoAt(2));
    EXPECT_EQ(GetControlInfoAt(29), nullptr);
}

TEST(RegistryTest, TypesDeclaredNewerByATemplateAreSkipped)
{
    // Each entry is eight bytes: the tag, then the minor number at index 5 and the version at
    // index 7. The version decides first, and minor matters only on a tie: against version 4,
    // minor 0, the pair 4 with minor 1 is newer, but 3 with minor 9 is not.
    const struct {
        const char* name;
        unsigned char body[16];
        unsigned length;
        size_t skipped;
    } cases[] = {
        {"minor 1, version 4", {'N', 'U', 'M', 'B', 0, 1, 0, 4}, 8, 1},
        {"minor 0, version 4", {'N', 'U', 'M', 'B', 0, 0, 0, 4}, 8, 0},
        {"version 5", {'N', 'U', 'M', 'B', 0, 0, 0, 5}, 8, 1},
        {"older version", {'N', 'U', 'M', 'B', 0, 9, 0, 3}, 8, 0},
        {"XY Slider above 0", {'X', 'Y', 'S', 'L', 0, 0, 0, 1}, 8, 1},
        {"unknown tag", {'Z', 'Z', 'Z', 'Z', 0, 0, 0, 9}, 8, 0},
        {"a part pair", {'N', 'U', 'M', 'B', 0, 1, 0, 4}, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto newer = NewerControlTypes(c.body, c.length);
        ASSERT_EQ(newer.size(), c.skipped);
        if (c.skipped) {
            EXPECT_EQ(newer[0], ControlTag(c.body));
        }
    }
}

}  // namespace
