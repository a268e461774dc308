// The built-in sample tables, and the texts a control shows for a sample bank or sample value,
// asked as a control asks them (its GetStringForValue) after selector 50, over both protocols
// with the catalogue the device emulator filled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/widgets/PanelSampleLists/SampleInfo.h"
#include "panels/widgets/PanelSampleLists/SampleTables.h"
#include "tests/support/panels/SampleSet.h"

namespace {

using Nautilus::SampleInfo;
using tvtest::FactoryUuidOf;

// The name and offset functions are called through one common shape, so the same checks run on the
// three ROM tables and the EXs tables. A table's length is pinned from both sides: the name at
// count - 1 must be the expected last one, and the name at count must already be the not-available
// text.
TEST(SampleTables, EachTableHasItsSizeEndsAndRange)
{
    struct Table {
        const char* what;
        // For the EXs rows this is a literal, not the result of a count function, so a table that
        // grows or shrinks fails at its last name or at the first index past it.
        int count;
        std::function<std::string(int)> name;
        std::function<int(int)> offset;
        std::string first, last;
        // The largest start offset anywhere in the table. It must be met exactly, so one wrong
        // offset above it, or the loss of the entries that reach it, fails the test.
        int highest;
    };
    // Binds a bank value to the two-argument functions and gives back the name function and the
    // offset function as a pair. The type is captured by value because the functions outlive this
    // call inside the table.
    const auto exs = [](int type) {
        return std::make_pair([type](int i) { return std::string(Nautilus::GetNautilusSampleName(type, i)); },
                              [type](int i) { return Nautilus::GetNautilusSampleStartOffset(type, i); });
    };
    // The drum names and offsets have functions of their own: bank value 4 gives 229 samples
    // through the lambda above but 1483 drum samples through this one.
    const auto drums = [](int type) {
        return std::make_pair([type](int i) { return std::string(Nautilus::GetNautilusDrumSampleName(type, i)); },
                              [type](int i) { return Nautilus::GetNautilusDrumSampleStartOffset(type, i); });
    };
    const Table tables[] = {
        {"ROM mono", SampleInfo::GetROMMonoSampleCount(), SampleInfo::GetROMMonoSample,
         SampleInfo::GetROMMonoSampleStartOffset, "Acoustic Piano 1 mf -L", "Marc Tree", 8},
        {"ROM stereo", SampleInfo::GetROMStereoSampleCount(), SampleInfo::GetROMStereoSample,
         SampleInfo::GetROMStereoSampleStartOffset, "Acoustic Piano 1 mf", "Spectone", 4},
        {"ROM drums", SampleInfo::GetROMDrumSampleCount(), SampleInfo::GetROMDrumSample,
         SampleInfo::GetROMDrumSampleStartOffset, "BD-01-amb  f", "Berimbau-Phrase2-4", 5},
        {"EXs 1 mono", 229, exs(4).first, exs(4).second, "Acoustic Piano 1 mp -L", "Metal Perc", 6},
        {"EXs 1 stereo", 18, exs(5).first, exs(5).second, "Acoustic Piano 1 mp", "Ride Cymbal 09  f", 2},
        {"EXs 2 mono", 10, exs(6).first, exs(6).second, "A.Piano 88 Key mp -L", "Piano Damper -R", 1},
        {"EXs 2 stereo", 5, exs(7).first, exs(7).second, "A.Piano 88 Key mp", "Piano Damper", 1},
        {"EXs 3 mono", 202, exs(8).first, exs(8).second, "Piccolo 2", "Brass Ensemble 5 f-R", 6},
        {"EXs 3 stereo", 13, exs(9).first, exs(9).second, "2 Trumpets-CupMute", "Brass Ensemble 5 f", 2},
        {"EXs 1 mono drums", 1483, drums(4).first, drums(4).second, "BD-01-amb mp -L", "El.Bs-SlapGhostNote 12", 6},
        {"EXs 1 stereo drums", 647, drums(5).first, drums(5).second, "BD-01-amb mp", "Rainstick-OneShot Up", 6},
    };
    // Expected sizes of the three ROM rows, in the order of the rows above. Those rows take their
    // count from the code under test, so it needs this independent check; new ROM rows must keep
    // the order and the limit of 3 in the loop.
    const int counts[] = {1505, 14, 1388};
    for (size_t t = 0; t < std::size(tables); ++t) {
        const Table& table = tables[t];
        SCOPED_TRACE(table.what);
        if (t < 3)
            EXPECT_EQ(table.count, counts[t]);
        EXPECT_EQ(table.name(0), table.first);
        EXPECT_EQ(table.name(table.count - 1), table.last);
        // Indexes come from patch bytes: outside the table a name is not available, an offset 0.
        for (int outside : {-1, table.count, 65535}) {
            EXPECT_EQ(table.name(outside), "[Name Not Available]") << outside;
            EXPECT_EQ(table.offset(outside), 0) << outside;
        }
        // Starting at 0 is sound because each offset is also required to be at least 0.
        int highest = 0;
        for (int i = 0; i < table.count; ++i) {
            EXPECT_FALSE(table.name(i).empty()) << i;
            highest = std::max(highest, table.offset(i));
            EXPECT_GE(table.offset(i), 0) << i;
        }
        EXPECT_EQ(highest, table.highest);
    }
    EXPECT_EQ(SampleInfo::GetROMStereoSampleStartOffset(4), 3);
    EXPECT_EQ(SampleInfo::GetROMMonoSample(1505), std::string("[Name Not Available]"));
    // Bank values without a table.
    for (int type : {-1, 0, 3, 10}) {
        // A bank value without a table still counts one entry, with an empty name and offset 0, so
        // index 0 can be asked for any of these values.
        EXPECT_EQ(Nautilus::GetNautilusSampleCount(type), 1) << type;
        EXPECT_EQ(std::string(Nautilus::GetNautilusSampleName(type, 0)), "") << type;
        EXPECT_EQ(Nautilus::GetNautilusSampleStartOffset(type, 0), 0) << type;
    }
    // Values 6 and 9 have sample tables in the test above but no drum table. The single drum entry
    // then reads "no samples" where the sample functions give an empty name.
    for (int type : {-1, 3, 6, 9}) {
        EXPECT_EQ(Nautilus::GetNautilusDrumSampleCount(type), 1) << type;
        EXPECT_EQ(std::string(Nautilus::GetNautilusDrumSampleName(type, 0)), "no samples") << type;
    }
}

class SampleTexts : public tvtest::SampleSetTest {
public:
    // The catalogue is only prepared here, not fed: each test feeds it for the protocols it needs,
    // and the last test depends on asking a text before that.
    void SetUp() override
    {
        SampleSetTest::SetUp();
        device.samples = tvtest::DemoSamples();
        device.samples.libraries[2].exs = 2;
        device.samples.libraries[4].loaded = false;
        // The empty middle name keeps its place, so RAM sample 2 is "RAM Three" and not sample 1.
        device.samples.ramNames[0] = {"RAM One", "", "RAM Three"};
        control = set.Custom(kGlobal, 8);
        ASSERT_NE(control, nullptr);
    }
    // Selector 50, then the text as the control asks it.
    std::string Text(int version, long mode, long showAll, long drums, long list, long value, int size = 64)
    {
        PanelSampleLists* lists = Lists(kGlobal);
        // The version is set directly, which lets one test switch protocols between cases. It
        // stays set for a later call of Again.
        lists->m_version = version;
        lists->Fn(50, mode, showAll, drums, list);
        return Again(value, size);
    }
    // A text without selector 50 before it.
    std::string Again(long value, int size = 64)
    {
        // The buffer starts full of 'x' so that a call that writes nothing can be told from one
        // that writes an empty text. The length search is bounded by the buffer, since an
        // untouched one has no terminator.
        std::vector<char> out(static_cast<size_t>(size), 'x');
        control->GetStringForValue(out.data(), size, static_cast<int>(value));
        return std::string(out.data(), strnlen(out.data(), out.size()));
    }

    VTCustomControl* control = nullptr;
};

TEST_F(SampleTexts, ValueTextsOfBothProtocols)
{
    ASSERT_TRUE(FeedCatalogue(1));
    ASSERT_TRUE(FeedCatalogue(3));
    // The mode 1024 cases take their names from the bank selected here, so "Kick 1" depends on
    // this call.
    Select(kGlobal, FactoryUuidOf(0));
    struct Case {
        const char* what;
        int version;
        long mode, showAll, drums, list, value;
        std::string text;
        bool flagsKept;  // the show-all and drum flags still set after the text
    };
    // Mode 0 reads the value as a bank; modes 1 to 255 name the bank themselves, as its value plus
    // one, and read the value as a sample. So bank 2 is RAM mono and mode 3 shows its samples.
    // Without a bank list, an OS2 value is a position: ROM mono value 2 gives number 2 + 3 * 2,
    // "0008: Piano 2". With list 0x01 the value 8 is already the number and gives "0008: Grand 2".
    const Case cases[] = {
        {"OS1 bank 7: EXs 2 stereo", 1, 0, 1, 1, 0, 7, "EXs2 stereo (EXs2-Vintage Keys)", true},
        {"OS1 bank 4", 1, 0, 0, 0, 0, 4, "EXs1 mono (EXs1-EXs1 Concert Grand)", true},
        {"OS1 bank 2", 1, 0, 0, 0, 0, 2, "RAM mono", true},
        {"OS1 bank 12: a library not installed", 1, 0, 0, 0, 0, 12, "EXs5 mono (EXs5-)", true},
        {"OS1 no bank", 1, 0, 0, 0, 0, -1, "----------", true},
        {"OS1 ROM mono 3", 1, 1, 1, 0, 0, 3, "ROM m: 3 Mono Sample 0003", false},
        {"OS1 ROM drum 3", 1, 1, 0, 1, 0, 3, "ROM m: 3 Drum Sample 0003", false},
        {"OS1 ROM drum past the table", 1, 1, 0, 1, 0, 1388, "ROM m: 1388 [Name Not Available]", false},
        {"OS1 ROM stereo 13", 1, 2, 0, 0, 0, 13, "ROM s: 13 Spectone", false},
        {"OS1 RAM mono 2", 1, 3, 0, 0, 0, 2, "RAM m: 2 RAM Three", false},
        {"OS1 RAM stereo none", 1, 4, 0, 0, 0, 0, "RAM s: 0 [Name Not Available]", false},
        {"OS1 EXs 2 mono, loaded", 1, 7, 0, 0, 0, 2, "0002: Tine 2", false},
        {"OS1 EXs 2 mono, not loaded", 1, 7, 0, 0, 0, 1, "", false},
        {"OS1 EXs 2 mono, not loaded, all shown", 1, 7, 1, 0, 0, 1, "0001: Tine 1", false},
        {"OS1 EXs 2 mono past its names", 1, 7, 1, 0, 0, 9, "0009: [Name Not Available]", false},
        {"OS1 EXs 2 stereo drums", 1, 8, 1, 1, 0, 0, "0000: Brush 0", false},
        {"OS1 EXs 5: missing", 1, 13, 1, 0, 0, 0, "-unknown-", false},
        {"OS1 mode 300", 1, 300, 1, 1, 0, 0, "", true},
        {"built-in ROM mono", 0, 1, 0, 0, 0, 0, "ROM m: 0 Acoustic Piano 1 mf -L", false},
        {"OS2 bank 2", 3, 0, 0, 0, 0, 2, "Smp: mono", true},
        {"OS2 bank 5", 2, 0, 0, 0, 0, 5, "EXs1 Concert Grand stereo", true},
        {"OS2 bank 8: none", 3, 0, 0, 0, 0, 8, "----------", true},
        {"OS2 RAM mono, all shown", 3, 3, 1, 0, 0, 4, "0014: Sampled 4", false},
        {"OS2 RAM mono, not loaded", 3, 3, 0, 0, 0, 1, "0005: ", false},
        {"OS2 RAM mono past the list", 3, 3, 1, 0, 0, 9, "0000: [Name Not Available]", false},
        {"OS2 ROM mono", 3, 1, 0, 0, 0, 2, "0008: Piano 2", false},
        {"OS2 ROM mono drums", 3, 1, 0, 1, 0, 2, "0008: Kick 2", false},
        {"OS2 EXs 2 mono: missing", 3, 7, 1, 0, 0, 0, "-unknown-", false},
        // From a bank list the value is a sample's number (numbers 2, 5, 8, ... stand at
        // positions 0, 1, 2, ...).
        {"OS2 wave list entry 2, loaded", 3, 3, 0, 0, 0x01, 8, "0008: Grand 2", false},
        {"OS2 wave list entry 2, not loaded", 3, 3, 0, 0, 0x01, 5, "", false},
        {"OS2 wave list entry 2, not loaded, all shown", 3, 3, 1, 0, 0x01, 5, "0005: Grand 1", false},
        {"OS2 wave list entry 2, a number it lacks", 3, 3, 0, 0, 0x01, 1, "", false},
        {"OS2 wave list entry 2, a number it lacks, all shown", 3, 3, 1, 0, 0x01, 2 + 3 * 5,
         "0017: [Name Not Available]", false},
        {"OS2 STR-1 list entry 2", 3, 2, 1, 0, 0x10, 5, "0005: Grand 1", false},
        {"OS2 drum list entry 2", 3, 2, 1, 1, 0x01, 11, "0011: Brush 3", false},
        {"OS2 list 2: no list", 3, 1, 1, 0, 0x20, 0, "-unknown-", false},
        {"OS2 selected drums", 3, 1024, 1, 0, 0, 1, "Kick 1", true},
        {"OS2 selected drums past the names", 3, 1024, 0, 0, 0, 7, "[Name Not Available]", true},
        {"OS2 mode 256", 3, 256, 1, 1, 0, 0, "", true},
    };
    PanelSampleLists* lists = Lists(kGlobal);
    // The cases share one object, but each passes through selector 50 again, so flags kept by one
    // case are overwritten before the next text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Text(c.version, c.mode, c.showAll, c.drums, c.list, c.value), c.text);
        // A sample text uses up the flags, while bank texts and modes from 256 up leave them as
        // selector 50 set them.
        EXPECT_EQ(lists->m_textShowAll, c.flagsKept ? c.showAll : 0);
        EXPECT_EQ(lists->m_textDrums, c.flagsKept ? c.drums : 0);
        // The bank list is cleared by the same modes, 1 to 255. Each case with a nonzero list uses
        // mode 1, 2 or 3, so a list left standing would show here.
        EXPECT_EQ(lists->m_textBankList, c.mode >= 1 && c.mode <= 255 ? 0 : c.list);
    }
    // Without selector 50 the next text has both flags clear.
    EXPECT_EQ(Text(1, 7, 1, 0, 0, 1), "0001: Tine 1");
    // Sample 1 is not loaded, so its name appeared only through the show-all flag, which the text
    // before has cleared.
    EXPECT_EQ(Again(1), "");
    // The caller's room bounds the text.
    EXPECT_EQ(Text(3, 1024, 0, 0, 0, 1, 4), "Kic");
    // Another version leaves the caller's buffer as it was.
    lists->m_version = 4;
    EXPECT_EQ(Again(1, 4), "xxxx");
}

// Asks the same bank text before and after the catalogue arrives, so only the feed can account for
// the change. The feed must not move into the shared set-up.
TEST_F(SampleTexts, BeforeTheLibrariesAreKnownTheRamBankHasNoName)
{
    EXPECT_EQ(Text(3, 0, 0, 0, 0, 2), "----------");
    ASSERT_TRUE(FeedCatalogue(3));
    EXPECT_EQ(Text(3, 0, 0, 0, 0, 2), "Smp: mono");
}

}  // namespace
