// The view tree, the application's top-level windows and the layer state read by windows.
#include "core/private/View.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "hostshim/Threads.h"
#include "hostshim/Wnd.h"

namespace {

// Guards the set of live views and every view's reference count.
std::mutex g_viewLock;
// Process state owned by other parts of the layer; see HsLayerState.
HsLayerState g_layer;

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

bool Contains(HWND__* root, HWND__* view)
{
    if (root == view)
        return true;
    for (HWND__* child : root->m_children)
        if (Contains(child, view))
            return true;
    return false;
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
    std::vector<HWND__*> children;
    children.swap(view->m_children);
    for (HWND__* child : children) {
        child->m_parent = nullptr;
        HsReleaseView(child);
    }
    delete view;
}

HWND__* HWND__::Make(int x, int y, int width, int height)
{
    auto* view = new HWND__;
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
}

void HWND__::RemoveFromParent()
{
    HWND__* parent = m_parent;
    if (parent == nullptr)
        return;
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

const std::vector<HsTopWindow*>& HsAppWindows() { return AppWindows(); }

bool IsValidWindowPtr(HsTopWindow* window)
{
    const auto& windows = AppWindows();
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool NSViewIsValid(HWND view)
{
    if (g_layer.pluginMode)
        return true;
    if (view == nullptr)
        return false;
    // Searched from the windows down, so a stale handle is never read.
    for (HsTopWindow* window : AppWindows())
        if (window->m_contentView != nullptr && Contains(window->m_contentView, view))
            return true;
    return false;
}

HsTopWindow* CreateLWindow(tagCREATESTRUCT& cs, CWnd* wnd)
{
    if (GetMainThread() == nullptr)
        SetMainThread();
    g_layer.captureView = nullptr;

    // No window starts under the menu bar.
    int y = cs.y <= 45 ? 46 : cs.y;

    // Only the layer's own records for now. The GTK side adds here the real window (its
    // style from cs.style and cs.dwExStyle, its place on the virtual screen, the delegate
    // that turns window events into messages, key and front), the library's resource
    // module for the duration, and the last created window.
    auto* window = new HsTopWindow;
    window->m_x = cs.x;
    window->m_y = y;
    window->m_width = cs.cx;
    window->m_height = cs.cy;
    window->m_contentView = HWND__::Make(0, 0, cs.cx, cs.cy);
    window->m_contentView->m_window = window;
    AppWindows().push_back(window);

    wnd->AttachMacWnd(window);
    wnd->m_dwStyle = static_cast<DWORD>(cs.style);

    wnd->WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    wnd->WindowProc(WM_SIZE, 2, HsMakeLParam(cs.cx, cs.cy));
    wnd->WindowProc(WM_MOVE, 0, HsMakeLParam(cs.x, y));
    return window;
}

void HsCloseTopWindow(HsTopWindow* window)
{
    auto& windows = AppWindows();
    auto it = std::find(windows.begin(), windows.end(), window);
    if (it == windows.end())
        return;
    windows.erase(it);
    // The GTK side destroys the real window here.
    HWND content = window->m_contentView;
    window->m_contentView = nullptr;
    if (content != nullptr) {
        content->m_window = nullptr;
        HsReleaseView(content);
    }
    delete window;
}

HsLayerState& HsLayer() { return g_layer; }
