// The program as people start it, in its own process under the test's display with a private
// HOME: asked to end as a desktop asks (Quit's Ctrl+Q, the main window's close button, SIGTERM
// at a logout, SIGINT from Ctrl+C in a terminal) it ends within seconds, each time through the
// close steps and the exit steps of its trace, with its settings written, also while a
// question or a message box is open. A later start with the same settings hands its documents
// to the running program and ends.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TempHome.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/gui/helpers/TopWindows.h"
#include "tests/shell/helpers/ShellTestSupport.h"

extern char** environ;

namespace {

using tvtest::TopWindow;
using tvtest::SendClose;
using tvtest::WindowsOf;
using Clock = std::chrono::steady_clock;

// How long an end may take: generous, as a machine loaded many times over slows the exit steps
// as much.
constexpr auto kEndLimit = std::chrono::seconds(60);
// How long a start may take to show its window: two test runs side by side slowed a start
// past a minute.
constexpr auto kStartLimit = std::chrono::seconds(120);

enum class Ending { kCtrlQ, kCloseButton, kTerm, kInt, kTermDuringQuestion, kTermDuringMessage };

// Ctrl+Q typed on the keyboard into the window. The server has given the window the focus
// when XSync returns, so the program reads the focus's arrival before the keys.
void TypeCtrlQ(Display* display, Window window)
{
    const tvtest::GoneWindowsIgnored ignored(display);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode q = XKeysymToKeycode(display, XK_q);
    XTestFakeKeyEvent(display, control, True, 0);
    XTestFakeKeyEvent(display, q, True, 0);
    XTestFakeKeyEvent(display, q, False, 0);
    XTestFakeKeyEvent(display, control, False, 0);
    XFlush(display);
}

// The window's title as the window manager reads it (UTF-8).
std::string Utf8Title(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &left,
                           &data) != Success || data == nullptr)
        return {};
    std::string title(reinterpret_cast<char*>(data), items);
    XFree(data);
    return title;
}

// The program started with the trace on, its standard error in a file: with a private HOME of
// its own, or the given one; the arguments are its command line's.
class Program {
public:
    explicit Program(const std::vector<std::string>& arguments = {}, const std::string& home = {})
    {
        static int started = 0;
        m_home = home.empty() ? tvtest::MakeTempDir("home") : home;
        m_errors = m_home + "/stderr-" + std::to_string(++started) + ".txt";
        std::vector<std::string> variables = {
            "HOME=" + m_home, "XDG_CONFIG_HOME=" + m_home + "/.config",
            "XDG_DATA_HOME=" + m_home + "/.local/share", "XDG_CACHE_HOME=" + m_home + "/.cache",
            "TONEVAULT_DEBUG=1"};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (name != "HOME" && name.rfind("XDG_", 0) != 0 && name != "TONEVAULT_DEBUG")
                variables.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& text : variables)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, m_errors.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string program = TV_PROGRAM;
        std::vector<std::string> words = arguments;
        std::vector<char*> argv = {program.data()};
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &files, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }

    ~Program()
    {
        if (m_pid > 0 && !m_ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t Pid() const { return m_pid; }
    std::string Errors() const { return tvtest::ReadFileBytes(m_errors); }
    const std::string& Home() const { return m_home; }

    // Waits at most limit for the process to end; its exit status, or -1 while it runs.
    int WaitForEnd(Clock::duration limit)
    {
        const auto end = Clock::now() + limit;
        while (!m_ended && Clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return m_ended ? m_status : -1;
    }

private:
    std::string m_home;
    std::string m_errors;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = -1;
};

// Waits for the started program's main window, closing the questions about missing MIDI ports
// (as their close button does, which answers No); 0 when it did not come.
Window WaitForMainWindow(Display* display, Program& program)
{
    const auto end = Clock::now() + kStartLimit;
    while (Clock::now() < end && program.WaitForEnd(std::chrono::milliseconds(0)) < 0) {
        Window main = 0;
        for (const TopWindow& window : WindowsOf(display, program.Pid())) {
            if (window.dialog)
                SendClose(display, window.id);
            else if (window.title.rfind("Tonevault", 0) == 0)
                main = window.id;
        }
        if (main != 0 && program.Errors().find("InitInstance 18:") != std::string::npos)
            return main;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return 0;
}

// Waits for a dialog or message box of the program; 0 when none came in time.
Window WaitForDialog(Display* display, Program& program)
{
    const auto end = Clock::now() + kStartLimit;
    while (Clock::now() < end && program.WaitForEnd(std::chrono::milliseconds(0)) < 0) {
        for (const TopWindow& window : WindowsOf(display, program.Pid()))
            if (window.dialog)
                return window.id;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return 0;
}

// Whether the program's settings block, which its exit steps write, was written at the moment
// or after it.
bool SettingsWrittenAfter(const std::string& home, const timespec& moment)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home + "/.config", error)) {
        if (entry.path().filename() != "VT_v2.cfg")
            continue;
        struct stat info {};
        if (stat(entry.path().c_str(), &info) != 0)
            return false;
        return info.st_mtim.tv_sec > moment.tv_sec ||
               (info.st_mtim.tv_sec == moment.tv_sec && info.st_mtim.tv_nsec >= moment.tv_nsec);
    }
    return false;
}

std::vector<std::string> ExitSteps()
{
    std::vector<std::string> steps;
    for (int i = 3; i <= 8; ++i)
        steps.push_back("OnClose " + std::to_string(i));
    for (int i = 1; i <= 6; ++i)
        steps.push_back("ExitInstance " + std::to_string(i));
    return steps;
}

}  // namespace

TEST(ProgramEnd, EndsThroughTheExitStepsHoweverADesktopAsks)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no display";
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor)) << "no XTEST";

    const struct {
        const char* name;
        Ending ending;
    } cases[] = {
        {"Ctrl+Q", Ending::kCtrlQ},
        {"close button", Ending::kCloseButton},
        {"SIGTERM", Ending::kTerm},
        {"SIGINT", Ending::kInt},
        {"SIGTERM with the first start's question open", Ending::kTermDuringQuestion},
        {"SIGTERM with a message box open", Ending::kTermDuringMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        ASSERT_GT(program.Pid(), 0);
        Window main = 0;
        if (c.ending == Ending::kTermDuringQuestion) {
            ASSERT_NE(WaitForDialog(display, program), 0u) << program.Errors();
        } else {
            main = WaitForMainWindow(display, program);
            ASSERT_NE(main, 0u) << program.Errors();
        }
        if (c.ending == Ending::kTermDuringMessage) {
            // A later start hands over a file the program does not open: it says so.
            const std::string notes = program.Home() + "/Notes.txt";
            tvtest::WriteFileBytes(notes, "notes");
            Program later({notes}, program.Home());
            EXPECT_EQ(later.WaitForEnd(kEndLimit), 0) << later.Errors();
            ASSERT_NE(WaitForDialog(display, program), 0u) << program.Errors();
        }

        timespec asked{};
        clock_gettime(CLOCK_REALTIME, &asked);
        switch (c.ending) {
        case Ending::kCtrlQ:
            TypeCtrlQ(display, main);
            break;
        case Ending::kCloseButton:
            SendClose(display, main);
            break;
        case Ending::kTerm:
        case Ending::kTermDuringQuestion:
        case Ending::kTermDuringMessage:
            kill(program.Pid(), SIGTERM);
            break;
        case Ending::kInt:
            kill(program.Pid(), SIGINT);
            break;
        }
        EXPECT_EQ(program.WaitForEnd(kEndLimit), 0) << "not ended in 60 s";
        const std::string errors = program.Errors();
        std::vector<std::string> ending;
        for (const std::string& step : tvtest::TraceSteps(errors))
            if (step.rfind("OnClose", 0) == 0 || step.rfind("ExitInstance", 0) == 0)
                ending.push_back(step);
        EXPECT_EQ(ending, ExitSteps()) << errors;
        EXPECT_TRUE(SettingsWrittenAfter(program.Home(), asked));
    }
    XCloseDisplay(display);
}

TEST(ProgramStarts, ALaterStartHandsItsDocumentToTheRunningProgramAndRaisesIt)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no display";
    Program first;
    ASSERT_GT(first.Pid(), 0);
    const Window main = WaitForMainWindow(display, first);
    ASSERT_NE(main, 0u) << first.Errors();

    // A set in a folder and under a name with spaces and letters outside ASCII.
    const std::string folder = first.Home() + "/S\xC3\xA4tze 1";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string name = "Handed \xC3\xBC \xE9\x9F\xB3";
    ASSERT_TRUE(tvtest::WriteSetFile(folder, name + ".kls", {tvtest::MakeDataFile("Orvane", 8)}));
    Program second({folder + "/" + name + ".kls"}, first.Home());
    EXPECT_EQ(second.WaitForEnd(kEndLimit), 0) << second.Errors();
    // The title names the set opened.
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Utf8Title(display, main) != "Tonevault - " + name && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Utf8Title(display, main), "Tonevault - " + name);

    // A start without documents raises the running window over another one.
    const Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1280, 1024, 0, 0, 0);
    XMapRaised(display, cover);
    XSync(display, False);
    Program third({}, first.Home());
    EXPECT_EQ(third.WaitForEnd(kEndLimit), 0) << third.Errors();
    auto mainIsAbove = [&] {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        int coverAt = -1, mainAt = -1;
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == cover)
                coverAt = static_cast<int>(i);
            if (children[i] == main)
                mainAt = static_cast<int>(i);
        }
        if (children != nullptr)
            XFree(children);
        return mainAt > coverAt;
    };
    const auto raised = Clock::now() + std::chrono::seconds(10);
    while (!mainIsAbove() && Clock::now() < raised) {
        // The opened set may ask whether to send it to the instrument: No.
        for (const TopWindow& window : WindowsOf(display, first.Pid()))
            if (window.dialog)
                SendClose(display, window.id);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(mainIsAbove());
    XDestroyWindow(display, cover);

    // One program ran all along: the later starts opened no window of their own.
    EXPECT_EQ(first.WaitForEnd(std::chrono::milliseconds(0)), -1);
    EXPECT_EQ(second.Errors().find("InitInstance"), std::string::npos) << second.Errors();
    EXPECT_EQ(third.Errors().find("InitInstance"), std::string::npos) << third.Errors();
    kill(first.Pid(), SIGTERM);
    EXPECT_EQ(first.WaitForEnd(kEndLimit), 0);
    XCloseDisplay(display);
}
