// A test hook for the choosers (colour, font, file and folder): called with the chooser dialog
// once it shows, in place of a person, to set a value and answer it.
#pragma once

#include <functional>

#include "gtk/private/WrapGtk.h"

// Null stops it.
void HsSetChooserAnswerForTests(std::function<void(GtkDialog* chooser)> answer);

// Runs a chooser dialog modally in a nested loop, answered by the hook when one is set; the
// dialog's response.
int HsRunChooser(GtkWidget* chooser);

class CDialog;
// Runs a modal dialog's nested loop until it ends or its window goes, with the main menu
// disabled meanwhile (hidden in a plug-in host), then stops the dialog's timers.
void HsRunModalLoop(CDialog* dialog);
