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
#include "tests/platform/helpers/TestWnd.h"
#include "tests/sets/helpers/MinimalSetWindow.h"
#include "tests/sets/helpers/SetComponents.h"

namespace {

using setstest::MakeChain;
using setstest::Part;

CPropertySheet* ShownSheet()
{
    for (CWnd* wnd = CWnd::getLastCreatedCWnd(); wnd != nullptr; wnd = wnd->m_pParentWnd)
        if (auto* sheet = dynamic_cast<CPropertySheet*>(wnd))
            return sheet->m_pWindow != nullptr && sheet->m_pSheetController != nullptr ? sheet : nullptr;
    return nullptr;
}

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
        bool answered = false;
        tvtest::TestWnd timer;
        timer.onMessage = [&](tvtest::TestWnd& self, UINT message, WPARAM, LPARAM) {
            CPropertySheet* sheet = message == WM_TIMER ? ShownSheet() : nullptr;
            if (sheet == nullptr)
                return 1;
            self.KillTimer(1);
            answered = true;
            EXPECT_EQ(sheet->m_pages.GetSize(), 1);
            auto* midi = dynamic_cast<VTSettingsMidi*>(static_cast<CPropertyPage*>(sheet->m_pages.GetAt(0)));
            if (midi != nullptr)
                answer(*sheet, *midi);
            else
                ADD_FAILURE() << "no MIDI page";
            if (sheet->m_bEnded == 0)
                sheet->SendMessage(WM_COMMAND, IDCANCEL, 0);
            return 1;
        };
        timer.Create(nullptr, "answer", 0, CRect(0, 0, 10, 10), nullptr, 0);
        timer.SetTimer(1, 50, nullptr);
        doc.OpenUpdateSettings(0);
        timer.DestroyWindow();
        EXPECT_TRUE(answered);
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
