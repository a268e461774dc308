// A user at the display's pointer and keyboard, through the X server's XTEST extension: the
// events come from the server as a person's would, with the grabs and focus that go with them.
// Each step waits until the server has taken it and the main loop has run a little.
#pragma once

#include "gtk/private/WrapGtk.h"

namespace tvtest {

class XUser {
public:
    XUser();
    ~XUser();
    XUser(const XUser&) = delete;
    XUser& operator=(const XUser&) = delete;

    // False when the display or its XTEST extension is missing.
    bool Ready() const;
    // Moves the pointer to x, y of the widget (its allocation's corner is 0, 0).
    void MoveTo(GtkWidget* widget, int x, int y);
    // Presses the left button at x, y of one widget, moves the pointer in steps to tx, ty of
    // another, as a hand drags, and releases it there: the drag goes through the windows'
    // own pointer handling, grabs and all.
    void Drag(GtkWidget* from, int x, int y, GtkWidget* to, int tx, int ty, int steps = 12);
    void Press(unsigned button = 1);
    void Release(unsigned button = 1);
    // Two presses and releases in quick succession, as a hand double-clicks: they reach the
    // server together, so their times stay within the double-click time however long the
    // program takes over the first click.
    void DoubleClick(unsigned button = 1);
    // Presses and releases the key of the GDK key value, with the GDK modifier mask's keys
    // (Control, Alt, Shift) held meanwhile.
    void Key(unsigned keyval, unsigned modifiers = 0);

private:
    void Settle();
    // The screen point of x, y of the widget.
    static void ScreenPoint(GtkWidget* widget, int& x, int& y);

    void* m_display;
};

}  // namespace tvtest
