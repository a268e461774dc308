// The application loop under a display: start, an open-file event as 218, quit through the
// close query, also when the main window is closed or a SIGTERM or SIGINT comes, whatever
// dialog or message box is open then; the text clipboard round trip and the PDF copies of a
// window and a bitmap.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/private/Resources.h"
#include "core/private/View.h"
#include "gtk/private/AppLoop.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/Dialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::TestWnd;

namespace {

// A one-shot timer callback: G_SOURCE_REMOVE takes the timer off after this call, so one refusal
// leads to exactly one new quit request.
gboolean PostQuitAgain(gpointer)
{
    PostQuitMessage(0);
    return G_SOURCE_REMOVE;
}

// An application whose InitInstance makes a main window and then drives the loop from idle
// callbacks: open a document, refuse the first quit request, accept the second.
class LoopApp : public CWinApp {
public:
    TestWnd main;
    // The lifecycle names and the number of each message the main window hears, in one list, so
    // that their order can be compared.
    std::vector<std::string> events;
    std::vector<std::string> opened;
    int queries = 0;

    BOOL InitInstance() override
    {
        events.push_back("InitInstance");
        CWinApp::InitInstance();
        // Set before Create, so that messages sent while the window is being made are recorded as
        // well.
        main.onMessage = [this](TestWnd&, UINT message, WPARAM wParam, LPARAM) {
            events.push_back(std::to_string(message));
            if (message == WM_DROPFILES) {
                char path[256];
                // The index 0xFFFFFFFF asks for the number of files instead of a path, and the
                // loop then fetches each path by its index.
                for (UINT i = 0; i < DragQueryFile(reinterpret_cast<HANDLE>(wParam), 0xFFFFFFFFu, nullptr, 0); ++i)
                    if (DragQueryFile(reinterpret_cast<HANDLE>(wParam), i, path, sizeof path) > 0)
                        opened.emplace_back(path);
                return 1;
            }
            // A nonzero answer refuses the close and zero lets it go on. The first query makes
            // queries 1 and is refused; the second makes it 2 and passes.
            if (message == WM_QUERYCLOSE) {
                if (++queries > 1)
                    return 0;
                // Refuses once, and asks again a moment later.
                g_timeout_add(50, PostQuitAgain, nullptr);
                return 1;
            }
            return 0;
        };
        const RECT frame{100, 100, 400, 300};
        main.Create(nullptr, "Main", WS_THICKFRAME, frame, nullptr, 0);
        AfxSetMainWnd(&main);
        // Put off to an idle callback because the open event and the quit request need the running
        // application and its loop.
        g_idle_add(
            [](gpointer) -> gboolean {
                GFile* file = g_file_new_for_path("/tmp/Bank A.syx");
                g_application_open(HsRunningApplication(), &file, 1, "");
                g_object_unref(file);
                // Asked for in the same callback as the open, after it, so the document has to
                // arrive before the first close query.
                PostQuitMessage(0);
                return G_SOURCE_REMOVE;
            },
            nullptr);
        return 1;
    }

    int ExitInstance() override
    {
        events.push_back("ExitInstance");
        return 0;
    }
};

// How a case asks the running program to end.
enum class Ending { kCloseWindow, kTerm, kInt, kTermInNestedLoop, kTermInDialog, kTermInMessageBox };

// The test writes the layout below as DLG_4101.ui, and CDialog looks it up by this same number.
constexpr int kSignalDialogTemplate = 4101;
// The only button has the id 1, so a dialog result of 2 cannot have come from it.
const char* const kSignalDialogUi = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkWindow" id="dialog">
    <property name="title">Ports</property>
    <child><object class="GtkFixed" id="layout"><property name="visible">True</property>
      <child><object class="GtkButton" id="1"><property name="label">OK</property>
        <property name="visible">True</property></object></child>
    </object></child>
  </object>
</interface>
)";

// Runs in whichever loop is dispatching when its timer fires; with a dialog or a message box open,
// that is the modal loop of that window.
gboolean RaiseTerm(gpointer)
{
    raise(SIGTERM);
    return G_SOURCE_REMOVE;
}

// An application whose main window is asked to end one way; its first close steps may be
// cancelled (the window stays), and the request is then made again.
class EndingApp : public CWinApp {
public:
    Ending ending = Ending::kCloseWindow;
    // Works once: the WM_CLOSE handler clears it, so a repeated request goes through.
    bool cancelFirstClose = false;
    TestWnd main;
    // Holds only the two close messages and the application's own notes, so a case can compare the
    // whole list without filtering.
    std::vector<std::string> events;

    BOOL InitInstance() override
    {
        CWinApp::InitInstance();
        main.onMessage = [this](TestWnd&, UINT message, WPARAM, LPARAM) {
            if (message == WM_QUERYCLOSE || message == WM_CLOSE)
                events.push_back(std::to_string(message));
            // For a cancelled window close the list becomes 32873, 204, then after another 50 ms
            // 32873, 204 and ExitInstance. With a signal nothing is asked again, and the single
            // pair is followed by ExitInstance.
            if (message == WM_CLOSE && cancelFirstClose) {
                cancelFirstClose = false;
                // A signal needs no second request.
                if (ending == Ending::kCloseWindow)
                    g_timeout_add(50, AskToEnd, this);
                return 1;  // handled without closing: the window stays
            }
            return 0;
        };
        main.Create(nullptr, "Main", WS_THICKFRAME, CRect(100, 100, 400, 300), nullptr, 0);
        AfxSetMainWnd(&main);
        g_timeout_add(50, AskToEnd, this);
        // A program that does not end is stopped, so the case fails instead of hanging.
        m_guard = g_timeout_add_seconds(10, GiveUp, this);
        return 1;
    }

    int ExitInstance() override
    {
        events.push_back("ExitInstance");
        // The timer holds a pointer to this application, which is a local of the test's loop. Left
        // running, it could fire during a later case with a pointer to an object already gone.
        g_source_remove(m_guard);
        return 0;
    }

    // No expected list contains "still running", so the comparison fails even though the program
    // then ends in an orderly way.
    static gboolean GiveUp(gpointer data)
    {
        static_cast<EndingApp*>(data)->events.push_back("still running");
        g_application_quit(HsRunningApplication());
        return G_SOURCE_REMOVE;
    }

    // Runs once per request from a timer whose data is the application. Only the WM_CLOSE handler
    // arms it again, for a cancelled window close.
    static gboolean AskToEnd(gpointer data)
    {
        auto* app = static_cast<EndingApp*>(data);
        switch (app->ending) {
        case Ending::kCloseWindow:
            // As the window manager's close button does.
            gtk_window_close(GTK_WINDOW(HsNativeOf(app->main.m_pWindow)->window));
            break;
        case Ending::kTerm:
            raise(SIGTERM);
            break;
        case Ending::kInt:
            raise(SIGINT);
            break;
        case Ending::kTermInNestedLoop:
            // As while an alert is up: the request waits for its loop to end.
            raise(SIGTERM);
            // The condition is never true, so this loop runs its full 300 ms with the signal
            // already raised. "nested loop ended" must be noted before 32873, which shows that the
            // close query waited.
            HsRunMainLoopUntil([] { return false; }, 300);
            app->events.push_back("nested loop ended");
            break;
        case Ending::kTermInDialog: {
            // The signal ends the dialog as Cancel does; nothing waits for a person.
            g_timeout_add(200, RaiseTerm, nullptr);
            // DoModal returns only when its own loop ends. The timer armed above raises SIGTERM
            // inside that loop after 200 ms, and the result 2 is noted as "dialog 2".
            CDialog dialog(kSignalDialogTemplate, nullptr);
            app->events.push_back("dialog " + std::to_string(dialog.DoModal()));
            break;
        }
        case Ending::kTermInMessageBox:
            g_timeout_add(200, RaiseTerm, nullptr);
            app->events.push_back("message box " +
                                  std::to_string(MessageBox(nullptr, "Still there?", "Tonevault", MB_OKCANCEL)));
            // A later question while the program ends gets the same answer at once.
            app->events.push_back("question " +
                                  std::to_string(MessageBox(nullptr, "Save?", "Tonevault", MB_YESNO)));
            break;
        }
        return G_SOURCE_REMOVE;
    }

private:
    // The source id of the give-up timer, kept so that ExitInstance can take it off.
    guint m_guard = 0;
};

class AppLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test's body from running, so no case touches GTK
        // without a display.
        ASSERT_TRUE(HsInitGtk()) << "no display";
    }
};

// The clipboard holds one PDF page of width by height points.
void ExpectClipboardPdfPage(int width, int height)
{
    // Gives null when the clipboard does not offer this type. The data belongs to the caller, so
    // it is copied into a string before it is freed.
    GtkSelectionData* data = gtk_clipboard_wait_for_contents(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), gdk_atom_intern_static_string("application/pdf"));
    ASSERT_NE(data, nullptr);
    gint length = 0;
    const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
    const std::string pdf(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    gtk_selection_data_free(data);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // without scanning the whole file.
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // The numbers are matched as text: for a bitmap of 64 by 24 the PDF must contain "/MediaBox [
    // 0 0 64 24 ]".
    const std::string box =
        "/MediaBox [ 0 0 " + std::to_string(width) + " " + std::to_string(height) + " ]";
    EXPECT_NE(pdf.find(box), std::string::npos) << box;
    // The second search starts just after the first match and must find nothing. The space after
    // "/Page" keeps the page tree's "/Pages" from counting.
    EXPECT_EQ(pdf.find("/Page ", pdf.find("/Page ") + 1), std::string::npos) << "one page";
}

}  // namespace

TEST_F(AppLoop, StartsOpensAndQuitsThroughTheCloseQuery)
{
    LoopApp app;
    char name[] = "tonevault";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(AfxMain(&app, 1, argv), 0);

    // The two 32873 are the refused and the accepted WM_QUERYCLOSE; WM_CLOSE, 204, follows only
    // the accepted one.
    const std::vector<std::string> expected = {
        "InitInstance", "218", "32873", "32873", "204", "ExitInstance",
    };
    std::vector<std::string> seen;
    // The window hears other messages too, and those are dropped here so that only the order of
    // the named steps is compared.
    for (const std::string& e : app.events)
        if (e == "InitInstance" || e == "218" || e == "32873" || e == "204" || e == "ExitInstance")
            seen.push_back(e);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(app.opened, std::vector<std::string>{"/tmp/Bank A.syx"});
    EXPECT_EQ(HsRunningApplication(), nullptr);
}

TEST_F(AppLoop, ClosingTheMainWindowAndSignalsEndTheProgramThroughTheCloseQuery)
{
    const std::string resources = tvtest::MakeTempDir("res");
    tvtest::WriteFileBytes(resources + "/DLG_" + std::to_string(kSignalDialogTemplate) + ".ui", kSignalDialogUi);
    HsSetResourceFolderForTests(resources);
    const std::vector<std::string> ends = {"32873", "204", "ExitInstance"};
    const struct {
        const char* name;
        Ending ending;
        bool cancelFirstClose;
        std::vector<std::string> events;
        // Whether the main window has lost its handle when AfxMain returns. Only the signal with
        // cancelled close steps ends the program with the window still there.
        bool windowGone;
    } cases[] = {
        {"main window closed", Ending::kCloseWindow, false, ends, true},
        {"SIGTERM", Ending::kTerm, false, ends, true},
        {"SIGINT", Ending::kInt, false, ends, true},
        {"SIGTERM inside a nested loop", Ending::kTermInNestedLoop, false,
         {"nested loop ended", "32873", "204", "ExitInstance"}, true},
        {"first close steps cancelled", Ending::kCloseWindow, true,
         {"32873", "204", "32873", "204", "ExitInstance"}, true},
        // A signal cannot be refused: the close steps that keep the window do not keep the
        // program.
        {"SIGTERM with the close steps cancelled", Ending::kTerm, true, ends, false},
        {"SIGTERM with a dialog open", Ending::kTermInDialog, false,
         {"dialog 2", "32873", "204", "ExitInstance"}, true},
        {"SIGTERM with a message box open", Ending::kTermInMessageBox, false,
         {"message box 2", "question 3", "32873", "204", "ExitInstance"}, true},
    };
    // Each case runs a whole program from start to end, so AfxMain has to work again and again in
    // one process.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EndingApp app;
        app.ending = c.ending;
        app.cancelFirstClose = c.cancelFirstClose;
        char name[] = "tonevault";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(AfxMain(&app, 1, argv), 0);
        EXPECT_EQ(app.events, c.events);
        EXPECT_EQ(app.main.m_hWnd == nullptr, c.windowGone);
        // The main window is a member of app, which ends with this pass, so it is unset before the
        // next case starts.
        AfxSetMainWnd(nullptr);
    }
    HsSetResourceFolderForTests("");
}

TEST_F(AppLoop, DocumentsOnTheCommandLineArriveAs218)
{
    struct ArgsApp : CWinApp {
        TestWnd main;
        std::vector<std::string> opened;
        BOOL InitInstance() override
        {
            main.onMessage = [this](TestWnd&, UINT message, WPARAM wParam, LPARAM) {
                if (message == WM_DROPFILES) {
                    char path[256];
                    // Only index 0 is read, so finding both paths in opened shows that each
                    // document came in a message of its own.
                    if (DragQueryFile(reinterpret_cast<HANDLE>(wParam), 0, path, sizeof path) > 0)
                        opened.emplace_back(path);
                    // Asked for at the first document already; the second one still has to arrive
                    // before the program ends.
                    PostQuitMessage(0);
                }
                return 0;
            };
            // The window is set but never created here: the messages reach the object without a
            // call to Create.
            AfxSetMainWnd(&main);
            return 1;
        }
    } app;
    char name[] = "tonevault";
    char first[] = "/tmp/One.syx";
    char second[] = "/tmp/Two.syx";
    char* argv[] = {name, first, second, nullptr};
    EXPECT_EQ(AfxMain(&app, 3, argv), 0);
    EXPECT_EQ(app.opened, (std::vector<std::string>{"/tmp/One.syx", "/tmp/Two.syx"}));
}

TEST_F(AppLoop, TextClipboardRoundTrip)
{
    char text[] = "Patch 12: Brass";
    EXPECT_EQ(EmptyClipboard(), 1);
    // On success the call returns the handle it was given, as the Windows function does.
    EXPECT_EQ(SetClipboardData(1, text), text);
    EXPECT_EQ(CloseClipboard(), 1);
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    // The text is a new allocation that the caller frees, or null when the clipboard holds no
    // text. g_free accepts null, so the second read below needs no check.
    gchar* read = gtk_clipboard_wait_for_text(clipboard);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read, "Patch 12: Brass");
    g_free(read);

    EmptyClipboard();
    read = gtk_clipboard_wait_for_text(clipboard);
    EXPECT_EQ(read, nullptr);
    g_free(read);
}

TEST_F(AppLoop, WindowCopiedAsOnePagePdfOfItsClientSize)
{
    struct Painted : TestWnd {
        int paints = 0;
        // Counts the paints and draws through CPaintDC as an ordinary window does, so the copy is
        // made by the window's normal paint code.
        int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_PAINT) {
                ++paints;
                CPaintDC dc(this);
                CBrush brush(0x0000FF);
                const RECT top{0, 0, 40, 10};
                dc.FillRect(&top, &brush);
                return 1;
            }
            return TestWnd::MessageMap(message, wParam, lParam);
        }
    } wnd;
    const RECT frame{50, 60, 250, 160};
    ASSERT_TRUE(wnd.Create(nullptr, "Copy", WS_THICKFRAME, frame, nullptr, 0));
    ASSERT_EQ(AfxCopyWindowToClipboard(&wnd, 0, 0), 1);
    // The test runs no loop between Create and the copy, so the one paint counted is the one the
    // copy asked for.
    EXPECT_EQ(wnd.paints, 1);
    // The DC of the copy must not stay set, or a later paint would still go to the finished page.
    EXPECT_EQ(wnd.m_hPaintDC, nullptr);

    RECT client{};
    // The frame rectangle is 200 by 100, but the page follows the client area, so the expected
    // size is read from the window. Its left and top are 0, which makes right and bottom the width
    // and height.
    wnd.GetClientRect(&client);
    ExpectClipboardPdfPage(client.right, client.bottom);
    wnd.DestroyWindow();
}

TEST_F(AppLoop, BitmapCopiedAsOnePagePdfOfItsSize)
{
    CBitmap empty;
    // A bitmap object without a bitmap and a null pointer both give 0 instead of a page.
    EXPECT_EQ(AfxCopyBitmapToClipboard(&empty), 0);
    EXPECT_EQ(AfxCopyBitmapToClipboard(nullptr), 0);

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(64, 24, 1, 32, nullptr));
    ASSERT_EQ(AfxCopyBitmapToClipboard(&bitmap), 1);
    ExpectClipboardPdfPage(64, 24);
}
