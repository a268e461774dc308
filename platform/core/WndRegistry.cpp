// The process-wide registries of window objects (CWndList and the view registry), the shared
// temporary window, the z-order tokens, sends to bare views and OutputDebugString.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/private/Log.h"
#include "core/private/View.h"
#include "gtk/private/DcImpl.h"
#include "hostshim/Wnd.h"

namespace {

// One view-registry entry: the view belongs to wnd and was registered while it lay in
// window (null when registered off the main thread).
struct ControlReference {
    HsTopWindow* window;
    HWND view;
    CWnd* wnd;
};

// Guards the window list: SendMessage checks it from other threads.
std::mutex g_wndListLock;
// Guards the view registry, which other threads may add to.
std::mutex g_referenceLock;
// The shared window object for views that have none (getTempWnd).
CWnd* g_tempWnd = nullptr;

// Both lists are never destroyed, so that window objects destroyed at process exit (the
// z-order tokens, the program's statics) can still leave them.
std::vector<CWnd*>& WndList()
{
    static auto* list = new std::vector<CWnd*>;
    return *list;
}

std::vector<ControlReference>& References()
{
    static auto* list = new std::vector<ControlReference>;
    return *list;
}

template <typename Pred>
void RemoveReferencesIf(Pred pred)
{
    std::lock_guard lock(g_referenceLock);
    auto& list = References();
    list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
}

}  // namespace

// Made after the lists they enter; their views are placeholders, never real views.
const CWnd CWnd::wndTop(reinterpret_cast<HWND>(2));
const CWnd CWnd::wndBottom(reinterpret_cast<HWND>(1));
const CWnd CWnd::wndTopMost(nullptr);
const CWnd CWnd::wndNoTopMost(reinterpret_cast<HWND>(3));

// ---- CWndList ---------------------------------------------------------------------------

void CWndListAdd(CWnd* wnd)
{
    std::lock_guard lock(g_wndListLock);
    WndList().push_back(wnd);
}

void CWndListRemove(CWnd* wnd)
{
    std::unique_lock lock(g_wndListLock);
    auto& list = WndList();
    auto it = std::find(list.begin(), list.end(), wnd);
    if (it != list.end()) {
        list.erase(it);
        return;
    }
    const int count = static_cast<int>(list.size());
    lock.unlock();
    HsLog("CWndListRemove - request to remove CWnd not in list: %p, %d entries",
          static_cast<void*>(wnd), count);
}

bool CWndListVerify(CWnd* wnd)
{
    std::lock_guard lock(g_wndListLock);
    const auto& list = WndList();
    return std::find(list.begin(), list.end(), wnd) != list.end();
}

bool HsCWndListedView(CWnd* wnd, HWND* view)
{
    std::lock_guard lock(g_wndListLock);
    const auto& list = WndList();
    if (std::find(list.begin(), list.end(), wnd) == list.end())
        return false;
    *view = wnd->m_hWnd;
    return true;
}

// ---- the view registry ------------------------------------------------------------------

void SetControlReference(HWND view, CWnd* wnd)
{
    if (wnd == nullptr) {
        if (CWnd* found = GetControlReference(view))
            RemoveControlReference(found);
        return;
    }
    // The view's window is only known on the main thread, which owns the view tree.
    HsTopWindow* window = IsMainThread() && HsViewIsLive(view) ? view->TopWindow() : nullptr;
    std::lock_guard lock(g_referenceLock);
    References().push_back({window, view, wnd});
}

CWnd* GetControlReference(HWND view)
{
    std::lock_guard lock(g_referenceLock);
    for (const ControlReference& entry : References())
        if (entry.view == view)
            return entry.wnd;
    return nullptr;
}

void RemoveControlReference(CWnd* wnd)
{
    RemoveReferencesIf([wnd](const ControlReference& entry) { return entry.wnd == wnd; });
}

void RemoveControlReference(HsTopWindow* window)
{
    // Entries without a window are not "in" a null window.
    if (window == nullptr)
        return;
    RemoveReferencesIf([window](const ControlReference& entry) { return entry.window == window; });
}

CWnd* getTempWnd(bool noCreate)
{
    if (g_tempWnd == nullptr && !noCreate)
        g_tempWnd = new CWnd;
    return g_tempWnd;
}

LRESULT SendMessage(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (view == nullptr)
        return 0;
    // The view's own window object keeps its entries; the temporary one is appended for the
    // call and removed again, which leaves the registry as it was.
    CWnd* temp = getTempWnd();
    temp->m_hWnd = view;
    SetControlReference(view, temp);
    LRESULT result = temp->WindowProc(message, wParam, lParam);
    temp->m_hWnd = nullptr;
    RemoveControlReference(temp);
    return result;
}

// ---- the system log ---------------------------------------------------------------------

void OutputDebugString(const char* text)
{
    std::string line = text != nullptr ? text : "";
    // Callers often end their text with a line feed; the log adds its own.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    HsLog("%s", line.c_str());
}

bool HsDebugTraceOn() { return HsTraceWanted(); }

void HsDebugTrace(const char* text)
{
    if (HsTraceWanted())
        OutputDebugString(text);
}

void CWndCleanup()
{
    // The temporary font only borrows its record; it must not outlive the program's records.
    HsTempFont()->Detach();
    if (g_tempWnd == nullptr)
        return;
    // The view belongs to whoever made it; the temporary object only borrowed it.
    g_tempWnd->m_hWnd = nullptr;
    CWnd* temp = g_tempWnd;
    g_tempWnd = nullptr;
    delete temp;
}
