// The bank window as a user first meets it, with the program's MIDI ports on the demo
// instrument emulated over the test command's JACK server, under a display: the demo set is
// open, a double click on its bank row shows the bank's window, and Get brings the
// instrument's names into the grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <typeinfo>
#include <cstring>
#include <memory>
#include <string>

#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "sets/SetInstrument.h"
#include "sets/VTGroupCustomCtl.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/shell/helpers/ShellTestSupport.h"

using tvtest::Bytes;
using tvtest::DemoInstrument;

namespace {

constexpr WORD kDemoBank = 7002;
constexpr int kBankLeft = 184;

// The component control of the set window and the middle of the demo bank's row in it; null
// without one.
VTGroupCustomCtl* BankRow(CWnd* set, CPoint& middle)
{
    // The list fills the left of the window below the icon bar.
    auto* control = set != nullptr ? dynamic_cast<VTGroupCustomCtl*>(set->ChildWindowFromPoint(CPoint(90, 150)))
                                   : nullptr;
    if (control == nullptr)
        return nullptr;
    for (Instrument* instrument : control->instruments)
        for (VTComponent* row : instrument->components)
            if (const Synth* synth = GetSynth(row->GetDataFile()); synth && synth->m_instrumentId == kDemoBank) {
                middle = CPoint(row->x + row->width / 2, row->y + row->height / 2);
                return control;
            }
    return nullptr;
}

std::string PatchName(VTBankDoc* doc, int n)
{
    char name[80] = {};
    doc->GetPatchName(name, n + doc->synth->m_indexBase);
    return name;
}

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
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        CWnd* set = frame.m_client.SetWindow();
        CPoint middle;
        VTGroupCustomCtl* rows = BankRow(set, middle);
        ASSERT_NE(rows, nullptr) << "the demo set has no bank";
        // A new set's bank holds no data yet: the question is answered "Initialize".
        tvtest::TestWnd answerer;
        answerer.onMessage = [](tvtest::TestWnd& self, UINT message, WPARAM, LPARAM) {
            CWnd* dialog = CWnd::getLastCreatedCWnd();
            if (message != WM_TIMER || dynamic_cast<MessageBoxWithOptionYesNoDlg*>(dialog) == nullptr)
                return 1;
            self.KillTimer(1);
            dialog->SendMessage(WM_COMMAND, MessageBoxWithOptionYesNoDlg::kNo, 0);
            return 1;
        };
        answerer.Create(nullptr, "answerer", 0, CRect(0, 0, 10, 10), nullptr, 0);
        answerer.SetTimer(1, 200, nullptr);
        // As a double click comes: the press selects the row, the second click opens it.
        const LPARAM at = static_cast<LPARAM>(middle.y) << 16 | middle.x;
        rows->SendMessage(WM_LBUTTONDOWN, 0, at);
        rows->SendMessage(WM_LBUTTONUP, 0, at);
        rows->SendMessage(WM_LBUTTONDBLCLK, 0, at);
        answerer.DestroyWindow();
        CRect area;
        set->GetClientRect(&area);
        auto* bank = dynamic_cast<TVTBankWindow*>(set->ChildWindowFromPoint(CPoint(kBankLeft + 40, 100)));
        CWnd* there = set->ChildWindowFromPoint(CPoint(kBankLeft + 40, 100));
        ASSERT_NE(bank, nullptr) << "no bank window beside the rows: "
                                 << (there != nullptr ? typeid(*there).name() : "none") << " sel "
                                 << rows->GetCurSel();
        shown = bank->IsWindowVisible() != FALSE;
        CRect rect;
        bank->GetWindowRect(&rect);
        set->ScreenToClient(&rect);
        placed = tvtest::PlaceText(rect.left, rect.top, rect.Width(), rect.Height());
        expectedPlace = tvtest::PlaceText(kBankLeft, 0, area.Width() - kBankLeft, area.Height());
        patches = bank->grid.GetCount();
        VTBankDoc* doc = bank->doc;
        bank->SendMessage(WM_COMMAND, 35782, 0);
        started = doc->receiving != 0;
        // The transfer's end reaches the window as 32988, which clears the receive.
        ended = tvtest::Pump([&] { return doc->receiving == 0; }, 10000);
        first = PatchName(doc, 0);
        last = PatchName(doc, 15);
        bank->grid.Select(2);
        tvtest::Pump([] { return false; }, 300);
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
    session.Close();
}
