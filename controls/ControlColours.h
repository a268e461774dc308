// The colours and font a control paints with while its editor may have no skin loaded.
#pragma once

#include "hostshim/Types.h"

class CFont;
struct VTSkin;

// Skin colour n (0x00BBGGRR): the skin's table, or the stock skin's sixteen colours without one.
DWORD SkinColour(const VTSkin* skin, int index);
// The parameter font while the editor's skin gives none; made once, kept for the whole run.
CFont* StockParameterFont();
