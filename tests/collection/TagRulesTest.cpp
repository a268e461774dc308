// The tag file's rules: tagging a data file from a patch name by the keys and the automatic
// rules, the tag slots of a data file, and the MIDI file found for a data file's tags.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "collection/VTLibRelationships.h"
#include "core/DataFile.h"
#include "core/TVTKey.h"
#include "core/VTLibRules.h"
#include "hostshim/Profile.h"
#include "tests/collection/helpers/CollectionParts.h"
#include "tests/support/TempHome.h"

namespace {

// A patch with an empty tags part, freed with the test.
struct TaggedPatch {
    TaggedPatch()
    {
        colltest::Patch p;
        file = colltest::MakePatch(p);
        // 128 bytes are eight tag slots of 16, the layout Tags reads below.
        AllocChunk(&file->m_pFind, &file->m_findLen, 128);
    }
    // The struct owns the file, so it must not be copied: both copies would free it.
    ~TaggedPatch() { FreeDataFile(file); }
    std::vector<std::string> Tags() const
    {
        // Lists all eight slots, empty ones as empty strings, so a comparison also checks which
        // slot a tag is in.
        std::vector<std::string> tags;
        for (int slot = 0; slot < 8; ++slot)
            tags.emplace_back(file->m_pFind + slot * 16, strnlen(file->m_pFind + slot * 16, 16));
        return tags;
    }
    DataFile* file;
};

class TagRules : public ::testing::Test {
protected:
    // Starts each test from an empty tag file, so rules written by an earlier test cannot match.
    void SetUp() override
    {
        const std::string path = TagFilePath(&basics);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        Write("");
    }
    // Writes the user's tag file, dropping the copy the profile calls hold.
    void Write(const std::string& text)
    {
        // The flush comes before the write, so nothing held from the old text remains when the
        // next profile call reads the new bytes.
        const std::string path = TagFilePath(&basics);
        FlushProfile(path.c_str());
        tvtest::WriteFileBytes(path, text);
    }
    colltest::TestBasics basics;
};

TEST_F(TagRules, NameTagsByKeysAndRulesOnce)
{
    // A category's keys stand in the section named after it, "Sound" leading to "[Sound Keys]". An
    // automatic rule is a text to find, a comma and the tag to set.
    Write("[Categories]\nNumber=2\nCat0=Sound\nCat1=Mood\n"
          "[Sound Keys]\nNumber=2\nKey0=bass\nKey1=Lead\n"
          "[Mood Keys]\nNumber=1\nKey0=Dark\n"
          "[Auto Key List]\nCount=3\n0=fat, Big\n1=no comma here\n2=2, Second\n");
    TaggedPatch patch;
    EXPECT_TRUE(VTLibAnalyseName(&basics, patch.file, "Fat Bass 2"));
    // In "Fat Bass 2" the key bass matches whatever the case and is stored as the file spells it.
    // Then "fat" gives Big and "2" gives Second; Lead and Dark do not occur.
    const std::vector<std::string> expected = {"bass", "Big", "Second", "", "", "", "", ""};
    EXPECT_EQ(patch.Tags(), expected) << "a key, then the rules; the rule without a comma is ignored";
    EXPECT_FALSE(VTLibAnalyseName(&basics, patch.file, "Fat Bass 2")) << "a second run adds nothing";
    EXPECT_EQ(patch.Tags(), expected);
}

TEST_F(TagRules, TagSlots)
{
    // The cases share this patch and build on one another, so their order matters. Bass, the long
    // tag and c to h fill the eight slots, which is why "i" is refused.
    TaggedPatch patch;
    struct Case {
        const char* key;
        bool added;
    };
    const Case cases[] = {
        {"Bass", true},
        {"BASS", false},                      // held already, case ignored
        {"AVeryLongTagNameIndeed", true},     // cut to 15 characters
        {"AVeryLongTagNam", false},
        {"c", true}, {"d", true}, {"e", true}, {"f", true}, {"g", true}, {"h", true},
        {"i", false},                         // all eight slots taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The fourth case is the cut form of the third, so it must be found as held already; the
        // comparison has to use the shortened tag.
        EXPECT_EQ(AddKeyToDataFile(patch.file, c.key), c.added);
    }
    EXPECT_EQ(patch.Tags()[1], "AVeryLongTagNam");
    colltest::Patch p;
    DataFile* bare = colltest::MakePatch(p);
    EXPECT_FALSE(AddKeyToDataFile(bare, "Bass")) << "no tags part";
    FreeDataFile(bare);
}

TEST_F(TagRules, SequenceOfTheFirstMatchingRule)
{
    // Rule 0 has no comma and rule 1 names a tag the patch never gets. Rules 2 and 3 both name
    // bass, differing only in case, so they show which of two matches wins.
    Write("[Seq List]\nCount=4\n0=Pad /songs/pad.mid\n1=Lead, /songs/lead.mid\n2=bass, /songs/one.mid\n"
          "3=Bass, /songs/two.mid\n");
    TaggedPatch patch;
    // Filled beforehand to show that a search without a match leaves the caller's buffer as it
    // was.
    char path[256] = "untouched";
    EXPECT_EQ(basics.VTLibFindSequence(patch.file, path), 0) << "no tags";
    EXPECT_STREQ(path, "untouched");
    AddKeyToDataFile(patch.file, "Pad");
    EXPECT_EQ(basics.VTLibFindSequence(patch.file, path), 0) << "the rule without a comma is ignored";
    AddKeyToDataFile(patch.file, "BASS");
    EXPECT_EQ(basics.VTLibFindSequence(patch.file, path), 1);
    EXPECT_STREQ(path, "/songs/one.mid") << "of two rules for a tag, the first";
}

TEST_F(TagRules, SplitAndWriteRules)
{
    std::string first;
    std::string second;
    // The rule is split at the comma and the blank after it is dropped. A comma with nothing
    // behind it still counts as a rule, with an empty second half.
    EXPECT_TRUE(SplitRule("text, key", &first, &second));
    EXPECT_EQ(first, "text");
    EXPECT_EQ(second, "key");
    EXPECT_TRUE(SplitRule("a,", &first, &second));
    EXPECT_EQ(second, "");
    EXPECT_FALSE(SplitRule("no comma", &first, &second));

    const std::string file = TagFilePath(&basics);
    WriteRules(file.c_str(), kSeqSection, {"A, 1", "B, 2", "C, 3"});
    // Writes the same section again with one rule instead of three, so the read below must go by
    // the new count.
    WriteRules(file.c_str(), kSeqSection, {"A, 1"});
    EXPECT_EQ(ReadRules(file.c_str(), kSeqSection), std::vector<std::string>{"A, 1"})
        << "a smaller count hides the rules beyond it";
}

}  // namespace
