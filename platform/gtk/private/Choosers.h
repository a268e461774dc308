// A test hook for the colour and font choosers: called with the chooser dialog once it shows,
// in place of a person, to set a value and answer it.
#pragma once

#include <functional>

#include "gtk/private/WrapGtk.h"

// Null stops it.
void HsSetChooserAnswerForTests(std::function<void(GtkDialog* chooser)> answer);
