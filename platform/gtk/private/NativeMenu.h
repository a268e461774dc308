// GTK widgets that show the layer's menus: they run the update pass before they open and route
// the chosen command. No GTK types here.
#pragma once

#include "hostshim/App.h"
#include "hostshim/Types.h"
#include "hostshim/Wnd.h"

// A new GtkMenuBar (bar) or GtkMenu showing the menu and its submenus; the caller owns it.
// Null when GTK is not started.
void* HsMakeMenuWidget(HMENU menu, bool bar);
// Brings the menu widget's items in line with the model (after an update pass): titles, states
// and marks. Showing a mark never chooses the item; a plain item the program marked becomes a
// check item.
void HsSyncMenuWidget(void* menuShell);
// HsInstallMainMenu is public (hostshim/App.h).
// Puts the main menu's bar in the main window when there are both and the window has none yet;
// for a main window set or made after launch.
void HsAttachMainMenuBar();
// Builds the main window's bar again from the main menu, after its pull-downs changed: at once,
// or, while one of its menus is open, once it has closed. False when there is no bar.
bool HsRedrawMainMenuBar();
