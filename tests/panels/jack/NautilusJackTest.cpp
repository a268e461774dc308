// The shipped Nautilus set with the device emulated over the test command's JACK server, under
// a display: with the set opened by File > Open and its global editor shown, an edit made on the
// device, a dump it sends and an error it reports reach the set's data and the MIDI monitor; on
// a device whose global channel is not 1, an acknowledged send waits for the acknowledge alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "controls/VTControl.h"
#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "hostshim/App.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/MonitorTap.h"
#include "midi/NautilusDevice.h"
#include "panels/frame/NautilusSysEx.h"
#include "shell/MainFrame.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/support/panels/NautilusSetWalk.h"

namespace {

constexpr WORD kProgramBankIntA = 9903;
constexpr int kProgramDump = 5675;

bool MonitorHas(const std::string& line)
{
    const std::vector<std::string> lines = tvtest::MonitorLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct Seen {
    bool startReceiveEnded = false;
    bool editorShown = false;
    int setting = -1;    // control 464: the edited slot's number
    int edited = -1;     // control 455: the edited value
    bool dumpStored = false;
    bool reported = false;
    bool doneSilent = false;
    tvtest::Bytes quickAccess;  // what the hub's quick-access send put on the wire
    long long exiBank = -1;     // the bank select the hub gives an EXi program of bank 2
};

// The first parameter change among the messages the emulator received; empty when none.
tvtest::Bytes FirstParameterChange(tvtest::InstrumentEmulator& emulator)
{
    for (const tvtest::Bytes& message : emulator.Received())
        if (message.size() == 16 && message[6] == 0x43)
            return message;
    return {};
}

}  // namespace

TEST(NautilusOverJack, DeviceEditsDumpsAndErrorsReachTheSet)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvnautilus"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        VTBasics::AddMidiOutMonitor(tvtest::TakeMonitorLine);
        // The demo set the program starts with asks its instrument, which is not there: its
        // receive is cancelled as a user would, and not tried again.
        seen.startReceiveEnded = tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        TVTEdit* editor = tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal);
        seen.editorShown = editor != nullptr;
        VTControl* slot = tvtest::ControlOf(editor, 464);
        VTControl* value = tvtest::ControlOf(editor, 455);
        if (slot == nullptr || value == nullptr)
            return;
        // A foot-controller assignment edited on the device: slot 3, value 77.
        session.Emulator().Send(device->Edit({0x0F, 0x00, 0x02, 0x26, 0x03}, 77));
        tvtest::Pump([&] { return value->GetData() == 77; }, 10000);
        seen.setting = slot->GetData();
        seen.edited = value->GetData();
        // A program the device dumps on its own lands in its bank's slot.
        session.Emulator().Send(device->Dump(0, 0, 5, kProgramDump, 0x33));
        VTDataList* bank = tvtest::EntryOf(set, kProgramBankIntA);
        const auto stored = [&] {
            const BYTE* s = bank != nullptr ? bank->m_pDataFile->m_pBody + 5 * kProgramDump : nullptr;
            return s != nullptr && s[10] == 5 && s[200] == 0x33 && s[kProgramDump - 1] == 0xF7;
        };
        seen.dumpStored = tvtest::Pump(stored, 10000);
        // The done report writes nothing; a damaged-message report writes its two lines.
        session.Emulator().Send(device->Report(0));
        session.Emulator().Send(device->Report(3));
        seen.reported = tvtest::Pump([] {
            return MonitorHas("Nautilus error #3") && MonitorHas("  Nautilus reported a damaged SysX message");
        }, 10000);
        seen.doneSilent = !MonitorHas("Nautilus error #0");
        // The hub's own sends go through the instrument's macros: a quick-access slot (macro 0)
        // and the request of the program-bank formats (macro 40), which the device answers.
        VTCustomControl* hub = tvtest::HubOf(editor);
        VTCustomInterface* library = hub != nullptr ? hub->GetCustomInterface() : nullptr;
        if (library == nullptr)
            return;
        library->Fn(81, 2, -300, 0, 0);
        tvtest::Pump([&] { return !FirstParameterChange(session.Emulator()).empty(); }, 10000);
        seen.quickAccess = FirstParameterChange(session.Emulator());
        device->SetFormat(2, true);
        hub->m_access.ExecuteMacroWXYZ(40, 0, 0, 0, 0);
        tvtest::Pump([&] { return library->Fn(72, 1, 9904, 77, 0) == 77; }, 10000);
        seen.exiBank = library->Fn(72, 1, 9904, 77, 0);
        VTBasics::RemoveMidiOutMonitor(tvtest::TakeMonitorLine);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.startReceiveEnded);
    EXPECT_TRUE(seen.editorShown);
    EXPECT_EQ(seen.setting, 2);
    EXPECT_EQ(seen.edited, 77);
    EXPECT_TRUE(seen.dumpStored);
    EXPECT_TRUE(seen.reported);
    EXPECT_TRUE(seen.doneSilent);
    // Address 0F 00 02 7E 00 (user 0, parameter 2, slot 0), the value -300 in 21 bits.
    EXPECT_EQ(seen.quickAccess, (tvtest::Bytes{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x43, 0x0F, 0x00, 0x02,
                                               0x7E, 0x00, 0x7F, 0x7D, 0x54, 0xF7}));
    EXPECT_EQ(seen.exiBank, 77);
    session.Close();
}

TEST(NautilusOverJack, OnTheDevicesChannelAnAcknowledgedSendWaitsForTheAcknowledgeAlone)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvnautack"), "");
    // The device on global channel 6, acknowledging each parameter change 12 ms after it.
    constexpr int kChannel = 5;
    constexpr unsigned kTimeOut = 400;
    constexpr int kRounds = 5;
    auto device = std::make_shared<tvtest::NautilusDevice>(kChannel);
    device->reportDelayMs = 12;
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    struct {
        bool hub = false;
        int sysExChannel = -1, midiChannel = -1;
        std::vector<long> gaps;  // ms between an acknowledged change and the next, as the device saw them
        std::vector<int> channels;
    } seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTCustomControl* hub = tvtest::HubOf(tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal));
        VTCustomInterface* library = hub != nullptr ? hub->GetCustomInterface() : nullptr;
        seen.hub = library != nullptr;
        if (library == nullptr)
            return;
        // The user gives the Nautilus the device's channel through the hub, which hands it to
        // every component of the instrument (its control 209 and selector 30).
        hub->m_access.SetControlVal(209, kChannel);
        library->Fn(30, 0, 0, 0, 0);
        const Synth* synth = GetSynth(tvtest::EntryOf(set, tvtest::kNautilusGlobal)->m_pDataFile);
        seen.sysExChannel = synth->m_channel;
        seen.midiChannel = synth->m_auditionChannel;
        for (int round = 0; round < kRounds; ++round) {
            session.Emulator().ClearReceived();
            tvtest::Bytes change = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x43, 0x0F, 0x00, 0x00, 0x26,
                                    static_cast<BYTE>(round), 0x00, 0x00, 0x01, 0xF7};
            tvtest::Bytes next = change;
            next[14] = 0x02;
            nautilus::SendAcknowledged(&hub->m_access, change.data(), static_cast<unsigned>(change.size()), kTimeOut);
            hub->m_access.TransmitMidi(next.data(), static_cast<unsigned>(next.size()));
            // Both changes as the device saw them, among whatever else the hub asks meanwhile.
            std::vector<std::chrono::steady_clock::time_point> at;
            tvtest::Pump([&] {
                at.clear();
                const std::vector<tvtest::Bytes> received = session.Emulator().Received();
                const auto times = session.Emulator().ReceivedTimes();
                for (size_t i = 0; i < received.size() && i < times.size(); ++i)
                    if (received[i].size() == change.size() && received[i][6] == 0x43 && received[i][11] == round) {
                        at.push_back(times[i]);
                        seen.channels.push_back(received[i][2]);
                    }
                return at.size() == 2;
            }, 5000);
            if (at.size() == 2)
                seen.gaps.push_back(static_cast<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(at[1] - at[0]).count()));
            tvtest::Pump([] { return false; }, 60);  // the second change's acknowledge comes and goes
        }
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(seen.hub);
    // One channel for both, as the device has: the messages and the acknowledge awaited carry
    // the channel the device answers on.
    EXPECT_EQ(seen.sysExChannel, kChannel);
    EXPECT_EQ(seen.midiChannel, kChannel);
    for (int channel : seen.channels)
        EXPECT_EQ(channel, 0x30 + kChannel);
    ASSERT_EQ(seen.gaps.size(), static_cast<size_t>(kRounds));
    // Each next change waits for the acknowledge, which comes after 12 ms and a few server
    // cycles, never for the time-out; the median stands for a busy machine's slow round.
    std::vector<long> gaps = seen.gaps;
    std::sort(gaps.begin(), gaps.end());
    EXPECT_GE(gaps.front(), 12);
    EXPECT_LT(gaps[kRounds / 2], static_cast<long>(kTimeOut) / 2);
    session.Close();
}

