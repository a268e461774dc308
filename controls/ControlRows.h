// The head of a one-binding control's property rows, by the designer's property tab: the
// type's header, the general rows (tab 0), the binding's rows (tabs 0 and 1).
#pragma once

#include "hostshim/Arrays.h"

class VTCommon;
class VTControl;

// Adds the head; true when the type's own rows follow (tab 2 and above, or tab 0 with all).
bool BuildHeadRows(VTControl& control, VTCommon* block, CPtrArray& rows, bool all,
                   const char* title);
