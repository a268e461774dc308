// VTSliderGraphicControl: the "SLDG" record, rows, the knob's geometry, dragging and stepping,
// and painting the track parts and the knob.
#include "controls/VTSliderGraphicControl.h"

#include <algorithm>
#include <climits>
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
#include "editor/VTEditModule.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "templates/ParmEdit.h"
#include "templates/VTSkin.h"

namespace {

const char kSliderGraphicTag[4] = {'S', 'L', 'D', 'G'};
const char* const kSliderGraphicDirectionNames[] = {"Up/Down", "Left/Right"};
// The position in these lists is the number stored in the style fields: 0 loads and draws a
// picture, 2 makes DrawPart leave the part alone. Reordering them would change the meaning of
// saved records.
const char* const kPartStyleNames[] = {"Bitmap", "Solid Color", "Background"};
const char* const kKnobStyleNames[] = {"Bitmap", "Solid Color"};
// PaintControl tests 0, which asks the skin, and 2, which tiles; 1 is left to mean stretching.
const char* const kSliderGraphicTilingNames[] = {"Skin", "Stretch Bitmap", "Tile Bitmap"};

constexpr auto OnSliderGraphicEdit = RedrawOnEdit;
// The edit callback receives nothing but the row, so the part's number is fixed by the template: 0
// for upper or right, 1 for lower or left, 2 for the knob.
template <int N>
void OnSliderGraphicReload(ParmEdit& row)
{
    static_cast<VTSliderGraphicControl*>(row.m_pControl)->ReloadBitmap(N);
}

// The fields that copying properties carries, with the block's pens and the frame style.
struct SliderGraphicProperties {
    BYTE direction, upperStyle, upperTransparent, lowerStyle, lowerTransparent, knobStyle,
        knobTransparent, rounding, tiling;
    char names[3][256];
    DWORD transparentColor;
    BYTE popupStyle, embedNumber, fontSelect, lockToMouse;
    DWORD popupId;
    int popupOffset;
    BYTE dragging;
    int dragMin, dragMax;
    BYTE pens[4];
    BYTE frameStyle;
};
// One store serves the whole class: CopyProperties overwrites it, PasteProperties reads it, and
// Copy passes its own transfer through it.
SliderGraphicProperties g_sliderGraphicProperties;
// Until the first copy the store holds nothing but zeros, and this flag keeps PasteProperties from
// applying them.
bool g_sliderGraphicPropertiesSet = false;

void SliderGraphicFill(CDC& dc, const CRect& r, DWORD colour)
{
    CBrush brush(colour);
    dc.FillRect(&r, &brush);
}

void Line(CDC& dc, int x1, int y1, int x2, int y2, DWORD colour)
{
    // The old pen is selected back before this one goes out of scope, since GDI must not lose a
    // pen that is still selected into a device context.
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectObject(old);
}

// Light edges up the left and along the top, dark ones inside the bottom and right.
void Bevel(CDC& dc, const CRect& r, DWORD light, DWORD dark)
{
    // LineTo leaves out its end point, so the top edge starts at the corner where the left one
    // stopped. For a square of 10 at the origin, the left edge covers y = 9 to 1 and the top edge
    // begins at 0, 0.
    Line(dc, r.left, r.bottom - 1, r.left, r.top, light);
    Line(dc, r.left, r.top, r.right - 1, r.top, light);
    Line(dc, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1, dark);
    Line(dc, r.right - 1, r.bottom - 1, r.right - 1, r.top, dark);
}

}  // namespace

VTControl* CreateSliderGraphicControl(VTCallback& callback)
{
    return new VTSliderGraphicControl(callback);
}

VTSliderGraphicControl::VTSliderGraphicControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 3;
    m_pCommon = callback.CreateCommon(this);
    if (m_pCommon) {
        // Pens 0 and 1 colour the parts for an unchanged value, 2 and 3 for an edited one. These
        // defaults repeat the same pair, so without an embedded number an edit does not alter the
        // fills.
        const BYTE pens[4] = {6, 0, 6, 0};
        std::memcpy(m_pCommon->m_pens, pens, 4);
    }
}

VTSliderGraphicControl::~VTSliderGraphicControl()
{
    delete m_pCommon;
    for (KLFileBitmap*& bitmap : m_bitmaps)
        ReleasePicture(*m_pCallback, bitmap);
}

BYTE* VTSliderGraphicControl::StyleOf(int n)
{
    // StyleOf, NameOf and m_bitmaps share one numbering of the parts and must be changed together.
    return n == 0 ? &m_upperStyle : n == 1 ? &m_lowerStyle : &m_knobStyle;
}

char* VTSliderGraphicControl::NameOf(int n)
{
    return n == 0 ? m_upperName : n == 1 ? m_lowerName : m_knobName;
}

void VTSliderGraphicControl::ReloadBitmap(int n)
{
    // The last argument tells whether the part's style calls for a picture, which is why a change
    // of style comes through here as well as a change of name.
    ReloadPicture(*m_pCallback, m_bitmaps[n], NameOf(n), *StyleOf(n) == 0);
    Invalidate(false);
}

void VTSliderGraphicControl::MainThreadDiskLoadInit()
{
    for (int n = 0; n < 3; ++n)
        LoadPicture(*m_pCallback, m_bitmaps[n], NameOf(n), *StyleOf(n) == 0);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTSliderGraphicControl::SaveSize()
{
    // The 8 is added and taken off again, so 15 remains: seven style and flag bytes, and 8 that
    // belong to the head. A part adds its name, with a length byte, only while its style is
    // Bitmap.
    unsigned size = 8 + VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 15 - 8;
    for (int n = 0; n < 3; ++n) {
        if (*StyleOf(n) == 0)
            size += 1 + static_cast<unsigned>(strnlen(NameOf(n), 255));
    }
    if (AnyTransparent())
        size += 4;
    // Six single bytes close the record: rounding, tiling, popup style, embedded number, font and
    // mouse lock. The offset adds 4 and the ID another 4. With three empty names, no transparency
    // and popup style 0, the size is 15 + 3 + 10 = 28 beyond the base class and the block.
    size += m_popupStyle >= 2 && m_popupStyle <= 4 ? 14 : m_popupStyle == 0 ? 10 : 6;
    return size;
}

void VTSliderGraphicControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kSliderGraphicTag);
    record::Writer t(buffer + at, total - at);
    // The styles and flags come first because they decide which names follow and whether the
    // colour does. Load walks the same order, so a change here must also be made there and in
    // SaveSize.
    for (BYTE b : {m_direction, m_upperStyle, m_upperTransparent, m_lowerStyle, m_lowerTransparent,
                   m_knobStyle, m_knobTransparent})
        t.Byte(b);
    for (int n = 0; n < 3; ++n) {
        if (*StyleOf(n) == 0)
            t.Text(NameOf(n));
    }
    if (AnyTransparent())
        t.Long(m_transparentColor);
    t.Byte(m_rounding);
    t.Byte(m_tiling);
    t.Byte(m_popupStyle);
    if (m_popupStyle >= 2 && m_popupStyle <= 4) {
        t.Long(m_popupId);
        t.Long(static_cast<unsigned>(m_popupOffset));
    } else if (m_popupStyle == 0) {
        t.Long(static_cast<unsigned>(m_popupOffset));
    }
    t.Byte(m_embedNumber);
    t.Byte(m_fontSelect);
    t.Byte(m_lockToMouse);
}

void VTSliderGraphicControl::Load(unsigned char* buffer, unsigned size)
{
    // Every length is bounded by the record's own and by the bytes given.
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kSliderGraphicTag, r))
        return;
    for (BYTE* b : {&m_direction, &m_upperStyle, &m_upperTransparent, &m_lowerStyle,
                    &m_lowerTransparent, &m_knobStyle, &m_knobTransparent})
        *b = static_cast<BYTE>(r.Byte(*b));
    for (int n = 0; n < 3; ++n) {
        // A part drawn without a picture has no name in the record, and the name held now is kept.
        if (*StyleOf(n) == 0 && r.Has(1))
            r.Text(NameOf(n));
    }
    if (AnyTransparent())
        m_transparentColor = r.Long(m_transparentColor);
    // This is counted before the next two reads: exactly two bytes left means a record that ends
    // with rounding and tiling. The popup style and what follows it then keep their values.
    const bool older = r.Left() == 2;
    m_rounding = static_cast<BYTE>(r.Byte(m_rounding));
    m_tiling = static_cast<BYTE>(r.Byte(m_tiling));
    if (older || !r.Has(1))
        return;
    m_popupStyle = static_cast<BYTE>(r.Byte());
    if (m_popupStyle >= 2 && m_popupStyle <= 4) {
        m_popupId = r.Long(m_popupId);
        m_popupOffset = static_cast<int>(r.Long(static_cast<unsigned>(m_popupOffset)));
    } else if (m_popupStyle == 0 && r.Left() > 3) {
        // A record with popup style 0 may lack the offset. Embedded number, font and mouse lock
        // take at most 3 bytes, so only more than 3 left can mean that the offset comes first.
        m_popupOffset = static_cast<int>(r.Long(static_cast<unsigned>(m_popupOffset)));
    }
    // Embedded number and font are read as a pair and the mouse lock on its own, so a record may
    // end before either.
    if (r.Has(2)) {
        m_embedNumber = static_cast<BYTE>(r.Byte());
        m_fontSelect = static_cast<BYTE>(r.Byte());
    }
    if (r.Has(1))
        m_lockToMouse = static_cast<BYTE>(r.Byte());
}

// ---- Geometry ---------------------------------------------------------------------------------

KLFileBitmap* VTSliderGraphicControl::KnobBitmap()
{
    // The control's own picture wins. Next comes the one made for an embedded number, which a
    // custom skin rules out, and last the skin's knob, element 4 for left/right and 1 for up/down.
    if (m_bitmaps[2])
        return m_bitmaps[2];
    if (m_embedNumber && ::EmbedGraphicSliderKnobBitmap && !m_pCallback->IsCustomSkin())
        return ::EmbedGraphicSliderKnobBitmap;
    return m_pCallback->SliderBitmap(m_direction ? 4 : 1);
}

// Gives the knob's length along its travel: the picture's width or height, or else a fixed size,
// where up/down an embedded number gets 18 instead of 7. Mouse handling and painting both use this
// result, so that the knob is grabbed where it is drawn.
int VTSliderGraphicControl::KnobSize(KLFileBitmap* knob)
{
    const bool picture = knob && m_knobStyle == 0;
    if (m_direction)
        return picture ? knob->GetWidth() : 9;
    return picture ? knob->GetHeight() : m_embedNumber ? 18 : 7;
}

int VTSliderGraphicControl::KnobOffset(int knobSize)
{
    if (!m_pCommon)
        return 0;
    const int fw = m_pCallback->GetFrameWidth(this);
    const int low = GetLowVal(m_pCommon);
    // This is the number of steps between values, kept at 1 or more so that a range of one value
    // does not divide by zero.
    const long long n = std::max(RangeSpan(m_pCommon) - 1, 1LL);
    int v = m_pCallback->GetData(m_pCommon);
    // Data outside the range is limited on a local copy, so the knob stays on its track and the
    // stored value is untouched.
    LimitVal(m_pCommon, v);
    const bool reversed = isReversed(m_pCommon);
    const long long inner = (m_direction ? m_width : m_height) - 2 * fw;
    long long t = static_cast<long long>(v) - low;
    // Pixels grow downwards, so up/down turns the count round to put high values at the top. A
    // reversed block turns it round once more.
    if (m_direction == 0)
        t = n - t;
    if (reversed)
        t = n - t;
    // With height 120, a frame of 2 and a knob of 16, the travel is 116 - 16 = 100. For values 0
    // to 127 up/down, 127 gives offset 0 and 0 gives 127 * 100 / 127 = 100.
    return static_cast<int>(t * (inner - knobSize) / n);
}

// ---- Values and mouse -------------------------------------------------------------------------

int VTSliderGraphicControl::SetText(const char* text)
{
    return SetVal(std::atoi(text ? text : "0") - GetPopupOffset(), false, nullptr, 0, true, false,
                  false)
               ? 1
               : 0;
}

bool VTSliderGraphicControl::GetLockToMouse()
{
    // Touch-screen editing forces the lock on. Otherwise the main setting decides, 0 for on and 1
    // for off; another answer leaves it to this control's own flag, as does a missing VTBasics.
    VTBasics* basics = m_pCallback->GetVTBasics();
    if (!basics)
        return m_lockToMouse != 0;
    if (basics->MainTouchScreenEditing(-1))
        return true;
    const int lock = basics->MainLockToMouse(-1);
    return lock == 0 ? true : lock == 1 ? false : m_lockToMouse != 0;
}

void VTSliderGraphicControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    if ((flags & 0x10) || !m_pCommon)
        return;
    // A caller that passes negative flags gets the press handled without this control becoming the
    // current one.
    if (flags >= 0)
        m_pCallback->SetCurrentGadget(this);
    const int fw = m_pCallback->GetFrameWidth(this);
    const int size = KnobSize(KnobBitmap());
    const int inner = (m_direction ? m_width : m_height) - 2 * fw;
    // In lock mode the press takes hold wherever it lands, and the knob's middle follows the
    // pointer. With a frame of 2, a knob of 16 and 116 pixels inside, the limits are 10 and 10 +
    // 100 - 1 = 109. They and m_dragging must be set before MouseMove is called, which works out
    // the first value from them.
    if (GetLockToMouse()) {
        m_dragging = 1;
        m_dragMin = fw + size / 2;
        m_dragMax = m_dragMin + (inner - size) - 1;
        MouseMove(flags, point);
        return;
    }
    const int start = fw + KnobOffset(size);
    const int c = m_direction ? point.x : point.y;
    if (c >= start && c < start + size) {
        m_dragging = 1;
        // The lower limit is where the pointer would be with the knob at the start of its track,
        // so the spot grabbed stays under the pointer. With a frame of 2 and the knob starting at
        // 52, a press at 57 gives 7, and 57 then lies 50 pixels along, as the knob does.
        m_dragMin = c - start + fw;
        m_dragMax = m_dragMin + (inner - size) - 1;
    } else if (c < start) {
        // A press beside the knob asks for a step towards the pointer and starts no drag: above or
        // to the right passes 1, below or to the left -1.
        DeltaVal(m_direction ? -1 : 1, nullptr);
    } else {
        DeltaVal(m_direction ? 1 : -1, nullptr);
    }
}

void VTSliderGraphicControl::MouseMove(int, CPoint& point)
{
    // Equal limits would leave a distance of zero to divide by below. Even in lock mode a move
    // does nothing until LButtonDown has begun a drag.
    if ((!m_dragging && !GetLockToMouse()) || m_dragMin == m_dragMax || !m_pCommon || !m_dragging)
        return;
    const long long range = RangeSpan(m_pCommon);
    // A knob longer than the track puts m_dragMax below m_dragMin, and std::clamp needs its bounds
    // in order.
    const int c = std::clamp(static_cast<int>(m_direction ? point.x : point.y),
                             std::min(m_dragMin, m_dragMax), std::max(m_dragMin, m_dragMax));
    // With limits 10 and 109 and 128 values, c = 60 gives 127 * 50 / 99 = 64. Left/right that is
    // the offset; up/down it becomes 127 - 64 = 63. The two turnarounds match those in KnobOffset,
    // so the knob follows the pointer.
    const long long pos = (range - 1) * (c - m_dragMin) / (m_dragMax - m_dragMin);
    const bool reversed = isReversed(m_pCommon);
    long long offset = m_direction ? pos : range - 1 - pos;
    if (reversed)
        offset = range - 1 - offset;
    const long long value = GetLowVal(m_pCommon) + offset;
    SetVal(static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)), false, nullptr, 0, true,
           false, false);
}

void VTSliderGraphicControl::LButtonUp(int flags, CPoint& point)
{
    VTControl::LButtonUp(flags, point);
    m_dragging = 0;
}

void VTSliderGraphicControl::LButtonDblClk(int, CPoint&)
{
    if (m_pCommon)
        SetVal(m_pCommon->m_default, false, nullptr, 0, true, false, false);
}

void VTSliderGraphicControl::RButtonDown(int flags, CPoint& point)
{
    VTControl::RButtonDown(flags, point);
    // Popup style 0 opens text entry, 1 to 3 open the menu, and 4 sets the default value as a
    // double click does. Other styles ignore the button.
    switch (m_popupStyle) {
    case 1:
    case 2:
    case 3:
        m_pCallback->RightClickMenuPopup(this);
        break;
    case 4:
        LButtonDblClk(flags, point);
        break;
    case 0:
        m_pCallback->CreateTextEditWindow(this, 0, true);
        break;
    default:
        break;
    }
}

// ---- Painting ---------------------------------------------------------------------------------

void VTSliderGraphicControl::Paint(CDC& dc) { PaintFramed(*this, dc, m_rounding != 0); }

// Draws one side of the track. The part serves as the clip, while a picture is laid out over the
// whole inside of the frame, so moving the knob uncovers more or less of a picture that stands
// still. Style 2 draws nothing and leaves the background showing.
void VTSliderGraphicControl::DrawPart(CDC& dc, CDC& source, const CRect& part, int style,
                                      bool transparent, KLFileBitmap* own, int skinElement,
                                      DWORD fill, bool tiled)
{
    if (style == 2)
        return;
    const int fw = m_pCallback->GetFrameWidth(this);
    const int innerW = m_width - 2 * fw;
    const int innerH = m_height - 2 * fw;
    // GetClip here and SetClip at the end bracket the narrower clip, so a return must not be added
    // between them.
    dc.GetClip();
    dc.IntersectClipRect(part.left, part.top, part.right, part.bottom);
    // The control's own picture goes before the skin's. A solid colour, or a bitmap style for
    // which neither is found, ends in one of the fills below.
    KLFileBitmap* bitmap = style == 0 ? (own ? own : m_pCallback->SliderBitmap(skinElement)) : nullptr;
    if (bitmap && tiled) {
        if (transparent)
            bitmap->BitBltTiledTransparent(&dc, fw, fw, innerW, innerH, 0, 0, m_transparentColor);
        else
            bitmap->BitBltTiled(&dc, fw, fw, innerW, innerH, 0, 0);
    } else if (bitmap && transparent) {
        m_pCallback->BltTransparent(&dc, &source, bitmap, this, m_transparentColor);
    } else if (bitmap) {
        bitmap->StretchBlt(&dc, fw, fw, innerW, innerH, 0, 0, bitmap->GetWidth(), bitmap->GetHeight());
    } else if (m_direction && skinElement == 3) {
        // This fill stops one knob length short of the right edge while the clip holds it to the
        // part, so it ends at the nearer of the two. With the knob fully right, the knob's own
        // place is left unfilled.
        SliderGraphicFill(dc, CRect(fw, fw, fw + innerW - KnobSize(KnobBitmap()), fw + innerH), fill);
    } else {
        SliderGraphicFill(dc, part, fill);
    }
    dc.SetClip();
}

void VTSliderGraphicControl::PaintControl(CDC& dc, CDC& source, int w, int h)
{
    if (!m_pCommon)
        return;
    const int fw = m_pCallback->GetFrameWidth(this);
    const int innerW = w - 2 * fw;
    const int innerH = h - 2 * fw;
    const bool tiled = m_tiling == 2 || (m_tiling == 0 && m_pCallback->SkinSliderTiled(m_direction));
    // A value that differs from its backup counts as edited and selects the other pens for the
    // fills.
    const bool edited = m_pCallback->GetData(m_pCommon) != m_pCallback->GetDataBackup(m_pCommon);
    const ::VTSkin* skin = m_pCallback->VTSkin();
    const BYTE* pens = m_pCommon->m_pens;
    KLFileBitmap* knob = KnobBitmap();
    const int size = KnobSize(knob);
    const int k = KnobOffset(size);
    const DWORD firstFill = SkinColour(skin, pens[edited ? 3 : 1]);
    CRect knobRect;
    if (m_direction == 0) {
        // With a frame of 2, height 120, a knob of 16 and offset 50, the upper part runs from 2 to
        // 52, the knob from 52 to 68 and the lower part from 68 to 118.
        knobRect = CRect(fw, fw + k, fw + innerW, fw + k + size);
        if (k > 0)
            DrawPart(dc, source, CRect(fw, fw, fw + innerW, fw + k), m_upperStyle,
                     m_upperTransparent, m_bitmaps[0], 2, firstFill, tiled);
    } else {
        // Left/right, the first part runs on beneath the knob, so a transparent knob picture lets
        // it show through; up/down it ends where the knob begins. The lower fields serve the left
        // side here and the upper ones the right.
        knobRect = CRect(fw + k, fw, fw + k + size, fw + innerH);
        if (k + size > 0)
            DrawPart(dc, source, CRect(fw, fw, fw + k + size, fw + innerH), m_lowerStyle,
                     m_lowerTransparent, m_bitmaps[1], 3, firstFill, tiled);
    }
    if (size != 0) {
        dc.GetClip();
        dc.IntersectClipRect(knobRect.left, knobRect.top, knobRect.right, knobRect.bottom);
        // A knob without a picture becomes a bevelled block, or a flat fill when it has to carry
        // the number.
        if (m_knobStyle == 0 && knob) {
            if (m_knobTransparent)
                knob->StretchBltTransparent(&dc, knobRect.left, knobRect.top, knobRect.Width(),
                                            knobRect.Height(), 0, 0, knob->GetWidth(),
                                            knob->GetHeight(), m_transparentColor);
            else
                knob->StretchBlt(&dc, knobRect.left, knobRect.top, knobRect.Width(),
                                 knobRect.Height(), 0, 0, knob->GetWidth(), knob->GetHeight());
            DrawEmbeddedNumber(dc, knobRect);
        } else if (!m_embedNumber) {
            SliderGraphicFill(dc, knobRect, SkinColour(skin, 0));
            const DWORD light = GetSysColor(3);
            const DWORD dark = 0x808080;
            Bevel(dc, knobRect, light, dark);
            // The second bevel, 2 pixels further in, exchanges light and dark, so the knob looks
            // like a raised rim around a sunken middle.
            CRect inner = knobRect;
            inner.DeflateRect(2, 2);
            Bevel(dc, inner, dark, light);
        } else {
            SliderGraphicFill(dc, knobRect, SkinColour(skin, pens[1]));
            DrawEmbeddedNumber(dc, knobRect);
        }
        dc.SetClip();
    }
    if (m_direction == 0) {
        const CRect lower(fw, fw + k + size, fw + innerW, h - fw);
        // With an embedded number the unedited fill takes pen 2, since pen 0 is the one
        // DrawEmbeddedNumber uses for the text.
        const DWORD fill = m_embedNumber ? SkinColour(skin, pens[edited ? 3 : 2])
                                         : SkinColour(skin, pens[edited ? 2 : 0]);
        // At the end of its travel the knob leaves no lower part: in the example above, offset 100
        // gives 2 + 100 + 16 = 118, which equals h - fw.
        if (lower.top != h - fw)
            DrawPart(dc, source, lower, m_lowerStyle, m_lowerTransparent, m_bitmaps[1], 0, fill,
                     tiled);
    } else {
        const CRect right(fw + k + size, fw, w - fw, fw + innerH);
        if (right.left != w - fw)
            DrawPart(dc, source, right, m_upperStyle, m_upperTransparent, m_bitmaps[0], 5,
                     SkinColour(skin, pens[edited ? 2 : 0]), tiled);
    }
}

void VTSliderGraphicControl::DrawEmbeddedNumber(CDC& dc, CRect& rect)
{
    if (!m_embedNumber || !m_pCommon)
        return;
    const bool edited = m_pCallback->GetData(m_pCommon) != m_pCallback->GetDataBackup(m_pCommon);
    const ::VTSkin* skin = m_pCallback->VTSkin();
    const BYTE* pens = m_pCommon->m_pens;
    const bool own = m_knobStyle == 0 && m_bitmaps[2];
    // With exactly these pen numbers the skin's text colour, or its edit colour for a changed
    // value, replaces the pen's. Pens 2 and 3 matter only when the knob shows its own picture.
    const bool defaults = own ? pens[0] == 1 && pens[1] == 0 && pens[2] == 2 && pens[3] == 0
                              : pens[0] == 1 && pens[1] == 0;
    DWORD colour = SkinColour(skin, own && edited ? pens[2] : pens[0]);
    if (defaults && skin)
        colour = edited ? skin->editColour : skin->textColour;
    char text[256];
    GetString(text, sizeof text);
    CFont* font = m_pCallback->GetFont(m_fontSelect);
    CFont* old = dc.SelectObject(font ? font : StockParameterFont());
    dc.SetTextColor(colour);
    // Mode 1 is GDI's transparent background, so the knob stays visible around the letters.
    dc.SetBkMode(1);
    CRect area = rect;
    area.top += 1;
    dc.DrawText(text, -1, &area, DT_CENTER | DT_VCENTER);
    if (old)
        dc.SelectObject(old);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTSliderGraphicControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    if (source.m_type != m_type)
        return;
    CopyProperties();
    const SliderGraphicProperties keep = g_sliderGraphicProperties;
    // PasteProperties reads only the shared store, so the source has to write its properties there
    // first.
    static_cast<VTSliderGraphicControl&>(source).CopyProperties();
    PasteProperties();
    g_sliderGraphicProperties = keep;
    m_frameStyle = source.m_frameStyle;
    // Pasting brings names and styles but no pictures, so the three parts are loaded anew from
    // them.
    for (int n = 0; n < 3; ++n)
        ReloadBitmap(n);
}

void VTSliderGraphicControl::CopyCommon(VTCommon& block, int n)
{
    // Copies out of this control's block into the given one; Copy depends on that direction when
    // it calls this on the source.
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTSliderGraphicControl::CopyProperties()
{
    // A new property must be added to the struct, here and in PasteProperties, as nothing else
    // ties the three lists together.
    SliderGraphicProperties& p = g_sliderGraphicProperties;
    p.direction = m_direction;
    p.upperStyle = m_upperStyle;
    p.upperTransparent = m_upperTransparent;
    p.lowerStyle = m_lowerStyle;
    p.lowerTransparent = m_lowerTransparent;
    p.knobStyle = m_knobStyle;
    p.knobTransparent = m_knobTransparent;
    p.rounding = m_rounding;
    p.tiling = m_tiling;
    for (int n = 0; n < 3; ++n)
        std::memcpy(p.names[n], NameOf(n), 256);
    p.transparentColor = m_transparentColor;
    p.popupStyle = m_popupStyle;
    p.embedNumber = m_embedNumber;
    p.fontSelect = m_fontSelect;
    p.lockToMouse = m_lockToMouse;
    p.popupId = m_popupId;
    p.popupOffset = m_popupOffset;
    p.dragging = m_dragging;
    p.dragMin = m_dragMin;
    p.dragMax = m_dragMax;
    if (m_pCommon)
        std::memcpy(p.pens, m_pCommon->m_pens, 4);
    p.frameStyle = m_frameStyle;
    g_sliderGraphicPropertiesSet = true;
}

void VTSliderGraphicControl::PasteProperties()
{
    if (!g_sliderGraphicPropertiesSet)
        return;
    const SliderGraphicProperties& p = g_sliderGraphicProperties;
    m_direction = p.direction;
    m_upperStyle = p.upperStyle;
    m_upperTransparent = p.upperTransparent;
    m_lowerStyle = p.lowerStyle;
    m_lowerTransparent = p.lowerTransparent;
    m_knobStyle = p.knobStyle;
    m_knobTransparent = p.knobTransparent;
    m_rounding = p.rounding;
    m_tiling = p.tiling;
    // The pictures already in m_bitmaps stay until ReloadBitmap runs for their part, as Copy makes
    // it do straight after.
    for (int n = 0; n < 3; ++n)
        std::memcpy(NameOf(n), p.names[n], 256);
    m_transparentColor = p.transparentColor;
    m_popupStyle = p.popupStyle;
    m_embedNumber = p.embedNumber;
    m_fontSelect = p.fontSelect;
    m_lockToMouse = p.lockToMouse;
    m_popupId = p.popupId;
    m_popupOffset = p.popupOffset;
    m_dragging = p.dragging;
    m_dragMin = p.dragMin;
    m_dragMax = p.dragMax;
    if (m_pCommon)
        std::memcpy(m_pCommon->m_pens, p.pens, 4);
    m_frameStyle = p.frameStyle;
}

void VTSliderGraphicControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Graphic Slider Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Graphic Slider Parameters",
                            "Graphic Slider specific parameters"));
    rows.Add(new UByteListEdit(&m_direction, ListNames(kSliderGraphicDirectionNames), 0, *this, nullptr,
                               "Direction", "Justify the text display left or right", OnSliderGraphicEdit));
    // The style rows reload instead of only redrawing, because a part needs its picture in style 0
    // alone.
    rows.Add(new UByteListEdit(&m_upperStyle, ListNames(kPartStyleNames), 0, *this, nullptr,
                               "U/R Style", "The display style for above/right of the knob",
                               OnSliderGraphicReload<0>));
    rows.Add(new TextEdit(m_upperName, *this, nullptr, "U/R Bitmap",
                          "The bitmap for above/right of the knob", OnSliderGraphicReload<0>, 0));
    rows.Add(new CheckEdit(&m_upperTransparent, OnSliderGraphicEdit, *this, nullptr, "U/R Bmp Transparent",
                           "Make the background bitmap transparent"));
    rows.Add(new UByteListEdit(&m_knobStyle, ListNames(kKnobStyleNames), 0, *this, nullptr,
                               "Knob Style", "The display style for the slider knob", OnSliderGraphicReload<2>));
    rows.Add(new TextEdit(m_knobName, *this, nullptr, "Knob Bitmap",
                          "The bitmap for above/right of the knob", OnSliderGraphicReload<2>, 0));
    rows.Add(new CheckEdit(&m_knobTransparent, OnSliderGraphicEdit, *this, nullptr, "Knob Bmp Transparent",
                           "Make the background bitmap transparent"));
    rows.Add(new UByteListEdit(&m_lowerStyle, ListNames(kPartStyleNames), 0, *this, nullptr,
                               "L/L Style", "The display style for lower/left of the knob",
                               OnSliderGraphicReload<1>));
    rows.Add(new TextEdit(m_lowerName, *this, nullptr, "L/L Bitmap",
                          "The bitmap for lower/left of the knob", OnSliderGraphicReload<1>, 0));
    rows.Add(new CheckEdit(&m_lowerTransparent, OnSliderGraphicEdit, *this, nullptr, "L/L Bmp Transparent",
                           "Make the background bitmap transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, OnSliderGraphicEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    rows.Add(new CheckEdit(&m_rounding, OnSliderGraphicEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    // No callback is passed, as the lock changes how a press is read and not what is drawn.
    rows.Add(new CheckEdit(&m_lockToMouse, nullptr, *this, nullptr, "Lock to Mouse",
                           "set value to the mouse even if not click on knob"));
    rows.Add(new UByteListEdit(&m_tiling, ListNames(kSliderGraphicTilingNames), 0, *this, nullptr, "Tiling",
                               "Using tiling for bitmaps", OnSliderGraphicEdit));
    AddPopupRows(*this, rows, &m_popupStyle, &m_popupId, &m_popupOffset);
    rows.Add(new HeaderEdit(*this, nullptr, "Embed Number", "Set the embeded number parameters"));
    rows.Add(new CheckEdit(&m_embedNumber, OnSliderGraphicEdit, *this, nullptr, "Embed Number",
                           "when checked, number is embedded in slide bar"));
    // The position in the list is stored in m_fontSelect and handed to GetFont as it stands when
    // the number is drawn.
    rows.Add(new UByteListEdit(&m_fontSelect, ListNames(kFontNames), 0, *this, nullptr,
                               "Font Select", "Select the font to use", OnSliderGraphicEdit));
}
