// The set listing printout: a title block, the set's file name and folder, and one line per
// component of the component control.
#pragma once

#include "core/WinPrint.h"
#include "hostshim/Dc.h"
#include "hostshim/Types.h"

class VTGroupCustomCtl;

using SetPrinter = ListingPrinter;

// Prints the listing of the control's components (nothing without a printer).
void GrpPrint(SetPrinter& printer, VTGroupCustomCtl& list, const char* fileName,
              const char* folder);
