// The demo set, as a new user stores patches in the collection. The program's editor: the
// right-click menu on an empty part of the panel offers "Store in...", the store dialog opens,
// its Collection button is clicked, and View > Collection then holds the patch by name. The
// bank's window: Mix All on two chosen patches opens the audition dialog, whose store buttons
// put the generated patches into the main window's collection pane.
// Pictures of the menus, the dialogs and the pane are left in the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bank/BankDialogs.h"
#include "bank/TVTBankWindow.h"
#include "collection/TVTDBase.h"
#include "core/DataFile.h"
#include "core/TVTIconBar2.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Dialog.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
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

namespace {

// Records the alerts shown; the question before the audition dialog closes is answered Yes,
// any other question No, a message OK.
int RecordAlert(const HsAlert& alert, void* context)
{
    const std::string text = alert.text != nullptr ? alert.text : "";
    static_cast<std::vector<std::string>*>(context)->push_back(
        std::string(alert.caption != nullptr ? alert.caption : "") + " / " + text);
    if (alert.buttonCount == 2)
        return text.rfind("Except for those patches already stored", 0) == 0 ? 0 : 1;
    return 0;
}

// The names of the collection pane's rows in order; empty without the pane.
std::vector<std::string> PaneNames(CMainFrame& frame)
{
    std::vector<std::string> names;
    auto* pane = dynamic_cast<TVTDBase*>(frame.m_client.DBaseWindow());
    for (int row = 0; pane != nullptr && row < pane->RowCount(); ++row) {
        VTDataList* entry = pane->RowEntry(row);
        char name[VTBasics::kPatchNameSize + 1] = {};
        if (entry != nullptr)
            frame.m_client.m_basics->GetPatchName(entry->m_pDataFile, 0, name);
        names.emplace_back(name);
    }
    return names;
}

// A click at a point of a window as the window system delivers it, with the modifier keys of
// the GDK mask held.
void ClickWith(CWnd& window, CPoint at, guint modifiers)
{
    GdkWindow* gdk = gtk_widget_get_window(HsWidgetOf(window.m_hWnd));
    static guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    time += 2000;
    tvtest::Button(gdk, GDK_BUTTON_PRESS, at.x, at.y, time, modifiers);
    tvtest::Button(gdk, GDK_BUTTON_RELEASE, at.x, at.y, time + 10, modifiers | GDK_BUTTON1_MASK);
}

// The pointer's press and release in the middle of a widget.
void PressIn(tvtest::XUser& user, GtkWidget* widget)
{
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    user.MoveTo(widget, area.width / 2, area.height / 2);
    user.Press();
    user.Release();
}

struct AuditionSeen {
    bool mixAllEnabled = false;
    bool dialogShown = false;
    std::vector<std::string> lines;    // the dialog's list of generated patches
    int chosen = -1;                   // the line chosen by the click
    std::vector<std::string> stores;   // the Bank Editor's alerts while the dialog showed
    bool paneShown = false;
    std::vector<std::string> before;   // the pane's rows before Mix All
    std::vector<std::string> after;    // and after the dialog closed
    bool pictureSaved = false;
};

}  // namespace

TEST(StoreInCollection, TheBanksMixAllAuditionStoresIntoTheMainWindowsCollection)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    AuditionSeen seen;
    std::vector<std::string> alerts;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        HsSetAlertHook(RecordAlert, &alerts);
        TVTBankWindow* window = tvtest::OpenDemoBank(tvtest::SetWindowOf(frame));
        ASSERT_NE(window, nullptr) << "the demo bank's window";
        seen.before = PaneNames(frame);

        // Patch 1 clicked, patch 4 shift-clicked: the four from 1 on are chosen.
        CPoint first;
        CPoint last;
        ASSERT_TRUE(tvtest::PatchPoint(window->grid, 1, first));
        ASSERT_TRUE(tvtest::PatchPoint(window->grid, 4, last));
        ClickWith(window->grid, first, 0);
        ClickWith(window->grid, last, GDK_SHIFT_MASK);
        tvtest::Settle(200);
        ASSERT_EQ(window->grid.GetSelCount(), 4);
        TVTIconBar2* bar = window->buttonBar;
        ASSERT_NE(bar, nullptr);
        const TVTIconBarButton* mixAll = bar->GetButton(bankcmd::kMixAll);
        seen.mixAllEnabled = mixAll != nullptr && bar->FrameOf(*mixAll) != 3;
        ASSERT_TRUE(seen.mixAllEnabled) << "Mix All is offered for two or more defined patches";

        const auto bankAlerts = [&] {
            std::vector<std::string> shown;
            for (const std::string& alert : alerts)
                if (alert.rfind("Bank Editor / ", 0) == 0 && alert.find("Except for") == std::string::npos)
                    shown.push_back(alert.substr(14));
            return shown;
        };
        tvtest::DialogAnswer answer(VTBankAuditionDlg::kTemplate, [&](CDialog& dialog) {
            seen.dialogShown = true;
            auto& audition = static_cast<VTBankAuditionDlg&>(dialog);
            for (int i = 0; i < audition.list.GetCount(); ++i) {
                CString line;
                audition.list.GetText(i, line);
                seen.lines.emplace_back(static_cast<const char*>(line));
            }
            tvtest::Settle(200);
            GtkWidget* shown = HsNativeOf(dialog.m_pWindow)->window;
            tvtest::SavePicture(shown, "tonevault-bank-audition-dialog");
            GtkWidget* storeAll = tvtest::FindWidget(shown, std::to_string(VTBankAuditionDlg::kStoreAll));
            GtkWidget* store = tvtest::FindWidget(shown, std::to_string(VTBankAuditionDlg::kStore));
            if (storeAll != nullptr && store != nullptr) {
                PressIn(user, storeAll);
                tvtest::Wait([&] { return !bankAlerts().empty(); }, 3000);
                // A click on the first line chooses it, then it is stored on its own.
                if (GtkWidget* lines = tvtest::FindWidget(shown, std::to_string(VTBankAuditionDlg::kList))) {
                    GtkAllocation area;
                    gtk_widget_get_allocation(lines, &area);
                    user.MoveTo(lines, area.width / 3, 10);
                    user.Press();
                    user.Release();
                }
                tvtest::Wait([&] { return gtk_widget_get_sensitive(store) != FALSE; }, 3000);
                seen.chosen = audition.list.GetCurSel();
                PressIn(user, store);
                tvtest::Wait([&] { return bankAlerts().size() > 1; }, 3000);
            }
            seen.stores = bankAlerts();
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        CRect button;
        ASSERT_TRUE(bar->GetButtonRect(bankcmd::kMixAll, &button));
        user.MoveTo(HsWidgetOf(bar->m_hWnd), button.left + button.Width() / 2, button.top + button.Height() / 2);
        user.Press();
        user.Release();
        tvtest::Wait([&] { return answer.Answered() && HsRunningModalDialogs() == 0; }, 20000);

        seen.paneShown = frame.m_client.DBaseWindow() != nullptr;
        seen.after = PaneNames(frame);
        tvtest::Settle(400);
        const char* folder = std::getenv("TV_TEST_OUTPUT");
        const std::string path =
            std::string(folder != nullptr ? folder : "/tmp") + "/tonevault-bank-audition-stored-in-collection.png";
        seen.pictureSaved = HsSaveWindowPng(&frame, path.c_str()) != 0;
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(seen.mixAllEnabled);
    ASSERT_TRUE(seen.dialogShown) << "Mix All opens the audition dialog";
    ASSERT_FALSE(seen.lines.empty());
    EXPECT_EQ(seen.chosen, 0) << "a click on a line chooses it";
    EXPECT_EQ(seen.stores, (std::vector<std::string>{"All generated Patches added to Collection...",
                                                     "Patch added to Collection..."}));
    EXPECT_TRUE(seen.paneShown);
    EXPECT_TRUE(seen.pictureSaved);
    // Store All names each patch by the mix's prefix and its line number; the single store keeps
    // the line's own name.
    std::vector<std::string> added(seen.after.begin() + static_cast<long>(std::min(seen.before.size(), seen.after.size())),
                                   seen.after.end());
    ASSERT_EQ(added.size(), seen.lines.size() + 1);
    for (size_t i = 0; i < seen.lines.size(); ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "MA%03zu-", i);
        EXPECT_EQ(added[i].rfind(number, 0), 0u) << added[i];
    }
    EXPECT_EQ(added.back(), seen.lines[0]);
}
