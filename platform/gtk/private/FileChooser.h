// What the GTK file panels share with their tests.
#pragma once

#include <string>
#include <vector>

#include "gtk/private/WrapGtk.h"

// The paths chosen in a file chooser, in its order; empty when none.
std::vector<std::string> HsChosenPaths(GtkFileChooser* chooser);
