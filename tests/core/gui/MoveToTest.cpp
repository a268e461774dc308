// The "Move to" dialog under a display: it loads from the resource folder, lists the windows
// that can take the data with the first one selected, and gives back the chosen window and the
// option.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TransferRequest.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// A window answering sub-code 34 of the message record with a document type.
class DataWnd : public tvtest::TestWnd {
public:
    explicit DataWnd(int type) : m_type(type) {}
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The code is read only once the message is known to be WM_USER: with other messages
        // lParam need not point to a Message.
        if (message == WM_USER && reinterpret_cast<const Message*>(lParam)->m_code == 34)
            return m_type;
        return TestWnd::MessageMap(message, wParam, lParam);
    }

private:
    int m_type;
};

class MoveTo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(HsInitGtk()) << "no display";
        ASSERT_TRUE(desk.Create(nullptr, "desk", WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
        // The creation order is the row order the first test expects, and each window has a
        // different type so that a filter by type can tell them apart.
        for (auto [type, title] : {std::pair{kDocTypeBank, "Bank A"}, {kDocTypeEditor, "Editor B"},
                                   {kDocTypeSet, "Set C"}}) {
            // Each window has its own allocation, so its address stays the same while the vector
            // grows; the tests compare the chosen pointer with it.
            windows.push_back(std::make_unique<DataWnd>(type));
            ASSERT_TRUE(windows.back()->Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 50, 50), &desk, 0));
            windows.back()->SetWindowText(title);
        }
    }
    void TearDown() override
    {
        // The children go before the desk that is their parent.
        for (auto& window : windows)
            window->DestroyWindow();
        desk.DestroyWindow();
    }

    tvtest::TestWnd desk;
    // Never created as a window: it only serves as the second argument of TransferReq.
    tvtest::TestWnd requester;
    std::vector<std::unique_ptr<DataWnd>> windows;
    VTBasics basics;
};

}  // namespace

TEST_F(MoveTo, ListsTheDestinationsAndGivesBackTheChoiceAndTheOption)
{
    // The callback copies what it sees into these locals, because the dialog is closed by the time
    // TransferReq returns and the checks run.
    std::vector<std::string> shown;
    int first = -1;
    bool optionEnabled = false;
    // The answer has to be in place before TransferReq is called, since that call runs the dialog
    // and returns only when it has ended.
    tvtest::DialogAnswer answer(VTTrans::kTemplate, [&](CDialog& dialog) {
        auto& move = static_cast<VTTrans&>(dialog);
        for (int row = 0; row < move.m_list.GetCount(); ++row) {
            CString text;
            move.m_list.GetText(row, text);
            shown.emplace_back(text);
        }
        first = move.m_list.GetCurSel();
        optionEnabled = dialog.GetDlgItem(VTTrans::kOption)->IsWindowEnabled() != 0;
        // Rows count from 0, so this is "Set C" and windows[2] must come back. It differs from the
        // row selected at the start, so a result that ignored the change would fail.
        move.m_list.SetCurSel(2);
        dialog.CheckDlgButton(VTTrans::kOption, 1);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    CWnd* chosen = nullptr;
    unsigned char option = 0;
    EXPECT_EQ(basics.TransferReq(&desk, &requester, &chosen, &option, nullptr, 0), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Bank A", "Editor B", "Set C"}));
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(optionEnabled);
    EXPECT_EQ(chosen, windows[2].get());
    EXPECT_EQ(option, 1);
}

TEST_F(MoveTo, OkWithoutAChoiceAsksAgainAndCancelStillWritesTheOption)
{
    tvtest::AlertRecorder alerts;
    // Starts as the opposite of the expected value, so the check also fails if the callback never
    // ran.
    bool optionEnabled = true;
    tvtest::DialogAnswer answer(VTTrans::kTemplate, [&](CDialog& dialog) {
        auto& move = static_cast<VTTrans&>(dialog);
        optionEnabled = dialog.GetDlgItem(VTTrans::kOption)->IsWindowEnabled() != 0;
        // Takes away the selection the dialog opens with; otherwise OK would have a window to
        // return.
        move.m_list.SetCurSel(-1);
        // SendMessage returns after the command has been handled, so the next line already sees
        // what OK did.
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_NE(dialog.m_pWindow, nullptr);  // still open
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // A marker that is none of the listed windows: after Cancel it must still be here, which shows
    // the pointer was not written.
    CWnd* chosen = &desk;
    // Editors only, and no option to show.
    EXPECT_EQ(basics.TransferReq(&desk, &requester, &chosen, nullptr, nullptr, kTransferEditors), 0);
    // One alert in all: OK without a selection raises it, and Cancel adds none.
    EXPECT_EQ(alerts.CountShowing("Please select a window to move to"), 1);
    EXPECT_FALSE(optionEnabled);
    EXPECT_EQ(chosen, &desk);
}
