// What the main frame and the client use of shell windows and services not built yet: the
// preferences sheet. Each answers neutrally (nothing is shown, 0 or null) in ShellPending.cpp until its
// own code replaces it; the commands that reach them stay disabled until then.
#pragma once

#include "hostshim/Types.h"

class CWnd;
class VTBasics;

// Whether the command of the main menu waits for a window or writer not built yet: its item is
// shown disabled and choosing it does nothing.
bool CommandNotBuilt(UINT command);

// The preferences sheet over parent, for the services object and the set window; its result.
int MainSetProperties(CWnd* parent, VTBasics* basics, CWnd* setWnd);

