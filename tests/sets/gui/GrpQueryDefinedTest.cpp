// The question for a bank without data, under a display: "Get..." asks for a receive (command
// 35782) and opens nothing, "Initialize" marks every patch defined and lets the bank open,
// cancelling opens nothing; the same selection is not asked twice, and a single patch without
// data is not asked at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "sets/VTGrpDoc.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/sets/helpers/MinimalSetWindow.h"
#include "tests/sets/helpers/SetComponents.h"

namespace {

using setstest::MakeChain;
using setstest::Part;

// The least window, recording the commands posted to it.
class AskingWindow : public setstest::MinimalSetWindow {
public:
    using MinimalSetWindow::MinimalSetWindow;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            return commands.push_back(static_cast<UINT>(wParam)), 0;
        return MinimalSetWindow::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> commands;
};

class SetNoSysExQuestion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        std::snprintf(VTBasics::ResourcePath, sizeof VTBasics::ResourcePath, "%s", TV_RESOURCE_SOURCE_DIR);
        // A bank and a single patch, both waiting for data.
        ASSERT_TRUE(doc.Add(MakeChain({Part{1, true, "Lead", 4, 8, 8, 0, 0, 0, 0, -1, 0, 1},
                                       Part{2, false, "Lead", 1, 8, 8, 0, 0, 0, 0, -1, 0, 1}})));
        AllocChunk(&Bank()->m_pBdef, &Bank()->m_bdefLen, 2);
        Bank()->m_pBdef[0] = 0x0F;
        ASSERT_TRUE(window.Create(nullptr, "", 0, CRect(0, 0, 300, 200), nullptr, 0));
        doc.SetWnd(&window);
    }
    void TearDown() override
    {
        doc.SetWnd(nullptr);
        window.DestroyWindow();
    }

    DataFile* Bank() { return doc.dataLists[0]->m_pDataFile; }

    // Asks about component index with the dialog answered by button (0: no dialog expected).
    bool Ask(int index, int button)
    {
        window.list.Select(index);
        bool shown = false;
        tvtest::TestWnd answerer;
        answerer.onMessage = [&](tvtest::TestWnd& self, UINT message, WPARAM, LPARAM) {
            CWnd* dialog = CWnd::getLastCreatedCWnd();
            if (message != WM_TIMER || dialog == nullptr || dialog == &answerer)
                return 1;
            self.KillTimer(1);
            char text[600] = {};
            dialog->GetDlgItemText(MessageBoxWithOptionYesNoDlg::kMessage, text, sizeof text);
            question = text;
            shown = true;
            dialog->SendMessage(WM_COMMAND, static_cast<WPARAM>(button), 0);
            return 1;
        };
        answerer.Create(nullptr, "answerer", 0, CRect(0, 0, 10, 10), nullptr, 0);
        if (button != 0)
            answerer.SetTimer(1, 200, nullptr);
        const bool answer = window.QueryDefined(0, doc.dataLists[index]);
        answerer.DestroyWindow();
        EXPECT_EQ(shown, button != 0);
        for (int i = 0; i < 50; ++i)
            PeekMessage(nullptr, nullptr, 0, 0, 0);
        return answer;
    }

    VTGrpDoc doc{AllocVTBasics(nullptr)};
    AskingWindow window{doc};
    std::string question;
};

TEST_F(SetNoSysExQuestion, GetAsksForAReceiveAndOpensNothing)
{
    EXPECT_TRUE(Ask(0, MessageBoxWithOptionYesNoDlg::kYes));
    EXPECT_EQ(question.rfind("The Lead Demo Bank has no SysEx.\nWhat would you like to do?", 0), 0u) << question;
    EXPECT_EQ(window.commands, std::vector<UINT>{35782});
    EXPECT_NE(GetXtra(Bank())->m_notDefined, 0);
    // The same selection is not asked again.
    EXPECT_FALSE(Ask(0, 0));
}

TEST_F(SetNoSysExQuestion, InitializeDefinesEveryPatchAndLetsTheBankOpen)
{
    EXPECT_FALSE(Ask(0, MessageBoxWithOptionYesNoDlg::kNo));
    EXPECT_EQ(GetXtra(Bank())->m_notDefined, 0);
    EXPECT_EQ(Bank()->m_pBdef[0], 0);
    EXPECT_TRUE(window.commands.empty());
}

TEST_F(SetNoSysExQuestion, CancelOpensNothingAndASinglePatchIsNotAsked)
{
    EXPECT_TRUE(Ask(0, MessageBoxWithOptionYesNoDlg::kCancel));
    EXPECT_NE(GetXtra(Bank())->m_notDefined, 0);
    EXPECT_FALSE(Ask(1, 0));
}

}  // namespace
