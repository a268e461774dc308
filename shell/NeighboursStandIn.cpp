// The least of the collection's tag recorder, the studio window and the studio module's
// resources, as the shell uses them. The real subsystems replace this file.
#include "shell/Neighbours.h"

// No tag dialog exists yet, so no tag is ever renamed.
void VTBasicsVTKeysUpdateMode(int mode, bool* modified, CString* oldTag, CString* newTag)
{
    if (mode != 0)
        return;
    if (modified != nullptr)
        *modified = false;
    if (oldTag != nullptr)
        oldTag->Empty();
    if (newTag != nullptr)
        newTag->Empty();
}

// The single-instrument editor opens no studio window.
CWnd* VTInstrumentList(void*, CWnd*) { return nullptr; }
void VTDrvLisModuleCleanup() {}
void BitmapManager(bool) {}
HMODULE VTBasicsInstance() { return nullptr; }
