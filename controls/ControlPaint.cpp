/*
 * Builds 8 by 8 two-colour fills and the name plate that stands in for a control. FillPattern lays
 * a solid base first and sets foreground pixels over it, taking the rows from MakePatternRows once
 * so that the pixel loop only tests bits. Both mask the pattern number with 7, so a larger number
 * wraps round.
 */
#include "controls/ControlPaint.h"

#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "controls/VTControl.h"
#include "editor/VTCallback.h"

namespace {

// Share of A Pen in the fill patterns, in pixels of the 64 of a pattern, used
// while the editor's pattern table leaves a pattern empty.
constexpr int kPatternShare[8] = {0, 64, 48, 32, 26, 19, 13, 6};
// Each value from 0 to 63 occurs once, so testing entry < share lights exactly that many pixels:
// pattern 7 with share 6 lights the six entries 0 to 5.
constexpr int kBayer8[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                               {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                               {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                               {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

}  // namespace

PatternRows MakePatternRows(const unsigned char* table, int pattern)
{
    PatternRows made{};
    // A null table skips the loop and stays empty, so it takes the same spread as a table of eight
    // zero bytes.
    bool empty = true;
    for (int i = 0; table && i < 8; ++i)
        empty = empty && table[i] == 0;
    for (int y = 0; y < 8; ++y) {
        if (!empty) {
            made.rows[y] = table[y];
            continue;
        }
        for (int x = 0; x < 8; ++x)
            if (kBayer8[y][x] < kPatternShare[pattern & 7])
                made.rows[y] |= static_cast<unsigned char>(0x80 >> x);
    }
    return made;
}

void FillPattern(CDC& dc, int left, int top, int right, int bottom, const unsigned char* table,
                 int pattern, DWORD fore, DWORD back)
{
    const CRect area(left, top, right, bottom);
    CBrush base((pattern & 7) == 1 ? fore : back);
    dc.FillRect(&area, &base);
    if ((pattern & 7) <= 1)
        return;
    const PatternRows rows = MakePatternRows(table, pattern);
    // Bit masks x and y themselves, so the pattern is anchored to the device origin, not to the
    // rectangle, and neighbouring fills line up.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (rows.Bit(x, y))
                dc.SetPixel(x, y, fore);
}

void PaintNamePlate(VTControl& control, CDC& dc, int w, int h, DWORD colour)
{
    const CRect all(0, 0, w, h);
    CBrush fill(colour);
    dc.FillRect(&all, &fill);
    dc.GetClip();
    dc.IntersectClipRect(0, 0, w, h);
    dc.SetTextColor(0xFFFFFF);
    // Mode 1 is GDI's TRANSPARENT: the plate's colour shows between the letters.
    const int oldMode = dc.SetBkMode(1);
    CFont* font = control.GetCallback()->GetFont(1);
    CFont* oldFont = dc.SelectObject(font ? font : StockParameterFont());
    tagRECT box = {2, 0, w, h};
    dc.DrawText(control.m_name, -1, &box, DT_LEFT | DT_TOP);
    if (oldFont)
        dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
    dc.SetClip();
}
