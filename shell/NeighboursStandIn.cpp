// The least of the collection's clipboard and tag recorder, the studio window and the studio
// module's resources, as the shell uses them. The real subsystems replace this file.
#include "core/DataFile.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "shell/Neighbours.h"

namespace {

// The collection clipboard: the last list put there, owned with its data files.
VTDataList* g_dbaseClipboard = nullptr;

}  // namespace

void SetDBaseClipboard(VTDataList* list)
{
    if (list == g_dbaseClipboard)
        return;
    FreeListAndFiles(g_dbaseClipboard);
    g_dbaseClipboard = list;
}

void DBaseFreeCutDataList()
{
    FreeListAndFiles(g_dbaseClipboard);
    g_dbaseClipboard = nullptr;
}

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
