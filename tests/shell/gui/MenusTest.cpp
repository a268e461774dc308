// The program's menu bar under a display: after a command has run, looking into every menu
// twice runs nothing, and the marks read back from the menu widgets match the panes shown; a
// command that cannot do its job is disabled, or tells the user why in a box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/TVTIconBar2.h"
#include "gtk/private/ListTables.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "bank/TVTBankWindow.h"
#include "collection/TVTDBase.h"
#include "collection/VTLibRelationships.h"
#include "shell/MainFrame.h"
#include "sets/VTGroupCustomCtl.h"
#include "shell/ShellMessages.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"

namespace {

// The View menu's items and the pane each shows (the frame's 33048 numbering).
struct PaneItem {
    const char* label;
    WPARAM pane;
};
constexpr PaneItem kPaneItems[] = {{"Set List", 2}, {"MIDI Monitor", 1}, {"Collection", 0}};

std::vector<GtkWidget*> Children(GtkWidget* shell)
{
    std::vector<GtkWidget*> widgets;
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* node = children; node != nullptr; node = node->next)
        widgets.push_back(GTK_WIDGET(node->data));
    g_list_free(children);
    return widgets;
}

// What the scenario saw.
struct Seen {
    bool opened = true;                     // every menu opened and closed each time
    std::vector<std::string> checkItems;    // the labels of the bar's check items
    std::vector<int> panes;                 // per pane item: shown (1) or not (0)
    std::vector<int> marks;                 // per pane item: its mark in the menu
    std::string lastOfFirstMenu;
};

}  // namespace

TEST(Menus, LookingIntoEveryMenuRunsNothingAndTheMarksShowThePanes)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        GtkWidget* bar = HsNativeOf(frame.m_pWindow)->menuBar;
        ASSERT_NE(bar, nullptr);
        // A command: the monitor pane goes.
        gtk_menu_item_activate(GTK_MENU_ITEM(tvtest::FindMenuItem(bar, "MIDI Monitor")));
        for (int round = 0; round < 2; ++round)
            for (GtkWidget* title : Children(bar))
                seen.opened = tvtest::OpenAndCloseMenu(bar, title) && seen.opened;

        for (GtkWidget* title : Children(bar))
            for (GtkWidget* item : Children(gtk_menu_item_get_submenu(GTK_MENU_ITEM(title))))
                if (GTK_IS_CHECK_MENU_ITEM(item))
                    seen.checkItems.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(item)));
        for (const PaneItem& pane : kPaneItems) {
            auto* item = GTK_CHECK_MENU_ITEM(tvtest::FindMenuItem(bar, pane.label));
            seen.marks.push_back(gtk_check_menu_item_get_active(item) ? 1 : 0);
            seen.panes.push_back(static_cast<int>(frame.SendMessage(WM_FRAME_PANEVISIBLE, pane.pane)));
        }
        const std::vector<GtkWidget*> first =
            Children(gtk_menu_item_get_submenu(GTK_MENU_ITEM(Children(bar).front())));
        seen.lastOfFirstMenu = gtk_menu_item_get_label(GTK_MENU_ITEM(first.back()));
        // The pane comes back, so that the stored preferences are as they were.
        gtk_menu_item_activate(GTK_MENU_ITEM(tvtest::FindMenuItem(bar, "MIDI Monitor")));
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.alerts.empty());
    EXPECT_TRUE(seen.opened);
    // Only the panes' items show marks; the one command ran once.
    EXPECT_EQ(seen.checkItems, (std::vector<std::string>{"Set List", "MIDI Monitor", "Collection"}));
    EXPECT_EQ(seen.panes, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(seen.marks, seen.panes);
    EXPECT_EQ(seen.lastOfFirstMenu, "Quit");
}

namespace {

// A main-menu item and what choosing it gives: nothing, for a disabled item, or a box whose
// text holds told.
struct CommandCase {
    const char* label;
    bool enabled;
    const char* told;
};

// The web link's address, as shipped: the test command's private HOME sets no browser.
constexpr const char* kLinkAddress = "https://www.orvane.example/";

}  // namespace

TEST(Menus, ACommandThatCannotDoItsJobIsDisabledOrTellsWhy)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    const CommandCase cases[] = {
        // They fail here: the manual is not shipped, and no browser takes the address.
        {"Manual", true, "The manual is not installed:"},
        {"Orvane", true, kLinkAddress},
    };
    // Built: enabled, and left alone here (each opens a save panel, a dialog, a window or a
    // modal sheet, or asks a server).
    const char* const built[] = {"Export Cakewalk Instrument Definition...",
                                 "Export Cubase Patch Script...", "Tags...", "Tag Rules...",
                                 "About Tonevault...", "Check for Updates...",
                                 "Preferences..."};
    std::vector<std::string> states;
    std::vector<std::string> builtStates;
    bool gearEnabled = true;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        GtkWidget* bar = HsNativeOf(frame.m_pWindow)->menuBar;
        ASSERT_NE(bar, nullptr);
        // Looking into every menu runs the update pass that sets the items' states.
        for (GtkWidget* title : Children(bar))
            tvtest::OpenAndCloseMenu(bar, title);
        for (const CommandCase& c : cases) {
            GtkWidget* item = tvtest::FindMenuItem(bar, c.label);
            const char* state = item == nullptr ? " missing" : gtk_widget_get_sensitive(item) ? " enabled" : " disabled";
            states.push_back(std::string(c.label) + state);
        }
        for (const char* label : built) {
            GtkWidget* item = tvtest::FindMenuItem(bar, label);
            builtStates.push_back(std::string(label) + (item == nullptr ? " missing"
                                                        : gtk_widget_get_sensitive(item) ? " enabled"
                                                                                         : " disabled"));
        }
        // The set's bar: its gear (the instrument settings) follows its command's state.
        TVTGrp* set = tvtest::SetWindowOf(frame);
        if (TVTIconBarButton* gear = set != nullptr && set->iconBar != nullptr ? set->iconBar->GetButton(761) : nullptr)
            gearEnabled = gear->enabled != 0;
        for (const CommandCase& c : cases)
            if (c.enabled)
                gtk_menu_item_activate(GTK_MENU_ITEM(tvtest::FindMenuItem(bar, c.label)));
    });
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> expected;
    for (const CommandCase& c : cases)
        expected.push_back(std::string(c.label) + (c.enabled ? " enabled" : " disabled"));
    EXPECT_EQ(states, expected);
    EXPECT_EQ(builtStates, (std::vector<std::string>{"Export Cakewalk Instrument Definition... enabled",
                                                     "Export Cubase Patch Script... enabled",
                                                     "Tags... enabled",
                                                     "Tag Rules... enabled",
                                                     "About Tonevault... enabled",
                                                     "Check for Updates... enabled",
                                                     "Preferences... enabled"}));
    EXPECT_FALSE(gearEnabled);
    // Each command that failed said so, once, naming what it could not open.
    std::vector<std::string> told;
    for (const CommandCase& c : cases)
        if (c.told != nullptr)
            told.push_back(c.told);
    ASSERT_EQ(run.alerts.size(), told.size());
    for (size_t i = 0; i < told.size(); ++i)
        EXPECT_NE(run.alerts[i].find(told[i]), std::string::npos) << run.alerts[i];
}

// Edit > Tag Rules... opens the rules that tag patches by their names.
TEST(Menus, TagRulesOpensTheRulesDialog)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::DialogAnswer answer(VTLibRelationshipsDlg::kTemplate,
                                [](CDialog& dialog) { dialog.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        GtkWidget* bar = HsNativeOf(frame.m_pWindow)->menuBar;
        ASSERT_NE(bar, nullptr);
        for (GtkWidget* title : Children(bar))
            tvtest::OpenAndCloseMenu(bar, title);
        GtkWidget* item = tvtest::FindMenuItem(bar, "Tag Rules...");
        ASSERT_NE(item, nullptr);
        gtk_menu_item_activate(GTK_MENU_ITEM(item));
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(run.alerts.empty());
}

// With no MIDI OUT port open, the commands that play notes on the instrument stay enabled, as
// they are with a port, and each says which port is missing instead of doing nothing: from
// the bar's Patch menu with the keyboard in the editor, the set's list, the bank and the
// monitor, and from the collection's menu with the keyboard in its list.
TEST(Menus, NotesWithoutAnOutPortSayWhichPortIsMissing)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    struct Place {
        const char* where;
        const char* menu;
        std::vector<const char*> items;
        std::vector<std::string> states;  // each item: its label, enabled or not, and the boxes it showed
    };
    std::vector<Place> places = {
        {"the editor", "Patch", {"Play Chord", "Play Sequence", "Replay Last Note", "Tone 1", "Tone 8"}, {}},
        {"the set's list", "Patch", {"Play Chord", "Play Sequence", "Replay Last Note", "Tone 1"}, {}},
        {"the collection", "Collection", {"Play Chord", "Play Sequence", "Play Last Note", "Tone 1"}, {}},
        {"the bank", "Patch", {"Play Chord", "Replay Last Note", "Tone 2"}, {}},
        {"the monitor", "Patch", {"Play Chord", "Play Sequence", "Replay Last Note", "Tone 3"}, {}},
    };
    std::vector<std::string> alerts;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        HsSetAlertHook(
            [](const HsAlert& alert, void* context) {
                static_cast<std::vector<std::string>*>(context)->push_back(
                    std::string(alert.caption != nullptr ? alert.caption : "") + " / " +
                    (alert.text != nullptr ? alert.text : ""));
                return alert.buttonCount == 2 ? 1 : 0;
            },
            &alerts);
        TVTGrp* set = tvtest::SetWindowOf(frame);
        VTDataList* program = set != nullptr ? tvtest::EntryOf(set, tvtest::kDemoProgram) : nullptr;
        ASSERT_TRUE(tvtest::Wait([&] { return program != nullptr && program->m_pEditorWnd != nullptr; }, 10000));
        auto* collection = dynamic_cast<TVTDBase*>(frame.m_client.DBaseWindow());
        ASSERT_NE(collection, nullptr);
        const std::function<void()> focus[] = {
            [&] { program->m_pEditorWnd->SetFocus(); },
            [&] { set->ownedCtl->SetFocus(); },
            // A click into its list, as the bar shows the collection's menu while the list has
            // the display's keyboard.
            [&] {
                user.MoveTo(GTK_WIDGET(collection->List().Table()->m_tree), 40, 40);
                user.Press();
                user.Release();
            },
            // The bank shown by a double click on its row, its grid with the keyboard.
            [&] {
                VTDataList* bank = tvtest::EntryOf(set, tvtest::kDemoBank);
                CPoint row;
                if (bank == nullptr || !tvtest::RowMiddle(set->ownedCtl, tvtest::kDemoBank, row))
                    return;
                // Defined, so that no question about its missing SysEx comes first.
                tvtest::MarkBankDefined(bank);
                tvtest::DoubleClick(*set->ownedCtl, row);
                tvtest::Wait([&] { return bank->m_pEditorWnd != nullptr && bank->m_pEditorWnd->IsWindowVisible(); });
                if (auto* window = dynamic_cast<TVTBankWindow*>(bank->m_pEditorWnd))
                    window->GridSetFocus();
            },
            // The monitor, which plays no notes of its own.
            [&] {
                if (CWnd* monitor = frame.m_client.MonitorWindow())
                    monitor->SetFocus();
            },
        };
        for (size_t p = 0; p < places.size(); ++p) {
            Place& place = places[p];
            focus[p]();
            // The bar is made anew when a pull-down joins it.
            GtkWidget* bar = nullptr;
            GtkWidget* title = nullptr;
            tvtest::Wait([&] {
                bar = HsNativeOf(frame.m_pWindow)->menuBar;
                for (GtkWidget* child : Children(bar))
                    if (const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(child));
                        label != nullptr && place.menu == std::string(label))
                        title = child;
                return title != nullptr;
            }, 3000);
            ASSERT_NE(title, nullptr) << place.where;
            // Looking into the menu sets its items' states.
            tvtest::OpenAndCloseMenu(bar, title);
            for (const char* label : place.items) {
                GtkWidget* item = tvtest::FindMenuItem(gtk_menu_item_get_submenu(GTK_MENU_ITEM(title)), label);
                if (item == nullptr) {
                    place.states.push_back(std::string(label) + " missing");
                    continue;
                }
                const size_t before = alerts.size();
                const bool enabled = gtk_widget_get_sensitive(item);
                gtk_menu_item_activate(GTK_MENU_ITEM(item));
                std::string told;
                for (size_t a = before; a < alerts.size(); ++a)
                    told += alerts[a].rfind("MIDI I/O / No MIDI OUT port is open for the ", 0) == 0 &&
                                    alerts[a].find("MIDI > MIDI OUT Ports") != std::string::npos
                                ? ", told"
                                : ", said " + alerts[a];
                place.states.push_back(std::string(label) + (enabled ? " enabled" : " disabled") + told);
            }
        }
        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-notes-without-a-port");
    });
    EXPECT_EQ(run.status, 0);
    for (const Place& place : places) {
        std::vector<std::string> expected;
        for (const char* label : place.items)
            expected.push_back(std::string(label) + " enabled, told");
        EXPECT_EQ(place.states, expected) << place.where;
    }
    EXPECT_EQ(alerts.size(), 20u);
}
