// The collection pane of the running program as a user works with it, with the display's own
// pointer and keyboard: two patches stored through Patch > Store In... > Collection, the pane's
// quick menu on a right click, Shift+F10 and the Menu key, its menu in the main window's bar
// while it has the focus, finding by name and by tag, the properties and a MIDI Name Document
// exported, a sort, and after a restart everything there in the sorted order. Pictures of each
// step are left in the test output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "collection/DBaseCells.h"
#include "collection/TVTDBase.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/ListTables.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "shell/MainFrame.h"
#include "templates/VTEditorDialogs.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"

// The helpers have a namespace of their own: the suite's files are built as one.
namespace menuswalk {

constexpr int kFindTemplate = 17010;
constexpr int kFindText = 101;

TVTDBase* PaneOf(CMainFrame& frame) { return dynamic_cast<TVTDBase*>(frame.m_client.DBaseWindow()); }

GtkTreeView* TreeOf(TVTDBase& pane) { return pane.List().Table()->m_tree; }

// What each row shows in its "Name" column, in list order.
std::vector<std::string> RowNames(TVTDBase& pane)
{
    std::vector<std::string> names;
    const DBaseCellMode mode{pane.List().m_compact, false};
    for (int row = 0; row < pane.List().GetCount(); ++row)
        names.push_back(DBaseCellText(pane.List().Entry(row), 0, mode));
    return names;
}

std::vector<std::string> SelectedNames(TVTDBase& pane)
{
    std::vector<std::string> names;
    const DBaseCellMode mode{pane.List().m_compact, false};
    for (VTDataList* entry : pane.SelectedEntries())
        names.push_back(DBaseCellText(entry, 0, mode));
    return names;
}

int RowNamed(TVTDBase& pane, const std::string& name)
{
    const std::vector<std::string> names = RowNames(pane);
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// The middle of a row's name, in the tree view's own coordinates.
void RowPoint(GtkTreeView* tree, int row, int* x, int* y)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area{};
    gtk_tree_view_get_background_area(tree, path, nullptr, &area);
    gtk_tree_path_free(path);
    gtk_tree_view_convert_bin_window_to_widget_coords(tree, area.x + 30, area.y + area.height / 2, x, y);
}

void ClickRow(tvtest::XUser& user, TVTDBase& pane, int row)
{
    int x = 0;
    int y = 0;
    RowPoint(TreeOf(pane), row, &x, &y);
    user.MoveTo(GTK_WIDGET(TreeOf(pane)), x, y);
    user.Press();
    user.Release();
    tvtest::Settle(100);
}

// A pull-down of the menu bar by its title (the View menu's "Collection" item is not one).
GtkWidget* BarTitle(GtkWidget* bar, const char* title)
{
    GtkWidget* found = nullptr;
    GList* items = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* item = items; item != nullptr && found == nullptr; item = item->next)
        if (const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)); label && title == std::string(label))
            found = GTK_WIDGET(item->data);
    g_list_free(items);
    return found;
}

GtkWidget* Bar(CMainFrame& frame) { return HsNativeOf(frame.m_pWindow)->menuBar; }

// Chooses an item of the pane's pull-down in the bar (a submenu's item by its path), the
// keyboard in the pane's list as the user left it there (a helper window of the test may have
// taken it since).
bool Choose(CMainFrame& frame, std::initializer_list<const char*> path)
{
    if (TVTDBase* pane = PaneOf(frame))
        pane->FocusList();
    tvtest::Pump([&] { return BarTitle(Bar(frame), "Collection") != nullptr; }, 3000);
    GtkWidget* title = BarTitle(Bar(frame), "Collection");
    GtkWidget* menu = title != nullptr ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(title)) : nullptr;
    GtkWidget* item = nullptr;
    for (const char* label : path) {
        item = menu != nullptr ? tvtest::FindMenuItem(menu, label) : nullptr;
        if (item == nullptr)
            return false;
        menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
    }
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    return true;
}

// A quick menu seen while it shows, pictured and closed.
struct MenuLook {
    std::string picture;
    bool shown = false;
    std::vector<std::string> labels;
    int looks = 0;
};

gboolean LookAndClose(gpointer data)
{
    auto* look = static_cast<MenuLook*>(data);
    GtkWidget* window = nullptr;
    GtkWidget* menu = tvtest::ShownPopupMenu(&window);
    if (menu == nullptr)
        return ++look->looks < 50 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    look->shown = true;
    look->labels = tvtest::MenuLabels(menu);
    tvtest::SavePicture(window, look->picture);
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    return G_SOURCE_REMOVE;
}

// Runs act while a timer waits for the quick menu it opens.
MenuLook QuickMenuOf(const std::string& picture, const std::function<void()>& act)
{
    MenuLook look;
    look.picture = picture;
    const guint timer = g_timeout_add(200, LookAndClose, &look);
    act();
    tvtest::Wait([&] { return look.shown || look.looks >= 50; }, 12000);
    if (!look.shown && look.looks < 50)
        g_source_remove(timer);
    tvtest::Settle(100);
    return look;
}

// The editor's patch, named and tagged, stored through Patch > Store In... and the store
// dialog's Collection button, clicked.
bool StoreThroughTheMenu(CMainFrame& frame, TVTEdit& editor, tvtest::XUser& user, const char* name, const char* tag)
{
    DataFile* file = editor.m_pDoc->GetDataFile();
    frame.m_client.m_basics->SetPatchName(file, 0, const_cast<char*>(name));
    if (file->m_pFind == nullptr)
        AllocChunk(&file->m_pFind, &file->m_findLen, 128);
    std::memset(file->m_pFind, 0, file->m_findLen);
    std::strncpy(file->m_pFind, tag, 15);
    bool clicked = false;
    tvtest::DialogAnswer answer(BankSaveDlg::kTemplate, [&](CDialog& dialog) {
        tvtest::Settle(150);
        GtkWidget* window = HsNativeOf(dialog.m_pWindow)->window;
        GtkWidget* button = tvtest::FindWidget(window, std::to_string(BankSaveDlg::kCollection));
        if (button == nullptr) {
            dialog.EndDialog(IDCANCEL);
            return;
        }
        GtkAllocation area;
        gtk_widget_get_allocation(button, &area);
        user.MoveTo(button, area.width / 2, area.height / 2);
        user.Press();
        user.Release();
        clicked = true;
    });
    editor.SetFocus();
    GtkWidget* item = tvtest::FindMenuItem(Bar(frame), "Store In...");
    if (item == nullptr)
        return false;
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    tvtest::Pump([] { return HsRunningModalDialogs() == 0; }, 5000);
    return clicked;
}

// Answers a file panel with a path, remembering its title.
struct PanelAnswer {
    std::string path;
    std::string title;
};
const char* AnswerPanel(const HsFilePanel& panel, void* context)
{
    auto* answer = static_cast<PanelAnswer*>(context);
    answer->title = panel.title != nullptr ? panel.title : "";
    return answer->path.c_str();
}

// Finds text through Find..., the dialog filled in and confirmed; a picture of it once.
void FindThroughTheMenu(CMainFrame& frame, const std::string& text, const char* picture = nullptr)
{
    tvtest::DialogAnswer answer(kFindTemplate, [&](CDialog& dialog) {
        dialog.SetDlgItemText(kFindText, text.c_str());
        if (picture != nullptr) {
            tvtest::Settle(150);
            tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, picture);
        }
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(Choose(frame, {"Find..."}));
    tvtest::Pump([] { return HsRunningModalDialogs() == 0; }, 5000);
    EXPECT_TRUE(answer.Answered());
}

void SavePane(CMainFrame& frame, const char* picture)
{
    tvtest::Settle(200);
    tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, picture);
}

struct Seen {
    bool stored = false;
    std::vector<std::string> afterStore;
    MenuLook rightClick, shiftF10, menuKey;
    std::vector<std::string> rightClickSelection;
    bool barWithoutFocus = false;
    bool barWithFocus = false;
    std::vector<std::string> barItems;
    bool findEnabled = false, printEnabled = true, nameDocumentEnabledForPatches = true;
    std::vector<std::string> foundByName, foundByTag, keptAfterNothingFound;
    std::string properties;
    std::string nameDocument;
    std::vector<std::string> afterLoad;
    std::vector<std::string> sorted;
    bool barAfterFocusLeft = true;
    bool barAfterPaneHidden = true;
    bool paneHidden = false;
};

TEST(CollectionMenusWalk, StoredPatchesAreFoundExportedSortedAndKeptThroughARestart)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    const std::string exports = tvtest::MakeTempDir("collection-exports");
    Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        VTClient& client = frame.m_client;
        // A collection kept from before: one patch, whose file is named "Zebra".
        char data[256] = {};
        client.m_basics->MainGetDataPath(data, sizeof data);
        const std::string folder = std::string(data) + "/Collections";
        std::filesystem::create_directories(folder);
        {
            DataFile* old = tvtest::MakeDataFile("Demo", 16, false, 9);
            AllocChunk(&old->m_pName, &old->m_nameLen, 33);
            std::strcpy(old->m_pName, "Old Strings");
            GetSynth(old)->m_namesInNamePart = 1;
            AllocChunk(&old->m_pFile, &old->m_fileLen, 64);
            std::snprintf(old->m_pFile, old->m_fileLen, "Zebra");
            VTDataList* chain = new VTDataList;
            chain->m_pDataFile = old;
            ASSERT_TRUE(DiskDataBaseWrite(client.m_basics, 1, folder.c_str(), "Default.klc", chain, false));
            FreeDataFile(old);
            FreeDataList(chain);
        }
        // The pane made at start read the folder before the file was there: View > Collection
        // opens it on the file, as at the next start.
        if (client.m_dbaseHost.m_hWnd != nullptr)
            client.m_dbaseHost.SendMessage(WM_CLOSE, 0, 0);
        gtk_menu_item_activate(GTK_MENU_ITEM(tvtest::FindMenuItem(Bar(frame), "Collection")));
        TVTDBase* pane = PaneOf(frame);
        ASSERT_NE(pane, nullptr);

        TVTGrp* set = tvtest::SetWindowOf(frame);
        VTDataList* program = set != nullptr ? tvtest::EntryOf(set, tvtest::kDemoProgram) : nullptr;
        tvtest::Pump([&] { return program != nullptr && dynamic_cast<TVTEdit*>(program->m_pEditorWnd) != nullptr; },
                     10000);
        auto* editor = program != nullptr ? dynamic_cast<TVTEdit*>(program->m_pEditorWnd) : nullptr;
        ASSERT_NE(editor, nullptr) << "no editor for the demo program";
        if (DFXtra* xtra = GetXtraHead(editor->m_pDoc->GetDataFile()))
            xtra->m_notDefined = 0;
        seen.stored = StoreThroughTheMenu(frame, *editor, user, "Warm Pad", "Ambient") &&
                      StoreThroughTheMenu(frame, *editor, user, "Bright Lead", "");
        seen.afterStore = RowNames(*pane);
        ASSERT_EQ(seen.afterStore.size(), 3u);
        // The keyboard in the editor: the bar holds no menu of the pane.
        editor->SetFocus();
        tvtest::Pump([&] { return BarTitle(Bar(frame), "Collection") == nullptr; }, 3000);
        seen.barWithoutFocus = BarTitle(Bar(frame), "Collection") == nullptr;

        // The quick menu: a right click on a row makes it the selection.
        const int bright = RowNamed(*pane, "Bright Lead");
        ASSERT_GE(bright, 0);
        int x = 0;
        int y = 0;
        RowPoint(TreeOf(*pane), bright, &x, &y);
        user.MoveTo(GTK_WIDGET(TreeOf(*pane)), x, y);
        seen.rightClick = QuickMenuOf("tonevault-collection-quick-menu-right-click", [&] {
            user.Press(3);
            user.Release(3);
        });
        seen.rightClickSelection = SelectedNames(*pane);
        // With the keys, the list having the keyboard.
        ClickRow(user, *pane, bright);
        seen.shiftF10 = QuickMenuOf("tonevault-collection-quick-menu-shift-f10", [&] { user.Key(GDK_KEY_F10, GDK_SHIFT_MASK); });
        seen.menuKey = QuickMenuOf("tonevault-collection-quick-menu-menu-key", [&] { user.Key(GDK_KEY_Menu); });

        // The pane has the focus: its menu is in the bar.
        tvtest::Pump([&] { return BarTitle(Bar(frame), "Collection") != nullptr; }, 3000);
        GtkWidget* title = BarTitle(Bar(frame), "Collection");
        seen.barWithFocus = title != nullptr;
        ASSERT_NE(title, nullptr);
        seen.barItems = tvtest::MenuLabels(Bar(frame));
        GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
        gtk_menu_shell_select_item(GTK_MENU_SHELL(Bar(frame)), title);
        tvtest::Settle(300);
        seen.findEnabled = gtk_widget_get_sensitive(tvtest::FindMenuItem(menu, "Find..."));
        seen.printEnabled = gtk_widget_get_sensitive(tvtest::FindMenuItem(menu, "Print"));
        tvtest::SavePicture(gtk_widget_get_toplevel(menu), "tonevault-collection-menu-in-the-bar");
        SavePane(frame, "tonevault-collection-bar-with-the-pane-menu");
        GtkWidget* exportItem = tvtest::FindMenuItem(menu, "Export");
        gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), exportItem);
        tvtest::Settle(300);
        GtkWidget* exportMenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(exportItem));
        seen.nameDocumentEnabledForPatches =
            gtk_widget_get_sensitive(tvtest::FindMenuItem(exportMenu, "MIDI Name Document..."));
        tvtest::SavePicture(gtk_widget_get_toplevel(exportMenu), "tonevault-collection-export-menu");
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(Bar(frame)));
        tvtest::Settle(100);

        // Finding by name, by tag, and nothing.
        FindThroughTheMenu(frame, "bright", "tonevault-collection-find-dialog");
        seen.foundByName = SelectedNames(*pane);
        FindThroughTheMenu(frame, "AMBIENT");
        seen.foundByTag = SelectedNames(*pane);
        SavePane(frame, "tonevault-collection-found-by-tag");
        FindThroughTheMenu(frame, "Nothing Like It");
        seen.keptAfterNothingFound = SelectedNames(*pane);

        // The properties of every entry.
        PanelAnswer properties{exports + "/Default.csv", {}};
        HsSetFilePanelHook(AnswerPanel, &properties);
        EXPECT_TRUE(Choose(frame, {"Export", "Properties..."}));
        HsSetFilePanelHook(nullptr, nullptr);
        seen.properties = tvtest::ReadFileBytes(properties.path);

        // A set loaded from its file, and its MIDI Name Document.
        VTDataList* bank = tvtest::EntryOf(set, tvtest::kDemoBank);
        ASSERT_NE(bank, nullptr);
        DataFile* programCopy = AllocDataDup(program->m_pDataFile);
        DataFile* bankCopy = AllocDataDup(bank->m_pDataFile);
        tvtest::MarkBankDefined(bank);
        if (DFXtra* xtra = GetXtra(bankCopy))
            xtra->m_notDefined = 0;
        if (bankCopy->m_pBdef != nullptr)
            std::memset(bankCopy->m_pBdef, 0, bankCopy->m_bdefLen);
        ASSERT_TRUE(tvtest::WriteSetFile(exports, "Demo Set.KLS", {programCopy, bankCopy}));
        PanelAnswer setFile{exports + "/Demo Set.KLS", {}};
        HsSetFilePanelHook(AnswerPanel, &setFile);
        EXPECT_TRUE(Choose(frame, {"Entry", "Load..."}));
        HsSetFilePanelHook(nullptr, nullptr);
        EXPECT_EQ(setFile.title, "Load Data File...");
        seen.afterLoad = RowNames(*pane);
        ASSERT_EQ(seen.afterLoad.size(), 4u);
        ClickRow(user, *pane, 3);
        PanelAnswer nameDocument{exports + "/Demo Synth.midnam", {}};
        HsSetFilePanelHook(AnswerPanel, &nameDocument);
        EXPECT_TRUE(Choose(frame, {"Export", "MIDI Name Document..."}));
        HsSetFilePanelHook(nullptr, nullptr);
        seen.nameDocument = tvtest::ReadFileBytes(nameDocument.path);

        // Sorted by the entries' file names; the set keeps its place.
        ClickRow(user, *pane, 0);
        EXPECT_TRUE(Choose(frame, {"Sort", "By File Name"}));
        seen.sorted = RowNames(*pane);
        SavePane(frame, "tonevault-collection-sorted");

        // The focus goes to the editor: the bar gives the pane's menu back; and so when the pane
        // that has it is hidden (View > Collection).
        editor->SetFocus();
        tvtest::Pump([&] { return BarTitle(Bar(frame), "Collection") == nullptr; }, 3000);
        seen.barAfterFocusLeft = BarTitle(Bar(frame), "Collection") != nullptr;
        pane->FocusList();
        tvtest::Pump([&] { return BarTitle(Bar(frame), "Collection") != nullptr; }, 3000);
        gtk_menu_item_activate(GTK_MENU_ITEM(tvtest::FindMenuItem(Bar(frame), "Collection")));
        tvtest::Pump([&] { return BarTitle(Bar(frame), "Collection") == nullptr; }, 3000);
        seen.barAfterPaneHidden = BarTitle(Bar(frame), "Collection") != nullptr;
        seen.paneHidden = !client.m_dbaseHost.IsWindowVisible();
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(seen.stored) << "Store In and its Collection button";
    const std::vector<std::string> stored{"Old Strings", "Warm Pad", "Bright Lead"};
    EXPECT_EQ(seen.afterStore, stored);

    for (const MenuLook* look : {&seen.rightClick, &seen.shiftF10, &seen.menuKey}) {
        SCOPED_TRACE(look->picture);
        ASSERT_TRUE(look->shown) << "no quick menu";
        ASSERT_EQ(look->labels.size(), 4u);
        EXPECT_EQ(look->labels[0], "Copy to Demo Program Editor");
        EXPECT_EQ(look->labels[2], "Delete");
        EXPECT_EQ(look->labels[3].rfind("Transmit", 0), 0u) << look->labels[3];
    }
    EXPECT_EQ(seen.rightClickSelection, std::vector<std::string>{"Bright Lead"});

    EXPECT_TRUE(seen.barWithoutFocus);
    EXPECT_TRUE(seen.barWithFocus);
    EXPECT_EQ(seen.barItems, (std::vector<std::string>{"Tonevault", "File", "Edit", "View", "MIDI", "Patch",
                                                        "Collection", "Help"}));
    EXPECT_TRUE(seen.findEnabled);
    EXPECT_FALSE(seen.printEnabled);
    EXPECT_FALSE(seen.nameDocumentEnabledForPatches) << "a set's export only";

    EXPECT_EQ(seen.foundByName, std::vector<std::string>{"Bright Lead"});
    EXPECT_EQ(seen.foundByTag, std::vector<std::string>{"Warm Pad"});
    EXPECT_EQ(seen.keptAfterNothingFound, std::vector<std::string>{"Warm Pad"});
    const auto told = [&](const char* text) {
        return std::any_of(run.alerts.begin(), run.alerts.end(),
                           [&](const std::string& alert) { return alert.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(told("No entry of the collection has a name holding \"Nothing Like It\""));
    EXPECT_TRUE(told("On Linux each sequencer has a folder of its own"));
    EXPECT_FALSE(told("Library/Audio"));
    std::string alerts;
    for (const std::string& alert : run.alerts)
        alerts += alert + "\n";
    EXPECT_EQ(run.alerts.size(), 2u) << alerts;

    std::vector<std::string> lines;
    for (size_t at = 0; at < seen.properties.size();) {
        const size_t end = std::min(seen.properties.find('\n', at), seen.properties.size());
        lines.push_back(seen.properties.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 4u) << seen.properties;
    EXPECT_EQ(lines[0].rfind("Name,Type,", 0), 0u);
    EXPECT_EQ(lines[2].rfind("Warm Pad,", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("Bright Lead,", 0), 0u) << lines[3];

    EXPECT_NE(seen.nameDocument.find("<MIDINameDocument>"), std::string::npos) << seen.nameDocument;
    EXPECT_NE(seen.nameDocument.find("<Manufacturer>Orvane</Manufacturer>"), std::string::npos);
    EXPECT_NE(seen.nameDocument.find("<Model>Demo Synth</Model>"), std::string::npos);

    ASSERT_EQ(seen.sorted.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(seen.sorted.begin(), seen.sorted.begin() + 3),
              (std::vector<std::string>{"Warm Pad", "Bright Lead", "Old Strings"}));
    EXPECT_FALSE(seen.barAfterFocusLeft);
    EXPECT_TRUE(seen.paneHidden);
    EXPECT_FALSE(seen.barAfterPaneHidden);

    // After a restart: the patches all there, in the sorted order. The single-instrument program
    // does not read a set back from its collection file.
    std::vector<std::string> restarted;
    const tvtest::ProgramRun again = tvtest::RunProgram([&](CMainFrame& frame) {
        if (frame.m_client.DBaseWindow() == nullptr || !frame.m_client.m_dbaseHost.IsWindowVisible())
            gtk_menu_item_activate(GTK_MENU_ITEM(tvtest::FindMenuItem(Bar(frame), "Collection")));
        if (TVTDBase* pane = PaneOf(frame)) {
            restarted = RowNames(*pane);
            SavePane(frame, "tonevault-collection-after-restart");
        }
    });
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(restarted, (std::vector<std::string>{"Warm Pad", "Bright Lead", "Old Strings"}));
    EXPECT_EQ(seen.sorted.back(), seen.afterLoad.back()) << "the set keeps its place";
}

}  // namespace menuswalk
