// A receive from an instrument that stays silent, in the running program with its MIDI ports on
// the demo instrument emulated over the test command's JACK server, under a display: the set's
// Receive of the demo bank shows the receive panel, which waits with no time limit (none is set
// while the panel is open) and says that Cancel or Escape ends the wait. A new set or a set
// handed over meanwhile is refused with a word why, and the set and its receive stay; Escape ends
// the receive, the bank stays as it was, the keyboard is back in the set's component list, and
// the set handed over opens with File > Open.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "core/private/AppState.h"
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

// File > Open with the file panel answered by the path.
void OpenWithFileMenu(CMainFrame& frame, const std::string& path)
{
    HsSetFilePanelHook([](const HsFilePanel&, void* context) -> const char* {
        return static_cast<const std::string*>(context)->c_str();
    }, const_cast<std::string*>(&path));
    if (GtkWidget* item = tvtest::FindMenuItem(HsNativeOf(frame.m_pWindow)->menuBar, "Open..."))
        gtk_menu_item_activate(GTK_MENU_ITEM(item));
    HsSetFilePanelHook(nullptr, nullptr);
}

struct Seen {
    bool panelShown = false;
    bool openRefused = false;  // the set and its receive stayed
    bool openedAfter = false;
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
        const std::string kept = tvtest::SaveSetAs(frame, "Kept.kls");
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

        // Another set cannot take this one's place while it receives: neither a new one (File >
        // New Set), nor one handed over by a later start (or dropped on the window), which File >
        // Open's being disabled meanwhile does not hold back.
        if (GtkWidget* item = tvtest::FindMenuItem(HsNativeOf(frame.m_pWindow)->menuBar, "New Set"))
            gtk_menu_item_activate(GTK_MENU_ITEM(item));
        HsAppOpenFile(kept.c_str());
        tvtest::Pump([] { return false; }, 1000);
        seen.openRefused = tvtest::SetWindowOf(frame) == set && set->m_hWnd != nullptr && panel() != nullptr &&
                           set->doc->receiveMode != 0;
        ASSERT_TRUE(seen.openRefused) << "the set or its receive went";

        GtkWidget* window = HsNativeOf(frame.m_pWindow)->window;
        tvtest::Key(window, GDK_KEY_PRESS, GDK_KEY_Escape, 0);
        tvtest::Key(window, GDK_KEY_RELEASE, GDK_KEY_Escape, 0);
        seen.endedByEscape = tvtest::Pump([&] { return panel() == nullptr && set->doc->receiveMode == 0; }, 5000);
        seen.bankUntouched = tvtest::BodyOf(bank->m_pDataFile) == before &&
                             GetXtra(bank->m_pDataFile)->m_notDefined == notDefinedBefore;
        seen.keyboardBack = tvtest::Pump([&] { return CWnd::GetFocus() == rows; }, 2000);
        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-silent-receive-escaped");
        // Now it opens, and the set's window stays.
        OpenWithFileMenu(frame, kept);
        seen.openedAfter = tvtest::Pump([&] { return std::string(frame.m_client.m_setName) == "Kept.kls"; }, 5000) &&
                           tvtest::SetWindowOf(frame) == set && set->m_hWnd != nullptr;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.stillWaiting) << "the wait ended by itself: the panel gave it no end of its own";
    EXPECT_TRUE(seen.keyboardInPanel) << "Escape would not reach the panel";
    EXPECT_TRUE(seen.endedByEscape) << "Escape did not end the wait";
    EXPECT_TRUE(seen.bankUntouched) << "the cancelled receive changed the bank";
    EXPECT_TRUE(seen.keyboardBack) << "the keyboard did not return to the set's component list";
    EXPECT_TRUE(seen.openedAfter) << "the set did not open once the receive had ended";
    const std::string refused = "Set / The Set is receiving from the instrument.\nPress Cancel (or Escape) in its "
                                "receive window first,\nthen try again.";
    EXPECT_EQ(run.alerts, (std::vector<std::string>{refused, refused})) << "each refusal says why";
    session.Close();
}
