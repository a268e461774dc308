// The GtkApplication that AfxMain runs, for the code that sends it events of its own.
#pragma once

#include "gtk/private/WrapGtk.h"

// The application while AfxMain runs, else null. Main thread only.
GApplication* HsRunningApplication();

// Whether the application loop runs with nothing nested in it: no launch step, dialog, alert
// or pop-up menu. What arrives from outside (a quit request, documents of a later start) waits
// for this. Main thread only.
bool HsAppLoopAtRest();

// Runs a GTK dialog (an alert, a file or colour chooser) as gtk_dialog_run does. A terminate
// signal answers it GTK_RESPONSE_CANCEL; once one came, the answer is given without showing it.
gint HsRunGtkDialog(GtkDialog* dialog);

// Stops serving later starts of the program (HandOver.cpp): the socket goes.
void HsEndHandOver();
