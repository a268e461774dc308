// What the controls' painting shares: the skin colours with the stock palette as fallback.
#pragma once

#include "hostshim/Types.h"

class CDC;
class CFont;
#include "templates/VTSkin.h"

// The palette a control paints with while its editor has no skin loaded: the stock skin's
// sixteen colours (0x00BBGGRR).
constexpr DWORD kStockPalette[16] = {
    0x000000, 0xE8E8E8, 0x40C8FF, 0x30B0F0, 0x808080, 0xC0C0C0, 0x0000C0, 0x00A000,
    0xC00000, 0x00C0C0, 0xC000C0, 0xC0C000, 0x404040, 0x60E0FF, 0xFFFFFF, 0x202020};

// Skin colour n: the editor's skin's table, or the stock palette while it has no skin.
inline DWORD SkinColour(const VTSkin* skin, int index)
{
    return skin ? skin->colours[index & 15] : kStockPalette[index & 15];
}

// The parameter font while the editor's skin gives none; made once, kept for the whole run.
CFont* StockParameterFont();

// Whether pixel (x, y) of the 8 x 8 fill pattern (0 "Solid B Pen" ... 7 "10% A Pen") takes the
// foreground pen: the editor's pattern table row when it has bits, else the pattern's share of
// A Pen spread evenly.
bool PatternBit(const unsigned char* table, int pattern, int x, int y);
// Fills the rectangle with the pattern in the two colours.
void FillPattern(CDC& dc, int left, int top, int right, int bottom, const unsigned char* table,
                 int pattern, DWORD fore, DWORD back);
