// The start of every control type's property rows: its header, then the base and block rows
// as the inspector's tab asks.
#pragma once

#include "hostshim/Arrays.h"

class CStringArray;
class ParmEdit;
class VTCallback;
class VTCommon;
class VTControl;

// Adds the header (help "General parameters common to most controls"), the base rows on tab 0
// and the block's rows on tabs 0 and 1. False when the tab shows no type rows.
bool AddGeneralRows(VTControl& control, VTCommon* block, CPtrArray& rows, bool all,
                    const char* header);
// The same with the block's rows under their own title.
bool AddGeneralRows(VTControl& control, VTCommon* block, CPtrArray& rows, bool all,
                    const char* header, const char* blockTitle);

// The names of the Font Select and Bitmap Font rows' choices.
inline constexpr const char* kFontNames[] = {"Parameter Font", "Label Font",    "Title Font",
                                             "Custom Font 1",  "Custom Font 2", "Custom Font 3",
                                             "Custom Font 4",  "Custom Font 5"};
inline constexpr const char* kBitmapFontNames[] = {"Off", "On", "On/Transparent"};

// A row's edit callback that only redraws the control.
void RedrawOnEdit(ParmEdit& row);
// The sixteen pen colours' names, for the pen rows (empty names without a callback).
CStringArray ColourNames(VTCallback* callback);

// The pop-up rows of the value types: header "Popup Parameters", then Popup Style (the first
// `styles` of the six names), Popup ID and Popup Offset.
void AddPopupRows(VTControl& control, CPtrArray& rows, unsigned char* style, unsigned* id,
                  int* offset, unsigned styles = 6);
