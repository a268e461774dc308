// The MIDI system and a JACK server that comes and goes, in child processes with standard
// error of their own. With neither an ALSA sequencer nor a server one line says so, the port
// watch then looks every 2 seconds without writing anything, and it finds a server that starts
// later (this test's own) and the devices on it. A server that stops takes its devices' ports
// with it: the watch reports it, the rescan drops them, one line says so, and the server is
// found again when it runs. Ports chosen by name that a restart of the server took are opened
// again by the rescans that follow the watch's reports, and answer.
#include <gtest/gtest.h>

#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "ChildRun.h"
#include "TempHome.h"
#include "core/VTBasics.h"
#include "hostshim/Midi.h"
#include "hostshim/Wnd.h"
#include "midi/InAMidi.h"
#include "midi/InstrumentEmulator.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "midi/PortProfile.h"
#include "midi/PortWatch.h"
#include "tests/midi/jack/helpers/TransportPorts.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the child found, as its exit code.
enum Outcome {
    kAllWell = 0,
    kNoFrame,
    kDevicesWithoutServer,
    kReportedWithoutServer,
    kServerNotFound,
    kEmulatorNotOpened,
    kDeviceNotReported,
    kDeviceNotListed,
    kServerDidNotStart,
    kPortsNotOpened,
    kStopNotReported,
    kPortsNotDropped,
    kServerNotFoundAgain,
    kRestartNotReported,
    kPortsNotReopened,
    kNoAnswerAfterRestart,
};

const char* Describe(int outcome)
{
    switch (outcome) {
    case kAllWell: return "";
    case kNoFrame: return "no frame for the watch's reports";
    case kDevicesWithoutServer: return "devices were listed without a MIDI system";
    case kReportedWithoutServer: return "the watch reported a change without a MIDI system";
    case kServerNotFound: return "the JACK server that started was not found";
    case kEmulatorNotOpened: return "the emulator did not open its ports on the new server";
    case kDeviceNotReported: return "the emulator's ports were not reported";
    case kDeviceNotListed: return "the emulator's ports are not among the devices";
    case kServerDidNotStart: return "the test's JACK server did not start";
    case kPortsNotOpened: return "the emulator's ports were not opened";
    case kStopNotReported: return "the watch did not report the server's stop";
    case kPortsNotDropped: return "the rescan did not drop the ports of the stopped server";
    case kServerNotFoundAgain: return "the server was not found again when it ran";
    case kRestartNotReported: return "the watch did not report the restart";
    case kPortsNotReopened: return "the chosen ports were not opened again after the restart";
    case kNoAnswerAfterRestart: return "no answer came through the reopened ports";
    default: return "the child ended abnormally";
    }
}

// Runs the main thread's posted messages until done() or ms pass; whether done() became true.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        PeekMessage(nullptr, nullptr, 0, 0, 0);
        usleep(20 * 1000);
    }
    return true;
}

// The input layer with its profile in a folder of its own, reporting to the frame.
bool StartInputLayer(tvtest::TestWnd& frame)
{
    const std::string ini = tvtest::MakeTempDir("serverlife") + "/VT.ini";
    SetInAMidiIniPath(ini.c_str());
    SetOtAMidiIniPath(ini.c_str());
    InAMidiInitialize();
    if (!frame.Create(nullptr, "frame", 0, CRect(0, 0, 100, 100), nullptr, 0))
        return false;
    InAMidiSetFrame(&frame);
    return true;
}

void Quiet(const char*) {}

// What the child wrote but for libjack's store of port data, which tells on its own when another
// JACK server of the machine removed the store's files while it opened them.
std::vector<std::string> ChildLines(const tvtest::ChildResult& child)
{
    std::vector<std::string> lines = child.Lines();
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("/dev/shm/jack_db"); });
    return lines;
}

// Waits until the server answers a client of the test's own, without libjack's messages.
bool WaitForServer(int ms)
{
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (jack_client_t* probe = jack_client_open("tvprobe", JackNoStartServer, nullptr)) {
            jack_client_close(probe);
            return true;
        }
        usleep(100 * 1000);
    }
    return false;
}

// Waits until the server answers a client of another process (jack_wait), so that this
// process makes no connection of its own.
bool ServerAnswersElsewhere(int ms)
{
    const std::string command =
        "jack_wait -w -t " + std::to_string((ms + 999) / 1000) + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

int WatchAcrossAServerStart(const std::string& server)
{
    // The machine's ALSA sequencer, where there is one, is left out by choosing JACK.
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    if (access("/dev/snd/seq", R_OK | W_OK) == 0)
        setenv("TONEVAULT_MIDI_API", "jack", 1);
    else
        unsetenv("TONEVAULT_MIDI_API");
    tvtest::TestWnd frame;
    if (!StartInputLayer(frame))
        return kNoFrame;
    if (midiInGetNumDevs() != 0 || midiOutGetNumDevs() != 0)
        return kDevicesWithoutServer;
    CreatePortMonitorThread();

    // Three looks of the watch with nothing there.
    PumpUntil([] { return false; }, 3 * kPortWatchPeriodMs - 500);
    if (frame.Count(kMsgMidiPortsChanged) != 0)
        return kReportedWithoutServer;

    tvtest::JackServerProcess jackd(server);
    int outcome = kAllWell;
    auto emulator = std::make_unique<tvtest::InstrumentEmulator>("tvlate" + std::to_string(getpid()));
    // The server takes a moment to start; the watch's next look finds it.
    if (!PumpUntil([] { return HsMidiReportsPortChanges(); }, 10000))
        outcome = kServerNotFound;
    else if (!emulator->Open())
        outcome = kEmulatorNotOpened;
    else if (!PumpUntil([&] { return frame.Count(kMsgMidiPortsChanged) > 0; }, 3000))
        outcome = kDeviceNotReported;
    else if (!std::ranges::count(MidiDeviceNames(true), emulator->OutputPortName()))
        outcome = kDeviceNotListed;

    emulator.reset();
    DestroyPortMonitorThread();
    InAMidiClearFrame(&frame);
    frame.DestroyWindow();
    destroyCoreMIDI();
    return outcome;
}

int WatchAcrossAServerStop(const std::string& server)
{
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("TONEVAULT_MIDI_API", "jack", 1);
    tvtest::JackServerProcess jackd(server);
    if (!WaitForServer(60000))
        return kServerDidNotStart;
    // Its clients die with the server, in a process of their own as a device's are.
    tvtest::EmulatorProcess emulator;
    tvtest::TestWnd frame;
    if (!emulator.Start(TV_EMULATOR, "tvgone" + std::to_string(getpid())))
        return kEmulatorNotOpened;
    if (!StartInputLayer(frame))
        return kNoFrame;
    if (MidiPortInOpenPortsFromMap(0, false) < 1 || MidiPortOutOpenPortsFromMap(0, false) < 1)
        return kPortsNotOpened;
    CreatePortMonitorThread();

    int outcome = kAllWell;
    jackd.Stop();
    if (!PumpUntil([&] { return frame.Count(kMsgMidiPortsChanged) > 0; }, 5000))
        outcome = kStopNotReported;
    else if (!(MidiInPortsChanged() & kRescanRemoved) || !(MidiOutPortsChanged() & kRescanRemoved) ||
             INNUMPORTS(nullptr) != 0 || OUTNUMPORTS(nullptr) != 0)
        outcome = kPortsNotDropped;
    else if (HsMidiReportsPortChanges())
        outcome = kStopNotReported;
    if (outcome == kAllWell) {
        jackd.Start(server);
        if (!PumpUntil([] { return HsMidiReportsPortChanges(); }, 10000))
            outcome = kServerNotFoundAgain;
    }

    DestroyPortMonitorThread();
    InAMidiClearFrame(&frame);
    frame.DestroyWindow();
    destroyCoreMIDI();
    return outcome;
}

int ReopenAcrossAServerRestart(const std::string& server)
{
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("TONEVAULT_MIDI_API", "jack", 1);
    tvtest::JackServerProcess jackd(server);
    if (!WaitForServer(60000))
        return kServerDidNotStart;
    const std::string name = "tvback" + std::to_string(getpid());
    // Its clients die with the server, in a process of their own as a device's are.
    tvtest::EmulatorProcess before;
    tvtest::TestWnd frame;
    if (!before.Start(TV_EMULATOR, name))
        return kEmulatorNotOpened;
    if (!StartInputLayer(frame))
        return kNoFrame;
    const std::vector<std::string> in = {before.OutputPortName()};
    const std::vector<std::string> out = {before.InputPortName()};
    PortInMap = PortMap{false, in};
    PortOutMap = PortMap{false, out};
    if (MidiPortInOpenPortsFromMap(0, false) != 1 || MidiPortOutOpenPortsFromMap(0, false) != 1)
        return kPortsNotOpened;
    CreatePortMonitorThread();

    // Stopped and started again at once, the instrument with it: the same names come back.
    // Nothing of this process connects before the program has: libjack's first connection after
    // a stop cleans up the process's dead clients, which the program lets finish first.
    jackd.Stop();
    before.Stop();
    jackd.Start(server);
    int outcome = kAllWell;
    tvtest::EmulatorProcess after;
    if (!ServerAnswersElsewhere(60000))
        outcome = kServerNotFoundAgain;
    else if (!after.Start(TV_EMULATOR, name))
        outcome = kEmulatorNotOpened;
    // Each report of the watch is followed by the rescans, as in the program.
    int handled = 0;
    const auto reopened = [&] {
        if (frame.Count(kMsgMidiPortsChanged) > handled) {
            handled = frame.Count(kMsgMidiPortsChanged);
            MidiInPortsChanged();
            MidiOutPortsChanged();
        }
        return tvtest::OpenPortNames(true) == in && tvtest::OpenPortNames(false) == out &&
               !HsMidiConnectionsLost();
    };
    if (outcome == kAllWell && !PumpUntil(reopened, 15000))
        outcome = handled == 0 ? kRestartNotReported : kPortsNotReopened;
    // Around a cycle the loaded server missed, the answer may be lost on its way.
    tvtest::JackXrunWatch xruns;
    if (outcome == kAllWell && !xruns.Open("tvxruns" + std::to_string(getpid())))
        outcome = kEmulatorNotOpened;
    if (outcome == kAllWell) {
        const std::vector<BYTE> inquiry = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
        std::vector<BYTE> reply(64);
        VTBasics basics;
        const int got = tvtest::UntilCleanCycles(xruns, [&] {
            basics.SetDeferredRequest(inquiry.data(), unsigned(inquiry.size()), 0);
            return basics.GetDataVector(reply.data(), unsigned(reply.size()), 0);
        }, [](int n) { return n > 0; }, [] { usleep(300 * 1000); });
        if (got <= 0 || reply[4] != 0x02)
            outcome = kNoAnswerAfterRestart;
    }

    DestroyPortMonitorThread();
    InAMidiClearFrame(&frame);
    frame.DestroyWindow();
    destroyCoreMIDI();
    return outcome;
}

}  // namespace

TEST(JackServerLife, ChosenPortsComeBackByThemselvesAfterTheServerRestarts)
{
    const std::string server = "tv-back-" + std::to_string(getpid());
    const tvtest::ChildResult child =
        tvtest::RunInChild([&] { return ReopenAcrossAServerRestart(server); });
    EXPECT_EQ(child.exitCode, kAllWell) << Describe(child.exitCode) << "\n" << child.errorOutput;
}

TEST(JackServerLife, AServerThatStopsTakesItsPortsAndIsFoundAgain)
{
    const std::string server = "tv-gone-" + std::to_string(getpid());
    const tvtest::ChildResult child = tvtest::RunInChild([&] { return WatchAcrossAServerStop(server); });
    EXPECT_EQ(child.exitCode, kAllWell) << Describe(child.exitCode);
    const std::vector<std::string> lines = ChildLines(child);
    ASSERT_EQ(lines.size(), 1u) << child.errorOutput;
    EXPECT_NE(lines[0].find("has stopped"), std::string::npos) << lines[0];
}

TEST(JackServerLife, WithoutAnyMidiSystemSaysSoOnceThenFindsAServerThatStartsLater)
{
    const std::string server = "tv-nomidi-" + std::to_string(getpid());
    const tvtest::ChildResult child = tvtest::RunInChild([&] { return WatchAcrossAServerStart(server); });
    EXPECT_EQ(child.exitCode, kAllWell) << Describe(child.exitCode);
    // Nothing else: not libjack's complaints at each look, not a line per look.
    const std::vector<std::string> lines = ChildLines(child);
    ASSERT_EQ(lines.size(), 1u) << child.errorOutput;
    EXPECT_NE(lines[0].find("no MIDI system: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(server), std::string::npos) << lines[0];
}
