// The decisions inside the service object's larger families: control ids within the "ID
// Limit" range, the shared pictures, the value menu, bitmap-font text with kerning, child-patch
// links, enclosing bitmap controls and PDF help.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "controls/PictureNames.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/EdDocMessages.h"
#include "editor/EdDocuments.h"
#include "editor/EdServices.h"
#include "editor/TVTEdit.h"
#include "editor/VTBlockCopy.h"
#include "editor/VTControlArray.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "templates/VTTemplate.h"

namespace {

// The m_type that InBitmapControl accepts as an enclosing picture.
constexpr int kBitmapControlType = 9;
constexpr int kValueMenuCommand = 16000;
// Serves twice in BuildValueMenu: as the longest range that a style 1 menu lists value by value,
// and as the fixed number of rows once the range is longer.
constexpr int kValueMenuLimit = 101;
// Messages and record codes of a child-patch link.
constexpr UINT kMsgSetIsCollection = 32975;
// These two messages are used as a pair: the first turns a child number into a window number, and
// the second turns that number into a CWnd pointer, or null when there is no window.
constexpr UINT kMsgSetWindowNumber = 33181;
constexpr UINT kMsgSetWindow = 33162;
constexpr BYTE kRecChildPatch = 86;
constexpr BYTE kRecChildNumber = 87;
constexpr BYTE kRecReload = 38;

// Holds the one opener that OpenHelpFileAtPage calls and SetHelpOpener replaces. It is built on
// first use, so it is ready whatever the order in which other static objects start.
HelpOpener& Opener()
{
    static HelpOpener opener = [](const char* path, int page) {
        return HsOpenFileAtPage(path, page) != 0;
    };
    return opener;
}

bool FileThere(const char* path)
{
    // The path conversion rewrites its buffer in place, so it gets a local copy and the caller's
    // string stays as it was. A path longer than 1023 characters is cut by the copy.
    char posix[1024];
    std::snprintf(posix, sizeof posix, "%s", path);
    Win2MacPath(posix, false);
    return TFileName(posix).Exists();
}

// The canonical form of a path, or empty when it does not exist.
std::string RealPath(const char* path)
{
    char posix[1024];
    std::snprintf(posix, sizeof posix, "%s", path ? path : "");
    Win2MacPath(posix, false);
    char resolved[PATH_MAX];
    return realpath(posix, resolved) ? resolved : "";
}

// Both arguments must already be in the form RealPath gives, as this compares plain text. The test
// for '/' right after the folder keeps neighbours apart: /a/prog contains /a/prog/x.pdf but not
// /a/program/x.pdf. An empty folder contains nothing.
bool Inside(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() &&
           path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

// ---- Free decisions ------------------------------------------------------------------------------

void KernManager::GetKern(int font, int& mode, const std::vector<int>*& table)
{
    VTTemplate* owner = m_owner ? m_owner->GetTemplate() : nullptr;
    char ini[256];
    // With no ini to read, only fonts already classified get an answer. For any other font mode
    // and table stay as the caller set them, so the caller must initialise both; RenderMicroText
    // passes 0 and null, which means fixed-width text.
    if (!owner || !owner->BuildIniFile(ini, true)) {
        auto kerned = std::find(m_kerned.begin(), m_kerned.end(), font);
        if (kerned != m_kerned.end()) {
            mode = 2;
            table = &m_tables[static_cast<size_t>(kerned - m_kerned.begin())];
        } else if (std::find(m_plain.begin(), m_plain.end(), font) != m_plain.end()) {
            mode = 1;
        }
        return;
    }
    GetKern(font, mode, table, ini);
}

// Sorts each font once into one of two lists and answers later calls from them: mode 2 means a
// table of glyph widths, mode 1 means equal widths. In mode 1 table is not touched. The pointer
// handed out leads into m_tables and is not a copy.
void KernManager::GetKern(int font, int& mode, const std::vector<int>*& table, const char* ini)
{
    auto kerned = std::find(m_kerned.begin(), m_kerned.end(), font);
    if (kerned != m_kerned.end()) {
        mode = 2;
        // m_kerned and m_tables run in parallel: the font at place n of the first has its widths
        // at place n of the second. Anything that adds or removes an entry must do so in both.
        table = &m_tables[static_cast<size_t>(kerned - m_kerned.begin())];
        return;
    }
    if (std::find(m_plain.begin(), m_plain.end(), font) != m_plain.end()) {
        mode = 1;
        return;
    }
    char section[32];
    // Font 3 reads the section "Kerning 3", whose keys are character codes in decimal: key 65
    // holds the width of 'A'. A key that is absent counts as 0.
    std::snprintf(section, sizeof section, "Kerning %d", font);
    std::vector<int> widths(kKernGlyphs, 0);
    bool any = false;
    for (int c = 0; c < kKernGlyphs; ++c) {
        char key[8];
        std::snprintf(key, sizeof key, "%d", c);
        widths[static_cast<size_t>(c)] = InstrumentIniInt(section, key, 0, ini);
        any = any || widths[static_cast<size_t>(c)] >= 1;
    }
    // A font without one positive width is remembered as plain, which spares later calls the
    // reading of a whole section that gives nothing.
    if (!any) {
        m_plain.push_back(font);
        mode = 1;
        return;
    }
    m_kerned.push_back(font);
    m_tables.push_back(std::move(widths));
    mode = 2;
    table = &m_tables.back();
}

ValueMenu BuildValueMenu(int value, int low, int high, int style, int offset, int screenHeight)
{
    ValueMenu menu;
    // Counted in 64 bits because the distance between two int limits can exceed an int. Both ends
    // are included and the limits may come in either order: 0 to 127 and 127 to 0 both give 128.
    const int64_t range = std::llabs(int64_t{high} - low) + 1;
    const int minimum = std::min(low, high);
    const int k = screenHeight / 20;
    // A screen of 160 or more takes a twentieth of its height, so 800 gives 40 rows. Below that,
    // the twentieth is used only when it divides the range evenly: height 100 gives 5 rows for a
    // range of 20, but the fallback of 8 for a range of 21.
    if (screenHeight > 159)
        menu.rowsPerColumn = k;
    else
        menu.rowsPerColumn = (screenHeight < 40 || k == 0 || range % k != 0) ? 8 : k;
    if (style == 1 && range > kValueMenuLimit) {
        // Spreads the fixed number of rows over a range too long to list. For 0 to 127 the step is
        // 128 / 101, about 1.267, so the rows begin 0, 1, 2, 3, 5: the fraction is cut off and
        // some values are passed over.
        menu.step = static_cast<float>(range) / kValueMenuLimit;
        for (int i = 0; i < kValueMenuLimit; ++i) {
            const int shown = static_cast<int>(minimum + i * menu.step);
            menu.values.push_back(shown - offset);
            if (shown == value && menu.checked < 0)
                menu.checked = i;
        }
        return menu;
    }
    // Long ranges are cut where the menu could not be used anyway.
    const int64_t count = std::min<int64_t>(range, 4096);
    for (int64_t i = 0; i < count; ++i) {
        // Rows hold the value with the offset already taken off, and the tick goes to the row
        // equal to value. With low 1, high 16 and offset 1 the rows are 0 to 15; value 5 ticks row
        // 5 + 1 - 1 = 5, which holds 1 + 5 - 1 = 5. A value outside the rows ticks none.
        menu.values.push_back(static_cast<int>(minimum + i - offset));
        if (i == int64_t{value} + offset - minimum)
            menu.checked = static_cast<int>(i);
    }
    return menu;
}

// Finds the first "^n:m" or "^^n:m" anywhere in the label: "Part ^2:17" gives n 2 and m 17. A
// caret that starts no complete pair is passed over and the search goes on. The outputs count only
// when the result is true, since a failed attempt may already have written to n or twoCarets.
bool ParseChildLink(const char* label, int& n, int& m, bool& twoCarets)
{
    if (!label)
        return false;
    for (const char* p = label; *p; ++p) {
        if (*p != '^')
            continue;
        twoCarets = p[1] == '^';
        const char* pair = twoCarets ? p + 2 : p + 1;
        // sscanf would accept blanks or a sign before the first number; this test demands a digit
        // straight after the caret.
        if (!std::isdigit(static_cast<unsigned char>(*pair)))
            continue;
        if (std::sscanf(pair, "%d:%d", &n, &m) == 2)
            return true;
    }
    return false;
}

bool HelpFileAllowed(const char* path, const char* programFolder, const char* instrumentFolder)
{
    // Resolving first means that links and ".." are gone before the ending and the folder are
    // compared, so the test applies to the file that would really open. A file that does not exist
    // resolves to an empty string and fails the length test.
    const std::string real = RealPath(path);
    if (real.size() < 4 || strcasecmp(real.c_str() + real.size() - 4, ".pdf") != 0)
        return false;
    return Inside(real, RealPath(programFolder)) || Inside(real, RealPath(instrumentFolder));
}

void SetHelpOpener(HelpOpener opener)
{
    // An empty opener restores the default, so the stored function can be called without a check.
    Opener() = opener ? std::move(opener) : [](const char* path, int page) {
        return HsOpenFileAtPage(path, page) != 0;
    };
}

// ---- Control ids ---------------------------------------------------------------------------------

VTIdsInUse::VTIdsInUse(const VTControlArray* controls)
{
    // A null array gives an empty count, and null entries are skipped.
    for (int i = 0; controls && i < controls->GetSize(); ++i)
        if (const VTControl* control = controls->GetAt(i))
            Add(control->m_id);
}

void VTIdsInUse::AddPastEnd(int id)
{
    if (id < 0)
        return;
    // Growth at least doubles the table, so adding rising ids one by one does not resize it each
    // time: with 8 counts, id 8 makes 16. Existing counts are kept and new places start at 0.
    m_counts.resize(std::max<size_t>(static_cast<size_t>(id) + 1, 2 * m_counts.size()), 0);
    ++m_counts[static_cast<size_t>(id)];
}

// Searches upward from m_nextId until TestId accepts a number. The number returned is not stepped
// past, so a second call gives the same one for as long as TestId still accepts it.
int VTCallback::GetNextId()
{
    // The limits are read once, on the first call made while there is an edit window. The flag is
    // cleared before the ini is tried, so a template without an ini is not asked again.
    if (m_idLimitsUnread && m_pEdit) {
        m_idLimitsUnread = 0;
        char ini[256];
        if (m_pTemplate && m_pTemplate->BuildIniFile(ini, true)) {
            m_idMin = InstrumentIniInt("ID Limit", "min", 10, ini);
            m_idMax = InstrumentIniInt("ID Limit", "max", 0, ini);
        }
        m_nextId = m_idMin != 0 ? m_idMin : 10;
    }
    if (m_idMin != 0 && m_nextId < m_idMin)
        m_nextId = m_idMin;
    while (!TestId(m_nextId))
        ++m_nextId;
    // A limit of 0 means that side is open. Passing the maximum only brings a warning: the id is
    // still returned, because uniqueness matters more than the range.
    if ((m_idMax != 0 && m_nextId > m_idMax) || (m_idMin != 0 && m_nextId < m_idMin)) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "The generated ID (%d) outside the specified range of %d -> %d.\n It has "
                      "still been assigned to ensure a unique value.",
                      m_nextId, m_idMin, m_idMax);
        MessageBox(m_pWnd, text, "Editor Window", MB_OK);
    }
    return m_nextId;
}

void VTCallback::SetId(int id)
{
    // Without a maximum no limit is checked here, not even the minimum. A refused id leaves
    // m_nextId as it was; an accepted one is only where the search in GetNextId starts, not a
    // promise that it is free.
    if (m_idMax != 0 && (id < m_idMin || id > m_idMax)) {
        MessageBox(m_pWnd, "The requested ID is outside the specified limits!\nNew ID value not set.",
                   "Editor Window", MB_OK);
        return;
    }
    m_nextId = id;
}

// ---- Shared pictures -----------------------------------------------------------------------------

KLFileBitmap* VTCallback::Knob8Bitmap() { return ::Knob8Bitmap; }
KLFileBitmap* VTCallback::Knob16Bitmap() { return ::Knob16Bitmap; }
KLFileBitmap* VTCallback::KnobBitmap() { return ::KnobBitmap ? ::Knob16Bitmap : nullptr; }
KLFileBitmap* VTCallback::EgBitmap() { return ::EgBitmap; }
KLFileBitmap* VTCallback::EnvGridBitmap() { return ::EnvGridBitmap; }

KLFileBitmap* VTCallback::LoadBitmap(const char* name)
{
    // Names come from template records of downloaded modules: an absolute name or one climbing
    // out through ".." loads nothing, and the control draws its fallback.
    if (!EditDocument() || !IsContainedPictureName(name))
        return nullptr;
    char instruments[256] = {}, resources[256] = {}, definition[256] = {};
    if (m_pBasics) {
        m_pBasics->MainGetInstrPath(instruments, sizeof instruments);
        m_pBasics->MainGetResourcePath(resources, sizeof resources);
    }
    GetDefn(m_pSynth, definition, sizeof definition);
    // Keeps the folder part of the definition's name by cutting at the later of the two kinds of
    // separator: "Maker\Model\File" becomes "Maker\Model". A name without a separator has no
    // folder and becomes empty.
    char* cut = std::max(std::strrchr(definition, '\\'), std::strrchr(definition, '/'));
    if (cut)
        *cut = '\0';
    else
        definition[0] = '\0';
    char path[800];
    std::snprintf(path, sizeof path, "%s/%s/%s", instruments, definition, name);
    // The instrument's own folder comes before the shared resources, so an instrument can replace
    // a shared picture by using the same name. A cached picture is returned without looking at the
    // disk.
    if (KLFileBitmap* cached = KLFileBitmaps.Exists(path))
        return cached;
    if (FileThere(path))
        return KLFileBitmaps.LoadKLFileBitmap(path, true);
    std::snprintf(path, sizeof path, "%s/%s", resources, name);
    if (FileThere(path))
        return KLFileBitmaps.LoadKLFileBitmap(path, true);
    // The skin pictures' folder last, through the cache as well, so that FreeBitmap gives every
    // picture back; a name found nowhere loads nothing.
    std::snprintf(path, sizeof path, "%s/VTBmp/%s", resources, name);
    if (FileThere(path))
        return KLFileBitmaps.LoadKLFileBitmap(path, true);
    return nullptr;
}

void VTCallback::FreeBitmap(KLFileBitmap* bitmap) { KLFileBitmaps.FreeKLFileBitmap(bitmap); }

// ---- Value menu ----------------------------------------------------------------------------------

void VTCallback::RightClickMenuPopup(VTControl* control)
{
    // Cleared before the early returns, so that a menu that never opens does not leave the step of
    // the previous one behind.
    m_menuStep = 0;
    if (!control || !m_pEdit)
        return;
    VTCommon* block = control->GetCommon(-1);
    if (!block)
        return;
    const ValueMenu layout =
        BuildValueMenu(control->GetData(), control->GetLowVal(block), control->GetHighVal(block),
                       control->GetPopupStyle(), control->GetPopupOffset(), GetSystemMetrics(23));
    m_menuStep = layout.step;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (size_t i = 0; i < layout.values.size(); ++i) {
        char text[256] = {};
        control->GetStringForValue(text, sizeof text, layout.values[i]);
        UINT flags = MF_STRING;
        if (static_cast<int>(i) == layout.checked)
            flags |= MF_CHECKED;
        // The command id carries the row number, not the value: row 3 is 16003 whatever it shows.
        // BuildValueMenu stops at 4096 rows, so the ids end at 20095 at the latest, and other
        // commands of this window must stay out of that span.
        menu.AppendMenu(flags, kValueMenuCommand + i, text);
    }
    m_selGadget = 0;
    ReleaseCapture();
    POINT cursor = {};
    GetCursorPos(&cursor);
    menu.TrackPopupMenu(0, cursor.x, cursor.y, m_pEdit);
    // Message 0 does nothing in itself; posting it after TrackPopupMenu is the usual Windows way
    // to let the menu close properly.
    m_pEdit->PostMessage(0, 0, 0);
    SetGadgetActive(false);
    Invalidate();
}

// ---- Bitmap-font text ----------------------------------------------------------------------------

int VTCallback::RenderMicroText(CDC* dc, int bitmap, const char* text, CRect* rect, int align,
                                int spacing)
{
    // The font is one picture with its glyphs side by side in equal cells, in order of character
    // code. A picture narrower than one pixel per glyph would make the cell width 0, so it is
    // refused. The same number also selects the "Kerning" section in the ini.
    KLFileBitmap* font = GetBitmap(bitmap);
    if (!text || !font || !rect || font->GetWidth() < kKernGlyphs)
        return 0;
    const int glyphWidth = font->GetWidth() / kKernGlyphs;
    const int glyphHeight = font->GetHeight();
    if (!m_pKern)
        m_pKern = std::make_shared<KernManager>(this);
    int mode = 0;
    const std::vector<int>* table = nullptr;
    m_pKern->GetKern(bitmap, mode, table);
    const bool kerned = mode == 2 && table;
    auto advance = [&](unsigned char c) {
        // Codes are folded to seven bits, so byte 0xE9 takes the glyph and width of 0x69.
        // Measuring and drawing share this function, which keeps the returned width equal to the
        // distance drawn, spacing after the last glyph included.
        return (kerned ? (*table)[c & 0x7F] : glyphWidth) + spacing;
    };
    int width = 0;
    for (const char* p = text; *p; ++p)
        width += advance(static_cast<unsigned char>(*p));
    int x = rect->left;
    // Only the left and top of the rectangle count; left is an anchor. For text 30 wide and left
    // at 100, drawing starts at 70 with bit 4 (ends at the anchor), at 85 with bit 8 (centred on
    // it), and otherwise at 100.
    if (align & 4)
        x -= width;
    else if (align & 8)
        x -= width / 2;
    const int y = rect->top;
    // Without a dc nothing is drawn and the call only measures.
    for (const char* p = text; *p && dc; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p) & 0x7F;
        font->BitBlt(dc, x, y, kerned ? (*table)[c] : glyphWidth, glyphHeight, c * glyphWidth, 0);
        x += advance(c);
    }
    return width;
}

// ---- Controls and frames -------------------------------------------------------------------------

void VTCallback::CalcBitmapSize()
{
    VTControlArray* controls = GetControls();
    if (!controls || !m_pEdit)
        return;
    // Sizes are measured from the origin to the furthest right and bottom edges, not between
    // controls. Starting at 1 keeps the size positive: with no controls that count, the bitmap
    // becomes 5 by 5 after the margin of 4.
    int width = 1, height = 1;
    for (int i = 0; i < controls->GetSize(); ++i) {
        const VTControl* c = controls->GetAt(i);
        if (c->m_excludeFromWindowSize)
            continue;
        width = std::max(width, c->m_left + c->m_width);
        height = std::max(height, c->m_top + c->m_height);
    }
    m_pEdit->m_bitmapWidth = width + 4;
    m_pEdit->m_bitmapHeight = height + 4;
}

int VTCallback::GetFrameWidth(VTControl* control)
{
    // Indexed by frame style: style 9 is 3 wide. A null control counts as style 0, and styles
    // beyond the table have no width.
    static const int kWidths[] = {0, 2, 2, 2, 2, 1, 1, 1, 2, 3, 1, 2};
    const int style = control ? control->m_frameStyle : 0;
    return style < static_cast<int>(std::size(kWidths)) ? kWidths[style] : 0;
}

VTControl* VTCallback::InBitmapControl(VTControl* control)
{
    VTControlArray* controls = GetControls();
    if (!control || !controls)
        return nullptr;
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* c = controls->GetAt(i);
        if (c == control || c->m_type != kBitmapControlType || c->m_hidden == 1)
            continue;
        // Shared edges count as enclosed, so a picture of exactly the same size and place
        // qualifies. When several enclose the control, the first in array order is returned.
        if (c->m_left <= control->m_left && c->m_top <= control->m_top &&
            c->m_left + c->m_width >= control->m_left + control->m_width &&
            c->m_top + c->m_height >= control->m_top + control->m_height)
            return c;
    }
    return nullptr;
}

void VTCallback::InvalidateForegroundControls(CRect* rect)
{
    VTControlArray* controls = GetControls();
    if (!m_pEdit || !controls || !rect)
        return;
    for (int i = 0; i < controls->GetSize(); ++i) {
        VTControl* c = controls->GetAt(i);
        // Stopping here relies on the array holding its foreground controls first, as
        // VTControlArray's sort puts them. In an unsorted array, foreground controls after the
        // first other one would not be redrawn.
        if (!c->isForeground())
            break;
        if (c->m_hidden == 1)
            continue;
        // The comparisons are strict, so a control that merely touches the rectangle's edge is not
        // redrawn.
        if (c->m_left < rect->right && rect->left < c->m_left + c->m_width &&
            c->m_top < rect->bottom && rect->top < c->m_top + c->m_height)
            c->Invalidate(false);
    }
}

// ---- Child patches -------------------------------------------------------------------------------

int VTCallback::LinkToCombi(char* label, int)
{
    int n = 0, m = 0;
    bool twoCarets = false;
    VTDoc* set = GetGrpDoc();
    if (!set || !ParseChildLink(label, n, m, twoCarets))
        return 0;
    // With two carets m is not yet the child's number: the set translates it. A result of 0, like
    // a plain "^n:0", falls back to the number kept in m_pSynth, and if that is 0 too there is no
    // link to follow.
    if (twoCarets) {
        m = static_cast<int>(SendRecordToSet(kRecChildNumber, 0, reinterpret_cast<void*>(intptr_t{m}),
                                             nullptr, nullptr, nullptr));
    }
    if (m == 0)
        m = m_pSynth ? m_pSynth->m_legacy202 : 0;
    if (m == 0)
        return 0;
    // In a set a panel library of the editor must take the child: the first that does is told
    // again once the child is open.
    VTCustomInterface* taker = nullptr;
    if (DocSendMessage(set, kMsgSetIsCollection, 0, 0) == 0) {
        VTControlArray* controls = GetControls();
        for (int i = 0; controls && i < controls->GetSize() && !taker; ++i)
            if (VTCustomInterface* library = CustomLibraryOf(controls->GetAt(i)))
                if (library->PrepareToEditChild(m, n) != 0)
                    taker = library;
        if (!taker)
            return 0;
    }
    // The numbers travel in the record's pointer arguments as plain integers, never as addresses
    // to follow. This comes after PrepareToEditChild, and an answer of 0 ends the link before any
    // window is touched.
    if (SendRecordToSet(kRecChildPatch, 0, reinterpret_cast<void*>(intptr_t{m}),
                        reinterpret_cast<void*>(intptr_t{n}), nullptr, nullptr) == 0)
        return 0;
    ReleaseCapture();
    SetGadgetActive(false);
    if (m_pBasics && m_pBasics->MainUpdatePatch(-1) == 0) {
        const LRESULT number = DocSendMessage(set, kMsgSetWindowNumber, static_cast<WPARAM>(m), 0);
        auto* window = reinterpret_cast<CWnd*>(
            DocSendMessage(set, kMsgSetWindow, static_cast<WPARAM>(number), 0));
        if (window) {
            Message record = {};
            record.m_code = kRecReload;
            record.m_args[0] = reinterpret_cast<void*>(intptr_t{2});
            // The record lives on the stack, which works because SendMessage returns only after
            // the window has handled it; a posted message would arrive when the record is gone.
            window->SendMessage(WM_VT_MESSAGERECORD, 0, reinterpret_cast<LPARAM>(&record));
        }
    }
    if (taker)
        taker->PostEditChild(m, n);
    return 1;
}

// ---- Block menu ----------------------------------------------------------------------------------

void VTCallback::doBlockCopyMenu(CPoint, const char* blockName, int)
{
    if (!m_pCurrent || !m_pEdit || !m_pEdit->m_pDoc || !blockName)
        return;
    // The menu opens at the current control's top left corner, whatever point is passed in.
    // Control positions ignore scrolling: a left of 300 scrolled by 120 is 180 in the window, and
    // only then is it converted to screen coordinates.
    POINT at = {m_pCurrent->m_left - GetScrollX(), m_pCurrent->m_top - GetScrollY()};
    m_pEdit->ClientToScreen(&at);
    TrackBlockMenu(*m_pEdit->m_pDoc, m_pEdit, blockName, at.x, at.y);
}

// ---- PDF help ------------------------------------------------------------------------------------

void VTCallback::OpenHelpFileAtPage(const char* name, int page)
{
    const char* file = name && *name ? name : static_cast<const char*>(m_pdfFile);
    if (!file || !*file)
        return;
    char program[256] = {}, instruments[256] = {};
    if (m_pBasics) {
        m_pBasics->MainGetProgramPath(program, sizeof program);
        m_pBasics->MainGetInstrPath(instruments, sizeof instruments);
    }
    char path[800];
    // The program's folder is tried first, then the place GetFullPath gives. A name found in
    // neither ends the call silently.
    std::snprintf(path, sizeof path, "%s/%s", program, file);
    if (!FileThere(path)) {
        GetFullPath(path, file);
        if (!FileThere(path))
            return;
    }
    // Only the manuals of the program and of its instruments open, never any other file.
    if (!HelpFileAllowed(path, program, instruments))
        return;
    // The opener receives the resolved path, the same form that HelpFileAllowed compares, rather
    // than the name as it was given.
    const std::string real = RealPath(path);
    if (!Opener()(real.c_str(), page) && m_pBasics) {
        char text[64];
        std::snprintf(text, sizeof text, "LSOpenCFURLRef open error: %d", -1);
        m_pBasics->MonitorMsg(text);
    }
}
