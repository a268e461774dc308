// VTTextControl: the "TEXT" record, clicks, painting and the designer's rows.
#include "controls/VTTextControl.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "controls/ControlPaint.h"
#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "templates/ParmEdit.h"

namespace {

// Draws a piece of static text, with no binding to a value, in a normal or a bitmap font. Text and
// settings come from a record, from the designer's rows or from setters such as SetText, and Paint
// reads them afresh each time. The ten setting bytes are reached through one ordered list, which
// Save, Load, Copy and the copying of properties share. Mouse and selection handling depends on
// the callback's GetWJMode: with it on, clicks go to the base class, otherwise a left press can
// only make the control the current gadget.
const char kTextTag[4] = {'T', 'E', 'X', 'T'};
const char* const kHAlignNames[] = {"Left", "Right", "Center"};
const char* const kVAlignNames[] = {"Top", "Bottom", "Center"};

// Holds the settings between CopyProperties and PasteProperties, in the order of TV_TEXT_SETTINGS,
// so both sides must use that list.
struct Look {
    BYTE settings[10];
    DWORD transparentColor;
};
// One buffer shared by all text controls, so a look copied from one can be pasted into any other.
Look g_textProperties;
// Until a first copy sets this, the buffer holds only zeros, and pasting them would wipe a
// control's look.
bool g_textPropertiesSet = false;

void OnChangeParm(ParmEdit& row) { row.m_pControl->Invalidate(false); }

}  // namespace

VTControl* CreateTextControl(VTCallback& callback) { return new VTTextControl(callback); }

VTTextControl::VTTextControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 8;
    m_style = 1;
    ClearTextField(m_text);
    // The sizeof counts the terminator, so five bytes are copied.
    std::memcpy(m_text, "Text", sizeof "Text");
}

// The ten setting bytes in their record order.
#define TV_TEXT_SETTINGS(c)                                                                    \
    {&(c).m_textColor, &(c).m_backColor, &(c).m_fontSelect, &(c).m_hAlign, &(c).m_vAlign,      \
     &(c).m_opaque,    &(c).m_rounding,  &(c).m_multiLine,  &(c).m_bitmapFont,                 \
     &(c).m_bitmapNumber}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTTextControl::SaveSize()
{
    // Eight bytes for the head, one for the text length, the text itself and nine settings. "Text"
    // without a bitmap font adds 8 + 1 + 4 + 9 = 22 bytes to the base size; with bitmap font 2 the
    // number and colour make it 27.
    unsigned size = VTControl::SaveSize() + 8 + 1 + static_cast<unsigned>(strnlen(m_text, 255)) + 9;
    if (m_bitmapFont)
        size += 1;
    if (m_bitmapFont == 2)
        size += 4;
    return size;
}

void VTTextControl::FlipThis()
{
    // Flipped only in the mode in which Save writes the colour; the other settings are single
    // bytes.
    if (m_bitmapFont == 2)
        FlipLong(m_transparentColor);
}

void VTTextControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, nullptr, buffer, total, kTextTag);
    record::Writer t(buffer + at, total - at);
    t.Text(m_text);
    BYTE* settings[10] = TV_TEXT_SETTINGS(*this);
    // Stops before the tenth setting, the bitmap number, which follows only when a bitmap font is
    // on.
    for (int i = 0; i < 9; ++i)
        t.Byte(*settings[i]);
    if (m_bitmapFont)
        t.Byte(m_bitmapNumber);
    if (m_bitmapFont == 2)
        t.Long(m_transparentColor);
}

void VTTextControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, nullptr, buffer, size, kTextTag, r, false))
        return;
    // A record that ends after its head keeps the current text and settings.
    if (!r.Has(1))
        return;
    // The stored length is limited to what the record still holds. As it comes from one byte, the
    // terminator lands at index 255 at the latest, so m_text needs 256 bytes.
    const unsigned n = std::min(r.Byte(), r.Left());
    r.Bytes(m_text, n);
    m_text[n] = 0;
    BYTE* settings[10] = TV_TEXT_SETTINGS(*this);
    // Seven settings are read with their present values as fallback; the two after them are looked
    // for separately, so a shorter record leaves them unchanged.
    for (int i = 0; i < 7; ++i)
        *settings[i] = static_cast<BYTE>(r.Byte(*settings[i]));
    if (r.Has(1))
        m_multiLine = static_cast<BYTE>(r.Byte());
    if (r.Has(1))
        m_bitmapFont = static_cast<BYTE>(r.Byte());
    // Tests the value just loaded, mirroring the conditions in Save; any other condition would
    // shift the fields that follow.
    if (m_bitmapFont)
        m_bitmapNumber = static_cast<BYTE>(r.Byte(m_bitmapNumber));
    if (m_bitmapFont == 2)
        m_transparentColor = r.Long(m_transparentColor);
}

// ---- Text and mouse ---------------------------------------------------------------------------

int VTTextControl::SetText(const char* text)
{
    // Null gives an empty text, and anything beyond 255 characters is cut, which is the most the
    // record's length byte can express.
    const size_t n = text ? strnlen(text, 255) : 0;
    std::memcpy(m_text, text ? text : "", n);
    m_text[n] = 0;
    Invalidate(false);
    return 1;
}

void VTTextControl::GetString(char* out, int size)
{
    if (!out || size <= 0)
        return;
    // As many characters as fit; the terminator only when there is room for it.
    const size_t n = std::min<size_t>(std::strlen(m_text) + 1, static_cast<size_t>(size));
    // For "Text", size 5 includes the terminator while size 4 gives just the four letters, so a
    // caller with a tight buffer has to end the string itself.
    std::memcpy(out, m_text, n);
}

void VTTextControl::Capitalize()
{
    // The cast matters because toupper is undefined for negative values, which characters above
    // 127 can be. The stored text itself changes, so a later save writes the capitals.
    for (char* c = m_text; *c; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    Invalidate(false);
}

void VTTextControl::SetHAlign(int align)
{
    // Stored without a range check; PaintControl reduces it modulo 3 before using it as an index.
    m_hAlign = static_cast<BYTE>(align);
    Invalidate(false);
}

void VTTextControl::SetSelected(int selected)
{
    // With GetWJMode off, the base class is told 0 whatever was asked for, so the control can't
    // become selected.
    VTControl::SetSelected(m_pCallback->GetWJMode() ? selected : 0);
}

void VTTextControl::LButtonDown(int flags, CPoint& point)
{
    if (m_pCallback->GetWJMode()) {
        VTControl::LButtonDown(flags, point);
        return;
    }
    if (isEditCtl())
        return;
    SetSelected(true);
    // A negative flags value handles the press without making this the current gadget.
    if (flags >= 0)
        m_pCallback->SetCurrentGadget(this);
}

void VTTextControl::LButtonUp(int flags, CPoint& point)
{
    if (m_pCallback->GetWJMode())
        VTControl::LButtonUp(flags, point);
}

void VTTextControl::RButtonDown(int flags, CPoint& point)
{
    if (m_pCallback->GetWJMode())
        VTControl::RButtonDown(flags, point);
}

// ---- Painting ---------------------------------------------------------------------------------

int VTTextControl::StyledTextColour(int colour, int skinStyle)
{
    // Maps a chosen colour number to the one drawn under a skin. Colour 2 becomes 1 under style 6
    // and 15 under style 9, but stays 2 under style 3.
    if (skinStyle == 0)
        return colour;
    // Must come before the style tests: colour 7 keeps its number under styles 6, 9, 13 and 14 and
    // changes only under style 3.
    if (colour == 7)
        return skinStyle == 3 ? 15 : 7;
    if (skinStyle == 6)
        return 1;
    if (skinStyle == 9 || skinStyle == 13 || skinStyle == 14)
        return 15;
    return colour;
}

void VTTextControl::Paint(CDC& dc)
{
    if (GetHide())
        return;
    if (m_rounding)
        SetRoundRectClipping(dc, dc, 3, 3);
    PaintControl(dc, dc, m_width, m_height);
    // Clipping ends before the active frame is drawn, so that the frame isn't cut at the corners.
    if (m_rounding)
        ClearClipping(dc);
    if (m_selected)
        m_pCallback->DrawActiveFrame(&dc, this);
}

void VTTextControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    const ::VTSkin* skin = m_pCallback->VTSkin();
    const int style = m_pCallback->getSkinStyle();
    const int t = StyledTextColour(m_textColor, style);
    CFont* font = m_pCallback->GetFont(m_fontSelect);
    CFont* oldFont = dc.SelectObject(font ? font : StockParameterFont());
    dc.SetTextColor(SkinColour(skin, t));
    dc.SetBkColor(SkinColour(skin, m_backColor));
    // Both tables follow the order of the designer's names, where index 2 is the centre. The
    // modulo keeps a stray byte from a record inside the three entries.
    const UINT horizontal[3] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    const UINT vertical[3] = {DT_TOP, DT_BOTTOM, DT_VCENTER};
    UINT flags = horizontal[m_hAlign % 3] | vertical[m_vAlign % 3];
    if (m_multiLine)
        flags |= DT_WORDBREAK;
    CRect all(0, 0, w, h);
    // The back colour is filled in only without a skin style, even when the opaque setting is on.
    if (m_opaque && style == 0) {
        CBrush back(SkinColour(skin, m_backColor));
        dc.FillRect(&all, &back);
    }
    // Transparent mode, so the text drawn below doesn't paint its own background boxes.
    dc.SetBkMode(1);
    // The bitmap font takes precedence: the multi-line setting and the vertical alignment have no
    // effect on it.
    if (m_bitmapFont) {
        m_pCallback->RenderMicroText(&dc, m_bitmapNumber, m_text, &all,
                                     m_hAlign == 0 ? 2 : m_hAlign == 1 ? 4 : 8, 0);
    } else if (!m_multiLine) {
        dc.DrawText(m_text, -1, &all, flags);
    } else {
        // "\n" in the text breaks the line.
        std::string lines;
        for (const char* c = m_text; *c && lines.size() < 299; ++c) {
            // A backslash followed by n is two characters in the stored text and becomes one line
            // break, so the result is never longer than the text. At a final backslash, c[1] is
            // the terminator and the character is kept as it is. The single-line branch draws the
            // pair literally.
            if (c[0] == '\\' && c[1] == 'n') {
                lines += '\n';
                ++c;
            } else {
                lines += *c;
            }
        }
        dc.DrawText(lines.c_str(), -1, &all, flags);
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTTextControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // Another kind of control passes on only what the base class copies; the cast below depends on
    // this test.
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTTextControl&>(source);
    std::memcpy(m_text, other.m_text, sizeof m_text);
    BYTE* to[10] = TV_TEXT_SETTINGS(*this);
    BYTE* from[10] = TV_TEXT_SETTINGS(other);
    for (int i = 0; i < 10; ++i)
        *to[i] = *from[i];
}

// Takes the ten settings and the transparent colour but not the text, so a look can be pasted
// without changing what a control says.
void VTTextControl::CopyProperties()
{
    BYTE* settings[10] = TV_TEXT_SETTINGS(*this);
    for (int i = 0; i < 10; ++i)
        g_textProperties.settings[i] = *settings[i];
    g_textProperties.transparentColor = m_transparentColor;
    g_textPropertiesSet = true;
}

void VTTextControl::PasteProperties()
{
    if (!g_textPropertiesSet)
        return;
    BYTE* settings[10] = TV_TEXT_SETTINGS(*this);
    for (int i = 0; i < 10; ++i)
        *settings[i] = g_textProperties.settings[i];
    m_transparentColor = g_textProperties.transparentColor;
}

void VTTextControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    rows.Add(new HeaderEdit(*this, nullptr, "Text Control",
                            "General parameters common to most controls"));
    const int tab = m_pCallback->GetTab();
    // Tab 0 or below lists the general rows, and the text rows too if all is set. Tab 1 gets
    // nothing but the header above, and higher tabs get the text rows alone.
    if (tab < 1) {
        VTControl::BuildParmEditList(rows, all);
        if (!all)
            return;
    }
    if (tab == 1)
        return;
    // Serves both colour rows, where the position in the list is the colour number stored in the
    // byte.
    const CStringArray colours = ColourNames(m_pCallback);
    rows.Add(new HeaderEdit(*this, nullptr, "Text Parameters", "Text specific parameters"));
    rows.Add(new TextEdit(m_text, *this, nullptr, "Text", "Enter the text to display",
                          OnChangeParm, 0));
    rows.Add(new UByteListEdit(&m_textColor, colours, 0, *this, nullptr, "Text Color",
                               "Select the color of the text", OnChangeParm));
    rows.Add(new UByteListEdit(&m_backColor, colours, 0, *this, nullptr, "Back Color",
                               "Background color used when the 'Opaque' option is set",
                               OnChangeParm));
    rows.Add(new UByteListEdit(&m_hAlign, ListNames(kHAlignNames), 0, *this, nullptr,
                               "Horizontal Align", "Select horizontal alignment type for the text",
                               OnChangeParm));
    rows.Add(new UByteListEdit(&m_vAlign, ListNames(kVAlignNames), 0, *this, nullptr,
                               "Vertical Align", "Select vertical alignment type for the text",
                               OnChangeParm));
    rows.Add(new CheckEdit(&m_opaque, OnChangeParm, *this, nullptr, "Opaque",
                           "Use opaque display"));
    rows.Add(new UByteListEdit(&m_fontSelect, ListNames(kFontNames), 0, *this, nullptr,
                               "Font Select", "Select the font to use", OnChangeParm));
    rows.Add(new CheckEdit(&m_rounding, OnChangeParm, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    rows.Add(new CheckEdit(&m_multiLine, OnChangeParm, *this, nullptr, "MultiLine",
                           "Allow text to be drawn on multiple lines w/out newline"));
    rows.Add(new HeaderEdit(*this, nullptr, "Bitmap Font Parameters",
                            "Set the Bitmap Font Parameters"));
    rows.Add(new UByteListEdit(&m_bitmapFont, ListNames(kBitmapFontNames), 0, *this, nullptr,
                               "Enable", "Set whether to use a bitmap font stored in the Bitmap List",
                               OnChangeParm));
    // The limits match the single byte in which the record keeps this number.
    rows.Add(new UByteEdit(&m_bitmapNumber, 0, 255, *this, nullptr, "Bitmap #",
                           "the location in the bitmap list where the font is located",
                           OnChangeParm));
    rows.Add(new ColorEdit(&m_transparentColor, OnChangeParm, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency for a bitmap font"));
}
