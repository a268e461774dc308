// VTRangeControl: the "RANG" record, the three editing styles with grid snapping, painting and
// the designer's rows.
#include "controls/VTRangeControl.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "controls/ControlColours.h"
#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/VTCommon.h"
#include "core/KLFileBitmap.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/ParmEdit.h"

namespace {

const char kRangeTag[4] = {'R', 'A', 'N', 'G'};
// The position in this list is the number kept in m_editStyle, which MouseEdit switches on and
// records store, so new styles go at the end.
const char* const kRangeStyleNames[] = {"Edge Click", "Click and Drag (RMB)", "Smart Select (LMB)"};
const char* const kRangeBackgroundNames[] = {"Solid Color", "Bitmap", "Background"};
// PaintControl tests these positions as m_fgStyle: 1 moves with the range, 2 fits between the edge
// pictures, 3 inverts, 4 is the LED picture. Reordering them would change how saved controls look.
const char* const kRangeForegroundNames[] = {"Solid Color", "Bitmap (Moving)", "Bitmap Stretch",
                                        "Invert", "Bitmap (LED)"};
const char* const kRangeTilingNames[] = {"Stretch Bitmap", "Tile Bitmap"};
const char* const kPopupNames[] = {"Value",    "Percentage", "Control Link",
                                   ".ini File", "Use RMB",    "No Response"};
const char* const kRangeDirectionNames[] = {"Left/Right", "Up/Down"};

using record::TextSize;

// The display fields the designer's property clipboard carries (not the bindings).
struct RangeProperties {
    // CopyProperties fills this struct by position, so the order of the fields here must match its
    // initialiser list.
    BYTE editStyle, rounding, bkStyle, fgStyle, popupStyle, transparent, tiling, grabSize,
        direction;
    DWORD transparentColor, grid, popupId;
    int popupOffset;
    // Background, foreground, left edge and right edge, in that order, for both copying and
    // pasting.
    char names[4][256];
};
// One clipboard for the whole program, so a copy from one range control can be pasted into
// another.
RangeProperties g_rangeProperties;
bool g_rangePropertiesSet = false;

}  // namespace

VTControl* CreateRangeControl(VTCallback& callback) { return new VTRangeControl(callback); }

VTRangeControl::VTRangeControl(VTCallback& callback) : VTControl(callback)
{
    // Copy compares this number before it casts the source to VTRangeControl, so it has to stay
    // unique to this class.
    m_type = 15;
    // Each end is a full block with its own value, limits and binding. The control owns both and
    // deletes them in its destructor.
    m_pLow = callback.CreateCommon(this);
    m_pHigh = callback.CreateCommon(this);
}

VTRangeControl::~VTRangeControl()
{
    delete m_pLow;
    delete m_pHigh;
    // Pictures come from the callback and go back through it, slot by slot; they are not deleted
    // here.
    for (KLFileBitmap** slot : {&m_pBk, &m_pFg, &m_pLeft, &m_pRight})
        ReleasePicture(*m_pCallback, *slot);
}

void VTRangeControl::MainThreadDiskLoadInit()
{
    // The two main pictures are tied to the current styles through UsesBk and UsesFg. The edge
    // pictures carry no such condition, because PaintControl draws them with every foreground
    // style.
    LoadPicture(*m_pCallback, m_pBk, m_bkName, UsesBk());
    LoadPicture(*m_pCallback, m_pFg, m_fgName, UsesFg());
    LoadPicture(*m_pCallback, m_pLeft, m_leftName);
    LoadPicture(*m_pCallback, m_pRight, m_rightName);
}

void VTRangeControl::ReloadAll()
{
    // All four old pictures are given back before loading starts, since the names and styles may
    // already have changed, as they have after Copy and PasteProperties.
    for (KLFileBitmap** slot : {&m_pBk, &m_pFg, &m_pLeft, &m_pRight})
        ReleasePicture(*m_pCallback, *slot);
    MainThreadDiskLoadInit();
    Invalidate(false);
}

bool VTRangeControl::isEdited()
{
    // The control counts as edited as soon as either end differs from its backup value.
    for (VTCommon* block : {m_pLow, m_pHigh}) {
        if (block && m_pCallback->GetData(block) != m_pCallback->GetDataBackup(block))
            return true;
    }
    return false;
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTRangeControl::SaveSize()
{
    // Must agree byte for byte with Save. Of the 31, 7 are the style bytes and 16 the four long
    // values, which leaves 8 beyond them; the 2 added at the end are the grab size and the
    // direction.
    unsigned size = VTControl::SaveSize() + (m_pLow ? m_pLow->SaveSize() : 0) +
                    (m_pHigh ? m_pHigh->SaveSize() : 0) + 31;
    if (UsesBk())
        size += TextSize(m_bkName);
    if (UsesFg())
        size += TextSize(m_fgName);
    // The edge names are counted whatever the style, just as Save writes them without a condition.
    return size + TextSize(m_leftName) + TextSize(m_rightName) + 2;
}

void VTRangeControl::FlipThis()
{
    // Only the 4-byte numbers need their byte order changed; the single-byte settings and the
    // texts read the same either way. The signed popup offset is viewed as unsigned to fit
    // FlipLong.
    FlipLong(m_transparentColor);
    FlipLong(m_grid);
    FlipLong(m_popupId);
    FlipLong(reinterpret_cast<unsigned&>(m_popupOffset));
}

void VTRangeControl::Save(unsigned char* buffer, unsigned size)
{
    // The size is worked out before anything is written, so a buffer that is too small is left
    // untouched.
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    // The low end's block is handed to the head writer; the return value is the offset where the
    // high end's block begins.
    unsigned at = WriteRecordHead(*this, m_pLow, buffer, total, kRangeTag);
    if (m_pHigh) {
        m_pHigh->Save(buffer + at, m_pHigh->SaveSize());
        at += m_pHigh->SaveSize();
    }
    record::Writer t(buffer + at, total - at);
    // This order is the file format and Load reads it back the same way. The style bytes must come
    // before the names, because Load needs them to know which names are present.
    for (BYTE b : {m_editStyle, m_rounding, m_bkStyle, m_fgStyle, m_popupStyle, m_transparent,
                   m_tiling})
        t.Byte(b);
    t.Long(m_transparentColor);
    t.Long(m_grid);
    t.Long(m_popupId);
    t.Long(static_cast<unsigned>(m_popupOffset));
    if (UsesBk())
        t.Text(m_bkName);
    if (UsesFg())
        t.Text(m_fgName);
    t.Text(m_leftName);
    t.Text(m_rightName);
    t.Byte(m_grabSize);
    t.Byte(m_direction);
}

void VTRangeControl::Load(unsigned char* buffer, unsigned size)
{
    // Starts empty; LoadRecordHead sets it to the part of the record that follows the head and the
    // low end.
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pLow, buffer, size, kRangeTag, r))
        return;
    // The high end's "CMMN", bounded by its own length and the record's.
    if (r.Has(8)) {
        // The sum is made in 64 bits so that a huge stored length can't wrap: 0xFFFFFFFF + 8 would
        // become 7 in 32 bits. The result is then cut to the bytes left in the record.
        const unsigned long long length = 8ull + record::PeekLong(r.At() + 4);
        const unsigned n = static_cast<unsigned>(std::min<unsigned long long>(length, r.Left()));
        if (m_pHigh)
            m_pHigh->Load(const_cast<unsigned char*>(r.At()), n);
        // The block is skipped even when there is no high end to load it, or the style bytes would
        // be read from the wrong place.
        r.Skip(n);
    }
    // Each read is given the field's present value as its fallback, so a short record leaves the
    // remaining settings as they were.
    for (BYTE* b : {&m_editStyle, &m_rounding, &m_bkStyle, &m_fgStyle, &m_popupStyle,
                    &m_transparent, &m_tiling})
        *b = static_cast<BYTE>(r.Byte(*b));
    m_transparentColor = r.Long(m_transparentColor);
    m_grid = r.Long(m_grid);
    m_popupId = r.Long(m_popupId);
    m_popupOffset = static_cast<int>(r.Long(static_cast<unsigned>(m_popupOffset)));
    // UsesBk is asked only now, after the style byte has been loaded, so it answers for the
    // record's style and not the control's former one.
    if (UsesBk() && r.Has(1))
        r.Text(m_bkName);
    if (UsesFg() && r.Has(1))
        r.Text(m_fgName);
    if (r.Has(1))
        r.Text(m_leftName);
    if (r.Has(1))
        r.Text(m_rightName);
    // Older records end before the grab size or the direction.
    m_grabSize = static_cast<BYTE>(r.Byte(m_grabSize));
    m_direction = static_cast<BYTE>(r.Byte(m_direction));
}

// ---- Positions and values ---------------------------------------------------------------------

int VTRangeControl::GetLeftPos(int size)
{
    if (!m_pLow)
        return 0;
    const long long range = RangeSpan(m_pLow);
    long long t = static_cast<long long>(m_pCallback->GetData(m_pLow)) - GetLowVal(m_pLow);
    if (isReversed(m_pLow))
        t = range - t;
    const int fw = m_pCallback->GetFrameWidth(this);
    // An empty span would divide by zero, so the end rests at the start of the track: left, or
    // bottom when vertical.
    if (range <= 0)
        return Vertical() ? m_height - fw - 1 : fw;
    if (Vertical())
        return static_cast<int>((m_height - fw - 1) - (m_height - 2LL * fw) * t / range);
    return static_cast<int>(fw + (size - 2LL * fw) * t / range);
}

int VTRangeControl::GetRightPos(int size)
{
    if (!m_pHigh)
        return 0;
    const long long range = RangeSpan(m_pHigh);
    // The high end stands at the far side of its value's cell.
    long long t = static_cast<long long>(m_pCallback->GetData(m_pHigh)) - GetLowVal(m_pHigh) + 1;
    // The 1 added above makes the range cover the cell of its last value. With a span of 128, a
    // frame of 2 and a width of 104, value 127 gives t = 128 and pixel 102, the inner right edge.
    if (isReversed(m_pHigh))
        t = range - t;
    const int fw = m_pCallback->GetFrameWidth(this);
    if (range <= 0)
        return Vertical() ? m_height - fw - 1 : fw;
    if (Vertical())
        return static_cast<int>((m_height - 1 - fw) - (m_height - 1 - 2LL * fw) * t / range);
    return static_cast<int>(fw + (size - 2LL * fw) * t / range);
}

// The way back from a pixel to a value, for either end. It scales the point over the control's
// full width or height, snaps it to the grid, then applies reversal and the minimum.
int VTRangeControl::CalcValue(VTCommon* block, const CPoint& point, bool highEnd)
{
    const long long range = RangeSpan(block);
    long long t = 0;
    if (Vertical()) {
        const int h = m_height;
        // The point is held inside the control, so a drag beyond the border stays at the limit. A
        // height under 2 would make the divisor zero. The y axis is turned round because values
        // grow upwards.
        t = h < 2 ? 0 : (h - 1LL - std::clamp(static_cast<int>(point.y), 0, h - 1)) * range / (h - 1);
    } else {
        const int w = m_width;
        t = w < 2 ? 0 : std::clamp(static_cast<int>(point.x), 0, w - 1) * range / (w - 1);
    }
    // The grid can't exceed half the span, so at least two cells remain. With a result of 0,
    // snapping is skipped.
    const long long g = std::min<long long>(m_grid, range / 2);
    if (g > 0) {
        if (highEnd) {
            // The high end snaps to the last value of a cell. With a grid of 10, t = 23 gives 32 -
            // 2 - 1 = 29. At t = 0 the sum is -1, which is raised to 9; with a span of 128, t =
            // 128 gives 129, which drops back to 119.
            const long long d = (t + g - 1) - ((t + g - 1) % g) - 1;
            t = d < g - 1 ? g - 1 : d >= range ? d - g : d;
        } else {
            // The low end snaps to the first value of a cell: 23 becomes 20 with a grid of 10. The
            // cap stops it at the last whole cell: for a span of 128 it is 129 - 9 - 10 = 110,
            // which pairs with the high end's 119.
            t = std::min(t - t % g, ((range + 1) - ((range + 1) % g)) - g);
        }
    }
    if (isReversed(block))
        t = range - t;
    return static_cast<int>(std::clamp<long long>(GetLowVal(block) + t, INT_MIN, INT_MAX));
}

void VTRangeControl::Store(VTCommon* block, long long value)
{
    // Callers add the grid or the range width in 64 bits and leave it to this clamp to bring the
    // sum back into int.
    SetVal(static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)), false, block, 0, true,
           false, false);
}

void VTRangeControl::ApplyLow(const CPoint& point)
{
    // Needs both ends to exist; MouseEdit checks that. If the low end passes the high one, the
    // high end is pushed along to leave one grid cell: a low of 40 with a grid of 10 puts the high
    // end at 49.
    const int v = CalcValue(m_pLow, point, false);
    Store(m_pLow, v);
    if (v > m_pCallback->GetData(m_pHigh))
        Store(m_pHigh, static_cast<long long>(v) + m_grid - 1);
}

void VTRangeControl::ApplyHigh(const CPoint& point)
{
    // Mirror of ApplyLow: a high end of 39 dropped below the low one, with a grid of 10, pulls the
    // low end to 30.
    const int v = CalcValue(m_pHigh, point, true);
    Store(m_pHigh, v);
    if (v < m_pCallback->GetData(m_pLow))
        Store(m_pLow, static_cast<long long>(v) - m_grid + 1);
}

void VTRangeControl::MoveRange(const CPoint& point)
{
    // Only the low end is worked out from the point; the high end follows at m_rangeWidth, which
    // LButtonDown measured when the middle was grabbed. With a width of 19 and a maximum of 127, a
    // low end of 110 would need 129, so neither end moves.
    const int v = CalcValue(m_pLow, point, false);
    // The range keeps its width: it stops where the high end would pass its Max Value.
    if (static_cast<long long>(v) + m_rangeWidth > m_pHigh->m_max)
        return;
    Store(m_pLow, v);
    Store(m_pHigh, static_cast<long long>(v) + m_rangeWidth);
}

// Shared by both button presses and by mouse moves. It relies on the button state and the grab
// fields having been set beforehand.
void VTRangeControl::MouseEdit(int flags, const CPoint& point)
{
    if (!m_pLow || !m_pHigh)
        return;
    // Adding the offset keeps the grabbed edge from jumping to the pointer: an edge at 50 caught
    // at 53 has an offset of -3, so the first edit still works from 50.
    CPoint grabbed = point;
    if (Vertical())
        grabbed.y += m_grabOffset;
    else
        grabbed.x += m_grabOffset;
    switch (m_editStyle) {
    case 0:
        if (m_leftDown) {
            if (!(flags & 0x01))
                ApplyLow(point);
            else if (m_grab == 2)
                MoveRange(grabbed);
        } else if (m_rightDown) {
            // The right button sets the high end at the pointer itself, without the grab offset.
            ApplyHigh(point);
        }
        break;
    case 1:
        // The grab codes come from LButtonDown: 1 is the low end, 2 the whole range, 3 the high
        // end, and 0 moves nothing.
        if (m_grab == 1)
            ApplyLow(grabbed);
        else if (m_grab == 2)
            MoveRange(grabbed);
        else if (m_grab == 3)
            ApplyHigh(grabbed);
        break;
    case 2: {
        const int v = CalcValue(m_pLow, point, false);
        const long long lo = m_pCallback->GetData(m_pLow);
        const long long hi = m_pCallback->GetData(m_pHigh);
        // The nearer end moves. Between 20 and 60, a click at 30 takes the low end (10 against 30)
        // and one at 50 the high end; the tie at 40 goes to the high end. Clicks outside the range
        // move the end on that side.
        if (v - lo < hi - v) {
            Store(m_pLow, v);
            if (v > hi)
                Store(m_pHigh, static_cast<long long>(v) + m_grid - 1);
        } else {
            Store(m_pHigh, v);
            if (v < lo)
                Store(m_pLow, static_cast<long long>(v) - m_grid + 1);
        }
        break;
    }
    default:
        break;
    }
}

// ---- Mouse ------------------------------------------------------------------------------------

void VTRangeControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    if ((flags & 0x10) || !m_pLow || !m_pHigh)
        return;
    const int lo = m_pCallback->GetData(m_pLow);
    const int hi = m_pCallback->GetData(m_pHigh);
    const int left = GetLeftPos(m_width);
    const int right = GetRightPos(m_width);
    // On a vertical control the high end has the smaller y, and reversed values can swap the ends
    // as well, so the hit tests below work on sorted positions.
    const int a = std::min(left, right);
    const int b = std::max(left, right);
    const int p = Vertical() ? point.y : point.x;
    // Horizontally the low end is at a; vertically the high end is (on top).
    const int nearA = Vertical() ? 3 : 1;
    const int nearB = Vertical() ? 1 : 3;
    m_grab = 0;
    // The tests run from a to b, and their order decides overlaps. With a = 50, b = 90 and a grab
    // size of 4, pixels 50 to 53 catch one end, 54 to 85 the middle and 86 to 90 the other. In a
    // range too narrow for both handles, the one at a wins and no middle is left.
    if (p < a) {
    } else if (p < a + m_grabSize) {
        m_grab = nearA;
        m_grabOffset = a - p;
    } else if (p < b - m_grabSize) {
        if (m_editStyle != 2) {
            m_grab = 2;
            // MoveRange places the low end, so the offset is taken to that end: a horizontally, b
            // vertically.
            m_grabOffset = (Vertical() ? b : a) - p;
            // Taken from the values before any edit, and kept for the whole drag so that rounding
            // can't change the width.
            m_rangeWidth = static_cast<long long>(hi) - lo;
        }
    } else if (p <= b) {
        m_grab = nearB;
        m_grabOffset = b - p;
    }
    if (m_editStyle == 2)
        m_grab = 0;
    if (m_editStyle == 1) {
        VTCommon* before = Vertical() ? m_pHigh : m_pLow;  // the end nearer position a
        VTCommon* after = Vertical() ? m_pLow : m_pHigh;
        // The grid is limited to INT_MAX before it gets a sign, so that -step is a valid int.
        const int step = static_cast<int>(std::min<DWORD>(m_grid, INT_MAX));
        // A click outside the range widens it by one grid step on that side: with a grid of 10, a
        // low end of 20 goes to 10. m_grab is 0 here, so the MouseEdit call below changes nothing
        // more in this style.
        if (p < a)
            DeltaVal(before == m_pLow ? -step : step, before);
        else if (p > b)
            DeltaVal(after == m_pLow ? -step : step, after);
    }
    // Must be set before MouseEdit, whose edge-click style looks at it to tell the buttons apart.
    m_leftDown = true;
    MouseEdit(flags, point);
}

void VTRangeControl::LButtonUp(int flags, CPoint& point)
{
    VTControl::LButtonUp(flags, point);
    m_leftDown = false;
}

void VTRangeControl::RButtonDown(int flags, CPoint& point)
{
    VTControl::RButtonDown(flags, point);
    // Set first for the same reason as in LButtonDown: the press itself already moves the high end
    // in style 0.
    m_rightDown = true;
    MouseEdit(flags, point);
}

void VTRangeControl::RButtonUp(int flags, CPoint& point)
{
    VTControl::RButtonUp(flags, point);
    m_rightDown = false;
}

// A drag repeats the same edit with the state stored at the press, so nothing is hit-tested again
// while moving.
void VTRangeControl::MouseMove(int flags, CPoint& point) { MouseEdit(flags, point); }

int VTRangeControl::SetText(const char* text)
{
    if (!text || !m_pLow)
        return 0;
    // Text sets the low end only. atoi yields 0 for text that doesn't start with a number.
    Store(m_pLow, std::atoi(text));
    return 1;
}

int VTRangeControl::VstParameterName(unsigned long id, char* out)
{
    // Each end has its own parameter id, so the control can answer for two. A return of 0 means
    // the id belongs to neither.
    for (VTCommon* block : {m_pLow, m_pHigh}) {
        if (!block || block->m_vstId != id)
            continue;
        if (!m_name[0]) {
            // A control without a name still reports the id as found, with a single space as its
            // name.
            std::strcpy(out, " ");
            return 1;
        }
        const bool high = block == m_pHigh;
        const char* suffix = Vertical() ? (high ? "Top" : "Bottom") : (high ? " Right" : " Left");
        // The name is cut to 240 characters so that the suffix, at most 6, is never the part lost;
        // out must have room for 256 bytes.
        std::snprintf(out, 256, "%.240s%s", m_name, suffix);
        return 1;
    }
    return 0;
}

// ---- Painting ---------------------------------------------------------------------------------

void VTRangeControl::Paint(CDC& dc) { PaintFramed(*this, dc, m_rounding != 0); }

void VTRangeControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    if (!m_pLow || !m_pHigh)
        return;
    const int fw = m_pCallback->GetFrameWidth(this);
    const int aw = w - 2 * fw;
    const int ah = h - 2 * fw;
    const ::VTSkin* skin = m_pCallback->VTSkin();

    // A bitmap background whose picture isn't loaded falls back to the solid colour. Style 2
    // matches neither branch, so nothing is painted over what is already there.
    if (m_bkStyle == 0 || (m_bkStyle == 1 && !m_pBk)) {
        const CRect inside(fw, fw, w - fw, h - fw);
        CBrush back(SkinColour(skin, m_pLow->m_pens[1]));
        dc.FillRect(&inside, &back);
    } else if (m_bkStyle == 1) {
        if (m_tiling && m_transparent)
            m_pBk->BitBltTiledTransparent(&dc, fw, fw, aw, ah, 0, 0, m_transparentColor);
        else if (m_tiling)
            m_pBk->BitBltTiled(&dc, fw, fw, aw, ah, 0, 0);
        else if (m_transparent)
            m_pCallback->BltTransparent(&dc, &dc, m_pBk, this, m_transparentColor);
        else
            m_pBk->StretchBlt(&dc, fw, fw, aw, ah, 0, 0, m_pBk->GetWidth(), m_pBk->GetHeight());
    }

    // Vertically L is the bottom and therefore the larger y, so heights below are L - R and
    // rectangles begin at R.
    const int L = GetLeftPos(w);
    const int R = GetRightPos(w);
    const bool vertical = Vertical();
    CRgn region;
    if (vertical)
        region.CreateRectRgn(fw, R, w - fw, L);
    else
        region.CreateRectRgn(L, fw, R, h - fw);
    // From here to SetClip at the end, drawing is confined to the range. The two calls belong
    // together, so don't return between them.
    dc.GetClip();
    dc.SelectClipRgn(&region);

    auto moving = [&](int x, int y, int dw, int dh) {
        if (m_tiling && m_transparent)
            m_pFg->BitBltTiledTransparent(&dc, x, y, dw, dh, 0, 0, m_transparentColor);
        else if (m_tiling)
            m_pFg->BitBltTiled(&dc, x, y, dw, dh, 0, 0);
        else
            m_pFg->StretchBlt(&dc, x, y, dw, dh, 0, 0, m_pFg->GetWidth(), m_pFg->GetHeight());
    };
    // When false, the bitmap styles fall through to the solid fill at the end of the chain.
    const bool picture = m_pFg && UsesFg();
    if (m_fgStyle == 3) {
        // The whole control is inverted, but the clip region lets only the range through.
        const CRect all(0, 0, w, h);
        dc.InvertRect(&all);
    } else if (m_fgStyle == 1 && picture) {
        if (vertical)
            moving(fw, R, aw, L - R);
        else
            moving(L, fw, R - L, ah);
    } else if (m_fgStyle == 4 && picture) {
        // Horizontally the LED picture is laid over the full inside and the clip uncovers the part
        // in range, so it stays still while the ends move. Style 1 instead fits its picture to the
        // range.
        const int pw = m_pFg->GetWidth();
        const int ph = m_pFg->GetHeight();
        if (vertical)
            m_pFg->StretchBlt(&dc, fw, L - ph, aw, ph, 0, 0, pw, ph);
        else
            m_pFg->StretchBlt(&dc, fw, fw, aw, ah, 0, 0, pw, ph);
    } else if (m_fgStyle == 2 && picture) {
        // The part between the edge pictures.
        if (vertical) {
            const int leftH = m_pLeft ? m_pLeft->GetHeight() : 0;
            // What remains between the edge pictures. With L = 150, R = 50 and edges 10 and 15
            // high, it is 75, drawn from y = 65 to 140. If the edges fill the range, no middle is
            // drawn.
            const int size = L - R - leftH - (m_pRight ? m_pRight->GetHeight() : 0);
            if (size >= 1)
                m_pFg->StretchBlt(&dc, fw, L - leftH - size, aw, size, 0, 0, m_pFg->GetWidth(),
                                  m_pFg->GetHeight());
        } else {
            const int leftW = m_pLeft ? m_pLeft->GetWidth() : 0;
            const int size = R - L - leftW - (m_pRight ? m_pRight->GetWidth() : 0);
            if (size >= 1)
                m_pFg->StretchBlt(&dc, L + leftW, fw, size, ah, 0, 0, m_pFg->GetWidth(),
                                  m_pFg->GetHeight());
        }
    } else if (m_fgStyle <= 4) {
        // Reached by style 0 and by bitmap styles without a picture. Values above 4 get no
        // foreground at all.
        const CRect all(0, 0, w, h);
        CBrush fore(SkinColour(skin, m_pLow->m_pens[0]));
        dc.FillRect(&all, &fore);
    }

    auto edge = [&](KLFileBitmap* p, int x, int y, int dw, int dh) {
        if (p)
            p->StretchBlt(&dc, x, y, dw, dh, 0, 0, p->GetWidth(), p->GetHeight());
    };
    // The edges are drawn last so that they lie on top of the foreground. They are still clipped,
    // so a picture longer than the range is cut off. The left picture marks the low end, which is
    // the bottom on a vertical control.
    if (vertical) {
        if (m_pLeft)
            edge(m_pLeft, fw, L - m_pLeft->GetHeight(), aw, m_pLeft->GetHeight());
        if (m_pRight)
            edge(m_pRight, fw, R, aw, m_pRight->GetHeight());
    } else {
        if (m_pLeft)
            edge(m_pLeft, L, fw, m_pLeft->GetWidth(), ah);
        if (m_pRight)
            edge(m_pRight, R - m_pRight->GetWidth(), fw, m_pRight->GetWidth(), ah);
    }
    dc.SetClip();
}

// ---- Designer ---------------------------------------------------------------------------------

void VTRangeControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // The source is asked to copy its own block into ours, so this also works when the source is
    // another kind of control.
    if (m_pLow)
        source.CopyCommon(*m_pLow, 0);
    if (m_pHigh)
        source.CopyCommon(*m_pHigh, 1);
    // The cast below is valid only for the same type; other controls stop here with just the
    // shared parts copied.
    if (source.m_type != m_type)
        return;
    auto& o = static_cast<VTRangeControl&>(source);
    m_editStyle = o.m_editStyle;
    std::memcpy(m_bkName, o.m_bkName, sizeof m_bkName);
    std::memcpy(m_fgName, o.m_fgName, sizeof m_fgName);
    std::memcpy(m_leftName, o.m_leftName, sizeof m_leftName);
    std::memcpy(m_rightName, o.m_rightName, sizeof m_rightName);
    m_fgStyle = o.m_fgStyle;
    m_bkStyle = o.m_bkStyle;
    m_rounding = o.m_rounding;
    m_transparentColor = o.m_transparentColor;
    m_grid = o.m_grid;
    m_tiling = o.m_tiling;
    m_popupStyle = o.m_popupStyle;
    m_popupId = o.m_popupId;
    m_popupOffset = o.m_popupOffset;
    m_direction = o.m_direction;
    // The picture slots still hold the old bitmaps, so they are loaded again once the names and
    // styles are in place.
    ReloadAll();
}

void VTRangeControl::CopyCommon(VTCommon& block, int n)
{
    // The source side of Copy: 0 is the low end, 1 the high end. For another number the caller's
    // block stays as it is.
    VTCommon* own = n == 0 ? m_pLow : n == 1 ? m_pHigh : nullptr;
    if (own)
        own->Copy(block);
}

void VTRangeControl::CopyProperties()
{
    // Filled by position, so a new field must be added at the same place here and in
    // RangeProperties.
    g_rangeProperties = {m_editStyle, m_rounding, m_bkStyle, m_fgStyle, m_popupStyle, m_transparent,
                    m_tiling, m_grabSize, m_direction, m_transparentColor, m_grid, m_popupId,
                    m_popupOffset, {}};
    char* names[4] = {m_bkName, m_fgName, m_leftName, m_rightName};
    // A fixed 256 bytes are copied, so each of the four name buffers must be at least that long.
    for (int i = 0; i < 4; ++i)
        std::memcpy(g_rangeProperties.names[i], names[i], 256);
    g_rangePropertiesSet = true;
}

void VTRangeControl::PasteProperties()
{
    // Before the first copy the clipboard holds only zeros, which would wipe the control's
    // settings.
    if (!g_rangePropertiesSet)
        return;
    const RangeProperties& p = g_rangeProperties;
    m_editStyle = p.editStyle;
    m_rounding = p.rounding;
    m_bkStyle = p.bkStyle;
    m_fgStyle = p.fgStyle;
    m_popupStyle = p.popupStyle;
    m_transparent = p.transparent;
    m_tiling = p.tiling;
    m_grabSize = p.grabSize;
    m_direction = p.direction;
    m_transparentColor = p.transparentColor;
    m_grid = p.grid;
    m_popupId = p.popupId;
    m_popupOffset = p.popupOffset;
    char* names[4] = {m_bkName, m_fgName, m_leftName, m_rightName};
    for (int i = 0; i < 4; ++i)
        std::memcpy(names[i], p.names[i], 256);
    // Has to come last, because loading depends on the pasted styles as well as the names.
    ReloadAll();
}

void VTRangeControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    const int tab = m_pCallback->GetTab();
    const bool more = AddGeneralRows(*this, nullptr, rows, all, "Range Control");
    // The two ends' rows follow the general ones on tabs 0 and 1.
    if (tab <= 1 && (more || tab == 1)) {
        // Tab 1 shows these rows even when AddGeneralRows reports nothing more to add; tab 0 needs
        // its consent.
        if (m_pLow)
            m_pLow->BuildParmEditList(rows, Vertical() ? "Bottom Edge" : "Left Edge");
        if (m_pHigh)
            m_pHigh->BuildParmEditList(rows, Vertical() ? "Top Edge" : "Right Edge");
    }
    if (!more)
        return;
    // Used by both the style row and the bitmap row, since a change of either can decide whether a
    // picture is needed. The control is taken from the row, as the lambda captures nothing.
    auto bk = [](ParmEdit& row) {
        auto& c = static_cast<VTRangeControl&>(*row.m_pControl);
        ReloadPicture(*c.m_pCallback, c.m_pBk, c.m_bkName, c.UsesBk());
        c.Invalidate(false);
    };
    auto fg = [](ParmEdit& row) {
        auto& c = static_cast<VTRangeControl&>(*row.m_pControl);
        ReloadPicture(*c.m_pCallback, c.m_pFg, c.m_fgName, c.UsesFg());
        c.Invalidate(false);
    };
    auto left = [](ParmEdit& row) {
        auto& c = static_cast<VTRangeControl&>(*row.m_pControl);
        ReloadPicture(*c.m_pCallback, c.m_pLeft, c.m_leftName);
        c.Invalidate(false);
    };
    auto right = [](ParmEdit& row) {
        auto& c = static_cast<VTRangeControl&>(*row.m_pControl);
        ReloadPicture(*c.m_pCallback, c.m_pRight, c.m_rightName);
        c.Invalidate(false);
    };
    // Follows the half-span limit that CalcValue puts on the grid: a range of 128 allows up to 64.
    // It never falls below 1, so the row's lower limit stays valid.
    const int gridMax = m_pLow ? std::max(1, GetRange(m_pLow) / 2) : 1;
    rows.Add(new HeaderEdit(*this, nullptr, "Range Parameters", "Graphic Slider specific parameters"));
    // Rows are given the field's address and write the chosen list position straight into it,
    // which is why the order of the name lists matters.
    rows.Add(new UByteListEdit(&m_bkStyle, ListNames(kRangeBackgroundNames), 0, *this, nullptr,
                               "Background Style", "The display style for the object background", bk));
    rows.Add(new TextEdit(m_bkName, *this, nullptr, "Background Bitmap",
                          "The bitmap for the control background", bk, 0));
    rows.Add(new UByteListEdit(&m_fgStyle, ListNames(kRangeForegroundNames), 0, *this, nullptr,
                               "Foreground Style", "The display style for the object foreground", fg));
    rows.Add(new TextEdit(m_fgName, *this, nullptr, "Foreground Bitmap",
                          "The bitmap for control foreground", fg, 0));
    rows.Add(new TextEdit(m_leftName, *this, nullptr, "Left Edge Bitmap",
                          "The bitmap for the left edge foreground", left, 0));
    rows.Add(new TextEdit(m_rightName, *this, nullptr, "Right Edge Bitmap",
                          "The bitmap for the right edge foreground", right, 0));
    // A redraw is enough here, because tiling changes only how the loaded pictures are drawn.
    rows.Add(new UByteListEdit(&m_tiling, ListNames(kRangeTilingNames), 0, *this, nullptr, "Tiling",
                               "Using tiling for bitmaps", RedrawOnEdit));
    rows.Add(new ULongEdit(&m_grid, 1, gridMax, *this, nullptr, "Grid",
                           "Set the editing resolution of the control", nullptr));
    rows.Add(new UByteListEdit(&m_editStyle, ListNames(kRangeStyleNames), 0, *this, nullptr, "Style",
                               "Select the editing style", nullptr));
    // The lower limit of 1 keeps at least one pixel of each end grabbable.
    rows.Add(new UByteEdit(&m_grabSize, 1, 255, *this, nullptr, "Grab Size",
                           "Set the size of the edge grab controls for edit Style = 1", nullptr));
    rows.Add(new CheckEdit(&m_transparent, RedrawOnEdit, *this, nullptr, "Transparent",
                           "Make bitmaps transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, RedrawOnEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    rows.Add(new CheckEdit(&m_rounding, RedrawOnEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    rows.Add(new HeaderEdit(*this, nullptr, "Popup Parameters", "Set the Popup Parameters"));
    rows.Add(new UByteListEdit(&m_popupStyle, ListNames(kPopupNames), 0, *this, nullptr,
                               "Popup Style", "Select the display style of the popup", nullptr));
    rows.Add(new UByteListEdit(&m_direction, ListNames(kRangeDirectionNames), 0, *this, nullptr,
                               "Direction", "Select the direction of Range slider", nullptr));
    rows.Add(new ULongEdit(&m_popupId, 0, INT_MAX, *this, nullptr, "Popup ID",
                           "The ID of the control to get values from", nullptr));
    rows.Add(new SLongEdit(&m_popupOffset, -INT_MAX, INT_MAX, *this, nullptr, "Popup Offset",
                           "The Offset to get the correct value from the control", nullptr));
}
