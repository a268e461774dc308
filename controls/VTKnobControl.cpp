// VTKnobControl: construction, the "KNOB" record, mouse and typed editing, designer rows and the
// property clipboard.
#include "controls/VTKnobControl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/VTCommon.h"
#include "controls/ValueEntry.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/FreeFunctions.h"
#include "templates/ParmEdit.h"

namespace {

// Keeps a knob's settings, stores them in its record and turns mouse positions into values of its
// binding. A click or drag reaches NewKnob, which takes the value from the angle around the centre
// or from a straight distance, depending on the user's knob preference, and passes it to SetVal.
// Copy and the property clipboard move the knob's own fields through the same pair, Take and Give,
// and then reload the picture. SaveSize, Save, Load and FlipThis follow the same conditions on the
// transparency and popup styles and have to be changed together.
const char kTag[4] = {'K', 'N', 'O', 'B'};

// The position in each of these lists is the stored value, so reordering names would change the
// meaning of saved knobs.
const char* const kTransparencyNames[] = {"Off", "RealTime Transparent", "Static Transparent"};
const char* const kPatternNames[] = {"0) Solid B Pen", "1) Solid A Pen", "2) 75% A Pen",
                                     "3) 50% A Pen",   "4) 40% A Pen",   "5) 30% A Pen",
                                     "6) 20% A Pen",   "7) 10% A Pen"};
const char* const kFontNames[] = {"Parameter Font", "Label Font",    "Title Font",
                                  "Custom Font 1",  "Custom Font 2", "Custom Font 3",
                                  "Custom Font 4",  "Custom Font 5"};

// Decides the record's layout: styles 2 to 4 store an ID and an offset, style 0 an offset alone,
// other styles neither.
bool StoresIdAndOffset(int style) { return style >= 2 && style <= 4; }

constexpr auto OnEdit = RedrawOnEdit;

// The knob's own fields that Copy and the property clipboard carry.
struct Properties {
    DWORD transparentColor = 0xC0C0C0;
    BYTE styles[6] = {};  // pattern, border, border colour, cap, cap colour, transparency
    BYTE popupStyle = 0;
    char customKnob[256] = {};
    DWORD popupId = 0;
    int popupOffset = 0;
    BYTE embedNumber = 0;
    BYTE fontSelect = 1;
};
// One clipboard for all knobs, so properties copied from one can be pasted into another.
Properties g_clipboard;
// Until the first copy the clipboard holds plain defaults; this flag keeps a paste from applying
// them.
bool g_clipboardFilled = false;

Properties Take(const VTKnobControl& k)
{
    Properties p;
    p.transparentColor = k.m_transparentColor;
    // The order must match the pointer list in Give, as the six bytes are matched by position
    // alone.
    const BYTE styles[6] = {k.m_displayPattern, k.m_border,   k.m_borderColor,
                            k.m_cap,            k.m_capColor, k.m_transparencyStyle};
    std::memcpy(p.styles, styles, sizeof styles);
    p.popupStyle = k.m_popupStyle;
    std::memcpy(p.customKnob, k.m_customKnob, sizeof p.customKnob);
    p.popupId = k.m_popupId;
    p.popupOffset = k.m_popupOffset;
    p.embedNumber = k.m_embedNumber;
    p.fontSelect = k.m_fontSelect;
    return p;
}

void Give(const Properties& p, VTKnobControl& k)
{
    k.m_transparentColor = p.transparentColor;
    BYTE* styles[6] = {&k.m_displayPattern, &k.m_border,   &k.m_borderColor,
                       &k.m_cap,            &k.m_capColor, &k.m_transparencyStyle};
    for (int i = 0; i < 6; ++i)
        *styles[i] = p.styles[i];
    k.m_popupStyle = p.popupStyle;
    std::memcpy(k.m_customKnob, p.customKnob, sizeof k.m_customKnob);
    // Makes sure the name is terminated, whatever the last byte held.
    k.m_customKnob[255] = 0;
    k.m_popupId = p.popupId;
    k.m_popupOffset = p.popupOffset;
    k.m_embedNumber = p.embedNumber;
    k.m_fontSelect = p.fontSelect;
}

}  // namespace

VTControl* CreateKnobControl(VTCallback& callback) { return new VTKnobControl(callback); }

VTKnobControl::VTKnobControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 7;
    // The knob owns this block and deletes it in its destructor. Several methods still check it
    // for null.
    m_pCommon = callback.CreateCommon(this);
}

VTKnobControl::~VTKnobControl()
{
    delete m_pCommon;
    ReleasePicture(*m_pCallback, m_pKnobBitmap);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTKnobControl::SaveSize()
{
    // The fixed 22 bytes include 14 written by Save itself: six style bytes, the name's length,
    // the popup style, two degree words, the embed flag and the font. The name counts for at most
    // 255 characters, the most a length byte can express.
    unsigned size = VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 22 +
                    static_cast<unsigned>(strnlen(m_customKnob, 255));
    // Both conditions must match those in Save: the colour is present for a nonzero transparency
    // style, and the popup fields depend on the popup style.
    if (m_transparencyStyle)
        size += 4;
    if (StoresIdAndOffset(m_popupStyle))
        size += 8;
    else if (m_popupStyle == 0)
        size += 4;
    return size;
}

void VTKnobControl::FlipThis()
{
    // Swaps the longs that the present styles put in the record, then both degree words. Popup
    // style 0 is passed over because Save writes its offset byte by byte in a fixed order.
    if (m_transparencyStyle)
        FlipLong(m_transparentColor);
    if (StoresIdAndOffset(m_popupStyle)) {
        FlipLong(m_popupId);
        FlipLong(reinterpret_cast<unsigned&>(m_popupOffset));
    }
    FlipWord(reinterpret_cast<unsigned short&>(m_minDegree));
    FlipWord(reinterpret_cast<unsigned short&>(m_maxDegree));
}

void VTKnobControl::Save(unsigned char* buffer, unsigned size)
{
    // Nothing is written unless the whole record fits.
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kTag);
    record::Writer t(buffer + at, total - at);
    for (BYTE b : {m_displayPattern, m_border, m_borderColor, m_cap, m_capColor,
                   m_transparencyStyle})
        t.Byte(b);
    // The transparency style has just been written, so a reader already knows whether a colour
    // follows.
    if (m_transparencyStyle)
        t.Long(m_transparentColor);
    t.Text(m_customKnob);
    t.Byte(m_popupStyle);
    if (StoresIdAndOffset(m_popupStyle)) {
        t.Long(m_popupId);
        t.Long(static_cast<unsigned>(m_popupOffset));
    } else if (m_popupStyle == 0) {
        // The one little-endian field of the record.
        const unsigned o = static_cast<unsigned>(m_popupOffset);
        // Low byte first, whatever the machine's order: 0x01020304 is stored as 04 03 02 01. Load
        // puts it together the same way.
        const unsigned char le[4] = {static_cast<unsigned char>(o), static_cast<unsigned char>(o >> 8),
                                     static_cast<unsigned char>(o >> 16),
                                     static_cast<unsigned char>(o >> 24)};
        t.Bytes(le, 4);
    }
    t.Word(static_cast<unsigned short>(m_minDegree));
    t.Word(static_cast<unsigned short>(m_maxDegree));
    t.Byte(m_embedNumber);
    t.Byte(m_fontSelect);
}

void VTKnobControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kTag, r))
        return;
    // Same order as in Save. The transparency style must be read before the next test, which uses
    // it to tell whether a colour is present.
    for (BYTE* b : {&m_displayPattern, &m_border, &m_borderColor, &m_cap, &m_capColor,
                    &m_transparencyStyle})
        *b = static_cast<BYTE>(r.Byte(*b));
    if (m_transparencyStyle)
        m_transparentColor = r.Long(m_transparentColor);
    // A record may end here or at the later checks; fields it does not reach keep their present
    // values.
    if (!r.Has(1))
        return;
    const unsigned n = std::min(r.Byte(), r.Left());
    r.Bytes(m_customKnob, n);
    // The length comes from a single byte, so it is at most 255 and the terminator still fits in
    // the 256-byte name.
    m_customKnob[n] = 0;
    if (!r.Has(1))
        return;
    m_popupStyle = static_cast<BYTE>(r.Byte());
    // The style just read selects the layout; testing the old style would misread everything after
    // it.
    if (StoresIdAndOffset(m_popupStyle)) {
        m_popupId = r.Long(m_popupId);
        m_popupOffset = static_cast<int>(r.Long(static_cast<unsigned>(m_popupOffset)));
    } else if (m_popupStyle == 0) {
        unsigned char le[4];
        // The offset changes only if all four bytes are there.
        if (r.Bytes(le, 4))
            m_popupOffset = static_cast<int>(unsigned(le[0]) | unsigned(le[1]) << 8 |
                                             unsigned(le[2]) << 16 | unsigned(le[3]) << 24);
    }
    // Four bytes cover both degree words, so the two limits are read as a pair or not at all.
    if (!r.Has(4))
        return;
    m_minDegree = static_cast<short>(r.Word());
    m_maxDegree = static_cast<short>(r.Word());
    m_embedNumber = static_cast<BYTE>(r.Byte(m_embedNumber));
    m_fontSelect = static_cast<BYTE>(r.Byte(m_fontSelect));
}

// ---- Values -----------------------------------------------------------------------------------

int VTKnobControl::Steps()
{
    // The number of steps between values, one less than their count: 128 values have 127 steps. A
    // single value still gives 1, so that divisions by the result stay valid.
    const int range = RangeCount(*this, m_pCommon);
    return range == 1 ? 1 : range - 1;
}

int VTKnobControl::Offset()
{
    // Distance from the low end, mirrored for a reversed binding: with a range of 0 to 127, value
    // 100 gives 100, or 27 when reversed.
    const int v = m_pCallback->GetData(m_pCommon) - GetLowVal(m_pCommon);
    return isReversed(m_pCommon) ? Steps() - v : v;
}

int VTKnobControl::FrameIndex(int v, int n, int frames)
{
    // The first frame is kept for the lowest position and values at or past the end get the last
    // one.
    if (v <= 0)
        return 0;
    if (v >= n)
        return frames - 1;
    // Any value above the lowest moves off frame 0: with 127 steps and 31 frames, 1 would give 0
    // and is raised to 1, while 64 gives 15. The product is formed in 64 bits so that large ranges
    // do not overflow.
    return std::max(1, static_cast<int>(static_cast<long long>(v) * frames / n));
}

// Any preference other than linear (0) edits circularly.
int VTKnobControl::KnobEditMode()
{
    VTBasics* basics = m_pCallback->GetVTBasics();
    // Without a basics object the knob is edited circularly.
    return basics && basics->MainKnobEdit(-1) == 0 ? 0 : 1;
}

int VTKnobControl::Circular(int x, int y)
{
    constexpr double pi = 3.14;
    const int w = m_width;
    const int h = m_height;
    // Position relative to the centre, with y turned to point upwards so that angles grow
    // anticlockwise from the right.
    const double dx = x - w / 2;
    const double dy = h - y - h / 2;
    const double r = std::sqrt(dx * dx + dy * dy);
    const long long low = GetLowVal(m_pCommon);
    const long long span = static_cast<long long>(GetHighVal(m_pCommon)) - low;
    double lo = m_minDegree;
    double hi = m_maxDegree;
    // Equal limits mean no custom range. The default arc runs from lower right over the top to
    // lower left, and replacing the limits also prevents a division by zero below.
    if (m_minDegree == m_maxDegree) {
        lo = -45;
        hi = 225;
    }
    double a = 0;
    // Finds the arc cosine of dx / r by stepping the angle up to half a turn in thousandths. At
    // the exact centre r is 0, the test never succeeds and the angle ends at half a turn.
    while (!(dx > r * std::cos(a))) {
        a += 0.00314;
        if (!(a < pi))
            break;
    }
    a = std::min(a, pi);
    // The search covers the upper half alone. Points below the centre become negative angles on
    // the right and angles past half a turn on the left, so the jump lies straight down, between
    // -90 and 270 degrees.
    if (dy < 0)
        a = dx > 0 ? -a : pi - a + pi;
    // Measures the angle from the lower limit on, so 0 now means the high end of the range.
    if (lo != 0)
        a += -pi / (180 / lo);
    // The value falls as the angle grows. With a range of 0 to 127 and the default arc, a point
    // straight above the centre is about half way: 127 - 126 * 0.5007 is 63.9, cut to 63.
    const double t = std::trunc(static_cast<double>(span) +
                                static_cast<double>(span - 1) * a / ((hi - lo) / -180 * pi));
    // NaN is the one value unequal to itself, and converting it to an integer is undefined, so it
    // becomes 0. Points in the gap below the arc are clamped to the nearer end of the range.
    long long value = t != t ? 0 : static_cast<long long>(std::clamp<double>(t, 0, span));
    if (isReversed(m_pCommon))
        value = span - value;
    return static_cast<int>(low + value);
}

void VTKnobControl::NewKnob(int x, int y)
{
    if (!m_pCommon)
        return;
    int value;
    // Circular allows for a reversed binding itself, so the mirroring below belongs to the linear
    // branch alone.
    if (KnobEditMode() == 1) {
        value = Circular(x, y);
    } else {
        const int w = m_width;
        const int h = m_height;
        // A control without area has no scale, and the divisions below would fail.
        if (w == 0 || h == 0)
            return;
        const long long n = Steps();
        VTBasics* basics = m_pCallback->GetVTBasics();
        // The mouse preference picks the axis. Vertically the top is the high end: with 127 steps
        // and a height of 100, y = 25 gives 127 - 31 = 96. Horizontally the value grows to the
        // right. Clamping holds the end value once the pointer leaves the control.
        long long t = basics && basics->MainMouseEdit(-1) ? n - std::clamp(y, 0, h) * n / h
                                                           : std::clamp(x, 0, w) * n / w;
        if (isReversed(m_pCommon))
            t = n - t;
        // Added up in 64 bits and limited before the cast, so that a range near the ends of int
        // cannot overflow.
        value = static_cast<int>(std::clamp<long long>(GetLowVal(m_pCommon) + t, INT_MIN, INT_MAX));
    }
    SetVal(value, false, m_pCommon, 0, true, false, false);
}

int VTKnobControl::SetText(const char* text)
{
    return SetTypedValue(*this, m_pCommon, text, m_popupOffset);
}

// ---- Mouse ------------------------------------------------------------------------------------

void VTKnobControl::LButtonDown(int flags, CPoint& point)
{
    VTBasics* basics = m_pCallback->GetVTBasics();
    // In a plug-in host the first click on a knob only selects it (-1: not started, stand-alone).
    const bool firstInPlugin =
        basics && basics->MainEnvironment(-1) > 0 && m_pCallback->GetCurrentGadget() != this;
    // Called after firstInPlugin is worked out, because selecting the knob here would change the
    // answer.
    VTControl::LButtonDown(flags, point);
    // In linear mode a click sets no value; the value changes when the mouse moves.
    if ((flags & 0x10) || firstInPlugin || KnobEditMode() == 0)
        return;
    // Remembered so that the test after NewKnob can tell whether the click changed anything.
    const int before = m_pCommon ? m_pCallback->GetData(m_pCommon) : 0;
    NewKnob(point.x, point.y);
    // A click sends the current value: a new one went out with the change, the same one goes
    // out here, so each goes out once.
    if (!m_pCommon || m_pCallback->GetData(m_pCommon) == before)
        TransmitOnChange(m_pCommon);
    NewDispGadget();
}

void VTKnobControl::MouseMove(int flags, CPoint& point)
{
    // Linear drags over up to 256 values are left to the base class. Larger ranges come through
    // here, and since LButtonDown returns early in linear mode, this is the one route to NewKnob's
    // linear branch.
    if (RangeCount(*this, m_pCommon) <= 256 && KnobEditMode() == 0) {
        VTControl::MouseMove(flags, point);
        return;
    }
    NewKnob(point.x, point.y);
    NewDispGadget();
}

void VTKnobControl::LButtonDblClk(int, CPoint&)
{
    m_pCallback->CreateTextEditWindow(this, 0, false);
}

void VTKnobControl::RButtonDown(int flags, CPoint& point)
{
    VTControl::RButtonDown(flags, point);
    // Mode 1 opens typed entry and mode 0 acts by the popup style; any other mode adds nothing to
    // the base class's handling.
    const int mode = m_pCallback->GetKnobRightClickMode();
    if (mode == 1) {
        m_pCallback->CreateTextEditWindow(this, 0, false);
        return;
    }
    if (mode != 0)
        return;
    RightClickByPopupStyle(*this, m_popupStyle, flags, point);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTKnobControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // The binding is handled for a source of any type, while the knob's own fields below need
    // another knob.
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    if (source.m_type != m_type)
        return;
    Give(Take(static_cast<VTKnobControl&>(source)), *this);
    // Give changes the picture's name but not the loaded picture, so it has to be reloaded.
    OnBitmapEdit();
}

void VTKnobControl::CopyCommon(VTCommon& block, int n)
{
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTKnobControl::CopyProperties()
{
    // Takes the values at this moment; later changes to this knob do not reach the clipboard.
    g_clipboard = Take(*this);
    g_clipboardFilled = true;
}

void VTKnobControl::PasteProperties()
{
    if (!g_clipboardFilled)
        return;
    Give(g_clipboard, *this);
    OnBitmapEdit();
}

void VTKnobControl::OnBitmapEdit()
{
    // Shared by Copy, PasteProperties and the designer's name row: each has changed m_customKnob,
    // and this brings the picture into line with it.
    ReloadPicture(*m_pCallback, m_pKnobBitmap, m_customKnob);
    Invalidate(false);
}

void VTKnobControl::MainThreadDiskLoadInit()
{
    // Load reads the name alone, so the picture is fetched here.
    LoadPicture(*m_pCallback, m_pKnobBitmap, m_customKnob);
}

void VTKnobControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Knob Control"))
        return;
    // Captures nothing and finds its knob through the row, which the general row code knows just
    // as a control.
    auto onBitmap = [](ParmEdit& row) {
        static_cast<VTKnobControl*>(row.m_pControl)->OnBitmapEdit();
    };
    rows.Add(new HeaderEdit(*this, nullptr, "Knob Parameters", "Knob specific parameters"));
    rows.Add(new TextEdit(m_customKnob, *this, nullptr, "Custom Knob",
                          "The knob to use only with this control", onBitmap, 0));
    rows.Add(new UByteListEdit(&m_transparencyStyle, ListNames(kTransparencyNames), 0, *this,
                               nullptr, "Transparency Style", "Make the knob transparent",
                               nullptr));
    rows.Add(new ColorEdit(&m_transparentColor, OnEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    // The popup rows edit the style, ID and offset in place, and the style chosen also decides
    // which of the other two the record stores.
    AddPopupRows(*this, rows, &m_popupStyle, &m_popupId, &m_popupOffset);
    rows.Add(new HeaderEdit(*this, nullptr, "Old Knob Parameters", "Knob specific parameters"));
    rows.Add(new UByteListEdit(&m_displayPattern, ListNames(kPatternNames), 0, *this, nullptr,
                               "Display Pattern", "Select the pattern for the Knob/knob",
                               nullptr));
    rows.Add(new CheckEdit(&m_border, nullptr, *this, nullptr, "Border",
                           "Check to draw a border frame"));
    // One list serves both colour rows, so the border and cap numbers refer to the same colours.
    const CStringArray colours = ColourNames(m_pCallback);
    rows.Add(new UByteListEdit(&m_borderColor, colours, 0, *this, nullptr, "Border Color",
                               "Select the color for the border", nullptr));
    rows.Add(new CheckEdit(&m_cap, nullptr, *this, nullptr, "Cap",
                           "Draw a top \"Cap\"on the Knob"));
    rows.Add(new UByteListEdit(&m_capColor, colours, 0, *this, nullptr, "Cap Color",
                               "Select the color for the Cap", nullptr));
    // The limits match the angles Circular can produce: 0 is right, 90 up, and -90 and 270 both
    // straight down. Setting both rows to the same value brings back the default arc of -45 to
    // 225.
    rows.Add(new SWordEdit(&m_minDegree, -90, 270, *this, nullptr, "Minimum Degree Value",
                           "the minimum degrees of a custom range", nullptr));
    rows.Add(new SWordEdit(&m_maxDegree, -90, 270, *this, nullptr, "Maximum Degree Value",
                           "the maximum degrees of a custom range", nullptr));
    rows.Add(new HeaderEdit(*this, nullptr, "Embed Number", "Set the embeded number parameters"));
    rows.Add(new CheckEdit(&m_embedNumber, OnEdit, *this, nullptr, "Embed Number",
                           "when checked, number is embedded in slide bar"));
    rows.Add(new UByteListEdit(&m_fontSelect, ListNames(kFontNames), 0, *this, nullptr,
                               "Font Select", "Select the font to use", OnEdit));
}
