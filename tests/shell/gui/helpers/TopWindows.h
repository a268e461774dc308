// The top-level X windows of a process under the test display, for tests that drive the
// program through X.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace tvtest {

// The process's viewable top-level windows, their titles and whether each is a dialog.
struct TopWindow {
    Window id;
    std::string title;
    bool dialog;
};

// The first atom of the window's property, or 0.
inline Atom AtomProperty(Display* display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_ATOM, &type, &format, &items,
                           &left, &data) != Success || data == nullptr)
        return 0;
    const Atom value = items > 0 ? static_cast<Atom>(*reinterpret_cast<unsigned long*>(data)) : 0;
    XFree(data);
    return value;
}

// Windows come and go (the program's and other clients' of the display): one listed by XQueryTree
// may be gone by the time it is asked about or sent an event, which Xlib's default handler
// answers by ending the test at its next request. While one of these is held, the errors of the
// requests made meanwhile, and of those made before it whose errors had not come back yet, are
// dropped.
inline int IgnoreGoneWindow(Display*, XErrorEvent*) { return 0; }

class GoneWindowsIgnored {
public:
    explicit GoneWindowsIgnored(Display* display)
        : m_display(display), m_previous(XSetErrorHandler(IgnoreGoneWindow))
    {
        XSync(m_display, False);
    }
    ~GoneWindowsIgnored()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    GoneWindowsIgnored(const GoneWindowsIgnored&) = delete;
    GoneWindowsIgnored& operator=(const GoneWindowsIgnored&) = delete;

private:
    Display* m_display;
    XErrorHandler m_previous;
};

// Asks the window to close as a window manager's close button does; a window that went
// meanwhile (a question the program closed itself) is left alone.
inline void SendClose(Display* display, Window window)
{
    const GoneWindowsIgnored ignored(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

inline std::vector<TopWindow> WindowsOf(Display* display, pid_t pid)
{
    std::vector<TopWindow> found;
    const GoneWindowsIgnored ignored(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialogAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &left, &data) != Success || data == nullptr)
            continue;
        const auto owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
        if (owner != pid)
            continue;
        char* name = nullptr;
        XFetchName(display, children[i], &name);
        found.push_back({children[i], name != nullptr ? name : "",
                         AtomProperty(display, children[i], typeAtom) == dialogAtom});
        if (name != nullptr)
            XFree(name);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

}  // namespace tvtest
