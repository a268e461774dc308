// Tests of window geometry, z-order, visibility, focus, capture, navigation and hit testing
// over the layer's own view tree (no display needed).
#include <gtest/gtest.h>

#include <string>

#include "core/private/View.h"
#include "helpers/AlertRecorder.h"
#include "helpers/TestWnd.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Wnd.h"

using tvtest::AlertRecorder;
using tvtest::TestWnd;

namespace {

// The mask keeps the sign bits of a negative low out of the high half: -1 goes in as 0xFFFF.
LPARAM Pack(int low, int high) { return (static_cast<LPARAM>(high) << 16) | (low & 0xFFFF); }

// Gives each test a top-level frame 400 wide and 300 high with its upper left corner at (0, 100)
// on the screen. The offset of 100 makes a mix-up of view and screen coordinates visible in y.
class WndGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(0, 100, 400, 400), nullptr, 0));
        // Drops what was recorded during creation, so the tests can compare the message list
        // exactly.
        frame.calls.clear();
    }

    // Puts a fresh layer state in place, so focus, capture and the like do not carry over into the
    // next test. This runs before the fixture's members are destroyed, so frame's destructor meets
    // the fresh state.
    void TearDown() override { HsLayer() = HsLayerState{}; }

    // The rectangle is in the parent's coordinates. Children are visible unless another style is
    // passed, and the messages of their creation are dropped as for the frame.
    void MakeChild(TestWnd& child, CWnd& parent, const CRect& rect, UINT id = 7,
                   DWORD style = WS_VISIBLE)
    {
        ASSERT_TRUE(child.Create(nullptr, "", style, rect, &parent, id));
        child.calls.clear();
    }

    TestWnd frame;
};

}  // namespace

TEST_F(WndGeometry, RectanglesAndPointsConvertBetweenViewAndScreen)
{
    TestWnd child;
    MakeChild(child, frame, CRect(10, 20, 210, 120));

    RECT rect{};
    child.GetWindowRect(&rect);
    // The child's origin (10, 20) is added to the frame's (0, 100), and the size of 200 x 100
    // stays.
    EXPECT_EQ(CRect(rect), CRect(10, 120, 210, 220));
    frame.GetWindowRect(&rect);
    EXPECT_EQ(CRect(rect), CRect(0, 100, 400, 400));
    child.GetClientRect(&rect);
    EXPECT_EQ(CRect(rect), CRect(0, 0, 200, 100));
    // Each shown bar takes 15 off the client area: 200 - 15 = 185 and 100 - 15 = 85. The flags
    // alone decide this here; no bar was created.
    child.m_bVScrollShown = child.m_bHScrollShown = 1;
    child.GetClientRect(&rect);
    EXPECT_EQ(CRect(rect), CRect(0, 0, 185, 85));

    POINT point{5, 5};
    child.ClientToScreen(&point);
    // 5 + 10 = 15 across, and 5 + 20 + 100 = 125 down.
    EXPECT_EQ(CPoint(point), CPoint(15, 125));
    child.ScreenToClient(&point);
    EXPECT_EQ(CPoint(point), CPoint(5, 5));
    // A top-level window's content view counts y from its bottom edge going out, and every
    // conversion coming back counts from the top.
    point = {0, 0};
    // y = 0 goes out as 400, the frame's bottom edge at 100 + 300, and comes back as 400 - 100 =
    // 300. For a top-level window the round trip does not return the starting point, as it does
    // for the child above.
    frame.ClientToScreen(&point);
    EXPECT_EQ(CPoint(point), CPoint(0, 400));
    frame.ScreenToClient(&point);
    EXPECT_EQ(CPoint(point), CPoint(0, 300));

    EXPECT_EQ(::ScreenToClient(nullptr, &point), FALSE);
    EXPECT_EQ(::GetWindowRect(child.m_hWnd, nullptr), FALSE);
    HsWinAttr attr{};
    child.GetWinAttr(&attr);
    EXPECT_EQ(attr.x, 10);
    EXPECT_EQ(attr.height, 100);
}

TEST_F(WndGeometry, MovingReportsSizeThenMove)
{
    TestWnd child;
    MakeChild(child, frame, CRect(10, 20, 110, 70));
    // The arguments are x, y, width and height. The size goes from 100 x 50 to 50 x 60 and the
    // origin from (10, 20) to (30, 40), so both messages are due.
    child.MoveWindow(30, 40, 50, 60);
    EXPECT_EQ(child.Messages(), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
    // A child reports its size with wParam 2, the top-level frame further down with 0.
    EXPECT_EQ(child.calls[0].wParam, 2u);
    EXPECT_EQ(child.calls[0].lParam, Pack(50, 60));
    EXPECT_EQ(child.calls[1].lParam, Pack(30, 40));

    // Only the size changed: no move.
    child.calls.clear();
    child.MoveWindow(30, 40, 70, 60);
    EXPECT_EQ(child.Messages(), (std::vector<UINT>{WM_SIZE}));

    frame.MoveWindow(10, 60, 300, 200);
    EXPECT_EQ(frame.Messages(), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
    EXPECT_EQ(frame.calls[0].wParam, 0u);
    EXPECT_EQ(frame.calls[1].lParam, Pack(10, 60));
    RECT client{};
    // The whole 300 x 200 is client area; nothing is taken off for a border or title.
    frame.GetClientRect(&client);
    EXPECT_EQ(CRect(client), CRect(0, 0, 300, 200));
}

TEST_F(WndGeometry, SetWindowPosCorrectsTooSmallTopLevelSizes)
{
    struct Case {
        const char* name;
        int width;
        int height;
        const char* message;
        int expectedWidth;
        int expectedHeight;
    };
    // A corrected size is larger than the limit that triggers it: height 21 becomes 50, while 22
    // passes unchanged.
    const Case cases[] = {
        {"narrow", 5, 200, "SetWindowPos width error - correcting", 100, 200},
        {"low", 300, 21, "SetWindowPos height error - correcting", 300, 50},
        {"fine", 300, 22, nullptr, 300, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so an alert from the case before is not counted again.
        AlertRecorder alerts;
        frame.calls.clear();
        // SWP_NOMOVE must make the 500, 500 count for nothing; otherwise the position checks and
        // the WM_MOVE count below would fail.
        frame.SetWindowPos(nullptr, 500, 500, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(alerts.CountShowing("Msg", c.message != nullptr ? c.message : "SetWindowPos"),
                  c.message != nullptr ? 1 : 0);
        RECT rect{};
        frame.GetWindowRect(&rect);
        EXPECT_EQ(rect.left, 0);  // the position is kept
        EXPECT_EQ(rect.top, 100);
        EXPECT_EQ(rect.right - rect.left, c.expectedWidth);
        EXPECT_EQ(rect.bottom - rect.top, c.expectedHeight);
        EXPECT_EQ(frame.Count(WM_MOVE), 0);
    }
}

TEST_F(WndGeometry, ZOrderFollowsInsertAfter)
{
    TestWnd a, b, c;
    MakeChild(a, frame, CRect(0, 0, 10, 10), 1);
    MakeChild(b, frame, CRect(0, 0, 10, 10), 2);
    MakeChild(c, frame, CRect(0, 0, 10, 10), 3);
    // The vector runs from the bottom view to the top one, so wndBottom puts a view at the front
    // and wndTop at the end. The lambda returns a copy, which is why the order is read anew after
    // each change.
    auto order = [&] { return frame.m_hWnd->m_children; };

    c.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{c.m_hWnd, a.m_hWnd, b.m_hWnd}));
    c.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{a.m_hWnd, b.m_hWnd, c.m_hWnd}));
    // Any other window: just below it.
    a.SetWindowPos(&c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{b.m_hWnd, a.m_hWnd, c.m_hWnd}));
    // SWP_NOZORDER overrides wndTop: b stays at the front and only the hiding takes effect.
    b.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    EXPECT_EQ(order().front(), b.m_hWnd);
    EXPECT_FALSE(b.IsWindowVisible());

    // These follow the vector order b, a, c, so next leads towards the top and first is the bottom
    // view. Windows counts the other way, from the top down. The hidden b is found like the
    // others.
    EXPECT_EQ(a.GetWindow(GW_HWNDNEXT), &c);
    EXPECT_EQ(a.GetWindow(GW_HWNDPREV), &b);
    EXPECT_EQ(b.GetWindow(GW_HWNDPREV), nullptr);
    EXPECT_EQ(a.GetWindow(GW_HWNDFIRST), &b);
    EXPECT_EQ(a.GetWindow(GW_HWNDLAST), &c);
    EXPECT_EQ(frame.GetWindow(GW_CHILD), &b);
    EXPECT_EQ(a.GetWindow(9), nullptr);
}

TEST_F(WndGeometry, ShowWindowSendsShownOnlyForCodeFive)
{
    TestWnd child;
    MakeChild(child, frame, CRect(0, 0, 10, 10), 1, 0);
    struct Case {
        int code;
        bool visible;
        WPARAM shown;
    };
    // Code 3 makes the view visible just as SW_SHOW does, but only SW_SHOW carries wParam 1.
    for (const Case& c : {Case{SW_SHOW, true, 1}, Case{3, true, 0}, Case{SW_HIDE, false, 0}}) {
        SCOPED_TRACE(c.code);
        child.calls.clear();
        // The child is hidden before the first call and visible before the second, yet both give
        // TRUE. The result does not tell the earlier visibility, as it does in Windows.
        EXPECT_EQ(child.ShowWindow(c.code), TRUE);
        EXPECT_EQ(child.IsWindowVisible() != 0, c.visible);
        ASSERT_EQ(child.Messages(), (std::vector<UINT>{WM_SHOWWINDOW}));
        EXPECT_EQ(child.calls[0].wParam, c.shown);
    }
    // Hidden with its parent.
    child.ShowWindow(SW_SHOW);
    // Set directly on the frame's view; the child's own flag is untouched, so its visibility must
    // be worked out through its parents.
    frame.m_hWnd->m_hidden = true;
    EXPECT_FALSE(child.IsWindowVisible());
    frame.m_hWnd->m_hidden = false;

    // No view was created for this window, so there is nothing to show.
    CWnd loose;
    EXPECT_EQ(loose.ShowWindow(SW_SHOW), FALSE);
}

TEST_F(WndGeometry, FocusMovesBetweenViewsThatAcceptIt)
{
    TestWnd first, second;
    MakeChild(first, frame, CRect(0, 0, 10, 10), 1);
    MakeChild(second, frame, CRect(20, 0, 30, 10), 2);

    EXPECT_EQ(first.SetFocus(), nullptr);
    EXPECT_EQ(first.Messages(), (std::vector<UINT>{WM_SETFOCUS}));
    EXPECT_EQ(CWnd::GetFocus(), &first);

    first.calls.clear();
    EXPECT_EQ(second.SetFocus(), &first);
    EXPECT_EQ(first.Messages(), (std::vector<UINT>{WM_KILLFOCUS}));
    ASSERT_EQ(second.Messages(), (std::vector<UINT>{WM_SETFOCUS}));
    // wParam names the view that lost the focus by its handle, not by its window object.
    EXPECT_EQ(second.calls[0].wParam, reinterpret_cast<WPARAM>(first.m_hWnd));

    // A disabled view refuses, with one log line.
    first.EnableWindow(FALSE);
    EXPECT_FALSE(first.IsWindowEnabled());
    testing::internal::CaptureStderr();
    // Null here means refused, not that nobody had the focus: second still holds it, as checked
    // below.
    EXPECT_EQ(first.SetFocus(), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Request to SetFocus to an NSView which doesn't accept focus"), std::string::npos);
    EXPECT_EQ(CWnd::GetFocus(), &second);
    // The active window is the top-level frame, not the child that has the focus.
    EXPECT_EQ(CWnd::GetActiveWindow(), &frame);
}

TEST_F(WndGeometry, CaptureHandsBackThePreviousCaptureWindow)
{
    TestWnd a, b;
    MakeChild(a, frame, CRect(0, 0, 10, 10), 1);
    MakeChild(b, frame, CRect(0, 0, 10, 10), 2);
    EXPECT_EQ(a.SetCapture(), nullptr);
    EXPECT_EQ(GetCaptureWnd(), &a);
    EXPECT_EQ(b.SetCapture(), &a);
    // A null handle ends the capture and still hands back the previous holder, here as a view
    // handle where the member function gives a window object.
    EXPECT_EQ(::SetCapture(nullptr), b.m_hWnd);
    EXPECT_EQ(GetCaptureWnd(), nullptr);
}

TEST_F(WndGeometry, ParentsAndHitTesting)
{
    TestWnd child, hidden;
    MakeChild(child, frame, CRect(10, 10, 60, 60), 1);
    MakeChild(hidden, frame, CRect(40, 40, 90, 90), 2, 0);
    EXPECT_EQ(child.GetParent(), &frame);
    EXPECT_EQ(child.GetParentFrame(), &frame);
    EXPECT_EQ(child.GetFrameWnd(), frame.m_hWnd);
    EXPECT_EQ(GetParentWnd(child.m_hWnd), &frame);
    EXPECT_TRUE(frame.IsChild(&child));
    EXPECT_FALSE(child.IsChild(&frame));
    EXPECT_FALSE(frame.IsChild(&frame));

    // A control attached without a parent pointer answers its parent view's window, never itself.
    HWND bare = HWND__::Make(0, 0, 5, 5);
    frame.m_hWnd->AddChild(bare);
    // The frame keeps the view from here on, so the hold that came with Make is given up and bare
    // stays usable.
    HsReleaseView(bare);
    CWnd control;
    control.Attach(bare);
    EXPECT_EQ(control.GetParent(), &frame);

    struct Case {
        const char* name;
        POINT point;
        UINT flags;
        CWnd* hit;
    };
    // The point (50, 50) lies in both children, which overlap from 40 to 60. The hidden one was
    // added later and so lies on top, and only CWP_SKIPINVISIBLE lets the search pass it.
    const Case cases[] = {
        {"outside every child", {200, 200}, 0, &frame},
        {"in the child", {20, 20}, 0, &child},
        {"where the hidden one lies on top", {50, 50}, 0, &hidden},
        {"hidden ones skipped", {50, 50}, CWP_SKIPINVISIBLE, &child},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame.ChildWindowFromPoint(c.point, c.flags), c.hit);
    }
    // Takes screen coordinates: y = 120 is 20 inside the frame, whose top edge is at 100.
    EXPECT_EQ(CWnd::WindowFromPoint({20, 120}), &child);
    EXPECT_EQ(CWnd::WindowFromPoint({5, 5}), nullptr);  // above every window
    // The view belongs to the frame, so it is untied from control before control goes out of
    // scope.
    control.Detach();
}

TEST_F(WndGeometry, ResizeObjectReportsTheNewSizeOnlyWhenItChanges)
{
    TestWnd child;
    MakeChild(child, frame, CRect(10, 20, 110, 70));
    // An arbitrary answer to WM_SIZE. Getting it back shows that ResizeObject passes on what the
    // window answered.
    child.answers[WM_SIZE] = 42;
    struct Case {
        const char* name;
        int width;
        int height;
        LRESULT expected;
        int sizeMessages;
    };
    // Each case starts from the size the one before it left, so their order matters: the second
    // repeats 80 x 30 and must send nothing, the third changes the height alone.
    const Case cases[] = {
        {"new size", 80, 30, 42, 1},
        {"same size", 80, 30, 0, 0},
        {"only higher", 80, 31, 42, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        child.calls.clear();
        EXPECT_EQ(ResizeObject(child.m_hWnd, c.width, c.height), c.expected);
        EXPECT_EQ(child.Count(WM_SIZE), c.sizeMessages);
        if (c.sizeMessages > 0) {
            EXPECT_EQ(child.calls[0].wParam, 2u);
            EXPECT_EQ(child.calls[0].lParam, Pack(c.width, c.height));
        }
        EXPECT_EQ(child.m_hWnd->m_width, c.width);
        EXPECT_EQ(child.m_hWnd->m_height, c.height);
        EXPECT_EQ(child.m_hWnd->m_x, 10);  // the origin is kept
    }
    // The cast chooses the overload; a bare nullptr would fit both the view and the top-level
    // window version.
    EXPECT_EQ(ResizeObject(static_cast<HWND>(nullptr), 5, 5), 0);
}

TEST_F(WndGeometry, ResizeObjectOfAPlainViewReturnsZero)
{
    HWND view = HWND__::Make(0, 0, 10, 10);
    frame.m_hWnd->AddChild(view);
    // No window object belongs to this view, so nobody answers a size message and the result is 0,
    // though the size does change.
    EXPECT_EQ(ResizeObject(view, 20, 20), 0);
    EXPECT_EQ(view->m_width, 20);
    // Taken out of the frame first; the release then gives up the hold the test has kept since
    // Make.
    view->RemoveFromParent();
    HsReleaseView(view);
}

TEST_F(WndGeometry, MoveObjectTellsOnlyControlsWithAWindowObject)
{
    TestWnd control;
    HWND view = HWND__::Make(5, 5, 40, 20);
    frame.m_hWnd->AddChild(view);
    // Ties the plain view to control, which is how MoveObject finds a window to tell.
    SetControlReference(view, &control);
    TestWnd child;
    MakeChild(child, frame, CRect(10, 20, 110, 70));

    MoveObject(view, 30, 50, 1);
    EXPECT_EQ(control.Messages(), std::vector<UINT>{WM_MOVE});
    EXPECT_EQ(control.calls[0].wParam, 0u);
    EXPECT_EQ(control.calls[0].lParam, Pack(30, 50));
    EXPECT_EQ(view->m_x, 30);
    EXPECT_EQ(view->m_width, 40);  // the size is kept

    control.calls.clear();
    MoveObject(view, 30, 50, 0);  // the same origin
    EXPECT_TRUE(control.calls.empty());

    // A child window's own view reports its frame itself; moving the origin alone is quiet.
    MoveObject(child.m_hWnd, 60, 70, 0);
    EXPECT_TRUE(child.calls.empty());
    EXPECT_EQ(child.m_hWnd->m_x, 60);

    // Undone while control still exists, so the view is not left referring to a window object that
    // has ended.
    RemoveControlReference(&control);
    view->RemoveFromParent();
    HsReleaseView(view);
}

TEST_F(WndGeometry, TopLevelWindowsMoveAndResizeKeepingTheOtherHalf)
{
    HsTopWindow* window = frame.m_pWindow;
    ASSERT_NE(window, nullptr);
    // The upper left corner stays, so the bottom edge comes to 100 + 250 = 350. WM_SIZE is sent,
    // yet the result is 0.
    EXPECT_EQ(ResizeObject(window, 300, 250), 0);
    RECT rect{};
    frame.GetWindowRect(&rect);
    EXPECT_EQ(CRect(rect), CRect(0, 100, 300, 350));
    EXPECT_EQ(frame.Count(WM_SIZE), 1);

    frame.calls.clear();
    // The size stays: 40 + 300 = 340 and 120 + 250 = 370. Unlike MoveWindow, this sends the frame
    // no WM_MOVE.
    MoveObject(window, 40, 120, 0);
    frame.GetWindowRect(&rect);
    EXPECT_EQ(CRect(rect), CRect(40, 120, 340, 370));
    EXPECT_TRUE(frame.calls.empty());

    EXPECT_EQ(ResizeObject(window, 300, 250), 0);  // unchanged: nothing sent
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_EQ(ResizeObject(static_cast<HsTopWindow*>(nullptr), 1, 1), 0);
}
