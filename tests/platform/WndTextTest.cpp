// Tests of window texts, dialog items, SendDlgItemMessage, timers, window attributes and the
// frame windows (no display needed).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/private/View.h"
#include "gtk/private/MainQueue.h"
#include "helpers/AlertRecorder.h"
#include "helpers/TestWnd.h"
#include "hostshim/Frame.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

using tvtest::AlertRecorder;
using tvtest::TestWnd;

namespace {

// A control view that keeps a text and a value, as the control classes will.
struct FakeControl : HsControl {
    // Decides how CWnd treats the control's texts: line ends are converted for a field, while a
    // button's title passes through unchanged.
    bool button = false;
    CString text;
    int value = 0;

    bool IsButton() const override { return button; }
    CString GetText() const override { return text; }
    void SetText(const char* t) override { text = t; }
    int GetIntValue() const override { return value; }
    void SetIntValue(int v) override { value = v; }
};

class WndText : public ::testing::Test {
protected:
    // Unlike a cleared record, dialog.calls still holds the creation messages here, so tests in
    // this fixture should count specific messages and not rely on the whole list.
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create(nullptr, "dialog", 0, CRect(0, 100, 400, 400), nullptr, 0));
    }

    // Runs when the test's locals are gone but the dialog still exists. The fake controls were
    // such locals, so the surviving views must drop their pointers before the dialog takes those
    // views down.
    void TearDown() override
    {
        // Destroying a control's window object takes its view away; the others outlive
        // their fake controls.
        for (HWND view : controls)
            if (HsViewIsLive(view))
                view->m_control = nullptr;
        // This state is shared by the whole program; a fresh one keeps pointers to this test's
        // windows from reaching the next test.
        HsLayer() = HsLayerState{};
    }

    // A control view with that number inside the dialog, registered to wnd when given.
    HWND AddControl(FakeControl& control, int id, CWnd* wnd = nullptr)
    {
        // The view is added to the dialog before this function gives up its own hold on it, so it
        // stays alive through its parent. The pointer returned is borrowed and must not be
        // released by the caller.
        HWND view = HWND__::Make(0, 0, 20, 20);
        view->m_tag = id;
        view->m_control = &control;
        dialog.m_hWnd->AddChild(view);
        HsReleaseView(view);
        if (wnd != nullptr)
            wnd->Attach(view);
        controls.push_back(view);
        return view;
    }

    TestWnd dialog;
    std::vector<HWND> controls;
};

}  // namespace

TEST_F(WndText, TextsFollowTheKindOfView)
{
    FakeControl field;
    CWnd fieldWnd;
    AddControl(field, 10, &fieldWnd);

    // The control stores plain "\n" while callers work with "\r\n"; setting removes the "\r" and
    // reading puts it back.
    fieldWnd.SetWindowText("one\r\ntwo");
    EXPECT_STREQ(field.text, "one\ntwo");
    CString read;
    fieldWnd.GetWindowText(read);
    EXPECT_STREQ(read, "one\r\ntwo");

    FakeControl button;
    button.button = true;
    CWnd buttonWnd;
    AddControl(button, 11, &buttonWnd);
    buttonWnd.SetWindowText("OK\n");
    buttonWnd.GetWindowText(read);
    EXPECT_STREQ(read, "OK\n");  // a button's title is taken as it is

    field.text = "abcde";
    char buffer[4];
    // Filled without a terminator, so the comparison shows that a cut-off text is still
    // terminated.
    std::memset(buffer, '#', sizeof buffer);
    // Only three characters and the terminator fit into the four bytes, but the result is the full
    // length of 5. A caller must not take it as the number of characters copied.
    EXPECT_EQ(fieldWnd.GetWindowText(buffer, 4), 5);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(fieldWnd.GetWindowTextLength(), 5);

    dialog.SetWindowText("Title");
    dialog.GetWindowText(read);
    EXPECT_STREQ(read, "Title");
    EXPECT_EQ(dialog.GetWindowTextLength(), 5);
    dialog.SetWindowText("T\xC3\xAAte 1");  // a title is only shown: any text is kept
    dialog.GetWindowText(read);
    EXPECT_STREQ(read, "T\xC3\xAAte 1");
    // Here 0xEA stands alone and is not valid UTF-8, unlike the text before it. Both must come
    // back byte for byte.
    dialog.SetWindowText("T\xEAte");
    dialog.GetWindowText(read);
    EXPECT_STREQ(read, "T\xEAte");

    TestWnd view;
    ASSERT_TRUE(view.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), &dialog, 12));
    view.SetWindowText("drawn by the program");
    // A view without a control just keeps the text in the object, and its reported length stays 0.
    EXPECT_STREQ(view.m_windowText, "drawn by the program");
    EXPECT_EQ(view.GetWindowTextLength(), 0);

    CWnd loose;
    EXPECT_EQ(loose.GetWindowText(buffer, 4), 0);
}

TEST_F(WndText, DialogItemsAreFoundByNumberOrIdentifier)
{
    FakeControl registered, unregistered, named;
    CWnd registeredWnd, namedWnd;
    AddControl(registered, 20, &registeredWnd);
    HWND bare = AddControl(unregistered, 21);
    // The tag of -1 cannot match 22, so this item can only be found through the identifier set on
    // the next line.
    HWND byName = AddControl(named, -1, &namedWnd);
    byName->m_identifier = "22";

    EXPECT_EQ(dialog.GetDlgItem(20), &registeredWnd);
    EXPECT_EQ(dialog.GetDlgItem(22), &namedWnd);
    // A view with no object of its own is handed out through the shared temporary window. The
    // pointer is good only until the next such lookup: asking for 99 below turns the same kind of
    // result into one without a view.
    CWnd* temp = dialog.GetDlgItem(21);
    EXPECT_EQ(temp, getTempWnd());
    EXPECT_EQ(temp->m_hWnd, bare);
    EXPECT_EQ(dialog.GetDlgItem(99)->m_hWnd, nullptr);
    HWND found = nullptr;
    dialog.GetDlgItem(21, &found);
    EXPECT_EQ(found, bare);

    // Starts as TRUE so that the failed lookup has to write FALSE; the result 0 alone would look
    // like a valid number.
    BOOL ok = TRUE;
    EXPECT_EQ(dialog.GetDlgItemInt(99, &ok), 0u);
    EXPECT_FALSE(ok);
    dialog.SetDlgItemInt(21, 42);
    EXPECT_EQ(dialog.GetDlgItemInt(21, &ok), 42u);
    EXPECT_TRUE(ok);
    dialog.CheckDlgButton(20, 1);
    EXPECT_EQ(dialog.IsDlgButtonChecked(20), 1u);

    dialog.SetDlgItemText(20, "value");
    char buffer[4];
    // Returns the number of characters copied, 3 of 5, whereas GetWindowText with a buffer returns
    // the full length.
    EXPECT_EQ(dialog.GetDlgItemText(20, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "val");
    CString text;
    EXPECT_EQ(dialog.GetDlgItemText(20, text), 5);
    EXPECT_STREQ(text, "value");
    EXPECT_EQ(dialog.GetDlgItemText(99, text), 0);
    EXPECT_EQ(registeredWnd.GetDlgCtrlID(), 20);
    // A window with a view but no number gives 0; -1, on the next line, means there is no view at
    // all.
    EXPECT_EQ(dialog.GetDlgCtrlID(), 0);
    EXPECT_EQ(CWnd().GetDlgCtrlID(), -1);
}

TEST_F(WndText, SendDlgItemMessageActsAndThenAsksTheControl)
{
    FakeControl control;
    TestWnd controlWnd;
    HWND view = AddControl(control, 30, &controlWnd);
    controlWnd.answers[999] = 77;
    controlWnd.answers[300] = 5;
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        const char* alert;
        int ownCalls;
    };
    // The rows depend on their order and on one control: 101 stores the 9 that 100 then reads, and
    // the text "hello" is read back after the loop. Codes acted on directly never reach the
    // control's window; the others raise an alert, and the control's own answer is returned.
    const Case cases[] = {
        {"set the value", 101, 9, 0, 1, nullptr, 0},
        {"read the value", 100, 0, 0, 9, nullptr, 0},
        {"set the text", 200, 0, reinterpret_cast<LPARAM>("hello"), 1, nullptr, 0},
        {"an unknown code", 999, 0, 0, 77, "Wnd::SendDlgItemMessage does NOTHING for message=999!", 1},
        {"limit text", 300, 0, 0, 5, "Need a real CEdit for EM_LIMITTEXT to work", 1},
        {"no such control", 100, 0, 0, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so an alert raised by one row is not counted in the next.
        AlertRecorder alerts;
        controlWnd.calls.clear();
        const int id = std::strcmp(c.name, "no such control") == 0 ? 31 : 30;
        EXPECT_EQ(dialog.SendDlgItemMessage(id, c.message, c.wParam, c.lParam), c.result);
        EXPECT_EQ(alerts.Alerts().size(), c.alert != nullptr ? 1u : 0u);
        if (c.alert != nullptr) {
            EXPECT_EQ(alerts.CountShowing(c.alert), 1);
        }
        EXPECT_EQ(controlWnd.Count(c.message), c.ownCalls);
    }
    char buffer[16] = {};
    EXPECT_EQ(dialog.SendDlgItemMessage(30, 201, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(GetControlReference(view), &controlWnd);
}

TEST_F(WndText, TimersTickAsMessagesUntilKilled)
{
    TestWnd view;
    ASSERT_TRUE(view.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), &dialog, 40));
    // Not the address of a function. It must only travel along as lParam of WM_TIMER; calling it
    // would crash the test.
    auto callback = reinterpret_cast<TIMERPROC>(0x42);
    // The same id twice: two timers; one KillTimer stops the first.
    ASSERT_NE(view.SetTimer(5, 5, callback), 0u);
    ASSERT_NE(view.SetTimer(5, 5, callback), 0u);
    ASSERT_NE(dialog.SetTimer(6, 5, nullptr), 0u);
    EXPECT_EQ(view.m_timerIds.GetSize(), 2);
    ASSERT_TRUE(HsRunMainLoopUntil([&] { return view.Count(WM_TIMER) >= 4 && dialog.Count(WM_TIMER) >= 1; }, 5000));
    EXPECT_EQ(view.calls.back().wParam, 5u);
    EXPECT_EQ(view.calls.back().lParam, reinterpret_cast<LPARAM>(callback));
    // Two timers share the number 5 and each KillTimer stops one, so a third call finds nothing
    // and returns FALSE.
    EXPECT_TRUE(view.KillTimer(5));
    EXPECT_EQ(view.m_timers.GetSize(), 1);
    EXPECT_TRUE(view.KillTimer(5));
    EXPECT_FALSE(view.KillTimer(5));

    // Destroying a window stops its timers; a window without a view has no holder.
    view.SetTimer(8, 5, nullptr);
    view.DestroyWindow();
    EXPECT_TRUE(view.m_timers.IsEmpty());
    view.calls.clear();
    // The condition never holds, so the loop runs for its full time of 30, several times the
    // timer's period of 5. A timer that had survived DestroyWindow would show up in the count.
    HsRunMainLoopUntil([] { return false; }, 30);
    EXPECT_EQ(view.Count(WM_TIMER), 0);
    EXPECT_EQ(view.SetTimer(9, 5, nullptr), 0u);
    EXPECT_FALSE(view.KillTimer(9));
    dialog.KillTimer(6);
}

TEST_F(WndText, AttributesAreStoredInTheWindowObject)
{
    // Each setter returns the previous colour, so the first calls reveal the defaults: 0xFFFFFF
    // for the background and 0 for the text.
    EXPECT_EQ(dialog.SetBkColor(0x123456), 0xFFFFFFu);
    EXPECT_EQ(dialog.SetTextColor(0x654321), 0u);
    EXPECT_EQ(dialog.SetBkColor(0), 0x123456u);
    dialog.SetMousePos(12, 34);
    POINT point{};
    dialog.GetMousePos(&point);
    EXPECT_EQ(CPoint(point), CPoint(12, 34));
    EXPECT_EQ(dialog.GetSafeHwnd(), dialog.m_hWnd);
    EXPECT_NE(dialog.GetFont(), nullptr);
    // The temporary window is gone after this line, yet the font stays usable: the fallback
    // belongs to no single window.
    EXPECT_EQ(dialog.GetFont(), TestWnd().GetFont());  // one shared fallback
    // Still the dialog, although another TestWnd was constructed in between; that one was never
    // given a window.
    EXPECT_EQ(CWnd::getLastCreatedCWnd(), &dialog);
    dialog.DragAcceptFiles(TRUE);
    EXPECT_TRUE(dialog.m_pWindow->m_acceptsFiles);
}

TEST_F(WndText, SmallFontIsOneSharedElevenPixelFont)
{
    TestWnd first;
    TestWnd second;
    CFont own;
    own.CreateFont(20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Serif");
    // Gives the second window a different font first, so the shared result below shows a
    // replacement and not just a filled gap.
    second.SetFont(&own, FALSE);

    first.ApplySmallFont();
    second.ApplySmallFont();
    CFont* small = first.GetFont();
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(second.GetFont(), small);  // the window's own font is replaced
    EXPECT_NE(small, TestWnd().GetFont());  // not the fallback font
    ASSERT_NE(small->Record(), nullptr);
    EXPECT_EQ(small->Record()->lfHeight, 11);
    EXPECT_EQ(small->Record()->lfWeight, 400);
    // Only the presence of a face name is checked, not which one it is.
    EXPECT_NE(small->Record()->lfFaceName[0], '\0');
}

// ---- frames -----------------------------------------------------------------------------

TEST(FrameWnd, CreateMakesATitledTopLevelWindow)
{
    CFrameWnd frame;
    frame.SetTitle("early");  // no window yet: nothing
    EXPECT_STREQ(frame.GetTitle(), "");
    CWnd owner;
    ASSERT_TRUE(frame.Create("cls", "name", WS_THICKFRAME, CRect(10, 20, 110, 220), &owner));
    EXPECT_EQ(frame.m_pParentWnd, &owner);
    EXPECT_EQ(frame.m_dwStyle, WS_THICKFRAME);
    RECT rect{};
    frame.GetWindowRect(&rect);
    // The whole rectangle moves down by 26: top 20 becomes 46 and bottom 220 becomes 246, so the
    // height of 200 is kept.
    EXPECT_EQ(CRect(rect), CRect(10, 46, 110, 246));
    EXPECT_TRUE(frame.m_pWindow->m_resizable);
    frame.SetTitle("Bank");
    EXPECT_STREQ(frame.GetTitle(), "Bank");
    CString title;
    frame.GetWindowText(title);
    EXPECT_STREQ(title, "Bank");

    CFrameWnd loaded;
    EXPECT_TRUE(loaded.LoadFrame(128));
    EXPECT_EQ(loaded.m_pWindow->m_width, 100);
}

TEST(FrameWnd, MdiFrameLivesWithoutAWindowAndKeepsItsTimers)
{
    struct Frame : CMDIFrameWnd {
        std::vector<UINT> messages;
        // Records each message and declines it with 0, so the default handling still follows.
        int MessageMap(UINT message, WPARAM, LPARAM) override
        {
            messages.push_back(message);
            return 0;
        }
    } frame;
    EXPECT_TRUE(frame.LoadFrame(1));
    // LoadFrame sends WM_CREATE alone. No view is made, so there is no size or position to report.
    EXPECT_EQ(frame.messages, (std::vector<UINT>{WM_CREATE}));
    EXPECT_EQ(frame.m_hWnd, nullptr);
    // A plain CWnd without a view gets 0 here; this frame keeps the timer itself and can therefore
    // tick without a window.
    ASSERT_NE(frame.SetTimer(3, 5, nullptr), 0u);
    // Calling back() is valid from the first round on, since the list already holds WM_CREATE.
    ASSERT_TRUE(HsRunMainLoopUntil([&] { return frame.messages.back() == WM_TIMER; }, 5000));
    EXPECT_TRUE(frame.KillTimer(3));

    // A frame that has a window keeps its timers there, out of this KillTimer's reach.
    CMDIFrameWnd windowed;
    ASSERT_TRUE(windowed.Create(nullptr, "", 0, CRect(0, 100, 50, 150)));
    ASSERT_NE(windowed.SetTimer(4, 1000, nullptr), 0u);
    EXPECT_FALSE(windowed.KillTimer(4));
    // The qualified call goes past the frame's own KillTimer to the base version, which finds the
    // timer kept with the window and stops it.
    EXPECT_TRUE(windowed.CWnd::KillTimer(4));
}

TEST(FrameWnd, MdiChildPassesCommandsToItsFirstChild)
{
    CMDIChildWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "", 0, CRect(0, 100, 200, 200)));
    // With no child to pass it to and no handler of its own, the frame leaves the command
    // unhandled.
    EXPECT_FALSE(frame.OnCommand(501, 0));
    TestWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), &frame, 1));
    child.answers[WM_COMMAND] = 1;
    // The child's answer of 1 becomes the frame's, and the command number 501 arrives unchanged as
    // wParam.
    EXPECT_TRUE(frame.OnCommand(501, 0));
    EXPECT_EQ(child.calls.back().wParam, 501u);
}
