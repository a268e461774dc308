// The EXi program editor as a new user meets it in the running program under the display: File >
// Open of the shipped set, its program mode picked with an EXi program in the editor, two
// engines picked from their lists (each bringing its own controls), then the step sequencer's
// page with a ragged sequence smoothed by its button; and a program imported from a PCG file,
// double-clicked in its bank window, opening on the EXi template. Pictures are left for people.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bank/TVTBankWindow.h"
#include "controls/VTControl.h"
#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/App.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"
#include "shell/MainFrame.h"
#include "hostshim/FileDialog.h"
#include "hostshim/MsgBox.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/support/panels/EditorObject.h"
#include "tests/support/panels/NautilusObjects.h"
#include "tests/support/panels/NautilusOwner.h"
#include "tests/support/panels/PcgChunks.h"
#include "tests/support/panels/NautilusSetWalk.h"
#include "tests/support/panels/ProgramEditorWindows.h"

namespace exi_editor {

using tvtest::DoubleClickPatch;
using tvtest::Picture;
using tvtest::WritePrograms;

constexpr WORD kProgramEditor = 9902;
constexpr WORD kProgramsIntA = 9903;
constexpr UINT kValueMenu = 16000;  // a list's menu command of value 0

// A value picked from a list control's menu, as the user picks it.
void Pick(TVTEdit* editor, VTControl* list, int value)
{
    editor->m_pDoc->Callback()->SetCurrentGadget(list);
    editor->SendMessage(WM_COMMAND, kValueMenu + static_cast<UINT>(value), 0);
    tvtest::Pump([] { return false; }, 300);
}

// A press and release in the middle of a control.
void Click(TVTEdit* editor, VTControl* control)
{
    const int left = control->m_left - editor->m_scrollX + control->m_width / 2;
    const int top = control->m_top - editor->m_scrollY + control->m_height / 2;
    const auto at = static_cast<LPARAM>((top << 16) | (left & 0xFFFF));
    editor->SendMessage(WM_LBUTTONDOWN, 0, at);
    editor->SendMessage(WM_LBUTTONUP, 0, at);
    tvtest::Pump([] { return false; }, 300);
}

struct Seen {
    bool editorShown = false;
    bool library = false;
    std::vector<std::string> imported;
    bool engineControls = false;
    bool mainPicture = false;
    bool stepsShown = false;
    std::vector<int> smoothed;
    bool stepsPicture = false;
};

}  // namespace exi_editor

TEST(ExiEditor, TwoEnginesAndTheStepSequencerSmoothed)
{
    using namespace exi_editor;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::ConfigureShellPaths();
    Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTDataList* program = tvtest::EntryOf(set, kProgramEditor);
        if (program == nullptr)
            return;
        tvtest::SetEditorObjectByte(program->m_pDataFile, 2552, 3);
        // "Program" picked in the global editor's mode list brings the program editor forward.
        TVTEdit* global = tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal);
        if (VTControl* mode = tvtest::ControlOf(global, 12))
            Pick(global, mode, 2);
        auto shown = [&] { return program->m_pEditorWnd != nullptr && program->m_pEditorWnd->IsWindowVisible() != FALSE; };
        tvtest::Pump(shown, 10000);
        auto* editor = shown() ? dynamic_cast<TVTEdit*>(program->m_pEditorWnd) : nullptr;
        seen.editorShown = editor != nullptr;
        auto* panel = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, 1999));
        seen.library = panel != nullptr && panel->GetCustomInterface() != nullptr;
        VTControl* first = tvtest::ControlOf(editor, 40570);
        VTControl* second = tvtest::ControlOf(editor, 40638);
        if (!seen.library || first == nullptr || second == nullptr)
            return;
        // The AL-1 and the MOD-7.
        Pick(editor, first, 1);
        Pick(editor, second, 6);
        for (int i = 0; i < editor->m_pDoc->m_importedTemplates.GetSize(); ++i)
            seen.imported.emplace_back(editor->m_pDoc->m_importedTemplates[i]);
        seen.engineControls = tvtest::ControlOf(editor, 21000) != nullptr && tvtest::ControlOf(editor, 35178) != nullptr;
        seen.mainPicture = Picture(&frame, "tonevault-exi-main");

        // The common step sequencer's page, as the bar shows it.
        panel->m_access.SetVar(20, 50);
        panel->m_access.ExecuteMacro(20);
        VTControl* step = tvtest::ControlOf(editor, 40378);
        seen.stepsShown = step != nullptr && step->GetHide() == 0;
        const int ragged[8] = {100, -100, 100, -100, 60, 60, -80, 0};
        for (int i = 0; i < 8; ++i)
            panel->m_access.SetControlVal(40378 + 6 * i, ragged[i]);
        if (VTControl* smooth = tvtest::ControlOf(editor, 42101))
            Click(editor, smooth);
        for (int i = 0; i < 8; ++i)
            seen.smoothed.push_back(panel->m_access.GetControlVal(40378 + 6 * i));
        seen.stepsPicture = Picture(&frame, "tonevault-exi-step-sequencer");
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.editorShown);
    ASSERT_TRUE(seen.library);
    EXPECT_EQ(seen.imported, (std::vector<std::string>{"Patch.Common.klt", "Patch.AL-1.klt", "Patch.MOD-7.klt"}));
    EXPECT_TRUE(seen.engineControls);
    EXPECT_TRUE(seen.mainPicture);
    EXPECT_TRUE(seen.stepsShown);
    // Each value 60 % its own and 40 % the smoothed one before it.
    EXPECT_EQ(seen.smoothed, (std::vector<int>{100, -20, 52, -39, 20, 44, -30, -12}));
    EXPECT_TRUE(seen.stepsPicture);
}

TEST(ExiEditor, AProgramDoubleClickedInItsBankOpensOnTheExiTemplate)
{
    using namespace exi_editor;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::string pcg = WritePrograms(std::string(home) + "/Nautilus Programs.PCG", {"Glass Pad", "Sub Bass", "Analog Brass"});
    tvtest::ConfigureShellPaths();
    // A Nautilus owner's studio; no device is connected.
    const tvtest::NautilusOwner owner(false);
    tvtest::NautilusBoxes().clear();
    bool imported = false;
    bool bankShown = false;
    std::string opened;
    bool exiTemplate = false;
    bool picture = true;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTDataList* program = tvtest::EntryOf(set, kProgramEditor);
        TVTEdit* global = tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal);
        if (program == nullptr || global == nullptr)
            return;
        imported = tvtest::ImportPcg(user, global, pcg);

        TVTBankWindow* programs = tvtest::ShowBank(set, kProgramsIntA);
        bankShown = programs != nullptr;
        if (!DoubleClickPatch(user, programs, 1))
            return;
        TVTEdit* editor = tvtest::ShownEditor(program, 10000);
        const auto panelOf = [&] { return dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, 1999)); };
        const auto name = [&] { return tvtest::ProgramName(editor); };
        // The EXi template, not the HD-1 one: its library and the step sequencer's controls.
        const auto onExi = [&] {
            VTCustomControl* panel = panelOf();
            return panel != nullptr && panel->GetCustomInterface() != nullptr && tvtest::ControlOf(editor, 40396) != nullptr;
        };
        tvtest::Pump([&] { return name() == "Sub Bass" && onExi(); }, 10000);
        const Synth* bank = editor != nullptr ? GetSynth(editor->m_pDoc->m_pBankFile) : nullptr;
        opened = std::to_string(bank != nullptr ? bank->m_instrumentId : 0) + " " +
                 std::to_string(editor != nullptr ? editor->m_pDoc->GetEdExtras()->m_vars[48] : -1) + " " + name();
        exiTemplate = onExi();
        // The editor is drawn whole, above the bank window, a few seconds after its template loaded.
        tvtest::Pump([] { return false; }, 3500);
        tvtest::SaveWindowPicture(&frame, "tonevault-exi-from-bank-window", picture);
    });
    HsSetAlertHook(nullptr, nullptr);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(imported);
    EXPECT_TRUE(bankShown);
    EXPECT_EQ(opened, "9903 1 Sub Bass");
    EXPECT_TRUE(exiTemplate);
    EXPECT_TRUE(picture);
}
