// VTArrayControl: the "ARRY" record, rows, elements through the element variable, drawing with
// the mouse, shapes, stepping and painting.
#include "controls/VTArrayControl.h"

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
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Menu.h"
#include "hostshim/Wnd.h"
#include "templates/ParmEdit.h"
#include "templates/VTSkin.h"

// Edits and draws a table of values that all go through one common block: a method first puts an
// element's index into the chosen V variable, then reads or writes through that block. That
// variable is shared state which reading, writing and painting all leave changed, so the order of
// calls matters. A mouse drag turns a position into an element and a value, using the same
// GetHeight and GetBase as painting, so that a click and its drawn mark agree. Loading a record
// brings in picture names, and the pictures themselves are fetched in a separate step. Designer
// rows, Copy and the property clipboard work on the same members as the record.
const char* const kArrayStyleNames[kArrayStyleCount] = {
    "Line",       "Bar",           "Bitmap (Moving)", "Bitmap (LED)",
    "Gradient",   "Connected Line (Waveform)", "Sized Line", "Bitmap (Move Segment)",
    "Bitmap Line", "Toggle",       "Connected Line Off", "Connected Line Up",
    "Connected Line Dn", "Connected Line Up/Dn"};

namespace {

const char kTag[4] = {'A', 'R', 'R', 'Y'};
// The position in this list is the value kept in m_backgroundType and written to the record, so
// the order must not change. PaintControl draws nothing for the third choice.
const char* const kBackgroundNames[] = {"Bitmap", "Solid Color", "Background"};
// Same order as the cases of InitShape, since the popup menu numbers its items by position here.
const char* const kShapeNames[] = {"Ramp Up", "Ramp Down", "Ramp Up/Down", "Ramp Down/Up",
                                   "Min",     "Max",       "First to Last"};
// Pen numbers that replace the control's own third and first pens when a skin style from 1 to 15
// is active. Both tables are indexed by style - 1, so style 3 reads entry 2, which is 13 in each.
constexpr int kStyleCPen[15] = {3, 2, 13, 4, 5, 3, 14, 3, 3, 2, 13, 3, 3, 13, 3};
constexpr int kStyleAPen[15] = {11, 10, 13, 12, 11, 11, 8, 11, 11, 10, 3, 11, 11, 10, 11};

// The element index a drag last wrote; one stroke runs at a time.
int LastX = 0;

constexpr auto OnEdit = RedrawOnEdit;
// The cast holds because BuildParmEditList hands this callback and the next one only to rows it
// creates with an array control as their owner.
void OnBackground(ParmEdit& row) { static_cast<VTArrayControl*>(row.m_pControl)->ReloadBackground(); }
void OnElements(ParmEdit& row) { static_cast<VTArrayControl*>(row.m_pControl)->ReloadElements(); }

// A by-value snapshot of one control's settings, so the control it came from may change or go away
// before the paste. The three names are background, element and edited element, in that order.
struct Properties {
    DWORD elementCount;
    BYTE pixelsPerElement, backgroundType, displayStyle, transparent, rounding, usePopup,
        elementWidth, elementVariable;
    DWORD transparentColor;
    int centerValue;
    char names[3][256];
    BYTE offGridMin, offGridMax;
    char outOfRange[256];
    int offsetCorrection;
};
// One clipboard for all array controls. It holds nothing usable until g_propertiesSet is true,
// which PasteProperties tests.
Properties g_properties;
bool g_propertiesSet = false;

void Fill(CDC& dc, CRect r, DWORD colour)
{
    // FillRect needs left below right and top below bottom, so a flipped rectangle is put in order
    // first. The right and bottom edges are not painted.
    r.NormalizeRect();
    CBrush brush(colour);
    dc.FillRect(&r, &brush);
}

}  // namespace

VTControl* CreateArrayControl(VTCallback& callback) { return new VTArrayControl(callback); }

VTArrayControl::VTArrayControl(VTCallback& callback) : VTControl(callback)
{
    // Copy compares this number before it casts another control to VTArrayControl.
    m_type = 14;
    m_width = 80;
    m_height = 100;
    // The block may come back null, hence the tests for m_pCommon before elements are read or
    // painted.
    m_pCommon = callback.CreateCommon(this);
    if (m_pCommon)
        m_pCommon->m_pluginId = -1;
}

VTArrayControl::~VTArrayControl()
{
    // The control owns its common block, while the pictures go back through the callback they were
    // obtained with.
    delete m_pCommon;
    ReleasePicture(*m_pCallback, m_pBackground);
    ReleasePicture(*m_pCallback, m_pElement);
    ReleasePicture(*m_pCallback, m_pEdited);
}

bool VTArrayControl::usesBitmaps() const
{
    // Styles 2, 3, 7, 8 and 9 draw from pictures. Saving, loading and fetching pictures all ask
    // this one question, so a new picture style must be added here to have its names stored.
    return m_displayStyle == 2 || m_displayStyle == 3 || (m_displayStyle >= 7 && m_displayStyle <= 9);
}

void VTArrayControl::ReloadBackground()
{
    // The last argument says whether the current background type needs a picture at all, so a name
    // can stay set while another type is in use.
    ReloadPicture(*m_pCallback, m_pBackground, m_backgroundName, m_backgroundType == 0);
    Invalidate(false);
}

void VTArrayControl::ReloadElements()
{
    // Both pictures depend on the display style as well as on their names, so this must also run
    // when the style changes.
    ReloadPicture(*m_pCallback, m_pElement, m_elementName, usesBitmaps());
    ReloadPicture(*m_pCallback, m_pEdited, m_editedName, usesBitmaps());
    Invalidate(false);
}

void VTArrayControl::MainThreadDiskLoadInit()
{
    // Load reads just the names, so the pictures are fetched here, under the same conditions as in
    // the two reload methods but without asking for a repaint.
    LoadPicture(*m_pCallback, m_pBackground, m_backgroundName, m_backgroundType == 0);
    LoadPicture(*m_pCallback, m_pElement, m_elementName, usesBitmaps());
    LoadPicture(*m_pCallback, m_pEdited, m_editedName, usesBitmaps());
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTArrayControl::SaveSize()
{
    // Must agree byte for byte with Save, which uses the result as the record's length. The 24
    // includes 16 bytes for the element count, the center value and the eight single-byte
    // settings.
    unsigned size = VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 24;
    if (m_transparent)
        size += 4;
    if (m_backgroundType == 0)
        size += 1 + static_cast<unsigned>(strnlen(m_backgroundName, 255));
    if (usesBitmaps())
        size += 2 + static_cast<unsigned>(strnlen(m_elementName, 255) + strnlen(m_editedName, 255));
    // The 9 is a word, a long, two bytes and the one extra byte of the last text: 2 + 4 + 2 + 1.
    return size + static_cast<unsigned>(strnlen(m_outOfRange, 255)) + 9;
}

void VTArrayControl::Save(unsigned char* buffer, unsigned size)
{
    // A buffer that is too small is left untouched, so no partial record is written.
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kTag);
    record::Writer t(buffer + at, total - at);
    t.Long(m_elementCount);
    t.Long(static_cast<unsigned>(m_centerValue));
    // The flags go before the optional parts because Load needs them to know which of those parts
    // follow. Changing the order here means changing it in Load too.
    for (BYTE b : {m_pixelsPerElement, m_backgroundType, m_displayStyle, m_transparent, m_rounding,
                   m_usePopup, m_elementWidth, m_elementVariable})
        t.Byte(b);
    if (m_transparent)
        t.Long(m_transparentColor);
    if (m_backgroundType == 0)
        t.Text(m_backgroundName);
    if (usesBitmaps()) {
        t.Text(m_elementName);
        t.Text(m_editedName);
    }
    t.Word(m_selectedPosId);
    t.Long(static_cast<unsigned>(m_offsetCorrection));
    t.Byte(m_offGridMin);
    t.Byte(m_offGridMax);
    t.Text(m_outOfRange);
}

void VTArrayControl::Load(unsigned char* buffer, unsigned size)
{
    // Every length is bounded by the record's own and by the bytes given.
    record::Reader r(nullptr, 0);
    // On success the reader covers the record body. On failure the array's own fields keep their
    // values.
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kTag, r))
        return;
    // A count outside the row's bounds is kept within them.
    m_elementCount = std::clamp<DWORD>(r.Long(m_elementCount), 1, 32767);
    m_centerValue = static_cast<int>(r.Long(static_cast<unsigned>(m_centerValue)));
    // Each field passes its present value as the fallback. The transparent flag, background type
    // and display style read here then decide which of the optional parts below are expected.
    for (BYTE* b : {&m_pixelsPerElement, &m_backgroundType, &m_displayStyle, &m_transparent,
                    &m_rounding, &m_usePopup, &m_elementWidth, &m_elementVariable})
        *b = static_cast<BYTE>(r.Byte(*b));
    // The pitch is a divisor when positions are turned into elements, so a stored 0 becomes 1.
    m_pixelsPerElement = std::max<BYTE>(m_pixelsPerElement, 1);
    if (m_transparent)
        m_transparentColor = r.Long(m_transparentColor);
    if (m_backgroundType == 0 && r.Has(1))
        r.Text(m_backgroundName);
    if (usesBitmaps()) {
        if (r.Has(1))
            r.Text(m_elementName);
        if (r.Has(1))
            r.Text(m_editedName);
    }
    // From here on a record may end early. Each group is read only if its bytes are there, and the
    // fields after the first gap keep the values they had.
    if (!r.Has(2))
        return;
    m_selectedPosId = static_cast<WORD>(r.Word());
    if (!r.Has(4))
        return;
    m_offsetCorrection = static_cast<int>(r.Long());
    if (!r.Has(2))
        return;
    m_offGridMin = static_cast<BYTE>(r.Byte());
    m_offGridMax = static_cast<BYTE>(r.Byte());
    if (r.Has(1))
        r.Text(m_outOfRange);
}

// ---- Elements ---------------------------------------------------------------------------------

int VTArrayControl::ElementValue(int i)
{
    // The variable must be set before GetData, because the common block has no index of its own.
    // It stays at i afterwards, and callers such as DeltaVal and the paint code rely on that to
    // reach the same element again.
    m_pCallback->SetVVar(m_elementVariable, i);
    return m_pCommon ? m_pCallback->GetData(m_pCommon) : 0;
}

void VTArrayControl::SetElement(int i, int value)
{
    // Selects the element first, as in ElementValue, and leaves it selected for whatever the
    // caller does next.
    m_pCallback->SetVVar(m_elementVariable, i);
    SetVal(value, false, nullptr, 0, true, false, false);
}

int VTArrayControl::DrawnCount()
{
    const int fw = m_pCallback->GetFrameWidth(this);
    const int pitch = std::max<int>(m_pixelsPerElement, 1);
    // Rounds up, so an element that fits only in part still counts. With a width of 80, a frame of
    // 2 and a pitch of 10 this is (76 + 9) / 10 = 8, the eighth being cut off. A control narrower
    // than its frames gives 0.
    const int fit = (m_width - 2 * fw + pitch - 1) / pitch;
    return std::max(0, std::min(static_cast<int>(m_elementCount), fit));
}

// A scale of one or two values has no room for left-out values: the flags that would need
// more are ignored there.
int VTArrayControl::GetHeight(int frameWidth, int range)
{
    // Gives the height of the whole scale, which is larger than the visible part when the minimum
    // or maximum is left off the grid. With 100 visible pixels, a range of 12 and both flags set,
    // it is 100 + 2 * (100 / 10) = 120, so the two hidden values take 10 pixels each.
    const int h0 = m_height - 2 * frameWidth;
    if (m_offGridMin && m_offGridMax)
        return range > 2 ? h0 + 2 * (h0 / (range - 2)) : h0;
    if (m_offGridMin || m_offGridMax)
        return range > 1 ? h0 + h0 / (range - 1) : h0;
    return h0;
}

int VTArrayControl::GetBase(int frameWidth, int range)
{
    // Gives the bottom of that scale, measured from the top frame edge. In the same example it is
    // 110, so the lowest value falls 10 pixels below the visible area and the highest 10 above it.
    // Leaving out just the maximum keeps the base at the bottom, as the extra height then lies
    // above.
    const int h0 = m_height - 2 * frameWidth;
    if (m_offGridMin && m_offGridMax)
        return range > 2 ? h0 + h0 / (range - 2) : h0;
    if (m_offGridMin)
        return range > 1 ? h0 + h0 / (range - 1) : h0;
    return h0;
}

bool VTArrayControl::isEdited()
{
    if (!m_pCommon)
        return false;
    for (int i = 0; i < static_cast<int>(m_elementCount); ++i) {
        // Both reads below depend on this index. The loop stops at the first difference, so the
        // variable ends at that element, or at the last one if nothing differs.
        m_pCallback->SetVVar(m_elementVariable, i);
        if (m_pCallback->GetData(m_pCommon) != m_pCallback->GetDataBackup(m_pCommon))
            return true;
    }
    return false;
}

void VTArrayControl::OnActivate()
{
    // Activation from outside starts at element 0. MouseMove calls the base method directly
    // instead, so that the element being drawn stays selected.
    m_pCallback->SetVVar(m_elementVariable, 0);
    VTControl::OnActivate();
}

bool VTArrayControl::DeltaVal(int step, VTCommon* block)
{
    // Toggles hold one of two states, so stepping is refused for them.
    if (!m_pCommon || m_displayStyle == 9)
        return false;
    for (int i = 0; i < static_cast<int>(m_elementCount); ++i) {
        // Elements at 0 are left alone. For the others this read has already selected the element
        // that the base method then steps.
        if (ElementValue(i) == 0)
            continue;
        // Stops at the first refusal, and elements stepped before it keep their new values.
        if (!VTControl::DeltaVal(step, block))
            return false;
    }
    return true;
}

// Even counts of 4 and more follow the shapes as drawn on the panel: the peak (or trough) is
// written twice. Odd counts mirror the pairs around the middle element, which takes the peak;
// with fewer than three elements there is no room for a peak and every element takes the start.
void VTArrayControl::InitShape(int shape)
{
    if (!m_pCommon)
        return;
    const int n = static_cast<int>(m_elementCount);
    const float min = static_cast<float>(m_pCommon->m_min);
    const float max = static_cast<float>(m_pCommon->m_max);
    switch (shape) {
    case 0:
    case 1:
        // The step divides by n - 1, so a single element has no ramp and is left as it is.
        if (n < 2)
            return;
        for (int i = 0; i < n; ++i) {
            const float step = i * ((max - min) / (n - 1));
            // With five elements from 0 to 100 the step is 0, 25, 50, 75, 100, and the falling
            // ramp subtracts it from the maximum. The cast drops the fraction.
            SetElement(i, static_cast<int>(shape == 0 ? step + min : max - step));
        }
        return;
    case 2:
    case 3: {
        const float start = shape == 2 ? min : max;
        const float end = shape == 2 ? max : min;
        if (n < 3) {
            for (int i = 0; i < n; ++i)
                SetElement(i, static_cast<int>(start));
            return;
        }
        // n is at least 4 here, so h - 1 is never 0. Eight elements from 0 to 90 have h = 4 and a
        // step of 30: the first loop writes 0, 30, 60, 90 and leaves p at 90, and the second walks
        // back from there with 90, 60, 30, 0.
        if (n % 2 == 0) {
            const int h = n / 2;
            const float step = (end - start) / (h - 1);
            float p = start;
            for (int i = 0; i < h; ++i) {
                p = i * step + start;
                SetElement(i, static_cast<int>(p));
            }
            for (int j = 0; j < h; ++j)
                SetElement(h + j, static_cast<int>(p - j * step));
            return;
        }
        const int h = n / 2 + 1;  // the middle element included
        const float step = (end - start) / (h - 1);
        // Writes from both ends towards the middle. Five elements from 0 to 100 have h = 3 and a
        // step of 50, giving 0, 50, 100, 50, 0. In the last pass both calls write the same middle
        // element.
        for (int i = 0; i < h; ++i) {
            const int value = static_cast<int>(i * step + start);
            SetElement(i, value);
            SetElement(n - 1 - i, value);
        }
        return;
    }
    case 4:
    case 5:
        for (int i = 0; i < n; ++i)
            SetElement(i, shape == 4 ? m_pCommon->m_min : m_pCommon->m_max);
        return;
    case 6: {
        if (n < 2)
            return;
        // Both ends are read before the loop starts, because it writes them as well. A first value
        // of 10 and a last of 30 over five elements give 10, 15, 20, 25, 30.
        const float f = static_cast<float>(ElementValue(0));
        const float l = static_cast<float>(ElementValue(n - 1));
        for (int i = 0; i < n; ++i)
            SetElement(i, static_cast<int>(i * ((l - f) / (n - 1)) + f));
        return;
    }
    default:
        return;
    }
}

// ---- Mouse ------------------------------------------------------------------------------------

void VTArrayControl::LButtonDown(int flags, CPoint& point)
{
    m_buttonDown = 1;
    // Taken before the base handler runs, so that the test below sees which control was current
    // before this click.
    const VTControl* before = m_pCallback->GetCurrentGadget();
    VTControl::LButtonDown(flags, point);
    const int fw = m_pCallback->GetFrameWidth(this);
    // Starts the stroke at the element under the mouse, so the first MouseMove does not fill in
    // from where an earlier stroke ended.
    LastX = std::clamp((static_cast<int>(point.x) - fw) / std::max<int>(m_pixelsPerElement, 1), 0,
                       static_cast<int>(m_elementCount) - 1);
    // A click that finds another control current writes no element from here.
    if (before != this)
        return;
    // Forgets the last toggled element, so that pressing the same one again flips it again.
    if (m_displayStyle == 9)
        m_lastIndex = -1;
    MouseMove(flags, point);
}

void VTArrayControl::LButtonDblClk(int flags, CPoint& point)
{
    VTControl::LButtonDblClk(flags, point);
    // The second press of a quick pair arrives as a double click, so it is passed on as a press.
    // Otherwise fast clicking would lose every other toggle.
    if (m_displayStyle == 9)
        LButtonDown(flags, point);
}

void VTArrayControl::LButtonUp(int flags, CPoint& point)
{
    // MouseMove tests this for the toggle style, where moving with the button up must not flip
    // anything.
    m_buttonDown = 0;
    VTControl::LButtonUp(flags, point);
}

void VTArrayControl::MouseMove(int flags, CPoint& point)
{
    if (!m_pCommon)
        return;
    CPoint at = point;
    // While this bit is set the column stays at that of the last call without it, and the vertical
    // position still follows the mouse.
    if (flags & 0x01)
        at.x = m_lastPoint.x;
    else
        m_lastPoint = point;
    at.x = std::min<int>(at.x, m_width - 1);
    const int fw = m_pCallback->GetFrameWidth(this);
    int k = std::clamp((static_cast<int>(at.x) - fw) / std::max<int>(m_pixelsPerElement, 1), 0,
                       static_cast<int>(m_elementCount) - 1);
    // Also limits the index to the elements that are drawn, so hidden ones cannot be reached by
    // this position. The outer max gives 0 when none are drawn.
    k = std::max(0, std::min(k, DrawnCount() - 1));
    if (m_displayStyle == 9) {
        // Small movements inside one element must not flip it back and forth. It flips again only
        // after the mouse has been on another element or the button has been pressed anew.
        if (!m_buttonDown || k == m_lastIndex)
            return;
        const int low = GetLowVal(m_pCommon);
        const int high = GetHighVal(m_pCommon);
        // Anything other than the high value goes high. On a scale from 0 to 127, 64 becomes 127
        // and 127 becomes 0.
        SetElement(k, ElementValue(k) == high ? low : high);
        VTControl::OnActivate();
        m_lastIndex = k;
        return;
    }
    const long long range = RangeSpan(m_pCommon);
    // Same base and height as the painting uses, in long long so that the product below does not
    // overflow for wide ranges.
    const long long y0 = GetBase(fw, static_cast<int>(range)) + fw;
    const long long scale = std::max(GetHeight(fw, static_cast<int>(range)), 1);
    // The distance above the base, turned into a value. With a base and scale of 100, a range of
    // 128 and a low value of 0, a click at 50 gives 50 * 128 / 100 = 64.
    const long long value = (y0 - at.y) * range / scale + GetLowVal(m_pCommon);
    const int v = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    // A fast drag can jump over elements between two calls, so everything from the last one to the
    // present one gets the value. Going from 3 to 6 writes 3, 4, 5 and 6. The end test follows the
    // write, so staying on one element writes it once.
    const int direction = k >= LastX ? 1 : -1;
    for (int i = LastX;; i += direction) {
        SetElement(i, v);
        if (i == k)
            break;
    }
    LastX = k;
    // Activates when the stroke reaches a different element, not for each vertical move. The loop
    // ended on k, so the variable still points at it.
    if (k != m_lastIndex) {
        VTControl::OnActivate();
        m_lastIndex = k;
    }
}

void VTArrayControl::RButtonDown(int flags, CPoint& point)
{
    VTControl::RButtonDown(flags, point);
    CMenu menu;
    menu.CreatePopupMenu();
    // Item numbers are 16000 plus the shape's index, so 16002 stands for case 2 of InitShape.
    for (int i = 0; i < 7; ++i)
        menu.AppendMenu(MF_STRING, 16000 + static_cast<UINT>(i), kShapeNames[i]);
    CWnd* window = reinterpret_cast<CWnd*>(m_pCallback->GetWnd());
    // The point is relative to the control. Adding the control's position and taking off the
    // scroll offset gives window coordinates, which ClientToScreen turns into the screen
    // coordinates TrackPopupMenu expects.
    POINT screen = {m_left + point.x - m_pCallback->GetScrollX(),
                    m_top + point.y - m_pCallback->GetScrollY()};
    if (window)
        window->ClientToScreen(&screen);
    menu.TrackPopupMenu(0, screen.x, screen.y, window);
    // An empty message posted after the menu closes, the usual Windows step to make the owner
    // window's message loop turn over once.
    if (window)
        window->PostMessage(0, 0, 0);
    menu.DestroyMenu();
}

void VTArrayControl::RButtonDblClk(int flags, CPoint& point)
{
    VTControl::RButtonDblClk(flags, point);
    // The second press of a double click opens the menu just as a single press does.
    RButtonDown(flags, point);
}

// ---- Painting ---------------------------------------------------------------------------------

void VTArrayControl::Paint(CDC& dc) { PaintFramed(*this, dc, m_rounding != 0); }

void VTArrayControl::DrawOutOfRange(CDC& dc, CRect* rect)
{
    // With no text set, an out of range element stays blank. PaintControl, the caller, has already
    // checked m_pCommon.
    if (!m_outOfRange[0])
        return;
    const ::VTSkin* skin = m_pCallback->VTSkin();
    // Takes only the left and right edges from the element. The text area runs the full height of
    // the control, because the element's own rectangle may lie outside it.
    CRect area(rect->left, 0, rect->right, m_height);
    area.NormalizeRect();
    Fill(dc, area, SkinColour(skin, m_pCommon->m_pens[1]));
    CFont* font = m_pCallback->GetFont(0);
    CFont* old = dc.SelectObject(font ? font : StockParameterFont());
    dc.SetTextColor(SkinColour(skin, m_pCommon->m_pens[2]));
    // Mode 1 is TRANSPARENT, so the text gets no box of its own over the fill.
    dc.SetBkMode(1);
    dc.DrawText(m_outOfRange, -1, &area, DT_CENTER | DT_VCENTER);
    if (old)
        dc.SelectObject(old);
}

void VTArrayControl::PaintControl(CDC& dc, CDC& source, int w, int h)
{
    if (!m_pCommon)
        return;
    const ::VTSkin* skin = m_pCallback->VTSkin();
    const int style = m_pCallback->getSkinStyle();
    int penA = m_pCommon->m_pens[0];
    int penC = m_pCommon->m_pens[2];
    // A skin style outside this range keeps the control's own pens. The second and fourth pens are
    // the control's own in either case.
    if (style >= 1 && style <= 15) {
        penA = kStyleAPen[style - 1];
        penC = kStyleCPen[style - 1];
    }
    const DWORD colourA = SkinColour(skin, penA);
    const DWORD colourB = SkinColour(skin, m_pCommon->m_pens[1]);
    const DWORD colourC = SkinColour(skin, penC);
    const DWORD colourD = SkinColour(skin, m_pCommon->m_pens[3]);
    // The index to mark with a cross, or -1 for none. The correction shifts the other control's
    // value to a count from 0: values 1 to 16 need -1.
    int selected = -1;
    if (m_selectedPosId)
        if (VTControl* other = m_pCallback->GetControl(m_selectedPosId))
            selected = other->GetData() + m_offsetCorrection;
    const int fw = m_pCallback->GetFrameWidth(this);
    // A bitmap background whose picture is absent falls back to the solid colour.
    if (m_backgroundType == 1 || (m_backgroundType == 0 && !m_pBackground)) {
        Fill(dc, CRect(fw, fw, w - fw, h - fw), colourB);
    } else if (m_backgroundType == 0) {
        if (m_transparent)
            m_pCallback->BltTransparent(&dc, &source, m_pBackground, this, m_transparentColor);
        else
            m_pBackground->BitBlt(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0);
    }
    // The style byte comes from the record without a bounds check, so an unknown one shows just
    // the background.
    if (m_displayStyle >= kArrayStyleCount)
        return;
    const int low = GetLowVal(m_pCommon);
    const int high = GetHighVal(m_pCommon);
    const long long range = RangeSpan(m_pCommon);
    const long long scale = GetHeight(fw, static_cast<int>(range));
    const int y0 = GetBase(fw, static_cast<int>(range)) + fw;
    // The pixel row of a value. With a base and scale of 100, a low value of 0 and a range of 100,
    // value 0 lands on row 99 and value 99 on row 0. The divisor is a parameter because style 7
    // passes a different one.
    auto row = [&](long long v, long long r) {
        return static_cast<int>(y0 - 1 - (v - low) * scale / std::max<long long>(r, 1));
    };
    // The line that bars grow from, upward or downward. A center equal to the low value puts it at
    // the base, so bars then only rise.
    const int yc = static_cast<int>(y0 - (static_cast<long long>(m_centerValue) - low) * scale / range);
    // Thickness of one value step, at least one pixel: 100 pixels over a range of 10 give 10, over
    // 128 they give 1.
    const int t = std::max(1, static_cast<int>(h / range));
    const int n = DrawnCount();
    // The pitch is the distance between left edges and the width is what gets drawn, so a width
    // smaller than the pitch leaves gaps.
    const int pitch = m_pixelsPerElement;
    const int ew = m_elementWidth;
    auto line = [&](int x1, int y1, int x2, int y2, DWORD colour) {
        CPen pen(PS_SOLID, 1, colour);
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
        // The old pen must be back in the device context before this one is destroyed at the end
        // of the lambda.
        dc.SelectObject(old);
    };
    auto element = [&](int i, int& v, bool& edited) {
        v = ElementValue(i);
        // Compares with the backup of the same element, which works because ElementValue has just
        // selected it.
        edited = v != m_pCallback->GetDataBackup(m_pCommon);
    };
    const int s = m_displayStyle;
    if (s == 0 || s == 5 || s == 6) {
        // True at the start and after an out of range element, so no connecting line is drawn
        // across a gap.
        bool broken = true;
        int mx = -1, my = -1;
        int lastX = 0, lastY = 0;
        for (int i = 0; i < n; ++i) {
            int v;
            bool edited;
            element(i, v, edited);
            if (v < low || v > high) {
                broken = true;
                continue;
            }
            const int x = fw + i * pitch;
            const int y = row(v, range);
            const DWORD colour = edited ? colourC : colourA;
            if (s == 0) {
                line(x, y, x + ew, y, colour);
            } else if (s == 5) {
                if (broken)
                    line(x, y, x, y, colour);
                else
                    line(lastX, lastY, x, y, colour);
                line(x, y, x + ew, y, colour);
                lastX = x + ew;
                lastY = y;
                broken = false;
            } else {
                // The bottom edge is not painted, so this covers t rows ending at y.
                Fill(dc, CRect(x, y + 1 - t, x + ew, y + 1), colour);
            }
            if (i == selected) {
                mx = x + ew / 2;
                my = y + t / 2 - 1;
            }
        }
        // The cross is drawn after the loop so that later elements do not cover it. mx is still -1
        // if the marked element is hidden or out of range.
        if (mx >= 0) {
            line(fw, my, w - 2 * fw, my, colourD);
            line(mx, fw, mx, static_cast<int>(scale), colourD);
        }
        return;
    }
    if (s >= 1 && s <= 3) {
        // Without an element picture, styles 2 and 3 are drawn as plain bars, and those start at
        // the frame instead of being centred in the pitch.
        const bool bitmaps = (s == 2 || s == 3) && m_pElement;
        const int startX = bitmaps ? fw + (pitch - ew) / 2 : fw;
        for (int i = 0; i < n; ++i) {
            int v;
            bool edited;
            element(i, v, edited);
            const int y = row(v, range);
            if (y == yc)
                continue;
            const int x = startX + i * pitch;
            CRect bar(x, y, x + ew, yc);
            // A value below the center has y greater than yc, which turns the rectangle upside
            // down.
            bar.NormalizeRect();
            if (v < low || v > high) {
                DrawOutOfRange(dc, &bar);
                continue;
            }
            if (!bitmaps) {
                Fill(dc, bar, edited ? colourC : colourA);
                continue;
            }
            KLFileBitmap* picture = edited && m_pEdited ? m_pEdited : m_pElement;
            // IntersectClipRect can only shrink the clip, so SetClip has to undo it before the
            // next element, whose area lies elsewhere.
            dc.GetClip();
            dc.IntersectClipRect(bar.left, bar.top, bar.right, bar.bottom);
            // Style 3 stretches the picture over the whole scale and the clip uncovers the part
            // between value and center. Style 2 keeps the picture's own height and moves it, with
            // its top at the value above the center and its bottom there below it.
            if (s == 3)
                picture->StretchBlt(&dc, x, fw, ew, static_cast<int>(scale), 0, 0,
                                    picture->GetWidth(), picture->GetHeight());
            else
                picture->StretchBlt(&dc, x, y < yc ? y : y - picture->GetHeight(), ew,
                                    picture->GetHeight(), 0, 0, picture->GetWidth(),
                                    picture->GetHeight());
            dc.SetClip();
        }
        return;
    }
    if (s == 7 || s == 8) {
        // One picture covers the whole control and each element uncovers its own piece, so a
        // picture smaller than the control draws no elements.
        if (!m_pElement || m_pElement->GetWidth() < w || m_pElement->GetHeight() < h)
            return;
        for (int i = 0; i < n; ++i) {
            int v;
            bool edited;
            element(i, v, edited);
            const int x = (s == 7 ? 0 : fw) + i * pitch;
            // Dividing by one less lets the top value uncover the full height: with a base and
            // scale of 100 and a range of 100, value 99 gives row -1 instead of 0.
            const int y = s == 7 ? row(v, range - 1) : row(v, range);
            if (s == 7 && y == yc)
                continue;
            // Style 7 uncovers everything from the value down to the bottom edge, style 8 just a
            // strip one value step thick.
            CRect part = s == 7 ? CRect(x, y, x + ew, h) : CRect(x, y + 1 - t, x + ew, y + 1);
            part.NormalizeRect();
            if (v < low || v > high) {
                DrawOutOfRange(dc, &part);
                continue;
            }
            KLFileBitmap* picture = edited && m_pEdited ? m_pEdited : m_pElement;
            dc.GetClip();
            dc.IntersectClipRect(part.left, part.top, part.right, part.bottom);
            picture->BitBlt(&dc, 0, 0, picture->GetWidth(), picture->GetHeight(), 0, 0);
            dc.SetClip();
        }
        return;
    }
    if (s == 9) {
        // The picture holds two states one above the other, low on top, so it needs twice the
        // control's height.
        if (!m_pElement || m_pElement->GetWidth() < ew || m_pElement->GetHeight() < 2 * h)
            return;
        for (int i = 0; i < n; ++i) {
            int v;
            bool edited;
            element(i, v, edited);
            // A value between the two states has no image, so nothing is drawn for it.
            if (v != low && v != high)
                continue;
            KLFileBitmap* picture = edited && m_pEdited ? m_pEdited : m_pElement;
            picture->BitBlt(&dc, fw + i * pitch, 0, ew, static_cast<int>(scale), 0,
                            v == low ? 0 : static_cast<int>(scale));
        }
        return;
    }
    if (s >= 10 && n > 0) {
        CPen pen(PS_SOLID, 1, colourA);
        CPen* old = dc.SelectObject(&pen);
        // Kept because the line after the last element returns to the first one's level, showing
        // the table as a repeating cycle.
        const int first = row(ElementValue(0), range);
        int previous = first;
        for (int i = 0; i < n; ++i) {
            const int x = fw + i * pitch;
            const int y = row(ElementValue(i), range);
            const bool last = i == n - 1;
            const int e = x + ew;
            // Each LineTo starts where the previous call ended, so the order of these calls is
            // what shapes the outline.
            if (i == 0) {
                dc.MoveTo(x, y);
                if (s == 10)
                    dc.LineTo(x + ew, y);
            } else if (s == 10) {
                dc.LineTo(x, y);
                dc.LineTo(last ? e - 1 : x + ew, y);
            } else if ((s == 11 && previous < y) || (s == 12 && previous > y)) {
                dc.LineTo(x, previous);
                dc.LineTo(x, y);
            } else {
                dc.LineTo(x, y);
            }
            if (last) {
                // Applies the same rules once more, with the first element as the next one. The
                // upright strokes stand at e - 1 to stay within the last element's width.
                if (s == 10) {
                    dc.LineTo(e - 1, first);
                } else if ((s == 11 && y < first) || (s == 12 && first < y)) {
                    dc.LineTo(e - 1, y);
                    dc.LineTo(e - 1, first);
                } else {
                    dc.LineTo(e, first);
                }
            }
            previous = y;
        }
        // The pen is a local object, so the old one goes back before it is destroyed.
        dc.SelectObject(old);
    }
}

// ---- Designer ---------------------------------------------------------------------------------

void VTArrayControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // Any kind of control can supply its common block, so this comes before the type test that
    // protects the cast below.
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTArrayControl&>(source);
    m_elementCount = other.m_elementCount;
    m_backgroundType = other.m_backgroundType;
    m_displayStyle = other.m_displayStyle;
    m_transparent = other.m_transparent;
    m_rounding = other.m_rounding;
    m_usePopup = other.m_usePopup;
    m_elementWidth = other.m_elementWidth;
    m_pixelsPerElement = other.m_pixelsPerElement;
    m_elementVariable = other.m_elementVariable;
    m_transparentColor = other.m_transparentColor;
    m_centerValue = other.m_centerValue;
    std::memcpy(m_backgroundName, other.m_backgroundName, 256);
    std::memcpy(m_elementName, other.m_elementName, 256);
    std::memcpy(m_editedName, other.m_editedName, 256);
    m_selectedPosId = other.m_selectedPosId;
    // Must follow the names, the background type and the display style, since those decide which
    // pictures are fetched.
    ReloadBackground();
    ReloadElements();
    std::memcpy(m_outOfRange, other.m_outOfRange, 256);
}

void VTArrayControl::CopyCommon(VTCommon& block, int n)
{
    // Copy calls this on the source control with its own block as the target. This control has a
    // single block, so any number but 0 does nothing.
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTArrayControl::CopyProperties()
{
    Properties& p = g_properties;
    p.elementCount = m_elementCount;
    p.pixelsPerElement = m_pixelsPerElement;
    p.backgroundType = m_backgroundType;
    p.displayStyle = m_displayStyle;
    p.transparent = m_transparent;
    p.rounding = m_rounding;
    p.usePopup = m_usePopup;
    p.elementWidth = m_elementWidth;
    p.elementVariable = m_elementVariable;
    p.transparentColor = m_transparentColor;
    p.centerValue = m_centerValue;
    std::memcpy(p.names[0], m_backgroundName, 256);
    std::memcpy(p.names[1], m_elementName, 256);
    std::memcpy(p.names[2], m_editedName, 256);
    p.offGridMin = m_offGridMin;
    p.offGridMax = m_offGridMax;
    std::memcpy(p.outOfRange, m_outOfRange, 256);
    p.offsetCorrection = m_offsetCorrection;
    g_propertiesSet = true;
}

void VTArrayControl::PasteProperties()
{
    // Nothing has been copied yet, so pasting would overwrite the settings with zeros.
    if (!g_propertiesSet)
        return;
    const Properties& p = g_properties;
    m_elementCount = p.elementCount;
    m_pixelsPerElement = p.pixelsPerElement;
    m_backgroundType = p.backgroundType;
    m_displayStyle = p.displayStyle;
    m_transparent = p.transparent;
    m_rounding = p.rounding;
    m_usePopup = p.usePopup;
    m_elementWidth = p.elementWidth;
    m_elementVariable = p.elementVariable;
    m_transparentColor = p.transparentColor;
    m_centerValue = p.centerValue;
    std::memcpy(m_backgroundName, p.names[0], 256);
    std::memcpy(m_elementName, p.names[1], 256);
    std::memcpy(m_editedName, p.names[2], 256);
    m_offGridMin = p.offGridMin;
    m_offGridMax = p.offGridMax;
    std::memcpy(m_outOfRange, p.outOfRange, 256);
    m_offsetCorrection = p.offsetCorrection;
}

void VTArrayControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    // The array's own rows are added only when the general part asks for them by returning true.
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Array Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Array Parameters", "Array specific parameters"));
    // The rows get the addresses of the members, so an edit changes the control directly. The
    // lower limits of 1 here and for the pitch match what Load enforces.
    rows.Add(new ULongEdit(&m_elementCount, 1, 32767, *this, nullptr, "Number of Elements",
                           "The number of elements in the array", OnEdit));
    rows.Add(new UByteEdit(&m_pixelsPerElement, 1, 255, *this, nullptr, "Pixels Per Element",
                           "The number of pixels used to display each element", OnEdit));
    rows.Add(new UByteEdit(&m_elementWidth, 1, 255, *this, nullptr, "Element Width",
                           "The number of pixels used to display each element", OnEdit));
    rows.Add(new UByteEdit(&m_elementVariable, 0, 255, *this, nullptr, "Element Variable",
                           "Select the V variable to use as part of the read/write process ",
                           nullptr));
    rows.Add(new SLongEdit(&m_centerValue, -2147483647, 2147483647, *this, nullptr, "Center Value",
                           "The value that controls whether draw up or down from pt", OnEdit));
    rows.Add(new CheckEdit(&m_usePopup, OnEdit, *this, nullptr, "Use Popup Menu",
                           "Make functions in popup menu available to user"));
    // The chosen position is stored as the type itself. The callback fetches or drops the picture,
    // as plain redrawing would not be enough after a change of type.
    rows.Add(new UByteListEdit(&m_backgroundType, ListNames(kBackgroundNames), 0, *this, nullptr,
                               "Background", "Set the type of background", OnBackground));
    // Uses the element callback because the style decides whether element pictures are needed.
    rows.Add(new UByteListEdit(&m_displayStyle, ListNames(kArrayStyleNames), 0, *this, nullptr,
                               "Display Style", "Set the style of the display", OnElements));
    rows.Add(new TextEdit(m_backgroundName, *this, nullptr, "Background Bitmap",
                          "The Bitmap to use for the background", OnBackground, 0));
    rows.Add(new TextEdit(m_elementName, *this, nullptr, "Element Bitmap",
                          "The Bitmap used to display an element", OnElements, 0));
    rows.Add(new TextEdit(m_editedName, *this, nullptr, "Element (Edited) Bitmap",
                          "The Bitmap used to display an element when edited", OnElements, 0));
    rows.Add(new TextEdit(m_outOfRange, *this, nullptr, "Out of Range",
                          "String to display for out of range values", nullptr, 0));
    rows.Add(new CheckEdit(&m_rounding, OnEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    rows.Add(new CheckEdit(&m_transparent, OnEdit, *this, nullptr, "Make Transparent",
                           "Make the background bitmap transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, OnEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    rows.Add(new UWordEdit(&m_selectedPosId, 0, 65535, *this, nullptr, "Selected Pos ID",
                           "ID of Control specifying the selected position", OnEdit));
    rows.Add(new SLongEdit(&m_offsetCorrection, -2147483647, 2147483647, *this, nullptr,
                           "Offset Correction",
                           "value to get the display select focus to line up properly", OnEdit));
    rows.Add(new CheckEdit(&m_offGridMin, OnEdit, *this, nullptr, "Off Grid Min",
                           "Display doesn't include minimum value"));
    rows.Add(new CheckEdit(&m_offGridMax, OnEdit, *this, nullptr, "Off Grid Max",
                           "Display doesn't include maximum value"));
}
