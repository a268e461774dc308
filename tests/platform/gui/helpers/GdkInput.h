// Input as the window system delivers it, for tests under a display: button presses and
// releases, pointer moves, and a wait that runs the main loop; plus finding a loaded widget by
// its GtkBuilder id and saving what a window shows for people to look at.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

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

inline bool Wait(const std::function<bool()>& done, int ms = 5000) { return HsRunMainLoopUntil(done, ms); }
inline void Settle(int ms = 100) { HsRunMainLoopUntil([] { return false; }, ms); }

// The widget below root (root included) whose GtkBuilder id is id.
inline GtkWidget* FindWidget(GtkWidget* root, const std::string& id) { return HsFindNamedWidget(root, id); }

// Saves what the window shows on screen as "<TV_TEST_OUTPUT>/<name>.png", when that folder is
// given, once it has drawn all of itself. Taken from the screen because drawing a tree view
// into a picture leaves out its column headings; other windows on the display do not show in it.
void SavePicture(GtkWidget* window, const std::string& name);

}  // namespace tvtest
