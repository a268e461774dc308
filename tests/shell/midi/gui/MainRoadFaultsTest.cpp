// The main road's receive and save in the real program over the test command's JACK server,
// with the demo instrument emulated, under a display, while things go wrong: a reply lost, a
// reply cut short, the instrument gone in the middle of its dump, the set's folder made
// read-only. Each walk is a fresh start of the program in a child process of its own.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "TempHome.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "bank/VTBankGrid.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/MonitorTap.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/TransferStatus.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/gui/helpers/RoadStart.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"

using tvtest::Bytes;
using tvtest::DemoInstrument;

namespace {

constexpr int kWaitMs = 20000;
// A walk's time at most, inside the 180 s the test command gives each test over JACK and a
// display, so that a stuck walk is reported with its output.
constexpr int kChildMs = 170000;
// Long enough for a whole bank to arrive many times over: a receive still running then waits.
constexpr int kStallMs = 3000;
// Where a cut reply stops: inside the bank dump, far from its end.
constexpr size_t kCutAt = 500;
const Bytes kBankRequest = DemoInstrument::Message(0, 0x13);
// The set window's Send command.
using tvtest::kSetSend;

// The started program with the set's first receive done.
struct Road {
    CMainFrame* frame = nullptr;
    TVTGrp* set = nullptr;
    VTDataList* bank = nullptr;
    DemoInstrument* instrument = nullptr;
    tvtest::JackSession* session = nullptr;
    Bytes before;  // the bank as that first receive left it
    std::vector<std::string> told;  // the alerts the user is to be shown, "caption / text"
};

using tvtest::MonitorLines;
using tvtest::TakeMonitorLine;

// The failure texts among them.
std::vector<std::string> FailureLines()
{
    std::vector<std::string> failures;
    for (const std::string& line : MonitorLines())
        if (line.starts_with("ERROR!"))
            failures.push_back(line);
    return failures;
}

VTMidiInStatus* StatusOf(Road& road)
{
    VTBasics* services = road.set->services;
    return services != nullptr ? dynamic_cast<VTMidiInStatus*>(services->m_midiInStatus) : nullptr;
}

bool Receiving(Road& road) { return road.set->doc->receiveMode != 0; }

// Whether the set window offers a command.
class CommandState : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on != 0; }
    bool enabled = false;
};

bool Defined(const DataFile* file)
{
    const DFXtra* xtra = GetXtra(file);
    return xtra != nullptr && xtra->m_notDefined == 0;
}

// The bank's Receive, from its row of the set window.
void StartReceive(Road& road)
{
    road.session->Emulator().ClearReceived();
    ASSERT_TRUE(tvtest::SelectRow(road.set, tvtest::kDemoBank));
    road.set->SendMessage(WM_COMMAND, tvtest::kSetReceiveCommand, 0);
    ASSERT_TRUE(tvtest::Pump([&] { return StatusOf(road) != nullptr; }, 2000)) << "no receive status window";
}

// A button of the status window pressed as a user does; the receive ends.
bool Press(Road& road, CButton VTMidiInStatus::*button)
{
    VTMidiInStatus* status = StatusOf(road);
    if (status == nullptr)
        return false;
    gtk_button_clicked(GTK_BUTTON(HsWidgetOf((status->*button).m_hWnd)));
    return tvtest::Pump([&] { return !Receiving(road); }, kWaitMs);
}

size_t BankRequests(Road& road)
{
    size_t count = 0;
    for (const Bytes& message : road.session->Emulator().Received())
        count += message == kBankRequest ? 1 : 0;
    return count;
}

// The instrument's changed bank received whole, as a user gets it: a request or reply lost
// while the server missed a cycle leaves the receive waiting, and Cancel and Receive again
// end it.
bool ReceiveWhole(Road& road, const Bytes& bank)
{
    return tvtest::UntilCleanCycles(
        road.session->Xruns(),
        [&] {
            StartReceive(road);
            if (!tvtest::Pump([&] { return !Receiving(road); }, kWaitMs))
                Press(road, &VTMidiInStatus::m_cancel);
            return tvtest::BodyOf(road.bank->m_pDataFile) == bank;
        },
        [](bool whole) { return whole; }, [&] { road.session->Emulator().WaitIdle(5000); });
}

// Root writes into read-only folders: the process gives up that power so that the folder's
// mode binds it as it binds a user. Called while the process has one thread.
void ObeyFileModes()
{
    if (geteuid() != 0)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
}

// A fresh start of the program in a child over the emulator, the instrument's bank "Start" for
// the set's first receive and "Road" after it; the walk runs on it. The alerts the user was
// shown meanwhile must be those the walk expects.
void Walk(const char* client, const std::function<void(Road&)>& walk)
{
    const tvtest::ChildResult child = tvtest::RunInChild(
        [&] {
            ObeyFileModes();
            if (!HsInitGtk())
                ADD_FAILURE() << "no display";
            tvtest::JackSession session;
            const std::string opened = session.Open(client);
            if (!opened.empty())
                ADD_FAILURE() << opened;
            if (::testing::Test::HasFailure())
                return 1;
            auto instrument = std::make_shared<DemoInstrument>(0);
            instrument->SetMemory(tvtest::RoadMemory(*instrument, "Start"));
            tvtest::Attach(session.Emulator(), instrument);
            tvtest::ConfigureShellPaths();
            tvtest::UseEmulatorPorts(session);
            VTBasics::AddMidiOutMonitor(TakeMonitorLine);
            Road road;
            const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
                road = Road{&frame, tvtest::SetWindowOf(frame), nullptr, instrument.get(), &session, {}, {}};
                ASSERT_NE(road.set, nullptr) << "no set window";
                ASSERT_TRUE(tvtest::Pump([&] { return road.set->doc != nullptr; }, kWaitMs)) << "no set";
                // A request or reply of the new set's receive lost while the server missed a
                // cycle leaves it waiting: Cancel ends each wait, as a user's would.
                for (int cancels = 0; cancels < 4 && !tvtest::Pump([&] { return !Receiving(road); }, kWaitMs / 2);
                     ++cancels)
                    Press(road, &VTMidiInStatus::m_cancel);
                ASSERT_FALSE(Receiving(road)) << "the new set's receive did not end";
                road.bank = tvtest::EntryOf(road.set, tvtest::kDemoBank);
                ASSERT_NE(road.bank, nullptr);
                if (tvtest::BodyOf(road.bank->m_pDataFile) != instrument->Bank())
                    ReceiveWhole(road, instrument->Bank());
                road.before = tvtest::BodyOf(road.bank->m_pDataFile);
                ASSERT_EQ(road.before, instrument->Bank()) << "the first receive";
                instrument->SetMemory(tvtest::RoadMemory(*instrument, "Road"));
                walk(road);
            });
            EXPECT_EQ(run.status, 0);
            const bool missed = session.Xruns().Count() > 0;
            EXPECT_EQ(tvtest::AlertsOverCycles(run.alerts, missed), tvtest::AlertsOverCycles(road.told, missed))
                << "what the user was told";
            session.Close();
            return ::testing::Test::HasFailure() ? 1 : 0;
        },
        kChildMs);
    EXPECT_EQ(child.exitCode, 0) << child.errorOutput;
}

}  // namespace

// The instrument's reply never comes. The program asks once and waits with its status window
// open, as for a dump the user starts on the instrument; Cancel ends the wait with the bank as
// it was and still defined, Send sends it, and a second Receive brings the instrument's bank.
TEST(MainRoadFaults, LostReplyIsReceivedAgainAfterCancel)
{
    Walk("tvfaultlost", [](Road& road) {
        const Bytes bank = road.instrument->Bank();
        road.session->Emulator().DropReply(0);
        StartReceive(road);
        EXPECT_FALSE(tvtest::Pump([&] { return !Receiving(road); }, kStallMs)) << "the receive ended by itself";
        EXPECT_EQ(BankRequests(road), 1u) << "the request is sent once";
        ASSERT_TRUE(Press(road, &VTMidiInStatus::m_cancel)) << "Cancel did not end the receive";
        EXPECT_EQ(tvtest::BodyOf(road.bank->m_pDataFile), road.before) << "the bank after Cancel";
        EXPECT_TRUE(Defined(road.bank->m_pDataFile)) << "the bank after Cancel";
        EXPECT_EQ(FailureLines(), std::vector<std::string>{}) << "a user's Cancel is no failure";

        // Send sends the bank as it is; the instrument's own goes back for the next receive.
        const bool sent = tvtest::UntilCleanCycles(
            road.session->Xruns(),
            [&] {
                EXPECT_TRUE(tvtest::SelectRow(road.set, tvtest::kDemoBank));
                road.set->SendMessage(WM_COMMAND, kSetSend, 0);
                return tvtest::Pump([&] { return road.instrument->Bank() == road.before; }, kWaitMs);
            },
            [](bool whole) { return whole; }, [&] { road.session->Emulator().WaitIdle(5000); });
        EXPECT_TRUE(sent) << "Send after Cancel";
        road.instrument->SetMemory(tvtest::RoadMemory(*road.instrument, "Road"));

        EXPECT_TRUE(ReceiveWhole(road, bank)) << "the second receive";
        EXPECT_EQ(tvtest::BodyOf(road.bank->m_pDataFile), bank);
        EXPECT_TRUE(Defined(road.bank->m_pDataFile));
    });
}

// The reply stops in the middle of the bank dump. The input holds a SysEx message back until
// its F7, so the program sees nothing of it and waits with its status window open; the demo
// bank has a fixed size, so Ok (keep what came) is not offered. Cancel ends the receive with
// the bank as it was, and the next receive is not spoilt by the piece.
TEST(MainRoadFaults, CutReplyLeavesTheBankAsItWas)
{
    Walk("tvfaultcut", [](Road& road) {
        road.session->Emulator().CutReply(0, kCutAt);
        StartReceive(road);
        EXPECT_FALSE(tvtest::Pump([&] { return !Receiving(road); }, kStallMs)) << "the receive ended by itself";
        VTMidiInStatus* status = StatusOf(road);
        ASSERT_NE(status, nullptr);
        EXPECT_FALSE(status->m_ok.IsWindowVisible()) << "Ok offered for part of a fixed-size dump";
        ASSERT_TRUE(Press(road, &VTMidiInStatus::m_cancel)) << "Cancel did not end the receive";
        EXPECT_EQ(tvtest::BodyOf(road.bank->m_pDataFile), road.before) << "the bank after a cut reply";
        EXPECT_EQ(FailureLines(), std::vector<std::string>{}) << "a user's Cancel is no failure";

        const Bytes bank = road.instrument->Bank();
        EXPECT_TRUE(ReceiveWhole(road, bank)) << "the second receive";
        EXPECT_EQ(tvtest::BodyOf(road.bank->m_pDataFile), bank);
    });
}

// The instrument goes away after the bank's request, before its reply or in the middle of its
// dump: its ports leave the server. The receive ends by itself; the bank keeps its bytes, names
// and defined marks (nothing of a part is kept: the input holds a SysEx message back until its
// F7, so the program never sees the part); the user is told in a box what was asked and what
// arrived, and the MIDI monitor keeps the same.
TEST(MainRoadFaults, InstrumentGoneBeforeOrDuringItsReplyLeavesTheBankAsItWas)
{
    for (size_t keep : {size_t{0}, kCutAt}) {
        SCOPED_TRACE(keep == 0 ? "gone before the reply" : "gone in the middle of the dump");
        Walk(keep == 0 ? "tvfaultgone" : "tvfaultgonemid", [keep](Road& road) {
            VTBasics* services = road.set->services;
            const Bytes marks(road.bank->m_pDataFile->m_pBdef,
                              road.bank->m_pDataFile->m_pBdef + road.bank->m_pDataFile->m_bdefLen);
            auto names = [&] {
                std::vector<std::string> all;
                for (int p = 0; p < 16; ++p) {
                    char name[80] = {};
                    services->GetPatchName(road.bank->m_pDataFile, p, name);
                    all.emplace_back(name);
                }
                return all;
            };
            const std::vector<std::string> namesBefore = names();
            road.session->Emulator().VanishInReply(0, keep);
            StartReceive(road);
            ASSERT_TRUE(tvtest::Pump([&] { return road.session->Emulator().Gone(); }, kWaitMs)) << "the emulator stayed";
            EXPECT_TRUE(tvtest::Pump([&] { return !Receiving(road); }, kWaitMs)) << "the receive went on";
            if (Receiving(road))
                Press(road, &VTMidiInStatus::m_cancel);
            tvtest::Pump([] { return false; }, 300);
            const DataFile* file = road.bank->m_pDataFile;
            EXPECT_EQ(tvtest::BodyOf(file), road.before) << "the bank's bytes";
            EXPECT_EQ(Bytes(file->m_pBdef, file->m_pBdef + file->m_bdefLen), marks) << "the patches' defined marks";
            // Send refuses a bank flagged not defined.
            EXPECT_TRUE(Defined(file)) << "the bank is flagged not defined";
            EXPECT_EQ(names(), namesBefore) << "the bank's names";
            // Its window opens on the rows as they were (no question about missing SysEx).
            CPoint middle;
            VTGroupCustomCtl* rows = tvtest::Components(road.set);
            ASSERT_TRUE(tvtest::RowMiddle(rows, tvtest::kDemoBank, middle));
            tvtest::Click(rows, middle.x, middle.y, true);
            tvtest::Pump([&] { return dynamic_cast<TVTBankWindow*>(road.bank->m_pEditorWnd) != nullptr; }, 3000);
            auto* bankWindow = dynamic_cast<TVTBankWindow*>(road.bank->m_pEditorWnd);
            ASSERT_NE(bankWindow, nullptr) << "no bank window";
            std::vector<std::string> shown;
            for (int p = 0; p < bankWindow->grid.GetCount(); ++p) {
                char name[80] = {};
                bankWindow->doc->GetPatchName(name, p + bankWindow->doc->synth->m_indexBase);
                shown.emplace_back(name);
            }
            EXPECT_EQ(shown, namesBefore) << "the bank window's rows";
            tvtest::Pump([] { return false; }, 300);
            tvtest::SavePicture(HsNativeOf(road.frame->m_pWindow)->window,
                                keep == 0 ? "tonevault-fault-gone-bank" : "tonevault-fault-gone-mid-bank");
            road.told = {"MIDI I/O / Receiving the Orvane Demo Bank failed: the instrument did not answer.\n"
                         "Asked for 1030 bytes, received 0.\n\nThe Orvane Demo Bank is left as it was."};
            // The failure's text goes to the status window, which closes as the receive ends, and
            // stays in the MIDI monitor.
            const std::vector<std::string> lines = MonitorLines();
            const std::vector<std::string> monitored = {"ERROR! MIDI Device did not respond!",
                                                        "when receiving a Orvane Demo Bank",
                                                        "Bytes Received: 0  Bytes Sent: 5  # of Loops: 0"};
            EXPECT_NE(std::find(lines.begin(), lines.end(), "MIDI IN port(s) removed"), lines.end());
            ASSERT_GE(lines.size(), monitored.size());
            EXPECT_EQ(std::vector<std::string>(lines.end() - long(monitored.size()), lines.end()), monitored);

        });
    }
}

// The instrument switched off and on again, as a user restarts it: while it is off its ports
// are dropped and the set's Receive is off; once it is back the program's ports are open again
// by themselves, and Receive brings its bank.
TEST(MainRoadFaults, InstrumentSwitchedOffAndOnIsHeardAgain)
{
    Walk("tvfaultback", [](Road& road) {
        const auto open = [](int in, int out) {
            return tvtest::Pump([&] { return INNUMPORTS(nullptr) == in && OUTNUMPORTS(nullptr) == out; },
                                kWaitMs);
        };
        const auto receiveOn = [&] {
            CommandState state;
            LRESULT handled = 0;
            road.set->OnCmdMsg(tvtest::kSetReceiveCommand, 0, &handled, &state);
            return state.enabled;
        };
        ASSERT_TRUE(tvtest::SelectRow(road.set, tvtest::kDemoBank));
        road.session->SwitchEmulatorOff();
        ASSERT_TRUE(open(0, 0)) << "the ports of the instrument that went are still open";
        EXPECT_FALSE(receiveOn()) << "Receive offered with no port to the instrument";
        EXPECT_EQ(tvtest::BodyOf(road.bank->m_pDataFile), road.before);

        ASSERT_EQ(road.session->SwitchEmulatorOn(), "");
        // The same instrument, its memory kept (the walk owns it).
        tvtest::Attach(road.session->Emulator(),
                       std::shared_ptr<DemoInstrument>(road.instrument, [](DemoInstrument*) {}));
        ASSERT_TRUE(open(1, 1)) << "the instrument's ports were not opened again";
        EXPECT_TRUE(receiveOn());
        EXPECT_TRUE(ReceiveWhole(road, road.instrument->Bank())) << "the receive after its return";
    });
}

// The set saved into the data folder, whose folder and file are then made read-only, and the
// set changed by a receive: Save fails, the user is told, and the old file stays as it was.
TEST(MainRoadFaults, UnwritableSetFileIsKeptAndTheUserTold)
{
    Walk("tvfaultsave", [](Road& road) {
        const std::string path = tvtest::SaveSetAs(*road.frame, "Road Set.kls");
        const std::string saved = tvtest::ReadFileBytes(path);
        ASSERT_FALSE(saved.empty()) << "Save Set As wrote nothing at " << path;
        const std::string folder = path.substr(0, path.rfind('/'));
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        // Writable again however the walk ends, so that the temporary HOME can be cleared.
        const std::shared_ptr<void> writable(nullptr, [&](void*) {
            chmod(folder.c_str(), 0755);
            chmod(path.c_str(), 0644);
        });

        ASSERT_TRUE(ReceiveWhole(road, road.instrument->Bank()));
        road.frame->SendMessage(WM_COMMAND, kCmdSetSave, 0);
        tvtest::Pump([] { return false; }, 500);
        EXPECT_EQ(tvtest::ReadFileBytes(path), saved) << "the old set file";
        road.told = {"File Error / Attempting to access the file:\n    " + path +
                     "\n\nCaused the following error:\n    File creation error.\n"};
    });
}
