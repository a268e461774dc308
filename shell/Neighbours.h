// What the shell uses of subsystems that are not built yet, in the least form their interfaces
// ask, under the names they give: the collection window and clipboard, the bank and patch
// editors, the MIDI monitor and the studio window. The real subsystems replace the definitions
// (NeighboursStandIn.cpp) without changing the shell. The sets are their own
// (sets/GrpModule.h).
#pragma once

#include "bank/BankModule.h"
#include "collection/CutList.h"
#include "collection/DBaseModule.h"
#include "editor/VTEditModule.h"
#include "hostshim/CString.h"
#include "hostshim/Types.h"
#include "studio/StudioModule.h"

class CWinApp;
class CWnd;
class VTBasics;
class VTDataList;
struct DataFile;

// ---- collection ------------------------------------------------------------------------------

// The collection's own entry points (VTDBase) are collection/DBaseModule.h, its window
// collection/TVTDBase.h.

// ---- bank and patch editors ------------------------------------------------------------------

// The bank editor's VTBankEdit and BankModuleCleanup are its module's (bank/BankModule.h).
// Each takes over the data file: a window on it, or null (the file is then freed).

// ---- MIDI monitor ----------------------------------------------------------------------------

void VTMonInitialize();
void VTMonCleanup();
// A monitor text window object for the frame; the caller creates it (style 131) and owns it.
CWnd* VTMonChild(CWnd* frame);

// ---- studio module entry points -------------------------------------------------------------

// The services module's resource instance; null when none is set.
HMODULE VTBasicsInstance();

// ---- studio window ---------------------------------------------------------------------------

// VTInstrumentList, VTDrvLisModuleCleanup and BitmapManager are the studio module's
// (studio/StudioModule.h).
