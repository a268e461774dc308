// A receive from an instrument that stays silent, in the running program with its MIDI ports on
// the demo instrument emulated over the test command's JACK server, under a display: the set's
// Receive of the demo bank shows the receive panel, which waits with no time limit (none is set
// while the panel is open) and says that Cancel or Escape ends the wait; Escape ends it, the bank
// stays as it was, and the keyboard is back in the set's component list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/TransferStatus.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/gui/helpers/RoadStart.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"

using tvtest::Bytes;
using tvtest::DemoInstrument;

namespace {

// Long enough for any reply of the bank (its 1,030 bytes take about 330 ms on the wire) and for
// a time limit, had one been set, to have ended the wait.
constexpr int kSilenceMs = 3000;

struct Seen {
    bool panelShown = false;
    bool stillWaiting = false;  // the panel still open after the silence
    bool keyboardInPanel = false;
    bool endedByEscape = false;
    bool bankUntouched = false;
    bool keyboardBack = false;
};

}  // namespace

TEST(SilentInstrument, TheReceivePanelSaysHowTheWaitEndsAndEscapeEndsIt)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvsilent"), "");
    auto instrument = std::make_shared<DemoInstrument>(0);
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(tvtest::WaitForSetReceive(set)) << "the new set's receive did not end";
        VTDataList* bank = tvtest::EntryOf(set, tvtest::kDemoBank);
        ASSERT_NE(bank, nullptr);
        ASSERT_TRUE(tvtest::SelectRow(set, tvtest::kDemoBank));
        VTGroupCustomCtl* rows = tvtest::Components(set);
        rows->SetFocus();
        tvtest::Pump([&] { return CWnd::GetFocus() == rows; }, 2000);
        const Bytes before = tvtest::BodyOf(bank->m_pDataFile);
        const BYTE notDefinedBefore = GetXtra(bank->m_pDataFile)->m_notDefined;
        // The instrument hears the request and says nothing.
        session.Emulator().WaitIdle(5000);
        session.Emulator().DropReply(0);
        set->SendMessage(WM_COMMAND, tvtest::kSetReceiveCommand, 0);
        auto panel = [&]() -> CWnd* { return set->services != nullptr ? set->services->m_midiInStatus : nullptr; };
        seen.panelShown = tvtest::Pump([&] { return panel() != nullptr && panel()->IsWindowVisible(); }, 5000);
        ASSERT_TRUE(seen.panelShown) << "no receive panel";
        tvtest::Pump([] { return false; }, kSilenceMs);
        seen.stillWaiting = panel() != nullptr && set->doc->receiveMode != 0;
        CWnd* focus = CWnd::GetFocus();
        seen.keyboardInPanel = focus != nullptr && (focus == panel() || panel()->IsChild(focus));
        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-silent-receive");

        GtkWidget* window = HsNativeOf(frame.m_pWindow)->window;
        tvtest::Key(window, GDK_KEY_PRESS, GDK_KEY_Escape, 0);
        tvtest::Key(window, GDK_KEY_RELEASE, GDK_KEY_Escape, 0);
        seen.endedByEscape = tvtest::Pump([&] { return panel() == nullptr && set->doc->receiveMode == 0; }, 5000);
        seen.bankUntouched = tvtest::BodyOf(bank->m_pDataFile) == before &&
                             GetXtra(bank->m_pDataFile)->m_notDefined == notDefinedBefore;
        seen.keyboardBack = tvtest::Pump([&] { return CWnd::GetFocus() == rows; }, 2000);
        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-silent-receive-escaped");
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.stillWaiting) << "the wait ended by itself: the panel gave it no end of its own";
    EXPECT_TRUE(seen.keyboardInPanel) << "Escape would not reach the panel";
    EXPECT_TRUE(seen.endedByEscape) << "Escape did not end the wait";
    EXPECT_TRUE(seen.bankUntouched) << "the cancelled receive changed the bank";
    EXPECT_TRUE(seen.keyboardBack) << "the keyboard did not return to the set's component list";
    EXPECT_EQ(run.alerts, std::vector<std::string>{});
    session.Close();
}
