// VTCharStrControl: painting the entry's short form over its background, the drop icon and the
// lower bar.
#include <algorithm>
#include <climits>
#include <string>

#include "controls/ControlColours.h"
#include "controls/ControlShared.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/VTSkin.h"

namespace {

// Used when no back pen is set and the background type yields nothing to draw, such as a missing
// bitmap.
constexpr DWORD kFallbackBackground = 0x202020;
constexpr DWORD kTrackColour = 0x606060;

// Filling a region leaves no pen outline, so the small icon halves keep their exact size.
void FillTriangle(CDC& dc, POINT a, POINT b, POINT c, DWORD colour)
{
    const POINT points[3] = {a, b, c};
    CRgn region;
    region.CreatePolygonRgn(points, 3, 1);
    CBrush brush(colour);
    dc.FillRgn(&region, &brush);
}

}  // namespace

// Its rounding clip lies inside PaintControl.
void VTCharStrControl::Paint(CDC& dc) { PaintFramed(*this, dc, false); }

void VTCharStrControl::PaintControl(CDC& dc, CDC& source, int w, int h)
{
    if (!m_pCommon)
        return;
    // A tiling value of 2 forces tiling and 0 follows the editor's setting; other values stretch.
    const bool tiled = m_tiling == 2 || (m_tiling == 0 && m_pCallback->GetTilingMode(2));
    const int v = m_pCallback->GetData(m_pCommon);
    const bool edited = v != m_pCallback->GetDataBackup(m_pCommon);
    const int low = GetLowVal(m_pCommon);
    // Computed in 64 bits so that extreme values cannot overflow. For a reversed range the index
    // is mirrored: min 5, max 0, value 4 and no offset give 4, then 5 - 4 = 1.
    long long index = static_cast<long long>(m_stringOffset) + v - low;
    if (low == m_pCommon->m_max && m_pCommon->m_min != m_pCommon->m_max)
        index = m_pCommon->m_min - index;
    // Clamping before the narrowing keeps a huge index out of range instead of letting it wrap
    // round to a real entry.
    const std::string text = CharStrGetStringStripTab(static_cast<int>(std::clamp<long long>(index, INT_MIN, INT_MAX)));
    // This clip covers everything drawn below and is removed at the end, so a return added in
    // between would leave it on the DC.
    if (m_rounding)
        SetRoundRectClipping(dc, source, 3, 3);
    const int fw = m_pCallback->GetFrameWidth(this);

    // Pens 0 and 1 are text and background for an unchanged value, 2 and 3 the same for one that
    // differs from its backup.
    const int pen = m_pCommon->m_pens[edited ? 2 : 0];
    const int backPen = m_pCommon->m_pens[edited ? 3 : 1];
    const ::VTSkin* skin = m_pCallback->VTSkin();
    DWORD textColour = SkinColour(skin, pen);
    const bool defaultPair = (!edited && pen == 1 && backPen == 0) || (edited && pen == 2 && backPen == 0);
    // The skin's own text colours replace the pen colour just for the default pen pairs, so a
    // control with chosen pens keeps them.
    if (defaultPair && skin && skin->textMode == 0 && !isAllBackground())
        textColour = edited ? skin->editColour : skin->textColour;
    // A nonzero back pen replaces the whole background choice below with a plain rounded
    // rectangle.
    bool fallbackRect = !defaultPair && backPen != 0;
    const DWORD fallback = fallbackRect ? SkinColour(skin, backPen) : kFallbackBackground;
    if (!fallbackRect) {
        // The control's own setting wins. At 0 the skin's mode is shifted by one to match (mode 0
        // becomes type 1, the bitmap), and without a skin the type is 1.
        const int type = m_background != 0 ? m_background : skin ? skin->textBackgroundMode + 1 : 1;
        if (type == 1) {
            KLFileBitmap* bitmap = m_pBitmap ? m_pBitmap : m_pCallback->TextBackgrndBitmap(2);
            int frame = 0;
            VTBasics* basics = m_pCallback->GetVTBasics();
            if (!bitmap) {
                fallbackRect = true;
            } else if (!m_pBitmap && basics && m_pCallback->hasFrame(2, &frame)) {
                if (tiled)
                    basics->BltWithFrameSize(dc, bitmap, w, h, frame);
                else
                    basics->StretchWithFrameSize(dc, bitmap, w, h, frame);
            } else if (tiled) {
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
        } else if (type == 3) {
            // Copies what lies behind the control from the source at the control's position. When
            // both are the same DC that picture is already in place.
            if (&source != &dc)
                dc.BitBlt(0, 0, w, h, &source, m_left, m_top, 0);
        } else {
            fallbackRect = true;
        }
    }
    if (fallbackRect) {
        CBrush brush(fallback);
        // The null pen stops RoundRect from drawing a border. Both old objects are selected back
        // before the local brush and pen are destroyed.
        CPen none(PS_NULL, 0, COLORREF{0});
        CBrush* oldBrush = dc.SelectObject(&brush);
        CPen* oldPen = dc.SelectObject(&none);
        dc.RoundRect(0, 0, w, h, 3, 3);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    }

    CRect area(fw + 3, fw, w - fw - 3, h - fw);
    // Right-aligned text gives up 11 pixels to the icon: at width 100 and frame 1 its right edge
    // moves from 96 to 85, while the icon starts at 89.
    if (m_dropIcon && m_displayPosition == 1)
        area.right -= 11;
    CFont* font = m_pCallback->GetFont(m_fontSelect);
    CFont* oldFont = dc.SelectObject(font ? font : StockParameterFont());
    dc.SetTextColor(textColour);
    dc.SetBkMode(1);
    const UINT horizontal = m_displayPosition == 1 ? DT_RIGHT : m_displayPosition == 2 ? DT_CENTER : DT_LEFT;
    const UINT vertical = m_vDisplayPosition == 1 ? DT_BOTTOM : m_vDisplayPosition == 2 ? DT_VCENTER : DT_TOP;
    if (m_bitmapFont) {
        const int align = m_displayPosition == 1 ? 4 : m_displayPosition == 2 ? 8 : 2;
        std::string lines = text;
        int y = fw;
        KLFileBitmap* glyphs = m_pCallback->GetBitmap(m_bitmapNumber);
        // The line pitch is the glyph bitmap's height. Without a bitmap it is the control's
        // height, which puts a second line below the visible area.
        const int step = glyphs ? std::max(glyphs->GetHeight(), 1) : h;
        // Lines are split at the two characters backslash and n, not at a real newline. The <=
        // lets an empty text, or one ending in the separator, still render an empty last row.
        for (size_t start = 0; start <= lines.size();) {
            size_t end = m_multiLine ? lines.find("\\n", start) : std::string::npos;
            const std::string line = lines.substr(start, end == std::string::npos ? std::string::npos : end - start);
            CRect row(m_rounding ? fw + 3 : fw, y, m_dropIcon ? w - 16 : w - 2, h);
            m_pCallback->RenderMicroText(&dc, m_bitmapNumber, line.c_str(), &row, align, 0);
            if (end == std::string::npos)
                break;
            start = end + 2;
            y += step;
        }
    } else {
        std::string shown = text;
        if (m_multiLine) {
            for (size_t at = shown.find("\\n"); at != std::string::npos; at = shown.find("\\n", at))
                shown.replace(at, 2, "\n");
        }
        dc.GetClip();
        dc.IntersectClipRect(fw, fw, w - fw, h - fw);
        dc.DrawText(shown.c_str(), -1, &area, horizontal | vertical);
        dc.SetClip();
    }
    if (oldFont)
        dc.SelectObject(oldFont);

    if (m_dropIcon) {
        const int c = h / 2;
        if (m_clickStep) {
            // The square moves up in low controls to stay clear of the bar: height 20 centres it
            // on row 10, height 12 on row 4 instead of 6.
            const int s = h <= 5 ? 3 : std::min(h / 2, h - 8);
            const CRect square(w - 11, s - 3, w - 5, s + 3);
            CBrush brush(textColour);
            dc.FillRect(&square, &brush);
        } else {
            FillTriangle(dc, {w - 11, c - 2}, {w - 7, c + 2}, {w - 7, c - 2}, textColour);
            FillTriangle(dc, {w - 4, c - 2}, {w - 8, c + 2}, {w - 8, c - 2}, textColour);
        }
    }
    if (m_displayBar == 2 && w > 8 && h > 7) {
        const int range = ValueCount();
        // At least 1, so a single-value list does not divide by zero.
        const long long n = std::max(range - 1, 1);
        const long long position = std::clamp<long long>(static_cast<long long>(v) - low, 0, n);
        // The track runs from x 4 to w - 5. At width 109 the length is 100, so with 11 values the
        // sixth sits at 5 * 100 / 10 + 4 = 54.
        const long long length = w - 9;
        const long long k = static_cast<long long>(m_drawBarCenter) - low;
        // The bar grows from the centre value, or from the left end when the centre is at or below
        // low. In the same example a centre 5 above low starts it at 54, and a value 3 above low
        // draws back to 34.
        const long long from = k == 0 || m_drawBarCenter < low ? 4 : std::min(k, n) * length / n + 4;
        const int y = h - 4;
        CPen track(PS_SOLID, 3, kTrackColour);
        CPen value(PS_SOLID, 3, SkinColour(skin, m_drawBarPen));
        CPen* old = dc.SelectObject(&track);
        dc.MoveTo(4, y);
        dc.LineTo(w - 5, y);
        dc.SelectObject(&value);
        dc.MoveTo(static_cast<int>(from), y);
        dc.LineTo(static_cast<int>(position * length / n + 4), y);
        dc.SelectObject(old);
    }
    if (m_rounding)
        ClearClipping(dc);
}
