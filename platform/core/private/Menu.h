// The layer's menu model behind HMENU: items with command numbers, titles and states, the
// update pass that asks the windows about each command, and the routing of a chosen command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostshim/Menu.h"

struct HsMenuItem {
    std::string title;
    // The key a menu file writes after a tab in the item's label ("Undo\tCtrl+Z"), shown beside
    // the title; the key itself is an accelerator table's. Titles the update pass gives keep it.
    std::string shortcut;
    int64_t tag = 0;          // the command number; 0 for items that carry none
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    bool command = false;     // chosen, it routes its tag as command 202
    bool columnBreak = false; // in a pop-up, the item heads a new column
    // How the item shows its mark: a plain item has none. An item becomes a check item when
    // its menu file makes it one, when it is added checked, or when the update pass sets its
    // mark; it stays one.
    enum class Mark { kNone, kCheck, kRadio } mark = Mark::kNone;
    // The application menu's fixed items run the application delegate's action instead.
    enum class Action { kCommand, kAbout, kPreferences, kQuit } action = Action::kCommand;
    HMENU submenu = nullptr;
};

// A menu. Menus live as long as the process (the toolkit owned them where the program comes
// from, and any CMenu may hold one), so handles never dangle.
struct HMENU__ {
    std::string title;
    std::vector<HsMenuItem> items;
    HsMenuOwner* owner = nullptr;  // the delegate of the CMenu that wraps the menu
    void* native = nullptr;        // the GtkMenuShell showing the menu right now, or null
};

// What a CMenu gives its menus: the pop-up's window while one is tracked.
struct HsMenuOwner {
    CMenu* menu = nullptr;
    CWnd* wnd = nullptr;       // the window tracking the menu as a pop-up, else null
    HMENU menuRef = nullptr;   // the menu a resource load filled
};

// A new empty menu with that title.
HMENU HsNewMenu(const char* title);
// Whether the handle is a menu the layer made.
bool HsMenuIsLive(HMENU menu);
// Gives the owner to the menu and to every submenu, submenus first.
void HsAssignOwner(HMENU menu, HsMenuOwner* owner);

// The update pass for one menu, item by item, before it opens (message 251 with a MacCmdUI).
void HsUpdateMenu(HMENU menu);
// The update pass for one item; false when the item was left as it was because no window
// could be asked.
bool HsUpdateMenuItem(HMENU menu, size_t index);
// The window a menu's command goes to: the tracking window of a pop-up, else the window
// object of the key window's first responder (or of the nearest view above it that has one).
CWnd* HsMenuTargetWindow(HMENU menu);
// A chosen command: from start up the parent fields to the first window that declares a
// handler, which receives 202 with the command. Without start, the main window takes it.
// True when a window received it.
bool HsRouteMenuCommand(CWnd* start, UINT command);

// The application's main menu (the one a launch installs), or null.
HMENU HsMainMenu();
void HsSetMainMenu(HMENU menu);

// The number of pop-up menus being tracked.
int& HsTrackedPopups();
// Closes the pop-up menus being tracked, as a click outside them does (a terminate signal).
void HsEndPopupMenus();
// displayDlg: the number of modal dialogs and property sheets running.
int HsModalDialogCount();
void HsModalDialogBegin();
void HsModalDialogEnd();

// The first record whose key and modifiers all equal these, or -1; Control is not compared.
int HsMatchAccelerator(const tagACCEL* table, int key, bool command, bool option, bool shift);
// The modifiers held now: Command (Control), Option (Alt) and Shift. Defined with GTK.
void HsCurrentModifiers(bool* command, bool* option, bool* shift);
