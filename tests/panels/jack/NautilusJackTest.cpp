// The shipped Nautilus set with the device emulated over the test command's JACK server, under
// a display: with the set opened by File > Open and its global editor shown, an edit made on the
// device, a dump it sends and an error it reports reach the set's data and the MIDI monitor.
#include <gtest/gtest.h>

#include <algorithm>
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
