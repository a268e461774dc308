// The bank window as a user first meets it, with the program's MIDI ports on the demo
// instrument emulated over the test command's JACK server, under a display: the demo set is
// open, a double click on its bank row shows the bank's window, Get brings the instrument's
// names into the grid, and a click on a patch auditions it once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/TransferStatus.h"
#include "sets/SetInstrument.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "sets/VTGroupCustomCtl.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/gui/helpers/RoadStart.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/shell/helpers/ShellTestSupport.h"

using tvtest::Bytes;
using tvtest::DemoInstrument;

namespace {

constexpr int kBankLeft = 184;

std::string PatchName(VTBankDoc* doc, int n)
{
    char name[80] = {};
    doc->GetPatchName(name, n + doc->synth->m_indexBase);
    return name;
}

// The state a menu item is given.
class MenuState : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on != 0; }
    bool enabled = false;
};

}  // namespace

TEST(BankWindowOverJack, ADoubleClickShowsTheBankAndGetBringsTheInstrumentsNames)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvbankwindow"), "");
    auto instrument = std::make_shared<DemoInstrument>(0);
    Bytes memory = instrument->Memory();
    for (size_t patch = 0; patch < DemoInstrument::kPatches; ++patch) {
        char name[17];
        std::snprintf(name, sizeof name, "Emulated %-7zu", patch + 1);
        std::memcpy(memory.data() + patch * DemoInstrument::kPatchBytes, name, 16);
    }
    instrument->SetMemory(memory);
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    bool shown = false;
    std::string placed;
    std::string expectedPlace;
    int patches = 0;
    bool started = false;
    bool ended = false;
    std::string first;
    std::string last;
    bool copyAnswered = false;
    bool copyEnabled = false;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        CWnd* set = frame.m_client.SetWindow();
        // A new set with ports receives its components first.
        auto* window = dynamic_cast<TVTGrp*>(set);
        ASSERT_TRUE(tvtest::WaitForSetReceive(window)) << "the new set's receive did not end";
        CPoint middle;
        VTGroupCustomCtl* rows = tvtest::Components(set);
        ASSERT_TRUE(tvtest::RowMiddle(rows, tvtest::kDemoBank, middle)) << "the demo set has no bank";
        // The press selects the row, the double click opens it.
        tvtest::DoubleClick(*rows, middle);
        auto bankOf = [&]() -> TVTBankWindow* {
            VTDataList* entry = tvtest::EntryOf(set, tvtest::kDemoBank);
            return entry != nullptr ? dynamic_cast<TVTBankWindow*>(entry->m_pEditorWnd) : nullptr;
        };
        // The window opens, shows and takes its place as the click's messages and the layout run.
        tvtest::Pump([&] {
            TVTBankWindow* opening = bankOf();
            return opening != nullptr && opening->IsWindowVisible() && tvtest::PlaceIn(*set, *opening) == tvtest::PlaceFrom(*set, kBankLeft);
        }, 10000);
        ASSERT_NE(tvtest::EntryOf(set, tvtest::kDemoBank), nullptr);
        TVTBankWindow* bank = bankOf();
        ASSERT_NE(bank, nullptr) << "no bank window for the bank";
        shown = bank->IsWindowVisible() != FALSE;
        placed = tvtest::PlaceIn(*set, *bank);
        expectedPlace = tvtest::PlaceFrom(*set, kBankLeft);
        patches = bank->grid.GetCount();
        VTBankDoc* doc = bank->doc;
        // A request or reply lost while the server missed a cycle leaves the receive waiting
        // for its status window, as for a dump started on the instrument: Cancel there ends
        // it, as a user's would, and Get is tried again.
        tvtest::UntilCleanCycles(
            session.Xruns(),
            [&] {
                bank->SendMessage(WM_COMMAND, 35782, 0);
                started = doc->receiving != 0;
                // The transfer's end reaches the window as 32988, which clears the receive.
                ended = tvtest::Pump([&] { return doc->receiving == 0; }, 10000);
                if (!ended && doc->GetBasics()->m_midiInStatus != nullptr) {
                    doc->GetBasics()->m_midiInStatus->SendMessage(WM_COMMAND, kStatusCancel, 0);
                    tvtest::Pump([&] { return doc->receiving == 0; }, 5000);
                }
                first = PatchName(doc, 0);
                last = PatchName(doc, 15);
                return ended && first == "Emulated 1" && last == "Emulated 16";
            },
            [](bool right) { return right; }, [&] { session.Emulator().WaitIdle(5000); });
        bank->grid.Select(2);
        tvtest::Pump([] { return false; }, 300);
        // A menu asks the set window, which hands the command to the component holding the
        // focus; the walk up from the focus ends at the main window.
        bank->grid.SetFocus();
        MenuState copy;
        LRESULT handled = 0;
        copyAnswered = set->OnCmdMsg(57634, 0, &handled, &copy) != FALSE;
        copyEnabled = copy.enabled;
        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-bank-window");
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(placed, expectedPlace) << "the bank window takes the set from x 184, full height";
    EXPECT_EQ(patches, 16);
    EXPECT_TRUE(started);
    EXPECT_TRUE(ended) << "the receive did not end";
    EXPECT_EQ(first, "Emulated 1");
    EXPECT_EQ(last, "Emulated 16");
    EXPECT_TRUE(copyAnswered) << "the set window did not hand Copy to the bank";
    EXPECT_TRUE(copyEnabled) << "Copy is disabled with one defined patch selected";
    session.Close();
}

TEST(BankWindowOverJack, OneClickOnAPatchAuditionsItOnce)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvaudition"), "");
    auto instrument = std::make_shared<DemoInstrument>(0);
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    // The short messages that reached the instrument: program changes, and the notes struck
    // and ended.
    struct Heard {
        std::vector<Bytes> programs;
        std::vector<int> notes;
        size_t ended = 0;
    };
    const auto heard = [&] {
        Heard h;
        for (const Bytes& m : session.Emulator().Received()) {
            if (m.size() == 2 && (m[0] & 0xF0) == 0xC0)
                h.programs.push_back(m);
            else if (m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] != 0)
                h.notes.push_back(m[1]);
            else if (m.size() == 3 && (m[0] & 0xF0) == 0x90)
                ++h.ended;
        }
        return h;
    };
    Heard first;
    Heard second;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(tvtest::WaitForSetReceive(set)) << "the new set's receive did not end";
        CPoint middle;
        VTGroupCustomCtl* rows = tvtest::Components(set);
        ASSERT_TRUE(tvtest::RowMiddle(rows, tvtest::kDemoBank, middle));
        tvtest::DoubleClick(*rows, middle);
        VTDataList* entry = tvtest::EntryOf(set, tvtest::kDemoBank);
        ASSERT_NE(entry, nullptr);
        tvtest::Pump([&] { return dynamic_cast<TVTBankWindow*>(entry->m_pEditorWnd) != nullptr; }, 3000);
        auto* bank = dynamic_cast<TVTBankWindow*>(entry->m_pEditorWnd);
        ASSERT_NE(bank, nullptr) << "no bank window for the bank";
        // A click on patch 3, then one on patch 5: each is heard once. A second audition would
        // follow the first at once, queued behind its notes.
        for (const int patch : {3, 5}) {
            CPoint cell;
            ASSERT_TRUE(tvtest::PatchPoint(bank->grid, patch, cell));
            const Heard once = tvtest::UntilCleanCycles(
                session.Xruns(),
                [&] {
                    // The patch not selected yet, on a try again too.
                    bank->grid.SetSel(-1, 0);
                    session.Emulator().ClearReceived();
                    tvtest::Click(&bank->grid, cell.x, cell.y);
                    tvtest::Pump([&] { return !heard().programs.empty(); }, 5000);
                    // The audition's tones come one after another: it has ended once every tone
                    // struck has ended and no message came for a while.
                    size_t messages = 0;
                    auto lastChange = std::chrono::steady_clock::now();
                    tvtest::Pump([&] {
                        const auto now = std::chrono::steady_clock::now();
                        if (const size_t n = session.Emulator().Received().size(); n != messages) {
                            messages = n;
                            lastChange = now;
                        }
                        const Heard h = heard();
                        return !h.notes.empty() && h.ended >= h.notes.size() &&
                               now - lastChange >= std::chrono::milliseconds(1500);
                    }, 15000);
                    tvtest::Pump([&] { return heard().programs.size() > 1; }, 1500);
                    return heard();
                },
                [&](const Heard& h) { return h.programs.size() == 1; },
                [&] {
                    tvtest::Pump([] { return false; }, 2000);
                    session.Emulator().WaitIdle(5000);
                });
            (patch == 3 ? first : second) = once;
        }
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(first.programs, (std::vector<Bytes>{{0xC0, 3}})) << "one program change";
    EXPECT_EQ(second.programs, (std::vector<Bytes>{{0xC0, 5}})) << "one program change";
    EXPECT_FALSE(first.notes.empty()) << "no audition tones";
    EXPECT_EQ(second.notes, first.notes) << "each click strikes the same tones";
    session.Close();
}
