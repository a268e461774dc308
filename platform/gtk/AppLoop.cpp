// The application loop over GtkApplication: its life-cycle signals become the application
// object's start and end and the layer's messages (218 open, 32873 then 204 quit). Quit,
// closing the main window, SIGTERM and SIGINT all end the program through the same request;
// a signal first ends whatever dialog, alert or pop-up menu runs, as Cancel would.
#include <csignal>
#include <vector>

#include "core/private/AppState.h"
#include "core/private/Log.h"
#include "core/private/Menu.h"
#include "core/private/View.h"
#include "gtk/private/AppLoop.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/SafeCall.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"

namespace {

// The application running in AfxMain, or null.
GtkApplication* g_application = nullptr;
// Loops run by CWinApp::Run, innermost last; termination ends them all.
std::vector<GMainLoop*> g_runLoops;
// A quit request is pending, so a second one before it runs adds nothing.
bool g_quitPending = false;
// The later look of a request that came inside a nested loop, or 0.
guint g_quitRetry = 0;
// The exit steps have run: the program ends as soon as the loop returns, and asks nothing more.
bool g_terminated = false;
// The start-up and open-file handlers running: GApplication calls them before its loop runs,
// so a loop they nest is the first one.
int g_launchCalls = 0;
// The GTK dialogs running in HsRunGtkDialog, innermost last.
std::vector<GtkDialog*> g_runningDialogs;

void Terminate()
{
    if (!HsAppWillTerminate(HsLayer().endingBySignal))
        return;
    g_terminated = true;
    for (GMainLoop* loop : g_runLoops)
        g_main_loop_quit(loop);
    if (g_application != nullptr)
        g_application_release(G_APPLICATION(g_application));
}

// ---- startup: the application finishes launching ----------------------------------------

void OnStartup(GApplication* application, gpointer)
{
    ++g_launchCalls;
    HsSafeCall("CWinAppDelegate::applicationWillFinishLaunching()", [&] {
        // Our windows are not GtkApplication windows, so the application is held open
        // until it terminates.
        g_application_hold(application);
        HsAppWillFinishLaunching();
    });
    --g_launchCalls;
}

// ---- activate: launched without documents -------------------------------------------------

void OnActivate(GApplication*, gpointer) {}

// ---- open: documents to open, from the command line or the desktop -----------------------

void OnOpen(GApplication*, GFile** files, gint count, gchar*, gpointer)
{
    ++g_launchCalls;
    HsSafeCall("CWinAppDelegate::application:openFile:()", [&] {
        for (gint i = 0; i < count; ++i) {
            gchar* path = g_file_get_path(files[i]);
            if (path != nullptr)
                HsAppOpenFile(path);
            g_free(path);
        }
    });
    --g_launchCalls;
}

// ---- the quit request, after the current event ---------------------------------------------

// How soon a quit request that came inside a nested loop looks again.
constexpr guint kQuitRetryMs = 100;

gboolean OnQuitRequest(gpointer)
{
    g_quitRetry = 0;
    // Inside the loop of an alert, a dialog or a pop-up menu the request waits for it to end:
    // the exit steps would otherwise return into windows that are gone.
    if (!HsAppLoopAtRest()) {
        g_quitRetry = g_timeout_add(kQuitRetryMs, OnQuitRequest, nullptr);
        return G_SOURCE_REMOVE;
    }
    HsSafeCall("CWinAppDelegate::applicationShouldTerminate()", [] {
        g_quitPending = false;
        // A signal is not refused: the close query is asked, and its answer does not keep
        // the program.
        if (HsAppShouldTerminate() || HsLayer().endingBySignal)
            Terminate();
    });
    return G_SOURCE_REMOVE;
}

// ---- SIGTERM and SIGINT: a logout or Ctrl+C in a terminal -----------------------------------

gboolean OnTerminateSignal(gpointer)
{
    HsSafeCall("terminate signal", [] {
        HsLayer().endingBySignal = true;
        // Each loop ends as its Cancel ends it; a dialog's loop looks at the flag.
        for (GtkDialog* dialog : std::vector<GtkDialog*>(g_runningDialogs))
            gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
        HsEndPopupMenus();
        PostQuitMessage(0);
    });
    return G_SOURCE_CONTINUE;
}

}  // namespace

GApplication* HsRunningApplication()
{
    return g_application != nullptr ? G_APPLICATION(g_application) : nullptr;
}

bool HsAppLoopAtRest()
{
    return g_launchCalls == 0 && g_main_depth() <= 1 && HsModalDialogCount() == 0 &&
           HsTrackedPopups() == 0;
}

gint HsRunGtkDialog(GtkDialog* dialog)
{
    if (HsLayer().endingBySignal)
        return GTK_RESPONSE_CANCEL;
    g_runningDialogs.push_back(dialog);
    const gint response = gtk_dialog_run(dialog);
    std::erase(g_runningDialogs, dialog);
    return HsLayer().endingBySignal ? GTK_RESPONSE_CANCEL : response;
}

int AfxMain(CWinApp*, int argc, char** argv)
{
    if (!HsInitGtk()) {
        HsLog("AfxMain: no display could be opened (is DISPLAY or WAYLAND_DISPLAY set?)");
        return 1;
    }
    // No application id: every start is its own instance, and needs no session bus.
    g_application = gtk_application_new(nullptr, static_cast<GApplicationFlags>(
                                                     G_APPLICATION_HANDLES_OPEN |
                                                     G_APPLICATION_NON_UNIQUE));
    g_signal_connect(g_application, "startup", G_CALLBACK(OnStartup), nullptr);
    g_signal_connect(g_application, "activate", G_CALLBACK(OnActivate), nullptr);
    g_signal_connect(g_application, "open", G_CALLBACK(OnOpen), nullptr);
    const guint terminate = g_unix_signal_add(SIGTERM, OnTerminateSignal, nullptr);
    const guint interrupt = g_unix_signal_add(SIGINT, OnTerminateSignal, nullptr);
    const int status = g_application_run(G_APPLICATION(g_application), argc, argv);
    g_source_remove(terminate);
    g_source_remove(interrupt);
    HsEndHandOver();
    g_object_unref(g_application);
    g_application = nullptr;
    if (g_quitRetry != 0)
        g_source_remove(g_quitRetry);
    g_quitRetry = 0;
    g_quitPending = false;
    g_terminated = false;
    HsLayer().endingBySignal = false;
    return status;
}

void PostQuitMessage(int)
{
    if (g_quitPending || g_terminated)
        return;
    g_quitPending = true;
    g_idle_add(OnQuitRequest, nullptr);
}

int CWinApp::Run()
{
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_runLoops.push_back(loop);
    g_main_loop_run(loop);
    std::erase(g_runLoops, loop);
    g_main_loop_unref(loop);
    return 0;
}

void HsOpenHelpAnchor(const char* anchor)
{
    const CString uri = HsHelpAnchorUri(anchor);
    if (uri.GetLength() == 0) {
        HsLog("WinHelp: no help page for anchor %s (the program ships none?)", anchor);
        return;
    }
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        HsLog("WinHelp: %s could not be opened (no default viewer?)", static_cast<const char*>(uri));
        g_clear_error(&error);
    }
}
