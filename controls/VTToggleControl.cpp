// VTToggleControl: construction, the "TOGL" record, property rows, clicks, controller input and
// value texts.
#include "controls/VTToggleControl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "controls/ControlRows.h"
#include "controls/RecordBytes.h"
#include "controls/VTCommon.h"
#include "editor/VTCallback.h"
#include "templates/ParmEdit.h"

// Drives a two-state switch over one parameter block: the current value is read through the
// callback, and this code picks which end of the block's range to move to and how a value reads as
// text. Clicks, steps and typed text end in the base class SetVal, while controller input goes
// through CC_NRPNSetVal. Save and Load exchange the display fields with a byte record and must
// agree on field order. Copy, CopyProperties and PasteProperties share one field list,
// ToggleCopyFields. The block may be null, so methods that read it test it first.
const char* const kToggleStyleNames[kToggleStyleCount] = {
    "0) Block",          "1) Skin Bitmap",     "2) Use Pens + Text",  "3) Unused",
    "4) Unused",         "5) Off/On",          "6) Scaled Bitmap",    "7) Toggle X Check",
    "8) Toggle Text *",  "9) Toggle + Check",  "10) Toggle Text",     "11) Non-Scaled Bitmap",
    "12) Framed Block"};

namespace {

const char kToggleTag[4] = {'T', 'O', 'G', 'L'};
// Bytes ahead of the two texts: seven single bytes, two words and one long, 7 + 4 + 4 = 15. A
// field added to Save must be counted here too, or SaveSize comes out short.
constexpr unsigned kFixedTail = 15;

constexpr auto OnToggleEdit = RedrawOnEdit;

// The fields copying properties carries, the block's four pens with them.
struct ToggleProperties {
    BYTE toggleStyle, transparent;
    short offBitmap, onBitmap;
    BYTE rounding, invert;
    DWORD transparentColor;
    BYTE fontSelect, invertCC, reserved;
    char text1[256], text2[256];
    // Has no counterpart in FieldsView, because pens live in the parameter block; CopyProperties
    // and PasteProperties move them separately.
    BYTE pens[4];
};
// One buffer shared by every toggle, so properties copied from one control can be pasted into any
// number of others.
ToggleProperties g_toggleProperties;
bool g_togglePropertiesSet = false;

// Matches members by name, so it works in either direction between a FieldsView and the buffer, or
// between two views. A new display field has to be added here, in ToggleProperties and in
// FieldsView, or copies leave it behind.
template <typename A, typename B>
void ToggleCopyFields(A& to, const B& from)
{
    to.toggleStyle = from.toggleStyle;
    to.transparent = from.transparent;
    to.offBitmap = from.offBitmap;
    to.onBitmap = from.onBitmap;
    to.rounding = from.rounding;
    to.invert = from.invert;
    to.transparentColor = from.transparentColor;
    to.fontSelect = from.fontSelect;
    to.invertCC = from.invertCC;
    to.reserved = from.reserved;
    std::memcpy(to.text1, from.text1, 256);
    std::memcpy(to.text2, from.text2, 256);
}

// The control's fields under the clipboard's names.
struct FieldsView {
    // Must stay the first member: the references below bind to its fields, and members are
    // initialised in order of declaration. Writing through a view changes the control itself, so a
    // view must not outlive it.
    VTToggleControl& c;
    BYTE& toggleStyle = c.m_toggleStyle;
    BYTE& transparent = c.m_transparent;
    short& offBitmap = c.m_offBitmap;
    short& onBitmap = c.m_onBitmap;
    BYTE& rounding = c.m_rounding;
    BYTE& invert = c.m_invert;
    DWORD& transparentColor = c.m_transparentColor;
    BYTE& fontSelect = c.m_fontSelect;
    BYTE& invertCC = c.m_invertCC;
    BYTE& reserved = c.m_reserved;
    char* text1 = c.m_text1;
    char* text2 = c.m_text2;
};

}  // namespace

VTControl* CreateToggleControl(VTCallback& callback) { return new VTToggleControl(callback); }

VTToggleControl::VTToggleControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 1;
    m_pCommon = callback.CreateCommon(this);
    if (m_pCommon) {
        // With a top value of 1 the parameter is a plain off/on switch until the designer sets
        // another range.
        m_pCommon->m_max = 1;
        m_pCommon->m_pens[0] = 0;
        m_pCommon->m_pens[1] = 0;
        // Pen 2 colours the on state in the block and cross styles and pen 0 the off state, so a
        // new toggle already shows the two differently.
        m_pCommon->m_pens[2] = 2;
        m_pCommon->m_pens[3] = 0;
        m_pCommon->m_randomizeType = 1;
    }
}

// The control owns its block; deleting a null pointer does nothing, so a failed CreateCommon needs
// no extra test.
VTToggleControl::~VTToggleControl() { delete m_pCommon; }

// ---- Record -----------------------------------------------------------------------------------

unsigned VTToggleControl::SaveSize()
{
    // The added 2 covers one length byte per text, and the cap of 255 is the most such a byte can
    // hold. Texts "Off" and "On" give a tail of 15 + 2 + 3 + 2 = 22 bytes.
    return QuickSaveSize(m_pCommon, kFixedTail + 2 + static_cast<unsigned>(strnlen(m_text1, 255)) +
                                        static_cast<unsigned>(strnlen(m_text2, 255)));
}

void VTToggleControl::Save(unsigned char* buffer, unsigned size)
{
    // Room for the fixed fields and two texts of 255 characters with their length bytes. The tail
    // is built here first because QuickSave needs its final length.
    unsigned char tail[kFixedTail + 2 * 256];
    record::Writer t(tail, sizeof tail);
    t.Byte(m_toggleStyle);
    t.Byte(m_transparent);
    t.Word(static_cast<unsigned short>(m_offBitmap));
    t.Word(static_cast<unsigned short>(m_onBitmap));
    t.Byte(m_rounding);
    t.Byte(m_invert);
    t.Long(m_transparentColor);
    t.Byte(m_fontSelect);
    t.Byte(m_invertCC);
    t.Byte(m_reserved);
    t.Text(m_text1);
    t.Text(m_text2);
    QuickSave(buffer, size, kToggleTag, m_pCommon, tail, static_cast<unsigned>(t.At() - tail));
}

void VTToggleControl::Load(unsigned char* buffer, unsigned size)
{
    unsigned char tail[kFixedTail + 2 * 256] = {};
    const int count = QuickLoad(buffer, size, kToggleTag, m_pCommon, tail, sizeof tail);
    // Nothing usable in the tail: the fields keep the values they had.
    if (count <= 0)
        return;
    // Older records end inside the fixed part: what they hold is read, the rest keeps its
    // default.
    record::Reader r(tail, static_cast<unsigned>(count));
    m_toggleStyle = static_cast<BYTE>(r.Byte(m_toggleStyle));
    m_transparent = static_cast<BYTE>(r.Byte(m_transparent));
    m_offBitmap = static_cast<short>(r.Word(static_cast<unsigned short>(m_offBitmap)));
    m_onBitmap = static_cast<short>(r.Word(static_cast<unsigned short>(m_onBitmap)));
    m_rounding = static_cast<BYTE>(r.Byte(m_rounding));
    m_invert = static_cast<BYTE>(r.Byte(m_invert));
    m_transparentColor = r.Long(m_transparentColor);
    m_fontSelect = static_cast<BYTE>(r.Byte(m_fontSelect));
    m_invertCC = static_cast<BYTE>(r.Byte(m_invertCC));
    m_reserved = static_cast<BYTE>(r.Byte(m_reserved));
    for (char* text : {m_text1, m_text2}) {
        // A record that ends before a text leaves that text, and any after it, unchanged.
        if (!r.Has(1))
            return;
        const unsigned n = std::min(r.Byte(), r.Left());
        r.Bytes(text, n);
        // The length comes from one byte, so n is at most 255 and the terminator still fits in the
        // 256-character array.
        text[n] = 0;
    }
}

// ---- Values -----------------------------------------------------------------------------------

bool VTToggleControl::IsOn()
{
    if (!m_pCommon)
        return false;
    // Only Min Value counts as off; anything else is on. With a range of 0 to 10, a value of 5
    // reads as on, or as off once m_invert is set.
    const bool atMin = m_pCallback->GetData(m_pCommon) == m_pCommon->m_min;
    return m_invert ? atMin : !atMin;
}

void VTToggleControl::Toggle()
{
    if (!m_pCommon)
        return;
    const int v = m_pCallback->GetData(m_pCommon);
    // The qualified name goes straight to the base class, not through the two-argument overload
    // declared in this class.
    VTControl::SetVal(v == m_pCommon->m_min ? m_pCommon->m_max : m_pCommon->m_min, false, nullptr,
                      0, true, false, false);
}

bool VTToggleControl::SetVal(int value, bool asState)
{
    // As a state, any non-zero value means on: in a range of 0 to 127, SetVal(1, true) sets 127,
    // while SetVal(1, false) passes the 1 on as it is.
    if (asState && m_pCommon)
        value = value ? m_pCommon->m_max : m_pCommon->m_min;
    return VTControl::SetVal(value, false, nullptr, 0, true, false, false);
}

bool VTToggleControl::DeltaVal(int step)
{
    if (!m_pCommon)
        return false;
    // Only the sign of the step matters: +1 and +10 both select Max Value, zero and below select
    // Min Value. Repeated steps in one direction therefore stay at that end instead of flipping.
    const bool changed = VTControl::SetVal(step > 0 ? m_pCommon->m_max : m_pCommon->m_min, false,
                                           nullptr, 0, true, false, false);
    // Redrawing and sending happen even when the value was already at that end; the result alone
    // tells whether it changed.
    Invalidate(false);
    TransmitOnChange(nullptr);
    return changed;
}

int VTToggleControl::SetText(const char* text)
{
    // The number is taken as a state: "5" selects Max Value, while null, "0" or text that does not
    // start with a number selects Min Value.
    return SetVal(text ? std::atoi(text) : 0, true) ? 1 : 0;
}

void VTToggleControl::CCVal(unsigned packed)
{
    if (!m_ccState || !m_pCommon)
        return;
    // The controller number sits in bits 8 to 15, its value in bits 16 to 23, and the top byte is
    // handed on to CC_NRPNSetVal. For 0x00400700 that is number 7 with value 64.
    const int number = (packed >> 8) & 0xFF;
    const int cv = (packed >> 16) & 0xFF;
    // m_activeController is stored one higher than the controller number so that 0 can mean none;
    // controller 7 is stored as 8.
    if (m_pCommon->m_activeController == 0 || m_pCommon->m_activeController - 1 != number)
        return;
    // In input mode 1 any non-zero value is on. Otherwise bit 6 or 7 must be set, which puts the
    // threshold at 64: 63 is off, 64 is on.
    bool on = m_pCommon->m_inputMode == 1 ? cv != 0 : (cv & 0xC0) != 0;
    if (m_invertCC)
        on = !on;
    CC_NRPNSetVal(m_pCommon, on ? m_pCommon->m_max : m_pCommon->m_min, (packed >> 24) & 0xFF);
}

void VTToggleControl::Random(int)
{
    if (!m_pCommon)
        return;
    const double r = std::rand() / 2147483647.0;
    VTControl::SetVal(r > 0.5 ? m_pCommon->m_max : m_pCommon->m_min, false, nullptr, 0, true,
                      false, false);
}

int VTToggleControl::ShowPopup()
{
    // The comparisons bind tighter than the conditional, so the three bitmap styles give 1 and the
    // others give 2.
    return m_toggleStyle == 1 || m_toggleStyle == 6 || m_toggleStyle == 11 ? 1 : 2;
}

void VTToggleControl::GetString(char* out, int size)
{
    if (!out || size <= 0)
        return;
    if (!m_pCommon) {
        std::snprintf(out, static_cast<size_t>(size), "##error##");
        return;
    }
    GetStringForValue(out, size, m_pCallback->GetData(m_pCommon));
}

void VTToggleControl::GetStringForValue(char* out, int size, int value)
{
    if (!out || size <= 0)
        return;
    // Leaves an empty string rather than old buffer contents when there is no block.
    out[0] = 0;
    if (!m_pCommon)
        return;
    const int min = m_pCommon->m_min;
    // Swaps the ends before the text is chosen: in a range of 0 to 1, value 1 becomes 0 and reads
    // as off.
    if (m_invert)
        value = value == m_pCommon->m_max ? min : m_pCommon->m_max;
    const bool both = m_text1[0] && m_text2[0];
    const char* text = value == min ? "Off" : "On";
    switch (m_toggleStyle) {
    case 1:
    case 6:
    case 11:
        // Bitmap styles show no text themselves, so the custom texts replace "Off" and "On" only
        // when both are filled in.
        if (both)
            text = value == min ? m_text1 : m_text2;
        break;
    case 8:
        text = value == min ? m_text1 : m_text2;
        break;
    case 2:
        // Two equal texts could not tell the states apart, so "Off" and "On" are used then.
        if (both && std::strcmp(m_text1, m_text2) != 0)
            text = value == min ? m_text1 : m_text2;
        break;
    default:
        break;
    }
    // The text goes in as an argument, not as the format, so a percent sign typed by the user is
    // printed as it stands. Longer text is cut to fit size.
    std::snprintf(out, static_cast<size_t>(size), "%s", text);
}

// ---- Mouse ------------------------------------------------------------------------------------

void VTToggleControl::LButtonDown(int flags, CPoint& point)
{
    VTControl::LButtonDown(flags, point);
    if (!(flags & 0x10))
        Toggle();
}

void VTToggleControl::LButtonDblClk(int flags, CPoint& point)
{
    VTControl::LButtonDblClk(flags, point);
    // Windows reports the second press of a quick pair as a double click instead of a button down,
    // so toggling here makes two fast clicks count as two.
    Toggle();
}

// ---- Designer ---------------------------------------------------------------------------------

void VTToggleControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    // The cast below is valid only for another toggle. A source of a different type still gets the
    // base copy and the block step above.
    if (source.m_type != m_type)
        return;
    FieldsView to{*this};
    FieldsView from{static_cast<VTToggleControl&>(source)};
    ToggleCopyFields(to, from);
}

void VTToggleControl::CopyCommon(VTCommon& block, int n)
{
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTToggleControl::CopyProperties()
{
    FieldsView from{*this};
    ToggleCopyFields(g_toggleProperties, from);
    // Without a block the buffer keeps the pens of an earlier copy.
    if (m_pCommon)
        std::memcpy(g_toggleProperties.pens, m_pCommon->m_pens, 4);
    g_togglePropertiesSet = true;
}

void VTToggleControl::PasteProperties()
{
    // Before the first copy the buffer holds only zeros, and pasting it would wipe the control's
    // settings.
    if (!g_togglePropertiesSet)
        return;
    FieldsView to{*this};
    ToggleCopyFields(to, g_toggleProperties);
    if (VTCommon* block = GetCommon(-1))
        std::memcpy(block->m_pens, g_toggleProperties.pens, 4);
    Invalidate(false);
}

void VTToggleControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Toggle Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Toggle Parameters", "Toggle specific parameters"));
    // The list position is stored as the style byte, so the order of kToggleStyleNames must match
    // the case numbers in PaintControl. The rows hold pointers to this control's fields, so the
    // control must outlive them.
    rows.Add(new UByteListEdit(&m_toggleStyle, ListNames(kToggleStyleNames), 0, *this, nullptr,
                               "Toggle Style", "Set the toggle display style", OnToggleEdit));
    rows.Add(new TextEdit(m_text1, *this, nullptr, "Text 1(Style 7, 8, 10)",
                          "Enter the text to display in Style 7  and 8", OnToggleEdit, 0));
    rows.Add(new TextEdit(m_text2, *this, nullptr, "Text 2(Sty8=on,10=off)",
                          "Enter the text to display in Style 8 when Toggle is on", OnToggleEdit, 0));
    rows.Add(new UByteListEdit(&m_fontSelect, ListNames(kFontNames), 0, *this, nullptr,
                               "Font Select", "Select the font to use", OnToggleEdit));
    // The upper limit is fixed and does not follow the number of bitmaps loaded; PaintBitmap
    // checks the number again when it draws.
    rows.Add(new SWordEdit(&m_offBitmap, 0, 10000, *this, nullptr, "Toggle Off Bitmap",
                           "when using the bitmap display style choose the bitmap reference for "
                           "the off state",
                           OnToggleEdit));
    rows.Add(new SWordEdit(&m_onBitmap, 0, 10000, *this, nullptr, "Toggle On Bitmap",
                           "when using the bitmap display style choose the bitmap reference for "
                           "the on state",
                           OnToggleEdit));
    rows.Add(new CheckEdit(&m_rounding, OnToggleEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    rows.Add(new CheckEdit(&m_transparent, OnToggleEdit, *this, nullptr, "Transparent",
                           "Make the toggle transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, OnToggleEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    rows.Add(new CheckEdit(&m_invert, OnToggleEdit, *this, nullptr, "Invert", "Invert the display"));
    rows.Add(new CheckEdit(&m_invertCC, OnToggleEdit, *this, nullptr, "Invert CC Input",
                           "Invert the incoming CC Input to match the instrument internals"));
}
