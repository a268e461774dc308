// What the value controls with a popup style share: the right click by style and a typed value.
#pragma once

#include "hostshim/Geometry.h"

class VTCommon;
class VTControl;

// 0 "Value": the value entry, filled in; 1-3: the value menu; 4 "Use RMB": a left double
// click; 5 "No Response" and above: nothing.
void RightClickByPopupStyle(VTControl& control, int style, int flags, CPoint& point);
// Stores the number the text starts with, less the popup offset, and transmits it; 1, or 0
// without text or block.
int SetTypedValue(VTControl& control, VTCommon* block, const char* text, int popupOffset);
