// The windows of the subsystems above the studio that its new-data-file operation opens: a new
// set window, a bank window and a patch editor, and the shell's question with an option. The
// program installs them at start-up; without one, the operation that needs it makes nothing.
#pragma once

#include "hostshim/Types.h"

class CPtrArray;
class CWnd;
class TVTDrvLst;
class VTBasics;
class VTDrvList;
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
    // The studio window's openers. A collection window: kind 0 empty, 1 asks for a file; null
    // when none opened.
    CWnd* (*collection)(int kind, CWnd* owner) = nullptr;
    // A set window over the set file folder/name; with a null name the file is asked for,
    // starting in folder. Null when none opened.
    CWnd* (*openSetFile)(CWnd* owner, const char* folder, const char* name) = nullptr;
    // A new set document holding the data files, handed to the collection window as one set
    // (sub-code 35); false when it could not be made (the files are then the caller's).
    bool (*setToCollection)(CWnd* collection, CPtrArray& files) = nullptr;
    // The import of another librarian's set bank dropped on the studio (0 when opened).
    int (*unisynImport)(TVTDrvLst* studio, const char* path) = nullptr;
    // Rewrites the plug-in parameter file at path for the instrument; 1 when written.
    int (*writeVstXml)(VTBasics* services, VTDrvList* instrument, const char* path) = nullptr;
};

// Not copied: the table must outlive its use. Null removes it.
void SetStudioWindows(const StudioWindows* windows);
const StudioWindows* GetStudioWindows();
