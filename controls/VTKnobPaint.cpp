// VTKnobControl: painting the film strip, the skin knob with its pointer, the drawn knob and the
// value printed over it.
#include <algorithm>
#include <cmath>

#include "controls/ControlPaint.h"
#include "controls/VTCommon.h"
#include "controls/VTKnobControl.h"
#include "core/KLFileBitmap.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"

// Draws the knob in one of three ways, tried in order: a frame of a film strip, a still skin
// picture with a pointer line, or an ellipse in the parameter's pens. Black-and-white mode drops
// the pictures, so it ends in the drawn ellipse. Paint leaves a hidden control alone; otherwise it
// hands the device context to PaintControl and puts the frame, and the active frame when selected,
// on top. The two picture ways finish with the embedded number, which therefore lies over the
// picture.
void VTKnobControl::Paint(CDC& dc)
{
    if (GetHide())
        return;
    PaintControl(dc, dc, m_width, m_height);
    m_pCallback->FrameGadget(&dc, this);
    if (m_selected)
        m_pCallback->DrawActiveFrame(&dc, this);
}

void VTKnobControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    if (!m_pCommon)
        return;
    const bool mono = m_pCallback->GetBlackAndWhite();
    const int n = Steps();
    const int v = Offset();
    KLFileBitmap* skinKnob = mono ? nullptr : m_pCallback->SkinBitmaps(12, m_pCommon->m_pens[0]);
    KLFileBitmap* strip = mono ? nullptr : m_pKnobBitmap ? m_pKnobBitmap : skinKnob;
    // Frames are squares side by side, so width over height is their count: 640 by 64 gives 10. A
    // custom bitmap of fewer than two frames is not used at all; the steps below work on the
    // skin's picture.
    if (strip && strip->GetHeight() != 0 && strip->GetWidth() / strip->GetHeight() >= 2) {
        const int H = strip->GetHeight();
        const int index = FrameIndex(v, n, strip->GetWidth() / H);
        const int fw = m_pCallback->GetFrameWidth(this);
        const int aw = w - 2 * fw;
        const int ah = h - 2 * fw;
        // The frame stays square and centred inside the border. With w 60, h 40 and fw 2, s is 36,
        // x is 12 and y is 2.
        const int s = std::min(aw, ah);
        const int x = fw + (aw - s) / 2;
        const int y = fw + (ah - s) / 2;
        if (m_transparencyStyle)
            strip->StretchBltTransparent(&dc, x, y, s, s, index * H, 0, H, H, m_transparentColor);
        else
            strip->StretchBlt(&dc, x, y, s, s, index * H, 0, H, H);
        DrawEmbeddedNumber(dc);
        return;
    }
    if (skinKnob && m_pCallback->KnobBitmap()) {
        const int size = std::min(w, h);
        KLFileBitmap* picture = skinKnob;
        int dw = size;
        int dh = size;
        // Sizes 8 and 16 have pictures of their own, drawn unscaled. If one is null, dw and dh
        // become 0 and the pointer shrinks to a point. The edited picture is tried for other sizes
        // except 32, and the normal one stays if it is null.
        if (size == 8 || size == 16) {
            picture = size == 8 ? m_pCallback->Knob8Bitmap() : m_pCallback->Knob16Bitmap();
            dw = picture ? picture->GetWidth() : 0;
            dh = picture ? picture->GetHeight() : 0;
        } else if (size != 32 &&
                   m_pCallback->GetData(m_pCommon) != m_pCallback->GetDataBackup(m_pCommon)) {
            if (KLFileBitmap* edited = m_pCallback->SkinBitmaps(12, m_pCommon->m_pens[2]))
                picture = edited;
        }
        if (picture)
            picture->StretchBlt(&dc, 0, 0, dw, dh, 0, 0, picture->GetWidth(),
                                picture->GetHeight());
        // An offset outside the range would turn the pointer past its end stops.
        const double c = std::clamp(v, 0, n);
        // The angle runs from 1.75 to 0.25 times 3.14, measured from straight down because x takes
        // the sine and y the cosine. Offset 0 points lower left, the middle straight up and n
        // lower right, a sweep of about 270 degrees. With dw 40 the middle draws from (20, 20) to
        // (20, 8).
        const double theta = (c / n * -1.5 + 1.75) * 3.14;
        const double reach = 0.625 * (dw / 2);
        CPen pen(PS_SOLID, 3, 0xFFFFFF);
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(dw / 2, dh / 2);
        dc.LineTo(dw / 2 + static_cast<int>(reach * std::sin(theta)),
                  dh / 2 + static_cast<int>(reach * std::cos(theta)));
        dc.SelectObject(old);
        DrawEmbeddedNumber(dc);
        return;
    }
    PaintDrawn(dc, w, h);
}

void VTKnobControl::PaintDrawn(CDC& dc, int w, int h)
{
    const ::VTSkin* skin = m_pCallback->VTSkin();
    const bool mono = m_pCallback->GetBlackAndWhite();
    const int value = m_pCallback->GetData(m_pCommon);
    const bool edited = value != m_pCallback->GetDataBackup(m_pCommon);
    // In black-and-white mode pen indexes 0 and 1 stay and higher ones become 8.
    auto colour = [&](int index) { return SkinColour(skin, mono && index > 1 ? 8 : index); };
    const DWORD fore = colour(m_pCommon->m_pens[edited ? 2 : 0]);
    const DWORD back = colour(m_pCommon->m_pens[edited ? 3 : 1]);

    // The fill: the pattern's clear bits in the background pen, its set bits in the
    // foreground pen, laid on pixel by pixel inside the ellipse (this layer has no pattern
    // brushes).
    const unsigned char* table = m_pCallback->Patterns(m_displayPattern & 7);
    // Pattern 1 is solid foreground, so the ellipse brush does it alone. Pattern 0 likewise needs
    // just the background brush, which is why the pixel loop below starts at 2.
    const bool solidFore = m_displayPattern == 1;
    CBrush brush(solidFore ? fore : back);
    CPen border(m_border ? PS_SOLID : PS_NULL, 1, SkinColour(skin, m_borderColor));
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&border);
    dc.SetTextColor(fore);
    dc.SetBkColor(back);
    dc.Ellipse(0, 0, w - 1, h - 1);
    dc.SelectObject(oldBrush);
    if ((m_displayPattern & 7) > 1 && w > 2 && h > 2) {
        const double rx = (w - 1) / 2.0 - 1;
        const double ry = (h - 1) / 2.0 - 1;
        const PatternRows rows = MakePatternRows(table, m_displayPattern);
        for (int y = 1; y < h - 2; ++y)
            for (int x = 1; x < w - 2; ++x) {
                // Pixel centres are scaled to an ellipse one pixel smaller than the drawn one,
                // which keeps the pattern off the border. At w 3 the radius rx is 0, but the loop
                // is then empty and nothing divides by it.
                const double ex = (x + 0.5 - (w - 1) / 2.0) / rx;
                const double ey = (y + 0.5 - (h - 1) / 2.0) / ry;
                if (ex * ex + ey * ey <= 1 && rows.Bit(x, y))
                    dc.SetPixel(x, y, fore);
            }
    }

    // The pointer to the upper half of the ellipse, its horizontal place following the value.
    const long long cx = w / 2;
    const long long cy = h / 2;
    if (cx > 0) {
        // The value gives the horizontal place and the ellipse equation the height. With w and h
        // 40 and a value a quarter up the range, p is 10, dx is -10, q is 300 and dy is 17, so the
        // line ends at (10, 3). An odd width can put p beyond the ellipse; q is then negative and
        // dy stays 0.
        const long long p = (static_cast<long long>(value) - GetLowVal(m_pCommon)) * w / Steps();
        const long long dx = p - cx;
        const long long q = (cx * cx - dx * dx) * cy * cy / (cx * cx);
        const int dy = q > 0 ? static_cast<int>(std::sqrt(static_cast<double>(q))) : 0;
        CPen pointer(PS_SOLID, 1, SkinColour(skin, m_capColor));
        dc.SelectObject(&pointer);
        // Two lines one pixel apart make the pointer two pixels wide.
        for (int shift = 0; shift < 2; ++shift) {
            dc.MoveTo(static_cast<int>(cx) + shift, static_cast<int>(cy));
            dc.LineTo(static_cast<int>(cx + dx) + shift, static_cast<int>(cy) - dy);
        }
    }
    dc.SelectObject(oldPen);
}

void VTKnobControl::DrawEmbeddedNumber(CDC& dc)
{
    if (!m_embedNumber || !m_pCommon)
        return;
    // The text box is the middle half of the height: 10 to 30 for a height of 40.
    tagRECT box = {0, m_height / 4, m_width, m_height - m_height / 4};
    char text[256] = {};
    GetString(text, sizeof text);
    dc.SetTextColor(SkinColour(m_pCallback->VTSkin(), m_pCommon->m_pens[2]));
    // Mode 1 is the transparent background mode, so the picture shows between the letters.
    const int oldMode = dc.SetBkMode(1);
    CFont* font = m_pCallback->GetFont(m_fontSelect);
    CFont* oldFont = dc.SelectObject(font ? font : StockParameterFont());
    dc.DrawText(text, -1, &box, DT_CENTER | DT_VCENTER);
    if (oldFont)
        dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
}
