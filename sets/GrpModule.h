// The set module: what every set window shares (fonts, the component-type icons, the set menu
// and keys) and the entry points that make set documents and open set windows.
#pragma once

#include "hostshim/Geometry.h"
#include "hostshim/Menu.h"
#include "hostshim/Types.h"

class CFont;
class CWnd;
class KLFileBitmap;
class TVTGrp;
class VTBasics;
class VTGrpDoc;


// Makes VTGrpArialFont and VTGrpSmallFont (sets/SetInstrument.h), once.
void VTGrpModuleInitialize();
void VTGrpModuleCleanup();
// With null: the stored menu or table; else stores the argument and returns it.
void* VTGrpMenu(void* menu);
void* VTGrpAccel(void* table);
// The program's resource instance, the module initialised first.
HMODULE VTGrpInstance();
// The set menu's resource for the program type: 67, 1005, 1006, 1007 or 0 (none).
UINT VTGrpGetMenuID(VTBasics* services);
// The accelerator resource for the program type (0 none); the platform loads none, so the
// number is kept for what asks and the table stays empty.
UINT VTGrpGetAccelID(VTBasics* services);
// The 31 type icons, once; then the table for the program type when none is stored.
void LoadBitmaps(VTBasics* services);

// F2 to F8 select the first to the seventh instrument (commands 2001 to 2007).
extern const tagACCEL SetCustomCtlAccelerators[];

// The set background the instrument picture shares; null until loaded. The fonts, the type
// icons and the row pictures are in sets/SetInstrument.h.
extern KLFileBitmap* BackgroundBitmap;

// mode: the kind in the low 16 bits (0 new set, 1 load a set, 2 load the components only,
// 3 as 1 but the window returned uncreated), with 0x10000 (the window uncreated) and 0x20000
// (the document only). The answer is a TVTGrp*, a VTGrpDoc* or a VTDataList* chain (kind 2),
// or null on any failure.
void* VTGrp(int mode, void* data, CWnd* parent, const char* folder, const char* name,
            const char* subFolder = nullptr, RECT* place = nullptr, VTGrpDoc* doc = nullptr);
// A new set document over a duplicate of services (or a new services object for window).
VTGrpDoc* CreateVTGrpDoc(CWnd* window, VTBasics* services);
// A set window over an existing document the caller keeps; not created.
TVTGrp* OpenGrpInMFX(CWnd* frame, void* data, VTGrpDoc* doc, const char* path);
// With false: the type icons go and count as not loaded.
void GrpBitmapManager(bool keep);
void DeleteGlobalComponentResources();
