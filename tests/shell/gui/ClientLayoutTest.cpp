// The main window's panes on the screen: when the window system gives the main window another
// size, the set list, set area, monitor and collection take their places in it as their layout
// says, and so do their widgets.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace {

// Where the view's widget lies on the screen, from the top-left corner of the window's content.
std::string OnScreen(CWnd& frame, CWnd& view)
{
    GtkWidget* content = HsNativeOf(frame.m_pWindow)->content;
    GtkWidget* widget = HsWidgetOf(view.m_hWnd);
    if (widget == nullptr || !gtk_widget_get_realized(widget))
        return "not on the screen";
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, content, 0, 0, &x, &y);
    return tvtest::PlaceText(x, y, gtk_widget_get_allocated_width(widget),
                             gtk_widget_get_allocated_height(widget));
}

}  // namespace

TEST(ClientLayout, PanesFollowTheSizeTheWindowSystemGives)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::FrameUnderTest f;
    CMainFrame& frame = *f.frame;
    VTClient& client = frame.m_client;
    frame.ShowWindow(SW_SHOW);
    client.VTMon();
    client.DBase();
    client.SetFileList();
    HsNativeWindow* native = HsNativeOf(frame.m_pWindow);
    ASSERT_NE(native, nullptr);
    // The user may resize the main window: its frame is thick.
    EXPECT_TRUE(gtk_window_get_resizable(GTK_WINDOW(native->window)));

    struct Size {
        int width, height;
    } sizes[] = {{760, 540}, {1200, 900}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.width);
        // The window system's report of the program's own last request comes first.
        ASSERT_TRUE(tvtest::Wait([&] {
            return native->requestedUntil == 0 || g_get_monotonic_time() > native->requestedUntil;
        }));
        // Straight to the X server, as a window manager does when the user drags the frame.
        gdk_window_resize(gtk_widget_get_window(native->window), size.width,
                          size.height + HsMenuBarHeight(native));
        ASSERT_TRUE(tvtest::Wait([&] {
            CRect inside;
            frame.GetClientRect(&inside);
            return inside.Width() == size.width && inside.Height() == size.height;
        }));
        tvtest::Settle();
        EXPECT_EQ(tvtest::PanePlaces(client, [&](CWnd& pane) { return OnScreen(frame, pane); }),
                  tvtest::PanePlaces(size.width, size.height));
        // The monitor's own widget fills its host.
        EXPECT_EQ(OnScreen(frame, *client.MonitorWindow()), OnScreen(frame, client.m_monHost));
    }
    tvtest::SavePicture(native->window, "main-window-resized");
    frame.SendMessage(WM_CLOSE);
}

TEST(ClientLayout, PanesToggledOverAndOverKeepTheWindowWithinTheScreen)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::FrameUnderTest f;
    CMainFrame& frame = *f.frame;
    VTClient& client = frame.m_client;
    frame.ShowWindow(SW_SHOW);
    HsNativeWindow* native = HsNativeOf(frame.m_pWindow);
    ASSERT_NE(native, nullptr);
    GdkRectangle area{};
    gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default()), &area);
    if (area.width == 0)
        gdk_monitor_get_workarea(gdk_display_get_monitor(gdk_display_get_default(), 0), &area);
    // A set nearly as tall as the screen: with the monitor below it the window would not fit.
    client.m_contentWidth = 700;
    client.m_contentHeight = area.height - 100;
    client.ArrangeWindows();

    // What the window system shows: the GtkWindow with its menu bar, once it has taken the
    // layout's last size.
    const auto shown = [&] {
        tvtest::Wait([&] {
            return native->requestedUntil == 0 || g_get_monotonic_time() > native->requestedUntil;
        });
        tvtest::Settle();
        GdkWindow* window = gtk_widget_get_window(native->window);
        return std::pair{gdk_window_get_width(window), gdk_window_get_height(window)};
    };
    const auto first = shown();
    std::vector<std::pair<int, int>> sizes;
    void (VTClient::*toggles[])() = {&VTClient::VTMon, &VTClient::DBase, &VTClient::SetFileList};
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        for (auto toggle : toggles) {
            (client.*toggle)();
            const auto [width, height] = shown();
            // The title bar a window manager adds counts too.
            EXPECT_LE(height + GetSystemMetrics(5), area.height);
            EXPECT_LE(width, area.width);
        }
        sizes.push_back(shown());
    }
    // Every second round ends with every pane hidden again, as at the start: the same size.
    for (size_t round = 1; round < sizes.size(); round += 2)
        EXPECT_EQ(sizes[round], first) << round;
    tvtest::SavePicture(native->window, "main-window-panes-toggled");
    frame.SendMessage(WM_CLOSE);
}
