#include "ProgramRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "RunProgram.h"
#include "core/SharedDialogs.h"
#include "TempHome.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "shell/MainFrame.h"
#include "shell/VTApp.h"
#include "tests/platform/helpers/TestWnd.h"

namespace tvtest {

namespace {

// The application object with the scenario run a moment after start-up.
class ScenarioApp : public CVTApp {
public:
    ScenarioApp(const std::function<void(CMainFrame&)>& scenario,
                const std::function<void(CMainFrame&)>& quit, bool& quitForced)
        : m_scenario(scenario), m_quit(quit), m_quitForced(quitForced)
    {
    }

    BOOL InitInstance() override
    {
        const BOOL started = CVTApp::InitInstance();
        if (!started)
            return started;
        m_watcher.onMessage = [this](TestWnd& self, UINT message, WPARAM wParam, LPARAM) {
            if (message != WM_TIMER)
                return 0;
            if (wParam == 3) {
                self.KillTimer(3);
                if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
                    m_quit(*frame);
                self.SetTimer(4, 15000, nullptr);
                return 1;
            }
            if (wParam == 4) {
                self.KillTimer(4);
                m_quitForced = true;
                PostQuitMessage(0);
                return 1;
            }
            if (wParam == 2) {
                // A set the scenario changed is given up unsaved when the program quits.
                if (auto* question = dynamic_cast<VerifySaveDlg*>(CWnd::getLastCreatedCWnd()))
                    question->SendMessage(WM_COMMAND, VerifySaveDlg::kDiscard, 0);
                return 1;
            }
            self.KillTimer(1);
            if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
                m_scenario(*frame);
            if (m_quit) {
                self.SetTimer(3, 50, nullptr);
                return 1;
            }
            self.SetTimer(2, 200, nullptr);
            PostQuitMessage(0);
            return 1;
        };
        m_watcher.Create(nullptr, "watcher", 0, CRect(0, 0, 10, 10), nullptr, 0);
        m_watcher.SetTimer(1, 1500, nullptr);
        return started;
    }

    ~ScenarioApp() override
    {
        if (m_watcher.m_hWnd != nullptr)
            m_watcher.DestroyWindow();
    }

private:
    std::function<void(CMainFrame&)> m_scenario;
    std::function<void(CMainFrame&)> m_quit;
    bool& m_quitForced;
    TestWnd m_watcher;
};

int AnswerAlert(const HsAlert& alert, void* context)
{
    // The questions about missing MIDI ports are answered No.
    if (alert.buttonCount == 2)
        return 1;
    static_cast<ProgramRun*>(context)->alerts.emplace_back(
        std::string(alert.caption != nullptr ? alert.caption : "") + " / " + (alert.text != nullptr ? alert.text : ""));
    return 0;
}

}  // namespace

ProgramRun RunProgram(const std::function<void(CMainFrame& frame)>& scenario,
                      const std::function<void(CMainFrame& frame)>& quit)
{
    ProgramRun run;
    setenv("TONEVAULT_DEBUG", "1", 1);
    HsSetAlertHook(&AnswerAlert, &run);
    const std::string errors = MakeTempDir("program") + "/stderr.txt";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);

    {
        ScenarioApp app(scenario, quit, run.quitForced);
        run.status = RunProgramWith(app);
    }

    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    HsSetAlertHook(nullptr, nullptr);
    unsetenv("TONEVAULT_DEBUG");
    const std::string text = ReadFileBytes(errors);
    std::fputs(text.c_str(), stderr);
    run.steps = TraceSteps(text);
    return run;
}

std::vector<std::string> TraceSteps(const std::string& text)
{
    static const std::regex kStep("^Tonevault: (InitInstance|OnCreate|OnClose|ExitInstance) ([0-9]+): ");
    std::vector<std::string> steps;
    std::istringstream lines(text);
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, match, kStep))
            steps.push_back(match[1].str() + " " + match[2].str());
    return steps;
}

}  // namespace tvtest
