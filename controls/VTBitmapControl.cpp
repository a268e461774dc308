// VTBitmapControl: the "BMAP" record, rows, selection and the drawing of its 25 types.
#include "controls/VTBitmapControl.h"

#include <algorithm>
#include <cstring>

#include "controls/ControlColours.h"
#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/RecordBytes.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"
#include "templates/ParmEdit.h"
#include "templates/VTSkin.h"

// Stores, edits and paints a decoration whose look is chosen by one type number. Save and Load
// carry the type with either a file name or six style bytes. PaintControl first handles the file
// picture, then resolves colour indexes against the skin and switches on the type. The drawing
// helpers share one DrawPicture, which picks tiling, stretching, framing or transparency. Pictures
// from a file must be loaded through CreateTheBitmap before painting, and mouse clicks only change
// the selection and the current gadget.
const char* const kBitmapTypeNames[kBitmapTypeCount] = {
    "File Bitmap", "Rectangle", "Ellipse", "Fill Rectangle", "Fill Ellipse", "Image",
    "Rectangle !3d", "Fill Rectangle !3d", "Bitmap (Bitmap list)", "Scaled Bitmap (bitmap list)",
    "Round Rect", "Round Rect w/File Bitmap", "Round Rect w/Color", "Horizontal Line",
    "Vertical Line", "UL -> LR Line", "LL -> UR Line", "Right Arrow", "Left Arrow", "Up Arrow",
    "Down Arrow", "Background", "Saw Up", "Tri", "Sqr 1"};

namespace {

const char kBitmapTag[4] = {'B', 'M', 'A', 'P'};
const char* const kPatternNames[] = {"Solid A Pen (Fore)", "Solid B Pen (Back)", "75% B Pen",
                                     "50% B Pen",          "40% B Pen",          "30% B Pen",
                                     "20% B Pen",          "10% B Pen"};

constexpr auto OnBitmapControlEdit = RedrawOnEdit;

// CopyProperties fills this by position, so the order of the fields must match its initialiser
// list. All eight are BYTEs, and a swapped pair would compile without complaint.
struct BitmapProperties {
    BYTE foreColor, backColor, borderThickness, borderColor, xRounding, yRounding, frameSize,
        value;
};
// One clipboard shared by all bitmap controls, so properties can be carried from one control to
// another. It stays empty until the first CopyProperties, which the flag below records.
BitmapProperties g_bitmapProperties;
bool g_bitmapPropertiesSet = false;

// FillRect leaves out the right and bottom edges, so a rectangle of 0, 0, w, h covers exactly w by
// h pixels.
void BitmapFill(CDC& dc, const CRect& r, DWORD colour)
{
    CBrush brush(colour);
    dc.FillRect(&r, &brush);
}

void Polyline(CDC& dc, std::initializer_list<POINT> points, int width, DWORD colour)
{
    // A width of 0 is raised to 1, so callers may pass a thickness or value field straight from
    // the control.
    CPen pen(PS_SOLID, std::max(width, 1), colour);
    CPen* old = dc.SelectObject(&pen);
    bool first = true;
    for (const POINT& p : points) {
        if (first)
            dc.MoveTo(p.x, p.y);
        else
            dc.LineTo(p.x, p.y);
        first = false;
    }
    // The pen lives on this stack frame, so the old one must be back in the DC before the pen is
    // destroyed.
    dc.SelectObject(old);
}

void Triangle(CDC& dc, POINT a, POINT b, POINT c, DWORD colour)
{
    const POINT points[3] = {a, b, c};
    CRgn region;
    // The region is filled without an outline, so the triangle has no border colour of its own.
    region.CreatePolygonRgn(points, 3, 1);
    CBrush brush(colour);
    dc.FillRgn(&region, &brush);
}

// Two strokes around the control: dark up the left and along the top, light back round, or the
// other way for a raised frame.
void Frame3d(CDC& dc, int w, int h, int width, bool raised)
{
    const DWORD first = raised ? 0xFFFFFF : 0x000000;
    const DWORD second = raised ? 0x000000 : 0xFFFFFF;
    // With a one-pixel pen LineTo leaves out its last pixel. The first stroke stops short of the
    // top right corner, where the second begins, and the second stops short of the bottom left
    // corner, where the first began, so both corners are covered.
    Polyline(dc, {{0, h - 1}, {0, 0}, {w - 1, 0}}, width, first);
    Polyline(dc, {{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}}, width, second);
}

}  // namespace

VTControl* CreateBitmapControl(VTCallback& callback) { return new VTBitmapControl(callback); }

VTBitmapControl::VTBitmapControl(VTCallback& callback) : VTControl(callback)
{
    // Copy compares this number before it casts the source control to VTBitmapControl.
    m_type = 9;
    m_style = 1;
}

VTBitmapControl::~VTBitmapControl() { ReleasePicture(*m_pCallback, m_pBitmap); }

// Loads the picture named by m_bitmapFile. Load only fills in the name, so this has to run
// afterwards, through MainThreadDiskLoadInit, before a file picture can be painted. It also runs
// after Copy and after an edit of the file name.
void VTBitmapControl::CreateTheBitmap()
{
    ReloadPicture(*m_pCallback, m_pBitmap, m_bitmapFile, m_bitmapType == 0);
}

void VTBitmapControl::SetStyle(int style)
{
    // Only the low byte is kept and no range is checked here; a number without a case in
    // PaintControl simply paints nothing.
    m_bitmapType = static_cast<BYTE>(style);
    Invalidate(false);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTBitmapControl::SaveSize()
{
    // Eight bytes of tag and length, the base part, the type, then six style bytes or a length
    // byte and the name, the transparency flag with its optional colour, and four closing bytes.
    // Type 1 without transparency adds 8 + 1 + 6 + 1 + 4 = 20 to the base size; with transparency
    // it adds 24. Save must write exactly this many bytes.
    return 8 + VTControl::SaveSize() + 1 +
           (m_bitmapType ? 6 : 1 + static_cast<unsigned>(strnlen(m_bitmapFile, 255))) + 1 +
           (m_makeTransparent ? 4 : 0) + 4;
}

void VTBitmapControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    // A buffer that is missing or too small is left untouched, and the caller gets no sign of it.
    if (!buffer || size < total)
        return;
    record::Writer w(buffer, total);
    w.Bytes(kBitmapTag, 4);
    // The stored length counts what follows the tag and the length itself, hence the 8 taken off.
    w.Long(total - 8);
    const unsigned ctrl = VTControl::SaveSize();
    VTControl::Save(w.At(), ctrl);
    // The base class writes through a bare pointer, so the control's own fields get a second
    // writer that starts just past the base part.
    record::Writer t(buffer + 8 + ctrl, total - 8 - ctrl);
    t.Byte(m_bitmapType);
    // Type 0 stores the file name and the other types store these six bytes in its place. Load
    // branches on the type it has just read, so the type has to come first and the byte order must
    // be the same in both.
    if (m_bitmapType) {
        for (BYTE b : {m_foreColor, m_backColor, m_borderThickness, m_borderColor, m_fillPattern,
                       m_value})
            t.Byte(b);
    } else {
        t.Text(m_bitmapFile);
    }
    t.Byte(m_makeTransparent);
    if (m_makeTransparent)
        t.Long(m_transparentColor);
    for (BYTE b : {m_tiled, m_xRounding, m_yRounding, m_frameSize})
        t.Byte(b);
}

void VTBitmapControl::Load(unsigned char* buffer, unsigned size)
{
    // A bitmap binds nothing: its record has no "CMMN" part.
    record::Reader r(nullptr, 0);
    // A record that the head check turns down leaves the fields below as they were.
    if (!LoadRecordHead(*this, nullptr, buffer, size, kBitmapTag, r, false))
        return;
    // Each read passes the field's present value as the fallback, here and below.
    m_bitmapType = static_cast<BYTE>(r.Byte(m_bitmapType));
    if (m_bitmapType) {
        for (BYTE* b : {&m_foreColor, &m_backColor, &m_borderThickness, &m_borderColor,
                        &m_fillPattern, &m_value})
            *b = static_cast<BYTE>(r.Byte(*b));
    } else if (r.Has(1)) {
        const unsigned n = std::min(r.Byte(), r.Left());
        r.Bytes(m_bitmapFile, n);
        // The length is a single byte, so n is at most 255 and the terminator always fits in the
        // 256-byte array.
        m_bitmapFile[n] = 0;
    }
    m_makeTransparent = static_cast<BYTE>(r.Byte(m_makeTransparent));
    if (m_makeTransparent)
        m_transparentColor = r.Long(m_transparentColor);
    // Exactly three bytes left means a record that ends before the frame size; m_frameSize then
    // keeps its value. This has to be measured before the loop below consumes those bytes.
    const bool older = r.Left() == 3;
    for (BYTE* b : {&m_tiled, &m_xRounding, &m_yRounding})
        *b = static_cast<BYTE>(r.Byte(*b));
    if (!older)
        m_frameSize = static_cast<BYTE>(r.Byte(m_frameSize));
}

// ---- Mouse ------------------------------------------------------------------------------------

void VTBitmapControl::Select(int flags, bool authoring)
{
    // In authoring mode a click with this bit set flips the selection and stops there, so the
    // current gadget does not change.
    if (authoring && (flags & 0x10)) {
        SetSelected(GetSelected() ? 0 : 1);
        return;
    }
    SetSelected(1);
    // A negative flags value selects the control without making it the current gadget.
    if (flags < 0)
        return;
    if (m_pCallback->GetCurrentGadget() != this) {
        m_pCallback->SetCurrentGadget(this);
        // The selection frame is painted in authoring mode only, so no redraw is asked for outside
        // it.
        if (authoring)
            Invalidate(false);
    }
}

void VTBitmapControl::LButtonDown(int flags, CPoint&)
{
    const bool authoring = m_pCallback->GetWJMode();
    // Outside authoring mode the left button is ignored unless isEditCtl allows it; the right
    // button acts in authoring mode alone.
    if (!authoring && !isEditCtl())
        return;
    Select(flags, authoring);
}

void VTBitmapControl::RButtonDown(int flags, CPoint&)
{
    if (m_pCallback->GetWJMode())
        Select(flags, true);
}

// ---- Painting ---------------------------------------------------------------------------------

int VTBitmapControl::SkinGroup(int type, int w, int h)
{
    // Both sides must exceed 32 for the large group. For type 3, 33 by 33 gives 2, 20 by 100 gives
    // 1 and 100 by 20 gives 0; a small square counts as tall and gives 1.
    if (type == 3)
        return w > 32 && h > 32 ? 2 : h >= w ? 1 : 0;
    // The other types use groups 3 to 5: 33 by 33 gives 5, 100 by 20 gives 3, and 20 by 100 or a
    // small square gives 4.
    return w > 32 && h > 32 ? 5 : w > h ? 3 : 4;
}

// Clips to the rounded outline while the content is drawn. The clipping must be cleared before the
// selection frame, or the frame would lose its corners. Rounding on one axis is enough to turn
// clipping on.
void VTBitmapControl::Paint(CDC& dc)
{
    const bool rounded = m_xRounding || m_yRounding;
    if (rounded)
        SetRoundRectClipping(dc, dc, m_xRounding, m_yRounding);
    PaintControl(dc, dc, m_width, m_height);
    if (rounded)
        ClearClipping(dc);
    if (m_selected && m_pCallback->GetWJMode())
        m_pCallback->DrawActiveFrame(&dc, this);
    m_imageDirty = 0;
}

// Draws a picture over w by h, tiled or stretched. In both cases a frame size wins over
// transparency, and the transparent colour is then not used; without a VTBasics the frame size is
// passed over and the next choice applies. The picture must not be null, which the callers check.
void VTBitmapControl::DrawPicture(CDC& dc, CDC& source, KLFileBitmap* picture, bool tiled, int w,
                                  int h)
{
    VTBasics* basics = m_pCallback->GetVTBasics();
    if (tiled) {
        if (m_frameSize && basics)
            basics->BltWithFrameSize(dc, picture, w, h, m_frameSize);
        else if (m_makeTransparent)
            picture->BitBltTiledTransparent(&dc, 0, 0, w, h, 0, 0, m_transparentColor);
        else
            picture->BitBltTiled(&dc, 0, 0, w, h, 0, 0);
        return;
    }
    if (m_frameSize && basics)
        basics->StretchWithFrameSize(dc, picture, w, h, m_frameSize);
    else if (m_makeTransparent)
        m_pCallback->BltTransparent(&dc, &source, picture, this, m_transparentColor);
    else
        picture->StretchBlt(&dc, 0, 0, w, h, 0, 0, picture->GetWidth(), picture->GetHeight());
}

void VTBitmapControl::PaintControl(CDC& dc, CDC& source, int w, int h)
{
    const int type = m_bitmapType;
    if (type == 0) {
        if (!m_pBitmap)
            return;
        // True when the picture covers the area in both directions, so one copy would be enough.
        const bool fits = m_pBitmap->GetWidth() >= w && m_pBitmap->GetHeight() >= h;
        // A tiled picture with a frame size that is too small in either direction is tiled plainly
        // and its frame size ignored. A 64 by 64 picture in a 100 by 40 control takes this path,
        // because 64 is less than 100.
        if (m_tiled && m_frameSize && !fits) {
            if (m_makeTransparent)
                m_pBitmap->BitBltTiledTransparent(&dc, 0, 0, w, h, 0, 0, m_transparentColor);
            else
                m_pBitmap->BitBltTiled(&dc, 0, 0, w, h, 0, 0);
            return;
        }
        DrawPicture(dc, source, m_pBitmap, m_tiled != 0, w, h);
        return;
    }
    int f = m_foreColor;
    int b = m_borderColor;
    if (m_pCallback->GetBlackAndWhite()) {
        // In black and white, indexes 0 and 1 stay as they are and every higher one becomes 8.
        f = f > 1 ? 8 : f;
        b = b > 1 ? 8 : b;
    }
    const int skinStyle = m_pCallback->getSkinStyle();
    // A non-zero skin style replaces the fore index, whatever the control or the black-and-white
    // step chose, so it has to come after that step. Style 3 also fixes the border of type 10 at
    // index 7.
    if (skinStyle) {
        f = skinStyle;
        if (skinStyle == 3 && type == 10)
            b = 7;
    }
    const ::VTSkin* skin = m_pCallback->VTSkin();
    const DWORD fore = SkinColour(skin, f);
    const DWORD border = SkinColour(skin, b);
    const int value = m_value;
    // Draws the title strip and outline shared by types 10, 11 and 12. The value is the strip's
    // height: 20 fills rows 0 to 19 in the border colour. It must run after the background, which
    // would otherwise cover it.
    auto titleAndBorder = [&] {
        if (value)
            BitmapFill(dc, CRect(0, 0, w, value), border);
        // A thickness of 0 still gives a one-pixel outline.
        CPen pen(PS_SOLID, std::max<int>(m_borderThickness, 1), border);
        CPen* oldPen = dc.SelectObject(&pen);
        // The null brush keeps RoundRect from filling the inside and wiping out the background
        // already drawn.
        CBrush* oldBrush = static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
        dc.RoundRect(0, 0, w, h, m_xRounding, m_yRounding);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
    };
    switch (type) {
    case 1:
    case 10: {
        // Type 10 uses the same skin groups as type 1.
        const int group = SkinGroup(1, w, h);
        KLFileBitmap* picture = m_pCallback->SkinBitmaps(group, f);
        const bool tiled = picture && m_pCallback->SkinTiled(group, f);
        // A side under 2 pixels, no skin picture for this group and colour, or new mode being off
        // all lead to the plain sunken frame instead.
        if (w >= 2 && h >= 2 && picture && m_pCallback->GetNewMode()) {
            if (type != 10 || m_frameSize)
                DrawPicture(dc, source, picture, tiled, w, h);
            else if (tiled)
                picture->BitBltTiled(&dc, 0, value, w - m_borderThickness, h - value, 0, 0);
            else if (!m_makeTransparent)
                picture->StretchBlt(&dc, 0, 0, w, h, 0, 0, picture->GetWidth(), picture->GetHeight());
        } else {
            Frame3d(dc, w, h, m_borderThickness, false);
        }
        if (type == 10)
            titleAndBorder();
        break;
    }
    case 2:
    case 4: {
        // The filled ellipse's outline takes m_borderColor as set, so the remapping of b above
        // does not touch it. The hollow one is drawn in the fore colour.
        CPen pen(PS_SOLID, 1, type == 2 ? fore : SkinColour(skin, m_borderColor));
        CBrush brush(fore);
        CPen* oldPen = dc.SelectObject(&pen);
        // The hollow ellipse needs a null brush so that what lies behind it stays visible.
        CBrush* oldBrush = type == 2 ? static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH))
                                     : dc.SelectObject(&brush);
        dc.Ellipse(1, 1, w - 1, h - 1);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        break;
    }
    case 3: {
        const int group = SkinGroup(3, w, h);
        // Unlike types 1 and 10, a skin picture is used here whether or not new mode is on.
        if (KLFileBitmap* picture = m_pCallback->SkinBitmaps(group, f)) {
            DrawPicture(dc, source, picture, m_pCallback->SkinTiled(group, f), w, h);
        } else {
            Frame3d(dc, w, h, m_borderThickness, true);
            // Painted after the frame and over all but the outermost ring of pixels, so the raised
            // edge shows one pixel wide however thick the frame was.
            BitmapFill(dc, CRect(1, 1, w - 1, h - 1), fore);
        }
        break;
    }
    case 6: {
        CBrush brush(fore);
        const CRect all(0, 0, w, h);
        dc.FrameRect(&all, &brush);
        break;
    }
    case 7: {
        CRect area(0, 0, w, h);
        if (m_borderThickness) {
            CBrush brush(border);
            dc.FrameRect(&area, &brush);
            // FrameRect draws a line one unit wide whatever the thickness; the thickness sets how
            // far the fill is held back. At 3 the fill starts at 3, 3.
            area.DeflateRect(m_borderThickness, m_borderThickness);
        }
        BitmapFill(dc, area, fore);
        break;
    }
    case 8:
    case 9: {
        // For types 8 and 9 the value is an index into the callback's bitmap list. The count is
        // checked first, so GetBitmap is not asked for an entry past the end, and such an index
        // draws nothing.
        KLFileBitmap* picture = value < m_pCallback->GetNumBitmaps() ? m_pCallback->GetBitmap(value) : nullptr;
        if (!picture)
            break;
        VTBasics* basics = m_pCallback->GetVTBasics();
        if (type == 8) {
            if (m_frameSize && basics)
                basics->BltWithFrameSize(dc, picture, w, h, m_frameSize);
            else
                picture->BitBlt(&dc, 0, 0, picture->GetWidth(), picture->GetHeight(), 0, 0);
        } else {
            DrawPicture(dc, source, picture, false, w, h);
        }
        break;
    }
    case 11:
        if (m_pBitmap) {
            // An untiled, unframed picture marked transparent is not drawn, as with type 10. The
            // strip and outline follow in any case, even when no picture is loaded.
            if (m_tiled || m_frameSize || !m_makeTransparent)
                DrawPicture(dc, source, m_pBitmap, m_tiled != 0, w, h);
        }
        titleAndBorder();
        break;
    case 12:
        BitmapFill(dc, CRect(0, 0, w, h), fore);
        titleAndBorder();
        break;
    case 13:
    case 14: {
        // The value is the line's thickness, with 0 taken as 1. A horizontal line of 3 in a height
        // of 20 starts at (20 - 3) / 2 = 8 and covers rows 8 to 10.
        const int t = value ? value : 1;
        // Under a skin style the fore index has been replaced by the style number, so the line
        // takes the border colour instead.
        const DWORD colour = skinStyle ? border : fore;
        if (type == 13)
            BitmapFill(dc, CRect(0, (h - t) / 2, w, (h - t) / 2 + t), colour);
        else
            BitmapFill(dc, CRect((w - t) / 2, 0, (w - t) / 2 + t, h), colour);
        break;
    }
    case 15:
        // The end point lies one past the last pixel because LineTo does not paint the point it is
        // given.
        Polyline(dc, {{0, 0}, {w, h}}, value ? value : 1, fore);
        break;
    case 16:
        Polyline(dc, {{w, 0}, {0, h}}, value ? value : 1, fore);
        break;
    case 17:
        Triangle(dc, {0, 0}, {w - 1, h / 2}, {0, h - 1}, fore);
        break;
    case 18:
        Triangle(dc, {0, h / 2}, {w - 1, 0}, {w - 1, h - 1}, fore);
        break;
    case 19:
        Triangle(dc, {w / 2, 0}, {w - 1, h - 1}, {0, h - 1}, fore);
        break;
    case 20:
        Triangle(dc, {0, 0}, {w - 1, 0}, {w / 2, h - 1}, fore);
        break;
    case 22: {
        // Half the stroke width is kept free at the edges so a thick pen stays inside the control.
        // At 40 by 20 with a value of 4 the points are 2,18 then 37,2 then 37,18.
        const int q = value / 2;
        Polyline(dc, {{q, h - q}, {w - 1 - q, q}, {w - 1 - q, h - q}}, value, fore);
        break;
    }
    case 23: {
        const int q = value / 2;
        Polyline(dc, {{q, h - q}, {w / 2, q}, {w - 1 - q, h - q}}, value, fore);
        break;
    }
    case 24: {
        // The wave has a four-pixel lead at the left and its falling edge four pixels from the
        // right. At 40 by 20 with a value of 2, m is 1 and y is 19: along from 1 to 5, up to row
        // 1, across to 36, down to 19 and out to 39.
        const int m = value / 2;
        const int y = h - m;
        Polyline(dc, {{m, y}, {m + 4, y}, {m + 4, m}, {w - 4, m}, {w - 4, y}, {w - 1, y}}, value,
                 fore);
        break;
    }
    // Types 5 and 21 have no case above and end here, as do numbers past 24, so they draw nothing.
    default:
        break;
    }
}

// ---- Designer ---------------------------------------------------------------------------------

void VTBitmapControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // The base fields are copied from a control of another type too; the cast below is valid only
    // when the types agree.
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTBitmapControl&>(source);
    std::memcpy(m_bitmapFile, other.m_bitmapFile, sizeof m_bitmapFile);
    m_bitmapType = other.m_bitmapType;
    m_foreColor = other.m_foreColor;
    m_backColor = other.m_backColor;
    m_borderThickness = other.m_borderThickness;
    m_borderColor = other.m_borderColor;
    m_fillPattern = other.m_fillPattern;
    m_value = other.m_value;
    m_makeTransparent = other.m_makeTransparent;
    m_transparentColor = other.m_transparentColor;
    m_tiled = other.m_tiled;
    m_xRounding = other.m_xRounding;
    m_yRounding = other.m_yRounding;
    m_frameSize = other.m_frameSize;
    // Must come last, because it loads by the name and type just copied. The picture pointer
    // itself is not copied, since each control releases its own in its destructor.
    CreateTheBitmap();
}

void VTBitmapControl::CopyProperties()
{
    // Type, file name, fill pattern, tiling and transparency are not taken along, so pasting
    // changes the look of a control but not what kind it is.
    g_bitmapProperties = {m_foreColor, m_backColor, m_borderThickness, m_borderColor,
                    m_xRounding, m_yRounding, m_frameSize,       m_value};
    g_bitmapPropertiesSet = true;
}

void VTBitmapControl::PasteProperties()
{
    // Before any copy the clipboard holds zeros, which would wipe the control's settings. The
    // method does not ask for a redraw itself.
    if (!g_bitmapPropertiesSet)
        return;
    m_foreColor = g_bitmapProperties.foreColor;
    m_backColor = g_bitmapProperties.backColor;
    m_borderThickness = g_bitmapProperties.borderThickness;
    m_borderColor = g_bitmapProperties.borderColor;
    m_xRounding = g_bitmapProperties.xRounding;
    m_yRounding = g_bitmapProperties.yRounding;
    m_frameSize = g_bitmapProperties.frameSize;
    m_value = g_bitmapProperties.value;
}

// Builds the editor rows for the current tab. The rows hold pointers into this control's fields,
// so they must not outlive it, and CPtrArray does not delete what it points to, so whoever
// receives the list must free the rows.
void VTBitmapControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    rows.Add(new HeaderEdit(*this, nullptr, "Bitmap Control",
                            "General parameters common to most controls"));
    const int tab = m_pCallback->GetTab();
    // Tab 0 gets the base rows and goes on to the background rows only when all is set; tab 1 gets
    // the heading alone; any other tab goes straight to the background rows.
    if (tab == 0) {
        VTControl::BuildParmEditList(rows, all);
        if (!all)
            return;
    }
    if (tab == 1)
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Background Parameters",
                            "Background specific parameters"));
    const CStringArray colours = ColourNames(m_pCallback);
    // A name's position in the list is the type number that PaintControl switches on and records
    // store, so entries may be appended but not reordered.
    rows.Add(new UByteListEdit(&m_bitmapType, ListNames(kBitmapTypeNames), 0, *this, nullptr,
                               "Type", "Select the type of background", OnBitmapControlEdit));
    rows.Add(new TextEdit(m_bitmapFile, *this, nullptr, "Bitmap File", "Enter the bitmap to load",
                          [](ParmEdit& row) {
                              // The picture is reloaded before the redraw is asked for, so the
                              // paint that follows finds the new file.
                              static_cast<VTBitmapControl*>(row.m_pControl)->CreateTheBitmap();
                              row.m_pControl->Invalidate(false);
                          },
                          0));
    rows.Add(new UByteListEdit(&m_foreColor, colours, 0, *this, nullptr, "Fore Color",
                               "Select the color of the text", OnBitmapControlEdit));
    rows.Add(new UByteListEdit(&m_backColor, colours, 0, *this, nullptr, "Back Color",
                               "Background color used when the 'Opaque' option is set", OnBitmapControlEdit));
    rows.Add(new UByteListEdit(&m_fillPattern, ListNames(kPatternNames), 0, *this, nullptr,
                               "Fill Pattern", "The pattern to use to fill rectangles and ellipses",
                               OnBitmapControlEdit));
    rows.Add(new UByteEdit(&m_borderThickness, 0, 255, *this, nullptr, "Border Thickness",
                           "Draw a Border", OnBitmapControlEdit));
    rows.Add(new UByteListEdit(&m_borderColor, colours, 0, *this, nullptr, "Border Color",
                               "Color used to draw the border", OnBitmapControlEdit));
    rows.Add(new CheckEdit(&m_makeTransparent, OnBitmapControlEdit, *this, nullptr, "Make Transparent",
                           "Make the background bitmap transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, OnBitmapControlEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    rows.Add(new CheckEdit(&m_tiled, OnBitmapControlEdit, *this, nullptr, "Tiled",
                           "Draw the bitmap tiled instead of stretched"));
    rows.Add(new UByteEdit(&m_value, 0, 255, *this, nullptr, "Val/Image Num", "Image #/Extra Value",
                           OnBitmapControlEdit));
    rows.Add(new UByteEdit(&m_xRounding, 0, 255, *this, nullptr, "X Rounding",
                           "Specify the amount of horizontal corner rounding (custom bitmaps only)",
                           OnBitmapControlEdit));
    rows.Add(new UByteEdit(&m_yRounding, 0, 255, *this, nullptr, "Y Rounding",
                           "Specify the amount of vertical corner rounding (custom bitmaps only)",
                           OnBitmapControlEdit));
    rows.Add(new UByteEdit(&m_frameSize, 0, 255, *this, nullptr, "Frame Size",
                           "the size of the border to use when stretching", OnBitmapControlEdit));
}
