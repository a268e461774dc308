// The GtkApplication that AfxMain runs, for the code that sends it events of its own.
#pragma once

#include "gtk/private/WrapGtk.h"

// The application while AfxMain runs, else null. Main thread only.
GApplication* HsRunningApplication();
