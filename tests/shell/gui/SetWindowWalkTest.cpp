// The set window walked as a user walks it under the display: F3 on a set of two instruments
// shows the second, a set saved with Save Set As comes back with File > Open, and a double
// click on a bank patch shows the program's editor in place of the bank window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TempHome.h"
#include "bank/TVTBankWindow.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/PanelLooks.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/gui/helpers/TopWindows.h"

namespace {

// The program's top-level X window: its title starts with "Tonevault"; 0 when none.
Window MainXWindow(Display* display)
{
    for (const tvtest::TopWindow& window : tvtest::WindowsOf(display, getpid()))
        if (window.title.rfind("Tonevault", 0) == 0)
            return window.id;
    return 0;
}

// Runs the program's loop until done answers true or the time has passed.
bool RunUntil(const std::function<bool()>& done, int ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 20; ++i)
            PeekMessage(nullptr, nullptr, 0, 0, 0);
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

std::vector<std::string> Models(CWnd* set)
{
    std::vector<std::string> models;
    auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST)) : nullptr;
    for (; list != nullptr; list = list->m_pNext)
        if (const Synth* synth = GetSynth(list->m_pDataFile))
            models.emplace_back(synth->m_model);
    return models;
}

// A second Demo Synth joins the set: copies of the set's components as its instance 2.
void AddSecondInstrument(TVTGrp& set)
{
    VTDataList* chain = nullptr;
    VTDataList** tail = &chain;
    for (VTDataList* entry = set.doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        DataFile* copy = AllocDataDup(entry->m_pDataFile);
        if (copy == nullptr)
            continue;
        if (DFXtra* xtra = GetXtra(copy))
            xtra->m_instance = 1;
        *tail = new VTDataList;
        (*tail)->m_pDataFile = copy;
        tail = &(*tail)->m_pNext;
    }
    set.SendMessage(WM_SET_LOADLIST, 0, reinterpret_cast<LPARAM>(chain));
}

struct F3Seen {
    int instruments = 0;
    int before = -2;
    int after = -2;
    bool listFocused = false;
};

}  // namespace

TEST(SetWindowWalk, F3OnATwoInstrumentSetShowsTheSecondInstrument)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    F3Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        if (set == nullptr)
            return;
        AddSecondInstrument(*set);
        CStringArray names;
        set->ownedCtl->GetInstrumentList(names);
        seen.instruments = names.GetSize();
        seen.before = set->ownedCtl->GetCurrentInstrumentNum();
        // The user clicks into the component list and presses F3.
        const Window window = MainXWindow(display);
        if (window == 0)
            return;
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        // The activation that follows hands the keyboard to the editor; the click takes it.
        // On a loaded machine the activation may come later still: the click is repeated
        // until the list keeps the keyboard.
        RunUntil([] { return false; }, 500);
        for (int tries = 0; tries < 5 && !seen.listFocused; ++tries) {
            set->ownedCtl->SetFocus();
            RunUntil([] { return false; }, 300);
            seen.listFocused = CWnd::GetFocus() == set->ownedCtl;
        }
        const KeyCode f3 = XKeysymToKeycode(display, XK_F3);
        XTestFakeKeyEvent(display, f3, True, 0);
        XTestFakeKeyEvent(display, f3, False, 0);
        XFlush(display);
        RunUntil([&] { return set->ownedCtl->GetCurrentInstrumentNum() == 1; });
        seen.after = set->ownedCtl->GetCurrentInstrumentNum();
    });
    XCloseDisplay(display);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(seen.instruments, 2);
    EXPECT_EQ(seen.before, 0);
    EXPECT_TRUE(seen.listFocused);
    EXPECT_EQ(seen.after, 1);
}

namespace {

struct Reopened {
    bool saved = false;
    std::string setName;
    std::vector<std::string> models;
    std::vector<std::string> panels;  // the titles of the panels answered
};

struct PanelAnswer {
    std::string path;
    Reopened* seen;
};

}  // namespace

TEST(SetWindowWalk, ASetSavedWithSaveSetAsReopensWithFileOpen)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    const std::string path = tvtest::MakeTempDir("saved set") + "/Walked Set.kls";
    Reopened seen;
    PanelAnswer answer{path, &seen};
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        HsSetFilePanelHook(
            [](const HsFilePanel& panel, void* context) -> const char* {
                auto* a = static_cast<PanelAnswer*>(context);
                a->seen->panels.emplace_back(panel.title != nullptr ? panel.title : "");
                return a->path.c_str();
            },
            &answer);
        // File > Save Set As..., then File > Open... as the menu items send them.
        frame.SendMessage(WM_COMMAND, kCmdSetSaveAs, 0);
        seen.saved = std::filesystem::exists(answer.path);
        frame.SendMessage(WM_COMMAND, 57601, 0);
        RunUntil([&] { return !frame.m_client.m_setName.IsEmpty(); });
        HsSetFilePanelHook(nullptr, nullptr);
        seen.setName = static_cast<const char*>(frame.m_client.m_setName);
        seen.models = Models(frame.m_client.SetWindow());
    });
    // The program reopens its last set at start-up while the file exists: later runs start new.
    std::filesystem::remove(path);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.saved);
    EXPECT_EQ(seen.panels.size(), 2u);
    EXPECT_EQ(seen.setName, "Walked Set.kls");
    EXPECT_EQ(seen.models, (std::vector<std::string>{"Demo Program", "Demo Bank"}));
}

namespace {

// Which of the two component windows were visible at a step of the walk.
struct Shown {
    bool bank = false;
    bool editor = false;
};

struct BankPatchWalk {
    Shown atBank;
    Shown afterPatch;
    std::string selected;  // the model the component list selects at the end
    bool pictureSaved = false;
};

}  // namespace

TEST(SetWindowWalk, ADoubleClickOnABankPatchShowsTheEditorInPlaceOfTheBank)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    BankPatchWalk seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        if (set == nullptr)
            return;
        VTDataList* program = tvtest::EntryOf(set, tvtest::kDemoProgram);
        VTDataList* bank = tvtest::EntryOf(set, tvtest::kDemoBank);
        if (program == nullptr || bank == nullptr)
            return;
        tvtest::MarkBankDefined(bank);
        auto visible = [](VTDataList* entry) {
            return entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->IsWindowVisible() != FALSE;
        };
        CPoint row;
        if (!tvtest::RowMiddle(set->ownedCtl, tvtest::kDemoBank, row))
            return;
        tvtest::DoubleClick(*set->ownedCtl, row);
        RunUntil([&] { return visible(bank); });
        seen.atBank = {visible(bank), visible(program)};
        auto* window = dynamic_cast<TVTBankWindow*>(bank->m_pEditorWnd);
        if (window == nullptr)
            return;
        // The third patch's cell in the bank's grid.
        CPoint cell;
        if (!tvtest::PatchPoint(window->grid, 2, cell))
            return;
        tvtest::DoubleClick(window->grid, cell);
        RunUntil([&] { return visible(program) && !visible(bank); });
        seen.afterPatch = {visible(bank), visible(program)};
        if (VTDataList* selected = set->GetDataList())
            seen.selected = GetSynth(selected->m_pDataFile)->m_model;
        // The picture as the user sees it once every pane has drawn itself.
        RunUntil([] { return false; }, 400);
        const char* folder = std::getenv("TV_TEST_OUTPUT");
        const std::string path =
            std::string(folder != nullptr ? folder : "/tmp") + "/tonevault-set-bank-patch-edited.png";
        seen.pictureSaved = HsSaveWindowPng(&frame, path.c_str()) != 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.atBank.bank);
    EXPECT_FALSE(seen.atBank.editor);
    EXPECT_FALSE(seen.afterPatch.bank) << "the bank window stays under the editor";
    EXPECT_TRUE(seen.afterPatch.editor);
    EXPECT_EQ(seen.selected, "Demo Program");
    EXPECT_TRUE(seen.pictureSaved);
}

namespace {

struct ContextMenuSeen {
    bool opened = false;
    int offsetX = -999, offsetY = -999;  // the menu's corner from the pointer
    std::string before, after;           // the selected component's model
};

// The pop-up menu on the screen, or null.
GtkWidget* OpenPopupMenu()
{
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* node = windows; node != nullptr; node = node->next) {
        GtkWidget* window = GTK_WIDGET(node->data);
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
        if (gtk_window_get_window_type(GTK_WINDOW(window)) == GTK_WINDOW_POPUP && child != nullptr &&
            GTK_IS_MENU(child) && gtk_widget_get_mapped(window))
            found = window;
    }
    g_list_free(windows);
    return found;
}

std::string SelectedModel(TVTGrp& set)
{
    VTDataList* selected = set.GetDataList();
    return selected != nullptr ? GetSynth(selected->m_pDataFile)->m_model : "";
}

}  // namespace

TEST(SetWindowWalk, TheComponentListsMenuOpensAtThePointerAndActsOnTheRowUnderIt)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    ContextMenuSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        VTDataList* bankEntry = set != nullptr ? tvtest::EntryOf(set, tvtest::kDemoBank) : nullptr;
        if (bankEntry == nullptr)
            return;
        // A bank without data would ask what to do when selected.
        tvtest::MarkBankDefined(bankEntry);
        CPoint bank, program;
        if (!tvtest::RowMiddle(set->ownedCtl, tvtest::kDemoBank, bank) ||
            !tvtest::RowMiddle(set->ownedCtl, tvtest::kDemoProgram, program))
            return;
        GtkWidget* list = HsWidgetOf(set->ownedCtl->m_hWnd);
        // The bank is selected with a click; then the user right-clicks the program's row.
        user.MoveTo(list, bank.x, bank.y);
        user.Press();
        user.Release();
        RunUntil([&] { return SelectedModel(*set) == "Demo Bank"; });
        seen.before = SelectedModel(*set);
        user.MoveTo(list, program.x, program.y);
        // The menu runs its own loop inside the press: it is looked at and closed from there.
        const guint watch = g_timeout_add(50, [](gpointer data) -> gboolean {
            auto* seenHere = static_cast<ContextMenuSeen*>(data);
            GtkWidget* menu = OpenPopupMenu();
            if (menu == nullptr)
                return G_SOURCE_CONTINUE;
            seenHere->opened = true;
            gint menuX = 0, menuY = 0, pointerX = 0, pointerY = 0;
            gdk_window_get_origin(gtk_widget_get_window(menu), &menuX, &menuY);
            gdk_device_get_position(tvtest::Pointer(), nullptr, &pointerX, &pointerY);
            seenHere->offsetX = menuX - pointerX;
            seenHere->offsetY = menuY - pointerY;
            gtk_menu_shell_cancel(GTK_MENU_SHELL(gtk_bin_get_child(GTK_BIN(menu))));
            return G_SOURCE_REMOVE;
        }, &seen);
        user.Press(3);
        user.Release(3);
        RunUntil([&] { return seen.opened && OpenPopupMenu() == nullptr; });
        if (!seen.opened)
            g_source_remove(watch);
        seen.after = SelectedModel(*set);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(seen.before, "Demo Bank");
    ASSERT_TRUE(seen.opened);
    // The menu's corner at the pointer; a theme's border may shift it by a pixel or two.
    EXPECT_LE(std::abs(seen.offsetX), 4);
    EXPECT_LE(std::abs(seen.offsetY), 4);
    EXPECT_EQ(seen.after, "Demo Program") << "the menu acts on the row under the pointer";
}

namespace {

struct PanelSeen {
    int labelOff = -1, labelOn = -1;
    int valueOff = -1, valueOn = -1;
    bool listOpened = false;
};

}  // namespace

TEST(SetWindowWalk, TheDemoPanelsSwitchKeepsItsLabelAndItsListOpensOnAClick)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    constexpr int kSwitchId = 301;  // "Osc Sync Switch", a toggle with its label in the box
    constexpr int kListId = 303;    // "Osc 2 Wave List", showing "Sine"
    PanelSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        VTDataList* program = set != nullptr ? tvtest::EntryOf(set, tvtest::kDemoProgram) : nullptr;
        RunUntil([&] { return program != nullptr && dynamic_cast<TVTEdit*>(program->m_pEditorWnd) != nullptr; });
        auto* editor = program != nullptr ? dynamic_cast<TVTEdit*>(program->m_pEditorWnd) : nullptr;
        VTCallback* callback = editor != nullptr && editor->m_pDoc != nullptr ? editor->m_pDoc->Callback() : nullptr;
        VTControl* toggle = callback != nullptr ? callback->GetControl(kSwitchId) : nullptr;
        VTControl* list = callback != nullptr ? callback->GetControl(kListId) : nullptr;
        if (toggle == nullptr || list == nullptr)
            return;
        // A program never received would ask what to do on the first click, as it should.
        if (DFXtra* xtra = GetXtraHead(editor->m_pDoc->GetDataFile()))
            xtra->m_notDefined = 0;
        GtkWidget* panel = HsWidgetOf(editor->m_hWnd);
        seen.labelOff = tvtest::StandingOut(*toggle);
        seen.valueOff = static_cast<int>(callback->GetData(toggle->GetCommon(-1)));
        user.MoveTo(panel, toggle->m_left + toggle->m_width / 3, toggle->m_top + toggle->m_height / 2);
        user.Press();
        user.Release();
        RunUntil([&] { return callback->GetData(toggle->GetCommon(-1)) != seen.valueOff; });
        seen.valueOn = static_cast<int>(callback->GetData(toggle->GetCommon(-1)));
        seen.labelOn = tvtest::StandingOut(*toggle);

        // The list's arrow at its right edge.
        const guint watch = g_timeout_add(50, [](gpointer data) -> gboolean {
            if (GtkWidget* menu = OpenPopupMenu()) {
                *static_cast<bool*>(data) = true;
                gtk_menu_shell_cancel(GTK_MENU_SHELL(gtk_bin_get_child(GTK_BIN(menu))));
                return G_SOURCE_REMOVE;
            }
            return G_SOURCE_CONTINUE;
        }, &seen.listOpened);
        user.MoveTo(panel, list->m_left + list->m_width - 8, list->m_top + list->m_height / 2);
        user.Press();
        user.Release();
        RunUntil([&] { return seen.listOpened && OpenPopupMenu() == nullptr; });
        if (!seen.listOpened)
            g_source_remove(watch);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(seen.valueOff, 0);
    EXPECT_EQ(seen.valueOn, 1) << "the click turned the switch on";
    EXPECT_GT(seen.labelOff, 20) << "the label stands out from the box when off";
    EXPECT_GT(seen.labelOn, 20) << "and when on";
    EXPECT_TRUE(seen.listOpened) << "a click on the list's arrow opens its menu";
}
