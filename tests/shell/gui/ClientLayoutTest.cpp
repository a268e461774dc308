// The main window's panes on the screen: when the window system gives the main window another
// size, the set list, set area, monitor and collection take their places in it as their layout
// says, and so do their widgets.
#include <gtest/gtest.h>

#include <string>

#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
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

    struct Size {
        int width, height;
    } sizes[] = {{760, 540}, {1200, 900}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.width);
        // The window system's report of the program's own last request comes first.
        ASSERT_TRUE(tvtest::Wait([&] {
            return native->requestedUntil == 0 || g_get_monotonic_time() > native->requestedUntil;
        }));
        // Straight to the X server, as a window manager or xdotool does: the single-instrument
        // frame is not resizable by its own means.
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
