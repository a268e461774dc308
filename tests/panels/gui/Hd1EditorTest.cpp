// The HD-1 program editor as a new user meets it in the running program under the display: HD-1
// programs imported from a PCG file, one double-clicked in its bank window, opening on the HD-1
// template; oscillator mode Double with zones of both sample modes on the oscillator pages.
// Pictures are left for people.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bank/TVTBankWindow.h"
#include "controls/VTControl.h"
#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/MsgBox.h"
#include "shell/MainFrame.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/support/panels/NautilusOwner.h"
#include "tests/support/panels/NautilusSetWalk.h"
#include "tests/support/panels/ProgramEditorWindows.h"

namespace hd1_editor {

constexpr WORD kProgramEditor = 9902;
constexpr WORD kProgramsIntA = 9903;

struct Seen {
    bool imported = false;
    bool bankShown = false;
    std::string opened;
    bool hd1Template = false;
    bool secondOscillator = false;
    bool zones = false;
    std::vector<bool> pictures;
};

}  // namespace hd1_editor

TEST(Hd1Editor, AProgramDoubleClickedInItsBankOpensOnTheHd1Template)
{
    using namespace hd1_editor;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::string pcg =
        tvtest::WritePrograms(std::string(home) + "/Nautilus HD-1.PCG", {"Velvet Strings", "Bell Choir", "Warm Pad"}, 0);
    tvtest::ConfigureShellPaths();
    const tvtest::NautilusOwner owner(false);
    tvtest::NautilusBoxes().clear();
    Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTDataList* program = tvtest::EntryOf(set, kProgramEditor);
        TVTEdit* global = tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal);
        if (program == nullptr || global == nullptr)
            return;
        seen.imported = tvtest::ImportPcg(user, global, pcg);

        TVTBankWindow* programs = tvtest::ShowBank(set, kProgramsIntA);
        seen.bankShown = programs != nullptr;
        if (!tvtest::DoubleClickPatch(user, programs, 1))
            return;
        TVTEdit* editor = tvtest::ShownEditor(program, 10000);
        const auto panelOf = [&] { return dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, 1999)); };
        const auto name = [&] { return tvtest::ProgramName(editor); };
        // The HD-1 template: its library answers its data version, the zones' controls are there.
        const auto onHd1 = [&] {
            VTCustomControl* panel = panelOf();
            VTCustomInterface* library = panel != nullptr ? panel->GetCustomInterface() : nullptr;
            return library != nullptr && library->Fn(115, 0, 0, 0, 0) == 3 && tvtest::ControlOf(editor, 3391) != nullptr;
        };
        tvtest::Pump([&] { return name() == "Bell Choir" && onHd1(); }, 15000);
        const Synth* bank = editor != nullptr ? GetSynth(editor->m_pDoc->m_pBankFile) : nullptr;
        seen.opened = std::to_string(bank != nullptr ? bank->m_instrumentId : 0) + " " +
                      std::to_string(editor != nullptr ? editor->m_pDoc->GetEdExtras()->m_vars[48] : -1) + " " + name();
        seen.hd1Template = onHd1();
        if (!seen.hd1Template)
            return;
        tvtest::Pump([] { return false; }, 2000);
        seen.pictures.push_back(tvtest::Picture(&frame, "tonevault-hd1-from-bank-window"));

        // Double, zone 1 of each oscillator a multisample, zone 2 of oscillator 1 a wave sequence;
        // the oscillator-mode page, then each oscillator's page as the bar shows them.
        VTCustomControl* panel = panelOf();
        panel->m_access.SetControlVal(10, 1);
        panel->m_access.SetControlVal(322, 1);
        panel->m_access.SetControlVal(334, 2);
        panel->m_access.SetControlVal(910, 1);
        struct Page {
            int page;
            const char* picture;
        };
        for (const Page& page : {Page{17, "tonevault-hd1-oscillator-mode"}, Page{15, "tonevault-hd1-oscillator-1"},
                                 Page{16, "tonevault-hd1-oscillator-2"}}) {
            panel->m_access.SetVar(20, page.page);
            panel->m_access.ExecuteMacro(20);
            if (page.page == 17)
                seen.secondOscillator = editor->m_pDoc->Callback()->isLayerVisible(24) == 1;
            if (page.page == 15) {
                // A multisample zone's bank is offered, a wave-sequence zone's bank is not.
                VTControl* msBank = tvtest::ControlOf(editor, 324);
                VTControl* wsBank = tvtest::ControlOf(editor, 336);
                seen.zones = msBank != nullptr && wsBank != nullptr && !msBank->GetDisable() && wsBank->GetDisable();
            }
            tvtest::Pump([] { return false; }, 1000);
            seen.pictures.push_back(tvtest::Picture(&frame, page.picture));
        }
    });
    HsSetAlertHook(nullptr, nullptr);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.imported);
    EXPECT_TRUE(seen.bankShown);
    EXPECT_EQ(seen.opened, "9903 1 Bell Choir");
    ASSERT_TRUE(seen.hd1Template);
    EXPECT_TRUE(seen.secondOscillator);
    EXPECT_TRUE(seen.zones);
    EXPECT_EQ(seen.pictures, (std::vector<bool>{true, true, true, true}));
}
