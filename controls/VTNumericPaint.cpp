// VTNumericControl: painting the value, its background, the edit icon, the circle and the bar.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "controls/ControlColours.h"
#include "controls/ControlShared.h"
#include "controls/VTCommon.h"
#include "controls/VTNumericControl.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/VTSkin.h"

namespace {

// Draws a Numeric control's current value, as a picture or as text on a background. PaintControl
// first settles the picture styles 4, 20 and 35 and the blank style 18, which return early. The
// other styles go through background, text, icon and circle or bar in that order, later parts
// lying over earlier ones. Text and background colours depend on whether the value differs from
// the callback's backup, on the control's pens and on the skin. Fonts, pens and brushes selected
// into the drawing context are swapped back before the local objects end.
constexpr DWORD kNumericPaintFallbackBackground = 0x202020;
constexpr DWORD kNumericPaintTrackColour = 0x606060;
// One entry for each pixel column of the keyboard icon: 0 draws a long line, 1 a short one lower
// down and 2 leaves a gap.
constexpr int kKeyboardPattern[12] = {0, 0, 1, 2, 1, 0, 0, 1, 2, 1, 2, 1};

// The icon's two triangles, filled as one shape: each fill on a window costs as much as the
// whole icon.
void NumericPaintFillTriangles(CDC& dc, const std::array<POINT, 3>& first,
                               const std::array<POINT, 3>& second, DWORD colour)
{
    CRgn region;
    CRgn other;
    region.CreatePolygonRgn(first.data(), 3, 1);
    other.CreatePolygonRgn(second.data(), 3, 1);
    region.CombineRgn(&region, &other, RGN_OR);
    CBrush brush(colour);
    dc.FillRgn(&region, &brush);
}

// The circle of Encircle: the largest circle inside the control's oval, at its left and
// centred vertically, with room for the 2-pixel pen so that no stroke leaves the control.
struct Circle {
    CRect box;     // the circle's square, as the drawing context takes it
    int cx, cy;    // its centre
    int radius;
};

Circle EncircleGeometry(const CRect& oval)
{
    const int side = std::min(oval.Width(), oval.Height()) - 2;
    const int left = oval.left + 1;
    const int top = oval.top + (oval.Height() - side) / 2;
    return {CRect(left, top, left + side, top + side), left + side / 2, top + side / 2, side / 2};
}

// The point of position p: the ray through it from the centre starts or ends an arc. Position
// 0 lies below on the left, the last one below on the right, with the track's gap between.
POINT CirclePoint(int p, int range, const Circle& circle)
{
    const double r = circle.radius * 2.5 * 0.25;
    // t runs from 0 to 1.5, so the angle falls from 1.75 to 0.25 half turns and passes the top
    // halfway. A range of one value stays at position 0, which avoids dividing by zero. Nearby
    // positions can round to the same pixel, so callers compare points before drawing an arc.
    const double t = range <= 1 ? 0.0 : static_cast<double>(p) / (range - 1) * 1.5;
    const double angle = (1.75 - t) * 3.14;
    return {circle.cx + static_cast<int>(std::sin(angle) * r),
            circle.cy + static_cast<int>(std::cos(angle) * r)};
}

}  // namespace

void VTNumericControl::Paint(CDC& dc)
{
    PaintFramed(*this, dc, m_rounding != 0, !m_noFrame);
}

void VTNumericControl::PaintControl(CDC& dc, CDC& source, int w, int h)
{
    if (!m_pCommon)
        return;
    const int v = m_pCallback->GetData(m_pCommon);
    const int fw = m_pCallback->GetFrameWidth(this);
    const bool tiled = m_tiling == 2 || (m_tiling == 0 && m_pCallback->GetTilingMode(0));
    const int min = GetLowVal(m_pCommon);
    if (m_numStyle == 4) {
        const int shown = Wrap32(int64_t{v} + m_displayOffset);
        m_pCallback->DrawImage(&dc, m_pCommon, m_pCallback->MapUsingTable(m_imageTableMap, shown));
        return;
    }
    if (m_numStyle == 18) {
        const CRect all(0, 0, w, h);
        CBrush brush(m_pCallback->GetBkColor());
        dc.FillRect(&all, &brush);
        return;
    }
    if (m_numStyle == 20 || m_numStyle == 35) {
        // Pictures are counted from the minimum, unlike in style 4: with range 1 to 8 and no
        // offset, value 3 gives index 2 for the table map.
        const int frame = Wrap32(int64_t{v} + m_displayOffset - min);
        KLFileBitmap* bitmap = m_pCallback->GetBitmap(m_pCallback->MapUsingTable(m_imageTableMap, frame));
        if (!bitmap)
            return;
        if (m_numStyle == 20) {
            if (m_makeTransparent)
                m_pCallback->BltTransparent(&dc, &source, bitmap, this, m_transparentColor);
            else
                bitmap->StretchBlt(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0, bitmap->GetWidth(),
                                   bitmap->GetHeight());
            return;
        }
        const int bw = bitmap->GetWidth();
        const int bh = bitmap->GetHeight();
        // Style 35 does not stretch: a bitmap too large for the control is cropped, and sx and sy
        // keep the side that the position asks for. With bw = 100 and dw = 60, left starts at 0,
        // right at 40 and centre at 20.
        const int dw = std::min(bw, w - 2 * fw);
        const int dh = std::min(bh, h - 2 * fw);
        // The position packs two choices: % 3 gives left, right or centre and / 3 gives top,
        // bottom or centre, so 7 is right and centred vertically.
        const int horizontal = m_displayPosition % 3;
        const int vertical = m_displayPosition / 3;
        const int x = horizontal == 0 ? fw : horizontal == 1 ? w - 2 * fw - dw : (w - dw) / 2;
        const int sx = horizontal == 0 ? 0 : horizontal == 1 ? bw - dw : (bw - dw) / 2;
        const int y = vertical == 0 ? fw : vertical == 1 ? h - fw - dh : (h - dh) / 2;
        const int sy = vertical == 0 ? 0 : vertical == 1 ? bh - dh : (bh - dh) / 2;
        bitmap->BitBlt(&dc, x, y, dw, dh, sx, sy);
        return;
    }
    // The paint buffer holds 79 characters: longer texts are cut.
    char text[80];
    NumericGetString(text, v, sizeof text);
    // Empty text ends the painting here, so background, icon, circle and bar are left out too.
    if (!text[0])
        return;
    const bool edited = m_numStyle != 6 && v != m_pCallback->GetDataBackup(m_pCommon);
    const int pen = m_pCommon->m_pens[edited ? 2 : 0];
    const int backPen = m_pCommon->m_pens[edited ? 3 : 1];
    const ::VTSkin* skin = m_pCallback->VTSkin();
    DWORD textColour = SkinColour(skin, pen);
    DWORD fallback = kNumericPaintFallbackBackground;
    bool drawType = true;
    // With pens 1 and 0, or 2 and 0 for an edited value, the skin's own colours replace the pen's
    // if its text mode is 0.
    const bool defaultPair = (!edited && pen == 1 && backPen == 0) || (edited && pen == 2 && backPen == 0);
    if (defaultPair && skin && skin->textMode == 0) {
        if (m_pCallback->getSkinStyle() == 9)
            textColour = SkinColour(skin, edited ? 13 : 3);
        else
            textColour = edited ? skin->editColour : skin->textColour;
    }
    // A background pen other than 0 overrides the background modes with a plain fill in that pen's
    // colour.
    if (!defaultPair && backPen != 0) {
        drawType = false;
        fallback = SkinColour(skin, backPen);
    }
    bool fallbackRect = !drawType;
    if (drawType) {
        // "Skin" takes the skin's text background mode; without a skin, its bitmap if any.
        const int type = m_background != 0 ? m_background : skin ? skin->textBackgroundMode + 1 : 1;
        // Type 1 paints a bitmap, 2 a plain colour and 3 nothing; any other type, or a missing
        // bitmap, ends in the fallback rectangle.
        if (type == 1) {
            KLFileBitmap* bitmap =
                m_pBitmap ? m_pBitmap : m_pCallback->TextBackgrndBitmap(m_encircle ? 7 : 0);
            if (!bitmap) {
                fallbackRect = true;
            } else if (tiled) {
                if (m_makeTransparent)
                    bitmap->BitBltTiledTransparent(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0,
                                                   m_transparentColor);
                else
                    bitmap->BitBltTiled(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0);
            } else if (m_makeTransparent) {
                m_pCallback->BltTransparent(&dc, &source, bitmap, this, m_transparentColor);
            } else {
                bitmap->StretchBlt(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0, bitmap->GetWidth(),
                                   bitmap->GetHeight());
            }
        } else if (type == 2) {
            const CRect all(0, 0, w, h);
            CBrush brush(skin ? skin->textBackgroundColour : SkinColour(nullptr, 15));
            dc.FillRect(&all, &brush);
        } else if (type != 3) {
            fallbackRect = true;
        }
    }
    if (fallbackRect) {
        CBrush brush(fallback);
        // Without the null pen, RoundRect would outline the fill with whatever pen was selected.
        CPen none(PS_NULL, 0, COLORREF{0});
        CBrush* oldBrush = dc.SelectObject(&brush);
        CPen* oldPen = dc.SelectObject(&none);
        dc.RoundRect(0, 0, w, h, 3, 3);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    }

    CFont* font = m_pCallback->GetFont(m_fontSelect);
    CFont* oldFont = dc.SelectObject(font ? font : StockParameterFont());
    dc.SetTextColor(textColour);
    dc.SetBkMode(1);
    const int horizontal = m_displayPosition % 3;
    const int vertical = m_displayPosition / 3;
    if (m_bitmapFont) {
        CRect area(fw, fw, w - fw, h - fw);
        m_pCallback->RenderMicroText(&dc, m_bitmapNumber, text, &area,
                                     horizontal == 0 ? 2 : horizontal == 1 ? 4 : 8, 0);
    } else {
        CRect area(fw + 3, fw, w - 3, h - fw);
        // Right-aligned text stops at w - 17 to stay clear of the icon, whose leftmost column is w
        // - 15.
        if (horizontal == 1 && m_drawIcon)
            area.right = w - 17;
        if (horizontal == 2) {
            area.left = fw;
            area.right = w - fw;
        }
        const UINT flags = (horizontal == 0 ? DT_LEFT : horizontal == 1 ? DT_RIGHT : DT_CENTER) |
                           (vertical == 0 ? DT_TOP : vertical == 1 ? DT_BOTTOM : DT_VCENTER);
        dc.GetClip();
        dc.IntersectClipRect(fw, fw, w - fw, h - fw);
        dc.DrawText(text, -1, &area, flags);
        dc.SetClip();
    }
    if (m_drawIcon)
        DrawIcon(dc, w, h, textColour);
    if (oldFont)
        dc.SelectObject(oldFont);
    if (m_encircle) {
        // Without a skin the style is 0, so the branch that reads skin->textColour is never
        // reached with a null skin.
        const int style = skin ? m_pCallback->getSkinStyle() : 0;
        const DWORD pen = style == 0 ? SkinColour(skin, m_encirclePen)
                          : style == 9 ? SkinColour(skin, 3)
                                       : skin->textColour;
        DrawCircleOrBar(dc, w, h, fw, pen);
    }
}

void VTNumericControl::DrawIcon(CDC& dc, int w, int h, DWORD colour)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* oldPen = dc.SelectObject(&pen);
    if (m_clickStep) {
        // The square's sides are s - 5 long: 5 pixels from a height of 12 up, and 4 at height 8,
        // where s is 9.
        const int s = h <= 5 ? 8 : h < 12 ? h / 2 + 5 : 10;
        const CRect square(w - 10, 5, w - 15 + s, s);
        CBrush brush(colour);
        dc.FillRect(&square, &brush);
    } else if (m_numStyle == 3 || m_numStyle == 33 || m_numStyle == 36) {
        const int c = h <= 5 ? 3 : h / 2;
        for (int i = 0; i < 12; ++i) {
            if (kKeyboardPattern[i] == 2)
                continue;
            dc.MoveTo(w - 15 + i, kKeyboardPattern[i] == 0 ? c - 4 : c + 1);
            dc.LineTo(w - 15 + i, c + 4);
        }
    } else {
        VTBasics* basics = m_pCallback->GetVTBasics();
        const bool menu = basics && basics->MainAutoPopup(-1) && !m_pCallback->GetWJMode() &&
                          ValueCount() <= 20;
        // The first shape is two overlapping triangles that form an arrow pointing down, the
        // second a wedge with its tip to the left.
        if (menu) {
            const int c = std::max(h / 2, 7);
            NumericPaintFillTriangles(dc, {{{w - 11, c - 2}, {w - 7, c + 2}, {w - 7, c - 2}}},
                                      {{{w - 4, c - 2}, {w - 8, c + 2}, {w - 8, c - 2}}}, colour);
        } else {
            const int c = h / 2;
            const int q = h / 4;
            NumericPaintFillTriangles(dc, {{{w - 11, c}, {w - 4, c - q}, {w - 4, c}}},
                                      {{{w - 11, c}, {w - 4, c + q}, {w - 4, c}}}, colour);
        }
    }
    dc.SelectObject(oldPen);
}

void VTNumericControl::DrawCircleOrBar(CDC& dc, int w, int h, int fw, DWORD colour)
{
    const int range = ValueCount();
    const int n = std::max(range - 1, 0);
    // Taken in 64 bits, as the difference of two ints can overflow an int. A reversed range of 128
    // turns position 0 into 127, and the clamp holds values outside the range at an end of the
    // track.
    long long position = static_cast<long long>(m_pCallback->GetData(m_pCommon)) - GetLowVal(m_pCommon);
    if (isReversed(m_pCommon))
        position = range - 1 - position;
    const int p = static_cast<int>(std::clamp<long long>(position, 0, n));
    // The lowest number shown. Below 0 it means that zero may lie inside the track, and the fill
    // can then start there instead of at the left end.
    const long long m = static_cast<long long>(GetLowVal(m_pCommon)) + m_displayOffset;
    if (m_encircle == 2) {
        if (w <= 8 || h <= 7)
            return;
        const int y = h - 4;
        const long long bar = n == 0 ? 1 : n;
        const long long length = w - 9;
        CPen track(PS_SOLID, 3, kNumericPaintTrackColour);
        CPen value(PS_SOLID, 3, colour);
        CPen* old = dc.SelectObject(&track);
        dc.MoveTo(4, y);
        dc.LineTo(w - 5, y);
        dc.SelectObject(&value);
        // With w = 136, 128 values and m = -64, length and bar are both 127, so the fill starts at
        // 64 + 4 = 68, and position 100 ends it at 104.
        const long long from = m < 0 ? std::min(length * -m / bar, length) + 4 : 4;
        dc.MoveTo(static_cast<int>(from), y);
        dc.LineTo(static_cast<int>(p * length / bar + 4), y);
        dc.SelectObject(old);
        return;
    }
    const CRect oval(fw + 2, fw + 2, w - fw - 2, h - fw - 2);
    if (oval.Width() <= 2 || oval.Height() <= 2)
        return;
    const Circle circle = EncircleGeometry(oval);
    if (circle.radius < 1)
        return;
    CPen track(PS_SOLID, 2, kNumericPaintTrackColour);
    CPen value(PS_SOLID, 2, colour);
    CPen* old = dc.SelectObject(&track);
    // Arc runs counter-clockwise, so starting at the last position leads over the top to position
    // 0 and leaves the gap below.
    dc.Arc(&circle.box, CirclePoint(n, range, circle), CirclePoint(0, range, circle));
    dc.SelectObject(&value);
    // When less than a quarter of the track lies below zero, the fill still starts at position 0:
    // with n = 127, m = -12 does so, while m = -64 fills from the zero point.
    const bool fromZero =
        m >= 0 || (n > 0 && static_cast<float>(std::llabs(m)) / static_cast<float>(n) < 0.25f);
    const POINT at = CirclePoint(p, range, circle);
    if (fromZero) {
        const POINT zero = CirclePoint(0, range, circle);
        // Equal start and end points would make Arc draw a full circle, hence the pixel test
        // besides the one on p.
        if (p != 0 && (at.x != zero.x || at.y != zero.y))
            dc.Arc(&circle.box, at, zero);
    } else {
        const int z = static_cast<int>(std::clamp<long long>(-m, 0, n));
        const POINT zero = CirclePoint(z, range, circle);
        if (p != z && (at.x != zero.x || at.y != zero.y)) {
            // As the arc runs counter-clockwise, the right-hand point has to come first: with zero
            // at 64 and p = 100 it starts at the value.
            if (zero.x < at.x)
                dc.Arc(&circle.box, at, zero);
            else
                dc.Arc(&circle.box, zero, at);
        }
    }
    dc.SelectObject(old);
}
