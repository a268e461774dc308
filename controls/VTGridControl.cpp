// VTGridControl: the "GRID" record, rows, the cell layout, clicks and painting.
#include "controls/VTGridControl.h"

#include <algorithm>
#include <climits>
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
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"
#include "templates/ParmEdit.h"
#include "templates/VTSkin.h"

namespace {

// Four raw bytes with no terminator. Save hands them to WriteRecordHead and Load hands them to
// LoadRecordHead, so both sides must keep using the same tag.
const char kGridTag[4] = {'G', 'R', 'I', 'D'};
// In these four lists the position of a name is the number stored in the record and tested by the
// code, so reordering or inserting entries changes what existing patches mean. For example,
// Vertical is direction 0, and Invert is select style 2.
const char* const kDirectionNames[] = {"Vertical", "Horizontal"};
const char* const kDisplayNames[] = {"Bitmap", "Solid Color", "Background"};
const char* const kSelectNames[] = {"None", "Alternate Bmp", "Invert"};
const char* const kAlignNames[] = {"Left", "Center", "Right"};
const char* const TabTitles[16] = {
    "Tab 1 Title",  "Tab 2 Title",  "Tab 3 Title",  "Tab 4 Title",  "Tab 5 Title",
    "Tab 6 Title",  "Tab 7 Title",  "Tab 8 Title",  "Tab 9 Title",  "Tab 10 Title",
    "Tab 11 Title", "Tab 12 Title", "Tab 13 Title", "Tab 14 Title", "Tab 15 Title",
    "Tab 16 Title"};

constexpr auto OnGridEdit = RedrawOnEdit;
// Used by the rows that change a picture name or a style that decides whether a picture is needed;
// a plain redraw would keep showing the old picture. The cast relies on the row having been
// created by a VTGridControl.
void OnReload(ParmEdit& row) { static_cast<VTGridControl*>(row.m_pControl)->ReloadBitmaps(); }

}  // namespace

VTControl* CreateGridControl(VTCallback& callback) { return new VTGridControl(callback); }

// Starts with the range 0 to 1. The block can come back null, which is why the other methods test
// m_pCommon before using it.
VTGridControl::VTGridControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 30;
    m_width = 80;
    m_height = 100;
    m_pCommon = callback.CreateCommon(this);
    if (m_pCommon) {
        m_pCommon->m_min = 0;
        m_pCommon->m_max = 1;
    }
}

// The control owns its value block and deletes it, while the two pictures are handed back through
// the callback.
VTGridControl::~VTGridControl()
{
    delete m_pCommon;
    ReleasePicture(*m_pCallback, m_pDisplay);
    ReleasePicture(*m_pCallback, m_pHighlight);
}

// The last argument tells whether the present style uses that picture: the display picture only
// for style 0, the highlight only for select style 1. Call it after the names and styles have been
// set, as Copy does.
void VTGridControl::ReloadBitmaps()
{
    ReloadPicture(*m_pCallback, m_pDisplay, m_displayName, m_displayStyle == 0);
    ReloadPicture(*m_pCallback, m_pHighlight, m_highlightName, m_selectStyle == 1);
    Invalidate(false);
}

// Load only reads the picture names, and the pictures themselves are fetched here under the same
// style conditions as in ReloadBitmaps.
void VTGridControl::MainThreadDiskLoadInit()
{
    LoadPicture(*m_pCallback, m_pDisplay, m_displayName, m_displayStyle == 0);
    LoadPicture(*m_pCallback, m_pHighlight, m_highlightName, m_selectStyle == 1);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTGridControl::SaveSize()
{
    // Of the 24 bytes, 16 are fixed fields written by Save: eight style bytes, the tab count and
    // seven bytes at the tail, where m_iniList takes two. The rest is room for the record head. A
    // field added to Save must be added here too.
    unsigned size = VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 24;
    if (m_transparent)
        size += 4;
    if (m_displayStyle == 0)
        size += 1 + static_cast<unsigned>(strnlen(m_displayName, 255));
    if (m_selectStyle == 1)
        size += 1 + static_cast<unsigned>(strnlen(m_highlightName, 255));
    // Each text costs its length plus one byte, so an empty tab still takes 1 and "Tab" takes 4.
    // The limit of 255 keeps the scan inside the 256-byte buffers.
    for (const char* tab : m_tabs)
        size += 1 + static_cast<unsigned>(strnlen(tab, 255));
    return size;
}

// Writes nothing at all when the buffer is null or smaller than SaveSize. The optional fields use
// the same conditions here, in SaveSize and in Load, and the flags that control them come first so
// that Load knows what follows.
void VTGridControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kGridTag);
    record::Writer t(buffer + at, total - at);
    for (BYTE b : {m_direction, m_displayStyle, m_selectStyle, m_alignStyle, m_transparent,
                   m_fontSelect, m_columns, m_rows})
        t.Byte(b);
    if (m_transparent)
        t.Long(m_transparentColor);
    if (m_displayStyle == 0)
        t.Text(m_displayName);
    if (m_selectStyle == 1)
        t.Text(m_highlightName);
    t.Byte(16);
    for (const char* tab : m_tabs)
        t.Text(tab);
    t.Byte(m_rounding);
    t.Byte(m_hideText);
    t.Word(m_iniList);
    t.Byte(m_dragEditing);
    t.Byte(m_bitmapFont);
    t.Byte(m_bitmapNumber);
}

// Reads the fields in the order Save writes them. A record may end early: the method then returns
// and the remaining fields keep the values they had.
void VTGridControl::Load(unsigned char* buffer, unsigned size)
{
    // Every length is bounded by the record's own and by the bytes given.
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kGridTag, r))
        return;
    for (BYTE* b : {&m_direction, &m_displayStyle, &m_selectStyle, &m_alignStyle, &m_transparent,
                    &m_fontSelect, &m_columns, &m_rows})
        *b = static_cast<BYTE>(r.Byte(*b));
    // The layout divides by both: they stay within the rows' bounds.
    m_columns = std::clamp<BYTE>(m_columns, 1, 127);
    m_rows = std::clamp<BYTE>(m_rows, 1, 127);
    if (m_transparent)
        m_transparentColor = r.Long(m_transparentColor);
    if (m_displayStyle == 0 && r.Has(1))
        r.Text(m_displayName);
    if (m_selectStyle == 1 && r.Has(1))
        r.Text(m_highlightName);
    r.Byte();  // the text count, always 16
    for (char* tab : m_tabs) {
        if (!r.Has(1))
            return;
        r.Text(tab);
    }
    m_rounding = static_cast<BYTE>(r.Byte(m_rounding));
    // One byte and one word follow, so three bytes must be left; otherwise neither is read.
    if (r.Left() < 3)
        return;
    m_hideText = static_cast<BYTE>(r.Byte());
    m_iniList = static_cast<WORD>(r.Word());
    if (!r.Has(1))
        return;
    m_dragEditing = static_cast<BYTE>(r.Byte());
    if (!r.Has(2))
        return;
    m_bitmapFont = static_cast<BYTE>(r.Byte());
    m_bitmapNumber = static_cast<BYTE>(r.Byte());
}

// ---- Cells ------------------------------------------------------------------------------------

bool VTGridControl::CellEnabled(int k) const
{
    return k < 0 || k >= static_cast<int>(m_enable.size()) || m_enable[static_cast<size_t>(k)] != 0;
}

// Grows the list on demand and fills the gap with 1. On an empty list, EnableTab(5, 0) creates six
// entries: cells 0 to 4 enabled and cell 5 disabled. Cells outside 0 to 200 are ignored, which
// also bounds the list's size.
void VTGridControl::EnableTab(int cell, int enable)
{
    if (cell < 0 || cell > 200)
        return;
    if (static_cast<int>(m_enable.size()) <= cell)
        m_enable.resize(static_cast<size_t>(cell) + 1, 1);
    m_enable[static_cast<size_t>(cell)] = static_cast<BYTE>(enable);
}

// The buffer must hold 256 bytes. A nonzero m_iniList replaces the tab texts entirely; otherwise
// only cells 0 to 15 have a text, and every other index gives an empty string. Click, painting and
// the mouse wheel test all treat an empty label as an absent cell.
void VTGridControl::Label(int k, char* out)
{
    out[0] = 0;
    if (m_iniList) {
        m_pCallback->ReadFromEditorIni(m_iniList, k, out);
        out[255] = 0;
    } else if (k >= 0 && k < 16) {
        std::memcpy(out, m_tabs[k], 256);
        out[255] = 0;
    }
}

// Direction 0 fills each column from top to bottom before moving right, the other fills each row
// first. With 4 columns and 3 rows, cell 5 is at column 1, row 2 when vertical and at column 1,
// row 1 when horizontal. Integer division leaves spare pixels at the right and bottom: 80 wide
// with a frame of 2 and 3 columns gives cells of 25 and one pixel over.
CRect VTGridControl::CellRect(int k)
{
    const int fw = m_pCallback->GetFrameWidth(this);
    const int cellW = (m_width - 2 * fw) / std::max<int>(m_columns, 1);
    const int cellH = (m_height - 2 * fw) / std::max<int>(m_rows, 1);
    const int column = m_direction == 0 ? k / std::max<int>(m_rows, 1) : k % std::max<int>(m_columns, 1);
    const int row = m_direction == 0 ? k % std::max<int>(m_rows, 1) : k / std::max<int>(m_columns, 1);
    return CRect(fw + column * cellW, fw + row * cellH, fw + (column + 1) * cellW,
                 fw + (row + 1) * cellH);
}

// A block whose Max Value lies below its Min Value orders its cells from the lower bound up,
// for painting and clicks alike.
int VTGridControl::CellAt(const CPoint& point)
{
    if (!m_pCommon)
        return -1;
    const int fw = m_pCallback->GetFrameWidth(this);
    // At least one pixel, because a control smaller than its grid would otherwise cause a division
    // by zero below.
    const int cw = std::max(1, (m_width - 2 * fw) / std::max<int>(m_columns, 1));
    const int ch = std::max(1, (m_height - 2 * fw) / std::max<int>(m_rows, 1));
    const int column = (static_cast<int>(point.x) - fw) / cw;
    const int row = (static_cast<int>(point.y) - fw) / ch;
    // The reverse of CellRect: with 3 rows in vertical direction, column 1 and row 2 give 2 + 3 *
    // 1 = 5.
    const long long k = m_direction == 0 ? row + static_cast<long long>(m_rows) * column
                                         : column + static_cast<long long>(m_columns) * row;
    // Clamped to the range, so a click beyond the last cell picks the last one and the result is a
    // valid offset from the low value.
    return static_cast<int>(std::clamp<long long>(k, 0, RangeSpan(m_pCommon) - 1));
}

// Turns a point into a value: the cell index is added to the low bound. The early return also
// covers a missing block, for which CellAt gives -1. Cells that are disabled or have no label
// leave the value alone.
void VTGridControl::Click(CPoint& point)
{
    const int k = CellAt(point);
    if (k < 0)
        return;
    char label[256];
    Label(k, label);
    if (!label[0] || !CellEnabled(k))
        return;
    SetVal(GetLowVal(m_pCommon) + k, false, nullptr, 0, true, false, false);
}

void VTGridControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    Click(point);
}

void VTGridControl::LButtonDblClk(int flags, CPoint& point)
{
    VTControl::LButtonDblClk(flags, point);
    Click(point);
}

void VTGridControl::MouseMove(int, CPoint& point)
{
    // The bounds test matters because CellAt clamps: without it, a drag outside the control would
    // select a cell at the edge.
    if (m_dragEditing && point.x >= 0 && point.x < m_width && point.y >= 0 && point.y < m_height)
        Click(point);
}

void VTGridControl::GetString(char* out, int size)
{
    if (out && size > 0)
        GetStringForValue(out, size, m_pCommon ? m_pCallback->GetData(m_pCommon) : 0);
}

// Works for any value, not just the current one. With a low bound of 10, the value 12 gives the
// label of cell 2. The text is cut to fit the caller's buffer and is always terminated.
void VTGridControl::GetStringForValue(char* out, int size, int value)
{
    if (!out || size <= 0)
        return;
    out[0] = 0;
    if (!m_pCommon)
        return;
    char label[256];
    // A value far from the low end has no label (and no overflow on the way).
    const long long k = static_cast<long long>(value) - GetLowVal(m_pCommon);
    Label(k >= INT_MIN && k <= INT_MAX ? static_cast<int>(k) : -1, label);
    std::snprintf(out, static_cast<size_t>(size), "%s", label);
}

// False as soon as one value in the range has an empty label, since those are the cells Click
// refuses. Without an .ini list, a range of 0 to 16 fails at cell 16, because there are only 16
// tab texts. A reversed range is accepted without looking at labels.
bool VTGridControl::CanMouseWheel()
{
    if (!m_pCommon)
        return false;
    if (m_pCommon->m_max < m_pCommon->m_min)
        return true;
    int min = 0;
    int max = 0;
    GetMinMax(min, max);
    // The counter is wider than int so that it can step past a maximum of INT_MAX and end the
    // loop.
    for (long long v = min; v <= max; ++v) {
        char label[256];
        Label(static_cast<int>(v - min), label);
        if (!label[0])
            return false;
    }
    return true;
}

// ---- Painting ---------------------------------------------------------------------------------

void VTGridControl::Paint(CDC& dc) { PaintFramed(*this, dc, m_rounding != 0); }

// Paints in layers: background, then the mark on the selected cell, then the labels. The order
// matters, as the inversion or highlight picture would otherwise alter or cover the selected
// label.
void VTGridControl::PaintControl(CDC& dc, CDC& source, int w, int h)
{
    if (!m_pCommon)
        return;
    const int fw = m_pCallback->GetFrameWidth(this);
    const int value = m_pCallback->GetData(m_pCommon);
    const int low = GetLowVal(m_pCommon);
    const long long sel = static_cast<long long>(value) - low;
    m_cellWidth = (w - 2 * fw) / std::max<int>(m_columns, 1);
    m_cellHeight = (h - 2 * fw) / std::max<int>(m_rows, 1);
    // A value below the range becomes -1, and one far above stops at 1048576, beyond the 16129
    // cells of the largest grid. This keeps the rectangle arithmetic on small numbers.
    const int selCell = static_cast<int>(std::clamp<long long>(sel, -1, 1 << 20));
    m_selectedRect = CellRect(selCell);
    m_selectedColumn = m_direction == 0 ? selCell / m_rows : selCell % m_columns;
    m_selectedRow = m_direction == 0 ? selCell % m_rows : selCell / m_columns;
    const ::VTSkin* skin = m_pCallback->VTSkin();
    // As used below, entry 0 is the normal text colour, 1 the background, 2 the selected text and
    // 3 the selected cell.
    const BYTE* pens = m_pCommon->m_pens;
    CFont* font = m_pCallback->GetFont(m_fontSelect);
    CFont* oldFont = dc.SelectObject(font ? font : StockParameterFont());

    // Style 0 without a loaded picture falls through to the solid fill, because the next test
    // accepts 0 as well as 1. Style 2 matches neither and leaves what is already on the surface.
    if (m_displayStyle == 0 && m_pDisplay) {
        if (m_transparent)
            m_pCallback->BltTransparent(&dc, &source, m_pDisplay, this, m_transparentColor);
        else
            m_pDisplay->StretchBlt(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0,
                                   m_pDisplay->GetWidth(), m_pDisplay->GetHeight());
    } else if (m_displayStyle <= 1) {
        const CRect inner(fw, fw, w - fw, h - fw);
        CBrush back(SkinColour(skin, pens[1]));
        dc.FillRect(&inner, &back);
        if (pens[3] != pens[1]) {
            CBrush selected(SkinColour(skin, pens[3]));
            dc.FillRect(&m_selectedRect, &selected);
        }
    }
    const bool inRange = value >= low && value <= GetHighVal(m_pCommon);
    if (inRange && m_selectStyle == 2) {
        dc.InvertRect(&m_selectedRect);
    } else if (inRange && m_selectStyle == 1 && m_pHighlight) {
        dc.GetClip();
        // The highlight picture is stretched over the whole grid but clipped to the selected cell,
        // so each cell shows its own part of the picture. The clip is put back afterwards so that
        // the labels of the other cells can be drawn.
        dc.IntersectClipRect(m_selectedRect.left, m_selectedRect.top, m_selectedRect.right,
                             m_selectedRect.bottom);
        if (m_transparent)
            m_pCallback->BltTransparent(&dc, &source, m_pHighlight, this, m_transparentColor);
        else
            m_pHighlight->StretchBlt(&dc, fw, fw, w - 2 * fw, h - 2 * fw, 0, 0,
                                     m_pHighlight->GetWidth(), m_pHighlight->GetHeight());
        dc.SetClip();
    }
    if (!m_hideText) {
        // Transparent mode: the text is drawn without a filled box behind it, which would hide the
        // background and the selection.
        dc.SetBkMode(1);
        const UINT align = m_alignStyle == 0 ? DT_LEFT : m_alignStyle == 2 ? DT_RIGHT : DT_CENTER;
        const int range = RangeCount(*this, m_pCommon);
        // The second limit is the largest number of cells a grid can have, so a block with a huge
        // range does not keep the painter looping.
        for (int k = 0; k < range && k < 127 * 127; ++k) {
            char label[256];
            Label(k, label);
            if (!label[0])
                continue;
            const bool selected = k == sel;
            // Disabled cells are grey even when selected.
            const DWORD ink = CellEnabled(k) ? SkinColour(skin, pens[selected ? 2 : 0]) : 0x808080;
            CRect cell = CellRect(k);
            // Bitmap fonts take no ink colour, so the selected cell uses the next entry instead:
            // with m_bitmapNumber 5, normal cells use 5 and the selected one uses 6.
            if (m_bitmapFont) {
                m_pCallback->RenderMicroText(&dc, m_bitmapNumber + (selected ? 1 : 0), label, &cell,
                                             m_alignStyle == 0 ? 2 : m_alignStyle == 2 ? 4 : 8, 0);
                continue;
            }
            dc.SetTextColor(ink);
            dc.DrawText(label, -1, &cell, align | DT_VCENTER);
        }
    }
    // The device context belongs to the caller, so its earlier font is selected again.
    if (oldFont)
        dc.SelectObject(oldFont);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTGridControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTGridControl&>(source);
    m_direction = other.m_direction;
    m_displayStyle = other.m_displayStyle;
    m_selectStyle = other.m_selectStyle;
    m_alignStyle = other.m_alignStyle;
    m_transparent = other.m_transparent;
    m_fontSelect = other.m_fontSelect;
    m_hideText = other.m_hideText;
    m_dragEditing = other.m_dragEditing;
    m_transparentColor = other.m_transparentColor;
    std::memcpy(m_displayName, other.m_displayName, 256);
    std::memcpy(m_highlightName, other.m_highlightName, 256);
    std::memcpy(m_tabs, other.m_tabs, sizeof m_tabs);
    m_rounding = other.m_rounding;
    m_bitmapFont = other.m_bitmapFont;
    m_bitmapNumber = other.m_bitmapNumber;
    m_columns = other.m_columns;
    m_rows = other.m_rows;
    m_iniList = other.m_iniList;
    // Must come last: it reads the names and styles copied above.
    ReloadBitmaps();
}

void VTGridControl::CopyCommon(VTCommon& block, int n)
{
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

// The grid's rows are added only when AddGeneralRows returns true. Each row points straight at the
// field it edits, so the control must outlive the rows.
void VTGridControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Grid Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Grid Parameters", "Grid specific parameters"));
    // The limits of 1 to 127 here and in the next row match the clamp in Load; PaintControl
    // divides by both fields without a check of its own.
    rows.Add(new UByteEdit(&m_columns, 1, 127, *this, nullptr, "Horizontal elements",
                           "number of elements displayed horizontally", OnGridEdit));
    rows.Add(new UByteEdit(&m_rows, 1, 127, *this, nullptr, "Vertical elements",
                           "number of elements displayed vertically", OnGridEdit));
    rows.Add(new UByteListEdit(&m_direction, ListNames(kDirectionNames), 0, *this, nullptr,
                               "Direction", "Set direction of tab", OnGridEdit));
    rows.Add(new CheckEdit(&m_dragEditing, OnGridEdit, *this, nullptr, "Enable Drag Editing",
                           "allow tab to be edited by clicking and dragging the mouse"));
    rows.Add(new UByteListEdit(&m_displayStyle, ListNames(kDisplayNames), 0, *this, nullptr,
                               "Display Style", "Set the tab's display style", OnReload));
    rows.Add(new UByteListEdit(&m_selectStyle, ListNames(kSelectNames), 0, *this, nullptr,
                               "Select Style", "Set how the tab displays its selected state",
                               OnReload));
    rows.Add(new UByteListEdit(&m_alignStyle, ListNames(kAlignNames), 0, *this, nullptr,
                               "Align Style", "Select how text is displayed in the tab", OnGridEdit));
    rows.Add(new TextEdit(m_displayName, *this, nullptr, "Display Bitmap",
                          "The Bitmap to use for the tab", OnReload, 0));
    rows.Add(new TextEdit(m_highlightName, *this, nullptr, "Highlight Bitmap",
                          "The Bitmap to highlight the tab", OnReload, 0));
    rows.Add(new CheckEdit(&m_transparent, OnGridEdit, *this, nullptr, "Make Transparent",
                           "Make the background bitmap transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, OnGridEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    for (int i = 0; i < 16; ++i)
        rows.Add(new TextEdit(m_tabs[i], *this, nullptr, TabTitles[i], "The text to use for the tab",
                              OnGridEdit, 0));
    rows.Add(new UByteListEdit(&m_fontSelect, ListNames(kFontNames), 0, *this, nullptr,
                               "Font Select", "Select the font to use", OnGridEdit));
    rows.Add(new CheckEdit(&m_rounding, OnGridEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    rows.Add(new CheckEdit(&m_hideText, OnGridEdit, *this, nullptr, "Hide Text", "Don't render the text"));
    // Zero means that the tab texts above are used.
    rows.Add(new UWordEdit(&m_iniList, 0, 65535, *this, nullptr, "Read from .ini",
                           "get the text from an .ini string list", nullptr));
    rows.Add(new UByteListEdit(&m_bitmapFont, ListNames(kBitmapFontNames), 0, *this, nullptr,
                               "Enable", "Set whether to use a bitmap font stored in the Bitmap List",
                               OnGridEdit));
    rows.Add(new UByteEdit(&m_bitmapNumber, 0, 255, *this, nullptr, "Bitmap #",
                           "the location in the bitmap list where the font is located", OnGridEdit));
}
