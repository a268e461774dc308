// VTButtonControl: the "BTTN" record, presses and releases with the minimum release time,
// painting and the designer's rows.
#include "controls/VTButtonControl.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "controls/ControlPaint.h"
#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/VTCommon.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "templates/ParmEdit.h"

namespace {

// Draws and operates a push button whose press is a small state machine shared by the mouse
// handlers, the timer and the painter. LButtonDown stamps m_pressTime and LButtonUp compares the
// clock with it: a late enough release ends the press there, an early one leaves m_releasePending
// set for OnTimer to finish. Depending on m_activateMode the macro runs at the press, at the
// release or from the timer. PaintControl reads the same press fields and falls back from pictures
// to a drawn bevel, so it works before MainThreadDiskLoadInit has loaded anything. SaveSize, Save
// and Load have to agree on one byte layout.
const char kButtonTag[4] = {'B', 'T', 'T', 'N'};
// The position in this list is the value of m_activateMode, and the handlers compare it with
// literal numbers, so entries cannot be moved. Modes 3 and 5 activate on the press, 0 and 4 on the
// release, 1 once the pressed look ends; with 2 no mouse action activates.
const char* const kModeNames[] = {"L Mouse Release",   "Graphic Release", "DONT USE",
                                  "L Mouse Down",      "L+R Mouse Release", "L+R Mouse Down"};

// One pair serves every button, so no single button may release them; the destructor gives back
// only the button's own three pictures.
KLFileBitmap* g_sharedDown = nullptr;
KLFileBitmap* g_sharedUp = nullptr;

// Reads a length byte and that many characters, keeping at most size - 1 of them: a longer
// text is cut.
void ReadText(record::Reader& r, char* text, unsigned size)
{
    const unsigned n = std::min(r.Byte(), r.Left());
    char all[256];
    // The whole stored text is read even when only part is kept, so that the reader stands at the
    // next field. A stored caption of 40 characters is read in full and 31 are kept.
    r.Bytes(all, n);
    const unsigned kept = std::min(n, size - 1);
    std::memcpy(text, all, kept);
    text[kept] = 0;
}

}  // namespace

DWORD (*VTButtonControl::Clock)() = GetTickCount;

void DeleteLocalKLFileBitmaps()
{
    // With the pointers null, the next MainThreadDiskLoadInit asks for the pictures again.
    g_sharedDown = nullptr;
    g_sharedUp = nullptr;
}

VTControl* CreateButtonControl(VTCallback& callback) { return new VTButtonControl(callback); }

VTButtonControl::VTButtonControl(VTCallback& callback) : VTControl(callback)
{
    // Copy tests this number before it casts its source to a button, so it must belong to this
    // class alone.
    m_type = 12;
    m_width = 120;
    m_height = 20;
    // The block can be null, which is why m_pCommon is tested before it is used.
    m_pCommon = callback.CreateCommon(this);
    if (m_pCommon) {
        m_pCommon->m_max = 0;
        m_pCommon->m_pluginId = -1;
    }
}

VTButtonControl::~VTButtonControl()
{
    delete m_pCommon;
    ReleasePicture(*m_pCallback, m_pUp);
    ReleasePicture(*m_pCallback, m_pDown);
    ReleasePicture(*m_pCallback, m_pFocus);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTButtonControl::SaveSize()
{
    // Of the 18 bytes, 10 are the button's own: four text length bytes, four for the release time
    // and two single bytes. A field added to Save must be counted here too.
    unsigned size = VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 18;
    size += static_cast<unsigned>(strnlen(m_caption, kCaptionSize - 1));
    for (const char* name : {m_upName, m_downName, m_focusName})
        size += static_cast<unsigned>(strnlen(name, 255));
    return size;
}

void VTButtonControl::FlipThis() { FlipLong(m_minRelease); }

void VTButtonControl::Save(unsigned char* buffer, unsigned size)
{
    // A null or too small buffer is left untouched; in a larger one only the first total bytes are
    // used.
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kButtonTag);
    record::Writer t(buffer + at, total - at);
    t.Text(m_caption);
    for (const char* name : {m_upName, m_downName, m_focusName})
        t.Text(name);
    t.Long(m_minRelease);
    t.Byte(m_activateMode);
    t.Byte(m_designerOnly);
}

void VTButtonControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kButtonTag, r))
        return;
    // Each early return leaves the remaining fields as they were, so a record that stops here
    // still gives its head.
    if (!r.Has(1))
        return;
    ReadText(r, m_caption, kCaptionSize);
    if (!r.Has(1))
        return;
    for (char* name : {m_upName, m_downName, m_focusName})
        ReadText(r, name, 256);
    if (!r.Has(5))
        return;
    // This has to be worked out before the reads below, which use up the bytes it counts. With 6
    // bytes left the last one is the designer flag; with 5 there is none and m_designerOnly keeps
    // its value.
    const bool withFlag = r.Left() > 5;
    m_minRelease = r.Long();
    m_activateMode = static_cast<BYTE>(r.Byte());
    if (withFlag)
        m_designerOnly = static_cast<BYTE>(r.Byte());
}

// ---- Mouse ------------------------------------------------------------------------------------

bool VTButtonControl::Inside(const CPoint& point) const
{
    // The point is relative to the control, and the right and bottom edges are outside: with a
    // width of 120, x may be 0 to 119.
    return point.x >= 0 && point.x < m_width && point.y >= 0 && point.y < m_height;
}

void VTButtonControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    // A press while the pressed look is held is ignored, and so is its release.
    m_ignoredPress = m_releasePending != 0;
    if ((flags & 0x10) || m_releasePending)
        return;
    // A double click or a second button while the press is held must not restart the minimum time,
    // so only the first press is stamped.
    if (!m_pressed)
        m_pressTime = Clock();
    SetSelected(true);
    m_pressed = 1;
    m_inside = Inside(point);
    Invalidate(false);
    if (m_activateMode == 3 || m_activateMode == 5)
        Activate();
}

void VTButtonControl::MouseMove(int, CPoint& point)
{
    const BYTE inside = Inside(point);
    // Only crossing the edge changes the look, so other movement causes no redraw.
    if (inside != m_inside) {
        m_inside = inside;
        Invalidate(false);
    }
}

void VTButtonControl::LButtonUp(int flags, CPoint& point)
{
    VTControl::LButtonUp(flags, point);
    if (m_ignoredPress) {
        m_ignoredPress = 0;
        return;
    }
    // Letting go outside cancels the press: nothing is activated here, and the minimum time is not
    // waited for.
    if (!Inside(point)) {
        m_pressed = m_inside = 0;
        Invalidate(false);
        return;
    }
    m_inside = 1;
    const DWORD now = Clock();
    if (now < m_pressTime + m_minRelease) {
        // The mode is stored plus one so that mode 0 can be told from nothing pending; 2 therefore
        // means mode 1. For a press at 1000 with a minimum of 200, a release at 1100 is pending
        // and OnTimer ends it from 1200 on.
        m_releasePending = m_activateMode + 1u;
        if (m_releasePending == 2)
            return;
    }
    // A late release in mode 1 activates at once, as modes 0 and 4 do: it would never
    // activate otherwise.
    if (m_activateMode == 0 || m_activateMode == 4 || (m_activateMode == 1 && !m_releasePending))
        Activate();
    // Modes 0 and 4 have activated by now, but after an early release the pressed look stays until
    // OnTimer clears it.
    if (m_releasePending)
        return;
    m_pressed = m_inside = 0;
    Invalidate(false);
}

void VTButtonControl::RButtonDown(int flags, CPoint& point)
{
    // In modes 4 and 5 the right button goes through the left button's handlers and shares their
    // state; in the others it does nothing here.
    if (m_activateMode == 4 || m_activateMode == 5)
        LButtonDown(flags, point);
}

void VTButtonControl::RButtonUp(int flags, CPoint& point)
{
    if (m_activateMode == 4 || m_activateMode == 5)
        LButtonUp(flags, point);
}

void VTButtonControl::OnTimer(unsigned long now)
{
    // The time passed in must come from the same clock as Clock, since it is compared with the
    // stamp taken there.
    if (!m_releasePending || static_cast<DWORD>(now) < m_pressTime + m_minRelease)
        return;
    const DWORD pending = m_releasePending;
    m_pressed = m_inside = 0;
    Invalidate(false);
    // The press is fully ended before Activate, so whatever the macro does finds the button at
    // rest.
    m_releasePending = 0;
    if (pending == 2)
        Activate();
}

bool VTButtonControl::SetVal(int, bool)
{
    Activate();
    return true;
}

int VTButtonControl::SetText(const char* text)
{
    // Null clears the caption, and a longer text is cut to 31 characters.
    const size_t n = text ? strnlen(text, kCaptionSize - 1) : 0;
    std::memcpy(m_caption, text ? text : "", n);
    m_caption[n] = 0;
    Invalidate(false);
    return 1;
}

void VTButtonControl::GetString(char* out, int size)
{
    if (!out || size <= 0)
        return;
    const size_t n = std::min<size_t>(std::strlen(m_caption), static_cast<size_t>(size - 1));
    std::memcpy(out, m_caption, n);
    out[n] = 0;
}

// ---- Pictures and painting --------------------------------------------------------------------

void VTButtonControl::MainThreadDiskLoadInit()
{
    LoadPicture(*m_pCallback, m_pUp, m_upName);
    LoadPicture(*m_pCallback, m_pDown, m_downName);
    LoadPicture(*m_pCallback, m_pFocus, m_focusName);
    // The first button to get here loads the shared pictures for all. If a load gives null, the
    // next button tries again.
    if (!g_sharedDown)
        g_sharedDown = m_pCallback->LoadBitmap("VT11/VT11_BTN_D.png");
    if (!g_sharedUp)
        g_sharedUp = m_pCallback->LoadBitmap("VT11/VT11_BTN_U.png");
}

void VTButtonControl::Paint(CDC& dc)
{
    if (GetHide())
        return;
    PaintControl(dc, dc, m_width, m_height);
    m_imageDirty = 0;
}

void VTButtonControl::DrawBevel(CDC& dc, int w, int h, bool down)
{
    const CRect all(0, 0, w, h);
    CBrush face(0xC0C0C0);
    dc.FillRect(&all, &face);
    CPen light(PS_SOLID, 1, down ? 0x000000 : 0xD0D0D0);
    CPen dark(PS_SOLID, 1, down ? 0xD0D0D0 : 0x000000);
    // Each pen follows the outer edge and returns one pixel further in, giving a bevel two pixels
    // thick. Swapping the two colours for down makes the face look sunken.
    CPen* old = dc.SelectObject(&light);
    dc.MoveTo(0, h - 1);
    for (const POINT p : {POINT{0, 0}, POINT{w, 0}, POINT{w - 1, 1}, POINT{1, 1}, POINT{1, h}})
        dc.LineTo(p.x, p.y);
    dc.SelectObject(&dark);
    dc.MoveTo(1, h - 1);
    for (const POINT p : {POINT{w - 1, h - 1}, POINT{w - 1, 1}, POINT{w - 2, 2},
                          POINT{w - 2, h - 2}, POINT{1, h - 2}})
        dc.LineTo(p.x, p.y);
    // The old pen goes back first because the two local pens are destroyed at the end of this
    // method, and GDI must not lose a pen still selected.
    dc.SelectObject(old);
}

void VTButtonControl::DrawCaption(CDC& dc, int w, int h, bool down)
{
    if (!m_caption[0])
        return;
    // Pressed, the box moves one pixel right and down without changing size: 120 by 20 becomes 1,
    // 1, 121, 21.
    tagRECT box = {down ? 1 : 0, down ? 1 : 0, w + (down ? 1 : 0), h + (down ? 1 : 0)};
    dc.SetTextColor(0x000000);
    const int oldMode = dc.SetBkMode(1);
    CFont* font = m_pCallback->GetFont(2);
    CFont* oldFont = dc.SelectObject(font ? font : StockParameterFont());
    dc.DrawText(m_caption, -1, &box, DT_CENTER | DT_VCENTER);
    if (oldFont)
        dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
}

void VTButtonControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    if (m_designerOnly && !m_pCallback->GetWJMode())
        return;
    VTBasics* basics = m_pCallback->GetVTBasics();
    auto stretch = [&](KLFileBitmap* picture) {
        picture->StretchBlt(&dc, 0, 0, w, h, 0, 0, picture->GetWidth(), picture->GetHeight());
    };
    // Only the shared pictures get the caption drawn over them; the button's own pictures are
    // stretched without it.
    auto framed = [&](KLFileBitmap* picture, bool down) {
        if (basics)
            basics->StretchWithFrameSize(dc, picture, w, h, 2);
        DrawCaption(dc, w, h, down);
    };
    const bool down = m_pressed && m_inside;
    if (down && (m_pDown || g_sharedDown)) {
        if (m_pDown)
            stretch(m_pDown);
        else
            framed(g_sharedDown, true);
        return;
    }
    if ((m_pressed || GetSelected()) && m_pFocus) {
        stretch(m_pFocus);
        return;
    }
    // The bevel also serves a press with no down picture, even when an up picture exists, since
    // showing the up picture would hide the press.
    if (down || (!m_pUp && !g_sharedUp)) {
        DrawBevel(dc, w, h, down);
        DrawCaption(dc, w, h, down);
    } else if (m_pUp) {
        stretch(m_pUp);
    } else {
        framed(g_sharedUp, false);
    }
}

// ---- Designer ---------------------------------------------------------------------------------

void VTButtonControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    // A source of another type gives only the general part and the common block; the cast below is
    // valid only for a button.
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTButtonControl&>(source);
    std::memcpy(m_caption, other.m_caption, sizeof m_caption);
    std::memcpy(m_upName, other.m_upName, sizeof m_upName);
    std::memcpy(m_downName, other.m_downName, sizeof m_downName);
    std::memcpy(m_focusName, other.m_focusName, sizeof m_focusName);
    m_designerOnly = other.m_designerOnly;
    // The names must be copied before this, as the pictures are loaded from them.
    ReloadPicture(*m_pCallback, m_pUp, m_upName);
    ReloadPicture(*m_pCallback, m_pDown, m_downName);
    ReloadPicture(*m_pCallback, m_pFocus, m_focusName);
}

void VTButtonControl::CopyCommon(VTCommon& block, int n)
{
    // Copy calls this on the source with the destination's block, so the data goes from this
    // control into block.
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

// N selects the picture: 0 up, 1 down, 2 focus. It is a template argument because a row's handler
// is a plain function pointer that cannot carry an index.
template <int N>
void VTButtonControl::OnPicture(ParmEdit& row)
{
    auto* b = static_cast<VTButtonControl*>(row.m_pControl);
    KLFileBitmap** pictures[3] = {&b->m_pUp, &b->m_pDown, &b->m_pFocus};
    const char* names[3] = {b->m_upName, b->m_downName, b->m_focusName};
    ReloadPicture(*b->m_pCallback, *pictures[N], names[N]);
    b->Invalidate(false);
}

void VTButtonControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Button Control"))
        return;
    auto redraw = [](ParmEdit& row) { row.m_pControl->Invalidate(false); };
    // The row edits m_caption in place, so its limit leaves room for the terminator.
    rows.Add(new TextEdit(m_caption, *this, nullptr, "Text", "Enter the text for the button",
                          redraw, kCaptionSize - 1));
    const struct {
        char* name;
        const char* label;
        const char* help;
        void (*handler)(ParmEdit&);
    } pictures[] = {
        {m_upName, "Std Button", "Enter the file name of the standard button", OnPicture<0>},
        {m_downName, "Down Button", "Enter the file name of the Down button", OnPicture<1>},
        {m_focusName, "Focus Button", "Enter the file name of the Focus button", OnPicture<2>},
    };
    for (const auto& p : pictures)
        rows.Add(new TextEdit(p.name, *this, nullptr, p.label, p.help, p.handler, 0));
    rows.Add(new ULongEdit(&m_minRelease, 0, INT_MAX, *this, nullptr, "Min Release Time",
                           "Enter minimum release time for the button", nullptr));
    rows.Add(new UByteListEdit(&m_activateMode, ListNames(kModeNames), 0, *this, nullptr,
                               "Activate on", "Select when the Activate macro is called",
                               nullptr));
    rows.Add(new CheckEdit(&m_designerOnly, nullptr, *this, nullptr, "WJ Display only",
                           "Only display the control when in WJ mode"));
}
