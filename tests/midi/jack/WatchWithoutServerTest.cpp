// The MIDI system with neither an ALSA sequencer nor a JACK server: one log line says so, the
// port watch then looks every 2 seconds without writing anything, and it finds a JACK server
// that starts later (this test's own) and the devices on it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ChildRun.h"
#include "TempHome.h"
#include "hostshim/Midi.h"
#include "hostshim/Wnd.h"
#include "midi/InAMidi.h"
#include "midi/InstrumentEmulator.h"
#include "midi/PortMap.h"
#include "midi/PortProfile.h"
#include "midi/PortWatch.h"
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

int WatchAcrossAServerStart(const std::string& server)
{
    // The machine's ALSA sequencer, where there is one, is left out by choosing JACK.
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    if (access("/dev/snd/seq", R_OK | W_OK) == 0)
        setenv("TONEVAULT_MIDI_API", "jack", 1);
    else
        unsetenv("TONEVAULT_MIDI_API");
    const std::string ini = tvtest::MakeTempDir("nomidi") + "/VT.ini";
    SetInAMidiIniPath(ini.c_str());
    SetOtAMidiIniPath(ini.c_str());
    InAMidiInitialize();
    tvtest::TestWnd frame;
    if (!frame.Create(nullptr, "frame", 0, CRect(0, 0, 100, 100), nullptr, 0))
        return kNoFrame;
    InAMidiSetFrame(&frame);
    if (midiInGetNumDevs() != 0 || midiOutGetNumDevs() != 0)
        return kDevicesWithoutServer;
    CreatePortMonitorThread();

    // Three looks of the watch with nothing there.
    PumpUntil([] { return false; }, 3 * kPortWatchPeriodMs - 500);
    if (frame.Count(kMsgMidiPortsChanged) != 0)
        return kReportedWithoutServer;

    const pid_t jackd = tvtest::StartJackServer(server);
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
    tvtest::StopJackServer(jackd);
    return outcome;
}

}  // namespace

TEST(WatchWithoutServer, SaysSoOnceThenFindsAServerThatStartsLater)
{
    const std::string server = "tv-nomidi-" + std::to_string(getpid());
    const tvtest::ChildResult child = tvtest::RunInChild([&] { return WatchAcrossAServerStart(server); });
    EXPECT_EQ(child.exitCode, kAllWell) << Describe(child.exitCode);
    // Nothing else: not libjack's complaints at each look, not a line per look.
    const std::vector<std::string> lines = child.Lines();
    ASSERT_EQ(lines.size(), 1u) << child.errorOutput;
    EXPECT_NE(lines[0].find("no MIDI system: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(server), std::string::npos) << lines[0];
}
