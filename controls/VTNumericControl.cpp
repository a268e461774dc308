// VTNumericControl: construction, the "NUMB" record, property rows, mouse and the value menu.
#include "controls/VTNumericControl.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/RecordBytes.h"
#include "controls/VTCommon.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/Wnd.h"
#include "templates/ParmEdit.h"

namespace {

// Keeps the settings of a control that displays its binding's value with an offset, and decides
// what mouse input does to that value. A click may step the value, start a drag, or open a menu, a
// small keyboard or a text editor, depending on the style and options. The texts sit in a separate
// block that is allocated only when one has to be written; reading goes through Texts, writing
// through EditTexts. SaveSize, Save and Load follow one record layout with optional parts and must
// change together. CopyFields serves both copying between controls and the shared properties
// clipboard.
const char kNumericTag[4] = {'N', 'U', 'M', 'B'};

const char* const kNumericPositionNames[] = {"Left | Top",       "Right | Top",     "Center | Top",
                                      "Left | Bottom",    "Right | Bottom",  "Center | Bottom",
                                      "Left | VCenter",   "Right | VCenter", "Center | VCenter"};
const char* const kNumericTilingNames[] = {"Skin", "Stretch Bitmap", "Tile Bitmap"};
const char* const kEncircleNames[] = {"Off", "Encircle", "Lower Bar"};
// The position is the value stored in m_background. Position 1, Bitmap, is the one that saves a
// file name and loads a picture.
const char* const kNumericBackgroundNames[] = {"Skin", "Bitmap", "Solid Color", "Background"};

int NumericBasics(VTCallback* callback, int (VTBasics::*setting)(int))
{
    // Without a VTBasics object each setting asked for here reads as 0, that is, off.
    VTBasics* basics = callback->GetVTBasics();
    return basics ? (basics->*setting)(-1) : 0;
}

constexpr auto OnNumericEdit = RedrawOnEdit;

// The display fields that copying properties carries from one control to another.
struct NumericProperties {
    int displayOffset;
    BYTE charWidth, displayPosition, numStyle, showSign, background, makeTransparent, rounding,
        drawIcon;
    DWORD transparentColor;
    BYTE fontSelect, tiling, popupStyle, imageTableMap;
    DWORD popupId;
    int popupOffset;
    BYTE bitmapFont, bitmapNumber, clickStep, noFrame;
    NumericControlTexts texts;  // all but the out-of-range text
    BYTE encircle, encirclePen;
};
// One clipboard serves all numeric controls. The flag below keeps a paste from applying blank
// settings before anything has been copied.
NumericProperties g_numericClipboard;
bool g_numericClipboardFilled = false;

// Copies texts; a control without texts gets none for empty ones.
template <typename A, typename B>
void CopyTexts(A& to, const B& from, std::initializer_list<NumericControlTextField> fields)
{
    const NumericControlTexts& source = from.Texts();
    // A target that already has texts takes empty ones too, so an old text is cleared when the
    // source has none. Only a target without texts, given nothing but empty ones, is left without
    // a block.
    bool any = to.HasTexts();
    for (const NumericControlTextField field : fields)
        any = any || (source.*field)[0] != 0;
    if (!any)
        return;
    NumericControlTexts& target = to.EditTexts();
    for (const NumericControlTextField field : fields)
        std::memcpy(target.*field, source.*field, sizeof(target.*field));
}

// Works on field names alone, so either side may be a control or a ClipboardView. A new display
// field must be added here and, for the clipboard, in NumericProperties and ClipboardView too. The
// out-of-range text is left out; Copy carries it separately.
template <typename A, typename B>
void CopyFields(A& to, B& from)
{
    to.m_displayOffset = from.m_displayOffset;
    to.m_charWidth = from.m_charWidth;
    to.m_displayPosition = from.m_displayPosition;
    to.m_numStyle = from.m_numStyle;
    to.m_showSign = from.m_showSign;
    to.m_background = from.m_background;
    to.m_makeTransparent = from.m_makeTransparent;
    to.m_rounding = from.m_rounding;
    to.m_drawIcon = from.m_drawIcon;
    to.m_transparentColor = from.m_transparentColor;
    to.m_fontSelect = from.m_fontSelect;
    to.m_tiling = from.m_tiling;
    to.m_popupStyle = from.m_popupStyle;
    to.m_imageTableMap = from.m_imageTableMap;
    to.m_popupId = from.m_popupId;
    to.m_popupOffset = from.m_popupOffset;
    to.m_bitmapFont = from.m_bitmapFont;
    to.m_bitmapNumber = from.m_bitmapNumber;
    to.m_clickStep = from.m_clickStep;
    to.m_noFrame = from.m_noFrame;
    CopyTexts(to, from,
              {&NumericControlTexts::m_backgroundBitmap, &NumericControlTexts::m_minText,
               &NumericControlTexts::m_maxText, &NumericControlTexts::m_prependText,
               &NumericControlTexts::m_appendText, &NumericControlTexts::m_zeroText});
    to.m_encircle = from.m_encircle;
    to.m_encirclePen = from.m_encirclePen;
}

// The clipboard seen through the control's field names.
struct ClipboardView {
    // Must stay the first member: the references below are bound through it in order of
    // declaration.
    NumericProperties& p;
    int& m_displayOffset = p.displayOffset;
    BYTE& m_charWidth = p.charWidth;
    BYTE& m_displayPosition = p.displayPosition;
    BYTE& m_numStyle = p.numStyle;
    BYTE& m_showSign = p.showSign;
    BYTE& m_background = p.background;
    BYTE& m_makeTransparent = p.makeTransparent;
    BYTE& m_rounding = p.rounding;
    BYTE& m_drawIcon = p.drawIcon;
    DWORD& m_transparentColor = p.transparentColor;
    BYTE& m_fontSelect = p.fontSelect;
    BYTE& m_tiling = p.tiling;
    BYTE& m_popupStyle = p.popupStyle;
    BYTE& m_imageTableMap = p.imageTableMap;
    DWORD& m_popupId = p.popupId;
    int& m_popupOffset = p.popupOffset;
    BYTE& m_bitmapFont = p.bitmapFont;
    BYTE& m_bitmapNumber = p.bitmapNumber;
    BYTE& m_clickStep = p.clickStep;
    BYTE& m_noFrame = p.noFrame;
    BYTE& m_encircle = p.encircle;
    BYTE& m_encirclePen = p.encirclePen;
    const NumericControlTexts& Texts() const { return p.texts; }
    NumericControlTexts& EditTexts() { return p.texts; }
    // The clipboard holds its texts directly, so CopyTexts always overwrites them and no text from
    // an earlier copy lingers.
    bool HasTexts() const { return true; }
};

// Reads one of the control's texts; an empty one makes no texts for a control without any.
void ReadText(record::Reader& r, VTNumericControl& control, NumericControlTextField field)
{
    // With no byte left in the record the text stays as it was.
    if (!r.Has(1))
        return;
    // A leading zero byte is an empty text, so just that terminator is skipped and no block is
    // allocated. A control that already has texts reads on, so that the empty text replaces the
    // old one.
    if (*r.At() == 0 && !control.HasTexts()) {
        r.Skip(1);
        return;
    }
    r.Text(control.EditTexts().*field);
}

}  // namespace

// Returns how many items go in each menu column, or 0 for no column breaks. The limit d is three
// quarters of the 16-pixel rows that fit the height: 1080 gives 67 rows and d = 50. The loop looks
// for the fewest equal columns within that limit, so 128 items become 4 columns of 32.
int NumericMenuColumnLength(int count, int screenHeight)
{
    const int d = ((screenHeight / 16) * 3) / 4;
    if (d <= 0)
        return 0;
    for (int i = 1; i < count; ++i) {
        if (count % i == 0 && count / i <= d) {
            const int e = count / i;
            // More than ten equal columns are not accepted, and later divisors would only give
            // more, so the search ends. For 121 items with d = 50 the first fit is 11 columns of
            // 11; the fallback then gives columns of 50, 50 and 21.
            if (count / e < 11)
                return e;
            break;
        }
    }
    // Counts without a suitable divisor, such as 127, use full columns of d with a shorter last
    // one. If even ten full columns cannot hold the items, breaks are given up.
    return count > 10 * d ? 0 : d;
}

VTControl* CreateNumericControl(VTCallback& callback) { return new VTNumericControl(callback); }

VTNumericControl::VTNumericControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 0;
    // The binding belongs to this control, and the destructor deletes it.
    m_pCommon = callback.CreateCommon(this);
}

NumericControlTexts::NumericControlTexts()
{
    // The zero in the last byte keeps every text terminated even when the bytes before it are
    // filled.
    for (char* text : {m_backgroundBitmap, m_minText, m_maxText, m_prependText, m_appendText,
                       m_zeroText, m_outOfRange}) {
        text[0] = 0;
        text[255] = 0;
    }
}

const NumericControlTexts& VTNumericControl::Texts() const
{
    // One shared empty block stands in for controls without texts, so reading never allocates. It
    // must not be written to; writers use EditTexts.
    static const NumericControlTexts none;
    return m_texts ? *m_texts : none;
}

NumericControlTexts& VTNumericControl::EditTexts()
{
    // Allocates on the first write. The property rows keep pointers into this block, so it must
    // not be replaced while they are in use.
    if (!m_texts)
        m_texts = std::make_unique<NumericControlTexts>();
    return *m_texts;
}

VTNumericControl::~VTNumericControl()
{
    delete m_pCommon;
    ReleasePicture(*m_pCallback, m_pBitmap);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTNumericControl::SaveSize()
{
    const NumericControlTexts& texts = Texts();
    // Of the 22 bytes, 14 are the display offset, six single bytes and the transparent colour; the
    // next line takes the colour's 4 off again when it is not stored.
    unsigned size = VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 22;
    if (!m_makeTransparent)
        size -= 4;
    if (m_background == 1)
        size += 1 + static_cast<unsigned>(strnlen(texts.m_backgroundBitmap, 255));
    // Five single bytes from the rounding to the popup style, plus 8 for the popup id and offset
    // that only styles 2 and 3 store.
    size += m_popupStyle == 2 || m_popupStyle == 3 ? 13 : 5;
    // The 12 are six single bytes and the terminators of the six texts counted below; a bitmap
    // font adds its number. The loop therefore adds text lengths without terminators.
    size += m_bitmapFont ? 13 : 12;
    for (const char* text : {texts.m_minText, texts.m_maxText, texts.m_prependText,
                             texts.m_appendText, texts.m_zeroText, texts.m_outOfRange})
        size += static_cast<unsigned>(strnlen(text, 255));
    return size;
}

void VTNumericControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    // A buffer that is missing or too small is left untouched, and the caller gets no sign of it.
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kNumericTag);
    record::Writer t(buffer + at, total - at);
    const NumericControlTexts& texts = Texts();
    t.Long(static_cast<unsigned>(m_displayOffset));
    for (BYTE b : {m_charWidth, m_displayPosition, m_numStyle, m_showSign, m_background,
                   m_makeTransparent})
        t.Byte(b);
    // Optional parts are written only when the byte before them calls for them, and Load decides
    // by the same bytes. A colour set while transparency is off is thus not stored, and neither is
    // a bitmap name while the background is another type.
    if (m_makeTransparent)
        t.Long(m_transparentColor);
    if (m_background == 1)
        t.Text(texts.m_backgroundBitmap);
    for (BYTE b : {m_rounding, m_drawIcon, m_fontSelect, m_tiling, m_popupStyle})
        t.Byte(b);
    if (m_popupStyle == 2 || m_popupStyle == 3) {
        t.Long(m_popupId);
        t.Long(static_cast<unsigned>(m_popupOffset));
    }
    t.Byte(m_imageTableMap);
    t.Byte(m_bitmapFont);
    if (m_bitmapFont)
        t.Byte(m_bitmapNumber);
    t.Byte(m_clickStep);
    for (const char* text : {texts.m_minText, texts.m_maxText, texts.m_prependText, texts.m_appendText})
        t.Text(text);
    t.Byte(m_noFrame);
    t.Text(texts.m_zeroText);
    t.Byte(m_encircle);
    t.Byte(m_encirclePen);
    t.Text(texts.m_outOfRange);
}

void VTNumericControl::Load(unsigned char* buffer, unsigned size)
{
    // Every length is bounded by the record's own and by the bytes given.
    record::Reader r(nullptr, 0);
    // When the head is refused, the display fields below keep their values.
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kNumericTag, r))
        return;
    m_displayOffset = static_cast<int>(r.Long(static_cast<unsigned>(m_displayOffset)));
    // The background type and the transparency switch have to be read before the optional parts
    // that depend on them.
    for (BYTE* b : {&m_charWidth, &m_displayPosition, &m_numStyle, &m_showSign, &m_background,
                    &m_makeTransparent})
        *b = static_cast<BYTE>(r.Byte(*b));
    if (m_makeTransparent)
        m_transparentColor = r.Long(m_transparentColor);
    if (m_background == 1 && r.Has(1))
        ReadText(r, *this, &NumericControlTexts::m_backgroundBitmap);
    for (BYTE* b : {&m_rounding, &m_drawIcon, &m_fontSelect, &m_tiling})
        *b = static_cast<BYTE>(r.Byte(*b));
    // From here on a record may end before a field. Loading then stops, and that field and the
    // later ones keep the values they had.
    if (!r.Has(1))
        return;
    m_popupStyle = static_cast<BYTE>(r.Byte());
    if (m_popupStyle == 2 || m_popupStyle == 3) {
        m_popupId = r.Long(m_popupId);
        m_popupOffset = static_cast<int>(r.Long(static_cast<unsigned>(m_popupOffset)));
    }
    if (!r.Has(1))
        return;
    m_imageTableMap = static_cast<BYTE>(r.Byte());
    if (!r.Has(1))
        return;
    m_bitmapFont = static_cast<BYTE>(r.Byte());
    if (m_bitmapFont)
        m_bitmapNumber = static_cast<BYTE>(r.Byte(m_bitmapNumber));
    if (!r.Has(1))
        return;
    m_clickStep = static_cast<BYTE>(r.Byte());
    for (const NumericControlTextField text :
         {&NumericControlTexts::m_minText, &NumericControlTexts::m_maxText,
          &NumericControlTexts::m_prependText, &NumericControlTexts::m_appendText}) {
        if (!r.Has(1))
            return;
        ReadText(r, *this, text);
    }
    if (!r.Has(1))
        return;
    m_noFrame = static_cast<BYTE>(r.Byte());
    if (!r.Has(1))
        return;
    ReadText(r, *this, &NumericControlTexts::m_zeroText);
    if (!r.Has(1))
        return;
    m_encircle = static_cast<BYTE>(r.Byte());
    m_encirclePen = static_cast<BYTE>(r.Byte(m_encirclePen));
    // Only the file name is restored by Load; the picture itself is fetched in
    // MainThreadDiskLoadInit.
    if (r.Has(1))
        ReadText(r, *this, &NumericControlTexts::m_outOfRange);
}

// ---- Values -----------------------------------------------------------------------------------

int VTNumericControl::GetData() { return Wrap32(int64_t{VTControl::GetData()} + m_displayOffset); }

// Gives the range as displayed: a stored range of 0 to 127 with an offset of -64 becomes -64 to
// 63. The sums are made in 64 bits before being brought back to 32. Without a binding neither
// output is written, so callers must set both beforehand.
void VTNumericControl::GetMinMax(int& min, int& max)
{
    if (!m_pCommon)
        return;
    min = Wrap32(int64_t{m_pCommon->m_min} + m_displayOffset);
    max = Wrap32(int64_t{m_pCommon->m_max} + m_displayOffset);
}

// The stored range without the display offset; again nothing is written when there is no binding.
void VTNumericControl::GetMinMaxRaw(int& min, int& max)
{
    if (!m_pCommon)
        return;
    min = m_pCommon->m_min;
    max = m_pCommon->m_max;
}

bool VTNumericControl::SetVal(int value, bool)
{
    // The value is passed on as given: the offset that GetData adds is not taken off here. The
    // second argument is ignored.
    return VTControl::SetVal(value, false, nullptr, 0, true, false, false);
}

int VTNumericControl::ValueCount() { return RangeCount(*this, m_pCommon); }

int VTNumericControl::ShowPopup()
{
    return m_numStyle == 3 || m_numStyle == 4 || m_numStyle == 20 ? 1 : 2;
}

void VTNumericControl::ClickStep() { ClickStepValue(*this, m_pCommon); }

// ---- Mouse ------------------------------------------------------------------------------------

void VTNumericControl::LButtonDown(int flags, CPoint& point)
{
    // Click-step mode does the whole edit on the press and bypasses the base class handling, which
    // is why MouseMove and LButtonUp bypass it as well.
    if (m_clickStep) {
        BasicSelect(flags, &point);
        ClickStep();
        TransmitOnRelease(nullptr);
        return;
    }
    if (m_encircle == 2) {
        // A drag along the bar starts only in the lowest third of the control: with a height of
        // 30, from y = 20 down. The mark is set before the base handling runs, and LButtonUp
        // clears it.
        if (!(flags & 0x10) && !m_pCallback->GetWJMode() && point.y >= (2 * m_height) / 3)
            m_barDrag = 1;
        VTControl::LButtonDown(flags, point);
    } else {
        VTControl::LButtonDown(flags, point);
        if (flags & 0x10)
            return;
    }
    if (m_pCallback->GetWJMode())
        return;
    // With the automatic popup on, a left press opens the chooser at once, but only for ranges of
    // up to 20 values.
    if (NumericBasics(m_pCallback, &VTBasics::MainAutoPopup) && ValueCount() < 21) {
        RButtonDown(flags, point);
        return;
    }
    // Touch screen editing widens the icon's hit area. In a control 100 wide the icon answers from
    // x = 85, or from x = 77 with touch.
    const int edge = NumericBasics(m_pCallback, &VTBasics::MainTouchScreenEditing) ? 24 : 16;
    if (m_drawIcon && point.x > m_width - edge)
        RButtonDown(flags, point);
}

void VTNumericControl::LButtonDblClk(int flags, CPoint& point)
{
    // The second press of a fast pair counts as one more step, so quick clicking loses none.
    if (m_clickStep) {
        ClickStep();
        return;
    }
    VTControl::LButtonDblClk(flags, point);
    // Starting both at 0 matters: without a binding GetMinMax leaves them alone, they compare
    // equal, and no editor opens.
    int min = 0;
    int max = 0;
    GetMinMax(min, max);
    if (min == max)
        return;
    // The style picks the editor: a small keyboard for 3, 33 and 36, the value menu for 20 and 35,
    // and a text field for the rest.
    if (m_numStyle == 3 || m_numStyle == 33 || m_numStyle == 36)
        m_pCallback->CreateMiniKbd(this, ValueCount(), m_displayOffset);
    else if (m_numStyle == 20 || m_numStyle == 35)
        RButtonDown(flags, point);
    else
        m_pCallback->CreateTextEditWindow(this, 0, true);
}

void VTNumericControl::LButtonUp(int flags, CPoint& point)
{
    // Cleared before the click-step test, so the drag ends whatever the mode is.
    m_barDrag = 0;
    if (!m_clickStep)
        VTControl::LButtonUp(flags, point);
}

void VTNumericControl::MouseMove(int flags, CPoint& point)
{
    if (m_clickStep)
        return;
    // A drag that began on the bar is handled by DragAlongBar instead of the base class, not in
    // addition to it.
    if (!m_barDrag) {
        VTControl::MouseMove(flags, point);
        return;
    }
    DragAlongBar(*this, m_pCommon, point);
}

// Gives one flag word per value, in order from the lowest. The result is empty when there is no
// binding, no value, or more values than kMenuLimit.
std::vector<UINT> VTNumericControl::ValueMenuFlags(int screenHeight)
{
    const int count = ValueCount();
    std::vector<UINT> flags;
    if (count <= 0 || count > kMenuLimit || !m_pCommon)
        return flags;
    const int e = NumericMenuColumnLength(count, screenHeight);
    // Styles 20 and 35 without the icon get a single column whatever their length.
    const bool breaks = !((m_numStyle == 20 || m_numStyle == 35) && !m_drawIcon);
    // The index of the current value, from stored values without the display offset. It is formed
    // in 64 bits so that a wide range cannot overflow, and a value outside the range simply leaves
    // no item checked.
    const long long current =
        static_cast<long long>(m_pCallback->GetData(m_pCommon)) - GetLowVal(m_pCommon);
    flags.reserve(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        UINT f = MF_STRING | (j == current ? MF_CHECKED : 0);
        // The break goes on the first item of each new column: with 32 per column, on items 32, 64
        // and 96.
        if (breaks && e && j > 0 && j % e == 0)
            f |= kMenuBreak;
        flags.push_back(f);
    }
    return flags;
}

void VTNumericControl::RButtonDown(int flags, CPoint& point)
{
    VTControl::RButtonDown(flags, point);
    const int range = ValueCount();
    const int style = m_numStyle;
    // These styles turn to the double-click handling when the range has 21 values or more. That
    // handling comes back here only for styles 20 and 35, so the two cannot call each other
    // endlessly.
    if ((style == 0 || style == 1 || style == 13 || style == 14) && range >= 21) {
        LButtonDblClk(flags, point);
        return;
    }
    if (style == 6 || style == 18 || !m_pCommon)
        return;
    if (style == 3 || style == 33 || style == 36) {
        m_pCallback->CreateMiniKbd(this, range, m_displayOffset);
        return;
    }
    const std::vector<UINT> items = ValueMenuFlags(GetSystemMetrics(0));
    // No flags means no menu, and the press ends with what the base class did.
    if (items.empty())
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    const int min = GetLowVal(m_pCommon);
    for (size_t j = 0; j < items.size(); ++j) {
        char text[256];
        // The text is asked for by stored value, counting up from the low end of the range.
        GetStringForValue(text, sizeof text, min + static_cast<int>(j));
        // The id carries the position: with a low value of 5, id 16003 is the item for 8.
        menu.AppendMenu(items[j], 16000 + j, text);
    }
    const WORD id = m_id;
    // Selection and mouse capture are given up before the menu takes over the mouse.
    m_pCallback->SetSelGadget(false);
    m_pCallback->ReleaseCapture();
    POINT cursor = {};
    GetCursorPos(&cursor);
    CWnd* window = reinterpret_cast<CWnd*>(m_pCallback->GetWnd());
    menu.TrackPopupMenu(7, cursor.x, cursor.y, window);
    // Message 0 is WM_NULL, which does nothing itself but gives the window's queue something to
    // process after the menu closes.
    if (window)
        window->PostMessage(0, 0, 0);
    menu.DestroyMenu();
    m_pCallback->SetGadgetActive(false);
    // Messages are handled while the menu is open, so the control to redraw is looked up again by
    // the id taken beforehand; if none has that id, nothing is redrawn.
    if (VTControl* again = m_pCallback->GetControl(id))
        again->Invalidate(false);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTNumericControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    // The base part and the binding are handled for a source of any type. The display fields need
    // another numeric control, and this test is what makes the cast below valid.
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTNumericControl&>(source);
    CopyFields(*this, other);
    CopyTexts(*this, other, {&NumericControlTexts::m_outOfRange});
    // The copied fields may name another file or background type, so the picture has to be loaded
    // anew.
    OnBitmapEdit();
}

void VTNumericControl::CopyCommon(VTCommon& block, int n)
{
    // There is a single binding, so only index 0 does anything.
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTNumericControl::CopyProperties()
{
    ClipboardView view{g_numericClipboard};
    CopyFields(view, *this);
    g_numericClipboardFilled = true;
}

void VTNumericControl::PasteProperties()
{
    // The clipboard stays filled after a paste, so one copy can be applied to many controls. Each
    // of them keeps its own out-of-range text.
    if (!g_numericClipboardFilled)
        return;
    ClipboardView view{g_numericClipboard};
    CopyFields(*this, view);
}

void VTNumericControl::SetDropIcon(int on)
{
    m_drawIcon = static_cast<BYTE>(on);
    Invalidate(false);
}

void VTNumericControl::SetHAlign(int align)
{
    // The argument is the whole position index, vertical part included: 4 is "Right | Bottom".
    m_displayPosition = static_cast<BYTE>(align);
    Invalidate(false);
}

void VTNumericControl::SetStyle(int style)
{
    m_numStyle = static_cast<BYTE>(style);
    Invalidate(false);
}

void VTNumericControl::OnBitmapEdit()
{
    // The last argument is true only for the Bitmap background, the one type that uses the file.
    ReloadPicture(*m_pCallback, m_pBitmap, Texts().m_backgroundBitmap, m_background == 1);
    Invalidate(false);
}

void VTNumericControl::MainThreadDiskLoadInit()
{
    LoadPicture(*m_pCallback, m_pBitmap, Texts().m_backgroundBitmap, m_background == 1);
}

void VTNumericControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    // When the general rows report false, the list ends there and none of the numeric rows are
    // added.
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Numeric Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Number Parameters", "Number specific parameters"));
    rows.Add(new SLongEdit(&m_displayOffset, INT_MIN, INT_MAX, *this, nullptr, "Display Offset",
                           "The amount to add/subtract so the stored value displays like the "
                           "instrument",
                           OnNumericEdit));
    rows.Add(new UByteEdit(&m_charWidth, 1, 100, *this, nullptr, "Width",
                           "number of characters necessary to display the number", OnNumericEdit));
    rows.Add(new UByteListEdit(&m_displayPosition, ListNames(kNumericPositionNames), 0, *this, nullptr,
                               "Display Position", "Justify the text display left or right",
                               OnNumericEdit));
    rows.Add(new UByteListEdit(&m_numStyle, ListNames(kNumericStyleNames), 0, *this, nullptr,
                               "Style", "Select the style to display the number", OnNumericEdit));
    rows.Add(new UByteListEdit(&m_fontSelect, ListNames(kFontNames), 0, *this, nullptr,
                               "Font Select", "Select the font to use", OnNumericEdit));
    struct Text {
        char* field;
        const char* label;
        const char* help;
    };
    // The rows keep the fields to write into.
    NumericControlTexts& own = EditTexts();
    // The rows need addresses to write to, so building the list allocates the texts block even
    // when all texts are empty.
    const Text texts[] = {
        {own.m_minText, "Min Value Text", "Enter the text to display on minimum value"},
        {own.m_maxText, "Max Value Text", "Enter the text to display on maximum value"},
        {own.m_zeroText, "Zero Value Text", "Enter the text to display on zero value"},
        {own.m_prependText, "Prepend Text", "Enter text to prepend to value"},
        {own.m_appendText, "Append Text", "Enter text to append to value"},
        {own.m_outOfRange, "Out of Range", "Text to display for out of range value"},
    };
    for (const Text& t : texts)
        rows.Add(new TextEdit(t.field, *this, nullptr, t.label, t.help, OnNumericEdit, 0));
    rows.Add(new UByteListEdit(&m_tiling, ListNames(kNumericTilingNames), 0, *this, nullptr, "Tiling",
                               "Using tiling for bitmaps", OnNumericEdit));
    rows.Add(new CheckEdit(&m_showSign, OnNumericEdit, *this, nullptr, "Show Sign",
                           "include a +/- sign as part of the display"));
    rows.Add(new CheckEdit(&m_clickStep, OnNumericEdit, *this, nullptr, "Click Step",
                           "value is incremented on each click instead of click-drag method"));
    rows.Add(new CheckEdit(&m_noFrame, OnNumericEdit, *this, nullptr, "No Frame",
                           "no frame box drawn when selected"));
    rows.Add(new UByteListEdit(&m_encircle, ListNames(kEncircleNames), 0, *this, nullptr,
                               "Encircle/Low Bar", "Draw added value display", OnNumericEdit));
    // The colour names come through the callback rather than from a fixed table like the other
    // lists.
    const CStringArray colours = ColourNames(m_pCallback);
    rows.Add(new UByteListEdit(&m_encirclePen, colours, 0, *this, nullptr, "Encircle Pen",
                               "Drawing color of the circle", OnNumericEdit));
    rows.Add(new UByteEdit(&m_imageTableMap, 0, 255, *this, nullptr, "Image Table Map",
                           "Specify the Table Map to use to select images from the Bitmap List",
                           OnNumericEdit));
    rows.Add(new HeaderEdit(*this, nullptr, "Background Parameters",
                            "Parameters controlling the background display"));
    // Used by the two rows that decide which picture is loaded, the background type and the file;
    // the others only redraw. It captures nothing and finds the control through the row.
    auto onBitmap = [](ParmEdit& row) {
        static_cast<VTNumericControl*>(row.m_pControl)->OnBitmapEdit();
    };
    rows.Add(new UByteListEdit(&m_background, ListNames(kNumericBackgroundNames), 0, *this, nullptr,
                               "Background", "Select the type of background", onBitmap));
    rows.Add(new TextEdit(own.m_backgroundBitmap, *this, nullptr, "Background Bitmap",
                          "The custom file to use for the background", onBitmap, 0));
    rows.Add(new CheckEdit(&m_makeTransparent, OnNumericEdit, *this, nullptr, "Make Transparent",
                           "Make the background bitmap transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, OnNumericEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    rows.Add(new CheckEdit(&m_rounding, OnNumericEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    rows.Add(new CheckEdit(&m_drawIcon, OnNumericEdit, *this, nullptr, "Draw Icon",
                           "Draw an icon representing the type of editing on the right hand "
                           "side"));
    // The popup id and offset edited here reach the record only with popup styles 2 and 3.
    AddPopupRows(*this, rows, &m_popupStyle, &m_popupId, &m_popupOffset, 4);
    rows.Add(new HeaderEdit(*this, nullptr, "Bitmap Font Parameters",
                            "Set the Bitmap Font Parameters"));
    rows.Add(new UByteListEdit(&m_bitmapFont, ListNames(kBitmapFontNames), 0, *this, nullptr,
                               "Enable", "Set whether to use a bitmap font stored in the Bitmap List",
                               OnNumericEdit));
    rows.Add(new UByteEdit(&m_bitmapNumber, 0, 255, *this, nullptr, "Bitmap #",
                           "the location in the bitmap list where the font is located", OnNumericEdit));
}
