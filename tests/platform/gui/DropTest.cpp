// Files dropped on real windows under a display: the drop data GTK hands a widget arrives as 218
// with its paths, on views that accept files only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/private/View.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Wnd.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::TestWnd;

namespace {

constexpr int kWaitMs = 5000;

GtkWidget* DropWidgetOf(const CWnd& wnd) { return static_cast<GtkWidget*>(wnd.m_hWnd->m_native); }
GtkWidget* GtkWindowOf(const CWnd& wnd) { return HsNativeOf(wnd.m_pWindow)->window; }

void SetUris(GtkClipboard*, GtkSelectionData* data, guint, gpointer uris)
{
    gtk_selection_data_set_uris(data, static_cast<gchar**>(uris));
}

// A selection of text/uri-list holding uris, got the way GTK gets drop data: from a selection
// owner, here this process on a private selection.
GtkSelectionData* UriSelection(gchar** uris)
{
    GtkClipboard* clipboard = gtk_clipboard_get(gdk_atom_intern_static_string("TV_TEST_DROP"));
    GtkTargetEntry target = {const_cast<char*>("text/uri-list"), 0, 0};
    if (!gtk_clipboard_set_with_data(clipboard, &target, 1, SetUris, nullptr, uris))
        return nullptr;
    GtkSelectionData* data =
        gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern_static_string("text/uri-list"));
    gtk_clipboard_clear(clipboard);
    return data;
}

// A drop context of the display's own kind, with no source: its answers to the drop go nowhere.
// Its type exists once a drag has begun, so one is begun from window and let go at once.
GdkDragContext* DropContext(GdkWindow* window)
{
    GList* targets = g_list_append(
        nullptr, GDK_ATOM_TO_POINTER(gdk_atom_intern_static_string("text/uri-list")));
    GdkDragContext* started = gdk_drag_begin(window, targets);
    g_list_free(targets);
    if (started == nullptr)
        return nullptr;
    const GType type = G_OBJECT_TYPE(started);
    gdk_drag_abort(started, GDK_CURRENT_TIME);
    // The begun drag may hold the pointer; later tests need it free.
    gdk_seat_ungrab(gdk_display_get_default_seat(gdk_window_get_display(window)));
    g_object_unref(started);
    return static_cast<GdkDragContext*>(g_object_new(type, nullptr));
}

// Delivers uris to widget as GTK does at the end of a drop.
void Drop(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data)
{
    g_signal_emit_by_name(widget, "drag-data-received", context, 10, 10, data, 0u,
                          static_cast<guint>(GDK_CURRENT_TIME));
}

// The paths of every 218 the window got, read the way the program reads them.
class DropWnd : public TestWnd {
public:
    std::vector<std::vector<std::string>> drops;

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DROPFILES) {
            auto* drop = reinterpret_cast<HANDLE>(wParam);
            std::vector<std::string> paths;
            const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                char buffer[512] = {};
                DragQueryFile(drop, i, buffer, sizeof buffer);
                paths.emplace_back(buffer);
            }
            drops.push_back(paths);
        }
        return TestWnd::MessageMap(message, wParam, lParam);
    }
};

class Drops : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(100, 120, 420, 360),
                                 nullptr, 0));
        ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(20, 20, 120, 90), &frame, 5));
        ASSERT_TRUE(HsRunMainLoopUntil([&] { return gtk_widget_get_mapped(DropWidgetOf(child)); },
                                       kWaitMs));
        context = DropContext(gtk_widget_get_window(GtkWindowOf(frame)));
        ASSERT_NE(context, nullptr) << "not an X11 display";
    }

    void TearDown() override
    {
        if (data != nullptr)
            gtk_selection_data_free(data);
        if (context != nullptr)
            g_object_unref(context);
    }

    DropWnd frame;
    DropWnd child;
    GdkDragContext* context = nullptr;
    GtkSelectionData* data = nullptr;
    gchar* uris[3] = {const_cast<gchar*>("file:///tmp/tv%20drop/one.tvs"),
                      const_cast<gchar*>("file:///tmp/two.mid"), nullptr};
};

}  // namespace

TEST_F(Drops, FilesDroppedOnAViewThatAcceptsThemArriveAs218WithTheirPaths)
{
    data = UriSelection(uris);
    ASSERT_NE(data, nullptr);

    // Not yet accepting: the drop is refused and nothing arrives.
    Drop(DropWidgetOf(child), context, data);
    EXPECT_TRUE(child.drops.empty());

    child.DragAcceptFiles(TRUE);
    Drop(DropWidgetOf(child), context, data);
    ASSERT_EQ(child.drops.size(), 1u);
    EXPECT_EQ(child.drops[0], (std::vector<std::string>{"/tmp/tv drop/one.tvs", "/tmp/two.mid"}));
    EXPECT_TRUE(frame.drops.empty()) << "the view took it";

    child.DragAcceptFiles(FALSE);
    Drop(DropWidgetOf(child), context, data);
    EXPECT_EQ(child.drops.size(), 1u);
}

TEST_F(Drops, FilesDroppedOnATopWindowReachItsWindowObject)
{
    frame.DragAcceptFiles(TRUE);
    data = UriSelection(uris);
    ASSERT_NE(data, nullptr);
    Drop(GtkWindowOf(frame), context, data);
    ASSERT_EQ(frame.drops.size(), 1u);
    EXPECT_EQ(frame.drops[0], (std::vector<std::string>{"/tmp/tv drop/one.tvs", "/tmp/two.mid"}));
    EXPECT_TRUE(child.drops.empty());
}
