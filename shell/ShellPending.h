// What the main frame and the client use of shell windows and services not built yet: the
// version check, the data-folder menu and tag rewrite, and the About
// windows. Each answers neutrally (nothing is shown, 0 or null) in ShellPending.cpp until its
// own code replaces it; the commands that reach them stay disabled until then.
#pragma once

#include "hostshim/Types.h"

class CMenu;
class CWnd;
class VTBasics;

// Whether the command of the main menu waits for a window or writer not built yet: its item is
// shown disabled and choosing it does nothing.
bool CommandNotBuilt(UINT command);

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

// The data folder's files as a menu whose items carry command numbers from firstCommand, and
// the tag rewrite over those files.
class DiskStructure {
public:
    DiskStructure(VTBasics* basics, const char* folder, UINT firstCommand);
    // Scans the folder again; the number of entries.
    int Create();
    void BuildMenu(CMenu* menu);
    // Rewrites every file with the old tag to carry the new one; the number changed.
    int ProcessFiles(const char* oldTag, const char* newTag);

    VTBasics* m_basics;
    UINT m_firstCommand;
};

// The About picture window, and the About dialog's modal run.
void ShowAboutPicture(const char* picture);
int RunAboutDialog(VTBasics* basics);
