// The least of the services module's resources, as the shell uses them. The real subsystem
// replaces this file.
#include "shell/Neighbours.h"

HMODULE VTBasicsInstance() { return nullptr; }
