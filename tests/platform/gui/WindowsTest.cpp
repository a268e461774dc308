// Real windows under a display: message order on create, resize and close, timers inside a
// nested loop, GDK input on a child view arriving as the layer's messages, painting, z-order,
// GetDC outside a paint, and a screenshot of a test window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "core/private/View.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/MsgTranslate.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Controls.h"
#include "hostshim/Dc.h"
#include "hostshim/Frame.h"
#include "hostshim/Wnd.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/Pixels.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::MsgCall;
using tvtest::TestWnd;

namespace {

constexpr int kWindowsWaitMs = 5000;
// A COLORREF holds red in its lowest byte and blue in its third, so 0x0000FF is red and 0xFF0000
// is blue.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;

// The low half holds x or width, the high half y or height. The mask keeps a negative low value
// from spilling into the high half. Pack(60, 46) gives 0x2E003C.
LPARAM Pack(int low, int high) { return (static_cast<LPARAM>(high) << 16) | (low & 0xFFFF); }

GtkWidget* WindowsWidgetOf(const CWnd& wnd) { return static_cast<GtkWidget*>(wnd.m_hWnd->m_native); }
// Needs a window that has not been destroyed: closing sets m_pWindow to null.
GtkWidget* WindowsGtkWindowOf(const CWnd& wnd) { return HsNativeOf(wnd.m_pWindow)->window; }

bool WindowsWait(const std::function<bool()>& done) { return HsRunMainLoopUntil(done, kWindowsWaitMs); }
// The condition is never true, so the loop runs for the whole time given. Tests use it to show
// that nothing more arrives.
void Settle(int ms = 150) { HsRunMainLoopUntil([] { return false; }, ms); }

// A child view that fills itself with one colour when it paints.
class PaintedWnd : public TestWnd {
public:
    COLORREF colour = kRed;
    int paints = 0;

    // WM_PAINT is answered here and does not go on to TestWnd::MessageMap. Paints vary in number
    // with exposure, so they are counted in paints, apart from the messages that the tests
    // compare.
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            ++paints;
            CPaintDC dc(this);
            CBrush brush(colour);
            // In the view's own coordinates, starting at 0, 0 wherever the view stands in its
            // parent.
            const RECT all{0, 0, m_hWnd->m_width, m_hWnd->m_height};
            dc.FillRect(&all, &brush);
            return 1;
        }
        return TestWnd::MessageMap(message, wParam, lParam);
    }
};

using tvtest::PixelAt;
using tvtest::Render;

class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
    }

    void TearDown() override
    {
        // Lets work that is still queued run before the next test starts.
        Settle(20);
        // The capture is shared by all windows of the layer. Clearing it keeps a press from one
        // test from steering the next test's mouse input to a view that is gone.
        HsLayer().captureView = nullptr;
    }

    // A resizable frame with one painted child, both shown and drawn once.
    void MakeFrameWithChild(TestWnd& frame, PaintedWnd& child, const CRect& childRect)
    {
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(100, 120, 420, 360),
                                 nullptr, 0));
        ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, childRect, &frame, 5));
        // Waiting for a paint as well as for mapping means that the view has been drawn when the
        // test body starts.
        ASSERT_TRUE(WindowsWait([&] { return gtk_widget_get_mapped(WindowsWidgetOf(child)) && child.paints > 0; }));
        // Drops the messages of creation, so the tests can compare whole lists from their own
        // first step on.
        frame.calls.clear();
        child.calls.clear();
    }
};

}  // namespace

TEST_F(Windows, CreateSendsCreateSizeMoveAndAsksResizableWindowsForLimits)
{
    TestWnd frame;
    frame.answers[WM_GETMINMAXINFO] = 1;
    MINMAXINFO seen{};
    frame.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
        if (message == WM_GETMINMAXINFO) {
            // lParam points at the layer's own structure. The proposed values are copied before
            // the smallest size is changed, so the checks below see what the layer offered.
            seen = *reinterpret_cast<MINMAXINFO*>(lParam);
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {200, 150};
            return 1;
        }
        return 0;
    };
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(60, 20, 360, 220), nullptr, 0));

    const std::vector<UINT> messages = frame.Messages();
    ASSERT_GE(messages.size(), 4u);
    // Only the first four messages are fixed in kind and order; others may follow them.
    EXPECT_EQ(std::vector<UINT>(messages.begin(), messages.begin() + 4),
              (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_GETMINMAXINFO}));
    // The check above makes calls[2] the WM_MOVE. The frame asked for a top of 20 and was put at
    // 46.
    EXPECT_EQ(frame.calls[2].lParam, Pack(60, 46));  // below the menu bar
    RECT screen{};
    HsVirtualScreen(&screen);
    EXPECT_EQ(seen.ptMaxSize.x, screen.right - screen.left);
    EXPECT_EQ(seen.ptMaxPosition.y, 40);

    GtkWidget* window = WindowsGtkWindowOf(frame);
    ASSERT_TRUE(WindowsWait([&] { return gtk_widget_get_mapped(window) != 0; }));
    gint x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(GTK_WINDOW(window), &x, &y);
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 46);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);

    // The limits answered with 1 hold when the window is made smaller than allowed.
    gtk_window_resize(GTK_WINDOW(window), 50, 50);
    // Waits for any change from 300, not for 200, so that a wrong limit shows up as a wrong width
    // and not as a timeout.
    ASSERT_TRUE(WindowsWait([&] {
        gtk_window_get_size(GTK_WINDOW(window), &width, &height);
        return width != 300;
    }));
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 150);
}

TEST_F(Windows, ResizingSendsSizeAndMoveFromTheLayerAndFromTheWindowSystem)
{
    TestWnd frame;
    PaintedWnd child;
    MakeFrameWithChild(frame, child, CRect(10, 10, 110, 60));
    GtkWidget* window = WindowsGtkWindowOf(frame);

    frame.MoveWindow(50, 70, 300, 200);
    // Both messages are there as soon as MoveWindow returns; no loop has run in between.
    EXPECT_EQ(frame.Messages(), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
    EXPECT_EQ(frame.calls[0].wParam, 0u);
    EXPECT_EQ(frame.calls[0].lParam, Pack(300, 200));
    EXPECT_EQ(frame.calls[1].lParam, Pack(50, 70));
    // The window system's report of the same frame sends nothing more.
    gint width = 0, height = 0;
    // Waits until GTK has the new size, then lets the loop run on, so that a late report has time
    // to arrive before the counts are checked.
    ASSERT_TRUE(WindowsWait([&] {
        gtk_window_get_size(GTK_WINDOW(window), &width, &height);
        return width == 300 && height == 200;
    }));
    Settle();
    EXPECT_EQ(frame.Count(WM_SIZE), 1);
    EXPECT_EQ(frame.Count(WM_MOVE), 1);

    // A resize the layer did not ask for arrives as the window's own report.
    frame.calls.clear();
    // Goes to the GTK window directly, so the layer learns of the new size only from the report
    // that comes back.
    gtk_window_resize(GTK_WINDOW(window), 350, 250);
    ASSERT_TRUE(WindowsWait([&] { return frame.Count(WM_SIZE) > 0; }));
    EXPECT_EQ(frame.calls[0].wParam, 0u);
    EXPECT_EQ(frame.calls[0].lParam, Pack(350, 250));

    // A child's new frame reaches it as size, then move, and its widget follows.
    child.MoveWindow(20, 30, 80, 40);
    EXPECT_EQ(child.Messages(), (std::vector<UINT>{WM_SIZE, WM_MOVE}));
    // A child's WM_SIZE carries 2 where a top window's carries 0.
    EXPECT_EQ(child.calls[0].wParam, 2u);
    EXPECT_EQ(child.calls[0].lParam, Pack(80, 40));
    EXPECT_EQ(child.calls[1].lParam, Pack(20, 30));
    GtkAllocation allocation;
    gtk_widget_get_allocation(WindowsWidgetOf(child), &allocation);
    EXPECT_EQ(allocation.x, 20);
    EXPECT_EQ(allocation.y, 30);
    EXPECT_EQ(allocation.width, 80);
    EXPECT_EQ(allocation.height, 40);
}

namespace {

// Whether the window manager is told to offer no maximising (_MOTIF_WM_HINTS: every function
// but maximise).
bool MaximizeWithheld(GtkWidget* window)
{
    GdkAtom type = GDK_NONE;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    // Reading fails when the window has no such property, and then nothing is withheld.
    if (!gdk_property_get(gtk_widget_get_window(window), gdk_atom_intern("_MOTIF_WM_HINTS", FALSE),
                          GDK_NONE, 0, 20, FALSE, &type, &format, &length, &data) ||
        data == nullptr)
        return false;
    // GDK hands back 32-bit property data as an array of long, whatever the size of long, and
    // gives the length in bytes. Two fields therefore need 2 * sizeof(long) bytes, 16 where a long
    // has eight.
    const auto* hints = reinterpret_cast<const long*>(data);
    const bool count = format == 32 && length >= static_cast<gint>(2 * sizeof(long));
    // Bit 0 of the first field says that the functions field is set. Bit 0 of the second means
    // every function, which turns its other bits into exceptions; 0x10 is maximise. A functions
    // value of 0x11 therefore means all but maximise, while 0x10 alone would allow maximise only.
    const bool withheld = count && (hints[0] & 1) != 0 && (hints[1] & 1) != 0 && (hints[1] & 0x10) != 0;
    g_free(data);
    return withheld;
}

}  // namespace

TEST_F(Windows, TheThickFrameMakesAWindowResizableAndTheMaximizeBoxOnlyAddsTheButton)
{
    struct Case {
        const char* name;
        DWORD style;
        bool resizable;
        bool maximize;
    } cases[] = {
        {"thick frame and maximize box", WS_THICKFRAME | WS_MAXIMIZEBOX, true, true},
        {"thick frame", WS_THICKFRAME, true, false},
        {"maximize box", WS_MAXIMIZEBOX, false, false},
        {"neither", WS_VISIBLE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWnd frame;
        ASSERT_TRUE(frame.Create(nullptr, c.name, c.style, CRect(60, 60, 460, 360), nullptr, 0));
        frame.ShowWindow(SW_SHOW);
        GtkWidget* window = WindowsGtkWindowOf(frame);
        ASSERT_TRUE(WindowsWait([&] { return gtk_widget_get_mapped(window); }));
        // Waits until the X server has handled the requests sent so far, among them those that set
        // the window's hints.
        gdk_display_sync(gdk_display_get_default());
        EXPECT_EQ(gtk_window_get_resizable(GTK_WINDOW(window)) != FALSE, c.resizable);
        // The layer's own record has to agree with what GTK was told.
        EXPECT_EQ(frame.m_pWindow->m_resizable, c.resizable);
        // A window of a fixed size is never maximised; a resizable one only with the box.
        EXPECT_EQ(c.resizable && !MaximizeWithheld(window), c.maximize);
        frame.DestroyWindow();
    }
}

TEST_F(Windows, AWindowTheUserCannotResizeStillTakesTheProgramsSize)
{
    TestWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "fixed", 0, CRect(40, 40, 1000, 740), nullptr, 0));
    frame.ShowWindow(SW_SHOW);
    GtkWidget* window = WindowsGtkWindowOf(frame);
    ASSERT_FALSE(gtk_window_get_resizable(GTK_WINDOW(window)));
    gint width = 0, height = 0;
    // The window starts at 960 by 700. The first size shrinks it and the second grows it again, so
    // both directions are covered.
    const std::pair<int, int> sizes[] = {{520, 371}, {700, 500}};
    for (const auto& size : sizes) {
        const int w = size.first, h = size.second;
        frame.MoveWindow(40, 40, w, h);
        EXPECT_TRUE(WindowsWait([&] {
            gtk_window_get_size(GTK_WINDOW(window), &width, &height);
            return width == w && height == h;
        })) << width << "x" << height;
    }
    frame.DestroyWindow();
}

TEST_F(Windows, ClosingAsksFirstAndThenDestroysOnce)
{
    TestWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(100, 100, 300, 300), nullptr, 0));
    GtkWidget* window = WindowsGtkWindowOf(frame);
    ASSERT_TRUE(WindowsWait([&] { return gtk_widget_get_mapped(window) != 0; }));
    // Kept because m_pWindow is null after the close. From then on the pointer is only looked up
    // by IsValidWindowPtr, not followed.
    HsTopWindow* top = frame.m_pWindow;

    frame.calls.clear();
    // An answer of 1 refuses the close and 0 allows it.
    frame.answers[WM_QUERYCLOSE] = 1;
    // Takes the same way as the user's close button. The request is handled later from the main
    // loop, so the test has to wait for it.
    gtk_window_close(GTK_WINDOW(window));
    ASSERT_TRUE(WindowsWait([&] { return frame.Count(WM_QUERYCLOSE) == 1; }));
    // Gives a WM_CLOSE that should not come the time to show up.
    Settle();
    EXPECT_EQ(frame.Count(WM_CLOSE), 0);
    EXPECT_TRUE(IsValidWindowPtr(top));

    frame.calls.clear();
    frame.answers[WM_QUERYCLOSE] = 0;
    gtk_window_close(GTK_WINDOW(window));
    ASSERT_TRUE(WindowsWait([&] { return frame.Count(WM_DESTROY) == 1; }));
    // Other messages may come in between while the window goes down; only the order of these three
    // is checked.
    std::vector<UINT> closing;
    for (UINT message : frame.Messages())
        if (message == WM_QUERYCLOSE || message == WM_CLOSE || message == WM_DESTROY)
            closing.push_back(message);
    EXPECT_EQ(closing, (std::vector<UINT>{WM_QUERYCLOSE, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsValidWindowPtr(top));
    EXPECT_EQ(frame.m_pWindow, nullptr);
    EXPECT_EQ(frame.m_hWnd, nullptr);
    EXPECT_EQ(frame.m_bCloseByItself, 0);
}

TEST_F(Windows, AnUntitledWindowShowsTheProgramsNameUntilItIsGivenATitle)
{
    TestWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "", WS_THICKFRAME, CRect(100, 100, 300, 300), nullptr, 0));
    GtkWindow* window = GTK_WINDOW(WindowsGtkWindowOf(frame));
    // GTK returns null for a window without a title, and a std::string may not be built from null.
    const auto shown = [&] { return std::string(gtk_window_get_title(window) != nullptr ? gtk_window_get_title(window) : ""); };
    EXPECT_EQ(shown(), "Tonevault");
    frame.SetWindowText("Set 1");
    EXPECT_EQ(shown(), "Set 1");
    char text[16] = {};
    frame.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "Set 1");
    // Clearing the title brings the fallback back on screen, so the fallback is not just a
    // starting value.
    frame.SetWindowText("");
    EXPECT_EQ(shown(), "Tonevault");
    frame.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "");  // the program still reads back what it set
    frame.DestroyWindow();
}

// Views nested two deep keep no widget once an outer one is gone: a control that is destroyed
// later (a frame's status bar deleted after the frame closed) must not reach for it.
TEST_F(Windows, NestedViewsLetGoOfTheirWidgetsWithTheOuterOnes)
{
    struct Case {
        const char* name;
        bool closeWindow;  // the top window closes, else the middle view alone is destroyed
    };
    for (const Case c : {Case{"middle view destroyed", false}, Case{"window closed", true}}) {
        SCOPED_TRACE(c.name);
        TestWnd frame;
        PaintedWnd middle;
        PaintedWnd inner;
        MakeFrameWithChild(frame, middle, CRect(10, 10, 200, 200));
        ASSERT_TRUE(inner.Create(nullptr, "", WS_VISIBLE, CRect(10, 10, 100, 100), &middle, 7));
        ASSERT_TRUE(WindowsWait([&] { return inner.paints > 0; }));
        // Taken while the handle is still set, since destroying a window clears its m_hWnd.
        HWND innerView = inner.m_hWnd;
        // Keeps the view's record alive past the destruction, so that m_native can still be read
        // afterwards. The release below balances it.
        HsRetainView(innerView);
        if (c.closeWindow)
            frame.DestroyWindow();
        else
            middle.DestroyWindow();
        EXPECT_EQ(innerView->m_native, nullptr);
        HsReleaseView(innerView);
        // One of the outer windows has already been destroyed by now, so these calls also show
        // that destroying late, or a second time, does no harm.
        inner.DestroyWindow();
        middle.DestroyWindow();
        frame.DestroyWindow();
    }
}

TEST_F(Windows, TimerTicksWhileANestedLoopRuns)
{
    TestWnd frame;
    PaintedWnd child;
    MakeFrameWithChild(frame, child, CRect(0, 0, 50, 50));
    // A made-up address that is only compared and must not be called: with an onMessage handler
    // answering, it just has to arrive as the lParam of WM_TIMER.
    auto callback = reinterpret_cast<TIMERPROC>(0x1234);
    GMainLoop* nested = g_main_loop_new(nullptr, FALSE);
    int ticks = 0;
    child.onMessage = [&](TestWnd& self, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_TIMER) {
            EXPECT_EQ(wParam, 7u);
            EXPECT_EQ(lParam, reinterpret_cast<LPARAM>(callback));
            // The timer is stopped from inside its own message, and the same tick ends the nested
            // loop.
            if (++ticks == 3) {
                self.KillTimer(7);
                g_main_loop_quit(nested);
            }
        }
        // The loop runs inside the handling of a posted message, so the outer loop is held up
        // until three ticks have come through the nested one.
        if (message == WM_USER) {
            // What a modal dialog does: a loop of its own on the default context.
            g_main_loop_run(nested);
            return 1;
        }
        return 0;
    };
    ASSERT_NE(child.SetTimer(7, 10, callback), 0u);
    child.PostMessage(WM_USER);
    // The nested loop is not running before WM_USER arrives either, so the count is needed to tell
    // finished from not yet begun.
    ASSERT_TRUE(WindowsWait([&] { return child.Count(WM_USER) == 1 && !g_main_loop_is_running(nested); }));
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(child.m_timers.IsEmpty());
    // Six periods of the 10 ms timer, in which a timer still alive would tick again.
    Settle(60);
    EXPECT_EQ(ticks, 3);
    g_main_loop_unref(nested);
}

TEST_F(Windows, InputOnAChildViewArrivesAsTheLayersMessages)
{
    TestWnd frame;
    PaintedWnd child;
    MakeFrameWithChild(frame, child, CRect(40, 30, 140, 90));
    GtkWidget* widget = WindowsWidgetOf(child);

    struct Case {
        const char* name;
        guint button;
        guint state;
        bool doubleClick;
        std::vector<UINT> messages;
        // The wParam of the first message in the list. For left and middle it holds flags: 0x02
        // for the left button, 0x04 for the middle one, and 0x10 more with shift. For
        // WM_CONTEXTMENU it is the view's handle.
        WPARAM firstWParam;
    };
    const Case cases[] = {
        {"left click", 1, 0, false, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 0x02},
        {"shift click", 1, GDK_SHIFT_MASK, false, {WM_LBUTTONDOWN, WM_LBUTTONUP}, 0x12},
        {"double click", 1, 0, true,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 0x02},
        {"control click is a right click", 1, GDK_CONTROL_MASK, false,
         {WM_CONTEXTMENU, WM_RBUTTONDOWN, WM_RBUTTONUP}, reinterpret_cast<WPARAM>(child.m_hWnd)},
        {"right click", 3, 0, false, {WM_CONTEXTMENU, WM_RBUTTONDOWN, WM_RBUTTONUP},
         reinterpret_cast<WPARAM>(child.m_hWnd)},
        {"right double click", 3, 0, true,
         {WM_CONTEXTMENU, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP},
         reinterpret_cast<WPARAM>(child.m_hWnd)},
        {"middle click", 2, 0, false, {WM_MBUTTONDOWN, WM_MBUTTONUP}, 0x04},
    };
    // Event time in milliseconds, made up by the test and not read from a clock.
    guint32 time = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        child.calls.clear();
        time += 5000;  // far from the last case's clicks
        GdkWindow* at = gtk_widget_get_window(widget);
        for (int click = 0; click < (c.doubleClick ? 2 : 1); ++click) {
            // A double click is built as GDK reports it: press, release, press, 2BUTTON_PRESS,
            // release. The first case would have its presses at 105000 and 105050. The layer has
            // to make one WM_LBUTTONDBLCLK of the second press and the event after it.
            tvtest::Button(at, GDK_BUTTON_PRESS, 25, 12, time + click * 50, c.state, c.button);
            if (click == 1)
                tvtest::Button(at, GDK_2BUTTON_PRESS, 25, 12, time + click * 50, c.state, c.button);
            // The state of a release still includes the button being let go, because it describes
            // the moment before the event.
            tvtest::Button(at, GDK_BUTTON_RELEASE, 25, 12, time + click * 50 + 10,
                           c.state | HsButtonMask(static_cast<int>(c.button)), c.button);
        }
        // Focus messages depend on which view had the focus before, so they are left out of the
        // comparison.
        std::vector<UINT> seen;
        for (UINT message : child.Messages())
            if (message != WM_SETFOCUS && message != WM_KILLFOCUS)
                seen.push_back(message);
        ASSERT_EQ(seen, c.messages);
        // The list comparison above has stopped the test on a mismatch, so the message is there
        // and first can be followed.
        const auto first = std::find_if(child.calls.begin(), child.calls.end(), [&](const auto& call) {
            return call.message == c.messages.front();
        });
        EXPECT_EQ(first->wParam, c.firstWParam);
        const auto last = child.calls.back();
        // The last message is the final release, with the position counted from the view's own
        // corner.
        EXPECT_EQ(last.lParam, Pack(25, 12));
    }
}

TEST_F(Windows, WheelAndKeysReachTheFocusedView)
{
    TestWnd frame;
    PaintedWnd child;
    MakeFrameWithChild(frame, child, CRect(40, 30, 140, 90));
    GtkWidget* widget = WindowsWidgetOf(child);

    GdkEvent* wheel = gdk_event_new(GDK_SCROLL);
    // An event gives up a reference to its window when it is freed, so it needs one of its own.
    wheel->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    wheel->scroll.send_event = TRUE;
    wheel->scroll.direction = GDK_SCROLL_DOWN;
    wheel->scroll.x = 7;
    wheel->scroll.y = 9;
    wheel->scroll.state = GDK_MOD1_MASK;  // Option: ten times the amount
    gdk_event_set_device(wheel, tvtest::Pointer());
    tvtest::Deliver(wheel);
    ASSERT_EQ(child.Count(WM_MOUSEWHEEL), 1);
    // One step is 120 and the modifier makes it 1200; turning down makes it negative. The amount
    // travels in the upper half of wParam.
    EXPECT_EQ(child.calls.back().wParam, static_cast<WPARAM>(HsMakeLParam(0, -1200)));
    EXPECT_EQ(child.calls.back().lParam, Pack(7, 9));

    // Returns the view that had the focus before, and there was none.
    EXPECT_EQ(child.SetFocus(), nullptr);
    ASSERT_TRUE(WindowsWait([&] { return gtk_widget_has_focus(widget) != 0; }));
    EXPECT_EQ(CWnd::GetFocus(), &child);
    struct Case {
        const char* name;
        guint keyval;
        guint state;
        std::vector<MsgCall> expected;
    };
    // Each list is complete. F5 carries its key code in the upper half of lParam, letters carry 0
    // there. With control held, a lower-case a still arrives as 'A' in WM_KEYDOWN, and no WM_CHAR
    // follows.
    const Case cases[] = {
        {"F5", GDK_KEY_F5, 0, {{WM_KEYDOWN, 16, 96u << 16}, {WM_CHAR, 0x08, 0}}},
        {"shift a", GDK_KEY_A, GDK_SHIFT_MASK, {{WM_KEYDOWN, 'A', 0}, {WM_CHAR, 'A', 0}}},
        {"command a", GDK_KEY_a, GDK_CONTROL_MASK, {{WM_KEYDOWN, 'A', 0}}},
    };
    GtkWidget* window = WindowsGtkWindowOf(frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        child.calls.clear();
        // Sent to the top window, so it reaches the child only through the focus.
        tvtest::Key(window, GDK_KEY_PRESS, c.keyval, c.state);
        ASSERT_EQ(child.calls.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(child.calls[i].message, c.expected[i].message);
            EXPECT_EQ(child.calls[i].wParam, c.expected[i].wParam);
            EXPECT_EQ(child.calls[i].lParam, c.expected[i].lParam);
        }
        tvtest::Key(window, GDK_KEY_RELEASE, c.keyval, c.state);
        // The release comes after the compared list and adds a WM_KEYUP as the last message.
        EXPECT_EQ(child.calls.back().message, WM_KEYUP);
    }
}

TEST_F(Windows, AClickWhereChildrenOverlapGoesToTheOneOnTopInTheLayersOrder)
{
    // Moves and clicks the pointer through the X server, so the server's own stacking of the
    // windows decides who is hit. An event built for a given widget would skip that choice.
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    TestWnd frame;
    PaintedWnd a;
    PaintedWnd b;
    b.colour = kGreen;
    CButton c;
    MakeFrameWithChild(frame, a, CRect(20, 20, 120, 120));
    ASSERT_TRUE(b.Create(nullptr, "", WS_VISIBLE, CRect(70, 70, 170, 170), &frame, 6));
    ASSERT_TRUE(c.Create("C", WS_VISIBLE, CRect(95, 95, 195, 125), &frame, 7));
    ASSERT_TRUE(WindowsWait([&] { return b.paints > 0; }));
    Settle();
    // Who took a click at (105, 105), where all three lie: "a", "b" or the button "c".
    auto clicked = [&] {
        a.calls.clear();
        b.calls.clear();
        frame.calls.clear();
        // Apart by more than a double click's time: each a click of its own.
        Settle(600);
        user.MoveTo(WindowsWidgetOf(frame), 105, 105);
        user.Press();
        user.Release();
        // Every taker adds its letter, so a click that reached two children would read "ab" and
        // fail.
        std::string who;
        if (a.Count(WM_LBUTTONDOWN) > 0)
            who += "a";
        if (b.Count(WM_LBUTTONDOWN) > 0)
            who += "b";
        // A button reports to its parent: the frame gets WM_COMMAND with BN_CLICKED in the upper
        // half of wParam and the button's id, 7, in the lower.
        for (const MsgCall& call : frame.calls)
            if (call.message == WM_COMMAND && call.wParam == (static_cast<WPARAM>(BN_CLICKED) << 16 | 7))
                who += "c";
        return who;
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* expected;
    };
    // Each step starts from the order the last one left. From bottom to top the order runs a b c,
    // then b c a, b a c, c b a, a c b, and a b c again; the last letter is the one expected.
    // Adding or moving a step changes what the later ones must expect.
    const Step steps[] = {
        {"the last made", [] {}, "c"},
        {"a to the top", [&] { a.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "a"},
        {"c to the top", [&] { c.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "c"},
        {"c just below b, under a", [&] { c.SetWindowPos(&b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "a"},
        {"a to the bottom", [&] { a.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "b"},
        {"b just below c", [&] { b.SetWindowPos(&c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "c"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        Settle(50);
        EXPECT_EQ(clicked(), step.expected);
    }
    c.DestroyWindow();
}

TEST_F(Windows, ChildrenPaintInTheLayersOrderAndGetDcShowsAtTheNextPaint)
{
    TestWnd frame;
    PaintedWnd back;
    PaintedWnd front;
    back.colour = kRed;
    front.colour = kGreen;
    MakeFrameWithChild(frame, back, CRect(20, 20, 120, 120));
    ASSERT_TRUE(front.Create(nullptr, "", WS_VISIBLE, CRect(70, 70, 170, 170), &frame, 6));
    GtkWidget* window = WindowsGtkWindowOf(frame);
    ASSERT_TRUE(WindowsWait([&] { return front.paints > 0; }));
    Settle();
    // (30, 30) lies in the red view alone, (160, 160) in the green one alone, and (100, 100) in
    // both, so only that point depends on the order.
    EXPECT_EQ(PixelAt(window, 30, 30), kRed);
    EXPECT_EQ(PixelAt(window, 100, 100), kGreen);  // the later child is on top
    EXPECT_EQ(PixelAt(window, 160, 160), kGreen);

    // Sent to the back, the green view goes under the red one where they meet.
    front.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The list of children runs from the bottom up, so its first entry is the lowest view.
    EXPECT_EQ(frame.m_hWnd->m_children.front(), front.m_hWnd);
    ASSERT_TRUE(WindowsWait([&] { return PixelAt(window, 100, 100) == kRed; }));
    EXPECT_EQ(PixelAt(window, 160, 160), kGreen);

    // GetDC draws outside a paint, in the view's coordinates, shown at the next paint only.
    CDC* dc = front.GetDC();
    ASSERT_NE(dc, nullptr);
    CBrush blue(kBlue);
    // The view starts at (70, 70) in the frame, so this covers 150 to 170 there. (160, 160) lies
    // inside it and (140, 140) does not.
    const RECT corner{80, 80, 100, 100};
    dc->FillRect(&corner, &blue);
    EXPECT_EQ(front.ReleaseDC(dc), 1);
    // One picture is kept and read twice, because each new rendering is a paint and the drawing
    // shows in one paint only.
    cairo_surface_t* image = Render(window);
    EXPECT_EQ(PixelAt(image, 160, 160), kBlue);
    EXPECT_EQ(PixelAt(image, 140, 140), kGreen);
    // The picture is saved only if this variable names a folder.
    if (const char* folder = std::getenv("TV_TEST_OUTPUT")) {
        const std::string path = std::string(folder) + "/windows-children.png";
        EXPECT_EQ(cairo_surface_write_to_png(image, path.c_str()), CAIRO_STATUS_SUCCESS);
    }
    cairo_surface_destroy(image);
    // This renders the window again: the view paints itself anew and the blue corner is gone.
    EXPECT_EQ(PixelAt(window, 160, 160), kGreen);

    // Hidden, a view shows what lies beneath it.
    back.ShowWindow(SW_HIDE);
    EXPECT_FALSE(back.IsWindowVisible());
    ASSERT_TRUE(WindowsWait([&] { return PixelAt(window, 100, 100) == kGreen; }));
}

TEST_F(Windows, ABarGetsItsWidgetOnlyWhenItIsShownAsTheWindowDraws)
{
    TestWnd frame;
    PaintedWnd child;
    MakeFrameWithChild(frame, child, CRect(10, 10, 210, 110));
    // The range 0 to 99 has 100 positions, so a page of 100 leaves nothing to scroll.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 99, 100, 0, 0};  // the page holds all
    ASSERT_TRUE(child.SetScrollInfo(SB_VERT, &info));
    // The bar has its record from the first SetScrollInfo on, but while it is hidden it has no
    // widget.
    ASSERT_NE(child.m_hVScrollBar, nullptr);
    EXPECT_TRUE(child.m_hVScrollBar->m_hidden);
    EXPECT_EQ(child.m_bVScrollShown, 0);
    EXPECT_EQ(child.m_hVScrollBar->m_native, nullptr);
    RECT client{};
    child.GetClientRect(&client);
    // The full width of the view: a hidden bar takes no room.
    EXPECT_EQ(client.right, 200);

    // Shown and hidden again before the window draws, it never gets one.
    info.nPage = 10;
    ASSERT_TRUE(child.SetScrollInfo(SB_VERT, &info));
    // The mark changes at once, while the widget waits for the window to draw.
    EXPECT_FALSE(child.m_hVScrollBar->m_hidden);
    info.nPage = 100;
    ASSERT_TRUE(child.SetScrollInfo(SB_VERT, &info));
    EXPECT_TRUE(child.m_hVScrollBar->m_hidden);
    // Draws while the bar is hidden again; any widget prepared in the meantime would show up here.
    child.UpdateWindow();
    EXPECT_EQ(child.m_hVScrollBar->m_native, nullptr);

    // Shown, it stands at the right edge once the window draws, its knob as the range asks.
    info.nPage = 10;
    ASSERT_TRUE(child.SetScrollInfo(SB_VERT, &info));
    EXPECT_FALSE(child.m_hVScrollBar->m_hidden);
    child.UpdateWindow();
    auto* bar = static_cast<GtkWidget*>(child.m_hVScrollBar->m_native);
    ASSERT_TRUE(GTK_IS_SCROLLBAR(bar));
    EXPECT_TRUE(gtk_widget_get_visible(bar));
    EXPECT_EQ(gtk_widget_get_parent(bar), WindowsWidgetOf(child));
    GtkAllocation allocation;
    gtk_widget_get_allocation(bar, &allocation);
    // The view is 200 wide and the bar 15, so it starts at 185. With no horizontal bar it takes
    // the full height of 100.
    EXPECT_EQ(allocation.x, 185);
    EXPECT_EQ(allocation.width, 15);
    EXPECT_EQ(allocation.height, 100);
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(bar));
    // The adjustment works in fractions of the range: a page of 10 over 99 - 0.
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_page_size(adjustment), 10.0 / 99);
    ASSERT_TRUE(WindowsWait([&] { return gtk_widget_get_mapped(bar); }));
}

TEST_F(Windows, OwnScrollBarsReportTheirPositionInTheWindowsRange)
{
    TestWnd frame;
    PaintedWnd child;
    // Set before the view is created: the Create call in the helper passes WS_VISIBLE only, so the
    // bars come from this member.
    child.m_dwStyle = WS_VSCROLL | WS_HSCROLL;
    MakeFrameWithChild(frame, child, CRect(10, 10, 210, 110));
    ASSERT_NE(child.m_hVScrollBar, nullptr);
    ASSERT_TRUE(WindowsWait([&] { return child.m_hVScrollBar->m_native != nullptr; }));
    GtkWidget* bar = static_cast<GtkWidget*>(child.m_hVScrollBar->m_native);
    ASSERT_TRUE(GTK_IS_SCROLLBAR(bar));
    GtkAllocation allocation;
    gtk_widget_get_allocation(bar, &allocation);
    EXPECT_EQ(allocation.x, 185);
    EXPECT_EQ(allocation.width, 15);
    // 15 less than the view's height of 100, because the horizontal bar takes the bottom edge.
    EXPECT_EQ(allocation.height, 85);

    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    child.SetScrollInfo(SB_VERT, &info);
    child.SetScrollPos(SB_VERT, 45);
    GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(bar));
    const double knob = 10.0 / 99;  // (page - minimum) / (maximum - minimum)
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_page_size(adjustment), knob);
    // The furthest position is 99 - 10 + 1 = 90, so 45 is halfway. The knob's start can move from
    // 0 to 1 - knob, about 0.899, and half of that is about 0.449.
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(adjustment), 0.5 * (1 - knob));

    // Dragging the knob to the end reports the end of the range; a page click only the part.
    child.calls.clear();
    gboolean stop = FALSE;
    // 0.9 lies just past the furthest start of the knob, so it has to be reported as position 90.
    g_signal_emit_by_name(bar, "change-value", GTK_SCROLL_JUMP, 0.9, &stop);
    g_signal_emit_by_name(bar, "change-value", GTK_SCROLL_PAGE_BACKWARD, 0.0, &stop);
    // A single step sends nothing, which is why three signals give only two messages.
    g_signal_emit_by_name(bar, "change-value", GTK_SCROLL_STEP_FORWARD, 0.0, &stop);
    ASSERT_EQ(child.Messages(), (std::vector<UINT>{WM_VSCROLL, WM_VSCROLL}));
    // The lower half, 5, says that the knob was dragged; the upper half holds the position.
    EXPECT_EQ(child.calls[0].wParam, static_cast<WPARAM>(HsMakeLParam(5, 90)));
    EXPECT_EQ(child.calls[0].lParam, reinterpret_cast<LPARAM>(child.m_hVScrollBar));
    // A page click has code 3 and no position; moving is left to the window, so the position read
    // below is still 90.
    EXPECT_EQ(child.calls[1].wParam, 3u);
    EXPECT_EQ(child.GetScrollPos(SB_VERT), 90);
}
