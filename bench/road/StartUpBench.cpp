// The program started as people start it, in a process of its own under the display with a
// private HOME and its debug trace on (TONEVAULT_DEBUG), beside a plain GTK program that shows
// one window of the program's size and idles (PlainWindow):
// - Start-up, with the demo instrument on the instrument emulator over the JACK server chosen
//   as the program's MIDI ports: from the start of the process to its trace line "ready" (the
//   set's components received, its editor and the panes drawn); the line "main window shown"
//   gives the first window, and the program's CPU time up to ready what the start costs on a
//   machine shared with other work. The first start of a HOME is reported apart.
// - Idle, without a MIDI system (the questions about missing ports closed as their close button
//   closes them), once start-up has settled: the share of a core and the wake-ups a second (the
//   context switches of all its threads) over ten seconds, and of its main thread alone; and the
//   same with the instrument on the emulator, once the MIDI monitor has shown the start's
//   traffic.
// Needs a display and the JACK server named by JACK_DEFAULT_SERVER; without them the run stops
// with an error. Where the time goes: TV_START_TIMELINE=1 prints each line of the program's
// standard error with its milliseconds since the start; TV_START_WRAPPER="strace -f -tt -o f"
// (or perf record) starts the program under a tool.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "StartedProgram.h"
#include "TempHome.h"
#include "midi/DemoInstrument.h"
#include "midi/FamilyInstruments.h"
#include "midi/JackSession.h"
#include "tests/shell/gui/helpers/TopWindows.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using roadbench::MsSince;
using roadbench::Started;

constexpr int kStartWaitMs = 60000;
using roadbench::kEndWaitMs;
// Start-up phases run on timers for some seconds after the start; idle is measured after them.
constexpr auto kSettle = std::chrono::seconds(9);
constexpr auto kIdleWindow = std::chrono::seconds(10);
constexpr const char* kWindowShown = "Tonevault: InitInstance 15: main window shown";
constexpr const char* kReady = "Tonevault: ready:";
constexpr const char* kPlainReady = "PlainWindow: ready";

// What a process has used so far, all its threads together: CPU time in seconds and context
// switches.
struct Usage {
    double cpuSeconds = 0;
    long switches = 0;
};

Usage UsageOf(pid_t pid, bool mainThreadOnly = false)
{
    Usage usage;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        if (mainThreadOnly && task.path().filename() != std::to_string(pid))
            continue;
        // The nanoseconds the thread ran, to the scheduler's clock: finer than the ticks of stat.
        std::ifstream schedstat(task.path() / "schedstat");
        long long ran = 0;
        if (schedstat >> ran)
            usage.cpuSeconds += double(ran) / 1e9;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                usage.switches += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return usage;
}

// The CPU time a process has used so far, all its threads together (also those that ended), in
// milliseconds: beside the wall time, what a start costs on a machine shared with other work.
double CpuMsOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stod(field);
    return ticks * 1000 / double(sysconf(_SC_CLK_TCK));
}

// Once the started program has settled: the share of a core and the wake-ups a second over the
// idle window, as the iteration's counters.
void MeasureIdle(benchmark::State& state, const Started& program)
{
    std::this_thread::sleep_until(program.StartTime() + kSettle);
    const Usage before = UsageOf(program.Pid());
    const Usage mainBefore = UsageOf(program.Pid(), true);
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(kIdleWindow);
    const Usage after = UsageOf(program.Pid());
    const Usage mainAfter = UsageOf(program.Pid(), true);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["cpu_percent"] = 100 * (after.cpuSeconds - before.cpuSeconds) / seconds;
    state.counters["wakeups_per_s"] = double(after.switches - before.switches) / seconds;
    // The main thread alone: with MIDI ports open, the MIDI system's threads wake at every
    // cycle of the JACK server whatever the program does.
    state.counters["main_cpu_percent"] = 100 * (mainAfter.cpuSeconds - mainBefore.cpuSeconds) / seconds;
    state.counters["main_wakeups_per_s"] = double(mainAfter.switches - mainBefore.switches) / seconds;
}

// The program's MIDI ports set to the emulator's, as a user who chose them leaves them.
void ChooseEmulatorPorts(const std::string& home, tvtest::InstrumentEmulator& emulator)
{
    // The preferences folder, where the program keeps VT.ini (XDG_CONFIG_HOME is home/.config).
    const std::string folder = home + "/.config/Tonevault/Orvane/Omnitone/v12";
    std::filesystem::create_directories(folder);
    std::ofstream ini(folder + "/VT.ini");
    ini << "[Midi In Ports]\nOpenAll=0\nPortCount=1\nPortName0=" << emulator.OutputPortName()
        << "\n[Midi Out Ports]\nOpenAll=0\nPortCount=1\nPortName0=" << emulator.InputPortName()
        << "\n";
}

std::vector<std::string> ProgramSettings(const char* jackServer)
{
    return {"TONEVAULT_DEBUG=1", "TONEVAULT_MIDI_API=jack",
            std::string("JACK_DEFAULT_SERVER=") + jackServer};
}

// The demo instrument on the emulator over the JACK server, and a new home whose INI chooses
// its ports; an empty home (the error told to the state) without a JACK server.
std::string WithTheInstrument(benchmark::State& state, tvtest::JackSession& session,
                              const char* name)
{
    if (const std::string why = session.Open(name); !why.empty()) {
        state.SkipWithError(("needs a JACK server: " + why).c_str());
        return {};
    }
    tvtest::Attach(session.Emulator(), std::make_shared<tvtest::DemoInstrument>(0));
    const std::string home = tvtest::MakeTempDir(name);
    ChooseEmulatorPorts(home, session.Emulator());
    return home;
}

void StartTheProgramWithItsInstrument(benchmark::State& state)
{
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    tvtest::JackSession session;
    const std::string home = WithTheInstrument(state, session, "tvbench-start");
    if (home.empty())
        return;
    Display* display = XOpenDisplay(nullptr);
    std::string stoodAt;
    const auto startOnce = [&](double* shown, double* cpu) {
        Started program(TV_PROGRAM, home, ProgramSettings(server));
        *shown = program.WaitForLine(kWindowShown, kStartWaitMs);
        const double ready = *shown < 0 ? -1 : program.WaitForLine(kReady, kStartWaitMs);
        *cpu = CpuMsOf(program.Pid());
        if (ready < 0) {
            // Said with the error: a start that asks something, or waits on the instrument.
            stoodAt = "; last line \"" + program.LastLine() + "\"";
            if (display != nullptr)
                for (const tvtest::TopWindow& window : tvtest::WindowsOf(display, program.Pid()))
                    if (window.dialog)
                        stoodAt += ", dialog \"" + window.title + "\" open";
        }
        program.End();
        session.Emulator().WaitIdle(kEndWaitMs);
        return ready;
    };
    double shown = 0;
    double cpu = 0;
    const double first = startOnce(&shown, &cpu);
    if (first < 0) {
        state.SkipWithError(("the program did not start and say it was ready (needs a display)" + stoodAt).c_str());
        session.Close();
        if (display != nullptr)
            XCloseDisplay(display);
        return;
    }
    double shownSum = 0, readySum = 0, cpuSum = 0;
    for (auto _ : state) {
        const double ready = startOnce(&shown, &cpu);
        if (ready < 0) {
            state.SkipWithError(("the program did not start and say it was ready" + stoodAt).c_str());
            break;
        }
        state.SetIterationTime(ready / 1000);
        shownSum += shown;
        readySum += ready;
        cpuSum += cpu;
    }
    const double runs = double(std::max<int64_t>(1, state.iterations()));
    state.counters["first_start_ms"] = first;
    state.counters["window_ms"] = shownSum / runs;
    state.counters["ready_ms"] = readySum / runs;
    state.counters["cpu_to_ready_ms"] = cpuSum / runs;
    session.Close();
    if (display != nullptr)
        XCloseDisplay(display);
}

void StartThePlainWindow(benchmark::State& state)
{
    const std::string home = tvtest::MakeTempDir("plain");
    for (auto _ : state) {
        Started program(TV_PLAIN_WINDOW, home, {});
        const double ready = program.WaitForLine(kPlainReady, kStartWaitMs);
        if (ready < 0) {
            state.SkipWithError("the plain window did not show (needs a display)");
            break;
        }
        state.SetIterationTime(ready / 1000);
    }
}

void IdleWithTheDemoSetAndNoMidi(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        state.SkipWithError("needs a display: DISPLAY names no X server that answers");
        return;
    }
    const std::string home = tvtest::MakeTempDir("idle");
    for (auto _ : state) {
        // A server name nobody runs: no MIDI system at all.
        Started program(TV_PROGRAM, home, ProgramSettings("tvbench-no-such-server"));
        const auto closeQuestions = [&] {
            for (const tvtest::TopWindow& window : tvtest::WindowsOf(display, program.Pid()))
                if (window.dialog)
                    tvtest::SendClose(display, window.id);
        };
        if (program.WaitForLine(kReady, kStartWaitMs, closeQuestions) < 0) {
            state.SkipWithError("the program did not start and say it was ready");
            break;
        }
        MeasureIdle(state, program);
    }
    XCloseDisplay(display);
}

// Idle once the MIDI monitor (shown at start) has shown traffic: the start with the demo
// instrument on the emulator receives the set's components, whose messages the monitor lists.
void IdleWithTheMonitorAfterTraffic(benchmark::State& state)
{
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    tvtest::JackSession session;
    const std::string home = WithTheInstrument(state, session, "tvbench-idle");
    if (home.empty())
        return;
    for (auto _ : state) {
        Started program(TV_PROGRAM, home, ProgramSettings(server));
        if (program.WaitForLine(kReady, kStartWaitMs) < 0) {
            state.SkipWithError(("the program did not start and say it was ready; last line \"" +
                                 program.LastLine() + "\"").c_str());
            break;
        }
        if (session.Emulator().Received().empty()) {
            state.SkipWithError("the start sent the instrument nothing: no traffic to show");
            break;
        }
        MeasureIdle(state, program);
    }
    session.Close();
}

void IdleThePlainWindow(benchmark::State& state)
{
    const std::string home = tvtest::MakeTempDir("plain-idle");
    for (auto _ : state) {
        Started program(TV_PLAIN_WINDOW, home, {});
        if (program.WaitForLine(kPlainReady, kStartWaitMs) < 0) {
            state.SkipWithError("the plain window did not show (needs a display)");
            break;
        }
        MeasureIdle(state, program);
    }
}

}  // namespace

BENCHMARK(StartTheProgramWithItsInstrument)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartThePlainWindow)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IdleWithTheDemoSetAndNoMidi)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(IdleWithTheMonitorAfterTraffic)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(IdleThePlainWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
