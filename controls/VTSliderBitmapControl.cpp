// VTSliderBitmapControl: the "SLDB" record, places to values, the film strip and the designer's
// rows.
#include "controls/VTSliderBitmapControl.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/VTCommon.h"
#include "controls/ValueEntry.h"
#include "core/KLFileBitmap.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "templates/ParmEdit.h"

namespace {

// Save and Load both pass these four bytes. There is no closing zero, so the array can't be used
// as a C string.
const char kSliderBitmapTag[4] = {'S', 'L', 'D', 'B'};
const char* const kSliderBitmapStyleNames[] = {"Vertical", "Horizontal"};

// Popup styles 2, 3 and 4 put both the popup ID and the offset in the record, style 0 the offset
// alone, other styles neither. SaveSize, FlipThis, Save and Load share this test; if one of them
// differed, the record's end would be misread.
bool SliderBitmapStoresIdAndOffset(int style) { return style >= 2 && style <= 4; }

constexpr auto OnSliderBitmapEdit = RedrawOnEdit;

void OnSliderBitmapBitmapEdit(ParmEdit& row) { static_cast<VTSliderBitmapControl*>(row.m_pControl)->Reload(); }

}  // namespace

VTControl* CreateSliderBitmapControl(VTCallback& callback)
{
    return new VTSliderBitmapControl(callback);
}

VTSliderBitmapControl::VTSliderBitmapControl(VTCallback& callback) : VTControl(callback)
{
    // Copy takes an equal m_type as proof that the source is of this class before it casts, so the
    // number must not be shared with another control class.
    m_type = 23;
    m_width = 16;
    m_height = 48;
    m_pCommon = callback.CreateCommon(this);
}

VTSliderBitmapControl::~VTSliderBitmapControl()
{
    delete m_pCommon;
    ReleasePicture(*m_pCallback, m_pPicture);
}

// Load only fills in the file name; the picture itself is fetched here, or by Reload when the name
// changes later.
void VTSliderBitmapControl::MainThreadDiskLoadInit()
{
    LoadPicture(*m_pCallback, m_pPicture, m_bitmapName);
}

void VTSliderBitmapControl::Reload()
{
    ReloadPicture(*m_pCallback, m_pPicture, m_bitmapName);
    Invalidate(false);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTSliderBitmapControl::SaveSize()
{
    // The 21 covers four flag bytes, the frame width (4), the colour (4), the name's length byte
    // and 8 bytes that belong to the head. A 5-letter name, no transparency and popup style 0 give
    // 21 + 5 - 4 + 4 = 26 on top of the base class and the block. The cap of 255 keeps the length
    // within its one byte.
    unsigned size = VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 21 +
                    static_cast<unsigned>(strnlen(m_bitmapName, 255));
    if (!m_makeTransparent)
        size -= 4;
    size += SliderBitmapStoresIdAndOffset(m_popupStyle) ? 8 : m_popupStyle == 0 ? 4 : 0;
    return size;
}

void VTSliderBitmapControl::FlipThis()
{
    FlipLong(m_bitmapWidth);
    if (m_makeTransparent)
        FlipLong(m_transparentColor);
    if (SliderBitmapStoresIdAndOffset(m_popupStyle))
        FlipLong(m_popupId);
    if (SliderBitmapStoresIdAndOffset(m_popupStyle) || m_popupStyle == 0)
        FlipLong(reinterpret_cast<unsigned&>(m_popupOffset));
}

void VTSliderBitmapControl::Save(unsigned char* buffer, unsigned size)
{
    // A buffer smaller than the whole record is refused before a byte is written. The writer is
    // then bounded by the record's own size, not by a perhaps larger buffer.
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kSliderBitmapTag);
    record::Writer t(buffer + at, total - at);
    // This order is the record's layout, which Load repeats. The transparency flag and the popup
    // style come ahead of the colour, ID and offset because they decide whether those follow.
    for (BYTE b : {m_displayStyle, m_makeTransparent, m_popupStyle, m_swapInput})
        t.Byte(b);
    t.Long(m_bitmapWidth);
    if (m_makeTransparent)
        t.Long(m_transparentColor);
    t.Text(m_bitmapName);
    if (SliderBitmapStoresIdAndOffset(m_popupStyle))
        t.Long(m_popupId);
    if (SliderBitmapStoresIdAndOffset(m_popupStyle) || m_popupStyle == 0)
        t.Long(static_cast<unsigned>(m_popupOffset));
}

void VTSliderBitmapControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kSliderBitmapTag, r))
        return;
    // The reads are handed the present values to fall back on, so a record that ends early leaves
    // the remaining fields as they were.
    for (BYTE* b : {&m_displayStyle, &m_makeTransparent, &m_popupStyle, &m_swapInput})
        *b = static_cast<BYTE>(r.Byte(*b));
    m_bitmapWidth = r.Long(m_bitmapWidth);
    if (m_makeTransparent)
        m_transparentColor = r.Long(m_transparentColor);
    if (r.Has(1)) {
        // The length byte can claim more than is left, so the smaller number wins: 20 claimed with
        // 6 left copies 6 and puts the zero at index 6. A byte is at most 255, so the zero fits in
        // the 256 characters.
        const unsigned n = std::min(r.Byte(), r.Left());
        r.Bytes(m_bitmapName, n);
        m_bitmapName[n] = 0;
    }
    if (SliderBitmapStoresIdAndOffset(m_popupStyle)) {
        m_popupId = r.Long(m_popupId);
        m_popupOffset = static_cast<int>(r.Long(static_cast<unsigned>(m_popupOffset)));
    } else if (m_popupStyle == 0) {
        // Older records end after the name.
        m_popupOffset = static_cast<int>(r.Long(static_cast<unsigned>(m_popupOffset)));
    }
}

// ---- Values and mouse -------------------------------------------------------------------------

bool VTSliderBitmapControl::SetSliderPosition(int x, int y)
{
    // Maps a point inside the frame onto the n values that start at low. The result tells
    // LButtonDown and MouseMove whether to repaint; it is false for an unchanged value, a missing
    // block or a control with no room inside its frame.
    const int w = m_width;
    const int h = m_height;
    if (!m_pCommon || w <= 0 || h <= 0)
        return false;
    const int fw = m_pCallback->GetFrameWidth(this);
    // A frame as wide as the control leaves no place to map.
    if (w - 2 * fw <= 0 || h - 2 * fw <= 0)
        return false;
    int low = 0;
    const long long n = RangeSpan(m_pCommon, &low);
    x = std::clamp(x, fw, w - fw);
    y = std::clamp(y, fw, h - fw);
    // The swap exchanges the axis on which the mouse is read: style 1 then reads y and style 0
    // reads x. SourceFrame looks at the style alone, so the strip's layout is not affected.
    const bool horizontal = (m_displayStyle == 1) != (m_swapInput != 0);
    long long m;
    if (horizontal) {
        m = static_cast<long long>(x - fw) * n / (w - 2 * fw);
    } else {
        const int r = h - 2 * fw;
        // Values grow from the bottom up. With no frame, height 48 and 128 values, y = 0 gives 48
        // * 128 / 48 = 128, which the cap brings to 127. With 12 values the other formula gives 47
        // * 12 / 48 = 11 at y = 0 and 0 at y = 47, about 4 pixels to a value.
        if (n > h)
            m = std::min(static_cast<long long>(fw + r - y) * n / r, n - 1);
        else
            m = static_cast<long long>(fw + r - y - 1) * n / r;
    }
    // A reversed block counts from the other end: with low 0 and 128 values, m = 0 becomes 127.
    // The sum is worked out in 64 bits and clamped before it is narrowed to int.
    const long long value = isReversed(m_pCommon) ? low + (n - 1 - m) : low + m;
    const int v = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    if (v == m_pCallback->GetData(m_pCommon))
        return false;
    SetVal(v, false, m_pCommon, 0, true, false, false);
    return true;
}

void VTSliderBitmapControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    if (flags & 0x10)
        return;
    if (SetSliderPosition(point.x, point.y))
        Invalidate(false);
}

void VTSliderBitmapControl::MouseMove(int, CPoint& point)
{
    if (SetSliderPosition(point.x, point.y))
        Invalidate(false);
}

void VTSliderBitmapControl::RButtonDown(int flags, CPoint& point)
{
    VTControl::RButtonDown(flags, point);
    RightClickByPopupStyle(*this, m_popupStyle, flags, point);
}

int VTSliderBitmapControl::SetText(const char* text)
{
    return SetTypedValue(*this, m_pCommon, text, m_popupOffset);
}

// ---- Painting ---------------------------------------------------------------------------------

void VTSliderBitmapControl::Paint(CDC& dc) { PaintFramed(*this, dc, false); }

bool VTSliderBitmapControl::SourceFrame(CRect& source, bool& strip)
{
    // The designer's row allows a frame size of 0, so it must be turned away before the division
    // below.
    if (!m_pPicture || m_bitmapWidth == 0 || !m_pCommon)
        return false;
    const long long pw = m_pPicture->GetWidth();
    const long long ph = m_pPicture->GetHeight();
    const long long size = m_bitmapWidth;
    int low = 0;
    const long long n = RangeSpan(m_pCommon, &low);
    const long long v = static_cast<long long>(m_pCallback->GetData(m_pCommon)) - low;
    // The frame is v * c / n, which stays below c because v is at most n - 1. A strip 320 wide
    // with frames of 32 has c = 10; with 128 values, v = 64 shows frame 5 and v = 127 frame 9. A
    // range of one value divides by 2 instead, and its low value shows frame 0.
    const long long q = n == 1 ? 1 : n - 1;
    const long long d = n == 1 ? 2 : n;
    const bool horizontal = m_displayStyle == 1;
    const long long c = (horizontal ? ph : pw) / size;
    strip = c >= 2;
    const long long k = strip ? std::clamp<long long>(v, 0, q) * c / d : 0;
    const int at = static_cast<int>(std::min<long long>(k * size, INT_MAX));
    const int step = static_cast<int>(std::min<long long>(size, INT_MAX));
    if (horizontal)
        source.SetRect(0, at, static_cast<int>(pw), at + step);
    else
        source.SetRect(at, 0, at + step, static_cast<int>(ph));
    return true;
}

void VTSliderBitmapControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    CRect s;
    bool strip = false;
    if (!SourceFrame(s, strip))
        return;
    const int fw = m_pCallback->GetFrameWidth(this);
    // A picture with fewer than two frames is drawn opaque even when transparency is on.
    if (m_makeTransparent && strip)
        m_pPicture->StretchBltTransparent(&dc, fw, fw, w - 2 * fw, h - 2 * fw, s.left, s.top,
                                          s.Width(), s.Height(), m_transparentColor);
    else
        m_pPicture->StretchBlt(&dc, fw, fw, w - 2 * fw, h - 2 * fw, s.left, s.top, s.Width(),
                               s.Height());
}

// ---- Designer ---------------------------------------------------------------------------------

void VTSliderBitmapControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTSliderBitmapControl&>(source);
    m_displayStyle = other.m_displayStyle;
    m_makeTransparent = other.m_makeTransparent;
    m_popupStyle = other.m_popupStyle;
    m_swapInput = other.m_swapInput;
    m_bitmapWidth = other.m_bitmapWidth;
    m_transparentColor = other.m_transparentColor;
    std::memcpy(m_bitmapName, other.m_bitmapName, sizeof m_bitmapName);
    m_popupId = other.m_popupId;
    m_popupOffset = other.m_popupOffset;
    // The picture pointer is not copied, since the destructor releases the one a control holds;
    // Reload fetches this control's own by the copied name.
    Reload();
}

void VTSliderBitmapControl::CopyCommon(VTCommon& block, int n)
{
    // Copies outwards, from this control's block into the one given; Copy relies on that when it
    // calls this on its source. Numbers other than 0 do nothing.
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTSliderBitmapControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    // The rows are given the addresses of this control's fields, so they must not be used after
    // the control is gone.
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Bitmap Slider Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Bitmap Slider Parameters",
                            "Slider specific parameters"));
    rows.Add(new UByteListEdit(&m_displayStyle, ListNames(kSliderBitmapStyleNames), 0, *this, nullptr,
                               "Display Style", "Make the control horizontal or vertical",
                               nullptr));
    rows.Add(new TextEdit(m_bitmapName, *this, nullptr, "Slider Bitmap File",
                          "The slider bitmap to use with this file", OnSliderBitmapBitmapEdit, 0));
    rows.Add(new ULongEdit(&m_bitmapWidth, 0, INT_MAX, *this, nullptr, "Bitmap Width",
                           "The width of a single bitmap element within the file", OnSliderBitmapEdit));
    rows.Add(new CheckEdit(&m_makeTransparent, OnSliderBitmapEdit, *this, nullptr, "Make Transparent",
                           "Make the knob transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, OnSliderBitmapEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    // No callback is passed, as the swap changes how the mouse is read and not what is drawn.
    rows.Add(new CheckEdit(&m_swapInput, nullptr, *this, nullptr, "Swap input",
                           "swap standard input - makes things compatible with old style "
                           "formatted graphics"));
    AddPopupRows(*this, rows, &m_popupStyle, &m_popupId, &m_popupOffset);
}
