// The collection list's cell texts: dates, channels, "Uses", names of links, unnamed rows and sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "collection/DBaseCells.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "sets/VTGrpDoc.h"
#include "tests/collection/helpers/CollectionParts.h"

namespace {

using colltest::MakePatch;
using colltest::TestBasics;

const DBaseCellMode kCompact{true, false};

// Owns the data file for one test and frees it when the scope ends. A copy of the guard would free
// the same file a second time, so keep it to one object per file.
struct FileGuard {
    explicit FileGuard(DataFile* file) : file(file) {}
    ~FileGuard() { FreeDataFile(file); }
    DataFile* file;
};

TEST(DBaseCells, DatesInUtc)
{
    // Stamp 0 falls on 1 January 1970 only in UTC or east of it; further west it is still 31
    // December 1969. tzset makes the C library take up the new zone, which then stays set for the
    // rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    FileGuard f(MakePatch({}));
    struct Case {
        DWORD stamp;
        const char* text;
    };
    // The second stamp is 01:46:40 on 9 September 2001. One-digit days are padded with a space,
    // hence the two blanks before the day.
    for (const Case& c : {Case{0, "Thu Jan  1,1970"}, Case{1000000000, "Sun Sep  9,2001"}}) {
        GetSynth(f.file)->m_lastReceiveTime = c.stamp;
        EXPECT_EQ(GetItemText(f.file, 4, kCompact), c.text);
    }
}

TEST(DBaseCells, ChannelDashPlusOneOrAsStored)
{
    FileGuard f(MakePatch({}));
    Synth* s = GetSynth(f.file);
    struct Case {
        BYTE low, high, channel, fromZero;
        const char* text;
    };
    // With both bounds at 0 the cell is a dash, whatever the channel. With 0 to 15, channel 5
    // reads as 5 + 1 = 6, unless m_channelsFromZero is set, which leaves it at 5.
    for (const Case& c : {Case{0, 0, 5, 0, "-"}, Case{0, 15, 5, 0, "6"}, Case{0, 15, 5, 1, "5"}}) {
        s->m_setup190 = c.low;
        s->m_setup191 = c.high;
        s->m_channel = c.channel;
        s->m_channelsFromZero = c.fromZero;
        EXPECT_EQ(GetItemText(f.file, 2, kCompact), c.text);
    }
}

TEST(DBaseCells, UsesStaysWithin510CharactersAndEndsInDots)
{
    FileGuard f(MakePatch({}));
    DFXtra* xtra = GetXtra(f.file);
    EXPECT_EQ(GetItemText(f.file, 17, kCompact), "");
    std::strcpy(xtra->m_childNames[0], "Piano");
    // One name in each array shows that both feed the cell, m_childNames first, joined by a comma
    // and a space.
    std::strcpy(xtra->m_childNamesMore[0], "Strings");
    EXPECT_EQ(GetItemText(f.file, 17, kCompact), "Piano, Strings");
    // 32 names of 29 characters and 31 separators of two make 990 characters before "Strings" is
    // even added. The cell keeps 507 of them and appends three dots.
    for (int i = 0; i < 32; ++i)
        std::strcpy(xtra->m_childNames[i], "A name of thirty characters..");
    const std::string uses = GetItemText(f.file, 17, kCompact);
    EXPECT_EQ(uses.size(), 510u);
    EXPECT_EQ(uses.substr(507), "...");
}

TEST(DBaseCells, NameColumnMarksLinksUnnamedRowsAndSets)
{
    VTDataList entry;
    entry.m_pDataFile = MakePatch({.name = "Lead"});
    EXPECT_EQ(DBaseCellText(&entry, 0, kCompact), "Lead");
    entry.m_pDataFile->m_linkFlag = 1;
    EXPECT_EQ(DBaseCellText(&entry, 0, kCompact), "Lead (LINK)");
    entry.m_pDataFile->m_linkFlag = 0;
    // Clearing all 33 bytes leaves no characters behind the terminator, so the row has no name at
    // all.
    std::memset(entry.m_pDataFile->m_pName, 0, 33);
    EXPECT_EQ(DBaseCellText(&entry, 0, kCompact), "[unnamed]");
    EXPECT_EQ(DBaseCellText(&entry, 5, kCompact), "16");
    FreeDataFile(entry.m_pDataFile);

    // This entry has neither a data file nor a child document, so there is nothing to read a cell
    // from.
    VTDataList nothing;
    EXPECT_EQ(DBaseCellText(&nothing, 3, kCompact), "Unknown");

    class SyncedSet : public VTGrpDoc {
    public:
        using VTGrpDoc::VTGrpDoc;
        // Overridden so that the test can switch the suffix on and off without bringing a set into
        // that state.
        bool GetIsSynchronized() override { return synced; }
        bool synced = false;
    };
    auto* basics = new TestBasics;
    SyncedSet set(basics);
    auto* member = new VTDataList;
    member->m_pDataFile = MakePatch({.file = "Stage"});
    std::strcpy(GetXtra(member->m_pDataFile)->m_instrumentName, "Demo");
    set.Add(member);
    VTDataList row;
    row.m_pChildDoc = &set;
    // The row takes its text from the set's member: m_instrumentName gives "Demo" and m_pFile
    // gives "Stage" in the brackets.
    EXPECT_EQ(DBaseCellText(&row, 0, kCompact), "Demo Set (Stage)");
    set.synced = true;
    EXPECT_EQ(DBaseCellText(&row, 0, kCompact), "Demo Set (Stage) [Synchronized]");
    EXPECT_EQ(DBaseCellText(&row, 1, kCompact), "");
    // A member whose m_pFile is "NEW" adds no brackets. The flag goes off again so that the bare
    // set name is left.
    std::strcpy(member->m_pDataFile->m_pFile, "NEW");
    set.synced = false;
    EXPECT_EQ(DBaseCellText(&row, 0, kCompact), "Demo Set");
}

}  // namespace
