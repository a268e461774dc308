// What every dialog, property sheet, chooser and message box of the layer gets from the window
// system: it stands over its owner (transient for it), is a dialog to the window manager and
// is titled; a dialog's window cancels on Escape and presses its default button on Enter.
#pragma once

#include "gtk/private/WrapGtk.h"

class CWnd;
struct HsTopWindow;

// The GtkWindow that a dialog or box stands over: that of HsOwnerWindow(owner, except), or null.
GtkWindow* HsOwnerGtkWindow(CWnd* owner, const HsTopWindow* except = nullptr);

// Called as a dialog's top-level window is made, before it shows: a dialog to the window
// system, transient for its owner (its window object's parent, else the program's active
// window), without minimising or maximising (HsWithoutMinimizeOrMaximize). Escape sends the window object 202 with IDCANCEL (nothing while button 2 is
// disabled); Enter, Return and the keypad's Enter press the window's default button, except
// in a text view, where they type a line break.
void HsMakeDialogWindow(HsTopWindow* window, GtkWindow* gtkWindow);

// Tells the window manager, once the window is realised, that it is moved and closed (and
// resized when GTK lets it), never minimised or maximised: the Motif hints that window
// managers read for a window's buttons. A window GTK keeps undecorated or undeletable stays so.
void HsWithoutMinimizeOrMaximize(GtkWindow* gtkWindow);

// Makes the button that Enter presses the window's default: the one its layout marks
// can-default, else button 1; none when the window holds neither.
void HsChooseDefaultButton(GtkWindow* window);

// The title the window system shows: the window's own, or the program's name for a dialog
// whose title is empty.
const char* HsShownTitle(const HsTopWindow* window);
