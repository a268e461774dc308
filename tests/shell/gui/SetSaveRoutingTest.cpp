// File > Save Set and Save Set As chosen from the menu bar while a component window or the
// component list of the set window holds the keyboard: the items show the set's texts, are
// enabled, and save the set (never the bank or the patch).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TempHome.h"
#include "bank/TVTBankWindow.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "core/private/Menu.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

// The item of a menu shell whose command number is id; null without one.
GtkWidget* ItemOf(GtkWidget* shell, UINT id)
{
    auto* menu = static_cast<HMENU>(g_object_get_data(G_OBJECT(shell), "hostshim-menu"));
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* node = children; node != nullptr && menu != nullptr; node = node->next) {
        const auto index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(node->data), "hostshim-menu-index"));
        if (index < menu->items.size() && menu->items[index].tag == id)
            found = GTK_WIDGET(node->data);
    }
    g_list_free(children);
    return found;
}

// The state of one File item after the File menu was opened.
struct ItemState {
    std::string label;
    bool enabled = false;
};

// What one choice of the item did.
struct Saved {
    std::vector<std::string> panels;  // the titles of the file panels shown
    bool setFile = false;             // the set file was written at the answered path
};

struct FocusSeen {
    bool focused = false;
    ItemState save, saveAs;
    Saved bySaveAs, bySave;
};

struct Panels {
    std::string path;
    std::vector<std::string>* titles = nullptr;
};

}  // namespace

TEST(SetSaveRouting, SaveSetAndSaveSetAsSaveTheSetWhicheverPartOfTheSetWindowHasTheKeyboard)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    enum Focus { kEditor, kList, kBank };
    const char* const names[] = {"editor", "list", "bank"};
    const std::string folder = tvtest::MakeTempDir("saved sets");
    FocusSeen seen[3];
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        GtkWidget* bar = HsNativeOf(frame.m_pWindow)->menuBar;
        if (set == nullptr || bar == nullptr)
            return;
        VTDataList* program = tvtest::EntryOf(set, tvtest::kDemoProgram);
        VTDataList* bank = tvtest::EntryOf(set, tvtest::kDemoBank);
        CPoint bankRow;
        if (program == nullptr || bank == nullptr || !tvtest::RowMiddle(set->ownedCtl, tvtest::kDemoBank, bankRow))
            return;
        tvtest::MarkBankDefined(bank);
        GtkWidget* fileTitle = tvtest::FindMenuItem(bar, "File");
        auto state = [&](UINT id) {
            ItemState item;
            tvtest::OpenAndCloseMenu(bar, fileTitle);
            if (GtkWidget* widget = ItemOf(gtk_menu_item_get_submenu(GTK_MENU_ITEM(fileTitle)), id)) {
                const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
                item.label = label != nullptr ? label : "";
                item.enabled = gtk_widget_get_sensitive(widget) != FALSE;
            }
            return item;
        };
        auto choose = [&](UINT id, const std::string& path) {
            Saved saved;
            Panels panels{path, &saved.panels};
            std::filesystem::remove(path);
            HsSetFilePanelHook(
                [](const HsFilePanel& panel, void* context) -> const char* {
                    auto* p = static_cast<Panels*>(context);
                    p->titles->emplace_back(panel.title != nullptr ? panel.title : "");
                    return p->path.c_str();
                },
                &panels);
            if (GtkWidget* widget = ItemOf(gtk_menu_item_get_submenu(GTK_MENU_ITEM(fileTitle)), id))
                gtk_menu_item_activate(GTK_MENU_ITEM(widget));
            // The save runs from the main loop; a loaded machine takes its time.
            HsRunMainLoopUntil([&] { return std::filesystem::exists(path); }, 10000);
            HsSetFilePanelHook(nullptr, nullptr);
            saved.setFile = std::filesystem::exists(path);
            return saved;
        };
        for (int focus : {kEditor, kList, kBank}) {
            CWnd* target = set->ownedCtl;
            if (focus == kBank) {
                tvtest::DoubleClick(*set->ownedCtl, bankRow);
                tvtest::Wait([&] { return bank->m_pEditorWnd != nullptr && bank->m_pEditorWnd->IsWindowVisible(); });
                auto* window = dynamic_cast<TVTBankWindow*>(bank->m_pEditorWnd);
                if (window == nullptr)
                    return;
                target = &window->grid;
            } else if (focus == kEditor) {
                target = program->m_pEditorWnd;
                if (target == nullptr)
                    return;
            }
            target->SetFocus();
            HsRunMainLoopUntil([&] { return CWnd::GetFocus() == target; }, 5000);
            FocusSeen& at = seen[focus];
            at.focused = CWnd::GetFocus() == target;
            at.save = state(57603);
            at.saveAs = state(57604);
            // Save As names the set; Save then writes it there again without asking.
            const std::string path = folder + "/" + names[focus] + ".kls";
            at.bySaveAs = choose(57604, path);
            at.bySave = choose(57603, path);
            if (focus == kEditor)
                tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-set-saved-from-editor");
        }
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.alerts.empty());
    for (int focus : {kEditor, kList, kBank}) {
        SCOPED_TRACE(names[focus]);
        const FocusSeen& at = seen[focus];
        EXPECT_TRUE(at.focused);
        EXPECT_EQ(at.save.label, "Save Set");
        EXPECT_TRUE(at.save.enabled);
        EXPECT_EQ(at.saveAs.label, "Save Set As...");
        EXPECT_TRUE(at.saveAs.enabled);
        EXPECT_EQ(at.bySaveAs.panels, (std::vector<std::string>{"Save Set As..."})) << "the set's panel, not the bank's or the patch's";
        EXPECT_TRUE(at.bySaveAs.setFile);
        EXPECT_TRUE(at.bySave.panels.empty()) << "the named set is saved without asking";
        EXPECT_TRUE(at.bySave.setFile);
    }
}
