// The HD-1 program editor's velocity zones over the sample catalogue the device emulator fed:
// the bank a zone's identifier names picks up its samples, the not-loaded indicator names the
// sample, the sample pop-up hides when its sample is not loaded, and a bank chosen writes the
// zone's identifier and fills its sample list again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DataFile.h"
#include "tests/support/panels/EditorObject.h"
#include "tests/support/panels/SampleSet.h"

namespace {

constexpr WORD kProgram = 9902;

class Hd1ZoneSamples : public tvtest::SampleSetTest {
protected:
    void SetUp() override
    {
        SampleSetTest::SetUp();
        device.samples = tvtest::DemoSamples();
        ASSERT_TRUE(FeedCatalogue(3));
        DataFile* program = set.Entry(kProgram)->m_pDataFile;
        std::snprintf(program->m_pShdr->m_defn, sizeof program->m_pShdr->m_defn, "%s", "Nautilus/Program HD-1.klt");
        editor = set.Editor(kProgram);
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(Lists(kProgram), nullptr);
        Lists(kProgram)->m_version = 3;
        VTCustomControl* panel = set.Custom(kProgram, 1999);
        ASSERT_NE(panel, nullptr);
        library = panel->GetCustomInterface();
        ASSERT_NE(library, nullptr);
        access = &panel->m_access;
        // Oscillator 1's zone 1 plays multisamples of the bank its identifier names.
        access->SetControlVal(10, 0);
        Store(Control(322), 1);
    }
    VTControl* Control(int id) const { return editor->m_controls.GetControlByID(id); }
    // Zone 1's identifier, read as its bank pop-up reads it (selector 96 with the zone's
    // parameter 187), which selects the bank for the sample lists.
    void Identify(const std::array<uint8_t, 16>& uuid)
    {
        for (int i = 0; i < 16; ++i)
            access->SetVal(2769 + i, uuid[static_cast<size_t>(i)]);
        bankPosition = library->Fn(96, 187, 0, 9, 0);
    }
    std::vector<std::string> SampleList() const
    {
        return Entries(static_cast<const VTCharStrControl*>(Control(326)));
    }

    VTEditDoc* editor = nullptr;
    VTCustomInterface* library = nullptr;
    VTAccess* access = nullptr;
    long bankPosition = -1;
};

TEST_F(Hd1ZoneSamples, TheZonesBankPicksUpItsSamples)
{
    // Zone 1's identifier at 2769: EXs 1's mono bank, whose loaded samples are 2, 8 and 14.
    Identify(tvtest::FactoryUuidOf(4));
    library->Fn(80, 0, 0, 9, 0);
    EXPECT_EQ(SampleList(), (std::vector<std::string>{"0002: Grand 0", "0008: Grand 2", "0014: Grand 4"}));
    // The ROM's mono bank instead.
    Identify(tvtest::FactoryUuidOf(0));
    library->Fn(80, 0, 0, 9, 0);
    EXPECT_EQ(SampleList(), (std::vector<std::string>{"0002: Piano 0", "0008: Piano 2", "0014: Piano 4"}));
    // Another oscillator or zone number names no zone: the list stays.
    Identify(tvtest::FactoryUuidOf(4));
    library->Fn(80, 0, 0, 11, 0);
    library->Fn(80, 0, 0, 9, 8 << 8);
    EXPECT_EQ(SampleList().front(), "0002: Piano 0");
}

TEST_F(Hd1ZoneSamples, NotLoadedSamplesShowTheirNameInstead)
{
    // The ROM's mono bank, the first of the bank list.
    Identify(tvtest::FactoryUuidOf(0));
    ASSERT_EQ(bankPosition, 0);
    library->Fn(80, 0, 0, 9, 0);
    // Oscillator 1's page in a set: sample 5 (not loaded) hides the pop-up behind the indicator
    // with its name; sample 8 (loaded) shows the pop-up.
    editor->Callback()->LayerShow(16);
    struct Case {
        int sample;
        bool loaded;
    };
    for (const Case& c : {Case{5, false}, Case{8, true}}) {
        Store(Control(326), c.sample);
        library->Fn(14, 0, 0, 0, 0);
        EXPECT_EQ(Control(326)->m_hidden != 0, !c.loaded) << c.sample;
        EXPECT_EQ(Control(917)->m_hidden != 0, c.loaded) << c.sample;
    }
    Store(Control(326), 5);
    library->Fn(91, 0, 0, 0, 0);
    char text[256] = "";
    Control(917)->GetString(text, sizeof text);
    // The indicator names the zone's own sample, number 5, the bank's second.
    EXPECT_STREQ(text, "0005: Piano 1");
}

// A sample picked: the start offset is configured for it and goes back to its first value, for a
// multisample zone only.
TEST_F(Hd1ZoneSamples, TheStartOffsetStartsAgainForAMultisampleZone)
{
    Identify(tvtest::FactoryUuidOf(4));
    library->Fn(80, 0, 0, 9, 0);
    VTControl* start = Control(330);
    ASSERT_NE(start, nullptr);
    Store(start, 3);
    Store(Control(322), 2);
    library->Fn(83, 0, 0, 9, 0);
    EXPECT_EQ(start->GetRawData(), 3) << "a wave-sequence zone keeps its offset";
    Store(Control(322), 1);
    library->Fn(83, 0, 0, 9, 0);
    EXPECT_EQ(start->GetRawData(), 0);
}

// The bank pop-up's store and send (selectors 97 and 98, as its macros run them with the zone's
// parameter 187): the chosen bank's identifier is written at the zone's address and the zone's
// sample list filled again from it.
TEST_F(Hd1ZoneSamples, ABankChosenWritesTheIdentifierAndRefillsTheSamples)
{
    Identify(tvtest::FactoryUuidOf(0));
    library->Fn(80, 0, 0, 9, 0);
    ASSERT_EQ(SampleList().front(), "0002: Piano 0");
    // Position 2 of the bank list: EXs 1's mono bank.
    library->Fn(97, 187, 2, 9, 0);
    const std::array<uint8_t, 16> exs1 = tvtest::FactoryUuidOf(4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(access->GetVal(2769 + i), exs1[static_cast<size_t>(i)]) << i;
    library->Fn(98, 187, 2, 9, 0);
    EXPECT_EQ(SampleList(), (std::vector<std::string>{"0002: Grand 0", "0008: Grand 2", "0014: Grand 4"}));
    // Its identifier packed for the device: seven bytes to eight, the first holding high bits.
    EXPECT_EQ(access->GetVar(1217), 'K');
    EXPECT_EQ(access->GetVar(1234), exs1[15]);
}

}  // namespace
