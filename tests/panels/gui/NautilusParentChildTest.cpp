// The Nautilus set's references between programs and combinations in the real program under the
// display, as a new user meets them: Preferences' "Show parent/child relationships" ticked, the
// shipped set opened with File > Open, a PCG file of two combinations and four programs imported
// through the global editor's button, a program clicked in its bank window shows which
// combinations use it, and a program dragged onto another swaps them while the combination
// that used it follows it to its new place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "shell/MainFrame.h"
#include "shell/prefs/PrefPages.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/studio/helpers/OpenSheet.h"
#include "tests/studio/helpers/SheetAnswer.h"
#include "tests/support/panels/NautilusObjects.h"
#include "tests/support/panels/NautilusSetWalk.h"
#include "tests/support/panels/PcgChunks.h"

namespace {

constexpr WORD kProgramsIntA = 9903;
constexpr WORD kCombisIntA = 9888;
constexpr UINT kPreferencesCommand = 502;
constexpr int kShowReferences = 2028;
constexpr size_t kTimbreAt = tvtest::kNautilusTimbreAt;
constexpr size_t kTimbreSize = tvtest::kNautilusTimbreSize;

const char* const kPrograms[] = {"Grand Piano", "Warm Strings", "Brass Section", "Drawbar Organ"};
// The status lines: the patch clicked as its bank shows it, then its references. The shipped
// set's set lists hold zeros, which name the first combination from every slot: its line goes
// on with them, cut at the status bar's length.
const std::string kProgramLine = "  2 Warm Strings used by Combis: Piano Strings; ";
const std::string kMovedLine = "  4 Warm Strings used by Combis: Piano Strings; ";
const std::string kCombiLine = "  1 Piano Strings uses Programs: Grand Piano, Warm Strings; used by SetLists: ";

// The device's PCG file: four EXi programs in INT-A, two combinations in INT-A.
std::string WritePcg(const std::string& path)
{
    tvtest::PcgBytes programs;
    for (const char* name : kPrograms) {
        const tvtest::PcgBytes item = tvtest::NautilusObject(tvtest::kNautilusProgramObject, name);
        programs.insert(programs.end(), item.begin(), item.end());
    }
    tvtest::PcgBytes combis = tvtest::NautilusCombination("Piano Strings", {0, 1});
    const tvtest::PcgBytes brass = tvtest::NautilusCombination("Brass Stack", {2});
    combis.insert(combis.end(), brass.begin(), brass.end());
    tvtest::PcgBytes chunks =
        tvtest::Outer("PRG1", 1, tvtest::BankChunk("MBK1", 6, 4, tvtest::kNautilusProgramObject, 0, 0, &programs));
    const tvtest::PcgBytes cmb =
        tvtest::Outer("CMB1", 1, tvtest::BankChunk("CBK1", 4, 2, tvtest::kNautilusCombiObject, 0, 0, &combis));
    chunks.insert(chunks.end(), cmb.begin(), cmb.end());
    const tvtest::PcgBytes file = tvtest::PcgFile(chunks);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    return path;
}

// A click on patch p's cell of the bank window's grid, through the display.
bool ClickPatch(tvtest::XUser& user, TVTBankWindow* bank, int p)
{
    CPoint cell;
    GtkWidget* grid = bank != nullptr ? HsWidgetOf(bank->grid.m_hWnd) : nullptr;
    if (grid == nullptr || !tvtest::PatchPoint(bank->grid, p, cell))
        return false;
    user.MoveTo(grid, cell.x, cell.y);
    user.Press();
    user.Release();
    return true;
}

struct ReferencesSeen {
    bool ticked = false;  // the box was ticked when the sheet opened
    bool preferenceOn = false;
    bool imported = false;
    std::string programLine;
    std::string dragged;       // the drag's source and target found in the grid
    std::string movedName;     // patch 3's name after the drag
    int timbreNumber = -1;     // what the combination's second timbre names after it
    std::string movedLine;
    std::string combiLine;
    bool picturesSaved = true;
};

}  // namespace

TEST(NautilusParentChild, AProgramsLineNamesItsCombinationsAndADragKeepsTheCombinationsSound)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    ASSERT_TRUE(std::filesystem::exists(TV_NAUTILUS_SET)) << TV_NAUTILUS_SET;
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::string pcg = WritePcg(std::string(home) + "/Nautilus Songs.PCG");
    tvtest::NautilusBoxes().clear();
    ReferencesSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        // Preferences, the Bank tab: "Show parent/child relationships" ticked, then OK.
        tvtest::AnswerSheet([&] { frame.SendMessage(WM_COMMAND, kPreferencesCommand, 0); },
                            [&](CPropertySheet& sheet) {
                                const tvtest::OpenSheet open{&sheet};
                                for (int i = 0; i < sheet.m_pages.GetSize(); ++i)
                                    if (dynamic_cast<VTPropBankEdit*>(static_cast<CPropertyPage*>(sheet.m_pages.GetAt(i))))
                                        open.ShowPage(i);
                                auto* page = open.Find<VTPropBankEdit>();
                                GtkWidget* box = page != nullptr ? open.WidgetOn(page, "2028") : nullptr;
                                seen.ticked = box != nullptr && GTK_IS_TOGGLE_BUTTON(box) &&
                                              gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box));
                                if (box != nullptr && GTK_IS_TOGGLE_BUTTON(box) && !seen.ticked)
                                    gtk_button_clicked(GTK_BUTTON(box));
                                open.Press("1");
                            });
        seen.preferenceOn = frame.m_basics->MainShowParentChildRelationships(-1) != 0;

        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        TVTEdit* editor = tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal);
        if (editor == nullptr)
            return;
        HsSetAlertHook(&tvtest::AnswerNautilusBox, nullptr);
        // The hub gives up looking for the device and frees the transfer buttons.
        tvtest::Pump([&] { return editor->m_pDoc->GetLayerState(tvtest::kNautilusWaitLayer) == 0; }, 45000);
        tvtest::Pump([] { return false; }, 500);
        std::string answer = pcg;
        HsSetFilePanelHook(
            [](const HsFilePanel&, void* path) -> const char* { return static_cast<std::string*>(path)->c_str(); },
            &answer);
        tvtest::ClickControl(user, editor, tvtest::kNautilusPcgImport);
        seen.imported = tvtest::Pump([] { return tvtest::BoxShown("Finished loading PCG file"); }, 10000);
        HsSetFilePanelHook(nullptr, nullptr);

        // Program 1 of INT-A, clicked in its bank window: the status line names its users.
        TVTBankWindow* programs = tvtest::ShowBank(set, kProgramsIntA);
        if (!ClickPatch(user, programs, 1))
            return;
        seen.programLine = tvtest::StatusLineOf(frame, kProgramLine);
        tvtest::Pump([] { return false; }, 300);
        tvtest::SaveWindowPicture(&frame, "tonevault-nautilus-program-used-by", seen.picturesSaved);

        // Program 1 dragged onto program 3: they swap, and the combination follows.
        CPoint from;
        CPoint to;
        GtkWidget* grid = HsWidgetOf(programs->grid.m_hWnd);
        if (!tvtest::PatchPoint(programs->grid, 1, from) || !tvtest::PatchPoint(programs->grid, 3, to))
            return;
        seen.dragged = "1 to 3";
        user.Drag(grid, from.x, from.y, grid, to.x, to.y);
        DataFile* bank = tvtest::EntryOf(set, kProgramsIntA)->m_pDataFile;
        const auto nameOf3 = [&] {
            char name[96] = {};
            set->doc->GetPatchName(bank, name, 3);
            return std::string(name);
        };
        tvtest::Pump([&] { return nameOf3() == "Warm Strings"; }, 10000);
        seen.movedName = nameOf3();
        Message read{};
        read.m_code = 102;
        read.m_args[0] = reinterpret_cast<void*>(static_cast<intptr_t>(kTimbreAt + kTimbreSize));
        read.m_args[1] = reinterpret_cast<void*>(static_cast<intptr_t>(kCombisIntA));
        read.m_args[2] = nullptr;
        if (set->doc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&read)) != 0)
            seen.timbreNumber = static_cast<int>(static_cast<int64_t>(read.m_value));
        ClickPatch(user, programs, 3);
        seen.movedLine = tvtest::StatusLineOf(frame, kMovedLine);
        tvtest::Pump([] { return false; }, 300);
        tvtest::SaveWindowPicture(&frame, "tonevault-nautilus-program-swapped", seen.picturesSaved);

        // The combination names the programs where they are now.
        TVTBankWindow* combis = tvtest::ShowBank(set, kCombisIntA);
        ClickPatch(user, combis, 0);
        seen.combiLine = tvtest::StatusLineOf(frame, kCombiLine);
        tvtest::Pump([] { return false; }, 300);
        tvtest::SaveWindowPicture(&frame, "tonevault-nautilus-combination-uses", seen.picturesSaved);
        HsSetAlertHook(nullptr, nullptr);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.preferenceOn) << seen.ticked;
    EXPECT_TRUE(seen.imported);
    EXPECT_FALSE(tvtest::BoxShown("PCG File Read Error"));
    EXPECT_EQ(seen.programLine, kProgramLine);
    EXPECT_EQ(seen.dragged, "1 to 3");
    EXPECT_EQ(seen.movedName, "Warm Strings");
    EXPECT_EQ(seen.timbreNumber, 3);
    EXPECT_EQ(seen.movedLine, kMovedLine);
    EXPECT_EQ(seen.combiLine, kCombiLine);
    EXPECT_TRUE(seen.picturesSaved);
}
