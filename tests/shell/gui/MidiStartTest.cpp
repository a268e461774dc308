// The program's start as it concerns MIDI and standard error, each run in a child process of
// its own: with neither an ALSA sequencer nor a JACK server one line says so and nothing more
// comes while the port watch looks, and the MIDI port dialogs still open and close, showing no
// device; with the test command's JACK server the MIDI system writes nothing at all, and without
// a session bus nothing else does either.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "midi/PortDialogs.h"
#include "midi/PortWatch.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/shell/gui/helpers/RunProgram.h"

namespace {

// What the child found, as its exit code.
enum Outcome { kAllWell = 0, kNoDisplay, kStartFailed, kDialogNotUsable };

const char* Describe(int outcome)
{
    switch (outcome) {
    case kAllWell: return "";
    case kNoDisplay: return "no display";
    case kStartFailed: return "the program's start failed";
    case kDialogNotUsable: return "a MIDI port dialog did not open, list nothing and close with OK";
    default: return "the child ended abnormally";
    }
}

// The questions about missing MIDI ports are answered No; other boxes are acknowledged.
int AnswerAlert(const HsAlert& alert, void*)
{
    return alert.buttonCount == 2 ? 1 : 0;
}

// Opens the port dialog over the main window and presses OK; whether it listed no device and
// ended with OK.
bool DialogListsNothingAndCloses(bool input)
{
    int rows = -1;
    tvtest::DialogAnswer answer(input ? VTMidiPortsDlg::kInTemplate : VTMidiPortsDlg::kOutTemplate,
                                [&](CDialog& dialog) {
                                    rows = static_cast<VTMidiPortsDlg&>(dialog).m_list.GetCount();
                                    dialog.SendMessage(WM_COMMAND, IDOK, 0);
                                });
    const int result = input ? MidiInPorts(AfxGetMainWnd()) : MidiOutPorts(AfxGetMainWnd());
    return answer.Answered() && rows == 0 && result == IDOK;
}

// Starts the program, lets it run for runMs (then, with dialogs, opens both port dialogs) and
// ends it.
int RunTheProgram(int runMs, bool dialogs)
{
    if (!HsInitGtk())
        return kNoDisplay;
    HsSetAlertHook(&AnswerAlert, nullptr);
    int outcome = kAllWell;
    tvtest::TestWnd ender;
    ender.onMessage = [&](tvtest::TestWnd& self, UINT message, WPARAM, LPARAM) {
        if (message != WM_TIMER)
            return 0;
        self.KillTimer(1);
        if (dialogs && !(DialogListsNothingAndCloses(true) && DialogListsNothingAndCloses(false)))
            outcome = kDialogNotUsable;
        PostQuitMessage(0);
        return 1;
    };
    ender.Create(nullptr, "ender", 0, CRect(0, 0, 10, 10), nullptr, 0);
    ender.SetTimer(1, UINT(runMs), nullptr);
    if (tvtest::RunProgram() != 0 && outcome == kAllWell)
        outcome = kStartFailed;
    ender.DestroyWindow();
    return outcome;
}

// Lines about MIDI, its drivers, or from libjack itself.
std::vector<std::string> MidiLines(const tvtest::ChildResult& child)
{
    static const std::regex midi("MIDI|JACK|[Jj]ack|ALSA|RtMidi|Cannot connect");
    std::vector<std::string> lines;
    for (const std::string& line : child.Lines())
        if (std::regex_search(line, midi))
            lines.push_back(line);
    return lines;
}

}  // namespace

TEST(MidiStart, WithoutAnyMidiSystemSaysSoOnceAndThePortDialogsShowNoDevice)
{
    const std::string server = "tv-none-" + std::to_string(getpid());
    const tvtest::ChildResult child = tvtest::RunInChild([&] {
        // The machine's ALSA sequencer, where there is one, is left out by choosing JACK.
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        if (access("/dev/snd/seq", R_OK | W_OK) == 0)
            setenv("TONEVAULT_MIDI_API", "jack", 1);
        else
            unsetenv("TONEVAULT_MIDI_API");
        // Long enough for the port watch to look three times.
        return RunTheProgram(3 * kPortWatchPeriodMs, true);
    });
    EXPECT_EQ(child.exitCode, kAllWell) << Describe(child.exitCode);
    const std::vector<std::string> lines = MidiLines(child);
    ASSERT_EQ(lines.size(), 1u) << child.errorOutput;
    EXPECT_NE(lines[0].find("no MIDI system: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(server), std::string::npos) << lines[0];
}

TEST(MidiStart, WithTheJackServerTheMidiSystemIsQuiet)
{
    ASSERT_NE(std::getenv("JACK_DEFAULT_SERVER"), nullptr) << "the test command's JACK server";
    const tvtest::ChildResult child = tvtest::RunInChild([] {
        setenv("TONEVAULT_MIDI_API", "jack", 1);
        return RunTheProgram(2500, false);
    });
    EXPECT_EQ(child.exitCode, kAllWell) << Describe(child.exitCode);
    EXPECT_EQ(MidiLines(child), std::vector<std::string>{}) << child.errorOutput;
}

// A machine without a session bus, as under a plain X server: the program starts, runs and
// quits without a line on standard error.
TEST(QuietStart, WithoutASessionBusNothingReachesStandardErrorFromStartToQuit)
{
    ASSERT_NE(std::getenv("JACK_DEFAULT_SERVER"), nullptr) << "the test command's JACK server";
    const std::string runtime = tvtest::MakeTempDir("runtime");
    const tvtest::ChildResult child = tvtest::RunInChild([&] {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("TONEVAULT_DEBUG");
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("TONEVAULT_MIDI_API", "jack", 1);
        return RunTheProgram(2500, false);
    });
    EXPECT_EQ(child.exitCode, kAllWell) << Describe(child.exitCode);
    EXPECT_EQ(child.errorOutput, "");
}
