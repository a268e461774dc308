// SetTimer and KillTimer: repeating GLib timeouts on the default main context whose ticks
// reach the window as message 246, held by the view, the top-level window or a frame's own
// holder, and listed in the window's three timer lists.
#include "gtk/private/Timers.h"

#include <algorithm>
#include <vector>

#include "core/private/Log.h"
#include "core/private/View.h"
#include "gtk/private/SafeCall.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Wnd.h"

namespace {

// One running timer; its address is the timer object SetTimer returns.
struct HsTimer {
    CWnd* wnd;
    UINT id;
    TIMERPROC callback;
    guint source;
    HWND holderView;  // a CWndView holding the timer, or null
};

HsTimerTickWatch g_tickWatch = nullptr;
void* g_tickWatchContext = nullptr;

// Frames without a view that hold their own timers.
std::vector<CWnd*>& FrameHolders()
{
    static auto* frames = new std::vector<CWnd*>;
    return *frames;
}

// Whether the window has a timer holder: its top-level window, its CWndView, or the holder
// of a frame without a view.
bool HasHolder(const CWnd* wnd)
{
    if (wnd->m_pWindow != nullptr)
        return true;
    if (HsViewIsLive(wnd->m_hWnd))
        return wnd->m_hWnd->m_isCWndView;
    const auto& frames = FrameHolders();
    return wnd->m_hWnd == nullptr && std::find(frames.begin(), frames.end(), wnd) != frames.end();
}

int IndexOf(const CWnd* wnd, const HsTimer* timer)
{
    const auto& timers = wnd->m_timers;
    auto it = std::find(timers.begin(), timers.end(), timer);
    return it == timers.end() ? -1 : static_cast<int>(it - timers.begin());
}

void Forget(CWnd* wnd, int index)
{
    auto* timer = static_cast<HsTimer*>(wnd->m_timers[static_cast<size_t>(index)]);
    wnd->m_timers.RemoveAt(index);
    wnd->m_timerIds.RemoveAt(index);
    wnd->m_timerCallbacks.RemoveAt(index);
    g_source_remove(timer->source);
    delete timer;
}

// ---- the timeout ------------------------------------------------------------------------

gboolean OnTick(gpointer data)
{
    auto* timer = static_cast<HsTimer*>(data);
    HsSafeCall("CWnd timerCallback", [&] {
        // A view's timers die with its window, so a holder without one is an error.
        if (timer->holderView != nullptr &&
            (!HsViewIsLive(timer->holderView) || timer->holderView->m_wnd == nullptr)) {
            HsLog("ERROR! CWnd timerCallback called with no wnd assigned");
            return;
        }
        CWnd* wnd = timer->wnd;
        if (IndexOf(wnd, timer) < 0) {
            HsLog("ERROR! MSTimer callback - no timer match found, no WM_TIMER sent");
            return;
        }
        if (g_tickWatch != nullptr)
            g_tickWatch(wnd, timer->id, g_tickWatchContext);
        // The handler may kill this timer; nothing below reads it.
        wnd->WindowProc(WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->callback));
    });
    return G_SOURCE_CONTINUE;
}

}  // namespace

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT milliseconds, TIMERPROC callback)
{
    if (!HasHolder(this))
        return 0;
    HWND holderView = m_pWindow == nullptr && HsViewIsLive(m_hWnd) ? m_hWnd : nullptr;
    if (holderView != nullptr && holderView->m_wnd == nullptr) {
        HsLog("ERROR! CWnd::SetTimer called with no wnd assigned");
        return 0;
    }
    auto* timer = new HsTimer{this, static_cast<UINT>(id), callback, 0, holderView};
    timer->source = g_timeout_add(milliseconds, OnTick, timer);
    if (timer->source == 0) {
        HsLog("ERROR! CWnd::SetTimer failed to allocate NSTimer");
        delete timer;
        return 0;
    }
    // An id already in use gets a second, independent timer.
    m_timers.Add(timer);
    m_timerIds.Add(static_cast<UINT>(id));
    m_timerCallbacks.Add(reinterpret_cast<void*>(callback));
    return reinterpret_cast<UINT_PTR>(timer);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    if (!HasHolder(this))
        return FALSE;
    for (int i = 0; i < m_timerIds.GetSize(); ++i) {
        if (m_timerIds[static_cast<size_t>(i)] == static_cast<UINT>(id)) {
            Forget(this, i);
            return TRUE;
        }
    }
    return FALSE;
}

void HsKillAllTimers(CWnd* wnd)
{
    while (!wnd->m_timers.IsEmpty())
        Forget(wnd, wnd->m_timers.GetSize() - 1);
}

void HsSetTimerTickWatch(HsTimerTickWatch watch, void* context)
{
    g_tickWatch = watch;
    g_tickWatchContext = context;
}

void HsAddFrameTimerHolder(CWnd* frame) { FrameHolders().push_back(frame); }

void HsRemoveFrameTimerHolder(CWnd* frame)
{
    auto& frames = FrameHolders();
    frames.erase(std::remove(frames.begin(), frames.end(), frame), frames.end());
}
