// The program under a display: start-up and exit run their steps in order (as the debug trace
// shows them), the main window opens at its size with the shipped instrument's new set, and a
// picture of it is left for people in the test output folder; so under a home folder named with
// a space and a letter outside ASCII too; started for a document, as the desktop starts it, the
// program opens the document, whatever its name; on a first start the questions about MIDI ports
// stand alone on the screen, and the main window shows afterwards, whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/DataFile.h"
#include "core/TVTIconBar2.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditModule.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "sets/SetInstrument.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "shell/VTApp.h"
#include "templates/VTSkin.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/gui/helpers/RunProgram.h"

namespace {

std::vector<std::string> Expected()
{
    std::vector<std::string> steps;
    auto range = [&](const char* phase, int first, int last) {
        for (int i = first; i <= last; ++i)
            steps.push_back(std::string(phase) + " " + std::to_string(i));
    };
    range("InitInstance", 1, 9);
    range("OnCreate", 1, 10);
    range("InitInstance", 10, 18);
    range("OnClose", 3, 8);
    range("ExitInstance", 1, 6);
    return steps;
}

// What the main window held once it was up.
struct StartupSeen {
    std::vector<std::string> components;
    std::string title;
    bool pictureSaved = false;
    CRect frame;    // the whole window, menu bar included
    CRect client;   // the client window's area
    CRect screen;   // the screen's usable area
    // The set window: its icon bar, the instrument whose picture heads the list, and the
    // first component's editor beside the list.
    bool iconBar = false;
    std::string instrument;
    bool picture = false;
    bool editorShown = false;
    int editorLeft = -1;
};

}  // namespace

TEST(Startup, RunsItsStepsInOrderShowsTheMainWindowAtItsSizeAndExits)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    StartupSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        CString title;
        frame.GetWindowText(title);
        seen.title = static_cast<const char*>(title);
        CWnd* set = frame.m_client.SetWindow();
        auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST)) : nullptr;
        for (VTDataList* entry = list; entry != nullptr; entry = entry->m_pNext)
            if (const Synth* synth = GetSynth(entry->m_pDataFile))
                seen.components.emplace_back(synth->m_model);
        if (auto* grp = dynamic_cast<TVTGrp*>(set)) {
            seen.iconBar = grp->iconBar != nullptr && grp->iconBar->IsWindowVisible();
            if (!grp->ownedCtl->instruments.empty()) {
                seen.instrument = grp->ownedCtl->instruments.front()->name;
                seen.picture = grp->ownedCtl->instruments.front()->picture != nullptr;
            }
        }
        if (CWnd* editor = list != nullptr ? list->m_pEditorWnd : nullptr) {
            seen.editorShown = editor->IsWindowVisible() != FALSE;
            CRect placed;
            editor->GetWindowRect(&placed);
            set->ScreenToClient(&placed);
            seen.editorLeft = placed.left;
        }
        frame.GetWindowRect(&seen.frame);
        frame.m_client.GetWindowRect(&seen.client);
        seen.screen = CRect(GetSystemMetrics(20), GetSystemMetrics(21),
                            GetSystemMetrics(20) + GetSystemMetrics(12),
                            GetSystemMetrics(21) + GetSystemMetrics(0));
        const char* folder = std::getenv("TV_TEST_OUTPUT");
        const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/tonevault-main-window.png";
        seen.pictureSaved = HsSaveWindowPng(&frame, path.c_str()) != 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.steps, Expected());
    EXPECT_TRUE(run.alerts.empty()) << (run.alerts.empty() ? std::string() : run.alerts.front());
    EXPECT_EQ(seen.title, "Tonevault");
    EXPECT_EQ(seen.components, (std::vector<std::string>{"Demo Program", "Demo Bank"}));
    EXPECT_TRUE(seen.iconBar);
    EXPECT_EQ(seen.instrument, "Demo Synth");
    EXPECT_TRUE(seen.picture);
    EXPECT_TRUE(seen.editorShown) << "the Demo Program editor beside the list";
    EXPECT_EQ(seen.editorLeft, 184);
    EXPECT_TRUE(seen.pictureSaved);

    // The set area is the preferences' 960 by 700 with the three panes around it (120 and 200
    // wide, 155 high); on a screen with room for that (the test command's 1280 by 1024) the
    // window has exactly that size, and it always lies on the screen.
    ASSERT_GT(seen.screen.Width(), 0);
    const int width = 960 + 120 + 200;
    const int height = 700 + 155;
    if (seen.screen.Width() >= width && seen.screen.Height() >= height + 100) {
        EXPECT_EQ(seen.client.Width(), width);
        EXPECT_EQ(seen.client.Height(), height);
    }
    EXPECT_GE(seen.frame.left, seen.screen.left);
    EXPECT_GE(seen.frame.top, seen.screen.top);
    EXPECT_LE(seen.frame.right, seen.screen.right);
    EXPECT_LE(seen.frame.bottom, seen.screen.bottom);
}

TEST(Startup, UnderAHomeNamedWithASpaceAndAnUmlautKeepsItsSettingsAndItsSkin)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    namespace fs = std::filesystem;
    const std::string home = tvtest::TempHome() + "/a space and \xC3\xBC";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    bool skin = false;
    bool editorShown = false;
    bool pictureSaved = false;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        // The skin comes from "VTSkins.ini", copied into the home's application-support folder.
        skin = DefaultVTSkinData().fonts[0] != nullptr;
        CWnd* set = frame.m_client.SetWindow();
        auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST)) : nullptr;
        CWnd* editor = list != nullptr ? list->m_pEditorWnd : nullptr;
        editorShown = editor != nullptr && editor->IsWindowVisible();
        const char* folder = std::getenv("TV_TEST_OUTPUT");
        const std::string path = std::string(folder != nullptr ? folder : "/tmp") +
                                 "/tonevault-home-with-a-space-and-umlaut.png";
        pictureSaved = HsSaveWindowPng(&frame, path.c_str()) != 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.steps, Expected());
    EXPECT_TRUE(run.alerts.empty()) << (run.alerts.empty() ? std::string() : run.alerts.front());
    EXPECT_TRUE(skin);
    EXPECT_TRUE(editorShown);
    EXPECT_TRUE(pictureSaved);
    EXPECT_EQ(run.errors.find("failed to create file"), std::string::npos) << run.errors;
    // What the exit steps wrote, the INI files as the process's end writes them, and the
    // support files of the first start.
    ServiceProfile();
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (entry.is_regular_file())
            written.push_back(entry.path().filename().string());
    for (const char* name : {"VT.ini", "VT_v2.cfg", "VTSkins.ini", "Orvane Preferences.ini"})
        EXPECT_NE(std::find(written.begin(), written.end(), name), written.end()) << name;
}

namespace {

// What the program showed once the document was open.
struct Opened {
    std::string setName;
    std::vector<std::string> models;
    int polls = 0;
};

// Once the set window holds a set read from a file, or after 15 s, the program is asked to
// quit; false while it waits.
bool CheckForTheSet(Opened& opened)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (frame != nullptr && !frame->m_client.m_setName.IsEmpty()) {
        opened.setName = static_cast<const char*>(frame->m_client.m_setName);
        CWnd* set = frame->m_client.SetWindow();
        auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST)) : nullptr;
        for (; list != nullptr; list = list->m_pNext)
            if (const Synth* synth = GetSynth(list->m_pDataFile))
                opened.models.emplace_back(synth->m_model);
    } else if (++opened.polls < 150) {
        return false;
    }
    PostQuitMessage(0);
    return true;
}

}  // namespace

TEST(Startup, OpensTheSetFileOnItsCommandLine)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    // A folder and a name with spaces and letters outside ASCII, as a file manager hands them.
    const std::string folder = tvtest::MakeTempDir("document") + "/S\xC3\xA4tze 1";
    std::filesystem::create_directories(folder);
    std::string path = folder + "/Ge\xC3\xB6""ffnet \xE9\x9F\xB3.kls";
    std::filesystem::copy_file(std::string(TV_FIXTURE_DIR) + "/disk/set.klst", path);
    HsSetAlertHook([](const HsAlert& alert, void*) { return alert.buttonCount == 2 ? 1 : 0; },
                   nullptr);
    MacInitDlls(nullptr);
    MacInstance& instance = MacInstanceAppInitialize("Wrenbox");
    AfxSetResourceHandle(&instance);
    Opened opened;
    tvtest::TestWnd watcher;
    watcher.onMessage = [&](tvtest::TestWnd& self, UINT message, WPARAM, LPARAM) {
        if (message == WM_TIMER && CheckForTheSet(opened))
            self.KillTimer(1);
        return message == WM_TIMER ? 1 : 0;
    };
    ASSERT_TRUE(watcher.Create(nullptr, "watcher", 0, CRect(0, 0, 10, 10), nullptr, 0));
    watcher.SetTimer(1, 100, nullptr);
    {
        CVTApp app;
        app.m_hInstance = &instance;
        char name[] = "Tonevault";
        char* argv[] = {name, path.data(), nullptr};
        EXPECT_EQ(AfxMain(&app, 2, argv), 0);
    }
    HsSetAlertHook(nullptr, nullptr);
    watcher.DestroyWindow();

    EXPECT_EQ(opened.setName, "Ge\xC3\xB6""ffnet \xE9\x9F\xB3.kls");
    EXPECT_EQ(opened.models, std::vector<std::string>{"Tone 1"});
}

namespace {

// What the screen shows of the program: its top-level windows on it (the test's own aside)
// and the main window's pixels, menu bar and set pane.
struct ProgramShown {
    int windowsOnScreen = 0;
    bool mainOnScreen = false;
    int pixels = 0;
    int black = 0;
    bool menuBar = false;
    bool setPane = false;
};

ProgramShown LookAtTheProgram(const CWnd* ownWindow)
{
    ProgramShown seen;
    const HsNativeWindow* own = ownWindow != nullptr ? HsNativeOf(ownWindow->m_pWindow) : nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next)
        if (GTK_WIDGET(item->data) != (own != nullptr ? own->window : nullptr) &&
            gtk_widget_get_mapped(GTK_WIDGET(item->data)))
            ++seen.windowsOnScreen;
    g_list_free(toplevels);
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    HsNativeWindow* native = main != nullptr ? HsNativeOf(main->m_pWindow) : nullptr;
    GdkWindow* window = native != nullptr ? gtk_widget_get_window(native->content) : nullptr;
    seen.mainOnScreen =
        window != nullptr && gtk_widget_get_mapped(native->window) && gdk_window_is_viewable(window);
    if (!seen.mainOnScreen)
        return seen;
    seen.menuBar = native->menuBar != nullptr && gtk_widget_get_mapped(native->menuBar);
    CWnd* set = main->m_client.m_hWnd != nullptr ? main->m_client.SetWindow() : nullptr;
    seen.setPane = set != nullptr && set->IsWindowVisible();
    GdkPixbuf* shown = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                  gdk_window_get_height(window));
    if (shown != nullptr) {
        const int channels = gdk_pixbuf_get_n_channels(shown);
        const int stride = gdk_pixbuf_get_rowstride(shown);
        const guchar* bytes = gdk_pixbuf_get_pixels(shown);
        for (int y = 0; y < gdk_pixbuf_get_height(shown); ++y)
            for (int x = 0; x < gdk_pixbuf_get_width(shown); ++x) {
                const guchar* p = bytes + y * stride + x * channels;
                ++seen.pixels;
                seen.black += p[0] < 16 && p[1] < 16 && p[2] < 16 ? 1 : 0;
            }
        g_object_unref(shown);
    }
    return seen;
}

bool Painted(const ProgramShown& seen)
{
    return seen.mainOnScreen && seen.pixels > 0 && seen.black < seen.pixels / 20;
}

struct FirstStart {
    const CWnd* ownWindow = nullptr;
    int asked = 0;
    ProgramShown aroundTheQuestion;
};

int LookAroundTheQuestion(const HsAlert& alert, void* context)
{
    auto* start = static_cast<FirstStart*>(context);
    if (start->asked++ == 0) {
        // As the question's own loop would, the program's windows get their turn to draw first.
        HsRunMainLoopUntil([] { return false; }, 500);
        start->aroundTheQuestion = LookAtTheProgram(start->ownWindow);
    }
    // The questions about missing ports are answered No.
    return alert.buttonCount == 2 ? 1 : 0;
}

}  // namespace

// The questions come before the main window has its menu and panes: they stand alone on the
// screen, and the main window shows afterwards, whole and painted.
TEST(Startup, TheFirstStartsQuestionsStandAloneAndThenTheWholeMainWindowShows)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::TestWnd looker;
    FirstStart start;
    start.ownWindow = &looker;
    HsSetAlertHook(&LookAroundTheQuestion, &start);
    // The run ends once the main window shows whole and painted, or after a minute of a loaded
    // machine.
    ProgramShown after;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    looker.onMessage = [&](tvtest::TestWnd& self, UINT message, WPARAM, LPARAM) {
        if (message != WM_TIMER)
            return 0;
        // Set again once the look is done: a look slower than the period (a loaded machine)
        // would keep its timer always due, and the program's painting, which waits for the
        // main loop to have nothing more urgent, would never come.
        self.KillTimer(1);
        if (start.asked > 0)
            after = LookAtTheProgram(&self);
        const bool whole = Painted(after) && after.menuBar && after.setPane;
        if (!whole && std::chrono::steady_clock::now() < deadline) {
            self.SetTimer(1, 200, nullptr);
            return 1;
        }
        const char* folder = std::getenv("TV_TEST_OUTPUT");
        const std::string path =
            std::string(folder != nullptr ? folder : "/tmp") + "/first-start-main-window.png";
        if (CWnd* main = AfxGetMainWnd())
            HsSaveWindowPng(main, path.c_str());
        PostQuitMessage(0);
        return 1;
    };
    looker.Create(nullptr, "looker", 0, CRect(0, 0, 10, 10), nullptr, 0);
    looker.SetTimer(1, 200, nullptr);
    const int status = tvtest::RunProgram();
    looker.DestroyWindow();
    HsSetAlertHook(nullptr, nullptr);
    EXPECT_EQ(status, 0);
    ASSERT_GE(start.asked, 1) << "a first start asks about the MIDI ports";
    EXPECT_FALSE(start.aroundTheQuestion.mainOnScreen)
        << "an unfinished main window stood behind the question";
    EXPECT_EQ(start.aroundTheQuestion.windowsOnScreen, 0) << "the question stands alone";
    ASSERT_TRUE(after.mainOnScreen) << "the main window did not show after the questions";
    EXPECT_TRUE(after.menuBar) << "the main window shows its menu bar";
    EXPECT_TRUE(after.setPane) << "the main window shows the set";
    ASSERT_GT(after.pixels, 0);
    EXPECT_LT(after.black, after.pixels / 20) << "the main window is painted";
}
