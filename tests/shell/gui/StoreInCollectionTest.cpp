// The demo program's editor in the demo set, as a new user stores a patch in the collection:
// the right-click menu on an empty part of the panel offers "Store in...", the store dialog
// opens, its Collection button is clicked, and View > Collection then holds the patch by name.
// Pictures of the menu and of the dialog are left in the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Dialog.h"
#include "shell/MainFrame.h"
#include "templates/VTEditorDialogs.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace {

constexpr const char* kStoreIn = "Store in...";

// What the menu showed and whether "Store in..." could be chosen; it is chosen when it can.
struct MenuSeen {
    bool shown = false;
    bool storeInOffered = false;
    bool storeInEnabled = false;
    int looks = 0;  // a menu not seen in 10 s is given up
};

gboolean ChooseStoreIn(gpointer data)
{
    auto* seen = static_cast<MenuSeen*>(data);
    GtkWidget* window = nullptr;
    GtkWidget* menu = tvtest::ShownPopupMenu(&window);
    if (menu == nullptr)
        return ++seen->looks < 50 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    seen->shown = true;
    tvtest::SavePicture(window, "tonevault-editor-menu-store-in");
    GtkWidget* item = tvtest::FindMenuItem(menu, kStoreIn);
    seen->storeInOffered = item != nullptr;
    seen->storeInEnabled = item != nullptr && gtk_widget_get_sensitive(item);
    // As a click on the item: the menu closes, then the item acts.
    if (seen->storeInEnabled)
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
    else
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    return G_SOURCE_REMOVE;
}

struct StoreSeen {
    std::string patchName;
    bool dialogShown = false;
    bool collectionShownInDialog = false;
    bool collectionPane = false;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

}  // namespace

TEST(StoreInCollection, TheEditorsStoreInReachesTheCollectionByItsButton)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    MenuSeen menu;
    StoreSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        VTDataList* program = set != nullptr ? tvtest::EntryOf(set, tvtest::kDemoProgram) : nullptr;
        tvtest::Pump([&] { return program != nullptr && dynamic_cast<TVTEdit*>(program->m_pEditorWnd) != nullptr; },
                     10000);
        auto* editor = program != nullptr ? dynamic_cast<TVTEdit*>(program->m_pEditorWnd) : nullptr;
        ASSERT_NE(editor, nullptr) << "no editor for the demo program";
        // Without an instrument the program is never received; as after a receive, it holds
        // data, so no question comes before the menu.
        if (DFXtra* xtra = GetXtraHead(editor->m_pDoc->GetDataFile()))
            xtra->m_notDefined = 0;
        const CPoint empty = tvtest::EmptyPanelPoint(*editor);
        ASSERT_GE(empty.x, 0) << "no empty part of the panel";
        char name[VTBasics::kPatchNameSize + 1] = {};
        frame.m_client.m_basics->GetPatchName(editor->m_pDoc->GetDataFile(), 0, name);
        seen.patchName = name;
        seen.before = tvtest::DefaultCollectionNames(frame.m_client.m_basics);

        tvtest::DialogAnswer answer(BankSaveDlg::kTemplate, [&](CDialog& dialog) {
            seen.dialogShown = true;
            CWnd* button = dialog.GetDlgItem(BankSaveDlg::kCollection);
            seen.collectionShownInDialog = button != nullptr && button->IsWindowVisible() != 0;
            tvtest::Settle(200);
            GtkWidget* window = HsNativeOf(dialog.m_pWindow)->window;
            tvtest::SavePicture(window, "tonevault-store-in-dialog");
            GtkWidget* widget = tvtest::FindWidget(window, std::to_string(BankSaveDlg::kCollection));
            if (!seen.collectionShownInDialog || widget == nullptr) {
                dialog.EndDialog(IDCANCEL);
                return;
            }
            GtkAllocation area;
            gtk_widget_get_allocation(widget, &area);
            user.MoveTo(widget, area.width / 2, area.height / 2);
            user.Press();
            user.Release();
        });
        const guint timer = g_timeout_add(200, ChooseStoreIn, &menu);
        editor->SendMessage(WM_RBUTTONDOWN, 0x08, static_cast<LPARAM>(empty.y) << 16 | empty.x);
        if (!menu.shown && menu.looks < 50)
            g_source_remove(timer);
        tvtest::Pump([] { return HsRunningModalDialogs() == 0; }, 5000);

        // View > Collection, as the user looks for the patch.
        GtkWidget* bar = HsNativeOf(frame.m_pWindow)->menuBar;
        GtkWidget* item = bar != nullptr ? tvtest::FindMenuItem(bar, "Collection") : nullptr;
        if (item != nullptr && frame.m_client.DBaseWindow() == nullptr)
            gtk_menu_item_activate(GTK_MENU_ITEM(item));
        seen.collectionPane = frame.m_client.DBaseWindow() != nullptr;
        seen.after = tvtest::DefaultCollectionNames(frame.m_client.m_basics);
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(menu.shown) << "no menu on the empty panel";
    ASSERT_TRUE(menu.storeInOffered) << "the editor in a set offers Store in";
    ASSERT_TRUE(menu.storeInEnabled) << "the set holds the program's bank: Store in can be chosen";
    ASSERT_TRUE(seen.dialogShown) << "Store in opens the store dialog";
    EXPECT_TRUE(seen.collectionShownInDialog);
    EXPECT_TRUE(seen.collectionPane);
    ASSERT_FALSE(seen.patchName.empty());
    EXPECT_EQ(std::count(seen.after.begin(), seen.after.end(), seen.patchName),
              std::count(seen.before.begin(), seen.before.end(), seen.patchName) + 1)
        << "the collection holds the stored patch by its name";
}
