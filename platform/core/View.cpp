// The view tree, the application's top-level windows and the layer state read by windows.
#include "core/private/View.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "core/private/AppState.h"
#include "gtk/private/NativeMenu.h"
#include "gtk/private/NativeView.h"
#include "hostshim/Gdi.h"
#include "hostshim/HostView.h"
#include "hostshim/Messages.h"
#include "hostshim/Threads.h"
#include "hostshim/Wnd.h"

namespace {

// Guards the set of live views and every view's reference count.
std::mutex g_viewLock;

// Every view that exists. Never destroyed, so that window objects destroyed at process exit
// can still ask.
std::unordered_set<HWND__*>& LiveViews()
{
    static auto* views = new std::unordered_set<HWND__*>;
    return *views;
}

std::vector<HsTopWindow*>& AppWindows()
{
    static auto* windows = new std::vector<HsTopWindow*>;
    return *windows;
}

std::vector<HsTopWindow*>& StackingOrder()
{
    static auto* windows = new std::vector<HsTopWindow*>;
    return *windows;
}

void Erase(std::vector<HsTopWindow*>& list, HsTopWindow* window)
{
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

HWND ViewOf(CWnd* wnd) { return wnd != nullptr ? wnd->m_hWnd : nullptr; }

WPARAM AsParam(HWND view) { return reinterpret_cast<WPARAM>(view); }

// Whether the window object is a dialog-style window, which reports activation as 219.
bool IsDialogStyle(CWnd* wnd) { return (wnd->m_dwExStyle & 0x40) != 0; }

// The window object a view tells of its focus: a CWndView's own, or the one registered for
// a control's view.
CWnd* FocusReporter(HWND view)
{
    if (!HsViewIsLive(view))
        return nullptr;
    if (view->m_isCWndView)
        return view->m_wnd;
    return view->m_control != nullptr ? GetControlReference(view) : nullptr;
}

}  // namespace

bool HsViewIsLive(HWND view)
{
    if (reinterpret_cast<uintptr_t>(view) <= 3)
        return false;
    std::lock_guard lock(g_viewLock);
    return LiveViews().count(view) != 0;
}

void HsRetainView(HWND view)
{
    std::lock_guard lock(g_viewLock);
    if (LiveViews().count(view) != 0)
        ++view->m_refs;
}

void HsReleaseView(HWND view)
{
    {
        std::lock_guard lock(g_viewLock);
        if (LiveViews().count(view) == 0 || --view->m_refs > 0)
            return;
        LiveViews().erase(view);
    }
    // The parent and the top-level window hold references, so a freed view is in neither.
    // A queued message may hold the last reference; widgets are only touched on the main
    // thread, and a view in no window has none there.
    if (view->m_native != nullptr && IsMainThread())
        HsNativeViewDetach(view);
    std::vector<HWND__*> children;
    children.swap(view->m_children);
    for (HWND__* child : children) {
        child->m_parent = nullptr;
        HsReleaseView(child);
    }
    delete view->m_image;
    delete view;
}

HWND__* HWND__::Make(int x, int y, int width, int height)
{
    auto* view = new HWND__;
    // Only the layer's own views count y from the top; points of the others are turned
    // around when converted.
    view->m_flipped = false;
    view->m_x = x;
    view->m_y = y;
    view->m_width = width;
    view->m_height = height;
    std::lock_guard lock(g_viewLock);
    LiveViews().insert(view);
    return view;
}

HWND__* HWND__::MakeCWndView(const tagCREATESTRUCT& cs, CWnd* wnd)
{
    HWND__* view = Make(cs.x, cs.y, cs.cx, cs.cy);
    view->m_tag = static_cast<int64_t>(reinterpret_cast<intptr_t>(cs.hMenu));
    view->m_isCWndView = true;
    view->m_flipped = true;
    view->m_wnd = wnd;
    if (HsViewIsLive(cs.hwndParent))
        cs.hwndParent->AddChild(view);
    return view;
}

void HWND__::AddChild(HWND__* child)
{
    HsRetainView(child);
    child->RemoveFromParent();
    m_children.push_back(child);
    child->m_parent = this;
    HsNativeViewAttach(child);
}

void HWND__::RemoveFromParent()
{
    HWND__* parent = m_parent;
    if (parent == nullptr)
        return;
    HsNativeViewDetach(this);
    auto& siblings = parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    m_parent = nullptr;
    HsReleaseView(this);
}

HsTopWindow* HWND__::TopWindow() const
{
    const HWND__* root = this;
    while (root->m_parent != nullptr)
        root = root->m_parent;
    return root->m_window;
}

bool HWND__::Shown() const
{
    for (const HWND__* view = this; view != nullptr; view = view->m_parent)
        if (view->m_hidden)
            return false;
    return true;
}

void HWND__::OriginInRoot(int* x, int* y) const
{
    *x = 0;
    *y = 0;
    // The content view's own frame is the window's; its origin is the root's.
    for (const HWND__* view = this; view->m_parent != nullptr; view = view->m_parent) {
        *x += view->m_x;
        *y += view->m_y;
    }
}

bool HWND__::Contains(const HWND__* other) const
{
    if (this == other)
        return true;
    for (const HWND__* child : m_children)
        if (child->Contains(other))
            return true;
    return false;
}

const std::vector<HsTopWindow*>& HsAppWindows() { return AppWindows(); }

const std::vector<HsTopWindow*>& HsWindowsFrontToBack() { return StackingOrder(); }

void HsOrderWindow(HsTopWindow* window, int where, HsTopWindow* below)
{
    auto& order = StackingOrder();
    if (std::find(order.begin(), order.end(), window) == order.end())
        return;
    Erase(order, window);
    auto at = order.begin();
    if (where == kOrderBack)
        at = order.end();
    else if (where == kOrderBelow) {
        at = std::find(order.begin(), order.end(), below);
        if (at != order.end())
            ++at;
    }
    order.insert(at, window);
}

bool IsValidWindowPtr(HsTopWindow* window)
{
    const auto& windows = AppWindows();
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool NSViewIsValid(HWND view)
{
    if (HsLayer().pluginMode)
        return true;
    if (view == nullptr)
        return false;
    // Searched from the windows down, so a stale handle is never read.
    for (HsTopWindow* window : AppWindows())
        if (window->m_contentView != nullptr && window->m_contentView->Contains(view))
            return true;
    return false;
}

CWnd* GetWRefCon(HsTopWindow* window) { return window != nullptr ? window->m_delegateWnd : nullptr; }

void SetWRefCon(HsTopWindow* window, CWnd* wnd)
{
    if (window != nullptr)
        window->m_delegateWnd = wnd;
}

HsTopWindow* CreateLWindow(tagCREATESTRUCT& cs, CWnd* wnd)
{
    if (GetMainThread() == nullptr)
        SetMainThread();
    HsLayerState& layer = HsLayer();
    layer.captureView = nullptr;

    // No window starts under the menu bar.
    int y = cs.y <= 45 ? 46 : cs.y;

    auto* window = new HsTopWindow;
    window->m_x = cs.x;
    window->m_y = y;
    window->m_width = cs.cx;
    window->m_height = cs.cy;
    // The user resizes a window with a thick frame; the maximize box only adds the button.
    const auto style = static_cast<DWORD>(cs.style);
    window->m_resizable = (style & WS_THICKFRAME) != 0;
    window->m_maximizable = window->m_resizable && (style & WS_MAXIMIZEBOX) != 0;
    window->m_closable = (style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) != 0 || (cs.dwExStyle & 0x8) != 0;
    window->m_floating = (cs.dwExStyle & 0x8) != 0;
    window->m_framed = (static_cast<DWORD>(cs.style) & WS_POPUP) == 0;
    window->m_dialog = (cs.dwExStyle & WS_EX_DIALOG) != 0;
    window->m_contentView = HWND__::Make(0, 0, cs.cx, cs.cy);
    window->m_contentView->m_window = window;
    AppWindows().push_back(window);
    StackingOrder().insert(StackingOrder().begin(), window);

    wnd->AttachMacWnd(window);
    wnd->m_dwStyle = static_cast<DWORD>(cs.style);

    // Made key and brought to the front; with GTK the activation messages follow once the
    // window system has activated the window.
    const bool native = HsNativeMakeWindow(window);
    layer.keyWindow = window;
    // A window made main before it existed gets the bar now.
    if (native && wnd == HsMainWnd())
        HsAttachMainMenuBar();

    wnd->WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    wnd->WindowProc(WM_SIZE, 2, HsMakeLParam(cs.cx, cs.cy));
    wnd->WindowProc(WM_MOVE, 0, HsMakeLParam(cs.x, y));
    layer.lastCreatedWnd = wnd;

    // GTK cannot say when a live resize starts, and the window manager needs the limits
    // before it begins, so a resizable window is asked once, as soon as it exists.
    if (native && window->m_resizable && IsValidWindowPtr(window) && window->m_delegateWnd != nullptr)
        HsAskSizeLimits(window);
    return window;
}

HWND HsEmbedInForeignWindow(uintptr_t foreign, int width, int height)
{
    if (foreign == 0 || !HsNativeActive())
        return nullptr;
    if (GetMainThread() == nullptr)
        SetMainThread();
    auto* window = new HsTopWindow;
    window->m_width = std::max(width, 1);
    window->m_height = std::max(height, 1);
    window->m_framed = false;
    window->m_embedIn = foreign;
    window->m_contentView = HWND__::Make(0, 0, window->m_width, window->m_height);
    window->m_contentView->m_window = window;
    AppWindows().push_back(window);
    // At the back: dialogs never take it for the window to stand over.
    StackingOrder().push_back(window);
    if (!HsNativeMakeWindow(window)) {
        HsCloseTopWindow(window);
        return nullptr;
    }
    return window->m_contentView;
}

void HsEndEmbedding(HWND content)
{
    if (!HsViewIsLive(content) || content->m_window == nullptr || content->m_window->m_embedIn == 0)
        return;
    HsCloseTopWindow(content->m_window);
}

namespace {

bool CanOwn(HsTopWindow* window, const HsTopWindow* except)
{
    return window != except && IsValidWindowPtr(window) && window->m_visible &&
           !window->m_iconified;
}

}  // namespace

HsTopWindow* HsOwnerWindow(CWnd* owner, const HsTopWindow* except)
{
    // A bounded walk: a parent chain is never expected to loop, but it must not hang us.
    int steps = 0;
    for (CWnd* wnd = owner; wnd != nullptr && CWndListVerify(wnd) && steps < 64;
         wnd = wnd->m_pParentWnd, ++steps) {
        HsTopWindow* top = wnd->m_pWindow;
        if (top == nullptr && HsViewIsLive(wnd->m_hWnd))
            top = wnd->m_hWnd->TopWindow();
        if (CanOwn(top, except))
            return top;
    }
    // Without an owner, a frameless pop-up (a value tip) stands over nothing.
    if (HsTopWindow* key = HsLayer().keyWindow; CanOwn(key, except) && key->m_framed)
        return key;
    for (HsTopWindow* window : StackingOrder())
        if (CanOwn(window, except) && window->m_framed)
            return window;
    return nullptr;
}

void HsAskSizeLimits(HsTopWindow* window)
{
    RECT screen{};
    HsVirtualScreen(&screen);
    const LONG width = screen.right - screen.left;
    const LONG height = screen.bottom - screen.top;
    tagMINMAXINFO info{};
    info.ptMaxSize = {width, height};
    info.ptMaxPosition = {0, 40};
    info.ptMinTrackSize = {0, 0};
    info.ptMaxTrackSize = {width, height};
    if (window->m_delegateWnd->WindowProc(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)) == 1)
        HsNativeWindowSizeLimits(window, info.ptMinTrackSize.x, info.ptMinTrackSize.y,
                                 info.ptMaxTrackSize.x, info.ptMaxTrackSize.y);
}

void HsCloseTopWindow(HsTopWindow* window)
{
    auto& windows = AppWindows();
    auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end())
        return;
    windows.erase(it);
    Erase(StackingOrder(), window);
    HsLayerState& layer = HsLayer();
    if (layer.keyWindow == window)
        layer.keyWindow = StackingOrder().empty() ? nullptr : StackingOrder().front();
    HsNativeDestroyWindow(window);
    HWND content = window->m_contentView;
    window->m_contentView = nullptr;
    if (content != nullptr) {
        content->m_window = nullptr;
        HsReleaseView(content);
    }
    delete window;
}

// ---- frames, focus and activation -------------------------------------------------------

void HsViewSetFrameQuietly(HWND view, int x, int y, int width, int height)
{
    const bool moved = view->m_x != x || view->m_y != y;
    const bool sized = view->m_width != width || view->m_height != height;
    view->m_x = x;
    view->m_y = y;
    view->m_width = width;
    view->m_height = height;
    if (moved || sized)
        HsNativeViewFrame(view);
}

void HsViewSetFrame(HWND view, int x, int y, int width, int height)
{
    if (!view->m_isCWndView) {
        HsViewSetFrameQuietly(view, x, y, width, height);
        return;
    }
    CWnd* wnd = view->m_wnd;
    if (wnd == nullptr)
        return;
    const bool moved = view->m_x != x || view->m_y != y;
    HsViewSetFrameQuietly(view, x, y, width, height);
    int barWidth = 0;
    int barHeight = 0;
    SizeAndPlaceScrollBars(wnd, width, height, &barWidth, &barHeight);
    if (view->m_initMode)
        return;
    wnd->WindowProc(WM_SIZE, 2, HsMakeLParam(width - barWidth, height - barHeight));
    if (moved)
        wnd->WindowProc(WM_MOVE, 0, HsMakeLParam(x, y));
}

HWND HsSetFirstResponder(HsTopWindow* window, HWND view)
{
    HWND previous = window->m_firstResponder;
    if (previous == view)
        return previous;
    window->m_firstResponder = view;
    // The layer's own views and the controls report the focus; a view without a window
    // object is silent.
    if (CWnd* losing = FocusReporter(previous))
        losing->WindowProc(WM_KILLFOCUS, 0, 0);
    if (window->m_firstResponder == view)
        if (CWnd* taking = FocusReporter(view))
            taking->WindowProc(WM_SETFOCUS, AsParam(previous), 0);
    return previous;
}

void HsMakeKeyWindow(HsTopWindow* window)
{
    HsLayerState& layer = HsLayer();
    layer.keyWindow = window;
    HsOrderWindow(window, kOrderFront);
    CWnd* wnd = window->m_delegateWnd;
    if (wnd == nullptr)
        return;
    wnd->SendMessage(WM_SETFOCUS, AsParam(ViewOf(layer.lastKeyWnd)), 0);
    if (!CWndListVerify(wnd) || window->m_delegateWnd != wnd)
        return;
    layer.currentKeyWnd = wnd;
    if (IsDialogStyle(wnd))
        wnd->SendMessage(WM_ACTIVATE, 1, AsParam(ViewOf(layer.lastMainWnd)));
    else
        wnd->SendMessage(WM_MDIACTIVATE, AsParam(ViewOf(layer.lastMainWnd)), AsParam(wnd->m_hWnd));
    layer.lastMainWnd = nullptr;
}

void HsResignKeyWindow(HsTopWindow* window)
{
    HsLayerState& layer = HsLayer();
    if (layer.keyWindow == window)
        layer.keyWindow = nullptr;
    CWnd* wnd = window->m_delegateWnd;
    if (wnd == nullptr)
        return;
    wnd->SendMessage(WM_KILLFOCUS, AsParam(ViewOf(layer.currentKeyWnd)), 0);
    if (!CWndListVerify(wnd) || window->m_delegateWnd != wnd)
        return;
    layer.lastKeyWnd = wnd;
    layer.lastMainWnd = wnd;
    if (IsDialogStyle(wnd))
        wnd->SendMessage(WM_ACTIVATE, 0, AsParam(wnd->m_hWnd));
    else
        wnd->SendMessage(WM_MDIACTIVATE, AsParam(wnd->m_hWnd), 0);
}

// ---- a view handed to a host program ----------------------------------------------------------
// The host's references are counted apart from the layer's own on the view, which its parent
// and its window object hold; when the host lets go of the last one, a view marked with
// setCallOnDealloc closes its window object, as the host has no other way to say it is done
// with the editor.

namespace {

struct HostView : HsHostView {
    HWND view = nullptr;      // holds a reference of the layer's
    HWND embedding = nullptr; // the content view of the window inside the host's, or null
    int refs = 1;
};

HostView* Of(HsHostView* view) { return static_cast<HostView*>(view); }

void* Widget(HsHostView* view)
{
    HWND hwnd = Of(view)->view;
    return HsViewIsLive(hwnd) ? hwnd->m_native : nullptr;
}

void Size(HsHostView* view, int* width, int* height)
{
    HWND hwnd = Of(view)->view;
    const bool live = HsViewIsLive(hwnd);
    if (width != nullptr)
        *width = live ? hwnd->m_width : 0;
    if (height != nullptr)
        *height = live ? hwnd->m_height : 0;
}

int Embed(HsHostView* view, unsigned long x11Window)
{
    HostView* self = Of(view);
    if (!HsViewIsLive(self->view) || self->embedding != nullptr)
        return 0;
    HWND content = HsEmbedInForeignWindow(x11Window, self->view->m_width, self->view->m_height);
    if (content == nullptr)
        return 0;
    self->embedding = content;
    content->AddChild(self->view);
    return 1;
}

void Retain(HsHostView* view) { ++Of(view)->refs; }

int ReferenceCount(HsHostView* view) { return Of(view)->refs; }

void SetCallOnDealloc(HsHostView* view, int call)
{
    HWND hwnd = Of(view)->view;
    if (!HsViewIsLive(hwnd))
        return;
    if (CWnd* wnd = hwnd->m_wnd)
        wnd->setCallOnDealloc(call != 0);
}

void Release(HsHostView* view)
{
    HostView* self = Of(view);
    if (--self->refs > 0)
        return;
    HWND hwnd = self->view;
    if (HsViewIsLive(hwnd) && hwnd->m_callOnDealloc && hwnd->m_wnd != nullptr && CWndListVerify(hwnd->m_wnd))
        hwnd->m_wnd->SendMessage(WM_CLOSE, 0, 0);
    if (HsViewIsLive(hwnd))
        hwnd->RemoveFromParent();
    if (self->embedding != nullptr)
        HsEndEmbedding(self->embedding);
    HsReleaseView(hwnd);
    delete self;
}

const HsHostViewOps kOps = {&Widget, &Size, &Embed, &Retain, &Release, &ReferenceCount, &SetCallOnDealloc};

}  // namespace

HsHostView* HsHostViewOf(CWnd* wnd)
{
    if (wnd == nullptr || !HsViewIsLive(wnd->m_hWnd) || !wnd->m_hWnd->m_isCWndView)
        return nullptr;
    auto* made = new HostView;
    made->ops = &kOps;
    made->view = wnd->m_hWnd;
    HsRetainView(made->view);
    return made;
}
