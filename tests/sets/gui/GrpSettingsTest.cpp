// The set's instrument settings under a display: the set document opens the settings sheet with
// the MIDI page alone for the chosen component; OK writes into that component and marks the set
// changed, Cancel leaves both as they were.
#include <gtest/gtest.h>

#include <functional>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Controls.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTSettingsSheet.h"
#include "tests/sets/helpers/MinimalSetWindow.h"
#include "tests/sets/helpers/SetComponents.h"
#include "tests/studio/helpers/SheetAnswer.h"

namespace {

using setstest::MakeChain;
using setstest::Part;

class SetSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        Part program{};
        program.channel = 2;
        ASSERT_TRUE(doc.Add(MakeChain({program})));
        GetSynth(File())->m_auditionChannel = 1;
        ASSERT_TRUE(window.Create(nullptr, "", 0, CRect(0, 0, 300, 200), nullptr, 0));
        doc.SetWnd(&window);
        doc.fileRecord.modified = 0;
    }
    void TearDown() override
    {
        doc.SetWnd(nullptr);
        window.DestroyWindow();
    }

    DataFile* File() { return doc.dataLists[0]->m_pDataFile; }

    // Opens the settings of component 0 and answers the sheet on its MIDI page.
    void Open(const std::function<void(CPropertySheet&, VTSettingsMidi&)>& answer)
    {
        EXPECT_TRUE(tvtest::AnswerSheet([&] { doc.OpenUpdateSettings(0); }, [&](CPropertySheet& sheet) {
            ASSERT_EQ(sheet.m_pages.GetSize(), 1);
            auto* midi = dynamic_cast<VTSettingsMidi*>(static_cast<CPropertyPage*>(sheet.m_pages.GetAt(0)));
            ASSERT_NE(midi, nullptr);
            answer(sheet, *midi);
        }));
    }

    VTGrpDoc doc{AllocVTBasics(nullptr)};
    setstest::MinimalSetWindow window{doc};
};

TEST_F(SetSettings, OkWritesTheChosenChannelIntoTheComponentAndMarksTheSet)
{
    Open([](CPropertySheet& sheet, VTSettingsMidi& midi) {
        EXPECT_EQ(midi.m_channel.GetCurSel(), 1);
        midi.m_channel.SetCurSel(6);
        midi.SendMessage(WM_COMMAND, 113 | CBN_SELCHANGE << 16, 0);
        sheet.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(GetSynth(File())->m_auditionChannel, 6);
    EXPECT_EQ(doc.fileRecord.modified, 1);
}

TEST_F(SetSettings, CancelLeavesTheComponentAndTheSet)
{
    Open([](CPropertySheet&, VTSettingsMidi& midi) {
        midi.m_channel.SetCurSel(9);
        midi.SendMessage(WM_COMMAND, 113 | CBN_SELCHANGE << 16, 0);
    });
    EXPECT_EQ(GetSynth(File())->m_auditionChannel, 1);
    EXPECT_EQ(doc.fileRecord.modified, 0);
}

}  // namespace
