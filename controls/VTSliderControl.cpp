// VTSliderControl: the "SLDR" record, the native window's life and place, and its rows.
#include "controls/VTSliderControl.h"

#include <cstdlib>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/RecordBytes.h"
#include "controls/VTCommon.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "templates/ParmEdit.h"

namespace {

const char kSliderTag[4] = {'S', 'L', 'D', 'R'};
// The tail is four single bytes and two longs, 4 + 8 = 12. SaveSize, Save and Load share this
// length, so a new field must raise it.
constexpr unsigned kTail = 12;
constexpr DWORD kVerticalStyle = 0x10000;
constexpr DWORD kHorizontalStyle = 0x20000;

}  // namespace

VTControl* CreateSliderControl(VTCallback& callback) { return new VTSliderControl(callback); }

VTSliderControl::VTSliderControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 10;
    m_pCommon = callback.CreateCommon(this);
}

VTSliderControl::~VTSliderControl()
{
    // The window goes first, while the block that NewDispGadget reads still exists.
    Destroy();
    delete m_pCommon;
}

bool VTSliderControl::HasWindow() const { return m_window.GetSafeHwnd() != nullptr; }

// ---- Record -----------------------------------------------------------------------------------

unsigned VTSliderControl::SaveSize() { return QuickSaveSize(m_pCommon, kTail); }

void VTSliderControl::Save(unsigned char* buffer, unsigned size)
{
    unsigned char tail[kTail];
    record::Writer t(tail, sizeof tail);
    t.Byte(m_vertical);
    t.Byte(m_volumeFill);
    t.Byte(m_rounding);
    t.Byte(m_popupStyle);
    t.Long(m_popupId);
    t.Long(static_cast<unsigned>(m_popupOffset));
    QuickSave(buffer, size, kSliderTag, m_pCommon, tail, kTail);
}

void VTSliderControl::Load(unsigned char* buffer, unsigned size)
{
    unsigned char tail[kTail] = {};
    // QuickLoad reports how many tail bytes it got, and the reader is bounded by that number. The
    // zeros that fill up a shorter tail are thus not taken for stored values.
    const int count = QuickLoad(buffer, size, kSliderTag, m_pCommon, tail, sizeof tail);
    if (count <= 0)
        return;
    record::Reader r(tail, static_cast<unsigned>(count));
    m_vertical = static_cast<BYTE>(r.Byte(m_vertical));
    m_volumeFill = static_cast<BYTE>(r.Byte(m_volumeFill));
    m_rounding = static_cast<BYTE>(r.Byte(m_rounding));
    m_popupStyle = static_cast<BYTE>(r.Byte(m_popupStyle));
    m_popupId = r.Long(m_popupId);
    m_popupOffset = static_cast<int>(r.Long(static_cast<unsigned>(m_popupOffset)));
}

// ---- Window -----------------------------------------------------------------------------------

CRect VTSliderControl::WindowRect()
{
    // With m_left 100, width 60 and a horizontal scroll of 30, the window spans 72 to 128. The
    // margin of 2 leaves room for the frame that Paint draws.
    CRect rect(m_left + 2, m_top + 2, m_left + m_width - 2, m_top + m_height - 2);
    rect.OffsetRect(-m_pCallback->GetScrollX(), -m_pCallback->GetScrollY());
    return rect;
}

CRect VTSliderControl::PlacedRect()
{
    // Asks the window where it is now and turns screen coordinates into the parent's, which a
    // child window is moved by.
    CRect rect;
    m_window.GetWindowRect(&rect);
    if (CWnd* parent = m_window.GetParent())
        parent->ScreenToClient(&rect);
    return rect;
}

bool VTSliderControl::Create(CWnd* parent)
{
    // The result is true even when there is no owner or the native window can't be made, so it
    // does not prove that a window exists; the other methods ask HasWindow instead.
    if (HasWindow())
        return true;
    CWnd* editor = m_pCallback->GetWnd();
    CWnd* owner = editor ? editor : parent;
    if (!owner)
        return true;
    // The window learns its orientation only from these style bits, so a later change of
    // m_vertical needs Destroy and Create.
    DWORD style = m_vertical ? kVerticalStyle | 1 : kHorizontalStyle | 1;
    const bool shown = m_vertical ? !GetHide() : m_pCommon && m_pCommon->m_option == 0;
    if (shown)
        style |= WS_VISIBLE;
    if (m_window.Create(style, WindowRect(), owner, m_id)) {
        // A Min Value above Max Value gives the window a negative range, as asked.
        m_window.SetRange(0, m_pCommon ? m_pCommon->m_max - m_pCommon->m_min : 0, TRUE);
        m_window.SetLineSize(1);
        m_window.SetPageSize(1);
        // The position comes last, once the range it has to lie in is set.
        NewDispGadget();
    }
    return true;
}

void VTSliderControl::Destroy()
{
    if (HasWindow())
        m_window.DestroyWindow();
}

void VTSliderControl::NewDispGadget()
{
    if (!HasWindow() || !m_pCommon)
        return;
    const long long value = m_pCallback->GetData(m_pCommon);
    // A native vertical slider has its lowest position at the top, so the value is mirrored to put
    // Max there. With Min 0, Max 127 and value 100, the position is 27 when vertical and 100 when
    // horizontal.
    const long long position = m_vertical ? m_pCommon->m_max - value : value - m_pCommon->m_min;
    m_window.SetPos(static_cast<int>(position));
}

void VTSliderControl::Invalidate(bool erase)
{
    VTControl::Invalidate(erase);
    // A repaint request also moves the thumb, so a value changed elsewhere reaches the window by
    // this path.
    NewDispGadget();
}

void VTSliderControl::SetSelected(int selected)
{
    VTControl::SetSelected(selected);
    // The native window takes the mouse over its area, so in this mode it is hidden while the
    // control is selected: 0 hides it, 5 shows it.
    if (HasWindow() && m_pCallback->GetWJMode())
        m_window.ShowWindow(m_selected ? 0 : 5);
}

void VTSliderControl::MoveWindow(int dx, int dy)
{
    VTControl::MoveWindow(dx, dy);
    if (!HasWindow())
        return;
    CRect rect = PlacedRect();
    rect.OffsetRect(dx, dy);
    m_window.MoveWindow(&rect, TRUE);
}

void VTSliderControl::OnSize()
{
    VTControl::OnSize();
    if (!HasWindow())
        return;
    const CRect rect = PlacedRect();
    // The top left corner stays where it is. The 4 is twice the margin in WindowRect and must
    // change with it.
    m_window.MoveWindow(rect.left, rect.top, m_width - 4, m_height - 4, TRUE);
}

void VTSliderControl::SetWindowPos(int x, int y)
{
    VTControl::SetWindowPos(x, y);
    // WindowRect works from the control's stored place, so the base class has to take the new one
    // first.
    if (HasWindow())
        m_window.MoveWindow(WindowRect(), TRUE);
}

void VTSliderControl::ShowWindow(int show)
{
    VTControl::ShowWindow(show);
    if (HasWindow())
        m_window.ShowWindow(show ? 5 : 0);
}

// The control's own mouse handlers are empty, so a right press on the native window opens text
// entry from here.
void VTSliderControl::ParentNotify(unsigned code, int, int)
{
    const bool control = (static_cast<unsigned short>(GetKeyState(1)) & 0x8000) != 0;
    if (code == WM_RBUTTONDOWN || (code == WM_LBUTTONDOWN && control))
        m_pCallback->CreateTextEditWindow(this, 0, true);
}

// ---- Painting, values and designer ------------------------------------------------------------

void VTSliderControl::Paint(CDC& dc)
{
    if (GetHide())
        return;
    if (m_rounding)
        SetRoundRectClipping(dc, dc, 3, 3);
    m_pCallback->FrameGadget(&dc, this);
    // The rounded clip is meant for the frame alone and is lifted before the selection frame,
    // which keeps its square corners.
    if (m_rounding)
        ClearClipping(dc);
    if (m_selected)
        m_pCallback->DrawActiveFrame(&dc, this);
}

int VTSliderControl::SetText(const char* text)
{
    // The popup offset is taken off the typed number: with an offset of 1, typing 64 sets 63. Null
    // text counts as 0, and the subtraction runs in 64 bits.
    const long long value = static_cast<long long>(std::atoi(text ? text : "0")) - m_popupOffset;
    return SetVal(static_cast<int>(value), false, m_pCommon, 0, true, false, false) ? 1 : 0;
}

void VTSliderControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    // The cast below needs the same class. Another kind of source gives only what the base class
    // and the block carry.
    if (source.m_type != m_type)
        return;
    auto& from = static_cast<VTSliderControl&>(source);
    m_vertical = from.m_vertical;
    m_volumeFill = from.m_volumeFill;
    m_rounding = from.m_rounding;
    m_popupStyle = from.m_popupStyle;
    m_popupId = from.m_popupId;
    m_popupOffset = from.m_popupOffset;
}

void VTSliderControl::CopyCommon(VTCommon& block, int n)
{
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTSliderControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Slider Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Slider Parameters", "Slider specific parameters"));
    rows.Add(new CheckEdit(&m_volumeFill, nullptr, *this, nullptr, "Volume Fill",
                           "Display the slider with filling"));
    rows.Add(new CheckEdit(&m_rounding, RedrawOnEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    AddPopupRows(*this, rows, &m_popupStyle, &m_popupId, &m_popupOffset);
}
