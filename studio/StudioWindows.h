// The windows of the subsystems above the studio that its new-data-file operation opens: a new
// set window, a bank window and a patch editor, and the shell's question with an option. The
// program installs them at start-up; without one, the operation that needs it makes nothing.
#pragma once

#include "hostshim/Types.h"

class CWnd;
struct DataFile;

struct StudioWindows {
    // A new, empty set window created in the main frame; null on failure.
    CWnd* (*newSetWindow)(CWnd* frame) = nullptr;
    // Each takes over the data file: the window on it, or null (the file is then freed).
    CWnd* (*bankEdit)(DataFile* file, CWnd* frame) = nullptr;
    CWnd* (*patchEdit)(DataFile* file, CWnd* frame) = nullptr;
    // The shell's yes/no box with an option (MessageBoxWithOptionYesNo): the button code
    // (2 or 3 refuse); *option holds the option's state before and after.
    int (*askWithOption)(CWnd* owner, const char* text, const char* title, const char* yes,
                         const char* no, const char* option, bool* checked) = nullptr;
};

// Not copied: the table must outlive its use. Null removes it.
void SetStudioWindows(const StudioWindows* windows);
const StudioWindows* GetStudioWindows();
