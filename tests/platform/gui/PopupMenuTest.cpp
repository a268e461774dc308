// A pop-up menu under a display: TrackPopupMenu blocks while the menu shows and returns once
// the menu closes, telling the window with 252.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/private/Menu.h"
#include "core/private/View.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Menu.h"
#include "hostshim/Wnd.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::TestWnd;

namespace {

constexpr int kWaitMs = 5000;

GtkWidget* WidgetOf(const CWnd& wnd) { return static_cast<GtkWidget*>(wnd.m_hWnd->m_native); }

// What the closing timer saw while the menu was up.
struct Closer {
    HMENU menu = nullptr;
    TestWnd* window = nullptr;
    bool fired = false;
    bool shown = false;
    bool closedBefore = false;  // 252 already sent when the timer came
};

gboolean CloseMenu(gpointer data)
{
    auto* closer = static_cast<Closer*>(data);
    closer->fired = true;
    closer->closedBefore = closer->window->Count(WM_UNINITMENUPOPUP) > 0;
    auto* shell = static_cast<GtkWidget*>(closer->menu->native);
    if (shell != nullptr) {
        closer->shown = gtk_widget_get_visible(shell);
        gtk_menu_shell_cancel(GTK_MENU_SHELL(shell));
    }
    return G_SOURCE_REMOVE;
}

class PopupMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
    }
};

}  // namespace

TEST_F(PopupMenu, TrackingReturnsAfterTheMenuClosesAndSends252)
{
    TestWnd frame;
    TestWnd child;
    ASSERT_TRUE(
        frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(100, 120, 420, 360), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(20, 20, 200, 150), &frame, 5));
    ASSERT_TRUE(
        HsRunMainLoopUntil([&] { return gtk_widget_get_mapped(WidgetOf(child)); }, kWaitMs));

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 41, "First"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 42, "Second"));

    Closer closer;
    closer.menu = menu.m_hMenu;
    closer.window = &child;
    child.calls.clear();
    const guint timer = g_timeout_add(300, CloseMenu, &closer);
    RECT frameRect{};
    child.GetWindowRect(&frameRect);
    const BOOL chosen = menu.TrackPopupMenu(0, frameRect.left + 10, frameRect.top + 10, &child);
    if (!closer.fired)
        g_source_remove(timer);

    ASSERT_TRUE(closer.fired) << "returned before the menu was closed";
    EXPECT_TRUE(closer.shown);
    EXPECT_FALSE(closer.closedBefore);
    EXPECT_FALSE(chosen) << "nothing was chosen";
    EXPECT_EQ(child.Count(WM_UNINITMENUPOPUP), 1);
    EXPECT_EQ(menu.m_hMenu->native, nullptr);
}
