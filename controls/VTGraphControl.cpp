// VTGraphControl: the "GRPH" record, the points' layout, the envelope line with its fill and grab
// handles, dragging points, control links and the designer's rows.
#include "controls/VTGraphControl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/ControlColours.h"
#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "templates/ParmEdit.h"
#include "templates/VTSkin.h"

namespace {

// Four characters without an end, so it must be compared by length, as Load does with memcmp.
const char kGraphTag[4] = {'G', 'R', 'P', 'H'};
// The index is a bit mask: 1 frees the rate, 2 the level, 3 both. The same names serve m_relative,
// where the bits mirror a direction, so the order must not change.
const char* const kFreedomNames[] = {"none", "Rate", "Level", "Rate + Level"};
// The index is the m_grabStyle byte of the record; HandleSize and the painting test for 0, 2 and
// 3.
const char* const kGrabNames[] = {"Star Bitmap", "Crosshair", "Rectangle", "Custom Bitmap"};
// The index is m_bkStyle: 0 takes the skin's choice, 1 a picture, 2 a solid colour, and 3 paints
// no background at all.
const char* const kGraphBackgroundNames[] = {"Skin", "Bitmap", "Solid Color", "Background"};
const char* const kGraphTilingNames[] = {"Skin", "Stretch Bitmap", "Tile Bitmap"};

}  // namespace

VTControl* CreateGraphControl(VTCallback& callback) { return new VTGraphControl(callback); }

VTGraphControl::VTGraphControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 6;
    m_width = 200;
    m_height = 50;
    // Bindings come in pairs: block 2k is point k's rate and block 2k + 1 its level. A block can
    // be missing, and the code using m_blocks tests for that.
    for (VTCommon*& block : m_blocks)
        block = callback.CreateCommon(this);
    // Entry 2 of the first block's pens is the colour of the grab handles when the skin has no
    // style of its own.
    if (m_blocks[0])
        m_blocks[0]->m_pens[2] = 1;
}

VTGraphControl::~VTGraphControl()
{
    for (VTCommon* block : m_blocks)
        delete block;
    ReleasePicture(*m_pCallback, m_pBk);
    ReleasePicture(*m_pCallback, m_pPoint);
}

// With -1, finds the control's main binding; otherwise returns binding n only if its direction is
// free. Binding 5 is the level of point 2 (5 / 2), so bit 2 of m_freedom[2] decides. Callers must
// expect null for a fixed direction as well as for a bad index.
VTCommon* VTGraphControl::GetCommon(int n)
{
    if (n == -1) {
        // The selected point's free binding; a selected point without freedom acts as none:
        // then the first free point's.
        const int selected = m_selected >= 0 && m_selected < kMaxPoints ? m_selected : -1;
        // At one point the rate is preferred to the level, and the first free point from the start
        // index on wins.
        for (int k = selected >= 0 && m_freedom[selected] ? selected : 0; k < kMaxPoints; ++k) {
            if (RateFree(k))
                return m_blocks[2 * k];
            if (LevelFree(k))
                return m_blocks[2 * k + 1];
        }
        return nullptr;
    }
    if (n < 0 || n >= kBindings)
        return nullptr;
    return (m_freedom[n / 2] & (n % 2 ? 2 : 1)) ? m_blocks[n] : nullptr;
}

void VTGraphControl::MainThreadDiskLoadInit()
{
    LoadPicture(*m_pCallback, m_pBk, m_bkName, m_bkStyle == 1);
    LoadPicture(*m_pCallback, m_pPoint, m_pointName);
}

// Called by the designer's rows once the background's style or file name has changed, so that the
// picture follows the edit.
void VTGraphControl::ReloadBk()
{
    ReloadPicture(*m_pCallback, m_pBk, m_bkName, m_bkStyle == 1);
    Invalidate(false);
}

void VTGraphControl::ReloadPoint()
{
    ReloadPicture(*m_pCallback, m_pPoint, m_pointName);
    Invalidate(false);
}

// Segment 0 joins points 0 and 1: DrawLine reads index k - 1 for the line ending at point k. An
// index out of range changes nothing but still repaints.
void VTGraphControl::SetExponential(int segment, int value)
{
    if (segment >= 0 && segment < kBindings)
        m_exponential[segment] = value;
    Invalidate(false);
}

// The curve's full scale. While it is 0 the segment is drawn straight, which also keeps DrawLine
// from dividing by it.
void VTGraphControl::SetExponentialMax(int segment, int value)
{
    if (segment >= 0 && segment < kBindings)
        m_exponentialMax[segment] = value;
    Invalidate(false);
}

void VTGraphControl::CopyTo(DataFile* file)
{
    if (!file)
        return;
    for (int k = 0; k < kMaxPoints; ++k) {
        VTCommon* block = RateFree(k) ? m_blocks[2 * k] : LevelFree(k) ? m_blocks[2 * k + 1] : nullptr;
        if (!block)
            continue;
        // The value must be read before the data pointer is turned to the file's body, and the
        // control's own pointer put back right after; otherwise later reads and writes would go to
        // the file.
        const int value = m_pCallback->GetData(block);
        unsigned char* own = m_pCallback->SetDataPtr(file->m_pBody);
        m_pCallback->SetData(block, value, false);
        m_pCallback->SetDataPtr(own);
    }
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTGraphControl::SaveSize()
{
    // The 9 is the eight-byte head and the point count. The 24 is the centre fill, the thickness,
    // two arrays of ten bytes, the background style and the transparency flag. Any field added to
    // Save must be added here too, for Save relies on this total.
    unsigned size = VTControl::SaveSize() + 9 + 24;
    // Only the blocks of points in use are stored, so the size changes with the number of points.
    const int count = std::min<int>(m_points, kMaxPoints);
    for (int i = 0; i < 2 * count; ++i)
        size += m_blocks[i] ? m_blocks[i]->SaveSize() : 0;
    if (m_makeTransparent)
        size += 4;
    // A text takes a length byte and up to 255 characters.
    if (m_bkStyle == 1)
        size += 1 + static_cast<unsigned>(strnlen(m_bkName, 255));
    // The last byte is "No Fill" (read inside a plug-in host only).
    return size + 46 + static_cast<unsigned>(strnlen(m_pointName, 255));
}

// Turns the byte order of the fields here that are wider than a byte. The colour is turned only
// when the record holds it, under the same condition as in Save and Load.
void VTGraphControl::FlipThis()
{
    if (m_makeTransparent)
        FlipLong(m_transparentColor);
    for (WORD& link : m_links)
        FlipWord(link);
}

void VTGraphControl::Save(unsigned char* buffer, unsigned size)
{
    // A buffer that is too small is left untouched; no partial record is written.
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    unsigned at = WriteRecordHead(*this, nullptr, buffer, total, kGraphTag);
    const int count = std::min<int>(m_points, kMaxPoints);
    buffer[at++] = static_cast<unsigned char>(count);
    for (int i = 0; i < 2 * count; ++i) {
        // A missing block is left out without a gap, just as SaveSize leaves it out of the total.
        if (!m_blocks[i])
            continue;
        m_blocks[i]->Save(buffer + at, m_blocks[i]->SaveSize());
        at += m_blocks[i]->SaveSize();
    }
    // From here on the order of the calls is the record's layout, and Load reads in the same
    // order. Two fields are conditional: the colour follows only a set transparency flag, and the
    // background name only style 1.
    record::Writer t(buffer + at, total - at);
    t.Byte(m_centerFill);
    t.Byte(m_lineThickness);
    t.Bytes(m_freedom, kMaxPoints);
    t.Bytes(m_relative, kMaxPoints);
    t.Byte(m_bkStyle);
    t.Byte(m_makeTransparent);
    if (m_makeTransparent)
        t.Long(m_transparentColor);
    if (m_bkStyle == 1)
        t.Text(m_bkName);
    t.Byte(m_rounding);
    t.Byte(m_tiling);
    t.Byte(m_grabStyle);
    for (WORD link : m_links)
        t.Word(link);
    t.Byte(m_noGrid);
    t.Text(m_pointName);
    // The byte is written in both cases, as 0 outside a plug-in host, so that the size does not
    // depend on where the program runs.
    t.Byte(InPluginHost() ? m_noFill : 0);
}

void VTGraphControl::Load(unsigned char* buffer, unsigned size)
{
    // A point count above ten is a damaged record: nothing of it is loaded.
    if (buffer && size >= 16 && std::memcmp(buffer, kGraphTag, 4) == 0) {
        // The point count follows the base control's part, whose length stands at byte 12: a
        // length of 100 puts the count at byte 116. The sum is made in 64 bits so that a huge
        // length cannot wrap round to a small offset.
        const unsigned long long at = 16ull + record::PeekLong(buffer + 12);
        if (at < size && buffer[at] > kMaxPoints) {
            OutputDebugString("Error reading GRPH header");
            return;
        }
    }
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, nullptr, buffer, size, kGraphTag, r, false))
        return;
    m_points = static_cast<BYTE>(r.Byte(m_points));
    // Each block bounded by its own length and the record's.
    for (int i = 0; i < 2 * m_points && r.Has(8); ++i) {
        // A block's length field does not count its own eight-byte head: a field of 40 means 48
        // bytes. The result is then cut to what is left of the record.
        const unsigned long long length = 8ull + record::PeekLong(r.At() + 4);
        const unsigned n = static_cast<unsigned>(std::min<unsigned long long>(length, r.Left()));
        if (m_blocks[i])
            m_blocks[i]->Load(const_cast<unsigned char*>(r.At()), n);
        // Skipped even if there is no block to load it into, so that the fields after it are still
        // read from their right places.
        r.Skip(n);
    }
    m_centerFill = static_cast<BYTE>(r.Byte(m_centerFill));
    m_lineThickness = static_cast<BYTE>(r.Byte(m_lineThickness));
    r.Bytes(m_freedom, kMaxPoints);
    r.Bytes(m_relative, kMaxPoints);
    m_bkStyle = static_cast<BYTE>(r.Byte(m_bkStyle));
    m_makeTransparent = static_cast<BYTE>(r.Byte(m_makeTransparent));
    if (m_makeTransparent)
        m_transparentColor = r.Long(m_transparentColor);
    if (m_bkStyle == 1 && r.Has(1))
        r.Text(m_bkName);
    // Older records end before the grab style, the links, "No Grid" or the point picture.
    m_rounding = static_cast<BYTE>(r.Byte(m_rounding));
    m_tiling = static_cast<BYTE>(r.Byte(m_tiling));
    m_grabStyle = static_cast<BYTE>(r.Byte(m_grabStyle));
    // The links are read as a whole or not at all; a record with fewer than 40 bytes left keeps
    // the present ones.
    if (r.Has(2 * kBindings)) {
        for (WORD& link : m_links)
            link = static_cast<WORD>(r.Word());
    }
    m_noGrid = static_cast<BYTE>(r.Byte(m_noGrid));
    if (r.Has(1))
        r.Text(m_pointName);
    // A record without the byte leaves the flag as it was.
    if (InPluginHost() && r.Has(1))
        m_noFill = static_cast<BYTE>(r.Byte(m_noFill));
}

// ---- Layout -----------------------------------------------------------------------------------

int VTGraphControl::HandleSize()
{
    // The handle's width in pixels, which both the layout and the dragging add between points. The
    // two must agree, or a dragged point would not follow the mouse. A custom style without a
    // loaded picture counts as the small handle.
    if (m_grabStyle == 0)
        return 9;
    if (m_grabStyle == 3 && m_pPoint)
        return m_pPoint->GetWidth();
    return 5;
}

// The value's distance from the low end of its range, turned round for a reversed binding. With a
// span of 128, r is 127, and a distance of 100 becomes 27 when reversed. DragBinding does the
// opposite step.
long long VTGraphControl::Offset(VTCommon* block)
{
    const long long r = RangeSpan(block) - 1;
    const long long v = static_cast<long long>(m_pCallback->GetData(block)) - GetLowVal(block);
    return isReversed(block) ? r - v : v;
}

// Fills the table with the points' places inside the frame. Each x adds to the one before, so a
// changed rate shifts all later points too, while a level moves only its own point. Point 0 stays
// at x 0 whatever its rate.
void VTGraphControl::NewGraphCalc(short (*table)[2], int w, int h)
{
    const int p = std::min<int>(m_points, kMaxPoints);
    if (p == 0)
        return;
    const int f = HandleSize();
    // The width one segment can span once the handles and a margin of 8 are taken off: with w 200,
    // four points and a handle of 9 it is (200 - 27 - 8) / 3 = 55. A single point is handled
    // apart, as its divisor would be 0.
    const int seg = static_cast<short>(p == 1 ? w - f * (p - 1) - 8 : (w - f * (p - 1) - 8) / (p - 1));
    long long x = 0;
    table[0][0] = 0;
    for (int k = 1; k < p; ++k) {
        VTCommon* rate = m_blocks[2 * k];
        if (RateFree(k) && rate) {
            const long long r = RangeSpan(rate) - 1;
            long long t = Offset(rate);
            // Bit 1 of m_relative mirrors the rate, so that a large number gives a short segment.
            if (m_relative[k] & 1)
                t = r - t;
            // With a segment of 55, a rate of 63 out of 127 adds 9 + 27 = 36 pixels. A range of
            // one value has r 0 and must not be divided by.
            x += f + (r == 0 ? seg * t : seg * t / r);
        } else {
            // A fixed rate takes an even share of the width, 66 of 200 with four points. The loop
            // runs only from two points on, so the divisor is at least 1.
            x += w / (p - 1);
        }
        // Only the stored place is held to a short; the running x goes on unclamped.
        table[k][0] = static_cast<short>(std::clamp<long long>(x, SHRT_MIN, SHRT_MAX));
    }
    // Levels use y from 2 to h - 5. With h 50, the top of the range gives 2 and the bottom 43 + 2
    // = 45.
    const long long hh = h - 7;
    for (int k = 0; k < p; ++k) {
        VTCommon* level = m_blocks[2 * k + 1];
        long long y = 2;
        if (level && LevelFree(k)) {
            const long long r = RangeSpan(level) - 1;
            const long long t = Offset(level);
            // Screen y grows downwards, so the distance is turned round unless bit 2 of m_relative
            // asks for the mirrored display.
            const long long up = (m_relative[k] & 2) ? t : r - t;
            y = (r == 0 ? hh * up : hh * up / r) + 2;
        } else if (level) {
            // A fixed level stands at its higher bound's percentage of the height.
            y = hh * level->GetHigh() / 100 + 2;
        }
        table[k][1] = static_cast<short>(std::clamp<long long>(y, SHRT_MIN, SHRT_MAX));
    }
}

// ---- Mouse ------------------------------------------------------------------------------------

void VTGraphControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    LButtonDownCustom(flags, point);
}

void VTGraphControl::LButtonDownCustom(int, CPoint& point)
{
    const int fw = m_pCallback->GetFrameWidth(this);
    // Takes off the frame and one pixel, because PaintControl draws the points of m_table from
    // that same corner.
    NewGraph(point.x - fw - 1, point.y - fw - 1, 0);
}

// A double click has no editor window of its own to open.
void VTGraphControl::LButtonDblClk(int flags, CPoint& point) { VTControl::LButtonDblClk(flags, point); }

void VTGraphControl::MouseMove(int, CPoint& point) { NewGraph(point.x, point.y, 2); }

void VTGraphControl::LButtonUp(int flags, CPoint& point)
{
    // Set before the release phase, which clears it again once it has sent a value; set
    // afterwards, it would hide that.
    m_changed = 1;
    const int fw = m_pCallback->GetFrameWidth(this);
    NewGraph(point.x - fw - 1, point.y - fw - 1, 1);
    VTControl::LButtonUp(flags, point);
}

void VTGraphControl::NewGraph(int x, int y, int phase)
{
    // GetKeyState is negative while a key is down. Left Shift holds the level still and right
    // Shift the rate, so a drag can be kept to one direction.
    NewGraphKeys(x, y, phase, GetKeyState(VK_LSHIFT) < 0, GetKeyState(VK_RSHIFT) < 0);
}

// Stores a dragged distance from the low end as the binding's value and tells whether it changed,
// so that a small mouse move within the same value sends nothing.
bool VTGraphControl::DragBinding(VTCommon* block, long long t)
{
    if (isReversed(block))
        t = RangeSpan(block) - 1 - t;
    // Far outside the control the distance can exceed an int, so it is clamped before the cast;
    // LimitVal then gets it by reference to adjust.
    int value = static_cast<int>(std::clamp<long long>(t + GetLowVal(block), INT_MIN, INT_MAX));
    LimitVal(block, value);
    if (value == m_pCallback->GetData(block))
        return false;
    m_pCallback->SetData(block, value, false);
    // Modes 0 and 4 send while dragging, modes 1 and 4 on release; mode 4 does both.
    if (block->m_commMode == 0 || block->m_commMode == 4)
        m_pCallback->MidiMacroTBuf(block, value);
    return true;
}

// Phase 0 picks the point under the mouse, phase 2 drags it and phase 1 ends the drag. m_selected
// carries the point from one phase to the next, and -1 means that none is held.
void VTGraphControl::NewGraphKeys(int x, int y, int phase, bool leftShift, bool rightShift)
{
    const int p = std::min<int>(m_points, kMaxPoints);
    if (phase == 0) {
        m_selected = -1;
        if (p == 0)
            return;
        VTBasics* basics = m_pCallback->GetVTBasics();
        // A finger needs a wider catch than a mouse: 12 pixels to each side instead of 3. A custom
        // picture replaces both with half its own size.
        int tx = basics && basics->MainTouchScreenEditing(-1) > 0 ? 12 : 3;
        int ty = tx;
        if (m_grabStyle == 3 && m_pPoint) {
            tx = m_pPoint->GetWidth() / 2;
            ty = m_pPoint->GetHeight() / 2;
        }
        // Uses the places left by the last painting. Where points overlap, the one with the lowest
        // number is taken.
        for (int k = 0; k < p; ++k) {
            if (std::abs(m_table[k][0] - x) > tx || std::abs(m_table[k][1] - y) > ty)
                continue;
            m_selected = static_cast<signed char>(k);
            // Both of the point's bindings are looked at here, free or not, but only those with
            // m_pActivate send their current value.
            for (VTCommon* block : {m_blocks[2 * k], m_blocks[2 * k + 1]})
                if (block && block->m_pActivate)
                    m_pCallback->MidiMacroABuf(block, m_pCallback->GetData(block));
            break;
        }
        return;
    }
    const int k = m_selected;
    // Moves without a held point end here, as does a drag whose point has gone because the number
    // of points was lowered.
    if (k < 0 || k >= p) {
        m_selected = -1;
        return;
    }
    VTCommon* rate = m_blocks[2 * k];
    VTCommon* level = m_blocks[2 * k + 1];
    if (phase == 1) {
        for (VTCommon* block : {rate, level}) {
            // These modes put off or repeat the sending until the button is released. Once a value
            // is sent, the change mark of LButtonUp is taken back.
            if (block && (block->m_commMode == 1 || block->m_commMode == 4)) {
                m_pCallback->MidiMacroTBuf(block, m_pCallback->GetData(block));
                m_changed = 0;
            }
        }
        m_pCallback->MidiPlayPort();
        m_selected = -1;
        return;
    }
    bool rateChanged = false;
    bool levelChanged = false;
    // One point has no rate to drag: its divisor P - 1 is 0.
    if (rate && RateFree(k) && !rightShift && p > 1) {
        // Undoes the layout's step: the part of x beyond the previous point and the handle, scaled
        // back to the range. With a width of 200, four points, a handle of 9 and the previous
        // point at 36, an x of 72 gives (72 - 45) * 127 / 55 = 62.
        const int f = HandleSize();
        const long long seg = (m_width - f * (p - 1) - 8) / (p - 1);
        const long long d = f + (k >= 1 ? m_table[k - 1][0] : 0);
        const long long r = RangeSpan(rate) - 1;
        // The result can be below 0 or above r when the mouse leaves the segment; DragBinding
        // deals with that.
        long long t = seg == 0 ? 0 : (x - d) * r / seg;
        if (m_relative[k] & 1)
            t = r - t;
        rateChanged = DragBinding(rate, t);
    }
    // A height of 5 would make the divisor below 0.
    if (level && LevelFree(k) && !leftShift && m_height != 5) {
        const long long r = RangeSpan(level) - 1;
        // With a height of 50 and r 127, y 48 gives 0 and y 3 gives 127.
        long long t = (m_height - y - 2LL) * r / (m_height - 5);
        if (m_relative[k] & 2)
            t = r - t;
        levelChanged = DragBinding(level, t);
    }
    // When only the level moved and it has no linked controls but the rate has, the rate's links
    // are updated instead, so that a control tied to this point through its rate still follows.
    if (levelChanged && !rateChanged && level->m_updateCount == 0 && rate &&
        rate->m_updateCount > 0)
        m_pCallback->UpdateLinkedControls(rate, false);
    NewDispGadget();
}

// Finds the free binding with this id and writes its name; fixed ones are passed over because
// GetCommon gives null for them. Binding 4 of a control named "Env" becomes "Env R2", counting
// points from 0, unlike the designer's labels. The buffer must hold 256 characters.
int VTGraphControl::VstParameterName(unsigned long id, char* out)
{
    for (int n = 0; n < kBindings; ++n) {
        VTCommon* block = GetCommon(n);
        if (!block || block->m_vstId != id)
            continue;
        if (!m_name[0])
            std::strcpy(out, " ");
        else
            std::snprintf(out, 256, "%.240s %s%d", m_name, n % 2 ? "L" : "R", n / 2);
        return 1;
    }
    return 0;
}

// ---- Painting ---------------------------------------------------------------------------------

void VTGraphControl::Paint(CDC& dc) { PaintFramed(*this, dc, m_rounding != 0); }

void VTGraphControl::PaintGrid(CDC& dc, int w, int h)
{
    KLFileBitmap* grid = m_noGrid ? nullptr : m_pCallback->EnvGridBitmap();
    // A picture without width or height must be refused, as the loops below would never advance.
    if (!grid || grid->GetWidth() <= 0 || grid->GetHeight() <= 0)
        return;
    for (int y = 0; y < h; y += grid->GetHeight())
        for (int x = 0; x < w; x += grid->GetWidth())
            grid->BitBlt(&dc, x, y, grid->GetWidth(), grid->GetHeight(), 0, 0);
}

void VTGraphControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    const int fw = m_pCallback->GetFrameWidth(this);
    // A skin's mode is one less than the style it stands for: mode 0 means style 1, the picture.
    const ::VTSkin* skin = m_pCallback->VTSkin();
    // Without a skin the graph draws on the solid colour with its grid.
    const int style = m_bkStyle == 0 ? (skin ? skin->envelopeMode + 1 : 2) : m_bkStyle;
    // Without a picture of its own the control takes the shared one; if that is missing too, the
    // solid colour and grid below are drawn.
    KLFileBitmap* picture =
        style == 1 ? (m_pBk ? m_pBk : m_pCallback->TextBackgrndBitmap(5)) : nullptr;
    const CRect all(0, 0, w, h);
    if (style == 1 && picture) {
        int frame = 0;
        const bool framed = m_pCallback->hasFrame(5, &frame);
        VTBasics* basics = m_pCallback->GetVTBasics();
        const int iw = w - 2 * fw;
        const int ih = h - 2 * fw;
        // With a frame the picture covers the whole control, and the frame size goes along with
        // it. The branches after this one fill only the area within the frame.
        if (framed && basics) {
            if (m_pCallback->GetTilingMode(5))
                basics->BltWithFrameSize(dc, picture, w, h, frame);
            else
                basics->StretchWithFrameSize(dc, picture, w, h, frame);
        } else if (m_pCallback->GetTilingMode(5)) {
            if (m_makeTransparent)
                picture->BitBltTiledTransparent(&dc, fw, fw, iw, ih, 0, 0, m_transparentColor);
            else
                picture->BitBltTiled(&dc, fw, fw, iw, ih, 0, 0);
        } else if (m_makeTransparent) {
            m_pCallback->BltTransparent(&dc, &dc, picture, this, m_transparentColor);
        } else {
            picture->StretchBlt(&dc, fw, fw, iw, ih, 0, 0, picture->GetWidth(), picture->GetHeight());
        }
    } else if (style == 1 || style == 2) {
        CBrush back(skin ? skin->backgroundColour : 0xFFFFFF);
        dc.FillRect(&all, &back);
        PaintGrid(dc, w, h);
    } else if (style != 3) {
        CBrush white(0xFFFFFF);
        dc.FillRect(&all, &white);
    }
    if (m_points == 0)
        return;
    // Must come before the drawing, which reads m_table, and it is also what the next mouse press
    // is tested against. Two pixels are taken off because the points start one pixel inside the
    // frame.
    NewGraphCalc(m_table, w - 2 * fw - 2, h - 2 * fw - 2);
    NewEgGraphV8(dc, m_blocks[0] ? m_blocks[0]->m_pens[0] : 0, fw + 1, fw + 1, w, h, true);
}

// Joins the points of m_table with straight or curved segments, shifted by dx and dy. cx and cy
// hold the place where the last drawn segment ended.
void VTGraphControl::DrawLine(CDC& dc, int colour, int x0, int y0, int dx, int dy)
{
    const int p = std::min<int>(m_points, kMaxPoints);
    CPen pen(0, m_lineThickness ? m_lineThickness : 1, SkinColour(m_pCallback->VTSkin(), colour));
    CPen* old = dc.SelectObject(&pen);
    int cx = x0 + dx + m_table[0][0];
    int cy = y0 + dy + m_table[0][1];
    dc.MoveTo(cx, cy);
    for (int k = 1; k < p; ++k) {
        const int x1 = x0 + dx + m_table[k][0];
        const int y1 = y0 + dy + m_table[k][1];
        const int m = m_exponential[k - 1];
        const int o = m_exponentialMax[k - 1];
        // A segment is curved only with a shape and a full scale, and only if its ends differ in
        // height.
        if (m && o && m_table[k][1] != m_table[k - 1][1]) {
            // A curved segment, falling as a power of 2.7.
            if (x1 > cx) {
                const double a = y1 - cy;
                // The extra 1 keeps base above 0 at the last pixel: over 9 pixels the step is 0.1
                // and base goes from 1 to 0.1, so pow never gets a negative number.
                const double step = 1.0 / (x1 - cx + 1);
                const double rise = a / (x1 - cx);
                double base = 1.0;
                double acc = 0;
                for (int x = cx; x <= x1; ++x) {
                    // The height still to go, a at the start and nearly 0 at the end. From y 10 to
                    // 50, a is 40; with base at 0.5, b is 6, so the full curve has already reached
                    // 44.
                    const double b = std::trunc(std::pow(base, 2.7) * a);
                    // At full scale the curve is used alone. Below it, the straight line in acc
                    // and the curve are mixed by weight: a shape of 1 out of 2 takes half of each.
                    const int y = m == o ? static_cast<int>(y1 - b)
                                         : static_cast<int>(std::trunc(
                                               double(o - m) / o * acc + (a - b) * m / o)) + cy;
                    dc.LineTo(x, y);
                    base -= step;
                    acc += rise;
                }
                cx = x1;
                cy = y1;
                dc.MoveTo(cx, cy);
            } else if (x1 < cx) {
                cy = y1;
                dc.MoveTo(cx, cy);
            }
            continue;
        }
        dc.LineTo(x1, y1);
        cx = x1;
        cy = y1;
    }
    // The old pen goes back before the local one is destroyed, since GDI cannot delete a pen that
    // is still selected.
    dc.SelectObject(old);
}

// Draws the fill, then the line over it, then the handles, so that each stays visible above the
// one before.
void VTGraphControl::NewEgGraphV8(CDC& dc, int e, int x0, int y0, int w, int h, bool handles)
{
    const int p = std::min<int>(m_points, kMaxPoints);
    int c = e < 2 ? 3 : e;
    const int s = m_pCallback->getSkinStyle();
    // A skin style other than 0 overrides the caller's e, both for the fill picture and for the
    // line.
    if (s != 0) {
        e = s;
        // Styles above 15 are colour numbers as they stand; 1, 6, 13 and 15 use colour 3; 10 to 12
        // become 2 to 4; the rest keep their number.
        c = s > 15 ? s : (s == 1 || s == 6 || s == 13 || s == 15) ? 3 : (s >= 10 && s <= 12) ? s - 8 : s;
    }
    KLFileBitmap* fill = m_noFill != 0 && InPluginHost() ? nullptr : m_pCallback->SkinBitmaps(9, e);
    if (fill && p > 0) {
        // The base line from which the area is filled: the middle of the control or its bottom.
        const int b = m_centerFill ? h / 2 : h;
        std::vector<tagPOINT> outline;
        outline.push_back({0, b});
        for (int k = 0; k < p; ++k)
            outline.push_back({x0 + m_table[k][0], y0 + m_table[k][1]});
        outline.push_back({m_table[p - 1][0] + 1, b});
        outline.push_back({0, b});
        CRgn region;
        // The picture is stretched over the whole control but shows only within this polygon, so
        // the envelope's shape uncovers it.
        region.CreatePolygonRgn(outline.data(), static_cast<int>(outline.size()), 1);
        dc.GetClip();
        dc.SelectClipRgn(&region);
        fill->StretchBlt(&dc, 0, 0, w, h, 0, 0, fill->GetWidth(), fill->GetHeight());
        dc.SetClip();
        // Over a fill the line is drawn one pixel lower than without one.
        DrawLine(dc, c, x0, y0, 0, 1);
    } else {
        DrawLine(dc, c, x0, y0, 0, 0);
    }
    if (!handles)
        return;
    const DWORD mark = SkinColour(m_pCallback->VTSkin(), s != 0 ? s : m_blocks[0] ? m_blocks[0]->m_pens[2] : 1);
    for (int k = 0; k < p; ++k) {
        // A point that cannot move gets no handle.
        if (!m_freedom[k])
            continue;
        const int x = x0 + m_table[k][0];
        const int y = y0 + m_table[k][1];
        // A missing star picture falls through to the crosshair, as does the custom style without
        // a loaded picture.
        KLFileBitmap* star = m_grabStyle == 0 ? m_pCallback->EgBitmap() : nullptr;
        if (star) {
            star->BitBltTransparent(&dc, x - 4, y - 2, star->GetWidth(), star->GetHeight(), 0, 0, 0);
        } else if (m_grabStyle == 3 && m_pPoint) {
            m_pPoint->BitBltTransparent(&dc, x - m_pPoint->GetWidth() / 2, y - m_pPoint->GetHeight() / 2,
                                        m_pPoint->GetWidth(), m_pPoint->GetHeight(), 0, 0, 0);
        } else if (m_grabStyle == 2) {
            // FillRect leaves out the right and bottom edges, so the box is 5 by 5 pixels around
            // the point.
            const CRect box(x - 2, y - 2, x + 3, y + 3);
            CBrush brush(mark);
            dc.FillRect(&box, &brush);
        } else {
            CPen pen(0, 1, mark);
            CPen* old = dc.SelectObject(&pen);
            // LineTo does not draw its last pixel, so going to x + 4 gives three pixels on either
            // side of the point.
            dc.MoveTo(x - 3, y);
            dc.LineTo(x + 4, y);
            dc.MoveTo(x, y - 3);
            dc.LineTo(x, y + 4);
            dc.SelectObject(old);
        }
    }
}

// ---- Designer ---------------------------------------------------------------------------------

void VTGraphControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // The bindings go through the source's own CopyCommon, which works for a control of another
    // type too; this must stay ahead of the type test.
    for (int i = 0; i < kBindings; ++i)
        if (m_blocks[i])
            source.CopyCommon(*m_blocks[i], i);
    // Guards the cast below: beyond this line the source must be a graph.
    if (source.m_type != m_type)
        return;
    auto& o = static_cast<VTGraphControl&>(source);
    m_points = o.m_points;
    m_selected = o.m_selected;
    std::memcpy(m_table, o.m_table, sizeof m_table);
    std::memcpy(m_freedom, o.m_freedom, sizeof m_freedom);
    std::memcpy(m_relative, o.m_relative, sizeof m_relative);
    m_centerFill = o.m_centerFill;
    m_bkStyle = o.m_bkStyle;
    m_makeTransparent = o.m_makeTransparent;
    m_transparentColor = o.m_transparentColor;
    std::memcpy(m_bkName, o.m_bkName, sizeof m_bkName);
    std::memcpy(m_pointName, o.m_pointName, sizeof m_pointName);
    m_rounding = o.m_rounding;
    m_tiling = o.m_tiling;
    m_grabStyle = o.m_grabStyle;
    m_lineThickness = o.m_lineThickness;
    m_noGrid = o.m_noGrid;
    m_noFill = o.m_noFill;
    std::memcpy(m_links, o.m_links, sizeof m_links);
    // The pictures are loaded anew from the copied names rather than sharing the source's
    // pointers, because each control releases its own.
    ReloadPicture(*m_pCallback, m_pBk, m_bkName, m_bkStyle == 1);
    ReloadPicture(*m_pCallback, m_pPoint, m_pointName);
}

void VTGraphControl::CopyCommon(VTCommon& block, int n)
{
    if (n >= 0 && n < kBindings && m_blocks[n])
        m_blocks[n]->Copy(block);
}

// Takes each free binding's parameters from the control its link names, then ties the two together
// for updates. A link of 0 means none.
void VTGraphControl::CopyControls()
{
    for (int k = 0; k < std::min<int>(m_points, kMaxPoints); ++k) {
        for (int which = 0; which < 2; ++which) {
            const int n = 2 * k + which;
            if (!(m_freedom[k] & (which ? 2 : 1)) || !m_links[n] || !m_blocks[n])
                continue;
            VTControl* other = m_pCallback->GetControl(m_links[n]);
            if (!other)
                continue;
            other->CopyCommon(*m_blocks[n], 0);
            VTCommon* main = other->GetCommon(-1);
            if (!main) {
                if (which == 1)
                    MessageBox(nullptr, "Error! Trying to set control points not enabled in the Envelope!",
                               "Envelope Error", 0);
                break;  // a rate without a main binding skips its level too
            }
            if (which == 0) {
                m_blocks[n]->m_controller = 0;
                m_blocks[n]->m_nrpnLsb = 0;
            }
            // Each side's update list is replaced by a single id, the other's, so that a change on
            // either one can reach its partner.
            main->m_updateCount = 1;
            main->m_updateIds[0] = m_id;
            m_blocks[n]->m_updateCount = 1;
            m_blocks[n]->m_updateIds[0] = m_links[n];
        }
    }
    Invalidate(false);
}

namespace {

// The rows keep their labels' pointers: the per-point labels live for the whole run.
struct GraphLabels {
    std::string freedom[VTGraphControl::kMaxPoints];
    std::string relative[VTGraphControl::kMaxPoints];
    std::string binding[VTGraphControl::kBindings];  // "Point 1: Rate", the block's header
    std::string link[VTGraphControl::kBindings];     // "Point 1 Rate"
    GraphLabels()
    {
        // Runs over the bindings, so a point's own two labels are set twice to the same text.
        // Binding 5 gives "Point 3: Level".
        for (int i = 0; i < VTGraphControl::kBindings; ++i) {
            const std::string point = "Point " + std::to_string(i / 2 + 1);
            const char* what = i % 2 ? "Level" : "Rate";
            binding[i] = point + ": " + what;
            link[i] = point + " " + what;
            freedom[i / 2] = point + " Freedom";
            relative[i / 2] = point + " Relative";
        }
    }
};

const GraphLabels& Labels()
{
    // Built on the first call and kept until the program ends, which the rows need for the label
    // pointers they hold.
    static const GraphLabels labels;
    return labels;
}

}  // namespace

// Builds the designer's rows for the current tab. The number of rows depends on the points in use
// and on the host, so the list has to be built again for a changed point count to show.
void VTGraphControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    const int tab = m_pCallback->GetTab();
    const bool more = AddGeneralRows(*this, nullptr, rows, all, "Graph Control");
    const int count = std::min<int>(m_points, kMaxPoints);
    const GraphLabels& labels = Labels();
    // On tab 1 the bindings' rows are added even when the general rows report that nothing more is
    // wanted.
    if (tab <= 1 && (more || tab == 1)) {
        for (int i = 0; i < 2 * count; ++i)
            if (m_blocks[i])
                m_blocks[i]->BuildParmEditList(rows, labels.binding[i].c_str());
    }
    if (!more)
        return;
    // These capture nothing and find the control through the row that was edited.
    auto bk = [](ParmEdit& row) { static_cast<VTGraphControl*>(row.m_pControl)->ReloadBk(); };
    auto point = [](ParmEdit& row) { static_cast<VTGraphControl*>(row.m_pControl)->ReloadPoint(); };
    rows.Add(new HeaderEdit(*this, nullptr, "Envelope Parameters", "Envelope specific parameters"));
    rows.Add(new UByteEdit(&m_points, 0, kMaxPoints, *this, nullptr, "Number of Points",
                           "Set the number of points used by the envelope", RedrawOnEdit));
    for (int k = 0; k < count; ++k) {
        // The chosen list index is stored directly as the mask of free directions.
        rows.Add(new UByteListEdit(&m_freedom[k], ListNames(kFreedomNames), 0, *this, nullptr,
                                   labels.freedom[k].c_str(),
                                   "Set the directions of freedom for this point", RedrawOnEdit));
        rows.Add(new UByteListEdit(&m_relative[k], ListNames(kFreedomNames), 0, *this, nullptr,
                                   labels.relative[k].c_str(),
                                   "Set to reverse display (eg. large number = short attack",
                                   RedrawOnEdit));
    }
    rows.Add(new CheckEdit(&m_centerFill, RedrawOnEdit, *this, nullptr, "Center Fill",
                           "For filled displayed, fill from the center instead of the bottom"));
    rows.Add(new CheckEdit(&m_noGrid, RedrawOnEdit, *this, nullptr, "No Grid",
                           "check to stop the grid from being drawn"));
    // Offered only in a plug-in host, the one place where the flag is saved and has an effect on
    // the drawing.
    if (InPluginHost())
        rows.Add(new CheckEdit(&m_noFill, RedrawOnEdit, *this, nullptr, "No Fill",
                               "check to stop envelope from being drawn"));
    rows.Add(new UByteListEdit(&m_grabStyle, ListNames(kGrabNames), 0, *this, nullptr, "Grab Style",
                               "Select the display style for the grab corner", RedrawOnEdit));
    rows.Add(new HeaderEdit(*this, nullptr, "Background Parameters",
                            "Parameters controlling the background display"));
    rows.Add(new UByteListEdit(&m_bkStyle, ListNames(kGraphBackgroundNames), 0, *this, nullptr, "Background",
                               "Select the type of background", bk));
    rows.Add(new UByteListEdit(&m_tiling, ListNames(kGraphTilingNames), 0, *this, nullptr, "Tiling",
                               "Using tiling for bitmaps", RedrawOnEdit));
    rows.Add(new TextEdit(m_bkName, *this, nullptr, "Background Bitmap",
                          "The custom file to use for the background", bk, 0));
    rows.Add(new TextEdit(m_pointName, *this, nullptr, "Point Bitmap",
                          "The custom file to use for the point", point, 0));
    rows.Add(new CheckEdit(&m_makeTransparent, RedrawOnEdit, *this, nullptr, "Make Transparent",
                           "Make the background bitmap transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, RedrawOnEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    rows.Add(new UByteEdit(&m_lineThickness, 0, 4, *this, nullptr, "Line Thickness",
                           "Set the width of the envelope line", RedrawOnEdit));
    rows.Add(new CheckEdit(&m_rounding, RedrawOnEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    rows.Add(new HeaderEdit(*this, nullptr, "Control Links",
                            "Allows copying of parameters from other controls to create the Envelope"));
    if (count == 0)
        return;
    // One row for each rate and level in use, in the order of m_links; the limit of 40000 fits its
    // 16 bits.
    for (int i = 0; i < 2 * count; ++i)
        rows.Add(new UWordEdit(&m_links[i], 0, 40000, *this, nullptr, labels.link[i].c_str(),
                               "allow copying of env parameter from a control", nullptr));
    rows.Add(new FnEdit("Copy Controls",
                        [](ParmEdit& row) { static_cast<VTGraphControl*>(row.m_pControl)->CopyControls(); },
                        *this, "Copy Parameters from Linked Controls",
                        "Press to copy parameter from linked controls"));
}
