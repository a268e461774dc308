// The navigation bar in the running program with the device emulated over the test command's
// JACK server, under a display: the shipped set opened by File > Open, its global editor shown.
// A mode change on the device moves the bar to that mode's row and brings the mode's editor
// forward without telling the device back; a mode picked in the mode control goes to the device
// as one mode change; a page tab's page goes to the device as one request.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "controls/VTControl.h"
#include "controls/VTCustomControl.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/NautilusDevice.h"
#include "shell/MainFrame.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/support/panels/EditorObject.h"
#include "tests/support/panels/NautilusSetWalk.h"

namespace navigation_jack {

constexpr WORD kCombi = 9887;
constexpr WORD kProgram = 9902;
constexpr int kBar = 1294;
constexpr int kModeControl = 12;
constexpr UINT kValueMenu = 16000;  // the list's menu command of value 0

bool Shown(TVTGrp* set, WORD id)
{
    VTDataList* entry = tvtest::EntryOf(set, id);
    return entry != nullptr && entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->IsWindowVisible() != FALSE;
}

// A press and release at x, y of an editor's control, as the editor window gets them.
void Click(TVTEdit* editor, VTControl* control, int x, int y)
{
    const int left = control->m_left - editor->m_scrollX + x;
    const int top = control->m_top - editor->m_scrollY + y;
    const auto at = static_cast<LPARAM>((top << 16) | (left & 0xFFFF));
    editor->SendMessage(WM_LBUTTONDOWN, 0, at);
    editor->SendMessage(WM_LBUTTONUP, 0, at);
    tvtest::Pump([] { return false; }, 200);
}

struct JackSeen {
    bool editorShown = false;
    bool barLoaded = false;
    long modeFromDevice = -1;
    long choiceFromDevice = -1;
    bool programForward = false;
    bool globalShown = false;
    std::vector<int> modesSentBack;
    std::vector<std::pair<int, int>> firstPages;
    long modePicked = -1;
    bool combiForward = false;
    bool programHidden = false;
    std::vector<int> modesSent;
    std::vector<std::pair<int, int>> tabPages;
};

}  // namespace navigation_jack

TEST(NavigationOverJack, DeviceModesPickedModesAndPageRequests)
{
    using navigation_jack::Shown;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvnavigation"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    navigation_jack::JackSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        // The program in the program editor is an HD-1 one.
        if (VTDataList* program = tvtest::EntryOf(set, navigation_jack::kProgram))
            tvtest::SetEditorObjectByte(program->m_pDataFile, 2552, 0);
        TVTEdit* editor = tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal);
        seen.editorShown = editor != nullptr;
        auto* bar = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, navigation_jack::kBar));
        VTControl* modeControl = tvtest::ControlOf(editor, navigation_jack::kModeControl);
        VTCustomInterface* library = bar != nullptr ? bar->GetCustomInterface() : nullptr;
        seen.barLoaded = library != nullptr;
        if (library == nullptr || modeControl == nullptr)
            return;
        // What the set's start asks of the device settles first; what it sent is not looked at.
        tvtest::Pump([] { return false; }, 1500);
        session.Emulator().WaitIdle(5000);
        const size_t modesBefore = device->modes.size();
        const size_t pagesBefore = device->pages.size();

        // The device goes into its program mode.
        session.Emulator().Send(device->ModeChange(2));
        tvtest::Pump([&] { return library->Fn(3, 0, 0, 0, 0) == 2 && Shown(set, navigation_jack::kProgram); }, 10000);
        seen.modeFromDevice = library->Fn(3, 0, 0, 0, 0);
        seen.choiceFromDevice = library->Fn(12, 0, 0, 0, 0);
        seen.programForward = Shown(set, navigation_jack::kProgram);
        seen.globalShown = editor->IsWindowVisible() != FALSE;
        tvtest::Pump([] { return false; }, 500);
        session.Emulator().WaitIdle(5000);
        seen.modesSentBack.assign(device->modes.begin() + static_cast<long>(modesBefore), device->modes.end());
        seen.firstPages.assign(device->pages.begin() + static_cast<long>(pagesBefore), device->pages.end());

        // "Combination" picked in the mode control's list.
        const size_t modesThen = device->modes.size();
        editor->m_pDoc->Callback()->SetCurrentGadget(modeControl);
        editor->SendMessage(WM_COMMAND, navigation_jack::kValueMenu + 0, 0);
        tvtest::Pump([&] { return library->Fn(3, 0, 0, 0, 0) == 1 && Shown(set, navigation_jack::kCombi); }, 10000);
        seen.modePicked = library->Fn(3, 0, 0, 0, 0);
        seen.combiForward = Shown(set, navigation_jack::kCombi);
        seen.programHidden = !Shown(set, navigation_jack::kProgram);
        tvtest::Pump([] { return false; }, 500);
        session.Emulator().WaitIdle(5000);
        seen.modesSent.assign(device->modes.begin() + static_cast<long>(modesThen), device->modes.end());

        // "Banks" of the combination's home tab, half a tab right of the lower row.
        const size_t pagesThen = device->pages.size();
        const int tab = bar->m_width / 10;
        navigation_jack::Click(editor, bar, tab + tab / 2 + tab / 2, 16);
        tvtest::Pump([] { return false; }, 500);
        session.Emulator().WaitIdle(5000);
        seen.tabPages.assign(device->pages.begin() + static_cast<long>(pagesThen), device->pages.end());
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.editorShown);
    EXPECT_TRUE(seen.barLoaded);
    EXPECT_EQ(seen.modeFromDevice, 2);
    EXPECT_EQ(seen.choiceFromDevice, 2);
    EXPECT_TRUE(seen.programForward);
    EXPECT_TRUE(seen.globalShown);
    EXPECT_TRUE(seen.modesSentBack.empty());
    // The program's first tab, "Home" "Main", is the page the device is left on; the HD-1
    // editor's start-up moves the program's bar over its pages as it builds them, and each
    // page shown is asked of the device.
    ASSERT_FALSE(seen.firstPages.empty());
    EXPECT_EQ(seen.firstPages.back(), (std::pair<int, int>{20, 47}));
    for (const auto& page : seen.firstPages)
        EXPECT_EQ(page.first, 20) << "a page of the program's";
    EXPECT_EQ(seen.modePicked, 1);
    EXPECT_TRUE(seen.combiForward);
    EXPECT_TRUE(seen.programHidden);
    EXPECT_EQ(seen.modesSent, std::vector<int>{0});
    EXPECT_EQ(seen.tabPages, (std::vector<std::pair<int, int>>{{48, 67}}));
    session.Close();
}
