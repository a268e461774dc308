// The program under a display: start-up and exit run their steps in order (as the debug trace
// shows them), the main window opens with the shipped instrument's new set, and a picture of it
// is left for people in the test output folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "gtk/private/MainQueue.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/shell/gui/helpers/RunProgram.h"

namespace {

// What the run saw: the trace steps and what the main window held once it was up.
struct Run {
    std::vector<std::string> steps;
    std::vector<std::string> components;
    std::string title;
    bool pictureSaved = false;
    tvtest::TestWnd* watcher = nullptr;
};
Run g_run;

// Takes the picture and quits, a moment after start-up so that the window has painted.
void OnWatcherTick(tvtest::TestWnd& watcher)
{
    watcher.KillTimer(1);
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (frame != nullptr) {
        CString title;
        frame->GetWindowText(title);
        g_run.title = static_cast<const char*>(title);
        CWnd* set = frame->m_client.SetWindow();
        auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST)) : nullptr;
        for (; list != nullptr; list = list->m_pNext)
            if (const Synth* synth = GetSynth(list->m_pDataFile))
                g_run.components.emplace_back(synth->m_model);
        const char* folder = std::getenv("TV_TEST_OUTPUT");
        const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/tonevault-main-window.png";
        g_run.pictureSaved = HsSaveWindowPng(frame, path.c_str()) != 0;
    }
    PostQuitMessage(0);
}

int AnswerAlert(const HsAlert& alert, void*)
{
    const std::string caption = alert.caption != nullptr ? alert.caption : "";
    const std::string text = alert.text != nullptr ? alert.text : "";
    if (caption == "Cancel") {
        g_run.steps.push_back(text);
        if (text.rfind("InitInstance 18", 0) == 0) {
            auto* watcher = new tvtest::TestWnd;
            watcher->onMessage = [](tvtest::TestWnd& self, UINT message, WPARAM, LPARAM) {
                if (message == WM_TIMER)
                    OnWatcherTick(self);
                return message == WM_TIMER ? 1 : 0;
            };
            watcher->Create(nullptr, "watcher", 0, CRect(0, 0, 10, 10), nullptr, 0);
            watcher->SetTimer(1, 1500, nullptr);
            g_run.watcher = watcher;
        }
        return 0;
    }
    // The questions about missing MIDI ports are answered No.
    return alert.buttonCount == 2 ? 1 : 0;
}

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

}  // namespace

TEST(Startup, RunsItsStepsInOrderShowsTheMainWindowAndExits)
{
    if (!HsInitGtk())
        GTEST_SKIP() << "no display";
    setenv("TONEVAULT_DEBUG", "1", 1);
    HsSetAlertHook(&AnswerAlert, nullptr);
    EXPECT_EQ(tvtest::RunProgram(), 0);
    HsSetAlertHook(nullptr, nullptr);
    unsetenv("TONEVAULT_DEBUG");

    std::vector<std::string> numbered;
    for (const std::string& step : g_run.steps)
        numbered.push_back(step.substr(0, step.find(':')));
    EXPECT_EQ(numbered, Expected());
    EXPECT_EQ(g_run.title, "Tonevault");
    EXPECT_EQ(g_run.components, (std::vector<std::string>{"Demo Program", "Demo Bank"}));
    EXPECT_TRUE(g_run.pictureSaved);
    if (g_run.watcher != nullptr) {
        g_run.watcher->DestroyWindow();
        delete g_run.watcher;
    }
}
