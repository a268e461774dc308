// The test host's window over Xlib.
#include "HostWindow.h"

#include <cstdlib>

#include <gdk-pixbuf/gdk-pixbuf.h>
// After GLib's headers: X11's own names are macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

namespace pluginhost {

namespace {

// Gives a plug-in's editor a parent window on an X connection of the host's own, and reads back
// what that window shows. Open connects, creates the window and returns once it is mapped; the
// caller must then call Pump regularly, as that is where a close request is noticed. The
// connection is held as void*, so the header needs no Xlib, and is cast back here. A window id of
// 0 means no window, and the reading methods test for it first.
Display* DisplayOf(void* display) { return static_cast<Display*>(display); }

}  // namespace

HostWindow::~HostWindow() { Close(); }

bool HostWindow::Open(int width, int height, const char* title)
{
    // A second Open replaces the first window, whose connection would otherwise be lost.
    Close();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    m_display = display;
    const int screen = DefaultScreen(display);
    m_window = XCreateSimpleWindow(display, RootWindow(display, screen), 40, 40,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                   BlackPixel(display, screen), kBackground);
    XStoreName(display, m_window, title);
    // Asks the window manager to send a message instead of cutting the connection when the user
    // closes the window. Pump compares messages with this atom.
    Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    m_deleteAtom = deleteAtom;
    XSetWMProtocols(display, m_window, &deleteAtom, 1);
    // StructureNotifyMask brings the MapNotify that the loop below waits for; without it the loop
    // would not end.
    XSelectInput(display, m_window, StructureNotifyMask | ExposureMask);
    // Kept in storage of its own, so what it shows reads the same when another test's window
    // covers it on a shared display.
    int event = 0;
    int error = 0;
    if (XCompositeQueryExtension(display, &event, &error) != 0)
        XCompositeRedirectWindow(display, m_window, CompositeRedirectAutomatic);
    XMapWindow(display, m_window);
    // Mapped before the editor goes in.
    for (;;) {
        // XNextEvent also flushes the map request to the server, then blocks. Events that come
        // before the MapNotify are dropped.
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.window == m_window)
            break;
    }
    return true;
}

// Does nothing when already closed, so Open and the destructor can both call it. The window goes
// before the connection it was made on.
void HostWindow::Close()
{
    if (m_display == nullptr)
        return;
    if (m_window != 0)
        XDestroyWindow(DisplayOf(m_display), m_window);
    XCloseDisplay(DisplayOf(m_display));
    m_display = nullptr;
    m_window = 0;
}

// Counts direct children only, not windows nested inside them; 0 also when the query fails.
int HostWindow::ChildCount() const
{
    if (m_window == 0)
        return 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(DisplayOf(m_display), m_window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree(children);
    return static_cast<int>(count);
}

// Drains what is queued without blocking, since XNextEvent is called only while XPending reports
// an event. It only reports the close request; the window stays until Close.
bool HostWindow::Pump()
{
    bool closed = false;
    Display* display = DisplayOf(m_display);
    while (display != nullptr && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && static_cast<unsigned long>(event.xclient.data.l[0]) == m_deleteAtom)
            closed = true;
    }
    return closed;
}

long HostWindow::Pixel(int x, int y) const
{
    if (m_window == 0)
        return -1;
    Display* display = DisplayOf(m_display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, m_window, &attributes);
    // Checked first because XGetImage outside the window is an X error, which by default ends the
    // program.
    if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height)
        return -1;
    XImage* image = XGetImage(display, m_window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return -1;
    // Keeping 24 bits means a colour can't be mistaken for the -1 of a failure.
    const long pixel = static_cast<long>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

bool HostWindow::SavePicture(const std::string& name, void (*settle)(void*), void* context)
{
    const char* folder = std::getenv("TV_TEST_OUTPUT");
    if (m_window == 0 || folder == nullptr)
        return false;
    Display* display = DisplayOf(m_display);
    // The editor paints itself again.
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, m_window, &root, &parent, &children, &count) != 0 && children != nullptr) {
        // A width and height of 0 clear the whole child, and the final True asks for Expose
        // events, which are what make an editor redraw.
        for (unsigned i = 0; i < count; ++i)
            XClearArea(display, children[i], 0, 0, 0, 0, True);
        XFree(children);
    }
    XClearArea(display, m_window, 0, 0, 0, 0, False);
    // The server must have handled the clears before settle runs, or the editor might not yet have
    // its Expose events.
    XSync(display, False);
    if (settle != nullptr)
        settle(context);
    XSync(display, False);
    XWindowAttributes attributes{};
    // Read now rather than kept from Open, as the window may have been resized since.
    XGetWindowAttributes(display, m_window, &attributes);
    XImage* image = XGetImage(display, m_window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, attributes.width, attributes.height);
    guchar* pixels = gdk_pixbuf_get_pixels(picture);
    // Rows may be padded, so the step between them can exceed width * 3: 101 pixels take 303
    // bytes, but a row may span 304.
    const int stride = gdk_pixbuf_get_rowstride(picture);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Red, green and blue in turn, each cast dropping the higher bits: 0x182850 gives
            // 0x18, 0x28, 0x50.
            guchar* at = pixels + y * stride + x * 3;
            at[0] = static_cast<guchar>(pixel >> 16);
            at[1] = static_cast<guchar>(pixel >> 8);
            at[2] = static_cast<guchar>(pixel);
        }
    }
    XDestroyImage(image);
    // The first nullptr declines error details, the second ends the list of save options.
    const bool saved = gdk_pixbuf_save(picture, (std::string(folder) + "/" + name + ".png").c_str(), "png",
                                       nullptr, nullptr) != 0;
    g_object_unref(picture);
    return saved;
}

}  // namespace pluginhost
