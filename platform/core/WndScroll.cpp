// A window's own scroll bars: 15-pixel scrollers along the right and bottom edges of its view
// with a corner view between them, integer ranges over the scrollers' 0-to-1 positions, and
// ScrollWindow.
#include <algorithm>
#include <cmath>

#include "core/private/View.h"
#include "gtk/private/NativeView.h"
#include "hostshim/Wnd.h"

namespace {

// Keeps each window's bar state in two places: the scroller view holds a position from 0 to 1, and
// the window holds the integer range that gives it meaning. Setting a position clamps and divides
// by the range, and reading it multiplies back, so a range has to be stored before a position is
// set against it. SetScrollInfo drives most of this: it makes a missing bar, stores the range,
// then sets the position and the visibility. Changes of visibility go through ShowScrollBar, which
// updates the shown flags and then lays the bars out again, since the length of one bar depends on
// whether the other is shown.
constexpr int kBar = kScrollBarThickness;

// A continuous scroller added on top of the window's view and registered to the window.
HWND MakeScroller(CWnd* wnd, int x, int y, int width, int height, bool shown)
{
    HWND scroller = HWND__::Make(x, y, width, height);
    scroller->m_isScroller = true;
    // Set before the view is added, so a bar made hidden joins its parent already hidden, with no
    // separate call to Show.
    scroller->m_hidden = !shown;
    SetControlReference(scroller, wnd);
    wnd->m_hWnd->AddChild(scroller);
    HsReleaseView(scroller);  // the view keeps it
    return scroller;
}

void Show(HWND view, bool show)
{
    // Nothing is passed to the native side when the state already matches, so callers may repeat a
    // request freely.
    if (view->m_hidden == !show)
        return;
    view->m_hidden = !show;
    HsNativeViewVisible(view);
}

// The scroller a bar code names: the window's own bars, or its view for a scroll-bar control.
HWND ScrollerFor(const CWnd* wnd, int bar)
{
    // A handle whose view is no longer live comes back as null, so callers need just one test.
    // SB_BOTH names no single scroller and gives null too.
    switch (bar) {
    case SB_VERT:
        return HsViewIsLive(wnd->m_hVScrollBar) ? wnd->m_hVScrollBar : nullptr;
    case SB_HORZ:
        return HsViewIsLive(wnd->m_hHScrollBar) ? wnd->m_hHScrollBar : nullptr;
    case SB_CTL:
        return HsViewIsLive(wnd->m_hWnd) ? wnd->m_hWnd : nullptr;
    default:
        return nullptr;
    }
}

// A scroll-bar control uses the vertical range.
const HsScrollRange& RangeFor(const CWnd* wnd, int bar)
{
    return bar == SB_HORZ ? wnd->m_hScrollRange : wnd->m_vScrollRange;
}

// Maps the 0-to-1 value onto the range and drops the fraction: 0.5 in a range of 0 to 90 gives 45,
// and 0.999 gives 89. An empty range, with min equal to max, gives min.
int PositionOf(HWND scroller, const HsScrollRange& range)
{
    return static_cast<int>(range.min + scroller->m_scrollValue * (range.max - range.min));
}

double KnobProportion(const SCROLLINFO& info)
{
    if (info.nMin < info.nMax)
        return (static_cast<double>(info.nPage) - info.nMin) / (info.nMax - info.nMin);
    return 100;  // a full knob
}

// Lays the bars out again for the window's present size. Just the width and height of the frame
// are used, so its position does not matter, and the reported bar sizes are dropped.
void LayOut(CWnd* wnd)
{
    RECT frame{};
    wnd->GetWindowRect(&frame);
    int barWidth = 0;
    int barHeight = 0;
    SizeAndPlaceScrollBars(wnd, frame.right - frame.left, frame.bottom - frame.top, &barWidth,
                           &barHeight);
}

// The window's own bar, shown or hidden, unless it has one.
void MakeBar(CWnd* wnd, int bar, bool shown)
{
    // A reference to the window's own member, so the assignments below store the new scroller in
    // the window itself.
    HWND& made = bar == SB_VERT ? wnd->m_hVScrollBar : wnd->m_hHScrollBar;
    if (!wnd->isCustomNSView() || HsViewIsLive(made))
        return;
    const HWND view = wnd->m_hWnd;
    if (bar == SB_VERT) {
        made = MakeScroller(wnd, view->m_width - kBar, 0, kBar, view->m_height - kBar, shown);
        wnd->m_bVScrollShown = shown;
    } else {
        made = MakeScroller(wnd, 0, view->m_height - kBar, view->m_width - kBar, kBar, shown);
        wnd->m_bHScrollShown = shown;
    }
    // The frames above leave room for a corner at first. In a view 200 high the vertical bar
    // starts 185 long, and this call stretches it to 200 if no horizontal bar is shown and the
    // view is not in the window's lower-right corner. The shown flag must be set by now, as the
    // layout reads it.
    LayOut(wnd);
}

}  // namespace

// True when the view's far corner falls exactly on that of the content view of a resizable window.
// A 500 by 500 view at 300, 100 matches in content of 800 by 600; one pixel less in either
// direction does not.
bool TestForLowerRight(CWnd* wnd)
{
    if (wnd == nullptr || !HsViewIsLive(wnd->m_hWnd))
        return false;
    HsTopWindow* window = wnd->m_hWnd->TopWindow();
    if (window == nullptr || !window->m_resizable || window->m_contentView == nullptr)
        return false;
    int x = 0;
    int y = 0;
    wnd->m_hWnd->OriginInRoot(&x, &y);
    const HWND content = window->m_contentView;
    return x + wnd->m_hWnd->m_width == content->m_width &&
           y + wnd->m_hWnd->m_height == content->m_height;
}

// Places whichever bars exist inside a view of the given size. The outputs are written just for a
// bar that is not hidden and are otherwise left alone, so the caller must set them to zero first.
// Either pointer may be null.
void SizeAndPlaceScrollBars(CWnd* wnd, int width, int height, int* barWidth, int* barHeight)
{
    if (wnd == nullptr)
        return;
    const bool lowerRight = TestForLowerRight(wnd);
    HWND vertical = HsViewIsLive(wnd->m_hVScrollBar) ? wnd->m_hVScrollBar : nullptr;
    HWND horizontal = HsViewIsLive(wnd->m_hHScrollBar) ? wnd->m_hHScrollBar : nullptr;
    if (vertical != nullptr) {
        // The lower-right corner of a resizable window is left to its resize grip.
        const int h = lowerRight || (horizontal != nullptr && wnd->m_bHScrollShown) ? height - kBar
                                                                                   : height;
        // Hidden bars are placed as well, so they already have the right frame when they are shown
        // later.
        HsViewSetFrameQuietly(vertical, width - kBar, 0, kBar, h);
        if (!vertical->m_hidden && barWidth != nullptr)
            *barWidth = kBar;
    }
    if (horizontal != nullptr) {
        const int w = lowerRight || (vertical != nullptr && wnd->m_bVScrollShown) ? width - kBar
                                                                                  : width;
        HsViewSetFrameQuietly(horizontal, 0, height - kBar, w, kBar);
        if (!horizontal->m_hidden && barHeight != nullptr)
            *barHeight = kBar;
    }
    HWND corner = HsViewIsLive(wnd->m_hCornerView) ? wnd->m_hCornerView : nullptr;
    // The corner is placed, and shown or hidden, just when both bars exist; it is visible only
    // while neither of them is hidden.
    if (corner != nullptr && vertical != nullptr && horizontal != nullptr) {
        HsViewSetFrameQuietly(corner, width - kBar, height - kBar, kBar, kBar);
        Show(corner, !vertical->m_hidden && !horizontal->m_hidden);
    }
}

// A bar that already exists is left as it is, so this does not bring back a hidden one;
// ShowScrollBar does that.
void CWnd::CreateVScroll() { MakeBar(this, SB_VERT, true); }

void CWnd::CreateHScroll() { MakeBar(this, SB_HORZ, true); }

void CWnd::CreateVHScrollFill()
{
    if (!isCustomNSView() || HsViewIsLive(m_hCornerView))
        return;
    HWND corner = HWND__::Make(m_hWnd->m_width - kBar, m_hWnd->m_height - kBar, kBar, kBar);
    corner->m_isCorner = true;
    m_hWnd->AddChild(corner);
    HsReleaseView(corner);
    m_hCornerView = corner;
    m_bCornerShown = 1;
    LayOut(this);
}

// For SB_CTL the window's own view is the scroll bar, so the view itself is shown or hidden and no
// layout follows. SB_BOTH applies the request to each bar that exists.
void CWnd::ShowScrollBar(UINT bar, BOOL show)
{
    const bool wanted = show != 0;
    if (bar == SB_CTL) {
        if (HsViewIsLive(m_hWnd))
            Show(m_hWnd, wanted);
        return;
    }
    if (bar > SB_BOTH)
        return;
    if ((bar == SB_VERT || bar == SB_BOTH) && HsViewIsLive(m_hVScrollBar) && (m_bVScrollShown != 0) != wanted) {
        Show(m_hVScrollBar, wanted);
        m_bVScrollShown = wanted;
    }
    if ((bar == SB_HORZ || bar == SB_BOTH) && HsViewIsLive(m_hHScrollBar) && (m_bHScrollShown != 0) != wanted) {
        Show(m_hHScrollBar, wanted);
        m_bHScrollShown = wanted;
    }
    // Must come after the flags are updated: hiding the horizontal bar can let the vertical one
    // take the full height, and the layout learns of it from the flag.
    LayOut(this);
}

// An empty range means there is nothing to scroll, so the bar is hidden; it returns once min is
// below max.
void CWnd::ShowHideVert()
{
    if (HsViewIsLive(m_hVScrollBar))
        ShowScrollBar(SB_VERT, m_vScrollRange.min < m_vScrollRange.max);
}

void CWnd::ShowHideHorz()
{
    if (HsViewIsLive(m_hHScrollBar))
        ShowScrollBar(SB_HORZ, m_hScrollRange.min < m_hScrollRange.max);
}

// The scroller's 0-to-1 value is not touched, so the position read back moves with the range: a
// bar at 0.5 reads 50 in 0 to 100 and 100 after a change to 0 to 200. Any code but SB_HORZ stores
// the vertical range, and SB_CTL does so without changing visibility.
void CWnd::SetScrollRange(int bar, int minimum, int maximum, BOOL)
{
    if (bar == SB_HORZ) {
        m_hScrollRange.min = minimum;
        m_hScrollRange.max = maximum;
        ShowHideHorz();
        return;
    }
    m_vScrollRange.min = minimum;
    m_vScrollRange.max = maximum;
    if (bar == SB_VERT)
        ShowHideVert();
}

// Without a live view the outputs keep whatever the caller had in them.
void CWnd::GetScrollRange(int bar, int* minimum, int* maximum) const
{
    if (!HsViewIsLive(m_hWnd))
        return;
    const HsScrollRange& range = bar == SB_HORZ ? m_hScrollRange : m_vScrollRange;
    if (minimum != nullptr)
        *minimum = range.min;
    if (maximum != nullptr)
        *maximum = range.max;
}

BOOL CWnd::SetScrollInfo(int bar, SCROLLINFO* info, BOOL)
{
    if (info == nullptr)
        return FALSE;
    if (bar == SB_VERT || bar == SB_HORZ) {
        HsScrollRange& range = bar == SB_VERT ? m_vScrollRange : m_hScrollRange;
        HsScrollRange wanted = range;
        if (info->fMask & SIF_RANGE) {
            wanted.min = info->nMin;
            // The stored maximum is the last position that still shows a full page: 0 to 99 with a
            // page of 10 gives 90. When the page exceeds the range, as with 0 to 5 and a page of
            // 10, the result of -4 is raised to nMin, which makes the range empty.
            wanted.max = std::max(info->nMin, static_cast<int>(info->nMax - info->nPage + 1));
        }
        // A bar that its first range hides is made hidden: most windows never show theirs.
        const bool shown = (info->fMask & SIF_KEEPVISIBILITY) || wanted.min < wanted.max;
        // The new range is kept aside until a scroller is known to exist, so a failure here leaves
        // the stored range unchanged.
        MakeBar(this, bar, shown);
        HWND scroller = ScrollerFor(this, bar);
        if (scroller == nullptr)
            return FALSE;
        range.min = wanted.min;
        range.max = wanted.max;
        if (info->fMask & SIF_PAGE) {
            range.page = info->nPage;
            scroller->m_knobProportion = KnobProportion(*info);
            HsNativeScroller(scroller);
        }
        // Follows the range update because SetScrollPos clamps to the stored range; done earlier,
        // a position of 150 meant for a new range of 0 to 200 would be cut to an old maximum of
        // 100.
        if (info->fMask & SIF_POS)
            SetScrollPos(bar, info->nPos);
        if (!(info->fMask & SIF_KEEPVISIBILITY)) {
            if (bar == SB_VERT)
                ShowHideVert();
            else
                ShowHideHorz();
        }
        return TRUE;
    }
    if (bar != SB_CTL || !HsViewIsLive(m_hWnd))
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        // A control's range is stored as given, without taking the page off the maximum as is done
        // for the window's own bars.
        m_vScrollRange.min = info->nMin;
        m_vScrollRange.max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) {
        m_hScrollRange.page = info->nPage;
        m_hWnd->m_knobProportion = KnobProportion(*info);
        HsNativeScroller(m_hWnd);
    }
    if (info->fMask & SIF_POS)
        SetScrollPos(SB_CTL, info->nPos);
    return TRUE;
}

// The mask is ignored: every field set here is filled in on each successful call, with a page of 1
// and the track position equal to the position.
BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT)
{
    HWND scroller = ScrollerFor(this, bar);
    if (info == nullptr || scroller == nullptr)
        return FALSE;
    const HsScrollRange& range = RangeFor(this, bar);
    info->nMin = range.min;
    info->nMax = range.max;
    info->nPage = 1;
    info->nPos = PositionOf(scroller, range);
    info->nTrackPos = info->nPos;
    return TRUE;
}

// Returns the position held before the call, or 0 when there is no live scroller.
int CWnd::SetScrollPos(int bar, int position, BOOL)
{
    // The chosen byte is 1 while the position is being changed and is cleared on both ways out; a
    // new early return has to clear it too.
    BYTE* guard = bar == SB_VERT ? &m_bVScrollGuard : bar == SB_HORZ ? &m_bHScrollGuard : &m_bCtlScrollGuard;
    *guard = 1;
    HWND scroller = ScrollerFor(this, bar);
    if (scroller == nullptr) {
        *guard = 0;
        return 0;
    }
    const HsScrollRange& range = RangeFor(this, bar);
    const int previous = PositionOf(scroller, range);
    // The upper bound is raised to min if the range is reversed, because std::clamp requires its
    // bounds in order. In 0 to 90, a request for 120 becomes 90 and is stored as 1.0; an empty
    // range stores 0.0 and avoids dividing by zero.
    const int clamped = std::clamp(position, static_cast<int>(range.min), static_cast<int>(std::max(range.min, range.max)));
    scroller->m_scrollValue =
        range.min < range.max ? static_cast<double>(clamped - range.min) / (range.max - range.min) : 0.0;
    HsNativeScroller(scroller);
    *guard = 0;
    return previous;
}

int CWnd::GetScrollPos(int bar) const
{
    HWND scroller = ScrollerFor(this, bar);
    return scroller != nullptr ? PositionOf(scroller, RangeFor(this, bar)) : 0;
}

void CWnd::ScrollWindow(int dx, int dy, const RECT* rect, const RECT*)
{
    if (!HsViewIsLive(m_hWnd))
        return;
    RECT area{};
    if (rect != nullptr)
        area = *rect;
    else
        GetClientRect(&area);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;

    HsNativeScrollPixels(m_hWnd, area, dx, dy);
    // The bars and the corner are children of the same view but must stay at its edges, so they
    // are left out of the move.
    for (HWND child : m_hWnd->m_children)
        if (!child->m_isScroller && !child->m_isCorner)
            HsViewSetFrameQuietly(child, child->m_x + dx, child->m_y + dy, child->m_width,
                                  child->m_height);

    if (dx != 0) {
        // The strip starts at the edge the content moves away from and is twice the distance wide.
        // With dx of -10 in an area from 0 to 200 it runs from 180 to 200; with dx of 10, from 0
        // to 20.
        const int left = dx > 0 ? area.left : area.left + width + 2 * dx;
        const RECT strip{left, area.top, left + 2 * std::abs(dx), area.top + height};
        HsNativeInvalidate(m_hWnd, &strip);
    }
    if (dy != 0) {
        const int top = dy > 0 ? area.top : area.top + height + 2 * dy;
        const RECT strip{area.left, top, area.left + width, top + 2 * std::abs(dy)};
        HsNativeInvalidate(m_hWnd, &strip);
        // The program scrolls one direction per call.
        if (dx != 0)
            ::MessageBox(nullptr, "Scrolling in both directions simultaneously, must enhance ScrollWindow code",
                         "Msg", 1);
    }
    // The bars and the corner lie inside the view whose pixels were just moved, so each live one
    // is invalidated as well.
    for (HWND decoration : {m_hVScrollBar, m_hHScrollBar, m_hCornerView})
        if (HsViewIsLive(decoration))
            HsNativeInvalidate(decoration, nullptr);
}
