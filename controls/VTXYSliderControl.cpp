// VTXYSliderControl: the "XYSL" record, point geometry, dragging, painting and rows.
#include "controls/VTXYSliderControl.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/ControlColours.h"
#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/RecordBytes.h"
#include "controls/VTCommon.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/ParmEdit.h"

namespace {

const char kXYSliderTag[4] = {'X', 'Y', 'S', 'L'};
// Twelve single bytes and three 4-byte longs. The two flags that end the record are not included,
// because the optional names stand before them.
constexpr unsigned kXYSliderFixedTail = 24;
const char* const kXYSliderBackgroundNames[] = {"Solid Color", "Bitmap", "Background"};
// The position in the list is the stored m_knobStyle, which PaintControl and KnobSize test by
// number, so entries cannot be reordered.
const char* const kKnobNames[] = {"Solid Color (Rectangle)", "Bitmap", "Solid Color (Ellipse)",
                                  "Alternate (Ellipse/Rect)", "Alternate (Rect/Ellipse)"};
const char* const kXYSliderTilingNames[] = {"Stretch Bitmap", "Tile Bitmap"};

// Valid only for rows that BuildParmEditList of this class created, since the cast is unchecked.
VTXYSliderControl& Of(ParmEdit& row) { return *static_cast<VTXYSliderControl*>(row.m_pControl); }

// N is the picture slot for ReloadBitmap, 0 for the background and 1 for the knob. As a template
// argument it lets a plain function serve as the row's callback.
template <int N>
void OnXYSliderReload(ParmEdit& row)
{
    Of(row).ReloadBitmap(N);
    Of(row).Invalidate(false);
}

// The font is rebuilt as well because its height comes from m_knobHeight, which is edited through
// this same callback.
void OnLook(ParmEdit& row)
{
    Of(row).Invalidate(false);
    Of(row).CreateFont();
}

}  // namespace

VTControl* CreateXYSliderControl(VTCallback& callback) { return new VTXYSliderControl(callback); }

VTXYSliderControl::VTXYSliderControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 16;
    // Both blocks belong to this control and are deleted in the destructor.
    m_pX = callback.CreateCommon(this);
    m_pY = callback.CreateCommon(this);
}

VTXYSliderControl::~VTXYSliderControl()
{
    delete m_pX;
    delete m_pY;
    // Pictures are given back through the callback and not deleted, so the callback must outlive
    // the control.
    ReleasePicture(*m_pCallback, m_pBackground);
    ReleasePicture(*m_pCallback, m_pKnob);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTXYSliderControl::SaveSize()
{
    // Has to add up to exactly what Save writes. With neither bitmap style set the tail is 26
    // bytes; a background bitmap named "a.bmp" makes it 32, five characters and one byte more.
    unsigned tail = kXYSliderFixedTail + 2;
    if (m_backgroundStyle == 1)
        tail += 1 + static_cast<unsigned>(strnlen(m_backgroundName, 255));
    if (m_knobStyle == 1)
        tail += 1 + static_cast<unsigned>(strnlen(m_knobName, 255));
    unsigned size = 8 + VTControl::SaveSize() + tail;
    for (VTCommon* block : {m_pX, m_pY})
        size += block ? block->SaveSize() : 0;
    return size;
}

void VTXYSliderControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    // The head includes the X block, and the returned offset is where the Y block begins. Load
    // expects the two in this order.
    unsigned at = WriteRecordHead(*this, m_pX, buffer, total, kXYSliderTag);
    if (m_pY) {
        m_pY->Save(buffer + at, m_pY->SaveSize());
        at += m_pY->SaveSize();
    }
    record::Writer t(buffer + at, total - at);
    // This order is the record format and is repeated in Load. A new field belongs after
    // m_hideGrid, read with a fallback, so that shorter records still load.
    for (BYTE b : {m_rounding, m_backgroundStyle, m_knobStyle, m_connectPoints, m_transparentBkgnd,
                   m_transparentKnob, m_popupStyle, m_tiling, m_elementVar, m_points, m_knobWidth,
                   m_knobHeight})
        t.Byte(b);
    t.Long(m_transparentColor);
    t.Long(m_popupId);
    t.Long(static_cast<unsigned>(m_popupOffset));
    // A name is written only while its style is Bitmap, so one entered under another style is not
    // kept in the record. SaveSize and Load use the same test.
    if (m_backgroundStyle == 1)
        t.Text(m_backgroundName);
    if (m_knobStyle == 1)
        t.Text(m_knobName);
    t.Byte(m_displayNumbers);
    t.Byte(m_hideGrid);
}

void VTXYSliderControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pX, buffer, size, kXYSliderTag, r))
        return;
    // The Y block's "CMMN" follows the X block's.
    if (r.Has(8)) {
        // The length at offset 4 leaves out the 8 head bytes: a length of 40 means 48 bytes to
        // pass. The sum is made in 64 bits because a length near 4 GB would wrap to a small number
        // in 32, and it is then cut to what the record still holds.
        const unsigned long long common = 8ull + record::PeekLong(r.At() + 4);
        const unsigned n = static_cast<unsigned>(std::min<unsigned long long>(common, r.Left()));
        if (m_pY)
            m_pY->Load(const_cast<unsigned char*>(r.At()), n);
        // Skipped even without a Y block, so that the tail is read from the right place.
        r.Skip(n);
    }
    // The fixed fields are taken together or not at all: a record that ends too early leaves them,
    // and the names and flags after them, as they were.
    if (!r.Has(kXYSliderFixedTail))
        return;
    for (BYTE* b : {&m_rounding, &m_backgroundStyle, &m_knobStyle, &m_connectPoints,
                    &m_transparentBkgnd, &m_transparentKnob, &m_popupStyle, &m_tiling,
                    &m_elementVar, &m_points, &m_knobWidth, &m_knobHeight})
        *b = static_cast<BYTE>(r.Byte());
    m_transparentColor = r.Long();
    m_popupId = r.Long();
    m_popupOffset = static_cast<int>(r.Long());
    // Tests the style just read from this record, since that decides whether a name follows. It
    // must stay after the loop above.
    if (m_backgroundStyle == 1)
        r.Text(m_backgroundName);
    if (m_knobStyle == 1)
        r.Text(m_knobName);
    m_displayNumbers = static_cast<BYTE>(r.Byte(m_displayNumbers));
    m_hideGrid = static_cast<BYTE>(r.Byte(m_hideGrid));
}

// ---- Geometry ---------------------------------------------------------------------------------

void VTXYSliderControl::SelectPoint(int n)
{
    // All points share the X and Y blocks, and this variable tells which point their data stands
    // for. It has to be set before reading or writing a point's value. With a single point the
    // variable is left alone.
    if (m_points > 1)
        m_pCallback->SetVVar(m_elementVar, n);
}

// The picture's size counts only once the picture is loaded; a Bitmap style without one uses the
// configured size, as the painting does.
SIZE VTXYSliderControl::KnobSize()
{
    if (m_knobStyle == 1 && m_pKnob)
        return SIZE{m_pKnob->GetWidth(), m_pKnob->GetHeight()};
    return SIZE{m_knobWidth, m_knobHeight};
}

int VTXYSliderControl::GetEditWidth()
{
    // This is the distance the knob's left edge can travel, not the width of the pad: 200 wide
    // with a frame of 2 and a knob of 16 leaves 180.
    return m_width - 2 * m_pCallback->GetFrameWidth(this) - KnobSize().cx;
}

int VTXYSliderControl::GetEditHeight()
{
    return m_height - 2 * m_pCallback->GetFrameWidth(this) - KnobSize().cy;
}

// Maps the current value to the knob's left or top edge. With 128 steps from 0, a frame of 2 and a
// travel of 180, value 64 gives 2 + 180 * 64 / 127 = 92, and 127 gives 182, the far end. Without a
// block the knob rests at the frame.
int VTXYSliderControl::AxisPos(VTCommon* block, int edit)
{
    const int fw = m_pCallback->GetFrameWidth(this);
    if (!block)
        return fw;
    const long long range = RangeCount(*this, block);
    // A range of one step has nowhere to go, and would divide by zero below.
    if (range <= 1)
        return fw;
    long long k = static_cast<long long>(m_pCallback->GetData(block)) - GetLowVal(block);
    // A reversed range runs the other way: the lowest value lands at the far end and the highest
    // at the frame.
    if (block->m_max < block->m_min)
        k = range - k - 1;
    return static_cast<int>(fw + static_cast<long long>(edit) * k / (range - 1));
}

// Reading a position also moves the element variable to that point and leaves it there, so after a
// loop over the points it stands on the last one.
int VTXYSliderControl::GetLeftPos(int point)
{
    SelectPoint(point);
    return AxisPos(m_pX, GetEditWidth());
}

int VTXYSliderControl::GetTopPos(int point)
{
    SelectPoint(point);
    return AxisPos(m_pY, GetEditHeight());
}

// ---- Mouse ------------------------------------------------------------------------------------

void VTXYSliderControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    LButtonDownCustom(flags, point);
}

void VTXYSliderControl::LButtonDblClk(int flags, CPoint& point)
{
    // Editing in a window of its own is not offered: a double click is a press.
    LButtonDown(flags, point);
}

void VTXYSliderControl::LButtonDownCustom(int flags, CPoint& point)
{
    // With this flag set no knob is taken, and m_dragged keeps its value.
    if (flags & 0x10)
        return;
    // The hit area is the larger of the configured size and the picture in each direction: 16 by
    // 16 with a picture of 24 by 10 gives 24 by 16. It can therefore be larger than the knob that
    // is drawn.
    SIZE hit{m_knobWidth, m_knobHeight};
    if (m_knobStyle == 1 && m_pKnob) {
        hit.cx = std::max<long>(hit.cx, m_pKnob->GetWidth());
        hit.cy = std::max<long>(hit.cy, m_pKnob->GetHeight());
    }
    VTBasics* basics = m_pCallback->GetVTBasics();
    const bool touch = basics && basics->MainTouchScreenEditing(-1);
    // For touch, a small knob is widened evenly on both sides to about 32 pixels: one 12 wide gets
    // 10 more on each side.
    const int padX = touch && hit.cx < 32 ? (32 - hit.cx) / 2 : 0;
    const int padY = touch && hit.cy < 32 ? (32 - hit.cy) / 2 : 0;
    for (int i = 0; i < m_points; ++i) {
        const int x = GetLeftPos(i);
        const int y = GetTopPos(i);
        // The knob's right and bottom edges are outside it.
        if (point.x >= x - padX && point.x < x + hit.cx + padX && point.y >= y - padY &&
            point.y < y + hit.cy + padY) {
            // Where knobs overlap, the lowest number wins. The position calls have just selected
            // this point, so returning here leaves the element variable on it.
            m_dragged = i;
            // Where inside the knob the press fell. MouseMove subtracts it, so the knob does not
            // jump to put its corner under the pointer.
            m_grab = CPoint(point.x - x, point.y - y);
            return;
        }
    }
}

void VTXYSliderControl::SetAxis(VTCommon* block, int p, int edit)
{
    if (edit == 0)
        return;  // a pad no larger than its knob has no travel
    // Worked out in 64 bits, because the span of a full int range does not fit in an int.
    const long long span = static_cast<long long>(block->m_max) - block->m_min + 1;
    // With 0 to 127 and a travel of 180, an offset of 90 gives 128 * 90 / 180 = 64. An offset of
    // 180 gives 128, one past the maximum: the clamp below only makes the cast to int valid and
    // does not apply the block's range.
    const long long value = block->m_min + span * p / edit;
    SetVal(static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)), false, block, 0, true,
           false, false);
}

void VTXYSliderControl::MouseMove(int, CPoint& point)
{
    // A negative m_dragged means no knob is held, so plain pointer movement changes nothing.
    if (!m_pX || !m_pY || m_dragged < 0)
        return;
    // Painting and hit tests move the element variable, so the held point is selected again before
    // its values are written; otherwise they could go to another point.
    SelectPoint(m_dragged);
    SetAxis(m_pX, point.x - m_grab.x, GetEditWidth());
    SetAxis(m_pY, point.y - m_grab.y, GetEditHeight());
}

void VTXYSliderControl::LButtonUp(int flags, CPoint& point)
{
    VTControl::LButtonUp(flags, point);
    // Ends the drag; until the next press on a knob, MouseMove does nothing.
    m_dragged = -1;
}

void VTXYSliderControl::OnActivate()
{
    // With several points, activation starts from point 0, and this is set before the base class
    // runs so that it already sees that point.
    if (m_points > 1)
        m_pCallback->SetVVar(m_elementVar, 0);
    VTControl::OnActivate();
}

int VTXYSliderControl::SetText(const char* text)
{
    // Typed text sets the X value only. A null pointer, or text that does not start with a number,
    // counts as 0.
    return SetVal(std::atoi(text ? text : "0"), false, m_pX, 0, true, false, false) ? 1 : 0;
}

bool VTXYSliderControl::isEdited()
{
    for (int i = 0; i < m_points; ++i) {
        // Both the data and its backup depend on the selected point, so each point is selected
        // before comparing. The variable stays on the point where the search stopped.
        SelectPoint(i);
        for (VTCommon* block : {m_pX, m_pY}) {
            if (block && m_pCallback->GetData(block) != m_pCallback->GetDataBackup(block))
                return true;
        }
    }
    return false;
}

// The caller must provide at least 256 bytes. A control named "Pad" answers "Pad X" or "Pad Y";
// without a name the text is a single space. The result is 0, with the buffer untouched, when
// neither block has the id.
int VTXYSliderControl::VstParameterName(unsigned long id, char* out)
{
    const char* axis[2] = {"X", "Y"};
    VTCommon* blocks[2] = {m_pX, m_pY};
    for (int n = 0; n < 2; ++n) {
        if (!blocks[n] || blocks[n]->m_vstId != id)
            continue;
        if (m_name[0])
            std::snprintf(out, 256, "%s %s", m_name, axis[n]);
        else
            std::strcpy(out, " ");
        return 1;
    }
    return 0;
}

// ---- Painting ---------------------------------------------------------------------------------

void VTXYSliderControl::Paint(CDC& dc) { PaintFramed(*this, dc, m_rounding); }

void VTXYSliderControl::PaintControl(CDC& dc, CDC& source, int w, int h)
{
    if (!m_pX || !m_pY)
        return;
    const int fw = m_pCallback->GetFrameWidth(this);
    const ::VTSkin* skin = m_pCallback->VTSkin();
    // The colours come from the X block alone: pen 0 for knob outlines, pen 1 for the fills, pen 2
    // for grid, connecting lines and numbers.
    const BYTE* pens = m_pX->m_pens;
    const DWORD penA = SkinColour(skin, pens[0]);
    const DWORD penB = SkinColour(skin, pens[1]);
    const DWORD penC = SkinColour(skin, pens[2]);
    const CRect inner(fw, fw, w - fw, h - fw);
    // Also takes the Bitmap style when no picture is loaded, which is why the branches below can
    // use m_pBackground unchecked. Style 2 matches no branch, so nothing is filled.
    if (m_backgroundStyle == 0 || (m_backgroundStyle == 1 && !m_pBackground)) {
        CBrush fill(penB);
        dc.FillRect(&inner, &fill);
    } else if (m_backgroundStyle == 1 && m_tiling) {
        if (m_transparentBkgnd)
            m_pBackground->BitBltTiledTransparent(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0,
                                                  m_transparentColor);
        else
            m_pBackground->BitBltTiled(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0);
    } else if (m_backgroundStyle == 1 && m_transparentBkgnd) {
        m_pCallback->BltTransparent(&dc, &source, m_pBackground, this, m_transparentColor);
    } else if (m_backgroundStyle == 1) {
        m_pBackground->StretchBlt(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0,
                                  m_pBackground->GetWidth(), m_pBackground->GetHeight());
    }
    // Drawn before the lines and knobs so that they cover it. The two lines cross at half the full
    // width and height, frame included.
    if (!m_hideGrid) {
        CPen grid(PS_SOLID, 1, penC);
        CPen* old = dc.SelectObject(&grid);
        dc.MoveTo(w / 2, 0);
        dc.LineTo(w / 2, h);
        dc.MoveTo(0, h / 2);
        dc.LineTo(w, h / 2);
        // The earlier pen goes back before the local one is destroyed at the end of the block,
        // since a pen must not be deleted while it is selected.
        dc.SelectObject(old);
    }
    const SIZE knob = KnobSize();
    if (m_connectPoints && m_points > 1) {
        CPen line(PS_SOLID, 2, penC);
        CPen* old = dc.SelectObject(&line);
        for (int i = 0; i < m_points; ++i) {
            // Positions are the knob's corner, so half its size is added to run the line through
            // the centres.
            const int x = GetLeftPos(i) + knob.cx / 2;
            const int y = GetTopPos(i) + knob.cy / 2;
            if (i == 0)
                dc.MoveTo(x, y);
            else
                dc.LineTo(x, y);
        }
        dc.SelectObject(old);
    }
    CPen outline(PS_SOLID, 2, penA);
    CBrush face(penB);
    CPen* oldPen = dc.SelectObject(&outline);
    CBrush* oldBrush = dc.SelectObject(&face);
    // Null when no font has been created yet; the numbers then use the font already in the
    // context, and there is nothing to put back at the end.
    CFont* oldFont = m_font.m_pRecord ? dc.SelectObject(&m_font) : nullptr;
    dc.SetBkMode(1);
    dc.SetTextColor(penC);
    for (int i = 0; i < m_points; ++i) {
        const int x = GetLeftPos(i);
        const int y = GetTopPos(i);
        if (m_knobStyle == 1 && m_pKnob) {
            if (m_transparentKnob)
                m_pKnob->BitBltTransparent(&dc, x, y, knob.cx, knob.cy, 0, 0, m_transparentColor);
            else
                m_pKnob->BitBlt(&dc, x, y, knob.cx, knob.cy, 0, 0);
        } else {
            // Style 3 draws points 0, 2, 4 as ellipses and style 4 draws 1, 3, 5. What is left,
            // including Bitmap without a loaded picture, becomes a rectangle.
            const bool ellipse = m_knobStyle == 2 || (m_knobStyle == 3 && i % 2 == 0) ||
                                 (m_knobStyle == 4 && i % 2 == 1);
            if (ellipse) {
                dc.Ellipse(x, y, x + m_knobWidth, y + m_knobHeight);
            } else {
                const CRect box(x + 1, y + 1, x + m_knobWidth - 1, y + m_knobHeight - 1);
                dc.Rectangle(&box);
            }
        }
        if (m_displayNumbers) {
            // Numbers start at 0, and m_points is a byte, so 254 is the highest and fits easily.
            char number[8];
            std::snprintf(number, sizeof number, "%d", i);
            CRect box(x, y, x + knob.cx, y + knob.cy);
            dc.DrawText(number, -1, &box, DT_CENTER | DT_VCENTER);
        }
    }
    // Everything selected above is restored while outline and face still exist.
    if (oldFont)
        dc.SelectObject(oldFont);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// ---- Pictures, font and designer --------------------------------------------------------------

void VTXYSliderControl::ReloadBitmap(int n)
{
    // Any n other than 0 means the knob. The last argument tells the loader whether the style asks
    // for a picture at all.
    if (n == 0)
        ReloadPicture(*m_pCallback, m_pBackground, m_backgroundName, m_backgroundStyle == 1);
    else
        ReloadPicture(*m_pCallback, m_pKnob, m_knobName, m_knobStyle == 1);
}

void VTXYSliderControl::CreateFont()
{
    // The old font is released first, because this runs again at each look change.
    m_font.DeleteObject();
    // A negative height asks GDI for a character height, so a knob 20 high gets 16-pixel digits,
    // leaving 4 pixels spare.
    m_font.CreateFont(4 - m_knobHeight, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

void VTXYSliderControl::MainThreadDiskLoadInit()
{
    // The constructor loads no picture and makes no font, so both first appear here.
    LoadPicture(*m_pCallback, m_pBackground, m_backgroundName, m_backgroundStyle == 1);
    LoadPicture(*m_pCallback, m_pKnob, m_knobName, m_knobStyle == 1);
    CreateFont();
}

void VTXYSliderControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // The blocks go through the virtual CopyCommon ahead of the type test, so that a source of
    // another type can take part too.
    if (m_pX)
        source.CopyCommon(*m_pX, 0);
    if (m_pY)
        source.CopyCommon(*m_pY, 1);
    if (source.m_type != m_type)
        return;
    auto& from = static_cast<VTXYSliderControl&>(source);
    m_rounding = from.m_rounding;
    m_backgroundStyle = from.m_backgroundStyle;
    m_knobStyle = from.m_knobStyle;
    m_connectPoints = from.m_connectPoints;
    m_transparentColor = from.m_transparentColor;
    m_transparentBkgnd = from.m_transparentBkgnd;
    m_transparentKnob = from.m_transparentKnob;
    m_popupStyle = from.m_popupStyle;
    m_tiling = from.m_tiling;
    m_popupId = from.m_popupId;
    m_popupOffset = from.m_popupOffset;
    std::memcpy(m_backgroundName, from.m_backgroundName, sizeof m_backgroundName);
    std::memcpy(m_knobName, from.m_knobName, sizeof m_knobName);
    m_elementVar = from.m_elementVar;
    m_points = from.m_points;
    m_knobWidth = from.m_knobWidth;
    m_knobHeight = from.m_knobHeight;
    m_displayNumbers = from.m_displayNumbers;
    m_hideGrid = from.m_hideGrid;
    // Pictures are loaded again from the copied names instead of sharing pointers, which both
    // destructors would release. Names and styles must be copied before this.
    ReloadBitmap(0);
    ReloadBitmap(1);
}

void VTXYSliderControl::CopyCommon(VTCommon& block, int n)
{
    // An index other than 0 or 1 names no block, and the call then does nothing.
    VTCommon* own = n == 0 ? m_pX : n == 1 ? m_pY : nullptr;
    if (own)
        own->Copy(block);
}

void VTXYSliderControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    // Two blocks, each under its own title: the general rows without a block, then both.
    const bool more = AddGeneralRows(*this, nullptr, rows, all, "XY Slider Control");
    const int tab = m_pCallback->GetTab();
    // The block rows appear on tab 1 whatever the general rows returned, and on a lower tab only
    // if more rows were asked for. On tab 2 and above they are left out.
    if ((more || tab == 1) && tab <= 1) {
        if (m_pX)
            m_pX->BuildParmEditList(rows, "Horizontal");
        if (m_pY)
            m_pY->BuildParmEditList(rows, "Vertical");
    }
    if (!more)
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "XY Slider Parameters",
                            "Graphic Slider specific parameters"));
    rows.Add(new UByteListEdit(&m_backgroundStyle, ListNames(kXYSliderBackgroundNames), 0, *this, nullptr,
                               "Background Style", "The display style for the object background",
                               OnXYSliderReload<0>));
    rows.Add(new TextEdit(m_backgroundName, *this, nullptr, "Background Bitmap",
                          "The bitmap for the control background", OnXYSliderReload<0>, 0));
    rows.Add(new UByteListEdit(&m_knobStyle, ListNames(kKnobNames), 0, *this, nullptr,
                               "Knob Style", "The display style for the object foreground",
                               OnXYSliderReload<1>));
    rows.Add(new TextEdit(m_knobName, *this, nullptr, "Knob Bitmap",
                          "The bitmap for control foreground", OnXYSliderReload<1>, 0));
    rows.Add(new UByteListEdit(&m_tiling, ListNames(kXYSliderTilingNames), 0, *this, nullptr, "Tiling",
                               "Using tiling for bitmaps", OnLook));
    struct Check {
        BYTE* field;
        const char *label, *help;
    };
    // Rows receive pointers to the control's own fields, so they must not outlive it. The arrays
    // themselves are only needed while the loops run.
    const Check checks[] = {
        {&m_transparentBkgnd, "Transparent Bkgnd", "Make bitmaps transparent"},
        {&m_transparentKnob, "Transparent Knob", "Make Knobs transparent"},
    };
    for (const Check& c : checks)
        rows.Add(new CheckEdit(c.field, OnLook, *this, nullptr, c.label, c.help));
    rows.Add(new ColorEdit(&m_transparentColor, OnLook, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    const Check looks[] = {
        {&m_rounding, "Rounding", "Make the background corners rounded"},
        {&m_connectPoints, "Connect Points", "Draw a connecting line between knobs"},
        {&m_displayNumbers, "Display Numbers", "Draw the number in the point display"},
        {&m_hideGrid, "Hide Grid", "Don't display the grid"},
    };
    for (const Check& c : looks)
        rows.Add(new CheckEdit(c.field, OnLook, *this, nullptr, c.label, c.help));
    rows.Add(new UByteEdit(&m_elementVar, 0, 255, *this, nullptr, "Element Var",
                           "The var to use to indicate which point is being edited", nullptr));
    // The designer allows no fewer than 1, but Load takes the byte as it comes; with 0 the loops
    // over the points simply do not run.
    rows.Add(new UByteEdit(&m_points, 1, 255, *this, nullptr, "Number of Points",
                           "The number of editable points", OnLook));
    // With a bitmap knob these two sizes still matter, as the smallest hit area in
    // LButtonDownCustom, and the height also sets the digit size.
    rows.Add(new UByteEdit(&m_knobWidth, 1, 255, *this, nullptr, "Knob Width",
                           "The width of knob when not use bitmap", OnLook));
    rows.Add(new UByteEdit(&m_knobHeight, 1, 255, *this, nullptr, "Knob Height",
                           "The height of knob when not use bitmap", OnLook));
    AddPopupRows(*this, rows, &m_popupStyle, &m_popupId, &m_popupOffset);
}
