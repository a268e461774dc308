// The navigation bar in the shipped Nautilus set as a new user meets it, in the real program
// under the display: File > Open of "Nautilus.kls", a double click on the global editor's row,
// then clicks on the bar and a mode picked in the mode control, through the display's pointer.
// The set stands in free layout; each click shows its editor's page and the mode's editor beside
// the bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "controls/VTControl.h"
#include "controls/VTCustomControl.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/support/panels/EditorObject.h"
#include "tests/support/panels/NautilusSetWalk.h"

namespace navigation_gui {

constexpr int kBar = 1294;
constexpr int kModeControl = 12;
constexpr int kPageLayer = 100;
constexpr WORD kDrumKit = 9936;
constexpr WORD kProgram = 9902;

// A click at x, y of an editor's control, through the display.
void ClickIn(tvtest::XUser& user, TVTEdit* editor, VTControl* control, int x, int y)
{
    GtkWidget* panel = HsWidgetOf(editor->m_hWnd);
    user.MoveTo(panel, control->m_left - editor->m_scrollX + x, control->m_top - editor->m_scrollY + y);
    user.Press();
    user.Release();
    tvtest::Pump([] { return false; }, 300);
}

void Picture(CMainFrame& frame, const char* name, bool& saved)
{
    tvtest::Pump([] { return false; }, 400);
    const char* folder = std::getenv("TV_TEST_OUTPUT");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/" + name + ".png";
    saved = HsSaveWindowPng(&frame, path.c_str()) != 0 && saved;
}

bool Shown(TVTGrp* set, WORD id)
{
    VTDataList* entry = tvtest::EntryOf(set, id);
    return entry != nullptr && entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->IsWindowVisible() != FALSE;
}

// The item of the pop-up menu shown now labelled `label` is chosen, as a click on it chooses.
struct MenuPick {
    const char* label;
    bool picked = false;
};

gboolean PickFromMenu(gpointer data)
{
    auto* pick = static_cast<MenuPick*>(data);
    GtkWidget* menu = tvtest::ShownPopupMenu();
    GtkWidget* item = menu != nullptr ? tvtest::FindMenuItem(menu, pick->label) : nullptr;
    if (item == nullptr)
        return G_SOURCE_CONTINUE;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
    pick->picked = true;
    return G_SOURCE_REMOVE;
}

struct BarSeen {
    bool editorShown = false;
    int autoLayout = -1;
    int barHeight = 0;
    bool barLoaded = false;
    int audioPage = -1;       // the global editor's page variable after "Audio"
    bool audioTitle = false;  // its layer shows, the first page's does not
    bool drumKitShown = false;
    bool globalStillShown = false;
    bool modePicked = false;
    long mode = -1;
    bool programShown = false;
    bool drumKitHidden = false;
    int programPage = -1;
    bool programTitle = false;
    long position = -1;
    int filterPage = -1;
    bool filterTitle = false;
    bool pictures = true;
};

}  // namespace navigation_gui

TEST(NavigationBarInTheShippedSet, ClicksShowPagesAndModeEditorsBesideTheBar)
{
    using navigation_gui::ClickIn;
    using navigation_gui::kBar;
    using navigation_gui::kDrumKit;
    using navigation_gui::kModeControl;
    using navigation_gui::kPageLayer;
    using navigation_gui::kProgram;
    using navigation_gui::Picture;
    using navigation_gui::Shown;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    ASSERT_TRUE(std::filesystem::exists(TV_NAUTILUS_SET)) << TV_NAUTILUS_SET;
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    navigation_gui::BarSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        // The program in the program editor is an HD-1 one playing its first oscillator alone.
        if (VTDataList* program = tvtest::EntryOf(set, kProgram))
            tvtest::SetEditorObjectByte(program->m_pDataFile, 2552, 0);
        TVTEdit* editor = tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal);
        seen.editorShown = editor != nullptr;
        if (editor == nullptr)
            return;
        seen.autoLayout = set->doc->autoLayout;
        auto* bar = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, kBar));
        VTControl* modeControl = tvtest::ControlOf(editor, kModeControl);
        if (bar == nullptr || modeControl == nullptr)
            return;
        seen.barHeight = bar->m_height;
        VTCustomInterface* library = bar->GetCustomInterface();
        seen.barLoaded = library != nullptr;
        if (library == nullptr)
            return;
        tvtest::Pump([] { return false; }, 600);
        const int tab = bar->m_width / 10;
        VTEditDoc* global = editor->m_pDoc;

        // "Audio", the basic tab's second sub-tab, half a tab to the right of the lower row's.
        // The hub's start-up locks the window, which takes no click until it gives up, a few
        // ticks after the editor opened when no device answers: on a loaded machine the first
        // click can come before that, and the user clicks again.
        for (int tries = 0; tries < 10 && global->SendMessage(33166, 20, 0) != 9; ++tries) {
            ClickIn(user, editor, bar, tab + tab / 2 + tab / 2, 16);
            tvtest::Pump([&] { return global->SendMessage(33166, 20, 0) == 9; }, 2000);
        }
        seen.audioPage = static_cast<int>(global->SendMessage(33166, 20, 0));
        seen.audioTitle = global->GetLayerState(kPageLayer + 9) != 0 && global->GetLayerState(kPageLayer + 1) == 0;

        // "Drum Kit": its sub-row opens, the drum kit editor shows its first mode beside the bar.
        ClickIn(user, editor, bar, 5 * tab + tab / 2, 50);
        tvtest::Pump([&] { return Shown(set, kDrumKit); }, 5000);
        seen.drumKitShown = Shown(set, kDrumKit);
        seen.globalStillShown = editor->IsWindowVisible() != FALSE;
        Picture(frame, "tonevault-navigation-sub-row", seen.pictures);

        // The program mode picked in the mode control's list: the program editor shows beside
        // the bar, the drum kit's goes.
        // A menu whose grab the press still held may not open: the user clicks again.
        navigation_gui::MenuPick pick{"Program"};
        for (int tries = 0; tries < 3 && !pick.picked; ++tries) {
            const guint timer = g_timeout_add(100, navigation_gui::PickFromMenu, &pick);
            ClickIn(user, editor, modeControl, modeControl->m_width - 6, modeControl->m_height / 2);
            tvtest::Pump([&] { return pick.picked; }, 3000);
            if (!pick.picked)
                g_source_remove(timer);
        }
        seen.modePicked = pick.picked;
        tvtest::Pump([&] { return library->Fn(3, 0, 0, 0, 0) == 2 && Shown(set, kProgram); }, 5000);
        seen.mode = library->Fn(3, 0, 0, 0, 0);
        seen.programShown = Shown(set, kProgram);
        seen.drumKitHidden = !Shown(set, kDrumKit);

        // "OSC/" "Pitch" of the program, a single-oscillator one: the second oscillator's
        // sub-tabs are disabled; "OSC1" "Basic" is the program editor's page.
        ClickIn(user, editor, bar, 2 * tab + tab / 2, 50);
        VTDataList* program = tvtest::EntryOf(set, kProgram);
        auto* programEditor = program != nullptr ? dynamic_cast<TVTEdit*>(program->m_pEditorWnd) : nullptr;
        if (programEditor != nullptr) {
            tvtest::Pump([&] { return programEditor->m_pDoc->SendMessage(33166, 20, 0) == 15; }, 5000);
            seen.programPage = static_cast<int>(programEditor->m_pDoc->SendMessage(33166, 20, 0));
            seen.programTitle = programEditor->m_pDoc->GetLayerState(kPageLayer + 15) != 0;
        }
        Picture(frame, "tonevault-navigation-disabled-tab", seen.pictures);
        // A click on the disabled "OSC2" "Basic" changes nothing.
        ClickIn(user, editor, bar, 4 * tab + tab / 2 + tab / 2, 16);
        seen.position = library->Fn(5, 0, 0, 0, 0);
        // "Filter": the program editor shows "Filter1" beside the bar.
        ClickIn(user, editor, bar, 3 * tab + tab / 2, 50);
        if (programEditor != nullptr) {
            tvtest::Pump([&] { return programEditor->m_pDoc->SendMessage(33166, 20, 0) == 7; }, 5000);
            seen.filterPage = static_cast<int>(programEditor->m_pDoc->SendMessage(33166, 20, 0));
            seen.filterTitle = programEditor->m_pDoc->GetLayerState(kPageLayer + 7) != 0 &&
                               programEditor->m_pDoc->GetLayerState(kPageLayer + 15) == 0;
        }
        Picture(frame, "tonevault-navigation-program-editor", seen.pictures);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.editorShown);
    EXPECT_EQ(seen.autoLayout, 0);
    EXPECT_EQ(seen.barHeight, 66);
    EXPECT_TRUE(seen.barLoaded);
    EXPECT_EQ(seen.audioPage, 9);
    EXPECT_TRUE(seen.audioTitle);
    EXPECT_TRUE(seen.drumKitShown);
    EXPECT_TRUE(seen.globalStillShown);
    EXPECT_TRUE(seen.modePicked);
    EXPECT_EQ(seen.mode, 2);
    EXPECT_TRUE(seen.programShown);
    EXPECT_TRUE(seen.drumKitHidden);
    EXPECT_EQ(seen.programPage, 15);
    EXPECT_TRUE(seen.programTitle);
    EXPECT_EQ(seen.position, 2);  // "OSC/" "Pitch", its first sub-tab
    EXPECT_EQ(seen.filterPage, 7);
    EXPECT_TRUE(seen.filterTitle);
    EXPECT_TRUE(seen.pictures);
}
