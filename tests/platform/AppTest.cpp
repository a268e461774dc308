// The application object and globals without a display: main window before and after the
// application object, the module registry, names and paths of the bundle, the profile
// functions, and the delegate's answers to open-file and quit requests.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/private/AppState.h"
#include "core/private/Folders.h"
#include "core/private/Menu.h"
#include "core/private/View.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::MsgCall;
using tvtest::TestWnd;

namespace {

// TearDown runs after each test, even one that a failed ASSERT cut short, so the plugin flag and
// the main-thread setting are put back for the next test. Other process-wide values, such as the
// bundle path, the resource handle and the key window, are not restored here; the tests that set
// them put them back themselves.
class App : public ::testing::Test {
protected:
    void TearDown() override
    {
        HsLayer().pluginMode = false;
        SetMainThread();
    }
};

// An application object that records the messages it is sent.
struct RecordingApp : CWinApp {
    std::vector<MsgCall> calls;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message is recorded and answered with 1, and CWinApp::MessageMap is not called, so
        // the base class's own handling does not run in tests that use this object.
        calls.push_back({message, wParam, lParam});
        return 1;
    }
};

}  // namespace

TEST_F(App, MainWindowNeedsAnApplicationObject)
{
    TestWnd wnd;
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    // Without an application object there is nowhere to keep a main window, so the call has no
    // effect.
    AfxSetMainWnd(&wnd);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        // The inner scope ends the application object before the last check, which shows that
        // destroying it also clears what AfxGetApp answers.
        CWinApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(app.m_nCmdShow, 5);
        AfxSetMainWnd(&wnd);
        EXPECT_EQ(AfxGetMainWnd(), &wnd);
        EXPECT_EQ(app.GetMainWnd(), &wnd);
        // A program may also set the field itself.
        TestWnd other;
        // Writing the field bypasses AfxSetMainWnd, yet the lookups must follow it: both now
        // answer for other, although wnd was the last window registered by the call.
        app.m_pMainWnd = &other;
        EXPECT_EQ(GetDesktopWindow(), other.m_hWnd);
        EXPECT_EQ(AfxGetMainWnd(), &other);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST_F(App, DeletedMainWindowIsForgotten)
{
    CWinApp app;
    auto* wnd = new TestWnd;
    AfxSetMainWnd(wnd);
    // The application object outlives its window here. The window's destruction has to clear both
    // the application's answer and the layer's mainWnd, or each would keep a dangling pointer.
    delete wnd;
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(HsLayer().mainWnd, nullptr);
}

TEST_F(App, DefaultConstructorTakesTheBundleName)
{
    // Clears any bundle path, so that the name checked below is the one used when none is set.
    AfxSetVTBundle(nullptr);
    CWinApp unnamed;
    EXPECT_EQ(unnamed.m_pszAppName, nullptr);
    // The default constructor leaves m_pszAppName null and InitInstance fills it in, so code that
    // runs before InitInstance must expect null.
    unnamed.InitInstance();
    ASSERT_NE(unnamed.m_pszAppName, nullptr);
    EXPECT_STREQ(unnamed.m_pszAppName, "Tonevault");
}

TEST_F(App, NamedConstructorKeepsItsName)
{
    CWinApp app("Bank Tool");
    EXPECT_EQ(app.m_hInstance, nullptr);
    // InitInstance only supplies a missing name; a name given to the constructor must come through
    // unchanged.
    app.InitInstance();
    EXPECT_STREQ(app.m_pszAppName, "Bank Tool");
}

TEST_F(App, ModuleRegistryKeepsPairsInOrder)
{
    // The registry keeps the pointers and nothing here takes them out again, so the instances are
    // static and stay valid after the test.
    static MacInstance first;
    static MacInstance second;
    const int a = AfxRegisterInstance(&first, "Wrenbox");
    const int b = AfxRegisterInstance(&second, "Plugin");
    const int c = AfxRegisterInstance(&first, "Again");
    // Indices are compared with the first one returned, since entries may exist before this test.
    // What counts is that each registration takes the next index, even for a handle that is
    // already listed.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    EXPECT_EQ(InstanceList()[b], &second);
    EXPECT_STREQ(InstanceName()[b], "Plugin");

    char name[256] = "stale";
    AfxGetInstanceName(&first, name);
    EXPECT_STREQ(name, "Wrenbox");  // the first entry of a handle wins
    static MacInstance never;
    // The buffer still holds "Wrenbox" at this point, so the empty result shows that a lookup
    // without a match overwrites the buffer instead of leaving the old name in it.
    AfxGetInstanceName(&never, name);
    EXPECT_STREQ(name, "");
}

TEST_F(App, ResourceHandleAndPluginSignature)
{
    static MacInstance module;
    // One stored value serves both lookups: setting the resource handle also changes what
    // AfxGetInstanceHandle answers.
    AfxSetResourceHandle(&module);
    EXPECT_EQ(AfxGetResourceHandle(), &module);
    EXPECT_EQ(AfxGetInstanceHandle(), &module);
    AfxSetResourceHandle(nullptr);

    SetPluginEnvironment(1);
    EXPECT_EQ(GetProcessSignature(), 0x3F3F3F3Fu);
    SetPluginEnvironment(0);
    EXPECT_FALSE(HsLayer().pluginMode);
}

TEST_F(App, BundleFoldersForProgramAndPlugin)
{
    char buffer[512];
    AfxSetVTBundle(nullptr);
    // The result is the length of the path without its terminator.
    EXPECT_EQ(AfxResourcePath(buffer, sizeof buffer), static_cast<int>(HsResourceFolder().size()));
    EXPECT_EQ(std::string(buffer), HsResourceFolder());
    AfxApplicationPath(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), HsExecutableFolder());

    // With a bundle set, the application path is that bundle's path exactly as given, and the
    // result 11 is the length of "/A/B.plugin".
    AfxSetVTBundle("/A/B.plugin");
    EXPECT_STREQ(AfxGetVTBundle(), "/A/B.plugin");
    EXPECT_EQ(AfxApplicationPath(buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "/A/B.plugin");
    EXPECT_EQ(AfxResourcePath(buffer, 5), 4);  // cut to size - 1
    EXPECT_STREQ(buffer, "/A/B");
    // A null buffer is accepted: nothing is written and the length is 0.
    EXPECT_EQ(AfxResourcePath(nullptr, 5), 0);
    EXPECT_EQ(AfxApplicationName(nullptr), 0);
    AfxSetVTBundle(nullptr);
}

TEST_F(App, ProfileFunctionsUseTheDefaultProfile)
{
    CWinApp app("Profile");
    // A write that worked answers 0, as the 7 read back on the next line shows, so the result
    // cannot be taken as a success flag.
    EXPECT_EQ(app.WriteProfileInt("App Test", "Seven", 7), 0);
    EXPECT_EQ(app.GetProfileInt("App Test", "Seven", 99), 7u);
    app.WriteProfileString("App Test", "Name", "Wave");
    EXPECT_STREQ(app.GetProfileString("App Test", "Name", "x"), "Wave");
    // The default passed in is not used for a missing key: the text comes back as "" rather than
    // "default", and the number below as 0 rather than 42.
    EXPECT_STREQ(app.GetProfileString("App Test", "Missing", "default"), "");
    EXPECT_EQ(app.GetProfileInt("App Test", "Missing", 42), 0u);
    // The same file as the free calls.
    char value[16];
    // Numbers are stored as text, so the 7 written through the application object reads back as
    // "7" through the free string call.
    GetProfileString("App Test", "Seven", "", value, sizeof value);
    EXPECT_STREQ(value, "7");
}

TEST_F(App, OpenFileReachesTheMainWindowAs218)
{
    EXPECT_FALSE(HsAppOpenFile("/tmp/early.syx"));  // no application object yet
    CWinApp app;
    EXPECT_FALSE(HsAppOpenFile("/tmp/early.syx"));  // no main window yet
    TestWnd wnd;
    std::vector<std::string> received;
    // The handler reads the drop as a program would: index 0xFFFFFFFF asks for the number of
    // files, and each path is then fetched by its index while the message is being handled.
    wnd.onMessage = [&](TestWnd&, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_DROPFILES) {
            HANDLE drop = reinterpret_cast<HANDLE>(wParam);
            char path[256];
            for (UINT i = 0; i < DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0); ++i)
                if (DragQueryFile(drop, i, path, sizeof path) > 0)
                    received.emplace_back(path);
        }
        return 1;
    };
    AfxSetMainWnd(&wnd);
    EXPECT_TRUE(HsAppOpenFile("/tmp/Bank 1.syx"));
    // Only this path arrives, whole despite its space. The two requests refused earlier were not
    // kept for later delivery.
    EXPECT_EQ(received, std::vector<std::string>{"/tmp/Bank 1.syx"});
    EXPECT_EQ(wnd.Messages(), std::vector<UINT>{WM_DROPFILES});
}

TEST_F(App, QuitRequestAsksTheMainWindowUnlessADialogRuns)
{
    // The answer field is the window's reply to WM_QUERYCLOSE, where 0 agrees to quit and 1
    // refuses. The asked field tells whether the question reached the window at all.
    const struct {
        const char* name;
        bool withApp;
        bool withMain;
        int dialogs;
        int answer;
        bool terminates;
        bool asked;
    } cases[] = {
        {"no application object", false, false, 0, 0, true, false},
        {"no main window", true, false, 0, 0, true, false},
        {"main window agrees", true, true, 0, 0, true, true},
        {"main window refuses", true, true, 0, 1, false, true},
        {"modal dialog runs", true, true, 1, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CWinApp> app(c.withApp ? new CWinApp : nullptr);
        TestWnd wnd;
        wnd.answers[WM_QUERYCLOSE] = c.answer;
        if (c.withMain)
            AfxSetMainWnd(&wnd);
        // A running dialog refuses the quit before the window is asked, although its answer of 0
        // would have agreed. Each Begin has its End below, so that the next case starts without a
        // dialog.
        for (int i = 0; i < c.dialogs; ++i)
            HsModalDialogBegin();
        EXPECT_EQ(HsAppShouldTerminate(), c.terminates);
        EXPECT_EQ(wnd.Count(WM_QUERYCLOSE), c.asked ? 1 : 0);
        for (int i = 0; i < c.dialogs; ++i)
            HsModalDialogEnd();
    }
}

TEST_F(App, TerminationClosesTheMainWindowThenExitsUnlessTheWindowStays)
{
    // Hides the RecordingApp of the outer namespace. This one writes to the same list as the
    // window's handler, so the order between the two can be compared.
    struct RecordingApp : CWinApp {
        // Not owned, and ExitInstance uses it without a null check, so it must be set before
        // termination is requested.
        std::vector<std::string>* order = nullptr;
        int ExitInstance() override
        {
            order->push_back("ExitInstance");
            return 0;
        }
    };
    const struct {
        const char* name;
        bool made;         // the main window has a window
        bool closes;       // its 204 closes it (else its close steps were cancelled)
        bool terminates;
        std::vector<std::string> order;
    } cases[] = {
        {"window closes", true, true, true, {"204", "ExitInstance"}},
        {"close steps cancelled", true, false, false, {"204"}},
        {"never made", false, false, true, {"204", "ExitInstance"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> order;
        RecordingApp app;
        app.order = &order;
        TestWnd wnd;
        // In the "never made" case the C++ object exists without a window. It still hears the
        // close message, but there is no window left to hold up the exit.
        if (c.made) {
            ASSERT_TRUE(wnd.Create(nullptr, "main", 0, CRect(0, 100, 400, 400), nullptr, 0));
        }
        wnd.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM) {
            if (message != WM_CLOSE)
                return 0;
            order.push_back("204");
            return c.closes ? 0 : 1;  // unanswered, the default handling destroys the window
        };
        AfxSetMainWnd(&wnd);
        // The handler's reply alone does not decide this: it is 1 both for "close steps
        // cancelled", which stays, and for "never made", which exits. The difference is whether a
        // window still exists after the close message.
        EXPECT_EQ(HsAppWillTerminate(), c.terminates);
        EXPECT_EQ(order, c.order);
        AfxSetMainWnd(nullptr);
        if (wnd.m_hWnd != nullptr)
            wnd.DestroyWindow();
    }
}

TEST_F(App, MenuCommandGoesToTheFrontWindowThenTheMainWindow)
{
    struct Case {
        const char* name;
        bool withApp;
        bool withMain;
        int frontAnswer;   // the front window's answer to 202; -1: no front window
        bool frontIsMain;  // the main window itself is in front
        int mainAnswer;
        bool routed;
        // The counts show the route. When the front window declines, it has been asked once and
        // the main window, which accepts, once. A main window that declines is asked twice, and
        // being in front as well does not add a third time.
        int frontCommands;
        int mainCommands;      // 202s through MessageMap (the handler and WindowProc's retry)
    };
    const Case cases[] = {
        {"front window handles it", true, true, 1, false, 1, true, 1, 0},
        {"front window declines", true, true, 0, false, 1, true, 1, 1},
        {"no front window", true, true, -1, false, 1, true, 0, 1},
        {"main window declines: WindowProc", true, true, -1, false, 0, true, 0, 2},
        {"main window in front is asked once", true, true, -1, true, 0, true, 0, 2},
        {"no main window", true, false, -1, false, 1, false, 0, 0},
        {"no application object", false, true, -1, false, 1, false, 0, 0},
        {"no application object, front window", false, true, 1, false, 1, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CWinApp> app(c.withApp ? new CWinApp : nullptr);
        TestWnd main;
        main.answers[WM_COMMAND] = c.mainAnswer;
        ASSERT_TRUE(main.Create(nullptr, "main", 0, CRect(0, 100, 300, 300), nullptr, 0));
        if (c.withMain)
            AfxSetMainWnd(&main);
        TestWnd front;
        front.answers[WM_COMMAND] = c.frontAnswer;
        ASSERT_TRUE(front.Create(nullptr, "front", 0, CRect(0, 100, 300, 300), nullptr, 0));
        // The key window is set by hand to choose which window counts as the front one. With -1
        // and no main window in front it is null, and the command starts at the main window.
        HsLayer().keyWindow = c.frontAnswer >= 0 ? front.m_pWindow
                              : c.frontIsMain     ? main.m_pWindow
                                                  : nullptr;
        // Creating the windows sends them messages too, so the records are cleared to leave only
        // what the menu command causes.
        main.calls.clear();
        front.calls.clear();

        // The result tells that a receiver was found, not that the command was handled: it is true
        // even when the main window declines both times.
        EXPECT_EQ(HsAppMenuCommand(32771), c.routed);
        EXPECT_EQ(front.Count(WM_COMMAND), c.frontCommands);
        EXPECT_EQ(main.Count(WM_COMMAND), c.mainCommands);
        for (const auto& call : front.calls)
            EXPECT_EQ(call.wParam, 32771u);
        for (const auto& call : main.calls)
            EXPECT_EQ(call.wParam, 32771u);
        // Both pointers refer to windows that are destroyed at the end of this pass, so they are
        // cleared before the next case can look at them.
        HsLayer().keyWindow = nullptr;
        HsLayer().mainWnd = nullptr;
    }
}

TEST_F(App, PreferencesAndAboutAreIgnoredWhileADialogRuns)
{
    for (int dialogs : {0, 1}) {
        SCOPED_TRACE(dialogs);
        RecordingApp app;
        TestWnd main;
        main.answers[WM_COMMAND] = 1;
        AfxSetMainWnd(&main);
        for (int i = 0; i < dialogs; ++i)
            HsModalDialogBegin();
        HsAppPreferences();
        HsAppAbout();
        for (int i = 0; i < dialogs; ++i)
            HsModalDialogEnd();
        if (dialogs > 0) {
            EXPECT_EQ(main.Count(WM_COMMAND), 0);
            EXPECT_TRUE(app.calls.empty());
            continue;
        }
        // An ASSERT, because calls.back() below needs at least one recorded message.
        ASSERT_EQ(main.Count(WM_COMMAND), 1);
        EXPECT_EQ(main.calls.back().message, WM_COMMAND);
        EXPECT_EQ(main.calls.back().wParam, 502u);
        // About goes to the application object itself, not to a window.
        ASSERT_EQ(app.calls.size(), 1u);
        EXPECT_EQ(app.calls[0].message, WM_COMMAND);
        EXPECT_EQ(app.calls[0].wParam, 57664u);
        EXPECT_EQ(app.calls[0].lParam, 0);
    }
}

TEST_F(App, PreferencesAndAboutNeedTheirReceivers)
{
    // Without an application object a window cannot become the main window, so it hears
    // nothing of either request.
    TestWnd refused;
    refused.answers[WM_COMMAND] = 1;
    AfxSetMainWnd(&refused);
    HsAppPreferences();
    HsAppAbout();
    EXPECT_TRUE(refused.calls.empty());

    // An application object without a main window: About reaches the object, Preferences
    // has no window to go to.
    RecordingApp app;
    // The window refused earlier must not have been remembered and put in place once an
    // application object exists.
    ASSERT_EQ(AfxGetMainWnd(), nullptr);
    // Preferences does not fall back to the application object when there is no main window; the
    // request is dropped.
    HsAppPreferences();
    EXPECT_TRUE(app.calls.empty());
    EXPECT_TRUE(refused.calls.empty());
    HsAppAbout();
    ASSERT_EQ(app.calls.size(), 1u);
    EXPECT_EQ(app.calls[0].message, WM_COMMAND);
    EXPECT_EQ(app.calls[0].wParam, 57664u);
}
