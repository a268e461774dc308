// GTK widgets that show the layer's menus: they run the update pass before they open and route
// the chosen command. No GTK types here.
#pragma once

#include "hostshim/Types.h"
#include "hostshim/Wnd.h"

// A new GtkMenuBar (bar) or GtkMenu showing the menu and its submenus; the caller owns it.
// Null when GTK is not started.
void* HsMakeMenuWidget(HMENU menu, bool bar);
// Brings the menu widget's items in line with the model (after an update pass).
void HsSyncMenuWidget(void* menuShell);
// At launch, after InitInstance: reads the main menu ("MainMenu.ui" in the resource folder),
// gives it the menu delegate, makes it the main menu and puts its bar in the main window.
// Does nothing when a main menu exists, without GTK or without the file.
void HsInstallMainMenu();
// Puts the main menu's bar in the main window when there are both and the window has none yet;
// for a main window set or made after launch.
void HsAttachMainMenuBar();
