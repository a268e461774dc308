// What the controls' painting shares beside the colours: the fill patterns.
#pragma once

#include "controls/ControlColours.h"
#include "hostshim/Types.h"
#include "templates/VTSkin.h"

class CDC;

// The 8 x 8 fill pattern (0 "Solid B Pen" ... 7 "10% A Pen"), a row a byte, bit 0x80 >> x set
// where pixel x takes the foreground pen: the editor's pattern table when it has bits, else the
// pattern's share of A Pen spread evenly. Made once for a fill, not per pixel.
struct PatternRows {
    unsigned char rows[8];
    bool Bit(int x, int y) const { return (rows[y & 7] & (0x80 >> (x & 7))) != 0; }
};
PatternRows MakePatternRows(const unsigned char* table, int pattern);
// Fills the rectangle with the pattern in the two colours.
void FillPattern(CDC& dc, int left, int top, int right, int bottom, const unsigned char* table,
                 int pattern, DWORD fore, DWORD back);

class VTControl;
// The authoring plate of an invisible control: the rectangle filled with the colour and the
// control's name at (2, 0) in the label font (the parameter font while the editor has none),
// white, clipped to the rectangle.
void PaintNamePlate(VTControl& control, CDC& dc, int w, int h, DWORD colour);
