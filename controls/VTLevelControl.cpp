// VTLevelControl: the "LEVL" record, clicks and drags to a place, painting and the designer's
// rows.
#include "controls/VTLevelControl.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "controls/ControlPaint.h"
#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/VTCommon.h"
#include "controls/ValueEntry.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "templates/ParmEdit.h"

namespace {

// Shows one parameter as a bar that grows upwards or to the right, and turns a click or drag into
// the value at that place. NewLevel maps a point to a value and PaintControl maps the value back
// to the bar's edge, passing picture bars on to DrawBar. SaveSize, Save, Load and FlipThis share
// one field layout and must change together. Pictures are held by name in the record and the
// property clipboard, so they are fetched after the names arrive, through Reload or
// MainThreadDiskLoadInit.
const char kLevelTag[4] = {'L', 'E', 'V', 'L'};
const char* const kLevelDirectionNames[] = {"Up/Down", "Left/Right"};
// The position of a name is the value stored in m_background, so the order is part of the record.
// The same holds for the direction, foreground and pattern lists.
const char* const kLevelBackgroundNames[] = {"Skin", "Bitmap", "Solid Color", "Background"};
const char* const kForegroundNames[] = {"Skin", "Bitmap", "Solid Color", "LED Bitmap",
                                        "Multi BMP"};
const char* const kLevelPatternNames[] = {"0) Solid B Pen", "1) Solid A Pen", "2) 75% A Pen",
                                     "3) 50% A Pen",   "4) 40% A Pen",   "5) 30% A Pen",
                                     "6) 20% A Pen",   "7) 10% A Pen"};
// The bar's pen for an edited value, indexed by the low four bits of a non-zero skin style; style
// 3 gives pen 13.
constexpr BYTE kEditedStylePens[16] = {3, 3, 2, 13, 4, 5, 3, 14, 3, 3, 2, 13, 3, 3, 13, 3};

// Popup styles 2 to 4 store both an id and an offset, style 0 stores the offset alone, and other
// styles store neither. Save, Load, SaveSize and FlipThis all follow this split.
bool LevelStoresIdAndOffset(int style) { return style >= 2 && style <= 4; }

// The display properties the clipboard carries.
struct LevelProperties {
    // Filled and read back in the order of TV_LEVEL_OPTIONS.
    BYTE options[8];
    char bkName[256];
    char fgName[256];
    DWORD transparentColor;
    BYTE popupStyle;
    DWORD popupId;
    int popupOffset;
    short multiWidth;
};
// One clipboard for all level controls. It holds names and plain values but no picture pointers,
// so it stays usable after the control it was copied from is gone.
LevelProperties g_levelProperties;
bool g_levelPropertiesSet = false;

// The order matters: the first six bytes open the control's own part of the record, while rounding
// and tiling are written later, after the names and the colour. Reordering the list would change
// the record format.
#define TV_LEVEL_OPTIONS(c)                                                                    \
    {&(c).m_displayPattern, &(c).m_direction, &(c).m_background, &(c).m_bkTransparent,         \
     &(c).m_foreground,     &(c).m_fgTransparent, &(c).m_rounding, &(c).m_tiling}

// For rows whose change needs just a redraw; rows that can change which picture is in use call
// Reload instead.
constexpr auto OnLevelEdit = RedrawOnEdit;

}  // namespace

VTControl* CreateLevelControl(VTCallback& callback) { return new VTLevelControl(callback); }

VTLevelControl::VTLevelControl(VTCallback& callback) : VTControl(callback)
{
    m_type = 2;
    m_pCommon = callback.CreateCommon(this);
}

VTLevelControl::~VTLevelControl()
{
    // The common block is deleted directly, while the pictures go back through the callback they
    // were obtained with.
    delete m_pCommon;
    ReleasePicture(*m_pCallback, m_pBk);
    ReleasePicture(*m_pCallback, m_pFg);
}

// Both pictures again from their names.
void VTLevelControl::Reload()
{
    ReloadPicture(*m_pCallback, m_pBk, m_bkName, UseBkBitmap());
    ReloadPicture(*m_pCallback, m_pFg, m_fgName, UseFgBitmap());
    Invalidate(false);
}

void VTLevelControl::MainThreadDiskLoadInit()
{
    // Load reads the picture names without fetching the pictures; that is done here. Unlike
    // Reload, this asks for no repaint.
    LoadPicture(*m_pCallback, m_pBk, m_bkName, UseBkBitmap());
    LoadPicture(*m_pCallback, m_pFg, m_fgName, UseFgBitmap());
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTLevelControl::SaveSize()
{
    // This must match what Save writes, because Save uses it both to reject a short buffer and to
    // bound its writer. The 14 includes the six leading option bytes. A name costs one byte more
    // than its length, which is capped at 255.
    unsigned size = VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 14;
    if (UseBkBitmap())
        size += 1 + static_cast<unsigned>(strnlen(m_bkName, 255));
    if (UseFgBitmap())
        size += 1 + static_cast<unsigned>(strnlen(m_fgName, 255));
    if (m_bkTransparent || m_fgTransparent)
        size += 4;
    // Each of these figures includes the three bytes for rounding, tiling and popup style. Styles
    // 2 to 4 add two longs, giving 11, and style 0 adds one, giving 7.
    size += LevelStoresIdAndOffset(m_popupStyle) ? 11 : m_popupStyle == 0 ? 7 : 3;
    if (m_foreground == 4)
        size += 2;
    return size;
}

void VTLevelControl::FlipThis()
{
    // The fields are swapped under the same conditions that decide whether they are stored. The
    // conditions test single bytes, which swapping leaves alone, so a second call restores the
    // first.
    if (m_bkTransparent || m_fgTransparent)
        FlipLong(m_transparentColor);
    if (LevelStoresIdAndOffset(m_popupStyle))
        FlipLong(m_popupId);
    if (LevelStoresIdAndOffset(m_popupStyle) || m_popupStyle == 0)
        FlipLong(reinterpret_cast<unsigned&>(m_popupOffset));
    if (m_foreground == 4)
        FlipWord(reinterpret_cast<unsigned short&>(m_multiWidth));
}

void VTLevelControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    // A missing or short buffer is left untouched rather than partly filled.
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kLevelTag);
    record::Writer t(buffer + at, total - at);
    BYTE* options[8] = TV_LEVEL_OPTIONS(*this);
    for (int i = 0; i < 6; ++i)
        t.Byte(*options[i]);
    // Load makes the same UseBkBitmap and UseFgBitmap calls once it has read the six options, so
    // the options have to precede the names.
    if (UseBkBitmap())
        t.Text(m_bkName);
    if (UseFgBitmap())
        t.Text(m_fgName);
    if (m_bkTransparent || m_fgTransparent)
        t.Long(m_transparentColor);
    t.Byte(m_rounding);
    t.Byte(m_tiling);
    t.Byte(m_popupStyle);
    if (LevelStoresIdAndOffset(m_popupStyle))
        t.Long(m_popupId);
    if (LevelStoresIdAndOffset(m_popupStyle) || m_popupStyle == 0)
        t.Long(static_cast<unsigned>(m_popupOffset));
    if (m_foreground == 4)
        t.Word(static_cast<unsigned short>(m_multiWidth));
}

void VTLevelControl::Load(unsigned char* buffer, unsigned size)
{
    // An empty reader to start with; LoadRecordHead sets it up for the fields that follow the
    // head.
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kLevelTag, r))
        return;
    BYTE* options[8] = TV_LEVEL_OPTIONS(*this);
    for (int i = 0; i < 6; ++i)
        *options[i] = static_cast<BYTE>(r.Byte(*options[i]));
    // A record that ends here leaves the name as it was.
    if (UseBkBitmap() && r.Has(1))
        r.Text(m_bkName);
    if (UseFgBitmap() && r.Has(1))
        r.Text(m_fgName);
    if (m_bkTransparent || m_fgTransparent)
        m_transparentColor = r.Long(m_transparentColor);
    m_rounding = static_cast<BYTE>(r.Byte(m_rounding));
    m_tiling = static_cast<BYTE>(r.Byte(m_tiling));
    // A record that stops after tiling is accepted: the popup settings and the frame size keep
    // their present values.
    if (!r.Has(1))
        return;
    m_popupStyle = static_cast<BYTE>(r.Byte());
    if (LevelStoresIdAndOffset(m_popupStyle)) {
        m_popupId = r.Long(m_popupId);
        m_popupOffset = static_cast<int>(r.Long(static_cast<unsigned>(m_popupOffset)));
    } else if (m_popupStyle == 0) {
        m_popupOffset = static_cast<int>(r.Long(static_cast<unsigned>(m_popupOffset)));
    }
    // The frame size is there just for the multi-bitmap foreground, and both of its bytes must be
    // present.
    if (m_foreground == 4 && r.Has(2))
        m_multiWidth = static_cast<short>(r.Word());
}

// ---- Values and mouse -------------------------------------------------------------------------

void VTLevelControl::NewLevel(int x, int y)
{
    const int w = m_width;
    const int h = m_height;
    // A control of no size has no place to click on.
    if (!m_pCommon || w <= 0 || h <= 0)
        return;
    // The highest offset from the low value, 127 for a range of 0 to 127. It is 64-bit so that the
    // products below do not overflow on wide ranges.
    const long long l = RangeSpan(m_pCommon) - 1;
    // Clamping makes a drag beyond the edge stay at the end value. Rows count downwards, so the
    // vertical case subtracts to put the high value at the top. For 0 to 127 over 100 pixels, x 50
    // gives 63 and y 25 gives 127 - 31 = 96.
    long long g = m_direction == 1 ? std::clamp(x, 0, w) * l / w : l - std::clamp(y, 0, h) * l / h;
    // A reversed parameter mirrors the offset, so 63 becomes 64. PaintControl mirrors it too,
    // which keeps the bar's edge under the pointer.
    if (isReversed(m_pCommon))
        g = l - g;
    SetVal(static_cast<int>(std::clamp<long long>(GetLowVal(m_pCommon) + g, INT_MIN, INT_MAX)),
           false, m_pCommon, 0, true, false, false);
}

void VTLevelControl::LButtonDown(int flags, CPoint& point)
{
    // The base class handles the press first; then the value is set, sent on and shown, in that
    // order.
    VTControl::LButtonDown(flags, point);
    NewLevel(point.x, point.y);
    TransmitOnChange(m_pCommon);
    NewDispGadget();
}

void VTLevelControl::MouseMove(int, CPoint& point)
{
    // The button state is not looked at here, so every move passed to this method edits the value.
    NewLevel(point.x, point.y);
    TransmitOnChange(m_pCommon);
    NewDispGadget();
}

void VTLevelControl::RButtonDown(int flags, CPoint& point)
{
    VTControl::RButtonDown(flags, point);
    // The popup style, not this method, decides what a right click does.
    RightClickByPopupStyle(*this, m_popupStyle, flags, point);
}

int VTLevelControl::SetText(const char* text)
{
    return SetTypedValue(*this, m_pCommon, text, m_popupOffset);
}

// ---- Painting ---------------------------------------------------------------------------------

void VTLevelControl::Paint(CDC& dc) { PaintFramed(*this, dc, m_rounding != 0); }

void VTLevelControl::PaintControl(CDC& dc, CDC& source, int w, int h)
{
    if (!m_pCommon)
        return;
    const int fw = m_pCallback->GetFrameWidth(this);
    // The frame takes fw pixels from each side, and the bar is measured on what is left.
    const int iw = w - 2 * fw;
    const int ih = h - 2 * fw;
    // A control without an inside draws nothing.
    if (iw <= 0 || ih <= 0)
        return;
    const int value = m_pCallback->GetData(m_pCommon);
    const int low = GetLowVal(m_pCommon);
    const long long n = RangeSpan(m_pCommon) - 1;
    // The reversed form is the high value less the current one: 100 in 0 to 127 gives 27.
    const long long v = isReversed(m_pCommon) ? static_cast<long long>(n) + low - value
                                              : static_cast<long long>(value) - low;
    // A value outside its range draws as an empty or full bar instead of spilling over the frame.
    const long long vc = std::clamp<long long>(v, 0, n);
    int top = fw;
    int right = fw + iw;
    // The bar hangs from its moving edge down to the bottom. With fw 2, ih 100 and offset 32 of
    // 127, the bar is 25 high and top is 77. The test for n of 0 avoids a division by zero, and a
    // one-value range shows a full vertical bar.
    if (m_direction == 0)
        top = n == 0 ? fw : fw + ih - static_cast<int>(vc * ih / n);
    else
        right = n == 0 ? iw : fw + static_cast<int>(vc * iw / n);

    const bool edited = value != m_pCallback->GetDataBackup(m_pCommon);
    const bool mono = m_pCallback->GetBlackAndWhite();
    int barPen = m_pCommon->m_pens[edited ? 2 : 0];
    int backPen = m_pCommon->m_pens[edited ? 3 : 1];
    if (mono) {
        barPen = barPen > 1 ? 8 : barPen;
        backPen = backPen > 1 ? 8 : backPen;
    }
    const int skinStyle = m_pCallback->getSkinStyle();
    // Coming last, a non-zero skin style replaces the bar's pen even in black-and-white mode. The
    // background pen keeps the choice made above.
    if (skinStyle != 0)
        barPen = edited ? kEditedStylePens[skinStyle & 15] : 15;
    const ::VTSkin* skin = m_pCallback->VTSkin();

    // Background.
    const int kind = m_background == 0 ? (skin ? skin->textBackgroundMode + 1 : 3) : m_background;
    auto solid = [&] {
        const CRect inside(fw, fw, w - fw, h - fw);
        CBrush back(SkinColour(skin, backPen));
        dc.FillRect(&inside, &back);
    };
    if (kind == 2) {
        solid();
    } else if (kind == 1) {
        const int element = m_direction == 0 ? 4 : 3;
        // The control's own picture comes before the skin's, and the solid fill stands in when
        // there is neither. The frame and tiling settings still come from the skin element.
        KLFileBitmap* picture = m_pBk ? m_pBk : m_pCallback->TextBackgrndBitmap(element);
        VTBasics* basics = m_pCallback->GetVTBasics();
        int frame = 0;
        const bool framed = m_pCallback->hasFrame(element, &frame);
        if (!picture) {
            // A framed picture is drawn over the full w by h, border included, and takes no notice
            // of m_bkTransparent. The other ways fill just the inside or use the transparent copy.
            solid();
        } else if (framed && basics) {
            if (m_pCallback->GetTilingMode(element))
                basics->BltWithFrameSize(dc, picture, w, h, frame);
            else
                basics->StretchWithFrameSize(dc, picture, w, h, frame);
        } else if (m_pCallback->GetTilingMode(element)) {
            if (m_bkTransparent)
                picture->BitBltTiledTransparent(&dc, fw, fw, iw, ih, 0, 0, m_transparentColor);
            else
                picture->BitBltTiled(&dc, fw, fw, iw, ih, 0, 0);
        } else if (m_bkTransparent) {
            m_pCallback->BltTransparent(&dc, &source, picture, this, m_transparentColor);
        } else {
            picture->StretchBlt(&dc, fw, fw, iw, ih, 0, 0, picture->GetWidth(),
                                picture->GetHeight());
        }
    }

    // The bar.
    KLFileBitmap* picture =
        m_pFg ? m_pFg : m_pCallback->SkinBitmaps(m_direction == 1 ? 10 : 11, barPen);
    // Skin, bitmap and LED bars without a picture fall back to the pattern fill. A multi-bitmap
    // bar without one draws nothing, since there is no frame to show.
    if (m_foreground == 2 || (m_foreground != 4 && !picture)) {
        FillPattern(dc, fw, top, right, fw + ih, m_pCallback->Patterns(m_displayPattern & 7),
                    m_displayPattern, SkinColour(skin, barPen), SkinColour(skin, backPen));
        return;
    }
    if (!picture)
        return;
    DrawBar(dc, picture, fw, iw, ih, top, right, static_cast<int>(vc), n);
}

// Draws the bar from a picture in one of three ways: a chosen frame over the whole inside, a fixed
// picture clipped to the bar, or a picture that slides along with the bar's edge. The caller has
// checked that iw and ih are positive and that v lies in 0 to n.
void VTLevelControl::DrawBar(CDC& dc, KLFileBitmap* picture, int fw, int iw, int ih, int top,
                             int right, int v, int n)
{
    const int pw = picture->GetWidth();
    const int ph = picture->GetHeight();
    // Picture pixels of the transparent colour are left out wherever the bar is transparent.
    auto blt = [&](int x, int y, int dw, int dh, int sx, int sy, int sw, int sh) {
        if (m_fgTransparent)
            picture->StretchBltTransparent(&dc, x, y, dw, dh, sx, sy, sw, sh, m_transparentColor);
        else
            picture->StretchBlt(&dc, x, y, dw, dh, sx, sy, sw, sh);
    };
    if (m_foreground == 4) {
        // A one-value range or a zero frame size has no frame to choose.
        if (m_multiWidth <= 0 || n <= 0)
            return;
        const int m = m_multiWidth;
        // Frames are stacked downwards for a horizontal level and stand side by side for a
        // vertical one. A remainder smaller than a frame is ignored.
        const int count = m_direction == 1 ? ph / m : pw / m;
        if (count <= 0)
            return;
        // The last frame appears only at the top of the range. With 11 frames and v 64 of 127, k
        // is 640 / 127 = 5. The product is taken in 64 bits.
        const int k = static_cast<int>(static_cast<long long>(count - 1) * v / n);
        if (m_direction == 1)
            picture->StretchBlt(&dc, fw, fw, iw, ih, 0, k * m, pw, m);
        else
            picture->StretchBlt(&dc, fw, fw, iw, ih, k * m, 0, m, ph);
        return;
    }
    if (m_foreground == 3) {
        // The whole picture over the inside, of which only the bar's part shows.
        CRgn clip;
        clip.CreateRectRgn(fw, top, right, fw + ih);
        // The GetClip and SetClip calls bracket the narrowed clip. A return added between them
        // would leave later drawing limited to the bar.
        dc.GetClip();
        dc.SelectClipRgn(&clip);
        if (m_tiling && m_fgTransparent)
            picture->BitBltTiledTransparent(&dc, fw, fw, iw, ih, 0, 0, m_transparentColor);
        else if (m_tiling)
            picture->BitBltTiled(&dc, fw, fw, iw, ih, 0, 0);
        else
            blt(fw, fw, iw, ih, 0, 0, pw, ph);
        dc.SetClip();
        return;
    }
    // The picture revealed from its right or bottom edge.
    if (m_direction == 1) {
        // The source starts g columns from the picture's right edge, so that edge travels with the
        // bar. For a picture 100 wide and g 30, columns 70 to 99 are shown, unscaled across and
        // stretched to ih in height.
        const int g = right - fw;
        if (g <= 0)
            return;
        // Tiling applies here only to an opaque bar; a transparent one is stretched even when
        // tiling is set.
        if (m_tiling && !m_fgTransparent)
            picture->BitBltTiled(&dc, fw, fw, g, ih, pw - g, 1);
        else
            blt(fw, fw, g, ih, pw - g, 0, g, ph);
    } else {
        // The height of the bar, 25 in the case of top 77, fw 2 and ih 100. The bottom g rows of
        // the picture fill it.
        const int g = fw + ih - top;
        if (g <= 0)
            return;
        if (m_tiling && !m_fgTransparent)
            picture->BitBltTiled(&dc, fw, top, iw, g, 0, ph - g);
        else
            blt(fw, top, iw, g, 0, ph - g, pw, g);
    }
}

// ---- Designer ---------------------------------------------------------------------------------

void VTLevelControl::Copy(VTControl& source, bool newId, bool)
{
    VTControl::Copy(source, newId, false);
    // The source writes its common block into this control's block. This comes before the type
    // check, so a copy from another kind of control still carries the parameter over.
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    // The cast below is valid only for another level control, so this check must stay ahead of it.
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTLevelControl&>(source);
    BYTE* to[8] = TV_LEVEL_OPTIONS(*this);
    BYTE* from[8] = TV_LEVEL_OPTIONS(other);
    for (int i = 0; i < 8; ++i)
        *to[i] = *from[i];
    std::memcpy(m_bkName, other.m_bkName, sizeof m_bkName);
    std::memcpy(m_fgName, other.m_fgName, sizeof m_fgName);
    m_transparentColor = other.m_transparentColor;
    m_popupStyle = other.m_popupStyle;
    m_popupId = other.m_popupId;
    m_popupOffset = other.m_popupOffset;
    m_multiWidth = other.m_multiWidth;
    // Names are copied but picture pointers are not. Each control releases its own pictures in its
    // destructor, so sharing a pointer would release it twice.
    Reload();
}

void VTLevelControl::CopyCommon(VTCommon& block, int n)
{
    // There is a single block, so any index but 0 copies nothing.
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTLevelControl::CopyProperties()
{
    // The common block is left out, so pasting changes the look and the popup settings but not the
    // parameter.
    BYTE* options[8] = TV_LEVEL_OPTIONS(*this);
    for (int i = 0; i < 8; ++i)
        g_levelProperties.options[i] = *options[i];
    std::memcpy(g_levelProperties.bkName, m_bkName, sizeof m_bkName);
    std::memcpy(g_levelProperties.fgName, m_fgName, sizeof m_fgName);
    g_levelProperties.transparentColor = m_transparentColor;
    g_levelProperties.popupStyle = m_popupStyle;
    g_levelProperties.popupId = m_popupId;
    g_levelProperties.popupOffset = m_popupOffset;
    g_levelProperties.multiWidth = m_multiWidth;
    g_levelPropertiesSet = true;
}

void VTLevelControl::PasteProperties()
{
    // Before the first copy the clipboard is all zeros, and pasting it would wipe the control's
    // settings.
    if (!g_levelPropertiesSet)
        return;
    BYTE* options[8] = TV_LEVEL_OPTIONS(*this);
    for (int i = 0; i < 8; ++i)
        *options[i] = g_levelProperties.options[i];
    std::memcpy(m_bkName, g_levelProperties.bkName, sizeof m_bkName);
    std::memcpy(m_fgName, g_levelProperties.fgName, sizeof m_fgName);
    m_transparentColor = g_levelProperties.transparentColor;
    m_popupStyle = g_levelProperties.popupStyle;
    m_popupId = g_levelProperties.popupId;
    m_popupOffset = g_levelProperties.popupOffset;
    m_multiWidth = g_levelProperties.multiWidth;
    // The pasted names and types may call for other pictures than those now held.
    Reload();
}

void VTLevelControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Level Control"))
        return;
    // The lambda captures nothing and reaches the control through the row itself. It serves the
    // rows for the background and foreground types and their names, which decide the pictures.
    auto reload = [](ParmEdit& row) { static_cast<VTLevelControl*>(row.m_pControl)->Reload(); };
    rows.Add(new HeaderEdit(*this, nullptr, "Level Parameters", "Level specific parameters"));
    rows.Add(new UByteListEdit(&m_direction, ListNames(kLevelDirectionNames), 0, *this, nullptr,
                               "Direction", "Set the direction of the level control", nullptr));
    rows.Add(new UByteListEdit(&m_background, ListNames(kLevelBackgroundNames), 0, *this, nullptr,
                               "Background", "Select the type of background", reload));
    rows.Add(new TextEdit(m_bkName, *this, nullptr, "Bk Bitmap",
                          "The bitmap to use as a background", reload, 0));
    rows.Add(new CheckEdit(&m_bkTransparent, OnLevelEdit, *this, nullptr, "Bk Bmp Transprnt",
                           "Make the background transparent"));
    rows.Add(new UByteListEdit(&m_foreground, ListNames(kForegroundNames), 0, *this, nullptr,
                               "Foreground", "Select the type of level display", reload));
    rows.Add(new TextEdit(m_fgName, *this, nullptr, "Fg Bitmap", "", reload, 0));
    rows.Add(new CheckEdit(&m_fgTransparent, OnLevelEdit, *this, nullptr, "Fg Bmp Transprnt",
                           "Make the level bitmap transparent"));
    rows.Add(new ColorEdit(&m_transparentColor, OnLevelEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    rows.Add(new UByteListEdit(&m_displayPattern, ListNames(kLevelPatternNames), 0, *this, nullptr,
                               "Display Pattern", "Select the pattern for the level", OnLevelEdit));
    rows.Add(new CheckEdit(&m_rounding, OnLevelEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    rows.Add(new CheckEdit(&m_tiling, OnLevelEdit, *this, nullptr, "Tiling", "Tile the display"));
    // The row limits typing to 1 to 32767, but Load accepts any short, so DrawBar still has to
    // check for zero and negative sizes.
    rows.Add(new SWordEdit(&m_multiWidth, 1, 32767, *this, nullptr, "MultiBitmap Width",
                           "The width of each bitmap in a multibitmap", OnLevelEdit));
    AddPopupRows(*this, rows, &m_popupStyle, &m_popupId, &m_popupOffset);
}
