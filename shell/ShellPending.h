// What the main frame and the client use of shell windows and services not built yet: the
// preferences sheet, the version check, the data-folder menu and tag rewrite, and the About
// windows. Each answers neutrally (nothing is shown, 0 or null) in ShellPending.cpp until its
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

// The version check: reads the installed record and fetches the latest.
class AppAutoUpdate {
public:
    AppAutoUpdate(VTBasics* basics, bool reportAll);
    // Compares and reports.
    void Run();
    // A field of the latest record; -1 for an unknown field.
    int GetParmValue(int which);

    VTBasics* m_basics;
    bool m_reportAll;
};
