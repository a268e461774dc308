// A pop-up menu under a display: TrackPopupMenu blocks while the menu shows and returns once
// the menu closes, telling the window with 252.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/private/Menu.h"
#include "core/private/View.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/NativeMenu.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Menu.h"
#include "hostshim/Wnd.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::TestWnd;

namespace {

// Upper limit in milliseconds for the child to get mapped; a normal run goes on as soon as that
// happens.
constexpr int kPopupMenuWaitMs = 5000;

GtkWidget* PopupMenuWidgetOf(const CWnd& wnd) { return static_cast<GtkWidget*>(wnd.m_hWnd->m_native); }

// What the closing timer saw while the menu was up.
struct Closer {
    HMENU menu = nullptr;
    TestWnd* window = nullptr;
    bool fired = false;
    bool shown = false;
    bool closedBefore = false;  // 252 already sent when the timer came
};

// One-shot timeout callback, dispatched by the loop that runs while TrackPopupMenu blocks. It
// notes the state first and cancels last, because cancelling is what lets TrackPopupMenu return.
gboolean CloseMenu(gpointer data)
{
    auto* closer = static_cast<Closer*>(data);
    closer->fired = true;
    // Must be read before the cancel below; afterwards the message sent for the closing menu could
    // be counted as an early one.
    closer->closedBefore = closer->window->Count(WM_UNINITMENUPOPUP) > 0;
    auto* shell = static_cast<GtkWidget*>(closer->menu->native);
    // Without a widget there is nothing to cancel; shown then stays false and the test fails on
    // that instead of using a null pointer.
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
        HsRunMainLoopUntil([&] { return gtk_widget_get_mapped(PopupMenuWidgetOf(child)); }, kPopupMenuWaitMs));

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 41, "First"));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 42, "Second"));

    Closer closer;
    closer.menu = menu.m_hMenu;
    closer.window = &child;
    // Drops what creation and mapping sent, so that the count of exactly one at the end covers the
    // menu alone.
    child.calls.clear();
    // Has to be started before TrackPopupMenu, which does not return while the menu is up. The
    // timer keeps a pointer to the local closer, so it may not outlive this function.
    const guint timer = g_timeout_add(300, CloseMenu, &closer);
    RECT frameRect{};
    child.GetWindowRect(&frameRect);
    const BOOL chosen = menu.TrackPopupMenu(0, frameRect.left + 10, frameRect.top + 10, &child);
    // If the callback ran, G_SOURCE_REMOVE has already ended the source and its id is no longer
    // valid. If it did not, the source must go now, before closer leaves scope.
    if (!closer.fired)
        g_source_remove(timer);

    ASSERT_TRUE(closer.fired) << "returned before the menu was closed";
    EXPECT_TRUE(closer.shown);
    EXPECT_FALSE(closer.closedBefore);
    EXPECT_FALSE(chosen) << "nothing was chosen";
    EXPECT_EQ(child.Count(WM_UNINITMENUPOPUP), 1);
    // The CMenu is still alive here, but its handle no longer refers to the widget that was shown.
    EXPECT_EQ(menu.m_hMenu->native, nullptr);
}

namespace {

// The cell of every item of a menu widget, in the menu's item order: (column, row), or
// (-1, -1) for an item not laid out in columns.
std::vector<std::pair<int, int>> Cells(GtkWidget* shell)
{
    std::vector<std::pair<int, int>> cells;
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* node = children; node != nullptr; node = node->next) {
        gint left = -1, top = -1;
        // Both values stay at -1 for an item that was appended without being attached to a cell,
        // which is how a one-column menu is told apart.
        gtk_container_child_get(GTK_CONTAINER(shell), GTK_WIDGET(node->data), "left-attach",
                                &left, "top-attach", &top, nullptr);
        cells.emplace_back(left, top);
    }
    // Frees the list nodes only; the items still belong to the menu.
    g_list_free(children);
    return cells;
}

}  // namespace

TEST_F(PopupMenu, ColumnBreaksStartNewColumnsOfAPopup)
{
    struct Case {
        const char* name;
        int count;
        // Zero-based indexes of the items that carry the break flag and so head a new column.
        std::vector<int> breaks;
        UINT flag;
    };
    // A value menu of 128 values on an 800-pixel screen breaks after every 32.
    const Case cases[] = {
        {"128 values in four columns", 128, {32, 64, 96}, MF_MENUBARBREAK},
        {"the plain break flag", 6, {2}, MF_MENUBREAK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        for (int j = 0; j < c.count; ++j) {
            const bool heads = std::find(c.breaks.begin(), c.breaks.end(), j) != c.breaks.end();
            // One checked item in each case gives the update pass an item to remake, so the test
            // also shows that such an item keeps a cell.
            const UINT checked = j == 5 ? MF_CHECKED : 0;
            ASSERT_TRUE(menu.AppendMenu(MF_STRING | checked | (heads ? c.flag : 0), 16000 + j,
                                        std::to_string(j).c_str()));
        }
        auto* shell = static_cast<GtkWidget*>(HsMakeMenuWidget(menu.m_hMenu, false));
        ASSERT_NE(shell, nullptr);
        // Takes a reference of the test's own, so the widget stays valid until the unref that
        // follows gtk_widget_destroy.
        g_object_ref_sink(shell);
        // Showing the menu runs the update pass, which may remake an item as a check item.
        HsSyncMenuWidget(shell);
        const auto cells = Cells(shell);
        ASSERT_EQ(cells.size(), static_cast<size_t>(c.count));
        std::vector<std::pair<int, int>> expected;
        int column = 0, row = 0;
        for (int j = 0; j < c.count; ++j) {
            // With a break at 2 and six items, items 0 and 1 get (0, 0) and (0, 1), and items 2 to
            // 5 get (1, 0) to (1, 3).
            if (std::find(c.breaks.begin(), c.breaks.end(), j) != c.breaks.end()) {
                ++column;
                row = 0;
            }
            expected.emplace_back(column, row++);
        }
        // Pairs sort by column and then row, the order in which expected was built. The comparison
        // therefore does not depend on the order in which the container lists its children; it
        // shows that each cell is filled once and none is left out.
        std::vector<std::pair<int, int>> sorted = cells;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, expected);
        gtk_widget_destroy(shell);
        g_object_unref(shell);
    }

    // Without a break the menu stays one plain column.
    CMenu plain;
    ASSERT_TRUE(plain.CreatePopupMenu());
    for (int j = 0; j < 3; ++j)
        ASSERT_TRUE(plain.AppendMenu(MF_STRING, 100 + j, "item"));
    auto* shell = static_cast<GtkWidget*>(HsMakeMenuWidget(plain.m_hMenu, false));
    ASSERT_NE(shell, nullptr);
    g_object_ref_sink(shell);
    EXPECT_EQ(Cells(shell), (std::vector<std::pair<int, int>>(3, {-1, -1})));
    gtk_widget_destroy(shell);
    g_object_unref(shell);
}
