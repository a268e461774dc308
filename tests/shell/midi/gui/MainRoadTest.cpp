// The main road as a musician walks it, in the real program over the test command's JACK
// server with the demo instrument emulated, under a display: receive the bank with the set's
// Receive command, see it, double-click a patch into the editor, keep the set and quit with
// Ctrl+Q, start again, send program and bank back and keep the program in the collection. The
// first start runs in a child process of its own, so the second is a fresh start of the program
// as a user's is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "TempHome.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "bank/VTBankGrid.h"
#include "collection/DBaseModule.h"
#include "collection/VTDBaseDoc.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/TransferStatus.h"
#include "sets/SetInstrument.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/gui/helpers/RoadStart.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"

using tvtest::Bytes;
using tvtest::DemoInstrument;

namespace {

// A receive of the bank takes about a second; one with nothing arriving this long is stuck.
constexpr int kReceiveTryMs = 10000;
constexpr size_t kDumpHead = 4;  // F0 7D device command
// The patch double-clicked in the bank.
constexpr int kChosenPatch = 5;
using tvtest::kSetSend;

GtkWidget* WidgetOf(CWnd* window) { return window != nullptr ? HsWidgetOf(window->m_hWnd) : nullptr; }

// Ctrl+Q pressed on the main window.
void PressControlQ(CMainFrame& frame)
{
    GtkWidget* window = HsNativeOf(frame.m_pWindow)->window;
    tvtest::Key(window, GDK_KEY_PRESS, GDK_KEY_q, GDK_CONTROL_MASK);
    tvtest::Key(window, GDK_KEY_RELEASE, GDK_KEY_q, GDK_CONTROL_MASK);
}

void SaveScreen(CMainFrame& frame, const char* name)
{
    tvtest::Pump([] { return false; }, 300);
    tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, name);
}

// Every control of the editor bound by a plain offset into the dump shows the dump's byte there.
std::vector<std::string> ControlsAgainstBytes(TVTEdit& editor, const BYTE* dump, size_t size, int* compared)
{
    std::vector<std::string> wrong;
    *compared = 0;
    VTControlArray* controls = editor.m_pControls;
    for (int i = 0; controls != nullptr && i < controls->GetSize(); ++i) {
        VTControl* control = controls->GetAt(i);
        for (int b = 0; control != nullptr && b < control->GetNumCommon(); ++b) {
            VTCommon* block = control->GetCommon(b);
            if (block == nullptr || block->m_useRetrieveMacro != 0 || block->m_bitMask != 0 ||
                block->m_convert != 0 || block->m_pMap != nullptr || block->m_retrieveOffset < 20 ||
                block->m_retrieveOffset >= size - 2)
                continue;
            const int shown = block->m_pCallback->GetData(block);
            ++*compared;
            if (shown != dump[block->m_retrieveOffset])
                wrong.push_back(std::string(control->m_name) + " shows " + std::to_string(shown) + " for byte " +
                                std::to_string(dump[block->m_retrieveOffset]));
        }
    }
    return wrong;
}

// Where two byte strings first differ, for a failure's text.
std::string Difference(const Bytes& a, const Bytes& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return {};
    char text[96];
    std::snprintf(text, sizeof text, " (sizes %zu and %zu, first difference at byte %zu: %d and %d)", a.size(), b.size(), i,
                  i < a.size() ? a[i] : -1, i < b.size() ? b[i] : -1);
    return text;
}

// The first bytes of each message, for a failure's text.
std::string Heads(const std::vector<Bytes>& messages)
{
    std::string text;
    for (const Bytes& message : messages) {
        char part[32];
        std::snprintf(part, sizeof part, "[%zu:", message.size());
        text += part;
        for (size_t i = 0; i < message.size() && i < 4; ++i) {
            std::snprintf(part, sizeof part, " %02X", message[i]);
            text += part;
        }
        text += "]";
    }
    return text;
}

using tvtest::kKnobByte;
using tvtest::kKnobLeft;
using tvtest::kKnobParameter;
using tvtest::kKnobSize;
using tvtest::kKnobTop;
constexpr size_t kChecksumByte = 68;
// How long the collection pane may take to show, store or read its file again.
constexpr int kPaneWaitMs = 20000;
constexpr double kWireMsPerByte = 1000.0 / 3125;

// The patch name the editor's document answers (record 31), as the set and other windows ask it.
std::string ProgramNameOfEditor(TVTEdit& editor)
{
    char name[256] = {};
    Message record{};
    record.m_code = 31;
    record.m_args[0] = reinterpret_cast<void*>(static_cast<intptr_t>(tvtest::kDemoProgram));
    record.m_args[1] = name;
    if (editor.m_pDoc == nullptr)
        return {};
    editor.m_pDoc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
    return name;
}

// Presses on the knob, drags round it clockwise and lets go, with pointer events as the window
// system gives them, one after another as fast as they come. The instrument gets the knob's
// parameter change for every value the knob took, once each and in order (the press sends the
// value it set, a click always sends); nothing else; and never faster than the wire.
struct Turn {
    std::vector<Bytes> sent;      // the messages of the values the knob took, in order
    std::vector<Bytes> received;  // the SysEx the instrument received meanwhile
    std::vector<std::chrono::steady_clock::time_point> times;
    int value = -1;               // the knob's last value
};

Turn TurnOnce(TVTEdit& editor, tvtest::InstrumentEmulator& emulator, GdkWindow* window)
{
    Turn turn;
    BYTE* patch = editor.m_pExtras->m_pPatch;
    emulator.ClearReceived();
    const double cx = kKnobLeft + kKnobSize / 2 - editor.m_scrollX;
    const double cy = kKnobTop + kKnobSize / 2 - editor.m_scrollY;
    auto at = [&](int degrees, double* x, double* y) {
        *x = cx + 18 * std::cos(degrees * M_PI / 180);
        *y = cy - 18 * std::sin(degrees * M_PI / 180);
    };
    guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    std::vector<int> values;
    double x = 0;
    double y = 0;
    at(200, &x, &y);
    tvtest::Button(window, GDK_BUTTON_PRESS, x, y, time);
    int value = patch[kKnobByte];
    values.push_back(value);
    for (int degrees = 197; degrees >= 95; degrees -= 3) {
        at(degrees, &x, &y);
        tvtest::Motion(window, x, y, ++time, GDK_BUTTON1_MASK);
        if (patch[kKnobByte] != value) {
            value = patch[kKnobByte];
            values.push_back(value);
        }
    }
    tvtest::Button(window, GDK_BUTTON_RELEASE, x, y, ++time, GDK_BUTTON1_MASK);
    for (int v : values)
        turn.sent.push_back(DemoInstrument::Message(0, 0x14, {kKnobParameter, uint8_t(v)}));
    emulator.WaitForReceived(turn.sent.size(), 5000);
    tvtest::Pump([] { return false; }, 300);
    const std::vector<Bytes> received = emulator.Received();
    const auto receivedTimes = emulator.ReceivedTimes();
    for (size_t i = 0; i < received.size(); ++i)
        if (!received[i].empty() && received[i][0] == 0xF0) {
            turn.received.push_back(received[i]);
            turn.times.push_back(receivedTimes[i]);
        }
    turn.value = value;
    return turn;
}

// Presses on the knob, drags round it clockwise and lets go, with pointer events as the window
// system gives them, one after another as fast as they come. The instrument gets the knob's
// parameter change for every value the knob took, once each and in order (the press sends the
// value it set, a click always sends); nothing else; and never faster than the wire. A turn
// that lost a message while the server missed a cycle proves nothing and is turned again.
void TurnTheKnob(TVTEdit& editor, tvtest::JackSession& session, DemoInstrument& instrument)
{
    BYTE* patch = editor.m_pExtras->m_pPatch;
    const Bytes before(patch, patch + 70);
    GtkWidget* widget = WidgetOf(&editor);
    ASSERT_NE(widget, nullptr);
    GdkWindow* window = gtk_widget_get_window(widget);
    // The server delivers in cycles of 256 frames (5.3 ms): two cycles of slack. After a late
    // cycle it delivers what waited closer together: that turn is made again.
    auto slowEnough = [](const Turn& t) {
        if (t.times.size() < 2)
            return true;
        const double spanMs = std::chrono::duration<double, std::milli>(t.times.back() - t.times.front()).count();
        return spanMs >= double(t.times.size() - 1) * 8 * kWireMsPerByte - 11;
    };
    const Turn turn = tvtest::UntilCleanCycles(
        session.Xruns(), [&] { return TurnOnce(editor, session.Emulator(), window); },
        [&](const Turn& t) { return t.received == t.sent && slowEnough(t); },
        [&] { session.Emulator().WaitIdle(5000); });
    EXPECT_GT(turn.sent.size(), 20u) << "the turn went through few values";
    EXPECT_EQ(turn.received, turn.sent) << "the knob's messages, one per step in order, and nothing else";
    EXPECT_TRUE(slowEnough(turn)) << "faster than the wire";
    const Bytes after(patch, patch + 70);
    for (size_t i = 0; i < after.size(); ++i)
        if (i != kKnobByte && i != kChecksumByte) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i << " changed by the knob";
        }
    EXPECT_EQ(after[kKnobByte], turn.value);
    // The stored program keeps the checksum of its data, as the instrument takes it.
    EXPECT_EQ(after, DemoInstrument::Message(0, after[3], Bytes(after.begin() + kDumpHead, after.end() - 2)))
        << "the stored program's checksum";
    EXPECT_EQ(instrument.EditBuffer()[kKnobByte - kDumpHead], turn.value) << "the instrument's edit buffer";
}

// The first start: steps 1 to 5. What the set keeps is left in folder for the second start.
void FirstStart(const std::string& folder)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvroad"), "");
    auto instrument = std::make_shared<DemoInstrument>(0);
    instrument->SetMemory(tvtest::RoadMemory(*instrument, "Start"));
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    std::string savedPath;
    const tvtest::ProgramRun run = tvtest::RunProgram(
        [&](CMainFrame& frame) {
            // 1. The set window of the demo instrument's new set, its components received.
            TVTGrp* set = tvtest::SetWindowOf(frame);
            ASSERT_NE(set, nullptr) << "no set window";
            ASSERT_TRUE(tvtest::WaitForSetReceive(set)) << "the new set's receive did not end";
            VTDataList* program = tvtest::EntryOf(set, tvtest::kDemoProgram);
            VTDataList* bankEntry = tvtest::EntryOf(set, tvtest::kDemoBank);
            ASSERT_NE(program, nullptr);
            ASSERT_NE(bankEntry, nullptr);
            SaveScreen(frame, "tonevault-road-1-start");

            // 2. The instrument's bank changed meanwhile; the set's Receive brings it, the
            // receive status window over the set while the reply is on its way.
            instrument->SetMemory(tvtest::RoadMemory(*instrument, "Road"));
            const Bytes bank = instrument->Bank();
            ASSERT_TRUE(tvtest::SelectRow(set, tvtest::kDemoBank));
            // Late, but inside the receive's time-out (the reply's wire time and 500 ms).
            session.Emulator().DelayReply(0, 300);
            bool statusShown = false;
            bool pictured = false;
            // A request or reply lost while the server missed a cycle leaves the receive waiting
            // for its status window: Cancel there ends it, as a user's would, and Receive is
            // chosen again.
            const bool arrived = tvtest::UntilCleanCycles(
                session.Xruns(),
                [&] {
                    set->SendMessage(WM_COMMAND, tvtest::kSetReceiveCommand, 0);
                    auto status = [&]() -> CWnd* {
                        return set->services != nullptr ? set->services->m_midiInStatus : nullptr;
                    };
                    if (!pictured) {
                        statusShown = tvtest::Pump([&] { return status() != nullptr && status()->IsWindowVisible(); },
                                                   1000);
                        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-road-2-receiving");
                        pictured = true;
                    }
                    if (tvtest::Pump([&] { return set->doc->receiveMode == 0 && tvtest::BodyOf(bankEntry->m_pDataFile) == bank; },
                                     kReceiveTryMs))
                        return true;
                    if (status() != nullptr) {
                        status()->SendMessage(WM_COMMAND, kStatusCancel, 0);
                        tvtest::Pump([&] { return set->doc->receiveMode == 0; }, 5000);
                    }
                    return false;
                },
                [](bool whole) { return whole; }, [&] { session.Emulator().WaitIdle(5000); });
            EXPECT_TRUE(statusShown) << "no receive status window";
            ASSERT_TRUE(arrived) << "the bank did not arrive whole";

            // The bank's window shows the 16 names.
            CPoint middle;
            VTGroupCustomCtl* rows = tvtest::Components(set);
            ASSERT_TRUE(tvtest::RowMiddle(rows, tvtest::kDemoBank, middle));
            tvtest::Click(rows, middle.x, middle.y, true);
            tvtest::Pump([&] { return dynamic_cast<TVTBankWindow*>(bankEntry->m_pEditorWnd) != nullptr; }, 3000);
            auto* bankWindow = dynamic_cast<TVTBankWindow*>(bankEntry->m_pEditorWnd);
            ASSERT_NE(bankWindow, nullptr) << "no bank window";
            ASSERT_EQ(bankWindow->grid.GetCount(), 16);
            for (int p = 0; p < 16; ++p) {
                char name[80] = {};
                bankWindow->doc->GetPatchName(name, p + bankWindow->doc->synth->m_indexBase);
                char expected[17];
                std::snprintf(expected, sizeof expected, "Road %d", p + 1);
                EXPECT_EQ(std::string(name), expected) << "patch " << p;
            }
            EXPECT_EQ(tvtest::BodyOf(bankWindow->dataFile), bank) << "the bank window's bytes";
            SaveScreen(frame, "tonevault-road-2-bank");

            // 3. A double click on a patch makes it the set's program, sends it to the edit
            // buffer, and the editor shows it.
            const size_t dumpsBefore = instrument->ProgramDumpsTaken();
            CPoint cell;
            ASSERT_TRUE(tvtest::PatchPoint(bankWindow->grid, kChosenPatch, cell));
            tvtest::Click(&bankWindow->grid, cell.x, cell.y, true);
            const Bytes patch(bank.begin() + kDumpHead + kChosenPatch * DemoInstrument::kPatchBytes,
                              bank.begin() + kDumpHead + (kChosenPatch + 1) * DemoInstrument::kPatchBytes);
            auto programBytes = [&] {
                const Bytes body = tvtest::BodyOf(program->m_pDataFile);
                return body.size() >= kDumpHead + patch.size()
                           ? Bytes(body.begin() + kDumpHead, body.begin() + kDumpHead + patch.size())
                           : Bytes{};
            };
            EXPECT_TRUE(tvtest::Pump([&] { return programBytes() == patch; }, 3000))
                << "the patch did not become the set's program";
            EXPECT_TRUE(tvtest::Pump([&] { return instrument->EditBuffer() == patch; }, 5000))
                << "the patch did not reach the edit buffer (" << instrument->ProgramDumpsTaken() - dumpsBefore
                << " dumps; received " << Heads(session.Emulator().Received()) << ")";
            auto* editor = dynamic_cast<TVTEdit*>(program->m_pEditorWnd);
            if (editor == nullptr && bankWindow->editPane != nullptr)
                editor = dynamic_cast<TVTEdit*>(bankWindow->editPane);
            ASSERT_NE(editor, nullptr) << "no editor for the program";
            // The program is named by the patch it came from, in the set and in its editor.
            char name[80] = {};
            BuildName(GetSynth(program->m_pDataFile), program->m_pDataFile, name);
            EXPECT_STREQ(name, "Road 6") << "the set's program's name";
            EXPECT_EQ(ProgramNameOfEditor(*editor), "Road 6") << "the name the editor answers";
            tvtest::Pump([&] { return editor->IsWindowVisible() != FALSE; }, 3000);
            EXPECT_TRUE(editor->IsWindowVisible());
            ASSERT_NE(editor->m_pExtras->m_pPatch, nullptr);
            EXPECT_EQ(Bytes(editor->m_pExtras->m_pPatch + kDumpHead,
                            editor->m_pExtras->m_pPatch + kDumpHead + patch.size()),
                      patch)
                << "the editor's patch";
            int compared = 0;
            EXPECT_EQ(ControlsAgainstBytes(*editor, editor->m_pExtras->m_pPatch, 70, &compared),
                      std::vector<std::string>{});
            EXPECT_GT(compared, 48) << "the controls bound to the parameters";
            SaveScreen(frame, "tonevault-road-3-editor");

            // 4. The knob turned with the mouse sends each step as a parameter change.
            TurnTheKnob(*editor, session, *instrument);
            SaveScreen(frame, "tonevault-road-4-knob");

            // 5. Save Set As into the data folder.
            savedPath = tvtest::SaveSetAs(frame, "Road Set.kls");
            EXPECT_TRUE(!savedPath.empty() && access(savedPath.c_str(), R_OK) == 0) << savedPath;
            const Bytes programBody = tvtest::BodyOf(program->m_pDataFile);
            const Bytes bankBody = tvtest::BodyOf(bankEntry->m_pDataFile);
            tvtest::WriteFileBytes(folder + "/program", std::string(programBody.begin(), programBody.end()));
            tvtest::WriteFileBytes(folder + "/bank", std::string(bankBody.begin(), bankBody.end()));
        },
        PressControlQ);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.quitForced) << "Ctrl+Q did not end the program";
    EXPECT_EQ(tvtest::AlertsOverCycles(run.alerts, session.Xruns().Count() > 0), std::vector<std::string>{});
    tvtest::WriteFileBytes(folder + "/saved", savedPath);
    session.Close();
}

// What the collection holds of the program after the store and after it was read again.
struct Kept {
    bool paneShown = false;
    std::string name;        // the program's patch name
    std::string stored;      // the name of the pane's entry after the store
    std::string reloaded;    // the same after the pane read the file again
    Bytes found;             // the entry found by name in the collection read from the folder
};

CWnd* ShowCollection(CMainFrame& frame) { return tvtest::ShowCollection(frame, kPaneWaitMs / 4); }

// The patch name of the pane's entry of that instrument, as the pane answers it (empty: none).
std::string PaneEntryName(CWnd* pane, WORD instrument)
{
    char name[80] = {};
    Message record{};
    record.m_code = 31;
    record.m_args[0] = reinterpret_cast<void*>(static_cast<intptr_t>(instrument));
    record.m_args[1] = name;
    if (pane == nullptr || pane->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)) == 0)
        return {};
    return name;
}

// Step 7: the program goes into the collection with the store an editor offers (what a
// template's store macro sends), which keeps "Default.klc" at once; the pane is closed and
// View > Collection reads the file again; the collection read from the folder finds the
// program by its name.
Kept KeepInCollection(CMainFrame& frame, VTDataList* programEntry)
{
    Kept kept;
    CWnd* pane = ShowCollection(frame);
    kept.paneShown = pane != nullptr;
    const Synth* synth = GetSynth(programEntry->m_pDataFile);
    if (pane == nullptr || synth == nullptr)
        return kept;
    const WORD instrument = synth->m_instrumentId;
    // An editor's store hands its data file to its owner window (33047); the main window passes
    // it to the pane's collection. The set window, owner of an editor inside a set, does not pass
    // it on, so the store goes to the main window as an editor outside a set sends it.
    frame.SendMessage(WM_FRAME_CLIENT80, 0, reinterpret_cast<LPARAM>(programEntry->m_pDataFile));
    tvtest::Pump([&] { return !PaneEntryName(pane, instrument).empty(); }, kPaneWaitMs);
    kept.stored = PaneEntryName(pane, instrument);

    // Read again: the pane goes, and View > Collection makes a new one on the file.
    frame.m_client.m_dbaseHost.SendMessage(WM_CLOSE, 0, 0);
    tvtest::Pump([&] { return frame.SendMessage(WM_FRAME_PANEVISIBLE, 0, 0) != 1; }, kPaneWaitMs);
    pane = ShowCollection(frame);
    tvtest::Pump([&] { return !PaneEntryName(pane, instrument).empty(); }, kPaneWaitMs);
    kept.reloaded = PaneEntryName(pane, instrument);
    SaveScreen(frame, "tonevault-road-7-collection");

    char data[256] = {};
    frame.m_client.m_basics->MainGetDataPath(data, sizeof data);
    auto* chain = static_cast<VTDataList*>(
        VTDBase(kDBaseEntries, nullptr, &frame, (std::string(data) + "/Collections").c_str(), "Default.klc"));
    VTDBaseDoc collection(AllocVTBasics(&frame));  // the document owns its services
    collection.Add(chain);
    kept.name = collection.PatchName(programEntry->m_pDataFile);
    if (VTDataList* found = collection.FindByIdName(instrument, kept.name))
        kept.found = tvtest::BodyOf(found->m_pDataFile);
    return kept;
}

}  // namespace

TEST(MainRoad, ReceiveSeeEditKeepAndSendBack)
{
    const std::string folder = tvtest::MakeTempDir("road");
    // The first start in a child; its failures are its own test output.
    const tvtest::ChildResult first = tvtest::RunInChild([&] {
        FirstStart(folder);
        return ::testing::Test::HasFailure() ? 1 : 0;
    }, 150000);
    ASSERT_EQ(first.exitCode, 0) << "the first start failed:\n" << first.errorOutput;
    const std::string programText = tvtest::ReadFileBytes(folder + "/program");
    const std::string bankText = tvtest::ReadFileBytes(folder + "/bank");
    const Bytes savedProgram(programText.begin(), programText.end());
    const Bytes savedBank(bankText.begin(), bankText.end());
    const std::string savedPath = tvtest::ReadFileBytes(folder + "/saved");
    ASSERT_FALSE(savedProgram.empty());
    ASSERT_FALSE(savedBank.empty());

    // 5. The second start reopens the set; 6. program and bank go back to the instrument.
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvroad"), "");
    auto instrument = std::make_shared<DemoInstrument>(0);
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    std::string setName;
    Kept kept;
    Bytes program;
    Bytes bank;
    Bytes editBuffer;
    Bytes memoryBank;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(tvtest::WaitForSetReceive(set)) << "the new set's receive did not end";
        setName = std::string(set->doc->fileInfo->name) + " / " + static_cast<const char*>(frame.m_setName);
        VTDataList* programEntry = tvtest::EntryOf(set, tvtest::kDemoProgram);
        VTDataList* bankEntry = tvtest::EntryOf(set, tvtest::kDemoBank);
        ASSERT_NE(programEntry, nullptr);
        ASSERT_NE(bankEntry, nullptr);
        program = tvtest::BodyOf(programEntry->m_pDataFile);
        bank = tvtest::BodyOf(bankEntry->m_pDataFile);
        const Bytes programData = program.size() >= kDumpHead + DemoInstrument::kPatchBytes
                                      ? Bytes(program.begin() + kDumpHead,
                                              program.begin() + kDumpHead + DemoInstrument::kPatchBytes)
                                      : Bytes{};
        // A send lost while the server missed a cycle proves nothing: sent again.
        tvtest::UntilCleanCycles(
            session.Xruns(),
            [&] {
                EXPECT_TRUE(tvtest::SelectRow(set, tvtest::kDemoProgram));
                set->SendMessage(WM_COMMAND, kSetSend, 0);
                const bool whole = tvtest::Pump([&] { return instrument->EditBuffer() == programData; }, 5000);
                // The transmit window of the program's send closes before the next send is taken.
                tvtest::Pump([&] { return set->doc->receiveMode == 0; }, 1000);
                tvtest::Pump([] { return false; }, 500);
                return whole;
            },
            [](bool whole) { return whole; }, [&] { session.Emulator().WaitIdle(5000); });
        editBuffer = instrument->EditBuffer();
        const Bytes sent = tvtest::BodyOf(bankEntry->m_pDataFile);
        // A send that lost bytes while the server missed a cycle proves nothing: sent again.
        tvtest::UntilCleanCycles(
            session.Xruns(),
            [&] {
                tvtest::SelectRow(set, tvtest::kDemoBank);
                set->SendMessage(WM_COMMAND, kSetSend, 0);
                return tvtest::Pump([&] { return instrument->Bank() == sent; }, 10000);
            },
            [](bool whole) { return whole; }, [&] { session.Emulator().WaitIdle(5000); });
        const Bytes memory = instrument->Memory();
        memoryBank.assign(memory.begin(), memory.begin() + DemoInstrument::kBankBytes);

        // 7. The program into the collection, kept, read again and found by its name.
        kept = KeepInCollection(frame, programEntry);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(setName, "Road Set.kls / Road Set") << savedPath;
    EXPECT_EQ(program, savedProgram) << "the reopened set's program";
    EXPECT_EQ(bank, savedBank) << "the reopened set's bank";
    ASSERT_GE(program.size(), kDumpHead + DemoInstrument::kPatchBytes);
    EXPECT_EQ(editBuffer, Bytes(program.begin() + kDumpHead, program.begin() + kDumpHead + DemoInstrument::kPatchBytes))
        << "the edit buffer after Send";
    ASSERT_GE(bank.size(), kDumpHead + DemoInstrument::kBankBytes);
    EXPECT_EQ(memoryBank, Bytes(bank.begin() + kDumpHead, bank.begin() + kDumpHead + DemoInstrument::kBankBytes))
        << "the instrument's memory after Send";
    EXPECT_TRUE(kept.paneShown) << "View > Collection showed no collection";
    // The program is known by the name of the patch it came from, in the collection too.
    EXPECT_EQ(kept.name, "Road 6");
    EXPECT_EQ(kept.stored, kept.name) << "the pane's entry after the store";
    EXPECT_EQ(kept.reloaded, kept.name) << "the pane's entry after it read the file again";
    // The set's program keeps the checksum of its data after the knob's change, and the
    // collection keeps the program as it is.
    const Bytes dump = DemoInstrument::Message(0, program[3], Bytes(program.begin() + kDumpHead, program.end() - 2));
    EXPECT_EQ(program, dump) << "the set's program and the checksum of its data";
    EXPECT_EQ(kept.found, program) << "the entry found by the name \"" << kept.name << "\"" << Difference(kept.found, program);
    session.Close();
}
