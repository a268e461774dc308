// Input as the window system delivers it, for tests under a display: button presses and
// releases, pointer moves, and a wait that runs the main loop; plus finding a loaded widget by
// its GtkBuilder id and saving what a window shows for people to look at.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gtk/private/ControlBinding.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/WrapGtk.h"

namespace tvtest {

inline GdkDevice* Pointer()
{
    return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
}

// Sends the event through GTK's own dispatch, as if the window system had, and frees it.
inline void Deliver(GdkEvent* event)
{
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// Where x, y of the GDK window lie on the screen.
inline void RootOf(GdkWindow* window, double x, double y, gdouble* rootX, gdouble* rootY)
{
    gint atX = 0;
    gint atY = 0;
    gdk_window_get_root_coords(window, static_cast<int>(x), static_cast<int>(y), &atX, &atY);
    *rootX = atX;
    *rootY = atY;
}

// A press (GDK_BUTTON_PRESS, GDK_2BUTTON_PRESS) or a release at x, y of the GDK window.
inline void Button(GdkWindow* window, GdkEventType type, double x, double y, guint32 time,
                   guint state = 0, guint button = 1)
{
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = time;
    event->button.x = x;
    event->button.y = y;
    RootOf(window, x, y, &event->button.x_root, &event->button.y_root);
    event->button.button = button;
    event->button.state = state;
    gdk_event_set_device(event, Pointer());
    Deliver(event);
}

// The pointer moved to x, y of the GDK window with the state's buttons held.
inline void Motion(GdkWindow* window, double x, double y, guint32 time, guint state)
{
    GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.send_event = TRUE;
    event->motion.time = time;
    event->motion.x = x;
    event->motion.y = y;
    RootOf(window, x, y, &event->motion.x_root, &event->motion.y_root);
    event->motion.state = state;
    gdk_event_set_device(event, Pointer());
    Deliver(event);
}

// A key press or release on the GTK window, with the key's hardware code as the keyboard gives it.
inline void Key(GtkWidget* window, GdkEventType type, guint keyval, guint state)
{
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = state;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys,
                                          &count) &&
        count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        g_free(keys);
    }
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    Deliver(event);
}

inline bool Wait(const std::function<bool()>& done, int ms = 5000) { return HsRunMainLoopUntil(done, ms); }
inline void Settle(int ms = 100) { HsRunMainLoopUntil([] { return false; }, ms); }

// The widget below root (root included) whose GtkBuilder id is id.
inline GtkWidget* FindWidget(GtkWidget* root, const std::string& id) { return HsFindNamedWidget(root, id); }

// The menu item labelled label below the menu shell, searched through submenus, or null.
inline GtkWidget* FindMenuItem(GtkWidget* shell, const char* label)
{
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* node = children; node != nullptr && found == nullptr; node = node->next) {
        GtkMenuItem* item = GTK_MENU_ITEM(node->data);
        const char* text = gtk_menu_item_get_label(item);
        if (text != nullptr && label == std::string(text))
            found = GTK_WIDGET(item);
        else if (GtkWidget* submenu = gtk_menu_item_get_submenu(item))
            found = FindMenuItem(submenu, label);
    }
    g_list_free(children);
    return found;
}

// The pop-up menu shown now and its top-level window (window may be null), or null.
inline GtkWidget* ShownPopupMenu(GtkWidget** window = nullptr)
{
    GtkWidget* menu = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* node = windows; node != nullptr && menu == nullptr; node = node->next) {
        auto* top = GTK_WIDGET(node->data);
        GtkWidget* child = GTK_IS_BIN(top) ? gtk_bin_get_child(GTK_BIN(top)) : nullptr;
        if (child == nullptr || !GTK_IS_MENU(child) || !gtk_widget_get_visible(top))
            continue;
        menu = child;
        if (window != nullptr)
            *window = top;
    }
    g_list_free(windows);
    return menu;
}

// The labels of a menu's own items (separators left out), in order.
inline std::vector<std::string> MenuLabels(GtkWidget* menu)
{
    std::vector<std::string> labels;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* item = items; item != nullptr; item = item->next)
        if (GTK_IS_MENU_ITEM(item->data))
            if (const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)); label && *label)
                labels.emplace_back(label);
    g_list_free(items);
    return labels;
}

// Opens the menu of a menu bar's title with a click on the title and closes it with a second
// click, as a person looks into a menu; false when it did not open or did not close.
inline bool OpenAndCloseMenu(GtkWidget* bar, GtkWidget* title)
{
    GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
    // The title's own input window takes its clicks.
    GdkWindow* window = nullptr;
    GList* windows = gdk_window_get_children(gtk_widget_get_window(bar));
    for (GList* node = windows; node != nullptr; node = node->next) {
        gpointer owner = nullptr;
        gdk_window_get_user_data(GDK_WINDOW(node->data), &owner);
        if (owner == title)
            window = GDK_WINDOW(node->data);
    }
    g_list_free(windows);
    if (menu == nullptr || window == nullptr)
        return false;
    // Clicks a second apart as their times say: a click on the title of a menu open that long
    // closes it (a quicker one would count as the same press held).
    static guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    auto click = [&] {
        const double x = gdk_window_get_width(window) / 2.0;
        const double y = gdk_window_get_height(window) / 2.0;
        time += 1000;
        Button(window, GDK_BUTTON_PRESS, x, y, time);
        Button(window, GDK_BUTTON_RELEASE, x, y, time + 20);
    };
    click();
    if (!Wait([&] { return gtk_widget_get_mapped(menu); }))
        return false;
    Settle(50);
    click();
    return Wait([&] { return !gtk_widget_get_visible(menu); });
}

// Saves what the window shows on screen as "<TV_TEST_OUTPUT>/<name>.png", when that folder is
// given, once it has drawn all of itself. Taken from the screen because drawing a tree view
// into a picture leaves out its column headings; other windows on the display do not show in it.
void SavePicture(GtkWidget* window, const std::string& name);

}  // namespace tvtest
