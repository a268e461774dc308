/*
 * Plays a person at the mouse and keyboard through the X server's XTEST extension, on a display
 * connection separate from GTK's. Points given inside a widget are turned into screen points, and
 * every gesture ends in Settle, so the program has reacted before the next call. Ready must be
 * true before any gesture, since they use the connection unchecked.
 */
#include "XUser.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "GdkInput.h"

namespace tvtest {

namespace {

Display* Of(void* display) { return static_cast<Display*>(display); }

}  // namespace

XUser::XUser() : m_display(XOpenDisplay(nullptr))
{
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // Without XTEST the connection is dropped too, so a null m_display covers both failures.
    if (m_display != nullptr && !XTestQueryExtension(Of(m_display), &event, &error, &major, &minor)) {
        XCloseDisplay(Of(m_display));
        m_display = nullptr;
    }
}

XUser::~XUser()
{
    if (m_display != nullptr)
        XCloseDisplay(Of(m_display));
}

bool XUser::Ready() const { return m_display != nullptr; }

void XUser::ScreenPoint(GtkWidget* widget, int& x, int& y)
{
    GtkAllocation at{};
    gtk_widget_get_allocation(widget, &at);
    int originX = 0;
    int originY = 0;
    // A widget without a window of its own is placed in the window it draws into.
    gdk_window_get_origin(gtk_widget_get_window(widget), &originX, &originY);
    // The origin of a widget's own window already includes its position; adding the allocation
    // would count it twice.
    if (gtk_widget_get_has_window(widget))
        at.x = at.y = 0;
    x += originX + at.x;
    y += originY + at.y;
}

void XUser::MoveTo(GtkWidget* widget, int x, int y)
{
    ScreenPoint(widget, x, y);
    XTestFakeMotionEvent(Of(m_display), -1, x, y, CurrentTime);
    Settle();
}

void XUser::Drag(GtkWidget* from, int x, int y, GtkWidget* to, int tx, int ty, int steps)
{
    MoveTo(from, x, y);
    Press();
    // MoveTo changed only its copies, so x and y are still relative to the widget here.
    ScreenPoint(from, x, y);
    ScreenPoint(to, tx, ty);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target: 100 to 110
        // in 4 steps gives 102, 105, 107, 110.
        XTestFakeMotionEvent(Of(m_display), -1, x + (tx - x) * i / steps, y + (ty - y) * i / steps, CurrentTime);
        Settle();
    }
    Release();
}

void XUser::Press(unsigned button)
{
    XTestFakeButtonEvent(Of(m_display), button, True, CurrentTime);
    Settle();
}

void XUser::Release(unsigned button)
{
    XTestFakeButtonEvent(Of(m_display), button, False, CurrentTime);
    Settle();
}

void XUser::DoubleClick(unsigned button)
{
    // No Settle between the clicks, as its wait would eat into the double-click time.
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(Of(m_display), button, True, CurrentTime);
        XTestFakeButtonEvent(Of(m_display), button, False, CurrentTime);
    }
    Settle();
}

void XUser::Key(unsigned keyval, unsigned modifiers)
{
    const unsigned held[] = {modifiers & GDK_CONTROL_MASK ? unsigned{GDK_KEY_Control_L} : 0u,
                             modifiers & GDK_MOD1_MASK ? unsigned{GDK_KEY_Alt_L} : 0u,
                             modifiers & GDK_SHIFT_MASK ? unsigned{GDK_KEY_Shift_L} : 0u};
    const auto press = [&](unsigned keysym, bool down) {
        XTestFakeKeyEvent(Of(m_display), XKeysymToKeycode(Of(m_display), keysym), down, CurrentTime);
    };
    for (unsigned modifier : held)
        if (modifier != 0)
            press(modifier, true);
    // Only the key is looked up, so a capital letter needs GDK_SHIFT_MASK from the caller.
    const KeyCode code = XKeysymToKeycode(Of(m_display), keyval);
    XTestFakeKeyEvent(Of(m_display), code, True, CurrentTime);
    Settle();
    XTestFakeKeyEvent(Of(m_display), code, False, CurrentTime);
    for (unsigned modifier : held)
        if (modifier != 0)
            press(modifier, false);
    Settle();
}

void XUser::Settle()
{
    // Xlib buffers requests; XSync sends them and waits until the server has handled them, before
    // GTK's loop runs.
    XSync(Of(m_display), False);
    tvtest::Settle(40);
}

}  // namespace tvtest
