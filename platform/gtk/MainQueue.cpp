// The main thread's queue of window messages: a GSource on the default main context that
// runs one message per dispatch, plus PeekMessage and the loop helpers.
#include "gtk/private/MainQueue.h"
#include "gtk/private/NativeView.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <exception>
#include <thread>

#include "core/private/Log.h"
#include "core/private/View.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Threads.h"
#include "hostshim/Wnd.h"

namespace {

using Clock = std::chrono::steady_clock;

// Guards the queue; never held while a message runs or while GLib is called.
std::mutex g_queueLock;
// Attaches the source once, from whichever thread queues first.
std::once_flag g_sourceOnce;
// Whether GTK has been asked to start: -1 not yet, else the answer of gtk_init_check.
int g_gtkState = -1;

std::deque<std::shared_ptr<HsWinMessage>>& Queue()
{
    // Never destroyed: messages may still be queued when the process exits.
    static auto* queue = new std::deque<std::shared_ptr<HsWinMessage>>;
    return *queue;
}

bool HasPending()
{
    std::lock_guard lock(g_queueLock);
    return !Queue().empty();
}

std::shared_ptr<HsWinMessage> PopFront()
{
    std::lock_guard lock(g_queueLock);
    if (Queue().empty())
        return nullptr;
    std::shared_ptr<HsWinMessage> message = std::move(Queue().front());
    Queue().pop_front();
    return message;
}

// ---- the queue source -------------------------------------------------------------------

gboolean PrepareQueue(GSource*, gint* timeout)
{
    *timeout = -1;
    return HasPending();
}

gboolean CheckQueue(GSource*) { return HasPending(); }

// One message per dispatch, run outside the queue lock. The source may recurse, so a
// handler that runs a nested loop (a modal dialog, PeekMessage) lets later messages run.
gboolean DispatchQueue(GSource*, GSourceFunc, gpointer)
{
    std::shared_ptr<HsWinMessage> message = PopFront();
    if (message == nullptr)
        return G_SOURCE_CONTINUE;
    try {
        HsDeliverWinMessage(*message);
    } catch (const std::exception& e) {
        HsLog("window message %u: handler threw (%s)", message->message, e.what());
    } catch (...) {
        HsLog("window message %u: handler threw", message->message);
    }
    {
        std::lock_guard lock(message->lock);
        message->done = true;
    }
    message->ran.notify_all();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs g_queueFuncs = {PrepareQueue, CheckQueue, DispatchQueue, nullptr, nullptr, nullptr};

void AttachSource()
{
    std::call_once(g_sourceOnce, [] {
        GSource* source = g_source_new(&g_queueFuncs, sizeof(GSource));
        g_source_set_can_recurse(source, TRUE);
        g_source_set_name(source, "Hostshim window messages");
        g_source_attach(source, g_main_context_default());
        // The context keeps its own reference for as long as the process runs.
        g_source_unref(source);
    });
}

// Whether a D-Bus session bus can be reached: its address is given, or the user's runtime
// folder holds its socket.
bool SessionBusReachable()
{
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0')
        return true;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0')
        return false;
    gchar* socket = g_build_filename(runtime, "bus", nullptr);
    const bool found = g_file_test(socket, G_FILE_TEST_EXISTS);
    g_free(socket);
    return found;
}

}  // namespace

bool HsMainQueuePost(std::shared_ptr<HsWinMessage> message)
{
    if (message == nullptr)
        return false;
    AttachSource();
    {
        std::lock_guard lock(g_queueLock);
        Queue().push_back(std::move(message));
    }
    g_main_context_wakeup(g_main_context_default());
    return true;
}

LRESULT HsMainQueueSend(std::shared_ptr<HsWinMessage> message)
{
    std::shared_ptr<HsWinMessage> held = message;
    if (!HsMainQueuePost(std::move(message)))
        return 0;
    std::unique_lock lock(held->lock);
    held->ran.wait(lock, [&] { return held->done; });
    return held->result;
}

bool HsRunMainLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    GMainContext* context = g_main_context_default();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() >= deadline)
            return done();
        if (!g_main_context_iteration(context, FALSE))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void HsRunPendingEvents(int ms)
{
    if (!IsMainThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(ms, 0)));
        return;
    }
    GMainContext* context = g_main_context_default();
    if (ms <= 0) {
        // Bounded: a source that is always ready must not keep the host waiting.
        for (int i = 0; i < 1000 && g_main_context_iteration(context, FALSE); ++i) {
        }
        return;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        if (!g_main_context_iteration(context, FALSE))
            std::this_thread::sleep_for(
                std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(1)));
    }
}

BOOL PeekMessage(MSG*, HWND, UINT, UINT, UINT)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(10);
    // A worker's own loop has nothing of ours to run, and must not run the main thread's.
    if (!IsMainThread()) {
        std::this_thread::sleep_until(deadline);
        return 0;
    }
    GMainContext* context = g_main_context_default();
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        if (!g_main_context_iteration(context, FALSE))
            std::this_thread::sleep_for(
                std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(1)));
    }
    return 0;
}

bool HsInitGtk()
{
    if (g_gtkState < 0) {
        // GTK would switch the C locale to the user's, and every number the program formats
        // for its files would follow it.
        gtk_disable_setlocale();
        // Everything is drawn with Cairo. GDK would otherwise load the OpenGL driver at start
        // to choose its visuals, which with a software renderer alone keeps some 50 MB
        // resident. A user's own GDK_GL setting stays.
        g_setenv("GDK_GL", "disable", FALSE);
        // GTK's dialogs remember things through GSettings, whose usual store (dconf) needs a
        // session bus and, without one, says so on standard error at each change. The program
        // needs no bus: without one those settings last the run. A backend the user set stays.
        if (!SessionBusReachable())
            g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
        // Inside a host the editor goes into the host's X11 window: GDK's X11 back end even
        // where another one would be chosen.
        if (HsLayer().pluginMode)
            gdk_set_allowed_backends("x11");
        g_gtkState = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    }
    return g_gtkState == 1;
}

bool HsNativeActive() { return g_gtkState == 1; }
