// TVTEdit: how large the frame is made, what a resize does, and scrolling the panel.
#include <algorithm>
#include <cstring>

#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "hostshim/Files.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/App.h"
#include "hostshim/Frame.h"
#include "hostshim/FreeFunctions.h"

namespace {

// Distance of one line step; ScrollMove shortens it at either end of the range.
constexpr int kLine = 16;
// InitScroll reserves this width and PositionWJListEdit fills it, so both must use the same value.
constexpr int kListWidth = 240;
constexpr UINT kMsgSingleEditorArea = 33021;
constexpr UINT kMsgSetFixedSize = 32975;
constexpr UINT kMsgScrollBarNotice = 32777;
constexpr int kTextScrollBarId = 24991;
constexpr int kSubPlaceNewEditor = 106;

// The active child frame of the main window, when it is not minimised (style 0x20).
bool ActiveChildShown()
{
    // Also false when there is no application, when the main window is not an MDI frame, or when
    // no child is active.
    CWinApp* app = AfxGetApp();
    auto* main = app ? dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd) : nullptr;
    CWnd* active = main ? main->MDIGetActive(nullptr) : nullptr;
    return active && (active->GetStyle() & 0x20) == 0;
}

}  // namespace

// Works out m_frameRect and, in two of its three ways, m_createAttr. A bank's patch or a nonzero
// environment uses the saved or creation rectangle, a file with a stored window size uses that,
// and otherwise the size is derived from the panel.
void TVTEdit::ResizeParentWindow(CRect r)
{
    DataFile* file = m_pDoc ? m_pDoc->GetDataFile() : nullptr;
    const int environment = m_pBasics ? m_pBasics->MainEnvironment(-1) : 0;
    if (environment != 0 || (m_pDoc && m_pDoc->m_pBankFile)) {
        if (AfxGetApp() && !m_pGrpWnd && ActiveChildShown()) {
            if (m_hasSavedRect)
                m_frameRect.SetRect(m_savedRect[0], m_savedRect[1], m_savedRect[0] + m_savedRect[2],
                                    m_savedRect[1] + m_savedRect[3]);
            else
                m_frameRect.SetRect(m_createAttr.m_x, m_createAttr.m_y,
                                    m_createAttr.m_x + m_createAttr.m_width,
                                    m_createAttr.m_y + m_createAttr.m_height);
            CRect client;
            if (CWnd* parent = GetParent())
                parent->GetClientRect(&client);
            // The view is stretched from its own position to the right and bottom edges of the
            // parent's client area.
            MoveWindow(m_createAttr.m_x, m_createAttr.m_y, client.Width() - m_createAttr.m_x,
                       client.Height() - m_createAttr.m_y, TRUE);
        } else {
            m_frameRect.SetRect(0, 0, m_createAttr.m_width, m_createAttr.m_height);
        }
        return;
    }

    const DFXtra* xtra = file ? GetXtra(file) : nullptr;
    // Sizes of 0 by 0 and 100 by 100 count as not stored. Both sides must match, so 100 by 80 is
    // used.
    if (xtra && !(xtra->m_winWidth == 0 && xtra->m_winHeight == 0) &&
        !(xtra->m_winWidth == 100 && xtra->m_winHeight == 100)) {
        bool fromXtra = false;
        if (AfxGetApp() && ActiveChildShown()) {
            m_frameRect.SetRect(xtra->m_winLeft, xtra->m_winTop, xtra->m_winLeft + xtra->m_winWidth,
                                xtra->m_winTop + xtra->m_winHeight);
            fromXtra = true;
        }
        m_createAttr.m_x = 0;
        m_createAttr.m_y = 0;
        m_createAttr.m_width = r.Width();
        m_createAttr.m_height = r.Height();
        // Without a shown active child the stored position is not applied, and the frame takes the
        // size of r at the origin.
        if (!fromXtra)
            m_frameRect.SetRect(0, 0, m_createAttr.m_width, m_createAttr.m_height);
        return;
    }

    const bool noMargin = m_pWndo && m_pWndo->m_noScroll;
    const int panelW = m_pWndo ? m_pWndo->m_width : 0;
    const int panelH = m_pWndo ? m_pWndo->m_height : 0;
    CRect frame(0, 0, panelW + GetSystemMetrics(9) + (noMargin ? 0 : 12),
                panelH + GetSystemMetrics(11) + (noMargin ? 0 : 24));
    // CalcWindowRect grows the rectangle outward from client to window size, which can make left
    // and top negative. The offset below brings the corner back to 0,0 and keeps the size.
    if (CWnd* parent = GetParent())
        parent->CalcWindowRect(&frame, 0);
    frame.OffsetRect(-frame.left, -frame.top);

    CRect area;
    CWnd* areaWnd = m_pOwnerWnd;
    // A single instrument document asks the owner which window limits the frame. A null answer
    // means that nothing is cut.
    if (m_pOwnerWnd && m_pDoc && m_pDoc->m_singleInstrument)
        areaWnd = reinterpret_cast<CWnd*>(m_pOwnerWnd->SendMessage(kMsgSingleEditorArea, 0, 0));
    if (areaWnd)
        areaWnd->GetClientRect(&area);
    // Remember which axis was cut to the area, because the end of the method treats cut and uncut
    // axes differently.
    bool cutX = false, cutY = false;
    if (areaWnd && frame.Width() > area.Width()) {
        frame.right = frame.left + area.Width();
        cutX = true;
    }
    if (areaWnd && frame.Height() > area.Height()) {
        frame.bottom = frame.top + area.Height();
        cutY = true;
    }
    // An editor without controls gets a fixed size whatever the panel and the area gave.
    if (!m_pControls || m_pControls->GetSize() == 0)
        frame.SetRect(0, 0, 320, 120);

    CRect place = frame;
    bool asked = false;
    if (AfxGetApp() && ActiveChildShown() && m_pExtras &&
        std::strcmp(m_pExtras->m_name, "New") == 0 && m_pOwnerWnd) {
        Message record = {};
        record.m_code = kSubPlaceNewEditor;
        // The owner gets a copy it may change, and frame keeps the computed size for the
        // comparisons below. The copy lives on the stack, so it can be used only during the
        // SendMessage.
        CRect copy = frame;
        record.m_args[2] = &copy;
        m_pOwnerWnd->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
        // The answer may make the window smaller or move it, but not wider than computed.
        if (frame.Width() < copy.Width())
            copy.right = copy.left + frame.Width();
        if (frame.Height() < copy.Height())
            copy.bottom = copy.top + frame.Height();
        copy.top = 0;
        m_frameRect = copy;
        place = copy;
        asked = true;
    }
    m_createAttr.m_x = place.left;
    m_createAttr.m_y = place.top;
    // Moving top to 0 without bottom can make place taller than frame: 30 to 330 becomes 0 to 330.
    // The smaller value keeps the view at a frame height of 300.
    m_createAttr.m_width = std::min(frame.Width(), place.Width());
    m_createAttr.m_height = std::min(frame.Height(), place.Height());

    if (noMargin) {
        int w = frame.Width(), h = frame.Height();
        // An uncut axis gives back the allowance added above except for one unit: with a metric of
        // 17, a width of 417 becomes 401.
        if (!cutX)
            w -= GetSystemMetrics(9) - 1;
        if (!cutY)
            h -= GetSystemMetrics(11) - 1;
        // This replaces the rectangle even when the owner was asked; the other branch keeps the
        // owner's answer.
        m_frameRect.SetRect(0, 0, w, h);
    } else if (!asked) {
        m_frameRect.SetRect(0, 0, m_createAttr.m_width, m_createAttr.m_height);
    }
}

void TVTEdit::OnSize(UINT type, int width, int height)
{
    CWnd::OnSize(type, width, height);
    HandleOnSize();
}

// Either the view has a fixed size and loses its scroll bars, or the new window size is recorded
// and the scroll ranges follow it.
void TVTEdit::HandleOnSize()
{
    // While m_sizeMode is 0 the set is asked again on each resize. An answer of 0 means fixed
    // size, and from then on the question is skipped.
    if (m_sizeMode == 0 && m_pDoc && m_pDoc->inGroup()) {
        VTDoc* set = m_pDoc->GetParentDoc();
        m_sizeMode = set && set->SendMessage(kMsgSetFixedSize, 0, 0) == 0 ? 1 : 0;
    }
    if (m_sizeMode != 0) {
        DisableScrollBars();
        return;
    }
    CRect window;
    GetWindowRect(&window);
    m_createAttr.m_width = window.Width();
    m_createAttr.m_height = window.Height();
    if (m_pCallback)
        m_pCallback->CalcBitmapSize();
    InitScroll();
    if (m_pDoc)
        m_pDoc->SetXtra();
}

void TVTEdit::DisableScrollBars()
{
    if (m_scrollBarsDisabled)
        return;
    // Set before the bars are hidden, because hiding them can resize the client area and lead back
    // here through OnSize.
    m_scrollBarsDisabled = 1;
    ShowScrollBar(3, FALSE);
    // GetWindowRect answers in screen coordinates, so the corner can be compared with 0,0 only
    // after conversion to the parent's.
    CRect window;
    GetWindowRect(&window);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&window);
    if (window.left == 0 && window.top == 0 && m_pWndo)
        SetWindowPos(nullptr, 0, 0, m_pWndo->m_width, m_pWndo->m_height, 149);
}

// Recomputes both scroll ranges from the panel and client sizes, pulls the positions back into
// range and shifts the picture by the difference.
void TVTEdit::InitScroll()
{
    if (m_scrollBarsDisabled || !m_pWndo)
        return;
    const bool noMargin = m_pWndo->m_noScroll != 0;
    CRect client;
    GetClientRect(&client);
    const BOOL redraw = IsWindowVisible();

    const int c = m_pWndo->m_width + (m_pWJListEdit ? GetSystemMetrics(9) + kListWidth : 0) +
                  (noMargin ? 0 : 8);
    // An 800 wide panel with the margin of 8 and no list makes 808; a client width of 600 leaves
    // 208 to scroll. A client wider than the panel gives 0, not a negative range.
    m_scrollMaxX = static_cast<short>(std::max(0, c - static_cast<int>(client.Width())));
    const int oldX = m_scrollX;
    // The position survives only if the client is short by more than the metric; otherwise the
    // panel returns to its left edge.
    if (client.Width() < c - GetSystemMetrics(9)) {
        if (m_scrollX > m_scrollMaxX)
            m_scrollX = m_scrollMaxX;
    } else {
        m_scrollX = 0;
    }
    const int dx = m_scrollX - oldX;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = 0x0E;
    info.nMin = 0;
    info.nMax = c > 0 ? c - 1 : 0;
    info.nPage = static_cast<UINT>(client.Width());
    info.nPos = m_scrollX;
    SetScrollInfo(1, &info, redraw);
    // Tested again because changing a bar can resize the client area, and OnSize may have disabled
    // the bars meanwhile.
    if (m_scrollBarsDisabled)
        return;

    const int o = m_pWndo->m_height + (m_isPluginView ? 20 : 0) + (noMargin ? 0 : 8);
    m_scrollMaxY = static_cast<short>(std::max(0, o - static_cast<int>(client.Height())));
    const int oldY = m_scrollY;
    if (client.Height() < o - GetSystemMetrics(11)) {
        if (m_scrollY > m_scrollMaxY)
            m_scrollY = m_scrollMaxY;
    } else {
        m_scrollY = 0;
    }
    const int dy = m_scrollY - oldY;
    if (dx != 0 || dy != 0) {
        // A value tip would stay at the old place while its control moves away.
        if (IsValueTipShowing())
            HideValueTip();
        // The platform scrolls one axis at a time.
        if (dx != 0)
            ScrollWindow(-dx, 0, nullptr, nullptr);
        if (dy != 0)
            ScrollWindow(0, -dy, nullptr, nullptr);
    }
    info.nMax = o > 0 ? o - 1 : 0;
    info.nPage = static_cast<UINT>(client.Height());
    info.nPos = m_scrollY;
    SetScrollInfo(0, &info, redraw);
    if (!m_scrollBarsDisabled)
        PositionWJListEdit();
}

// One axis of the scroll handlers: the move a code asks for.
static int ScrollMove(UINT code, int position, int at, int max, int page, bool& moves)
{
    // Only a line step at the end of the range clears this. The other codes count as handled even
    // when the distance is 0.
    moves = true;
    switch (code) {
    case 0:
        if (at < max)
            return std::min(kLine, max - at);
        moves = false;
        return 0;
    case 1:
        return std::min(page, max - at);
    case 2:
        if (at != 0)
            return at < kLine ? -at : -kLine;
        moves = false;
        return 0;
    case 3:
        return at - page < 0 ? -at : -page;
    case 4:
    case 5:
        // The thumb codes carry an absolute position, so the distance is its difference from the
        // current one.
        return position - at;
    default:
        return 0;
    }
}

void TVTEdit::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (bar) {
        auto* barWnd = reinterpret_cast<CWnd*>(bar);
        // The notice is posted, so the text editor handles it after this call has returned.
        if (barWnd->GetDlgCtrlID() == kTextScrollBarId && m_pTextEditWnd)
            m_pTextEditWnd->PostMessage(kMsgScrollBarNotice, 0, 0);
        // A message from a scroll bar control is handed back to that control, code in the low word
        // and position in the high word, and the panel does not scroll.
        barWnd->SendMessage(221, code | position << 16, reinterpret_cast<LPARAM>(barWnd->GetSafeHwnd()));
        CWnd::OnVScroll(code, position, bar);
        return;
    }
    if (ScrollAxis(true, code, position))
        CWnd::OnVScroll(code, position, nullptr);
}

void TVTEdit::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (bar) {
        auto* barWnd = reinterpret_cast<CWnd*>(bar);
        barWnd->SendMessage(220, code | position << 16, reinterpret_cast<LPARAM>(barWnd->GetSafeHwnd()));
        CWnd::OnHScroll(code, position, bar);
        return;
    }
    if (ScrollAxis(false, code, position))
        CWnd::OnHScroll(code, position, nullptr);
}

bool TVTEdit::ScrollAxis(bool vertical, UINT code, UINT position)
{
    if (m_scrollBarsDisabled)
        return false;
    CRect client;
    GetClientRect(&client);
    // A reference, so the update below writes straight to the member of the chosen axis.
    short& at = vertical ? m_scrollY : m_scrollX;
    bool moves = false;
    const int d = ScrollMove(code, static_cast<int>(position), at,
                             vertical ? m_scrollMaxY : m_scrollMaxX,
                             vertical ? client.Height() : client.Width(), moves);
    if (!moves)
        return false;
    if (IsValueTipShowing())
        HideValueTip();
    at = static_cast<short>(at + d);
    ScrollWindow(vertical ? 0 : -d, vertical ? -d : 0, nullptr, nullptr);
    SetScrollPos(vertical ? 0 : 1, at, TRUE);
    // ScrollWindow without a rectangle carries child windows along, so the list has to be put back
    // at its edge.
    PositionWJListEdit();
    if (m_pBasics && m_pBasics->MainEnvironment(-1) != 0)
        Invalidate(FALSE);
    return true;
}

// Pins the list to the right edge over the full client height: with a client width of 1000 it
// starts at 760.
void TVTEdit::PositionWJListEdit()
{
    if (!m_pWJListEdit)
        return;
    CRect client;
    GetClientRect(&client);
    // Above the panel's controls, which share its corner of the window.
    m_pWJListEdit->SetWindowPos(&CWnd::wndTop, client.Width() - kListWidth, 0, kListWidth,
                                client.Height(), 0);
}
