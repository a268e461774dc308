// Tests of a window's own scroll bars: creation, layout, ranges over 0-to-1 positions,
// visibility and ScrollWindow (no display needed).
#include <gtest/gtest.h>

#include "core/private/View.h"
#include "helpers/AlertRecorder.h"
#include "helpers/TestWnd.h"
#include "hostshim/Wnd.h"

using tvtest::AlertRecorder;
using tvtest::TestWnd;

namespace {

LPARAM WndScrollPack(int low, int high) { return (static_cast<LPARAM>(high) << 16) | (low & 0xFFFF); }

struct Frame {
    int x, y, width, height;
    bool operator==(const Frame&) const = default;
};

Frame FrameOf(HWND view) { return {view->m_x, view->m_y, view->m_width, view->m_height}; }

// Each test calls Make itself instead of relying on SetUp, because the frame's style and the
// child's place differ between tests.
class WndScroll : public ::testing::Test {
protected:
    // A 200 x 100 child with both bars, in a frame that is not resizable unless asked.
    void Make(DWORD frameStyle = 0, const CRect& rect = CRect(10, 10, 210, 110))
    {
        ASSERT_TRUE(frame.Create(nullptr, "frame", frameStyle, CRect(0, 100, 400, 400), nullptr, 0));
        // Must stand before Create, during which the bars are made; the style passed to Create
        // holds only WS_VISIBLE.
        child.m_dwStyle = WS_VSCROLL | WS_HSCROLL;
        ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, rect, &frame, 3));
        child.calls.clear();
    }

    TestWnd frame;
    TestWnd child;
};

}  // namespace

TEST_F(WndScroll, StyleBitsMakeBothBarsAndTheCorner)
{
    Make();
    ASSERT_NE(child.m_hVScrollBar, nullptr);
    ASSERT_NE(child.m_hHScrollBar, nullptr);
    ASSERT_NE(child.m_hCornerView, nullptr);
    // A bar is 15 thick, so of 200 x 100 each bar gets its length less the other's thickness: 185
    // and 85. The corner view fills the 15 x 15 left over.
    EXPECT_EQ(FrameOf(child.m_hVScrollBar), (Frame{185, 0, 15, 85}));
    EXPECT_EQ(FrameOf(child.m_hHScrollBar), (Frame{0, 85, 185, 15}));
    EXPECT_EQ(FrameOf(child.m_hCornerView), (Frame{185, 85, 15, 15}));
    EXPECT_EQ(GetControlReference(child.m_hVScrollBar), &child);
    // Scroll bars are no children to hit.
    EXPECT_EQ(child.ChildWindowFromPoint({190, 10}), &child);

    // The view's new size is reported less the bars.
    child.MoveWindow(10, 10, 300, 150);
    // 300 - 15 = 285 and 150 - 15 = 135.
    EXPECT_EQ(child.calls.at(0).lParam, WndScrollPack(285, 135));
    EXPECT_EQ(FrameOf(child.m_hVScrollBar), (Frame{285, 0, 15, 135}));
}

TEST_F(WndScroll, HidingOneBarLetsTheOtherRunTheFullLength)
{
    Make();
    child.ShowScrollBar(SB_VERT, FALSE);
    EXPECT_EQ(child.m_bVScrollShown, 0);
    // Without the vertical bar the horizontal one gains its 15 and reaches the full 200, which
    // leaves no corner to fill.
    EXPECT_EQ(FrameOf(child.m_hHScrollBar), (Frame{0, 85, 200, 15}));
    EXPECT_TRUE(child.m_hCornerView->m_hidden);
    child.ShowScrollBar(SB_BOTH, TRUE);
    EXPECT_EQ(FrameOf(child.m_hHScrollBar), (Frame{0, 85, 185, 15}));
    EXPECT_FALSE(child.m_hCornerView->m_hidden);
}

TEST_F(WndScroll, TheLowerRightCornerOfAResizableWindowStaysFree)
{
    // The child's lower right corner (400, 300) coincides with that of the 400 x 300 frame. With a
    // resizable frame the horizontal bar therefore stays at 185 even when it is alone.
    Make(WS_THICKFRAME, CRect(200, 200, 400, 300));
    EXPECT_TRUE(TestForLowerRight(&child));
    child.ShowScrollBar(SB_VERT, FALSE);
    EXPECT_EQ(FrameOf(child.m_hHScrollBar), (Frame{0, 85, 185, 15}));
}

TEST_F(WndScroll, ScrollInfoStoresTheRangeLessThePage)
{
    Make();
    // The highest position stored is 99 - 10 + 1 = 90, at which the last page ends on 99. The knob
    // covers 10 of 100 positions, about 0.1 of the bar.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    EXPECT_TRUE(child.SetScrollInfo(SB_VERT, &info));
    int minimum = -1, maximum = -1;
    child.GetScrollRange(SB_VERT, &minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 90);
    EXPECT_NEAR(child.m_hVScrollBar->m_knobProportion, 0.1, 0.002);

    // Returns the position before the call. 45 of 90 puts the bar at 0.5, and the 200 further down
    // is held to 90, which is 1.0.
    EXPECT_EQ(child.SetScrollPos(SB_VERT, 45), 0);
    EXPECT_DOUBLE_EQ(child.m_hVScrollBar->m_scrollValue, 0.5);
    EXPECT_EQ(child.GetScrollPos(SB_VERT), 45);
    EXPECT_EQ(child.SetScrollPos(SB_VERT, 200), 45);
    EXPECT_DOUBLE_EQ(child.m_hVScrollBar->m_scrollValue, 1.0);

    SCROLLINFO read{};
    EXPECT_TRUE(child.GetScrollInfo(SB_VERT, &read));
    EXPECT_EQ(read.nMin, 0);
    EXPECT_EQ(read.nMax, 90);
    // The page of 10 is already taken off the maximum and is not handed back. With 1 here, the
    // same sum 90 - 1 + 1 leaves the range as it is.
    EXPECT_EQ(read.nPage, 1u);
    EXPECT_EQ(read.nPos, 90);
    EXPECT_FALSE(child.GetScrollInfo(7, &read));
    EXPECT_EQ(child.m_bVScrollGuard, 0);
}

TEST_F(WndScroll, AnEmptyRangeHidesTheBarUnlessAskedNotTo)
{
    Make();
    struct Case {
        UINT mask;
        bool hidden;
    };
    for (const Case& c : {Case{SIF_RANGE | SIF_KEEPVISIBILITY, false}, Case{SIF_RANGE, true}}) {
        SCOPED_TRACE(c.mask);
        // Shown again before each case, so a bar hidden by one case does not decide the next.
        child.ShowScrollBar(SB_HORZ, TRUE);
        SCROLLINFO info{sizeof info, c.mask, 5, 5, 1, 0, 0};
        child.SetScrollInfo(SB_HORZ, &info);
        // Minimum and maximum are both 5, so there is no span to divide by; the bar must stand at
        // 0.0 whatever position is asked for.
        child.SetScrollPos(SB_HORZ, 9);
        EXPECT_DOUBLE_EQ(child.m_hHScrollBar->m_scrollValue, 0.0);
        EXPECT_EQ(child.m_hHScrollBar->m_hidden, c.hidden);
    }
}

TEST_F(WndScroll, BarsAreMadeOnDemandAndMissingOnesAnswerZero)
{
    // Created by hand, since Make would set the style bits that bring both bars at once.
    ASSERT_TRUE(frame.Create(nullptr, "frame", 0, CRect(0, 100, 400, 400), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 100, 100), &frame, 3));
    EXPECT_EQ(child.GetScrollPos(SB_VERT), 0);
    // Setting a position on a missing bar gives 0 and does not create it; only SetScrollInfo does,
    // as the null check on the horizontal bar below shows.
    EXPECT_EQ(child.SetScrollPos(SB_HORZ, 3), 0);
    SCROLLINFO info{sizeof info, SIF_RANGE, 0, 10, 1, 0, 0};
    EXPECT_TRUE(child.SetScrollInfo(SB_VERT, &info));
    EXPECT_NE(child.m_hVScrollBar, nullptr);
    EXPECT_EQ(child.m_hHScrollBar, nullptr);
    // The call sets up one bar at a time, so SB_BOTH is refused.
    EXPECT_FALSE(child.SetScrollInfo(SB_BOTH, &info));
    // A top-level window has no view of the layer's own class to carry bars.
    EXPECT_FALSE(frame.SetScrollInfo(SB_VERT, &info));
}

TEST_F(WndScroll, ScrollWindowMovesChildrenButNotTheBars)
{
    Make();
    TestWnd inner;
    ASSERT_TRUE(inner.Create(nullptr, "", WS_VISIBLE, CRect(5, 5, 25, 25), &child, 4));
    inner.calls.clear();
    child.ScrollWindow(0, 10);
    // Only y changes, from 5 to 5 + 10 = 15. The inner window is moved without being sent a
    // message.
    EXPECT_EQ(FrameOf(inner.m_hWnd), (Frame{5, 15, 20, 20}));
    EXPECT_EQ(FrameOf(child.m_hVScrollBar), (Frame{185, 0, 15, 85}));
    EXPECT_TRUE(inner.calls.empty());

    AlertRecorder alerts;
    // A shift along both axes in one call raises an alert, so callers scroll one direction at a
    // time.
    child.ScrollWindow(3, 3);
    EXPECT_EQ(alerts.CountShowing("Scrolling in both directions simultaneously"), 1);
}
