#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "RunProgram.h"
#include "core/SharedDialogs.h"
#include "TempHome.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "shell/MainFrame.h"
#include "shell/VTApp.h"
#include "tests/platform/helpers/TestWnd.h"

extern char** environ;

namespace tvtest {

namespace {

// How long a quit may take: generous, as a machine loaded many times over slows the exit steps
// as much; a program that never ends is still caught.
constexpr UINT kQuitLimitMs = 60000;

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
                self.SetTimer(4, kQuitLimitMs, nullptr);
                return 1;
            }
            if (wParam == 4) {
                // Still running: whatever dialog holds it ends as at a logout, through the
                // program's own close path, so the run never blocks.
                self.KillTimer(4);
                m_quitForced = true;
                raise(SIGTERM);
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
            self.SetTimer(4, kQuitLimitMs, nullptr);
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

int ProgramRunAnswerAlert(const HsAlert& alert, void* context)
{
    // The questions about missing MIDI ports are answered No.
    if (alert.buttonCount == 2)
        return 1;
    static_cast<ProgramRun*>(context)->alerts.emplace_back(
        std::string(alert.caption != nullptr ? alert.caption : "") + " / " + (alert.text != nullptr ? alert.text : ""));
    return 0;
}

// Standard error goes on to where it went and into a file as well, through a tee of its own: a
// process that dies in the middle (an X error ends it at once) still shows its last words.
class StandardErrorCopy {
public:
    explicit StandardErrorCopy(const std::string& path)
    {
        std::fflush(stderr);
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        m_saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, ends[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&files, m_saved, STDOUT_FILENO);
        char tee[] = "tee";
        std::string target = path;
        char* argv[] = {tee, target.data(), nullptr};
        if (posix_spawnp(&m_tee, "tee", &files, nullptr, argv, environ) != 0)
            m_tee = -1;
        posix_spawn_file_actions_destroy(&files);
        close(ends[0]);
        if (m_tee > 0)
            dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
    }

    // Standard error as it was; the file holds everything once the tee has read to the end.
    ~StandardErrorCopy()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
        if (m_tee <= 0)
            return;
        // A process the program started may still hold the pipe: the tee is not waited for long.
        for (int waited = 0; waited < 5000; waited += 10) {
            if (waitpid(m_tee, nullptr, WNOHANG) == m_tee)
                return;
            usleep(10 * 1000);
        }
        kill(m_tee, SIGKILL);
        waitpid(m_tee, nullptr, 0);
    }

    StandardErrorCopy(const StandardErrorCopy&) = delete;
    StandardErrorCopy& operator=(const StandardErrorCopy&) = delete;

private:
    int m_saved = -1;
    pid_t m_tee = -1;
};

}  // namespace

ProgramRun RunProgram(const std::function<void(CMainFrame& frame)>& scenario,
                      const std::function<void(CMainFrame& frame)>& quit,
                      const std::vector<std::string>& documents)
{
    ProgramRun run;
    setenv("TONEVAULT_DEBUG", "1", 1);
    HsSetAlertHook(&ProgramRunAnswerAlert, &run);
    const std::string errors = MakeTempDir("program") + "/stderr.txt";
    {
        StandardErrorCopy copy(errors);
        ScenarioApp app(scenario, quit, run.quitForced);
        run.status = RunProgramWith(app, documents);
    }
    HsSetAlertHook(nullptr, nullptr);
    unsetenv("TONEVAULT_DEBUG");
    const std::string text = ReadFileBytes(errors);
    run.steps = TraceSteps(text);
    run.log = text;
    run.errors = text;
    // The scenario's own quit is checked by the scenario; the run's quit is expected to work.
    if (run.quitForced && !quit)
        ADD_FAILURE() << "the program did not end within " << kQuitLimitMs / 1000 << " s of the quit: ended by SIGTERM";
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
