// The collection's exports without a window: which entries a kind takes, and the properties
// text with its header, its trailing commas and its quoted fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collection/DBaseExport.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "tests/collection/helpers/CollectionParts.h"

namespace {

// Builds short lists of collection entries in memory and checks which of them an export kind takes
// and how a comment ends up in the comma-separated properties text. Entries turns patch
// descriptions into entries it owns, and its destructor frees each data file before the entry that
// points to it. The export functions get its list and the first test compares the returned
// pointers with it, so it has to outlive their results.
struct Entries {
    explicit Entries(const std::vector<colltest::Patch>& patches)
    {
        for (const colltest::Patch& p : patches)
            list.push_back(colltest::EntryOf(colltest::MakePatch(p)));
    }
    ~Entries()
    {
        for (VTDataList* entry : list) {
            FreeDataFile(entry->m_pDataFile);
            delete entry;
        }
    }
    std::vector<VTDataList*> list;
};

TEST(DBaseExport, BankKindsTakeOnlyBanks)
{
    colltest::Patch bank;
    bank.bank = true;
    Entries e({{}, {}, bank});
    struct Case {
        int kind;
        size_t taken;
    };
    // The list holds two plain patches and one bank: kinds 0, 1 and 3 take all 3, kinds 4 and 5
    // take the bank alone, and 11 and -1 take nothing.
    const Case cases[] = {{0, 3}, {1, 3}, {3, 3}, {4, 1}, {5, 1}, {11, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<VTDataList*> taken = DBaseExportEntries(e.list, c.kind);
        ASSERT_EQ(taken.size(), c.taken);
        if (c.kind == 5) {
            EXPECT_EQ(taken[0], e.list[2]);
        }
    }
    ASSERT_NE(DBaseExportKindOf(5), nullptr);
    EXPECT_STREQ(DBaseExportKindOf(5)->typeName, "SONAR/Cakewalk");
    EXPECT_EQ(DBaseExportKindOf(5)->diskMidiType, 5);
    EXPECT_EQ(DBaseExportKindOfCommand(33276), 5);
    EXPECT_EQ(DBaseExportKindOfCommand(33283), -1);  // the properties are no DiskMidi export
}

TEST(DBaseExport, PropertiesKeepEveryFieldInItsColumn)
{
    EXPECT_EQ(std::strlen(kDBasePropertiesHeader), 122u);
    struct Case {
        const char* comment;
        const char* written;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        Entries e(std::vector<colltest::Patch>(1));
        DataFile* file = e.list[0]->m_pDataFile;
        AllocChunk(&file->m_pComm, &file->m_commLen, 256);
        // strncpy fills the rest of the 255 bytes with zeros, so these short comments are
        // terminated whatever the block held before.
        std::strncpy(file->m_pComm, c.comment, 255);
        const std::string text = DBasePropertiesText(e.list, DBaseCellMode{});
        ASSERT_EQ(text.compare(0, 122, kDBasePropertiesHeader), 0);
        const std::string line = text.substr(122);
        EXPECT_EQ(line.substr(line.size() - 2), ",\n") << "every line ends with a comma";
        EXPECT_EQ(DBaseCsvField(c.comment), c.written);
        // The commas on both sides show that the comment fills a whole column: a,b has to appear
        // as one quoted field, not as two.
        EXPECT_NE(line.find("," + std::string(c.written) + ","), std::string::npos) << line;
    }
}

}  // namespace
