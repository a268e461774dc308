// VTToggleControl: painting the 13 styles and the small icons beside a text.
#include <algorithm>
#include <cstring>

#include "controls/ControlColours.h"
#include "controls/ControlShared.h"
#include "controls/VTCommon.h"
#include "controls/VTToggleControl.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/VTCallback.h"
#include "editor/VTEditModule.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/VTSkin.h"

namespace {

// The document message asking whether the template carries its own skin.
constexpr int kMsgTemplateHasSkin = 33234;

// How many of the 14 rows of MiniVector each icon uses. The unused rows are zero-filled, so a
// count must grow together with its table.
constexpr int MiniLines[3] = {4, 6, 14};
constexpr int MiniXOffset[3] = {-8, -10, -12};
constexpr int MiniYOffset[3] = {0, 1, -1};
// Each row is one stroke: start x, start y, end x, end y, relative to the anchor point that
// DrawMiniIcon works out.
constexpr signed char MiniVector[3][14][4] = {
    {{-3, 3, 4, -4}, {-2, 3, 5, -4}, {-3, -3, 4, 4}, {-2, -3, 5, 4}},
    {{0, -2, 2, 0}, {2, 0, 7, -5}, {0, -1, 2, 1}, {2, 1, 7, -4}, {0, 0, 2, 2}, {2, 2, 7, -3}},
    {{4, -4, 6, -4}, {1, -3, 3, -3}, {4, -3, 6, -3}, {7, -3, 9, -3}, {1, -2, 9, -2},
     {2, -1, 8, -1}, {0, 0, 10, 0}, {0, 1, 10, 1}, {2, 2, 8, 2}, {1, 3, 9, 3}, {1, 4, 3, 4},
     {4, 4, 6, 4}, {7, 4, 9, 4}, {4, 5, 6, 5}}};

// FillRect leaves out the right and bottom edges, so right - left is the exact width painted and
// neighbouring areas can share a coordinate.
void TogglePaintFill(CDC& dc, int left, int top, int right, int bottom, DWORD colour)
{
    const CRect area(left, top, right, bottom);
    CBrush brush(colour);
    dc.FillRect(&area, &brush);
}

void TogglePaintLine(CDC& dc, int x1, int y1, int x2, int y2, DWORD colour)
{
    // The previous pen must be selected back before this one is destroyed at the end of the
    // function, because GDI cannot delete a pen that is still in use. LineTo also leaves out the
    // end pixel.
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectObject(old);
}

// Stretches the whole bitmap over r. It does not test for null, so callers check the bitmap first.
void Stretch(CDC& dc, KLFileBitmap* bitmap, const CRect& r)
{
    bitmap->StretchBlt(&dc, r.left, r.top, r.Width(), r.Height(), 0, 0, bitmap->GetWidth(),
                       bitmap->GetHeight());
}

}  // namespace

void DrawMiniIcon(CDC& dc, int kind, int right, int bottom, DWORD colour)
{
    // The kind indexes all four tables, so anything outside 0 to 2 has to stop here.
    if (kind < 0 || kind > 2)
        return;
    // The icon hangs off the right edge and the middle of the height. For kind 1 with right 58 and
    // bottom 20, the anchor is (58 - 10, 10 + 1) = (48, 11), and the first stroke runs from (48,
    // 9) towards (50, 11).
    const int ox = right + MiniXOffset[kind];
    const int oy = bottom / 2 + MiniYOffset[kind];
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc.SelectObject(&pen);
    for (int i = 0; i < MiniLines[kind]; ++i) {
        const signed char* s = MiniVector[kind][i];
        dc.MoveTo(ox + s[0], oy + s[1]);
        dc.LineTo(ox + s[2], oy + s[3]);
    }
    dc.SelectObject(old);
}

void VTToggleControl::Paint(CDC& dc) { PaintFramed(*this, dc, m_rounding != 0); }

void VTToggleControl::PaintControl(CDC& dc, CDC& source, int w, int h)
{
    if (!m_pCommon)
        return;
    // Most styles draw inside this border: with w 60, h 20 and a frame of 2, the block style gets
    // 56 by 16 pixels at (2, 2).
    const int fw = m_pCallback->GetFrameWidth(this);
    const bool newMode = m_pCallback->GetNewMode();
    if (newMode && m_toggleStyle == 0)
        TogglePaintFill(dc, fw, fw, w - fw, h - fw, 0xFFFFFF);
    const int v = m_pCallback->GetData(m_pCommon);
    // A value that differs from its backup counts as edited; the block style marks this by framing
    // with pen 3 instead of pen 1.
    const bool edited = v != m_pCallback->GetDataBackup(m_pCommon);
    const BYTE* pens = m_pCommon->m_pens;
    const bool on = IsOn();
    const ::VTSkin* skin = m_pCallback->VTSkin();
    switch (m_toggleStyle) {
    case 0:
        PaintBlock(dc, fw, fw, w - 2 * fw, h - 2 * fw, on ? pens[2] : pens[0],
                   edited ? pens[3] : pens[1]);
        break;
    case 1:
    case 3:
        // The rectangle is one pixel larger on each side than the area inside the frame, because
        // PaintCross insets by one again before it fills.
        PaintCross(dc, source, fw - 1, fw - 1, w - 2 * fw + 2, h - 2 * fw + 2,
                   on ? pens[2] : pens[0], pens[1]);
        break;
    case 2: {
        // This style uses the pens in pairs: 2 on 3 for the on state, 0 on 1 for the off state,
        // text first and background second.
        dc.SetTextColor(SkinColour(skin, on ? pens[2] : pens[0]));
        dc.SetBkMode(1);
        TogglePaintFill(dc, fw, fw, w - fw, h - fw, SkinColour(skin, on ? pens[3] : pens[1]));
        CFont* font = m_pCallback->GetFont(m_fontSelect);
        // The font has to be selected before the metrics are read, since GetTextMetrics describes
        // whichever font the DC holds. A missing skin font falls back to the stock one.
        CFont* old = dc.SelectObject(font ? font : StockParameterFont());
        tagTEXTMETRIC metric = {};
        dc.GetTextMetrics(&metric);
        const char* text = on ? m_text2 : m_text1;
        CRect area(fw, fw, w - fw, h - fw);
        // With h 30, a frame of 2 and a font 16 high, the text starts at (30 - 4 - 16) / 2 = 5. A
        // font taller than the control would give a negative top, so the frame width is the lower
        // limit.
        area.top = std::max(fw, (h - 2 * fw - static_cast<int>(metric.tmHeight)) / 2);
        dc.DrawText(text, -1, &area, DT_CENTER | DT_TOP);
        if (old)
            dc.SelectObject(old);
        break;
    }
    case 4:
        m_pCallback->DrawImage(&dc, m_pCommon, v == m_pCommon->m_min ? m_offBitmap : m_onBitmap);
        break;
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
        PaintText(dc, w, h, fw, on);
        break;
    case 6:
    case 11:
        PaintBitmap(dc, source, w, h, fw, v);
        break;
    case 12:
        // Three nested fills, each one pixel further in: pen 1 leaves the outer ring, pen 0 the
        // area inside it, and pen 2 the centre when the value is exactly Max Value. The order
        // matters because each covers the middle of the one before.
        TogglePaintFill(dc, 0, 0, w, h, SkinColour(skin, pens[1]));
        TogglePaintFill(dc, 1, 1, w - 1, h - 1, SkinColour(skin, pens[0]));
        if (v == m_pCommon->m_max)
            TogglePaintFill(dc, 2, 2, w - 2, h - 2, SkinColour(skin, pens[2]));
        break;
    default:
        break;
    }
}

void VTToggleControl::PaintBlock(CDC& dc, int x, int y, int w, int h, int fillPen, int framePen)
{
    const ::VTSkin* skin = m_pCallback->VTSkin();
    if (m_pCallback->GetNewMode()) {
        // In new mode pen 0 means plain white here, whatever the skin holds for it, and framePen
        // is not used.
        TogglePaintFill(dc, x, y, x + w, y + h, fillPen == 0 ? 0xFFFFFF : SkinColour(skin, fillPen));
        // A coloured block gets a 9 by 3 highlight near its top left corner. The OR lifts each
        // colour channel to at least 128, so 0x007F00 becomes 0x80FF80.
        if (fillPen)
            TogglePaintFill(dc, x + 1, y + 1, x + 10, y + 4, SkinColour(skin, fillPen) | 0x808080);
        return;
    }
    // White left and top edges against a frame-coloured right and bottom give the raised look. The
    // fill afterwards starts at x + 1, y + 1 and stops short of x + w, y + h, so it leaves all
    // four lines visible.
    TogglePaintLine(dc, x, y + h, x, y, 0xFFFFFF);
    TogglePaintLine(dc, x, y, x + w, y, 0xFFFFFF);
    const DWORD frame = SkinColour(skin, framePen);
    TogglePaintLine(dc, x + w, y, x + w, y + h, frame);
    TogglePaintLine(dc, x + w, y + h, x, y + h, frame);
    TogglePaintFill(dc, x + 1, y + 1, x + w, y + h, SkinColour(skin, fillPen));
}

void VTToggleControl::PaintCross(CDC& dc, CDC& source, int x, int y, int w, int h, int statePen,
                                 int framePen)
{
    const ::VTSkin* skin = m_pCallback->VTSkin();
    CRect r(x + 1, y + 1, x + w - 2, y + h - 2);
    // Captures r by reference, so it uses the rectangle as it stands when called: the smaller one
    // in the old look, the enlarged one in new mode.
    auto cross = [&] {
        const DWORD colour = SkinColour(skin, statePen);
        TogglePaintLine(dc, r.left, r.top, r.right, r.bottom, colour);
        TogglePaintLine(dc, r.left, r.bottom, r.right, r.top, colour);
    };
    if (!m_pCallback->GetNewMode()) {
        TogglePaintFill(dc, r.left, r.top, r.right, r.bottom, 0xC0C0C0);
        TogglePaintLine(dc, x, y + h - 1, x, y, 0xFFFFFF);
        TogglePaintLine(dc, x, y, x + w - 1, y, 0xFFFFFF);
        const DWORD frame = SkinColour(skin, framePen);
        TogglePaintLine(dc, x + w - 1, y, x + w - 1, y + h - 1, frame);
        TogglePaintLine(dc, x + w - 1, y + h - 1, x, y + h - 1, frame);
        cross();
        return;
    }
    // Widens r to the full area inside the frame. With w 60 and a frame of 2 the caller passes x 1
    // and width 58, which makes r run from 2 to 57, and this step moves the right edge to 58, that
    // is 60 - 2.
    r.right += 1;
    r.bottom += 1;
    KLFileBitmap* genericOn = nullptr;
    KLFileBitmap* genericOff = nullptr;
    // A height of zero gives 0.0, which avoids the division and lands in the out-of-range case
    // below.
    const double aspect = h > 0 ? static_cast<double>(w) / h : 0.0;
    // The skin's pictures are kept for shapes between 1.25 and 2.75 times as wide as high: 40 by
    // 20 gives 2.0 and keeps them, 58 by 18 gives about 3.2. Outside that range the shared
    // pictures step in, unless the document reports a skin of its own.
    if (aspect < 1.25 || aspect > 2.75) {
        VTDoc* doc = m_pCallback->GetEditDoc();
        if (!doc || !doc->SendMessage(kMsgTemplateHasSkin, 0, 0)) {
            // The editor module's shared pictures, loaded with its others.
            genericOn = ::ToggleOnBitmap;
            genericOff = ::ToggleOffBitmap;
        }
    }
    auto draw = [&](KLFileBitmap* bitmap) {
        if (m_transparent)
            m_pCallback->BltTransparent(&dc, &source, bitmap, this, m_transparentColor);
        else
            Stretch(dc, bitmap, r);
    };
    // In new mode the pen number picks the picture, not the state itself: pen 0 takes the off path
    // and any other pen the on path.
    if (statePen == 0) {
        if (KLFileBitmap* off = genericOff ? genericOff : m_pCallback->ToggleOffBitmap()) {
            draw(off);
            return;
        }
        // Without an off picture, the skin's text background stands in. A missing skin counts as
        // mode 0, so mode 1 below can read the skin without a null test.
        const int mode = skin ? skin->textBackgroundMode : 0;
        if (mode == 0) {
            if (KLFileBitmap* back = m_pCallback->TextBackgrndBitmap(1))
                Stretch(dc, back, r);
            else
                TogglePaintFill(dc, r.left, r.top, r.right, r.bottom, 0xFFFFFF);
        } else if (mode == 1) {
            TogglePaintFill(dc, r.left, r.top, r.right, r.bottom, skin->textBackgroundColour);
        } else if (mode == 2) {
            TogglePaintFill(dc, r.left, r.top, r.right, r.bottom, 0xFFFFFF);
        }
        return;
    }
    // A shared picture wins over the skin's; with neither, the cross is drawn in the state pen's
    // colour.
    if (KLFileBitmap* onBitmap = genericOn ? genericOn : m_pCallback->ToggleOnBitmap())
        draw(onBitmap);
    else
        cross();
}

void VTToggleControl::PaintText(CDC& dc, int w, int h, int fw, bool on)
{
    const ::VTSkin* skin = m_pCallback->VTSkin();
    const int v = m_pCallback->GetData(m_pCommon);
    const bool edited = v != m_pCallback->GetDataBackup(m_pCommon);
    // Pens 0 and 1 are text and background for an unchanged value, pens 2 and 3 for an edited one.
    int p1 = m_pCommon->m_pens[edited ? 2 : 0];
    int p2 = m_pCommon->m_pens[edited ? 3 : 1];
    // Pens 0 and 1 stay as they are. This runs before the comparison with the skin's standard
    // pens, so an edited text pen 2 has already become 8 and no longer matches there.
    if (m_pCallback->GetBlackAndWhite()) {
        p1 = p1 >= 2 ? 8 : p1;
        p2 = p2 >= 2 ? 8 : p2;
    }
    DWORD textColour = SkinColour(skin, p1);
    DWORD fill = p2 == 0 ? 0xFFFFFF : SkinColour(skin, p2);
    // Text pen 1, or 2 when edited, on background pen 0 is treated as the standard choice and
    // takes the skin's own text colours; other pens keep the colours they name.
    if (skin && p1 == (edited ? 2 : 1) && p2 == 0) {
        textColour = edited ? skin->editColour : skin->textColour;
        fill = skin->textBackgroundColour;
    }
    if (m_toggleStyle == 5 && skin && skin->textMode == 0)
        textColour = edited ? skin->editColour : skin->textColour;

    const int mode = skin ? skin->textBackgroundMode : 0;
    KLFileBitmap* back = mode == 0 ? m_pCallback->TextBackgrndBitmap(1) : nullptr;
    if (back) {
        int frame = 0;
        VTBasics* basics = m_pCallback->GetVTBasics();
        // A background bitmap with a frame goes through the frame-aware helpers, stretched in
        // tiling mode 0 and blitted otherwise; without a frame it is stretched over the whole
        // control.
        if (basics && m_pCallback->hasFrame(1, &frame)) {
            if (m_pCallback->GetTilingMode(1) == 0)
                basics->StretchWithFrameSize(dc, back, w, h, frame);
            else
                basics->BltWithFrameSize(dc, back, w, h, frame);
        } else {
            Stretch(dc, back, CRect(0, 0, w, h));
        }
    } else {
        // In mode 1 the skin's background colour overrides the one chosen by pen.
        TogglePaintFill(dc, 0, 0, w, h, mode == 1 && skin ? skin->textBackgroundColour : fill);
    }

    // Styles 7 and 9 keep this text in both states and leave it to the icon to show which one is
    // on.
    const char* text = m_text1;
    if (m_toggleStyle == 5)
        text = on ? "On" : "Off";
    else if (m_toggleStyle == 8 || m_toggleStyle == 10)
        text = on ? m_text1 : m_text2;
    CFont* font = m_pCallback->GetFont(m_fontSelect);
    CFont* old = dc.SelectObject(font ? font : StockParameterFont());
    dc.SetTextColor(textColour);
    dc.SetBkMode(1);
    dc.GetClip();
    // Limits drawing to the area inside the frame, so a long text is cut at w - fw instead of
    // running over the border.
    dc.IntersectClipRect(fw, fw + 2, w - fw, h - fw + 2);
    CRect area(fw + 3, fw, w - fw, h - fw + 2);
    dc.DrawText(text, -1, &area, DT_LEFT | DT_TOP);
    dc.SetClip();
    if (old)
        dc.SelectObject(old);
    const int right = w - fw;
    const int bottom = h - fw + 2;
    // Style 7 swaps a check for a cross, style 8 shows its star in both states, and style 9 shows
    // a check only when on. Styles 5 and 10 have no icon.
    if (m_toggleStyle == 7)
        DrawMiniIcon(dc, on ? 1 : 0, right, bottom, textColour);
    else if (m_toggleStyle == 8)
        DrawMiniIcon(dc, 2, right, bottom, textColour);
    else if (m_toggleStyle == 9 && on)
        DrawMiniIcon(dc, 1, right, bottom, textColour);
}

void VTToggleControl::PaintBitmap(CDC& dc, CDC& source, int w, int h, int fw, int v)
{
    bool useOn = v == m_pCommon->m_max;
    if (m_invert)
        useOn = !useOn;
    const int n = useOn ? m_onBitmap : m_offBitmap;
    // Bitmap numbers come from a record or the designer and may not exist in the current list, so
    // an unknown one draws nothing.
    if (n < 0 || n >= m_pCallback->GetNumBitmaps())
        return;
    KLFileBitmap* bitmap = m_pCallback->GetBitmap(n);
    if (!bitmap)
        return;
    if (m_toggleStyle == 6) {
        if (m_transparent)
            m_pCallback->BltTransparent(&dc, &source, bitmap, this, m_transparentColor);
        else
            Stretch(dc, bitmap, CRect(fw, fw, w - fw, h - fw));
        return;
    }
    const int bw = bitmap->GetWidth();
    const int bh = bitmap->GetHeight();
    // Needed only when the bitmap is narrower or lower than the control. It has to come before the
    // bitmap, which is then drawn on top.
    if (bw < w || bh < h)
        dc.BitBlt(0, 0, w, h, &source, m_left, m_top, 0);
    // Centres the bitmap at its own size. One 80 wide in a control 60 wide starts at (60 - 80) / 2
    // = -10, so it overhangs both sides equally.
    bitmap->BitBlt(&dc, (w - bw) / 2, (h - bh) / 2, bw, bh, 0, 0);
}
