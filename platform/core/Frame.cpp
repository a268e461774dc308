// The frame windows over CreateLWindow: title, creation from a rectangle, closing, the frame
// without a window and its timers, and command forwarding to a frame's first child.
#include "hostshim/Frame.h"

#include "core/private/AppState.h"
#include "core/private/View.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/Timers.h"

// ---- CFrameWnd --------------------------------------------------------------------------

BOOL CFrameWnd::LoadFrame(UINT, DWORD style, CWnd* parent, CCreateContext* context)
{
    // The frame starts 100 by 100 at the origin with an empty class name and title; the resource
    // id is ignored.
    return Create("", "", style, CRect(0, 0, 100, 100), parent, context);
}

void CFrameWnd::GetMessageString(UINT, CString&) const {}

BOOL CFrameWnd::Create(const char* className, const char* windowName, DWORD style,
                       const RECT& rect, CWnd* parent, CCreateContext*)
{
    CREATESTRUCT cs{};
    cs.hInstance = HsLayer().resourceModule;
    cs.hwndParent = parent != nullptr ? parent->m_hWnd : nullptr;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.y = rect.top;
    cs.x = rect.left;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    // The hook runs between filling cs and CreateLWindow, so an override can still adjust the
    // request. m_dwStyle keeps the caller's style argument, not cs.style.
    PreCreateWindow(cs);
    m_pParentWnd = parent;
    m_dwStyle = style;
    CreateLWindow(cs, this);
    return m_hWnd != nullptr;
}

CString CFrameWnd::GetTitle() const { return m_strTitle; }

void CFrameWnd::SetTitle(const char* text)
{
    // Without a window the text is dropped, not kept for later: GetTitle goes on returning the old
    // title.
    if (m_pWindow == nullptr || text == nullptr)
        return;
    m_strTitle = text;
    m_pWindow->m_title = text;
    HsNativeWindowTitle(m_pWindow);
}

void CFrameWnd::OnClose()
{
    // The flag is raised before the window is destroyed, and only for the main window; closing
    // another frame leaves it alone.
    if (HsMainWnd() == this)
        HsLayer().closeRequestVerified = true;
    DestroyWindow();
}

BOOL CFrameWnd::LoadAccelTable(const char*) { return TRUE; }
void CFrameWnd::ShowControlBar(CWnd*, BOOL, BOOL) {}
void CFrameWnd::EnableDocking(DWORD) {}
void CFrameWnd::DockControlBar(CWnd*, UINT, const RECT*) {}

// ---- CMDIFrameWnd -----------------------------------------------------------------------

CMDIFrameWnd::CMDIFrameWnd() { HsAddFrameTimerHolder(this); }

CMDIFrameWnd::~CMDIFrameWnd()
{
    HsKillAllTimers(this);
    HsRemoveFrameTimerHolder(this);
}

BOOL CMDIFrameWnd::LoadFrame(UINT, DWORD, CWnd*, CCreateContext*)
{
    // No native window is made: the frame's own WM_CREATE handler runs on a zeroed CREATESTRUCT,
    // so it sees no size, parent or names.
    CREATESTRUCT cs{};
    WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    return TRUE;
}

void CMDIFrameWnd::OnClose()
{
    if (HsMainWnd() == this)
        HsLayer().closeRequestVerified = true;
    DestroyWindow();
}

CWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximised) const
{
    if (maximised != nullptr)
        *maximised = FALSE;
    // The answer is the CWnd behind the layer's current key window, not a child looked up in this
    // frame.
    return GetWRefCon(HsLayer().keyWindow);
}

BOOL CMDIFrameWnd::KillTimer(UINT_PTR id)
{
    // Only a frame without a window passes the request on; with one, the call returns FALSE and
    // stops nothing.
    if (m_hWnd != nullptr)
        return FALSE;
    return CWnd::KillTimer(id);
}

// ---- CMDIChildWnd -----------------------------------------------------------------------

BOOL CMDIChildWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only the first child is offered the command, and its result becomes the frame's own. With no
    // child the command counts as unhandled.
    CWnd* child = GetWindow(GW_CHILD);
    return child != nullptr ? static_cast<BOOL>(child->WindowProc(WM_COMMAND, wParam, lParam)) : FALSE;
}

void CMDIChildWnd::OnSetFocus(CWnd*) {}
void CMDIChildWnd::OnGetMinMaxInfo(MINMAXINFO*) {}
