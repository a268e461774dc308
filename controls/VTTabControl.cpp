// VTTabControl: the "TAB " record, slot clicks, the enable list, painting and the designer's
// rows.
#include "controls/VTTabControl.h"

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

// Shows a strip of slots and keeps the selected one as the value of the single binding m_pCommon:
// slot i stands for the low end of the range plus i. A click is turned into a slot by Click and
// stored with SetVal; PaintControl reads the value back with GetData and draws the same slot
// through SlotRect. Title supplies the label for painting, clicking and the wheel test, and a
// blank label marks a slot that can't be chosen. SaveSize, Save and Load must agree on field order
// and on the conditions for optional fields. The pictures are loaded separately, from the names
// and styles.
const char kTabTag[4] = {'T', 'A', 'B', ' '};
const char* const kTabDirectionNames[] = {"Vertical", "Horizontal"};
const char* const kTabDisplayNames[] = {"Bitmap Stretch", "Solid Color", "Background", "Bitmap Blit"};
const char* const kTabSelectNames[] = {"None", "Alt Bmp Stretch", "Invert", "Alt Bmp Blit"};
const char* const kTabAlignNames[] = {"Left", "Center", "Right"};
const char* const kTabTitles[] = {"Tab 1 Title", "Tab 2 Title", "Tab 3 Title", "Tab 4 Title",
                                  "Tab 5 Title", "Tab 6 Title", "Tab 7 Title", "Tab 8 Title",
                                  "Tab 9 Title", "Tab 10 Title"};
// PaintControl indexes this with the low four bits of a nonzero skin style to get the colour
// number of the selected slot, so all sixteen entries are needed.
constexpr BYTE kColorMap[16] = {3, 3, 2, 1, 4, 5, 3, 8, 3, 3, 2, 13, 3, 3, 13, 3};

// Save, Load and Copy all walk this list, so its order is the byte order in the record. Reordering
// it would make existing records load into the wrong fields.
#define TV_TAB_OPTIONS(c)                                                                      \
    {&(c).m_direction, &(c).m_displayStyle, &(c).m_selectStyle, &(c).m_alignStyle,            \
     &(c).m_makeTransparent, &(c).m_fontSelect}

}  // namespace

VTControl* CreateTabControl(VTCallback& callback) { return new VTTabControl(callback); }

// CreateCommon may yield null, and the control then lives without a binding: painting and clicks
// return early, so new code must test m_pCommon as well.
VTTabControl::VTTabControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 11;
    m_width = 80;
    m_height = 100;
    m_pCommon = callback.CreateCommon(this);
    if (m_pCommon) {
        m_pCommon->m_min = 0;
        m_pCommon->m_max = 1;
        m_pCommon->m_randomizeType = 1;
    }
}

// The binding belongs to the control and is deleted here, while the pictures are given up through
// ReleasePicture with the callback that also served to load them.
VTTabControl::~VTTabControl()
{
    delete m_pCommon;
    ReleasePicture(*m_pCallback, m_pDisplay);
    ReleasePicture(*m_pCallback, m_pHighlight);
}

// Load only fills in the names and styles, so the pictures are fetched in this separate step. The
// last argument tells whether the current style draws a picture at all.
void VTTabControl::MainThreadDiskLoadInit()
{
    LoadPicture(*m_pCallback, m_pDisplay, m_displayName, UsesDisplay());
    LoadPicture(*m_pCallback, m_pHighlight, m_highlightName, UsesHighlight());
}

// Runs after a change of the display style as well as of the bitmap name, since either one can
// decide which picture is needed, or whether one is.
void VTTabControl::ReloadDisplay()
{
    ReloadPicture(*m_pCallback, m_pDisplay, m_displayName, UsesDisplay());
    Invalidate(false);
}

void VTTabControl::ReloadHighlight()
{
    ReloadPicture(*m_pCallback, m_pHighlight, m_highlightName, UsesHighlight());
    Invalidate(false);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTTabControl::SaveSize()
{
    // The 18 is made up of six option bytes, four for the transparent colour and eight for the
    // record head; the colour's four are taken off again when transparency is off. A new tab, with
    // empty names and titles, adds 14 + 1 for the display name + 1 for the title count + 10 for
    // the titles + 7 = 33 bytes to the base and binding sizes.
    unsigned size = VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 18;
    if (!m_makeTransparent)
        size -= 4;
    if (UsesDisplay())
        size += 1 + static_cast<unsigned>(strnlen(m_displayName, 255));
    if (UsesHighlight())
        size += 1 + static_cast<unsigned>(strnlen(m_highlightName, 255));
    size += 1;
    for (const char* title : m_titles)
        size += 1 + static_cast<unsigned>(strnlen(title, 255));
    // Seven closing bytes: rounding, hide text, two for the ini list, drag editing, bitmap font
    // and bitmap number.
    return size + 7;
}

void VTTabControl::FlipThis()
{
    // The colour is flipped under the same condition that puts it in the record. Apart from it and
    // the ini list number, the tab's saved fields are single bytes or text.
    if (m_makeTransparent)
        FlipLong(m_transparentColor);
    FlipWord(m_iniList);
}

void VTTabControl::Save(unsigned char* buffer, unsigned size)
{
    // A buffer below this size is left untouched and the caller gets no sign of it, so SaveSize
    // has to be asked first.
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kTabTag);
    record::Writer t(buffer + at, total - at);
    BYTE* options[6] = TV_TAB_OPTIONS(*this);
    for (BYTE* b : options)
        t.Byte(*b);
    if (m_makeTransparent)
        t.Long(m_transparentColor);
    // A name is written only while its style draws a picture. A tab saved as Solid Color therefore
    // loses its display bitmap name on reloading.
    if (UsesDisplay())
        t.Text(m_displayName);
    if (UsesHighlight())
        t.Text(m_highlightName);
    t.Byte(kTitles);
    for (const char* title : m_titles)
        t.Text(title);
    t.Byte(m_rounding);
    t.Byte(m_hideText);
    t.Word(m_iniList);
    t.Byte(m_dragEditing);
    t.Byte(m_bitmapFont);
    t.Byte(m_bitmapNumber);
}

void VTTabControl::Load(unsigned char* buffer, unsigned size)
{
    // Starts out empty; LoadRecordHead sets it to the part that follows the head.
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kTabTag, r))
        return;
    BYTE* options[6] = TV_TAB_OPTIONS(*this);
    // These bytes must come first, because the transparency flag and the two styles just read
    // decide which optional fields follow.
    for (BYTE* b : options)
        *b = static_cast<BYTE>(r.Byte(*b));
    if (m_makeTransparent)
        m_transparentColor = r.Long(m_transparentColor);
    if (UsesDisplay() && r.Has(1))
        r.Text(m_displayName);
    if (UsesHighlight() && r.Has(1))
        r.Text(m_highlightName);
    // Records hold ten titles; of another count at most ten are kept.
    const unsigned count = r.Byte(kTitles);
    // Takes the titles past the tenth so that the reader still moves over them to the rounding
    // byte. With a count of 12, the last two land here; with a count of 3, titles four to ten keep
    // their present text.
    char spare[256];
    for (unsigned i = 0; i < count && r.Has(1); ++i)
        r.Text(i < kTitles ? m_titles[i] : spare);
    m_rounding = static_cast<BYTE>(r.Byte(m_rounding));
    // Older records end after the rounding byte, the ini list or drag editing.
    if (r.Has(3)) {
        m_hideText = static_cast<BYTE>(r.Byte());
        m_iniList = static_cast<WORD>(r.Word());
    }
    m_dragEditing = static_cast<BYTE>(r.Byte(m_dragEditing));
    // The font switch and its bitmap number are taken together or not at all, so a record without
    // them keeps both current values.
    if (r.Has(2)) {
        m_bitmapFont = static_cast<BYTE>(r.Byte());
        m_bitmapNumber = static_cast<BYTE>(r.Byte());
    }
}

// ---- Values and mouse -------------------------------------------------------------------------

void VTTabControl::Title(int i, char* out)
{
    // Emptied first, so an index without a title gives a blank string, which callers read as "no
    // such slot". The buffer must hold 256 bytes.
    out[0] = 0;
    // With an ini list the index goes on unchecked, so a range may have more slots than the ten
    // built-in titles.
    if (m_iniList)
        m_pCallback->ReadFromEditorIni(m_iniList, i, out);
    else if (i >= 0 && i < kTitles)
        std::snprintf(out, 256, "%s", m_titles[i]);
}

void VTTabControl::GetStringForValue(char* out, int size, int value)
{
    // Without a binding the output buffer isn't written, so a caller can't count on finding a
    // terminated string there.
    if (!m_pCommon || !out || size <= 0)
        return;
    char title[256];
    // Subtracting the low value gives the slot: with a range starting at 5, value 7 shows title
    // index 2. The difference of two ints can overflow an int, hence the wider type and the clamp.
    Title(static_cast<int>(std::clamp<long long>(static_cast<long long>(value) - GetLowVal(m_pCommon),
                                                 INT_MIN, INT_MAX)),
          title);
    std::snprintf(out, static_cast<size_t>(size), "%s", title);
}

void VTTabControl::GetString(char* out, int size)
{
    if (m_pCommon)
        GetStringForValue(out, size, m_pCallback->GetData(m_pCommon));
}

// Allows the wheel only if each value of the range has a title, since a step could otherwise land
// on a slot that Click refuses. A range of 0 to 10 without an ini list fails at value 10, which
// has no built-in title. A reversed range is accepted without looking at titles.
bool VTTabControl::CanMouseWheel()
{
    if (!m_pCommon)
        return false;
    if (m_pCommon->m_max < m_pCommon->m_min)
        return true;
    // Counting in a wider type lets the loop end even if the maximum is the largest int.
    for (long long v = m_pCommon->m_min; v <= m_pCommon->m_max; ++v) {
        char title[256];
        GetStringForValue(title, sizeof title, static_cast<int>(v));
        if (!title[0])
            return false;
    }
    return true;
}

void VTTabControl::EnableTab(int index, int enable)
{
    // The cast turns a negative index into a huge one, so this one test refuses both ends; 200 is
    // the last index taken.
    if (static_cast<unsigned>(index) > 200)
        return;
    // Slots added on the way start enabled. A first call for index 3 makes four entries, with 0 to
    // 2 set to 1, which matches SlotEnabled's answer for slots beyond the end. Neither Save nor
    // Copy carries these flags.
    if (m_enabled.size() < static_cast<size_t>(index) + 1)
        m_enabled.resize(static_cast<size_t>(index) + 1, 1);
    m_enabled[static_cast<size_t>(index)] = static_cast<BYTE>(enable);
    Invalidate(false);
}

// Divides the space inside the frame evenly and leaves the remainder after the last slot. A
// horizontal tab 100 wide with a frame of 2 and five slots gets 96 / 5 = 19 per slot: slot 1 spans
// 21 to 40 and the last ends at 97, one short of the frame. Click repeats this division, so the
// two must change together.
CRect VTTabControl::SlotRect(int i, int w, int h)
{
    const int fw = m_pCallback->GetFrameWidth(this);
    const int n = m_pCommon ? std::max(1, RangeCount(*this, m_pCommon)) : 1;
    if (m_direction == 1) {
        const int s = (w - 2 * fw) / n;
        return CRect(fw + i * s, fw, fw + (i + 1) * s, h - fw);
    }
    const int s = (h - 2 * fw) / n;
    return CRect(fw, fw + i * s, w - fw, fw + (i + 1) * s);
}

void VTTabControl::Click(CPoint& point)
{
    if (!m_pCommon)
        return;
    const int fw = m_pCallback->GetFrameWidth(this);
    const int n = std::max(1, RangeCount(*this, m_pCommon));
    const int along = m_direction == 1 ? m_width : m_height;
    // At least 1, because more slots than pixels would otherwise lead to a division by zero below.
    const int s = std::max(1, (along - 2 * fw) / n);
    int i = ((m_direction == 1 ? point.x : point.y) - fw) / s;
    // A reversed range selects the value drawn in the slot, like any other.
    i = std::max(0, std::min(i, n - 1));
    const int low = GetLowVal(m_pCommon);
    char title[256];
    GetStringForValue(title, sizeof title, low + i);
    // Blank and disabled slots leave the value as it is.
    if (!title[0] || !SlotEnabled(i))
        return;
    SetVal(low + i, false, m_pCommon, 0, true, false, false);
}

void VTTabControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    Click(point);
}

// The second press of a quick pair arrives here and not in LButtonDown, so it has to select as
// well.
void VTTabControl::LButtonDblClk(int flags, CPoint& point)
{
    VTControl::LButtonDblClk(flags, point);
    Click(point);
}

void VTTabControl::MouseMove(int, CPoint& point)
{
    // Each move goes through the full Click, so the value follows the pointer while blank or
    // disabled slots change nothing. Beyond the ends, the first or last slot is taken.
    if (m_dragEditing)
        Click(point);
}

// ---- Painting ---------------------------------------------------------------------------------

void VTTabControl::Paint(CDC& dc) { PaintFramed(*this, dc, m_rounding != 0); }

// Transparency takes precedence: once it is on, the stretch choice has no effect. Otherwise the
// picture is scaled to the area inside the frame or copied there at its own size from its top left
// corner.
void VTTabControl::DrawPicture(CDC& dc, CDC& source, KLFileBitmap* picture, bool stretch, int w, int h)
{
    const int fw = m_pCallback->GetFrameWidth(this);
    if (m_makeTransparent)
        m_pCallback->BltTransparent(&dc, &source, picture, this, m_transparentColor);
    else if (stretch)
        picture->StretchBlt(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0, picture->GetWidth(),
                            picture->GetHeight());
    else
        picture->BitBlt(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0);
}

void VTTabControl::PaintControl(CDC& dc, CDC& source, int w, int h)
{
    if (!m_pCommon)
        return;
    const int fw = m_pCallback->GetFrameWidth(this);
    const ::VTSkin* skin = m_pCallback->VTSkin();
    const int s = m_pCallback->getSkinStyle();
    const int n = std::max(1, RangeCount(*this, m_pCommon));
    const int low = GetLowVal(m_pCommon);
    const int value = m_pCallback->GetData(m_pCommon);
    // The binding may hold a value outside the tab's range, so the slot is worked out in a wider
    // type and clamped to -1 .. n before a rectangle is made from it.
    const long long sel = static_cast<long long>(value) - low;
    const bool selInside = sel >= 0 && sel < n;
    const CRect selected = SlotRect(static_cast<int>(std::clamp<long long>(sel, -1, n)), w, h);

    // A bitmap style whose picture isn't loaded falls through to the colour fill. Style 2 fills
    // nothing, so whatever is already on the DC stays visible.
    if (UsesDisplay() && m_pDisplay) {
        DrawPicture(dc, source, m_pDisplay, m_displayStyle == 0, w, h);
    } else if (m_displayStyle != 2) {
        // Without a skin style the colours are the binding's own pens; with one, fixed numbers and
        // the colour map replace them.
        const int backPen = s ? 6 : m_pCommon->m_pens[1];
        const int selPen = s ? kColorMap[s & 15] : m_pCommon->m_pens[3];
        const CRect inside(fw, fw, w - fw, h - fw);
        CBrush back(SkinColour(skin, backPen));
        dc.FillRect(&inside, &back);
        if (backPen != selPen && selInside) {
            CBrush mark(SkinColour(skin, selPen));
            dc.FillRect(&selected, &mark);
        }
    }

    if (selInside || m_direction == 1) {
        if (UsesHighlight() && m_pHighlight) {
            CRgn clip;
            // The highlight picture is drawn at the size of the whole tab and clipped to the
            // selected slot, so it should show every slot in its selected look.
            clip.CreateRectRgn(selected.left, selected.top, selected.right, selected.bottom);
            dc.GetClip();
            dc.SelectClipRgn(&clip);
            // Selecting the slot region replaced any earlier clip, so the round corners are
            // combined with it again; without RGN_AND they would replace the slot region.
            if (m_rounding) {
                CRgn round;
                round.CreateRoundRectRgn(0, 0, w + 1, h + 1, 7, 7);
                dc.SelectClipRgn(&round, RGN_AND);
            }
            DrawPicture(dc, source, m_pHighlight, m_selectStyle == 1, w, h);
            dc.SetClip();
        } else if (m_selectStyle == 2) {
            // Inverts what is already drawn, so it must follow the background and precede the
            // text.
            dc.InvertRect(&selected);
        }
    }

    if (m_hideText)
        return;
    CFont* font = m_pCallback->GetFont(m_fontSelect);
    CFont* oldFont = dc.SelectObject(font ? font : StockParameterFont());
    dc.SetBkMode(1);
    const UINT flags = (m_alignStyle == 0   ? DT_LEFT
                        : m_alignStyle == 1 ? DT_CENTER
                        : m_alignStyle == 2 ? DT_RIGHT
                                            : DT_LEFT) |
                       DT_VCENTER;
    // Built-in titles stop at ten even if the range is longer; an ini list runs to the end of the
    // range.
    for (int i = 0; i < n && (m_iniList || i < kTitles); ++i) {
        char text[256];
        Title(i, text);
        if (!text[0])
            continue;
        CRect slot = SlotRect(i, w, h);
        const bool isSelected = i == sel;
        if (m_bitmapFont) {
            const int align = m_alignStyle == 1 ? 8 : m_alignStyle == 2 ? 4 : 2;
            // The selected slot uses the next bitmap in the list: with number 5, the others are
            // drawn from 5 and the selected one from 6.
            m_pCallback->RenderMicroText(&dc, m_bitmapNumber + (isSelected ? 1 : 0), text, &slot,
                                         align, 0);
            continue;
        }
        int pen;
        if (isSelected)
            pen = s == 0 ? m_pCommon->m_pens[2] : m_direction == 1 ? (s == 9 ? 1 : 6) : 6;
        else
            pen = s == 0 ? m_pCommon->m_pens[0] : 1;
        COLORREF colour = SkinColour(skin, pen);
        if (m_direction == 1 && !SlotEnabled(i))
            colour = 0x808080;
        dc.SetTextColor(colour);
        dc.DrawText(text, -1, &slot, flags);
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTTabControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // Done before the type test, so a copy from another kind of control still brings its binding
    // along.
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    // The cast below relies on this comparison alone.
    if (source.m_type != m_type)
        return;
    auto& o = static_cast<VTTabControl&>(source);
    BYTE* to[6] = TV_TAB_OPTIONS(*this);
    BYTE* from[6] = TV_TAB_OPTIONS(o);
    for (int i = 0; i < 6; ++i)
        *to[i] = *from[i];
    m_transparentColor = o.m_transparentColor;
    std::memcpy(m_displayName, o.m_displayName, sizeof m_displayName);
    std::memcpy(m_highlightName, o.m_highlightName, sizeof m_highlightName);
    std::memcpy(m_titles, o.m_titles, sizeof m_titles);
    m_rounding = o.m_rounding;
    m_hideText = o.m_hideText;
    m_iniList = o.m_iniList;
    m_dragEditing = o.m_dragEditing;
    m_bitmapFont = o.m_bitmapFont;
    m_bitmapNumber = o.m_bitmapNumber;
    // Each control gets its pictures by name and never takes over the source's pointers, as both
    // destructors would then release the same picture.
    ReloadPicture(*m_pCallback, m_pDisplay, m_displayName, UsesDisplay());
    ReloadPicture(*m_pCallback, m_pHighlight, m_highlightName, UsesHighlight());
}

void VTTabControl::CopyCommon(VTCommon& block, int n)
{
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTTabControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Tab Control"))
        return;
    // The handlers capture nothing and find their tab through the row, so they suit any instance.
    auto display = [](ParmEdit& row) { static_cast<VTTabControl*>(row.m_pControl)->ReloadDisplay(); };
    auto highlight = [](ParmEdit& row) { static_cast<VTTabControl*>(row.m_pControl)->ReloadHighlight(); };
    rows.Add(new HeaderEdit(*this, nullptr, "Tab Parameters", "Tab specific parameters"));
    rows.Add(new UByteListEdit(&m_direction, ListNames(kTabDirectionNames), 0, *this, nullptr,
                               "Direction", "Set direction of tab", RedrawOnEdit));
    rows.Add(new CheckEdit(&m_dragEditing, RedrawOnEdit, *this, nullptr, "Enable Drag Editing",
                           "allow tab to be edited by clicking and dragging the mouse"));
    rows.Add(new UByteListEdit(&m_displayStyle, ListNames(kTabDisplayNames), 0, *this, nullptr,
                               "Display Style", "Set the tab's display style", display));
    rows.Add(new UByteListEdit(&m_selectStyle, ListNames(kTabSelectNames), 0, *this, nullptr,
                               "Select Style", "Set how the tab displays its selected state",
                               highlight));
    rows.Add(new UByteListEdit(&m_alignStyle, ListNames(kTabAlignNames), 0, *this, nullptr,
                               "Align Style", "Select how text is displayed in the tab", RedrawOnEdit));
    rows.Add(new TextEdit(m_displayName, *this, nullptr, "Display Bitmap",
                          "The Bitmap to use for the tab", display, 0));
    rows.Add(new TextEdit(m_highlightName, *this, nullptr, "Highlight Bitmap",
                          "The Bitmap to highlight the tab", highlight, 0));
    rows.Add(new CheckEdit(&m_makeTransparent, RedrawOnEdit, *this, nullptr, "Make Transparent",
                           "Make the background bitmap transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, RedrawOnEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    for (int i = 0; i < kTitles; ++i)
        rows.Add(new TextEdit(m_titles[i], *this, nullptr, kTabTitles[i],
                              "The text to use for the tab", RedrawOnEdit, 0));
    rows.Add(new UByteListEdit(&m_fontSelect, ListNames(kFontNames), 0, *this, nullptr,
                               "Font Select", "Select the font to use", RedrawOnEdit));
    rows.Add(new CheckEdit(&m_rounding, RedrawOnEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    rows.Add(new CheckEdit(&m_hideText, RedrawOnEdit, *this, nullptr, "Hide Text",
                           "Don't render the text"));
    rows.Add(new UWordEdit(&m_iniList, 0, 65535, *this, nullptr, "Read from .ini",
                           "get the text from an .ini string list", nullptr));
    rows.Add(new UByteListEdit(&m_bitmapFont, ListNames(kBitmapFontNames), 0, *this, nullptr,
                               "Enable", "Set whether to use a bitmap font stored in the Bitmap List",
                               RedrawOnEdit));
    rows.Add(new UByteEdit(&m_bitmapNumber, 0, 255, *this, nullptr, "Bitmap #",
                           "the location in the bitmap list where the font is located", RedrawOnEdit));
}
