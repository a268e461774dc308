// VTMultiBitmapControl: the "MBMP" record, the picture a value shows, selection rules and the
// designer's rows.
#include "controls/VTMultiBitmapControl.h"

#include <algorithm>
#include <climits>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/VTCommon.h"
#include "core/KLFileBitmap.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "templates/ParmEdit.h"

namespace {

// Shows one picture from the template's bitmap list, chosen by the bound parameter. PictureNumber
// turns the value into a list index, and PaintControl fetches that picture and places it by
// m_position or draws it with a transparent colour. Selection has its own rules: outside WJ mode
// it takes both m_showSelected and an edit control, and the mouse, painting and selection methods
// share m_selected. Save and Load must handle the fields in the same order.
const char kMultiBitmapTag[4] = {'M', 'B', 'M', 'P'};
// The order is that of the m_position values, which are the case numbers in PaintControl.
const char* const kMultiBitmapPositionNames[] = {"Stretch",     "Center",     "Upper Left",
                                      "Upper Right", "Lower Left", "Lower Right"};

}  // namespace

VTControl* CreateMultiBitmapControl(VTCallback& callback) { return new VTMultiBitmapControl(callback); }

VTMultiBitmapControl::VTMultiBitmapControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 19;
    // The control owns this binding and deletes it in the destructor.
    m_pCommon = callback.CreateCommon(this);
}

VTMultiBitmapControl::~VTMultiBitmapControl() { delete m_pCommon; }

int VTMultiBitmapControl::GetData()
{
    // The sum is made in 64 bits and then clamped, since a large offset could overflow an int:
    // INT_MAX + 1 stays INT_MAX.
    return static_cast<int>(
        std::clamp<long long>(static_cast<long long>(VTControl::GetData()) + m_offset, INT_MIN, INT_MAX));
}

void VTMultiBitmapControl::SetVal(int value, bool)
{
    VTControl::SetVal(value, false, m_pCommon, 0, true, false, false);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTMultiBitmapControl::SaveSize()
{
    // The fields Save writes itself take 12 of the 20 bytes: four for the offset, four for the
    // colour and four single bytes. Raise the number with any new field.
    return VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 20;
}

// Only the offset is swapped. The colour is written byte by byte in a fixed order, so it reads the
// same on either kind of machine.
void VTMultiBitmapControl::FlipThis() { FlipLong(reinterpret_cast<unsigned&>(m_offset)); }

void VTMultiBitmapControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kMultiBitmapTag);
    record::Writer t(buffer + at, total - at);
    t.Long(static_cast<unsigned>(m_offset));
    // The colour keeps its memory order, red first.
    const unsigned char colour[4] = {static_cast<unsigned char>(m_transparentColor),
                                     static_cast<unsigned char>(m_transparentColor >> 8),
                                     static_cast<unsigned char>(m_transparentColor >> 16),
                                     static_cast<unsigned char>(m_transparentColor >> 24)};
    t.Bytes(colour, 4);
    t.Byte(m_position);
    t.Byte(m_showSelected);
    t.Byte(m_makeTransparent);
    t.Byte(m_tableMap);
}

void VTMultiBitmapControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kMultiBitmapTag, r))
        return;
    m_offset = static_cast<int>(r.Long(static_cast<unsigned>(m_offset)));
    unsigned char colour[4];
    // The colour changes only if all four bytes were read; otherwise the local array holds nothing
    // usable and the old colour stays. Bytes 11 22 33 00 (hex) give 0x00332211, which mirrors
    // Save.
    if (r.Bytes(colour, 4))
        m_transparentColor = DWORD(colour[0]) | DWORD(colour[1]) << 8 | DWORD(colour[2]) << 16 |
                             DWORD(colour[3]) << 24;
    m_position = static_cast<BYTE>(r.Byte(m_position));
    // The current value is handed in as the fallback, so a field that the record does not reach
    // keeps what it had.
    m_showSelected = static_cast<BYTE>(r.Byte(m_showSelected));
    m_makeTransparent = static_cast<BYTE>(r.Byte(m_makeTransparent));
    // Older records end before the table map.
    m_tableMap = static_cast<BYTE>(r.Byte(m_tableMap));
}

// ---- Selection --------------------------------------------------------------------------------

int VTMultiBitmapControl::GetSelected()
{
    // Outside WJ mode a control that may not show selection reports 0, even if m_selected is still
    // set from before.
    if (m_pCallback->GetWJMode() || (m_showSelected && isEditCtl()))
        return VTControl::GetSelected();
    return 0;
}

void VTMultiBitmapControl::SetSelected(int selected)
{
    // Only selecting can be refused. Clearing always passes, so a selection left over from WJ mode
    // can still be removed.
    if (!m_pCallback->GetWJMode() && selected && (!m_showSelected || !isEditCtl()))
        return;
    VTControl::SetSelected(selected);
}

void VTMultiBitmapControl::LButtonDown(int flags, CPoint&)
{
    const bool authoring = m_pCallback->GetWJMode();
    // In WJ mode this flag flips the selection and leaves the current gadget alone, so several
    // controls can be selected in turn.
    if (authoring && (flags & 0x10)) {
        SetSelected(!m_selected);
        return;
    }
    if (!authoring && !isEditCtl())
        return;
    SetSelected(1);
    // Negative flags select the control without making it current. The current gadget can change
    // even when SetSelected refused the selection because m_showSelected is off.
    if (flags >= 0 && m_pCallback->GetCurrentGadget() != this) {
        m_pCallback->SetCurrentGadget(this);
        Invalidate(false);
    }
}

// ---- Painting ---------------------------------------------------------------------------------

int VTMultiBitmapControl::PictureNumber()
{
    // -1 tells PaintControl that there is no picture to draw.
    if (!m_pCommon)
        return -1;
    // Reads the raw value through the callback, because this class's GetData would add the offset
    // a second time. Subtracting the low value makes the lowest setting land on the offset: value
    // 64, low value 60 and offset 10 give entry 14. The table map is applied last, to the clamped
    // result.
    const long long n = static_cast<long long>(m_pCallback->GetData(m_pCommon)) + m_offset -
                        GetLowVal(m_pCommon);
    return m_pCallback->MapUsingTable(m_tableMap, static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX)));
}

void VTMultiBitmapControl::Paint(CDC& dc)
{
    if (GetHide())
        return;
    // The picture goes first, so that the frame and the active frame are drawn on top of it.
    PaintControl(dc, dc, m_width, m_height);
    m_pCallback->FrameGadget(&dc, this);
    if (m_pCallback->GetWJMode() || (m_showSelected && m_selected))
        m_pCallback->DrawActiveFrame(&dc, this);
}

void VTMultiBitmapControl::PaintControl(CDC& dc, CDC& source, int w, int h)
{
    const int n = PictureNumber();
    // A negative number, which a negative offset can produce, is not looked up at all.
    KLFileBitmap* picture = n >= 0 ? m_pCallback->GetBitmap(n) : nullptr;
    if (!picture)
        return;
    // The transparent path ends here, so m_position has no effect on it.
    if (m_makeTransparent) {
        m_pCallback->BltTransparent(&dc, &source, picture, this, m_transparentColor);
        return;
    }
    const int fw = m_pCallback->GetFrameWidth(this);
    const int pw = picture->GetWidth();
    const int ph = picture->GetHeight();
    switch (m_position) {
    case 0:
        // Fills the area inside the frame: with a frame of 2 and a width of 100, the picture is
        // stretched to 96 and starts at 2.
        picture->StretchBlt(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0, pw, ph);
        break;
    case 1:
        // Centres on the whole control and leaves the frame width out. A picture larger than the
        // control gets a negative origin and hangs over evenly: (100 - 140) / 2 = -20.
        picture->BitBlt(&dc, (w - pw) / 2, (h - ph) / 2, pw, ph, 0, 0);
        break;
    case 2:
        picture->BitBlt(&dc, fw, fw, pw, ph, 0, 0);
        break;
    case 3:
        // Right and lower positions count back from the far edge: width 100, frame 2 and picture
        // 30 start at 68. The picture keeps its own size.
        picture->BitBlt(&dc, w - fw - pw, fw, pw, ph, 0, 0);
        break;
    case 4:
        picture->BitBlt(&dc, fw, h - fw - ph, pw, ph, 0, 0);
        break;
    case 5:
        picture->BitBlt(&dc, w - fw - pw, h - fw - ph, pw, ph, 0, 0);
        break;
    default:
        // Load does not check the range of m_position, so an unknown number ends up here and draws
        // nothing.
        break;
    }
}

// ---- Designer ---------------------------------------------------------------------------------

void VTMultiBitmapControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // Done before the type test, so the binding takes part even when the source is another kind of
    // control.
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    // The cast below is valid only for a source of the same type.
    if (source.m_type != m_type)
        return;
    auto& o = static_cast<VTMultiBitmapControl&>(source);
    m_offset = o.m_offset;
    m_position = o.m_position;
    m_showSelected = o.m_showSelected;
    m_makeTransparent = o.m_makeTransparent;
    m_transparentColor = o.m_transparentColor;
    m_tableMap = o.m_tableMap;
}

void VTMultiBitmapControl::CopyCommon(VTCommon& block, int n)
{
    // There is a single binding, so any index other than 0 is ignored.
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTMultiBitmapControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Multi Bitmap Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Multi Bitmap Parameters", "Multi Bitmap specific parameters"));
    // The rows get the addresses of the fields themselves, so an edit acts on this control;
    // RedrawOnEdit is passed where the setting changes the picture.
    rows.Add(new SLongEdit(&m_offset, -INT_MAX, INT_MAX, *this, nullptr, "Bitmap List Offset",
                           "The amount to add/subtract so the correct bitmap is displayed", RedrawOnEdit));
    rows.Add(new CheckEdit(&m_showSelected, RedrawOnEdit, *this, nullptr, "Show Selected",
                           "Indicate whether control can be selected"));
    rows.Add(new CheckEdit(&m_makeTransparent, RedrawOnEdit, *this, nullptr, "Make Transparent",
                           "Make the background bitmap transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, RedrawOnEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    rows.Add(new UByteListEdit(&m_position, ListNames(kMultiBitmapPositionNames), 0, *this, nullptr,
                               "Display Position", "Justify the text display left or right", RedrawOnEdit));
    rows.Add(new UByteEdit(&m_tableMap, 0, 255, *this, nullptr, "Image Table Map",
                           "Specify the Table Map to use to select images from the Bitmap List",
                           RedrawOnEdit));
}
