// The application loop over GtkApplication: its life-cycle signals become the application
// object's start and end and the layer's messages (218 open, 32873 then 204 quit).
#include <vector>

#include "core/private/AppState.h"
#include "core/private/Log.h"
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

void Terminate()
{
    HsAppWillTerminate();
    for (GMainLoop* loop : g_runLoops)
        g_main_loop_quit(loop);
    if (g_application != nullptr)
        g_application_release(G_APPLICATION(g_application));
}

// ---- startup: the application finishes launching ----------------------------------------

void OnStartup(GApplication* application, gpointer)
{
    HsSafeCall("CWinAppDelegate::applicationWillFinishLaunching()", [&] {
        // Our windows are not GtkApplication windows, so the application is held open
        // until it terminates.
        g_application_hold(application);
        HsAppWillFinishLaunching();
    });
}

// ---- activate: launched without documents -------------------------------------------------

void OnActivate(GApplication*, gpointer) {}

// ---- open: documents to open, from the command line or the desktop -----------------------

void OnOpen(GApplication*, GFile** files, gint count, gchar*, gpointer)
{
    HsSafeCall("CWinAppDelegate::application:openFile:()", [&] {
        for (gint i = 0; i < count; ++i) {
            gchar* path = g_file_get_path(files[i]);
            if (path != nullptr)
                HsAppOpenFile(path);
            g_free(path);
        }
    });
}

// ---- the quit request, after the current event ---------------------------------------------

gboolean OnQuitRequest(gpointer)
{
    HsSafeCall("CWinAppDelegate::applicationShouldTerminate()", [] {
        g_quitPending = false;
        if (HsAppShouldTerminate())
            Terminate();
    });
    return G_SOURCE_REMOVE;
}

}  // namespace

GApplication* HsRunningApplication()
{
    return g_application != nullptr ? G_APPLICATION(g_application) : nullptr;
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
    const int status = g_application_run(G_APPLICATION(g_application), argc, argv);
    g_object_unref(g_application);
    g_application = nullptr;
    g_quitPending = false;
    return status;
}

void PostQuitMessage(int)
{
    if (g_quitPending)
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
