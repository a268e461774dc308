// CWnd geometry, z-order, visibility, enabling, focus, capture, navigation, hit testing and
// invalidation, over the layer's view tree; the GTK mirror follows through NativeView.h.
#include <algorithm>

#include "core/private/Log.h"
#include "core/private/AppState.h"
#include "core/private/View.h"
#include "gtk/private/NativeMenu.h"
#include "gtk/private/NativeView.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Wnd.h"

namespace {

// Callers pass raw handles, and the z-order objects carry small numbers cast to HWND, so the entry
// points below ask this before they read a view's fields.
bool Live(HWND view) { return HsViewIsLive(view); }

// The view's top-left corner on the virtual screen.
void ScreenOrigin(HWND view, int* x, int* y)
{
    // OriginInRoot gives the place inside the window, and the window's own position is added to
    // it. A view at 10,20 in a window at 100,50 ends at 110,70; with no top window the sum stops
    // at 10,20.
    view->OriginInRoot(x, y);
    if (HsTopWindow* window = view->TopWindow()) {
        *x += window->m_x;
        *y += window->m_y;
    }
}

RECT VirtualScreen()
{
    RECT screen{};
    HsVirtualScreen(&screen);
    return screen;
}

// A view that is not registered is handed out in the shared temporary window object.
CWnd* WrapView(HWND view)
{
    if (view == nullptr)
        return nullptr;
    if (CWnd* wnd = GetControlReference(view))
        return wnd;
    CWnd* temp = getTempWnd();
    // The next unregistered view overwrites this handle, so the result must be used at once and
    // not stored. SetFocus below has to work around exactly this.
    temp->m_hWnd = view;
    return temp;
}

bool ViewEnabled(HWND view)
{
    if (view->m_control != nullptr)
        return view->m_control->IsEnabled();
    // A view with neither a control nor a CWnd behind it has no enabled state of its own and
    // counts as enabled; m_enabled is consulted only for CWnd views, the same ones EnableWindow
    // writes it for.
    return !view->m_isCWndView || view->m_enabled;
}

bool AcceptsFocus(HWND view)
{
    if (view->m_control != nullptr)
        return view->m_control->AcceptsFocus();
    // Stricter than ViewEnabled: a view with neither a control nor a CWnd behind it counts as
    // enabled there but refuses the focus here.
    return view->m_isCWndView && view->m_enabled;
}

// The deepest shown view under the point, given in the view's own coordinates.
HWND HitTest(HWND view, int x, int y)
{
    // Right and bottom edges are exclusive, so a view 100 wide takes x from 0 to 99. The test
    // comes before the children, so a hidden view conceals its whole subtree and a child is not
    // hit where it sticks out of its parent.
    if (view->m_hidden || x < 0 || y < 0 || x >= view->m_width || y >= view->m_height)
        return nullptr;
    // Children are stored back to front, so the reverse walk meets the frontmost first. The point
    // is shifted into each child's coordinates: 30,40 becomes 20,25 for a child at 10,15.
    for (auto it = view->m_children.rbegin(); it != view->m_children.rend(); ++it)
        if (HWND hit = HitTest(*it, x - (*it)->m_x, y - (*it)->m_y))
            return hit;
    return view;
}

bool WindowContains(const HsTopWindow* window, POINT point)
{
    return window->m_visible && !window->m_iconified && point.x >= window->m_x &&
           point.y >= window->m_y && point.x < window->m_x + window->m_width &&
           point.y < window->m_y + window->m_height;
}

// Sets a top-level window's frame; a new size reaches the window object as the window's
// own resize report would.
void SetTopFrame(CWnd* wnd, HsTopWindow* window, int x, int y, int width, int height)
{
    // Compared before the fields are overwritten; afterwards the old size is gone and WM_SIZE
    // could not be limited to real changes.
    const bool sized = window->m_width != width || window->m_height != height;
    window->m_x = x;
    window->m_y = y;
    window->m_width = width;
    window->m_height = height;
    // The content view fills the window, so it takes the same size. Its origin stays put because
    // it is relative to the window.
    if (HWND content = window->m_contentView) {
        content->m_width = width;
        content->m_height = height;
    }
    HsNativeWindowFrame(window);
    // Sent last, so a WM_SIZE handler that asks for the frame already sees the new one. The
    // handler runs program code, which is why callers check the window pointer again before using
    // it further.
    if (sized && wnd != nullptr)
        wnd->SendMessage(WM_SIZE, 0, HsMakeLParam(width, height));
}

void MakeKeyAndFront(HsTopWindow* window)
{
    // The key window is what GetFocus and GetActiveWindow read, so this changes the focus as well
    // as the stacking; HsOrderWindow on its own is used where only the order should change.
    HsLayer().keyWindow = window;
    HsOrderWindow(window, kOrderFront);
    HsNativeWindowToFront(window, true);
}

void Restack(HWND view, int where, HWND below)
{
    HWND parent = view->m_parent;
    if (parent == nullptr)
        return;
    auto& siblings = parent->m_children;
    if (where == kOrderBelow) {
        // Checked before anything is erased: giving up after the erase would leave the view out of
        // its parent's list. The neighbour has to be a different view with the same parent.
        if (below == view || std::find(siblings.begin(), siblings.end(), below) == siblings.end())
            return;
    }
    // The view leaves the list first, and the neighbour is then looked up afresh because the erase
    // shifts positions. Inserting in front of the neighbour means directly behind it on screen:
    // with A, B, C, placing C below B gives A, C, B.
    siblings.erase(std::find(siblings.begin(), siblings.end(), view));
    if (where == kOrderBack)
        siblings.insert(siblings.begin(), view);
    else if (where == kOrderFront)
        siblings.push_back(view);
    else
        siblings.insert(std::find(siblings.begin(), siblings.end(), below), view);
    HsNativeRestack(parent);
}

}  // namespace

// ---- rectangles and coordinates ---------------------------------------------------------

BOOL GetWindowRect(HWND view, RECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    // A handle that is not live stands for the whole screen: the result has the virtual screen's
    // size but starts at 0,0, and the call still succeeds. CWnd::GetWindowRect keeps the real
    // screen origin in that case.
    if (!Live(view)) {
        const RECT screen = VirtualScreen();
        *rect = {0, 0, screen.right - screen.left, screen.bottom - screen.top};
        return TRUE;
    }
    // A view that carries a window answers with that window's frame instead of its own rectangle.
    if (HsTopWindow* window = view->m_window) {
        *rect = {window->m_x, window->m_y, window->m_x + window->m_width,
                 window->m_y + window->m_height};
        return TRUE;
    }
    int x = 0;
    int y = 0;
    ScreenOrigin(view, &x, &y);
    *rect = {x, y, x + view->m_width, y + view->m_height};
    return TRUE;
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (rect == nullptr)
        return;
    if (m_pWindow != nullptr) {
        const HsTopWindow* window = m_pWindow;
        *rect = {window->m_x, window->m_y, window->m_x + window->m_width,
                 window->m_y + window->m_height};
        // For a top-level window the shown scroll bars are taken off here, while GetClientRect
        // leaves them in. For a child it is the other way round: this method reports the full
        // frame and GetClientRect subtracts the bars.
        if (m_bVScrollShown)
            rect->right -= kScrollBarThickness;
        if (m_bHScrollShown)
            rect->bottom -= kScrollBarThickness;
        return;
    }
    if (Live(m_hWnd)) {
        ::GetWindowRect(m_hWnd, rect);
        return;
    }
    const RECT screen = VirtualScreen();
    *rect = {screen.left, screen.top, screen.right, screen.bottom};
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (rect == nullptr)
        return;
    if (!Live(m_hWnd)) {
        const RECT screen = VirtualScreen();
        *rect = {0, 0, screen.right - screen.left, screen.bottom - screen.top};
        return;
    }
    *rect = {0, 0, m_hWnd->m_width, m_hWnd->m_height};
    // The content view's size is returned as it is for a top-level window; only children lose the
    // scroll bar thickness below.
    if (m_pWindow != nullptr)
        return;
    if (m_bVScrollShown)
        rect->right -= kScrollBarThickness;
    if (m_bHScrollShown)
        rect->bottom -= kScrollBarThickness;
}

void ClientToScreen(HWND view, POINT* point)
{
    if (!Live(view) || point == nullptr)
        return;
    int x = 0;
    int y = 0;
    // With the view's top at screen y 200 and a height of 100, client y 30 becomes 230 in a
    // flipped view and 200 + 100 - 30 = 270 in one that is not.
    ScreenOrigin(view, &x, &y);
    point->x += x;
    // A view that is not flipped counts y from its bottom edge.
    point->y = view->m_flipped ? point->y + y : y + view->m_height - point->y;
}

void ClientToScreen(HWND view, RECT* rect)
{
    if (rect == nullptr)
        return;
    // Reads the rectangle as two points, left/top and right/bottom, which relies on RECT having
    // its four members in that order with the same type as those of POINT.
    auto* corners = reinterpret_cast<POINT*>(rect);
    ClientToScreen(view, &corners[0]);
    ClientToScreen(view, &corners[1]);
}

BOOL ScreenToClient(HWND view, POINT* point)
{
    if (!Live(view))
        return FALSE;
    // The result only tells whether the view is live, so a null point leaves nothing to convert
    // but still answers TRUE.
    if (point == nullptr)
        return TRUE;
    int x = 0;
    int y = 0;
    ScreenOrigin(view, &x, &y);
    // Always measured from the top edge, flipped or not.
    point->x -= x;
    point->y -= y;
    return TRUE;
}

BOOL ScreenToClient(HWND view, RECT* rect)
{
    if (!Live(view))
        return FALSE;
    if (rect == nullptr)
        return TRUE;
    auto* corners = reinterpret_cast<POINT*>(rect);
    ScreenToClient(view, &corners[0]);
    ScreenToClient(view, &corners[1]);
    return TRUE;
}

void CWnd::ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
void CWnd::ClientToScreen(RECT* rect) const { ::ClientToScreen(m_hWnd, rect); }
void CWnd::ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ScreenToClient(RECT* rect) const { ::ScreenToClient(m_hWnd, rect); }

void CWnd::GetWinAttr(HsWinAttr* attr) const
{
    // The position filled in is relative to the parent view, not to the screen. When the view is
    // not live the caller's structure keeps its old contents, so it should be initialised
    // beforehand.
    if (attr == nullptr || !Live(m_hWnd))
        return;
    *attr = {m_hWnd->m_x, m_hWnd->m_y, m_hWnd->m_width, m_hWnd->m_height};
}

// ---- moving, sizing and z-order ---------------------------------------------------------

LRESULT ResizeObject(HWND view, int width, int height)
{
    // An unchanged size returns before any message goes out, which also stops the recursion when a
    // WM_SIZE handler sets the same size again.
    if (!Live(view) || (view->m_width == width && view->m_height == height))
        return 0;
    HsViewSetFrameQuietly(view, view->m_x, view->m_y, width, height);
    HsNativeInvalidate(view, nullptr);
    if (CWnd* wnd = GetControlReference(view))
        return wnd->WindowProc(WM_SIZE, 2, HsMakeLParam(width, height));
    return 0;
}

LRESULT ResizeObject(HsTopWindow* window, int width, int height)
{
    if (!IsValidWindowPtr(window) || (window->m_width == width && window->m_height == height))
        return 0;
    // Position is passed through unchanged, and SetTopFrame delivers WM_SIZE to the window object
    // if there is one.
    SetTopFrame(GetWRefCon(window), window, window->m_x, window->m_y, width, height);
    return 0;
}

void MoveObject(HWND view, int x, int y, int)
{
    if (!Live(view) || (view->m_x == x && view->m_y == y))
        return;
    HsViewSetFrameQuietly(view, x, y, view->m_width, view->m_height);
    CWnd* wnd = GetControlReference(view);
    // The frame changes for every live view, but WM_MOVE goes only to the object of a view that is
    // neither a CWnd view nor the carrier of a top-level window.
    if (wnd != nullptr && !view->m_isCWndView && view->m_window == nullptr)
        wnd->WindowProc(WM_MOVE, 0, HsMakeLParam(x, y));
}

void MoveObject(HsTopWindow* window, int x, int y, int)
{
    if (!IsValidWindowPtr(window) || (window->m_x == x && window->m_y == y))
        return;
    // No WM_MOVE is sent on this path. MoveWindow and SetWindowPos, which do report a move, go
    // through SetTopFrame and send the message themselves.
    window->m_x = x;
    window->m_y = y;
    HsNativeWindowFrame(window);
}

void ResizeAndPlaceObject(HWND view, int x, int y, int width, int height)
{
    if (!Live(view))
        return;
    if (view->m_isCWndView) {
        // The layer's own views report their new frame themselves.
        HsViewSetFrame(view, x, y, width, height);
        return;
    }
    HsViewSetFrameQuietly(view, x, y, width, height);
    CWnd* wnd = GetControlReference(view);
    // Unlike MoveObject and ResizeObject, nothing is compared with the old frame, so both messages
    // are sent even when the frame stays the same, the move first and the size second.
    if (wnd != nullptr && wnd->m_pWindow == nullptr) {
        wnd->WindowProc(WM_MOVE, 0, HsMakeLParam(x, y));
        wnd->WindowProc(WM_SIZE, 2, HsMakeLParam(width, height));
    }
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL)
{
    if (m_pWindow != nullptr) {
        // The order is the reverse of the child path: WM_SIZE, sent inside SetTopFrame only if the
        // size changed, comes before WM_MOVE, which is sent on each call.
        SetTopFrame(this, m_pWindow, x, y, width, height);
        SendMessage(WM_MOVE, 0, HsMakeLParam(x, y));
        return;
    }
    if (Live(m_hWnd))
        ResizeAndPlaceObject(m_hWnd, x, y, width, height);
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint)
{
    if (rect != nullptr)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   repaint);
}

BOOL SetWindowPos(HWND view, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (!Live(view))
        return FALSE;
    // Hiding comes before the move and the resize, and showing after them, so a view that is being
    // hidden or shown does not appear on screen at an intermediate frame.
    if (flags & SWP_HIDEWINDOW) {
        view->m_hidden = true;
        HsNativeViewVisible(view);
    }
    if (!(flags & SWP_NOMOVE))
        MoveObject(view, x, y, 0);
    if (!(flags & SWP_NOSIZE))
        ResizeObject(view, width, height);
    if (flags & SWP_SHOWWINDOW) {
        view->m_hidden = false;
        HsNativeViewVisible(view);
    }
    if (!(flags & SWP_NOZORDER)) {
        // The handles of wndBottom and wndTop are the numbers 1 and 2, not pointers, so they are
        // compared as integers before the handle is treated as a view. Any other handle that is
        // not live leaves the order alone.
        const auto token = reinterpret_cast<uintptr_t>(insertAfter);
        if (token == 1)
            Restack(view, kOrderBack, nullptr);
        else if (token == 2)
            Restack(view, kOrderFront, nullptr);
        else if (Live(insertAfter))
            Restack(view, kOrderBelow, insertAfter);
    }
    return TRUE;
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags)
{
    // Children are handled through plain handles, where wndTop and wndBottom arrive as their
    // numbers. For a top-level window the same two objects are recognised further down by address.
    if (m_pWindow == nullptr)
        return ::SetWindowPos(m_hWnd, insertAfter != nullptr ? insertAfter->m_hWnd : nullptr, x, y,
                              width, height, flags);
    HsTopWindow* window = m_pWindow;
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    if (!(flags & SWP_NOACTIVATE))
        MakeKeyAndFront(window);
    // Inside this branch at least one of the two flags is set, so at most one of the inner blocks
    // runs: a call moves, or sizes, or does neither. With both flags clear the frame is set in one
    // step below.
    if (flags & (SWP_NOMOVE | SWP_NOSIZE)) {
        if (!(flags & SWP_NOMOVE)) {
            SetTopFrame(this, window, x, y, window->m_width, window->m_height);
            SendMessage(WM_MOVE, 0, HsMakeLParam(x, y));
        }
        if (!(flags & SWP_NOSIZE) && IsValidWindowPtr(window)) {
            // A size-only request has a lower limit: a width of 9 or less becomes 100 and a height
            // of 21 or less becomes 50, each after a message box, while 10 by 22 passes unchanged.
            if (width <= 9) {
                ::MessageBox(nullptr, "SetWindowPos width error - correcting", "Msg", 1);
                width = 100;
            }
            if (height <= 21) {
                ::MessageBox(nullptr, "SetWindowPos height error - correcting", "Msg", 1);
                height = 50;
            }
            SetTopFrame(this, window, window->m_x, window->m_y, width, height);
        }
    } else {
        SetTopFrame(this, window, x, y, width, height);
        SendMessage(WM_MOVE, 0, HsMakeLParam(x, y));
    }
    // The messages sent above run program code that may have closed the window, so the saved
    // pointer is validated again before this step and the next.
    if ((flags & SWP_SHOWWINDOW) && IsValidWindowPtr(window))
        ShowWindow(SW_SHOW);
    if (!(flags & SWP_NOZORDER) && IsValidWindowPtr(window)) {
        if (insertAfter == &wndTop) {
            // The layer's order is changed first and the native window follows. Passing false,
            // where MakeKeyAndFront passes true, goes with leaving the key window as it is.
            HsOrderWindow(window, kOrderFront);
            HsNativeWindowToFront(window, false);
        } else if (insertAfter == &wndBottom) {
            HsOrderWindow(window, kOrderBack);
            HsNativeWindowToBack(window);
        } else if (insertAfter != nullptr && IsValidWindowPtr(insertAfter->m_pWindow) &&
                   insertAfter->m_pWindow != window) {
            HsOrderWindow(window, kOrderBelow, insertAfter->m_pWindow);
            HsNativeWindowBelow(window, insertAfter->m_pWindow);
        }
    }
    return TRUE;
}

void CWnd::BringWindowToTop()
{
    if (m_pWindow != nullptr)
        MakeKeyAndFront(m_pWindow);
}

// ---- showing, enabling and state --------------------------------------------------------

BOOL CWnd::ShowWindow(int code)
{
    if (!Live(m_hWnd))
        return FALSE;
    // Visibility and minimising are two separate flags: restoring clears only m_iconified and
    // showing sets only m_visible. IsWindowVisible needs the first set and the second clear.
    if (HsTopWindow* window = m_pWindow) {
        switch (code) {
        case SW_HIDE:
            window->m_visible = false;
            HsNativeShowWindow(window, code);
            break;
        case SW_SHOW:
            window->m_visible = true;
            HsOrderWindow(window, kOrderFront);
            HsNativeShowWindow(window, code);
            break;
        case SW_MINIMIZE:
            window->m_iconified = true;
            HsNativeShowWindow(window, code);
            break;
        case SW_SHOWNORMAL:
        case SW_SHOWNOACTIVATE:
            window->m_iconified = false;
            HsNativeShowWindow(window, code);
            break;
        default:
            break;
        }
    } else if (code == SW_HIDE || code == SW_SHOW) {
        m_hWnd->m_hidden = code == SW_HIDE;
        HsNativeViewVisible(m_hWnd);
    }
    // Sent after the state has changed and for every code, even one that changed nothing; wParam
    // is 1 for SW_SHOW and 0 otherwise. The TRUE that follows means the view was live, not that it
    // was visible before, as it would on Windows.
    WindowProc(WM_SHOWWINDOW, code == SW_SHOW ? 1 : 0, 0);
    return TRUE;
}

BOOL CWnd::IsWindowVisible() const
{
    if (m_pWindow != nullptr)
        return m_pWindow->m_visible && !m_pWindow->m_iconified;
    return Live(m_hWnd) && m_hWnd->Shown();
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!Live(m_hWnd))
        return FALSE;
    // Top-level windows have no enabled state here: the request is accepted without effect, and
    // IsWindowEnabled answers TRUE for them.
    if (m_pWindow != nullptr)
        return TRUE;
    if (m_hWnd->m_control != nullptr)
        m_hWnd->m_control->SetEnabled(enable != 0);
    else if (m_hWnd->m_isCWndView)
        m_hWnd->m_enabled = enable != 0;
    return TRUE;
}

BOOL CWnd::IsWindowEnabled() const
{
    if (!Live(m_hWnd))
        return FALSE;
    if (m_pWindow != nullptr)
        return TRUE;
    return ViewEnabled(m_hWnd) ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const { return FALSE; }
BOOL CWnd::IsZoomed() const { return FALSE; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    // Bits are removed before others are added, so a bit named in both ends up set. From 6,
    // removing 2 and adding 1 gives 5. Only the stored style changes; nothing is redrawn.
    m_dwStyle = (m_dwStyle & ~remove) | add;
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD, DWORD, UINT) { return TRUE; }
DWORD CWnd::GetStyle() const { return m_dwStyle; }
HICON CWnd::SetIcon(HICON, BOOL) { return nullptr; }
BOOL CWnd::OpenClipboard() { return TRUE; }
BOOL CWnd::EnableToolTips(BOOL) { return FALSE; }

BOOL CWnd::SetWindowContextHelpId(DWORD id)
{
    // Shares its field with SetHelpID, so the later of the two calls wins.
    m_dwHelpId = id;
    return TRUE;
}

void CWnd::SetHelpID(DWORD id) { m_dwHelpId = id; }

// ---- focus, capture and activation ------------------------------------------------------

CWnd* CWnd::GetFocus()
{
    // Each window keeps its own first responder, and the focus is that of the key window. Changing
    // the key window therefore moves the focus without touching any responder.
    HsTopWindow* window = HsLayer().keyWindow;
    if (window == nullptr || !Live(window->m_firstResponder))
        return nullptr;
    return WrapView(window->m_firstResponder);
}

CWnd* CWnd::SetFocus()
{
    if (!Live(m_hWnd))
        return nullptr;
    if (!AcceptsFocus(m_hWnd)) {
        // A top-level window that refuses the focus is turned away silently; only a refusal by
        // another view is logged.
        if (m_pWindow == nullptr)
            HsLog("Request to SetFocus to an NSView which doesn't accept focus");
        return nullptr;
    }
    CWnd* previous = GetFocus();
    // Saved now because previous may be the shared temporary object, whose handle can change
    // during the calls below. The getTempWnd(true) at the end only looks and creates nothing; if
    // it and previous are both null, WrapView turns the null view into a null result.
    HWND previousView = previous != nullptr ? previous->m_hWnd : nullptr;
    HsTopWindow* window = m_hWnd->TopWindow();
    // A view outside any window cannot take the focus, so nothing changes and the current holder
    // is returned.
    if (window == nullptr)
        return previous;
    // The key window is set before the first responder, so a focus handler that calls GetFocus
    // already looks in this window.
    HsLayer().keyWindow = window;
    HsOrderWindow(window, kOrderFront);
    HsSetFirstResponder(window, m_hWnd);
    HsNativeFocus(m_hWnd);
    // The temporary window may have been handed a new view by the focus messages.
    return previous == getTempWnd(true) ? WrapView(previousView) : previous;
}

HWND SetCapture(HWND view)
{
    // The handle is stored unchecked, and passing null ends the capture. The previous one is
    // returned so that a caller can restore it later.
    HWND previous = HsLayer().captureView;
    HsLayer().captureView = view;
    return previous;
}

// The previous holder may come back in the shared temporary object. GetCaptureWnd is narrower and
// answers null for a capturing view that has no registered object.
CWnd* CWnd::SetCapture() { return WrapView(::SetCapture(m_hWnd)); }

CWnd* GetCaptureWnd()
{
    HWND view = HsLayer().captureView;
    return view != nullptr ? GetControlReference(view) : nullptr;
}

CWnd* CWnd::SetActiveWindow()
{
    if (m_pWindow != nullptr)
        MakeKeyAndFront(m_pWindow);
    return nullptr;
}

CWnd* CWnd::GetActiveWindow()
{
    HsTopWindow* window = HsLayer().keyWindow;
    return window != nullptr ? window->m_delegateWnd : nullptr;
}

// ---- navigation and hit testing ---------------------------------------------------------

CWnd* CWnd::GetParent() const
{
    // An explicitly stored parent wins over the view tree and is returned even if this window has
    // no live view.
    if (m_pParentWnd != nullptr)
        return m_pParentWnd;
    if (!Live(m_hWnd))
        return nullptr;
    // Upward walks end: a view answers its parent view's window, the main window none.
    if (m_hWnd->m_parent != nullptr)
        return GetParentWnd(m_hWnd);
    CWnd* main = HsMainWnd();
    return main != this ? main : nullptr;
}

CWnd* GetParentWnd(HWND view)
{
    if (!Live(view) || view->m_parent == nullptr)
        return nullptr;
    if (CWnd* wnd = GetControlReference(view->m_parent))
        return wnd;
    // If the direct parent has no object, the search goes straight to the object of the enclosing
    // top-level window; ancestors in between are not tried.
    return GetWRefCon(view->TopWindow());
}

CWnd* CWnd::GetParentFrame() const
{
    return Live(m_hWnd) ? GetWRefCon(m_hWnd->TopWindow()) : nullptr;
}

HWND CWnd::GetFrameWnd() const
{
    if (!Live(m_hWnd))
        return nullptr;
    HsTopWindow* window = m_hWnd->TopWindow();
    return window != nullptr ? window->m_contentView : nullptr;
}

CWnd* CWnd::GetWindow(UINT code) const
{
    const auto& windows = HsAppWindows();
    auto windowObject = [](HsTopWindow* window) { return window->m_delegateWnd; };
    // Without a live view this object is treated like the desktop: its children are the
    // application's windows, and the first one with a window object is returned. Other codes have
    // no meaning for it.
    if (!Live(m_hWnd)) {
        if (code != GW_CHILD)
            return nullptr;
        for (HsTopWindow* window : windows)
            if (CWnd* wnd = windowObject(window))
                return wnd;
        return nullptr;
    }
    if (code == GW_CHILD) {
        for (HWND child : m_hWnd->m_children) {
            CWnd* wnd = GetControlReference(child);
            // Children without an object are passed over. An object may be registered for several
            // views, so one that leads back to this window is skipped too; otherwise a walk down
            // through GW_CHILD would never end.
            if (wnd != nullptr && wnd != this)
                return wnd;
        }
        return nullptr;
    }
    if (m_pWindow != nullptr) {
        auto self = std::find(windows.begin(), windows.end(), m_pWindow);
        switch (code) {
        case GW_HWNDNEXT:
            if (self == windows.end())
                return nullptr;
            // Starts one past this window, which is valid only because the end was ruled out
            // first. Windows without an object are skipped, so the answer may lie several places
            // further on.
            for (auto it = self + 1; it != windows.end(); ++it)
                if (CWnd* wnd = windowObject(*it))
                    return wnd;
            return nullptr;
        case GW_HWNDPREV:
            // A reverse iterator made from a position refers to the element before it, so with
            // windows A, B, C and this one C the search starts at B. For the first window it
            // equals rend and the loop does not run.
            for (auto it = std::make_reverse_iterator(self); it != windows.rend(); ++it)
                if (CWnd* wnd = windowObject(*it))
                    return wnd;
            return nullptr;
        case GW_HWNDLAST:
            for (auto it = windows.rbegin(); it != windows.rend(); ++it)
                if (CWnd* wnd = windowObject(*it))
                    return wnd;
            return nullptr;
        case GW_HWNDFIRST:
            for (HsTopWindow* window : windows)
                if (CWnd* wnd = windowObject(window))
                    return wnd;
            return nullptr;
        default:
            return nullptr;
        }
    }
    HWND parent = m_hWnd->m_parent;
    if (parent == nullptr)
        return nullptr;
    const auto& siblings = parent->m_children;
    auto self = std::find(siblings.begin(), siblings.end(), m_hWnd);
    switch (code) {
    case GW_HWNDNEXT:
        // Siblings are stored back to front, so the next one lies nearer the front. Unlike the
        // search among top-level windows, a neighbour without an object gives null and is not
        // skipped.
        return self + 1 < siblings.end() ? GetControlReference(*(self + 1)) : nullptr;
    case GW_HWNDPREV:
        return self != siblings.begin() ? GetControlReference(*(self - 1)) : nullptr;
    case GW_HWNDLAST:
        return GetControlReference(siblings.back());
    case GW_HWNDFIRST:
        return GetControlReference(siblings.front());
    default:
        return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND view)
{
    // A view is not its own child, so equal handles are settled before Contains is asked.
    if (!Live(parent) || !Live(view) || parent == view)
        return FALSE;
    return parent->Contains(view) ? TRUE : FALSE;
}

BOOL CWnd::IsChild(const CWnd* wnd) const
{
    return wnd != nullptr ? ::IsChild(m_hWnd, wnd->m_hWnd) : FALSE;
}

CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return ChildWindowFromPoint(point, 0); }

CWnd* CWnd::ChildWindowFromPoint(POINT point, UINT flags) const
{
    if (!Live(m_hWnd)) {
        // Without a live view the point is taken in screen coordinates and the frontmost window
        // containing it decides, even if that window has no object.
        for (HsTopWindow* window : HsWindowsFrontToBack())
            if (WindowContains(window, point))
                return window->m_delegateWnd;
        return nullptr;
    }
    const auto& children = m_hWnd->m_children;
    // Only direct children are tested, frontmost first, with the point in this view's coordinates.
    // Scrollers are passed over regardless of flags, while hidden and disabled children count
    // unless the flags exclude them.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        HWND child = *it;
        if (child->m_isScroller)
            continue;
        if ((flags & CWP_SKIPINVISIBLE) && child->m_hidden)
            continue;
        if ((flags & CWP_SKIPDISABLED) && !ViewEnabled(child))
            continue;
        if (point.x >= child->m_x && point.y >= child->m_y &&
            point.x < child->m_x + child->m_width && point.y < child->m_y + child->m_height)
            return GetControlReference(child);
    }
    // Reached when no child matches; the point is not checked against this view's own bounds, so
    // one outside it gives this window as well.
    return const_cast<CWnd*>(this);
}

CWnd* CWnd::WindowFromPoint(POINT point)
{
    for (HsTopWindow* window : HsWindowsFrontToBack()) {
        if (!WindowContains(window, point) || window->m_contentView == nullptr)
            continue;
        HWND hit = HitTest(window->m_contentView, point.x - window->m_x, point.y - window->m_y);
        // The first window with a content view under the point settles the answer. If the deepest
        // view there has no object the result is null; neither its ancestors nor the windows
        // behind are tried.
        return hit != nullptr ? GetControlReference(hit) : nullptr;
    }
    return nullptr;
}

CWnd* CWnd::GetDesktopWindow() { return nullptr; }
CMenu* CWnd::GetSystemMenu(BOOL) { return nullptr; }
BOOL CWnd::DrawMenuBar() { return this == HsMainWnd() && HsRedrawMainMenuBar() ? TRUE : FALSE; }

// ---- drawing and decoration -------------------------------------------------------------

void CWnd::ResetMacPort() {}

BOOL CWnd::UpdateWindow()
{
    if (!Live(m_hWnd))
        return FALSE;
    HsNativeUpdate(m_hWnd);
    return TRUE;
}

void CWnd::Invalidate(BOOL)
{
    if (Live(m_hWnd))
        HsNativeInvalidate(m_hWnd, nullptr);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL)
{
    if (Live(m_hWnd))
        HsNativeInvalidate(m_hWnd, rect);
}

BOOL CWnd::RedrawWindow(const RECT*, HRGN, UINT)
{
    UpdateWindow();
    return TRUE;
}

BOOL CWnd::NeedsToDrawRect(const RECT* rect) const
{
    return rect != nullptr && Live(m_hWnd) && HsNativeNeedsToDraw(m_hWnd, *rect) ? TRUE : FALSE;
}

void CWnd::setFlipped(bool flipped)
{
    // Affects later ClientToScreen calls, which read the flag to decide from which edge y is
    // counted.
    if (Live(m_hWnd) && m_hWnd->m_isCWndView)
        m_hWnd->m_flipped = flipped;
}

int CWnd::addTooltip(const RECT* rect, const char* text)
{
    if (rect == nullptr || text == nullptr || !Live(m_hWnd))
        return -1;
    // One text for every tooltip of the window.
    m_tooltipText = text;
    // Tags come from a counter on the view and are not reused after a removal, so an old tag
    // cannot remove a newer tooltip.
    const int tag = m_hWnd->m_nextTooltipTag++;
    m_hWnd->m_tooltips.push_back({tag, rect->left, rect->top, rect->right, rect->bottom});
    HsNativeTooltips(m_hWnd);
    return tag;
}

void CWnd::removeTooltip(int tag)
{
    // Negative tags are ignored, so the -1 that addTooltip returns on failure can be passed here
    // unchecked. A tag that matches nothing leaves the list as it was.
    if (tag < 0 || !Live(m_hWnd))
        return;
    auto& tips = m_hWnd->m_tooltips;
    tips.erase(std::remove_if(tips.begin(), tips.end(),
                              [tag](const HsTooltip& tip) { return tip.tag == tag; }),
               tips.end());
    HsNativeTooltips(m_hWnd);
}

void CWnd::removeAllTooltips()
{
    if (!Live(m_hWnd))
        return;
    m_hWnd->m_tooltips.clear();
    // The native side is updated after the list has been emptied; the tag counter keeps its value.
    HsNativeTooltips(m_hWnd);
}

void CWnd::setCallOnDealloc(bool call)
{
    if (Live(m_hWnd) && m_hWnd->m_isCWndView)
        m_hWnd->m_callOnDealloc = call;
}

void CWnd::setAutorelease() {}
