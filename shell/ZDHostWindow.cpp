// ZDHostWindow and ZDSetScroll.
#include "shell/ZDHostWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "core/KLFileBitmap.h"
#include "shell/ShellMessages.h"
#include "shell/ShellText.h"

namespace {

// Holds one child window and shows it in one of two ways. Without a scroller, WM_SIZE stretches
// the child over the client area; with one, the child keeps the full content size and ZDSetScroll
// moves it under the scroll bars. The hosted window arrives through WM_HOST_SETCHILD, and
// WM_HOST_ATTACHSCROLL later creates and activates the scroller. Commands, focus and a range of
// program messages go on to the first child. The hosted object is deleted on WM_DESTROY, or by the
// destructor if that message did not do it.
constexpr COLORREF kHostGrey = 0x606060;
// Centred both ways on one line, in the platform's text-format bits.
constexpr UINT kInitializingFormat = 1353;

}  // namespace

// ---- ZDSetScroll ----------------------------------------------------------------------------------

ZDSetScroll::ZDSetScroll(CWnd* wnd, VTBasics* basics, int contentWidth, int contentHeight)
    : m_wnd(wnd),
      m_basics(basics),
      m_contentWidth(contentWidth - 2 * GetSystemMetrics(25)),
      m_contentHeight(contentHeight - 2 * GetSystemMetrics(19))
{
}

// Fits both axes to the current client size and pulls each position back into its new range. With
// content 1000 wide, a client of 600 and position 500, m_hMax becomes 400 and the position 400, so
// the contents shift right by 100. An axis whose content fits returns to 0.
void ZDSetScroll::InitScroll()
{
    if (m_inactive != 0 || m_wnd == nullptr)
        return;
    RECT client{};
    m_wnd->GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const int oldH = m_hPos, oldV = m_vPos;

    m_hMax = std::max(0, m_contentWidth - width);
    m_hPos = width < m_contentWidth ? std::min(m_hPos, m_hMax) : 0;
    m_vMax = std::max(0, m_contentHeight - height);
    m_vPos = height < m_contentHeight ? std::min(m_vPos, m_vMax) : 0;

    const bool visible = m_wnd->IsWindowVisible() != 0;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    // The platform lets the thumb reach nMax - nPage + 1, so content minus one and the client size
    // give the same end as m_hMax: 999 - 600 + 1 = 400.
    info.nMax = m_contentWidth > 0 ? m_contentWidth - 1 : 0;
    // nPage is unsigned; a negative size would turn into a huge page.
    info.nPage = static_cast<UINT>(std::max(width, 0));
    info.nPos = m_hPos;
    m_wnd->SetScrollInfo(SB_HORZ, &info, visible);
    info.nMax = m_contentHeight > 0 ? m_contentHeight - 1 : 0;
    info.nPage = static_cast<UINT>(std::max(height, 0));
    info.nPos = m_vPos;
    m_wnd->SetScrollInfo(SB_VERT, &info, visible);
    if (oldH != m_hPos || oldV != m_vPos)
        m_wnd->ScrollWindow(oldH - m_hPos, oldV - m_vPos, nullptr, nullptr);
}

// Keeps steps inside the range: with current 390 and maximum 400, a forward step of kLine stops at
// 400, not 406. An unknown code returns current, which OnScroll treats as no movement.
int ZDSetScroll::NewPosition(UINT code, int position, int current, int maximum, int page)
{
    switch (code) {
    case 0:
        return std::min(current + ZDHostWindow::kLine, maximum);
    case 1:
        return std::min(current + page, maximum);
    case 2:
        return std::max(current - ZDHostWindow::kLine, 0);
    case 3:
        return std::max(current - page, 0);
    case 4:
    case 5:
        return std::clamp(position, 0, std::max(maximum, 0));
    default:
        return current;
    }
}

void ZDSetScroll::OnScroll(int bar, UINT code, int position)
{
    if (m_inactive != 0 || m_wnd == nullptr)
        return;
    RECT client{};
    m_wnd->GetClientRect(&client);
    const bool horizontal = bar == SB_HORZ;
    // A reference to the member, so assigning current below moves the scroller itself.
    int& current = horizontal ? m_hPos : m_vPos;
    const int maximum = horizontal ? m_hMax : m_vMax;
    const int page = horizontal ? client.right - client.left : client.bottom - client.top;
    const int next = NewPosition(code, position, current, maximum, page);
    const int step = next - current;
    if (step == 0)
        return;
    current = next;
    // The contents move against the scroll position: going 16 further shifts them by -16.
    if (horizontal)
        m_wnd->ScrollWindow(-step, 0, nullptr, nullptr);
    else
        m_wnd->ScrollWindow(0, -step, nullptr, nullptr);
    m_wnd->UpdateWindow();
    m_wnd->SetScrollPos(bar, current, TRUE);
    if (m_basics != nullptr && m_basics->MainEnvironment(-1) > 0)
        m_wnd->Invalidate();
}

// ---- ZDHostWindow ---------------------------------------------------------------------------------

ZDHostWindow::ZDHostWindow()
{
    m_font.CreateFont(24, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

ZDHostWindow::~ZDHostWindow()
{
    ClearSetScroll();
    delete m_picture;
    m_picture = nullptr;
    if (m_hosted != nullptr) {
        if (CWndListVerify(m_hosted))
            m_hosted->DestroyWindow();
        delete m_hosted;
        m_hosted = nullptr;
    }
}

BOOL ZDHostWindow::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= 0x40;
    cs.dwExStyle |= 1;
    return CWnd::PreCreateWindow(cs);
}

CRuntimeClass* ZDHostWindow::GetRuntimeClass()
{
    m_runtimeClass.m_lpszClassName = "ZDHostWindow";
    return &m_runtimeClass;
}

CWnd* ZDHostWindow::Hosted() const
{
    return m_hWnd != nullptr && m_hosted != nullptr && m_hosted->m_hWnd != nullptr ? m_hosted : nullptr;
}

// Asks the first child window, not m_hosted. Without a child the command counts as unhandled, and
// the base class is not asked.
BOOL ZDHostWindow::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    CWnd* child = GetWindow(GW_CHILD);
    return child != nullptr ? child->OnCmdMsg(id, code, extra, handlerInfo) : FALSE;
}

void ZDHostWindow::AttachSetScroll()
{
    if (m_contentWidth == 0 || m_contentHeight == 0 || m_scroll != nullptr)
        return;
    // The child gets its full content size here, once; from then on WM_SIZE only updates the
    // scroller and leaves the child's size alone.
    if (CWnd* hosted = Hosted())
        hosted->MoveWindow(0, 0, static_cast<int>(m_contentWidth), static_cast<int>(m_contentHeight));
    // A new scroller is inactive and ignores InitScroll and OnScroll until WM_HOST_ATTACHSCROLL
    // clears m_inactive.
    m_scroll = new ZDSetScroll(this, m_basics, static_cast<int>(m_contentWidth),
                               static_cast<int>(m_contentHeight));
}

void ZDHostWindow::ClearSetScroll()
{
    delete m_scroll;
    m_scroll = nullptr;
}

void ZDHostWindow::OnPaint()
{
    CPaintDC dc(this);
    // The picture replaces the grey notice completely; it is drawn at its own size from the top
    // left corner.
    if (m_picture != nullptr) {
        m_picture->BitBlt(&dc, 0, 0, m_picture->GetWidth(), m_picture->GetHeight(), 0, 0);
        return;
    }
    CRect client;
    GetClientRect(&client);
    CBrush grey(kHostGrey);
    dc.FillRect(&client, &grey);
    dc.SetBkMode(1);
    dc.SetTextColor(0);
    CFont* previous = dc.SelectObject(&m_font);
    dc.DrawText("Initializing...", -1, &client, kInitializingFormat);
    // Puts the earlier font back, so that m_font is not left selected in the device context.
    dc.SelectObject(previous);
}

// Returns false when the window stays open. The hosted window is asked only when MainEnvironment
// gives 0, and a nonzero answer to WM_SET_MAYCLOSE means no. Otherwise the hosted window is sent
// WM_CLOSE, the scroller goes, and DestroyWindow brings the WM_DESTROY that deletes the hosted
// object.
bool ZDHostWindow::OnClose()
{
    if (m_basics != nullptr && m_basics->MainEnvironment(-1) == 0 && m_hosted != nullptr &&
        m_hosted->m_hWnd != nullptr && m_hosted->SendMessage(WM_SET_MAYCLOSE, 0, 0) != 0)
        return false;
    if (m_hosted != nullptr && m_hosted->m_hWnd != nullptr)
        m_hosted->SendMessage(WM_CLOSE, 0, 0);
    ClearSetScroll();
    DestroyWindow();
    return true;
}

LRESULT ZDHostWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_HOST_FIRST_FORWARDED && message <= WM_HOST_LAST_FORWARDED) {
        // The child's answer becomes the host's answer. Without a child the message falls through
        // to the host's own handling.
        if (CWnd* child = GetWindow(GW_CHILD))
            return child->SendMessage(message, wParam, lParam);
    }
    if (message == WM_HOST_GETBASICS)
        return reinterpret_cast<LRESULT>(m_basics);
    return CWnd::WindowProc(message, wParam, lParam);
}

int ZDHostWindow::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        OnClose();
        return 1;
    case WM_CREATE:
        // m_mode and m_basics must be set before the window is created, or the picture is never
        // loaded. If the file is missing, m_picture stays as it was and OnPaint can fall back to
        // its text.
        if (m_mode == kSetMode && m_basics != nullptr && m_basics->MainProgramType(-1) == 5) {
            char resource[256];
            m_basics->MainGetResourcePath(resource, sizeof resource);
            CString picture;
            picture = FormatText("%s/Rendering.png", resource);
            if (TFileName(picture).Exists()) {
                delete m_picture;
                m_picture = new KLFileBitmap(picture);
            }
        }
        return 0;
    case WM_DESTROY:
        if (m_hosted != nullptr) {
            CWnd* hosted = m_hosted;
            // Cleared before the window is destroyed, so messages arriving meanwhile find no
            // hosted window and the destructor does not delete it a second time.
            m_hosted = nullptr;
            if (CWndListVerify(hosted))
                hosted->DestroyWindow();
            delete hosted;
        }
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The scroll code is in the low word and the thumb position in the high word, which limits
        // the position to 65535.
        if (m_scroll != nullptr)
            m_scroll->OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT,
                               static_cast<UINT>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF));
        return 1;
    case WM_SETFOCUS:
        if (CWnd* child = GetWindow(GW_CHILD))
            child->SetFocus();
        return 1;
    case WM_PAINT:
        OnPaint();
        return 1;
    case WM_SIZE:
        if (m_scroll != nullptr) {
            m_scroll->InitScroll();
        } else if (CWnd* child = GetWindow(GW_CHILD)) {
            RECT client{};
            GetClientRect(&client);
            child->MoveWindow(0, 0, client.right - client.left, client.bottom - client.top);
        }
        return 1;
    case WM_GETMINMAXINFO:
        if (CWnd* hosted = Hosted()) {
            // The record lives on this stack frame, so it is valid only during SendMessage; its
            // third argument carries the caller's size limits pointer.
            Message record{};
            record.m_code = kRecSizeLimits;
            record.m_args[2] = reinterpret_cast<void*>(lParam);
            const LRESULT answer = hosted->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
            if (answer != 0)
                return static_cast<int>(answer);
        }
        return 0;
    case WM_HOST_TITLE:
        // Titles are cut to 255 characters; a null lParam clears the title.
        std::snprintf(m_title, sizeof m_title, "%s", lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        return 1;
    case WM_HOST_SETCHILD:
        // From here on the host owns the object and deletes it.
        m_hosted = reinterpret_cast<CWnd*>(lParam);
        return 1;
    case WM_HOST_MAXIMISE:
        ShowWindow(SW_SHOWNORMAL);
        ShowWindow(3);
        return 1;
    case WM_HOST_KIND:
        return 2;
    case WM_HOST_ATTACHSCROLL:
        if (wParam == 0) {
            AttachSetScroll();
            if (m_scroll != nullptr) {
                m_scroll->m_inactive = 0;
                m_scroll->InitScroll();
                // The first pass can show or hide scroll bars and so change the client size; the
                // second measures again with the bars in place.
                m_scroll->InitScroll();
            }
        }
        return 1;
    default:
        return CWnd::MessageMap(message, wParam, lParam);
    }
}
