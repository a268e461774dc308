// The studio module: what the studio window and its tiles share (fonts, the tile pictures, the
// studio menu and keys) and the entry point that opens the studio window.
#pragma once

#include "hostshim/Menu.h"
#include "hostshim/Types.h"
#include "hostshim/Wnd.h"

class CFont;
class KLFileBitmap;
class VTBasics;

// Once: the studio keys and the four fonts.
void VTDrvLisModuleInitialize();
void VTDrvLisModuleCleanup();
// With null: the stored handle; else stores the argument and returns it.
HMENU VTDrvListMenu(HMENU menu);
HACCEL VTDrvListAccel(HACCEL table);
HACCEL VTStudioAccel(HACCEL table);
// The program's resource instance, the module initialised first.
HMODULE VTDrvListInstance();
CFont* VTDrvListArialFont();
CFont* VTDrvListBoldArialFont();
CFont* VTDrvListInstrNameFont();
CFont* VTDrvListGroupNameFont();
int VTDrvListVista();

// The studio's built-in keys: the list's arrows, Home, End and Enter (33371 to 33377) and the
// accelerators of the studio menu.
extern const tagACCEL StudioAccelerators[];

// Tile pictures by position: 0 "SI UE", 1 "SI SE", 2 "SI UC", 3 "SI SC", 4 to 7 the same of
// the compact tiles. Null where the file was missing or before doInitBitmap.
constexpr int kStudioPictures = 8;
extern KLFileBitmap* StudioBmp[kStudioPictures];
extern KLFileBitmap* StudioLumenarBmp[kStudioPictures];
extern KLFileBitmap* UnselOverlay;
extern const char* const StudioBmpFile[kStudioPictures];
extern const char* const StudioLumenarBmpFile[kStudioPictures];
// Loads the tile pictures once per load cycle; a missing one is reported.
void doInitBitmap(VTBasics* services);
// false frees the tile pictures (the next doInitBitmap loads again); true does nothing.
void BitmapManager(bool keep);
// Width and height of tile picture n; 0 when it is missing.
int StudioPictureWidth(int n);
int StudioPictureHeight(int n);

UINT VTDrvGetMenuID(VTBasics* services);
UINT GetPopupMenuID(VTBasics* services);
void DrvRemoveMenuItems(VTBasics* services, CMenu* menu);

// Opens the studio window in a child frame the main frame grants; null when it is open
// already or no frame is granted (the single-instrument editor grants none).
CWnd* VTInstrumentList(void* data, CWnd* frame);

// Makes the studio module's resources current and restores the previous ones.
class StudioResourceScope {
public:
    StudioResourceScope();
    ~StudioResourceScope();
    StudioResourceScope(const StudioResourceScope&) = delete;
    StudioResourceScope& operator=(const StudioResourceScope&) = delete;

private:
    HMODULE m_previous;
};
