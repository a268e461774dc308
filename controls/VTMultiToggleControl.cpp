// VTMultiToggleControl: the "MTOG" record, presses, hovering on the control timer, the picture
// of each state and the designer's rows.
#include "controls/VTMultiToggleControl.h"

#include <algorithm>
#include <cstring>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/VTCommon.h"
#include "core/KLFileBitmap.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "templates/ParmEdit.h"

namespace {

// Switches a parameter between its minimum and maximum and shows a picture for the resulting
// state. GetDisplayState derives the state from the value, m_pressed, m_hovering and the VVar;
// PaintControl draws it and remembers it in m_displayedState. The timer compares the two and
// repaints only on a difference. The mouse methods set the press and hover flags and call Toggle
// on the press or the release, depending on m_clickOnDown. Picture names and loaded pictures are
// parallel arrays indexed by state, so LoadAllBitmaps has to run after the names change.
const char kMultiToggleTag[4] = {'M', 'T', 'O', 'G'};
// The designer lists the pictures by look, not by state number.
struct MultiTogglePictureRow {
    const char* label;
    // Index into m_names and m_pPictures, not the position of the row.
    int state;
};
// An alternate state is its plain state plus six: Up is 2 and Alt Up is 8. The numbers are also
// the order in which names are stored in the record, so changing them would mix up the pictures of
// saved templates.
constexpr MultiTogglePictureRow kMultiTogglePictureRows[kMultiToggleStates] = {
    {"Up", 2},          {"Up Hover", 0},       {"Up Pressed", 4},
    {"Down", 3},        {"Down Hover", 1},     {"Down Pressed", 5},
    {"Alt Up", 8},      {"Alt Up Hover", 6},   {"Alt Up Pressed", 10},
    {"Alt Down", 9},    {"Alt Down Hover", 7}, {"Alt Down Pressed", 11},
};

void CopyToggleText(char* out, int size, const char* text)
{
    // The size test must come first: with size 0, size - 1 would turn into a huge unsigned length
    // in the next step.
    if (!out || size <= 0)
        return;
    // Longer text is cut to leave room for the final zero: with size 4, "Down" becomes "Dow".
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

VTControl* CreateMultiToggleControl(VTCallback& callback)
{
    return new VTMultiToggleControl(callback);
}

VTMultiToggleControl::VTMultiToggleControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 27;
    m_pCommon = callback.CreateCommon(this);
}

VTMultiToggleControl::~VTMultiToggleControl()
{
    delete m_pCommon;
    // Pictures are given back through the callback, which therefore has to outlive the control.
    for (KLFileBitmap*& picture : m_pPictures)
        ReleasePicture(*m_pCallback, picture);
}

void VTMultiToggleControl::LoadAllBitmaps()
{
    // Goes through every slot, so that a changed or emptied name takes effect along with the
    // others.
    for (int i = 0; i < kMultiToggleStates; ++i)
        ReloadPicture(*m_pCallback, m_pPictures[i], m_names[i]);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTMultiToggleControl::SaveSize()
{
    // The 4 is the word of m_vvar plus the two flag bytes. The texts are measured as they are now,
    // so the size changes with the names.
    return QuickSaveSize(m_pCommon, record::TextsSize(m_names) + record::TextSize(m_upText) +
                                        record::TextSize(m_downText) + 4);
}

// m_vvar is the only number of this class in the record that is wider than a byte.
void VTMultiToggleControl::FlipThis() { FlipWord(m_vvar); }

void VTMultiToggleControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kMultiToggleTag);
    record::Writer t(buffer + at, total - at);
    for (const char* name : m_names)
        t.Text(name);
    t.Word(m_vvar);
    t.Text(m_upText);
    t.Text(m_downText);
    t.Byte(m_clickOnDown);
    t.Byte(m_noMouseOver);
}

void VTMultiToggleControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kMultiToggleTag, r))
        return;
    // Only the names are read here; the pictures themselves come from LoadAllBitmaps.
    for (char* name : m_names)
        r.Text(name);
    m_vvar = static_cast<WORD>(r.Word(m_vvar));
    r.Text(m_upText);
    r.Text(m_downText);
    // Older records end before the two flags.
    m_clickOnDown = static_cast<BYTE>(r.Byte(m_clickOnDown));
    m_noMouseOver = static_cast<BYTE>(r.Byte(m_noMouseOver));
}

// ---- Values -----------------------------------------------------------------------------------

void VTMultiToggleControl::Toggle()
{
    if (!m_pCommon)
        return;
    // Only the exact minimum counts as up. A value in between is treated as down and goes to the
    // minimum: with a range of 0 to 127, 64 becomes 0 and the next toggle gives 127.
    const bool up = m_pCallback->GetData(m_pCommon) == m_pCommon->m_min;
    SetVal(up ? m_pCommon->m_max : m_pCommon->m_min, false, m_pCommon, 0, true, false, false);
}

void VTMultiToggleControl::GetStringForValue(char* out, int size, int value)
{
    if (!m_pCommon)
        CopyToggleText(out, size, "##error##");
    else
        CopyToggleText(out, size, value == m_pCommon->m_min ? m_upText : m_downText);
}

void VTMultiToggleControl::GetString(char* out, int size)
{
    // The 0 is just a filler, since without a binding GetStringForValue writes its error text and
    // ignores the value.
    GetStringForValue(out, size, m_pCommon ? m_pCallback->GetData(m_pCommon) : 0);
}

int VTMultiToggleControl::SetText(char* text)
{
    if (!m_pCommon || !text)
        return 0;
    // The text must match exactly, including case. If both states have the same text, the up state
    // wins. Other text changes nothing and returns 0.
    if (std::strcmp(text, m_upText) == 0)
        SetVal(m_pCommon->m_min, false, m_pCommon, 0, true, false, false);
    else if (std::strcmp(text, m_downText) == 0)
        SetVal(m_pCommon->m_max, false, m_pCommon, 0, true, false, false);
    else
        return 0;
    return 1;
}

int VTMultiToggleControl::GetDisplayState()
{
    // Without a binding the control shows as up.
    const bool up = !m_pCommon || m_pCallback->GetData(m_pCommon) == m_pCommon->m_min;
    const bool tracking = !m_noMouseOver;
    int state = up ? kUp : kDown;
    // With tracking on, a press shows only while the pointer is over the control. Dragging off
    // while pressed satisfies neither branch, so the plain up or down picture returns and shows
    // that a release there will not toggle.
    if (m_pressed && (!tracking || m_hovering)) {
        // A state without a loaded picture of its own falls back to plain up or down, so designers
        // may leave the pressed and hover pictures out.
        if (m_pPictures[up ? kUpPressed : kDownPressed])
            state = up ? kUpPressed : kDownPressed;
    } else if (!m_pressed && (!tracking || m_hovering)) {
        if (m_pPictures[up ? kUpHover : kDownHover])
            state = up ? kUpHover : kDownHover;
    }
    // VVar 0 means that no alternate set is used. The alternates are in the same order as the
    // plain states, so one addition keeps up or down, hover and pressed.
    if (m_vvar != 0 && m_pCallback->GetVVar(m_vvar) != 0)
        state += kAltStates;
    return state;
}

// ---- Mouse and timer --------------------------------------------------------------------------

bool VTMultiToggleControl::PointerOver()
{
    int x = 0;
    int y = 0;
    m_pCallback->GetLocalMousePos(&x, &y);
    // The right and lower edges are outside: left 10 and width 40 cover x from 10 to 49, so
    // controls side by side do not both claim a pixel.
    return x >= m_left && x < m_left + m_width && y >= m_top && y < m_top + m_height;
}

void VTMultiToggleControl::OnTimer(unsigned long)
{
    if (m_noMouseOver || GetHide())
        return;
    m_hovering = PointerOver() ? 1 : 0;
    // Compares with what was last painted, so a pointer resting on the control causes no repaints.
    if (GetDisplayState() != m_displayedState)
        Invalidate(false);
}

bool VTMultiToggleControl::WantsTicks()
{
    if (m_noMouseOver || GetHide())
        return false;
    // A VVar keeps the ticks coming, because a change in it is noticed only when GetDisplayState
    // runs. Otherwise a tick is wanted when the painted state is out of date or the pointer has
    // crossed the edge since m_hovering was set.
    return m_vvar != 0 || GetDisplayState() != m_displayedState || (m_hovering != 0) != PointerOver();
}

void VTMultiToggleControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    // With this flag only the base handling takes place: no press is recorded and no value
    // changes.
    if (flags & 0x10)
        return;
    m_pressed = 1;
    // The press says where the pointer is now, as the next tick would: a click that comes
    // before the tick after the pointer arrived counts (it did nothing).
    if (!m_noMouseOver)
        m_hovering = PointerOver() ? 1 : 0;
    Invalidate(false);
    if (m_pCallback->GetWJMode()) {
        SetSelected(1);
        // With the top bit of the flags set, the control is selected but does not become the
        // current gadget.
        if (!(static_cast<unsigned>(flags) & 0x80000000u) &&
            m_pCallback->GetCurrentGadget() != this) {
            m_pCallback->SetCurrentGadget(this);
            Invalidate(false);
        }
    }
    // LButtonUp tests the same flag the other way round, so a click toggles once, either here or
    // there.
    if (m_clickOnDown)
        Toggle();
}

void VTMultiToggleControl::LButtonUp(int flags, CPoint& point)
{
    m_pressed = 0;
    // The release is over the control when the pointer is there now (the last tick may be
    // older than the pointer's last move).
    if (!m_noMouseOver)
        m_hovering = PointerOver() ? 1 : 0;
    // Asked for even when hover tracking is off, so moving away before the release cancels the
    // click in both modes.
    const bool over = PointerOver();
    if (over && !m_clickOnDown)
        Toggle();
    // The release's send goes last: a value toggled by this release is sent by it.
    VTControl::LButtonUp(flags, point);
    Invalidate(false);
}

// ---- Painting ---------------------------------------------------------------------------------

void VTMultiToggleControl::Paint(CDC& dc)
{
    if (GetHide())
        return;
    // Drawn first, so that the active frame lies on top of the picture.
    PaintControl(dc, dc, m_width, m_height);
    if (m_pCallback->GetWJMode() || m_selected)
        m_pCallback->DrawActiveFrame(&dc, this);
}

void VTMultiToggleControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    // Stored even if the state has no picture. Otherwise OnTimer would see a difference on every
    // tick and keep asking for a repaint.
    m_displayedState = GetDisplayState();
    KLFileBitmap* picture = m_pPictures[m_displayedState];
    if (picture)
        picture->StretchBlt(&dc, 0, 0, w, h, 0, 0, picture->GetWidth(), picture->GetHeight());
}

// ---- Designer ---------------------------------------------------------------------------------

void VTMultiToggleControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // Comes before the type test, so the binding is handled for a source of any kind.
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTMultiToggleControl&>(source);
    std::memcpy(m_names, other.m_names, sizeof m_names);
    m_vvar = other.m_vvar;
    std::memcpy(m_upText, other.m_upText, sizeof m_upText);
    std::memcpy(m_downText, other.m_downText, sizeof m_downText);
    // Loads this control's own pictures from the copied names. Copying the pointers instead would
    // have both destructors release the same pictures.
    LoadAllBitmaps();
}

void VTMultiToggleControl::CopyCommon(VTCommon& block, int n)
{
    // Index 0 is the only binding there is.
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTMultiToggleControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Multi Toggle Control"))
        return;
    // Shared by the twelve picture rows. It reloads the whole set, so it need not know which name
    // was edited, and then repaints. The cast holds because these rows are created with this
    // control.
    auto reload = [](ParmEdit& row) {
        auto* toggle = static_cast<VTMultiToggleControl*>(row.m_pControl);
        toggle->LoadAllBitmaps();
        toggle->Invalidate(false);
    };
    rows.Add(new HeaderEdit(*this, nullptr, "Multi Toggle Parameters",
                            "Multi Toggle specific parameters"));
    // The table sets the order on screen, while row.state picks the name to edit, so rows can be
    // rearranged without touching the record.
    for (const MultiTogglePictureRow& row : kMultiTogglePictureRows)
        rows.Add(new TextEdit(m_names[row.state], *this, nullptr, row.label,
                              "Enter the text for the button", reload, 0));
    // 0 leaves the alternate pictures unused.
    rows.Add(new UWordEdit(&m_vvar, 0, 2047, *this, nullptr, "VVar",
                           "The VVar that is set to select alternate bitmaps", nullptr));
    rows.Add(new TextEdit(m_upText, *this, nullptr, "Up State Text",
                          "Enter the text for the button", nullptr, 0));
    rows.Add(new TextEdit(m_downText, *this, nullptr, "Down State Text",
                          "Enter the text for the button", nullptr, 0));
    rows.Add(new CheckEdit(&m_clickOnDown, nullptr, *this, nullptr, "Click on Down",
                           "Click happens on Down instead of up (default)"));
    rows.Add(new CheckEdit(&m_noMouseOver, nullptr, *this, nullptr, "No Mouse Over",
                           "Don't track Mouse Over events - requires much less processing"));
}
