// The least of the collection's tag recorder and the services module's resources, as the shell
// uses them. The real subsystems replace this file.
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

HMODULE VTBasicsInstance() { return nullptr; }
