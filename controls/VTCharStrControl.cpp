// VTCharStrControl: construction, the "CSTR" record, the table and its entries, values, typed
// names, property rows and copies.
#include "controls/VTCharStrControl.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/PictureSlots.h"
#include "controls/RecordBytes.h"
#include "controls/VTCommon.h"
#include "editor/VTCallback.h"
#include "hostshim/Wnd.h"
#include "templates/ParmEdit.h"

// Turns a parameter's value into a text: the value less the block's low value, plus
// m_stringOffset, is an index, and CharStrGetString finds the entry for it. The entry comes from
// the control's own table, from the table of another control given by ID, or from the editor's
// ini; m_numChars, m_numStrings and m_readFromIni together decide which. The other text methods
// build on that lookup. m_table is one flat block, either empty or exactly m_numChars times
// m_numStrings bytes, so changing either number must be followed by OnNumChars or OnNumStrings.
// SaveSize, Save and Load share a layout in which some fields exist only when an earlier one says
// so.
const char* const CharStrDividers[2] = {" - ", " | "};

namespace {

const char kCharStrTag[4] = {'C', 'S', 'T', 'R'};

const char* const kPositionNames[] = {"Left", "Right", "Center"};
const char* const kVPositionNames[] = {"Top", "Bottom", "v Center"};
// The position is the stored value: Bitmap is 1, which the tests of m_background against 1 rely
// on, so the order must not change.
const char* const kCharStrBackgroundNames[] = {"Skin", "Bitmap", "Solid Color", "Background"};
const char* const kTilingNames[] = {"Skin", "Stretch Bitmap", "Tile Bitmap"};
const char* const kBarNames[] = {"Off", "---", "Lower Bar"};
const char* const kLevelNames[] = {"0", "1", "2"};

constexpr auto OnCharStrEdit = RedrawOnEdit;

void CharStrReadText(record::Reader& r, char* text, unsigned room)
{
    const unsigned n = std::min(r.Byte(), r.Left());
    // One place is kept for the terminator, and what does not fit is stepped over so that the next
    // field is read from the right spot.
    const unsigned kept = std::min(n, room - 1);
    r.Bytes(text, kept);
    text[kept] = 0;
    r.Skip(n - kept);
}

// The display fields that copying properties carries.
struct CharStrProperties {
    // CopyProperties fills this struct by position, so its fields and that list must stay in the
    // same order. The string offset, the bar, the levels and the Out of Range text are not part of
    // it.
    BYTE displayPosition, fontSelect, tiling, background, makeTransparent, rounding, dropIcon;
    DWORD transparentColor;
    char backgroundBitmap[256];
    BYTE vDisplayPosition, multiLine, readFromIni, bitmapFont, bitmapNumber, clickStep;
    WORD disableTable;
    BYTE forcePopupDlg, numChars;
    short numStrings;
};
// One clipboard is shared by all string lists; until the first CopyProperties a paste does
// nothing.
CharStrProperties g_charStrProperties;
bool g_charStrPropertiesSet = false;

bool IsDigits(const char* text)
{
    // An empty text is not a number, and a sign is not accepted either, so "-5" fails.
    if (!*text)
        return false;
    // The cast matters: isdigit is undefined for a negative char, which characters above 127 can
    // be.
    for (; *text; ++text)
        if (!std::isdigit(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

}  // namespace

VTControl* CreateCharStrControl(VTCallback& callback) { return new VTCharStrControl(callback); }

VTCharStrControl::VTCharStrControl(VTCallback& callback) : VTControl(callback)
{
    // TableOwner and Copy compare this number before casting a control to this class.
    m_type = 4;
    m_pCommon = callback.CreateCommon(this);
    if (m_pCommon)
        m_pCommon->m_randomizeType = 1;
}

VTCharStrControl::~VTCharStrControl()
{
    delete m_pCommon;
    ReleasePicture(*m_pCallback, m_pBitmap);
}

void VTCharStrControl::OnBitmapEdit()
{
    // The flag passed along is true only for background 1, Bitmap. MainThreadDiskLoadInit passes
    // the same test, and the two must stay alike.
    ReloadPicture(*m_pCallback, m_pBitmap, m_backgroundBitmap, m_background == 1);
    Invalidate(false);
}

void VTCharStrControl::MainThreadDiskLoadInit()
{
    LoadPicture(*m_pCallback, m_pBitmap, m_backgroundBitmap, m_background == 1);
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTCharStrControl::SaveSize()
{
    // The count starts with every optional field present; the tests below take off what Save will
    // leave out: four bytes of colour, one of bitmap number, five of bar pen and centre.
    unsigned size = 8 + VTControl::SaveSize() + (m_pCommon ? m_pCommon->SaveSize() : 0) + 46 - 8;
    if (!m_makeTransparent)
        size -= 4;
    if (!m_bitmapFont)
        size -= 1;
    if (!m_displayBar)
        size -= 5;
    // Each entry costs a length byte and its text. The table's width bounds strnlen, so a full
    // entry is not counted on into the next one.
    if (!m_table.empty()) {
        for (int i = 0; i < m_numStrings; ++i)
            size += 1 + static_cast<unsigned>(strnlen(&m_table[static_cast<size_t>(i) * m_numChars],
                                                      std::min<size_t>(m_numChars, 255)));
    }
    if (m_background == 1)
        size += 1 + static_cast<unsigned>(strnlen(m_backgroundBitmap, 255));
    return size + 1 + static_cast<unsigned>(strnlen(m_outOfRange, 255));
}

void VTCharStrControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    // From here on the fields must be written in the order Load reads them, with the same
    // conditions around the optional ones.
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kCharStrTag);
    record::Writer t(buffer + at, total - at);
    t.Byte(m_displayPosition);
    t.Byte(m_numChars);
    t.Word(static_cast<unsigned short>(m_numStrings));
    t.Word(static_cast<unsigned short>(m_stringOffset));
    // Load only asks whether this size is zero. A linked or ini list has an empty table, so it
    // writes 0 and no entries.
    t.Long(static_cast<unsigned>(m_table.size()));
    if (!m_table.empty()) {
        for (int i = 0; i < m_numStrings; ++i) {
            const char* entry = &m_table[static_cast<size_t>(i) * m_numChars];
            const unsigned n = static_cast<unsigned>(strnlen(entry, std::min<size_t>(m_numChars, 255)));
            t.Byte(n);
            t.Bytes(entry, n);
        }
    }
    t.Byte(m_background);
    t.Byte(m_makeTransparent);
    if (m_makeTransparent)
        t.Long(m_transparentColor);
    if (m_background == 1)
        t.Text(m_backgroundBitmap);
    for (BYTE b : {m_rounding, m_dropIcon, m_fontSelect, m_tiling, m_vDisplayPosition, m_multiLine,
                   m_readFromIni, m_bitmapFont})
        t.Byte(b);
    if (m_bitmapFont)
        t.Byte(m_bitmapNumber);
    t.Byte(m_clickStep);
    t.Word(m_disableTable);
    t.Byte(m_forcePopupDlg);
    t.Byte(m_displayBar);
    if (m_displayBar) {
        t.Byte(m_drawBarPen);
        t.Long(static_cast<unsigned>(m_drawBarCenter));
    }
    t.Byte(m_displayLevels);
    t.Byte(m_levelDivider);
    t.Text(m_outOfRange);
}

void VTCharStrControl::Load(unsigned char* buffer, unsigned size)
{
    // Every length is bounded by the record's own and by the bytes given.
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kCharStrTag, r))
        return;
    // The current value passed to the reader is the fallback, so a field beyond the end of the
    // record keeps what it had.
    m_displayPosition = static_cast<BYTE>(r.Byte(m_displayPosition));
    // The width is limited before anything is sized by it.
    m_numChars = static_cast<BYTE>(std::min<unsigned>(r.Byte(m_numChars), kCharStrMaxChars));
    m_numStrings = static_cast<short>(r.Word(static_cast<unsigned short>(m_numStrings)));
    m_stringOffset = static_cast<short>(r.Word(static_cast<unsigned short>(m_stringOffset)));
    const unsigned stored = r.Long(0);
    // The table is Number of Chars x Number of Strings whatever size the record claims; an
    // entry longer than its width is cut and the rest stepped over.
    m_table.clear();
    if (stored != 0 && m_numStrings > 0) {
        if (m_numChars > 0)
            m_table.assign(static_cast<size_t>(m_numChars) * static_cast<size_t>(m_numStrings), 0);
        for (int i = 0; i < m_numStrings && r.Has(1); ++i) {
            const unsigned n = std::min(r.Byte(), r.Left());
            // The last byte of each entry stays zero as its terminator. With a width of 8, a
            // stored text of 10 gives 7 characters kept and 3 skipped; with a width of 0 nothing
            // is kept, but the bytes are still stepped over.
            const unsigned kept = m_numChars > 0 ? std::min<unsigned>(n, m_numChars - 1u) : 0;
            if (kept)
                r.Bytes(&m_table[static_cast<size_t>(i) * m_numChars], kept);
            r.Skip(n - kept);
        }
    }
    m_background = static_cast<BYTE>(r.Byte(m_background));
    m_makeTransparent = static_cast<BYTE>(r.Byte(m_makeTransparent));
    // The colour is in the record only when the flag just read is set, so this test must use the
    // loaded value.
    if (m_makeTransparent)
        m_transparentColor = r.Long(m_transparentColor);
    if (m_background == 1 && r.Has(1))
        CharStrReadText(r, m_backgroundBitmap, sizeof m_backgroundBitmap);
    for (BYTE* b : {&m_rounding, &m_dropIcon, &m_fontSelect, &m_tiling})
        *b = static_cast<BYTE>(r.Byte(*b));
    // From here on the record may end before any group of fields. Each return leaves the later
    // ones unchanged, so a new field belongs at the end.
    if (!r.Has(1))
        return;
    m_vDisplayPosition = static_cast<BYTE>(r.Byte());
    m_multiLine = static_cast<BYTE>(r.Byte(m_multiLine));
    if (!r.Has(1))
        return;
    m_readFromIni = static_cast<BYTE>(r.Byte());
    if (!r.Has(1))
        return;
    m_bitmapFont = static_cast<BYTE>(r.Byte());
    if (m_bitmapFont)
        m_bitmapNumber = static_cast<BYTE>(r.Byte(m_bitmapNumber));
    if (!r.Has(1))
        return;
    m_clickStep = static_cast<BYTE>(r.Byte());
    if (r.Has(2))
        m_disableTable = static_cast<WORD>(r.Word());
    if (!r.Has(1))
        return;
    m_forcePopupDlg = static_cast<BYTE>(r.Byte());
    if (!r.Has(1))
        return;
    m_displayBar = static_cast<BYTE>(r.Byte());
    // Pen and centre follow only when the bar is on, as Save writes them.
    if (m_displayBar && r.Has(1)) {
        m_drawBarPen = static_cast<BYTE>(r.Byte());
        m_drawBarCenter = static_cast<int>(r.Long(static_cast<unsigned>(m_drawBarCenter)));
    }
    if (!r.Has(1))
        return;
    m_displayLevels = static_cast<BYTE>(r.Byte());
    m_levelDivider = static_cast<BYTE>(r.Byte(m_levelDivider));
    if (r.Has(1))
        CharStrReadText(r, m_outOfRange, sizeof m_outOfRange);
}

// ---- Entries ----------------------------------------------------------------------------------

VTCharStrControl* VTCharStrControl::TableOwner()
{
    // A width of 0 means the control has no table of its own, and m_numStrings then holds the ID
    // of the control that has one. The result is null for no ID, an ini list, an unknown ID, the
    // control's own ID or a control of another type, so callers must test it.
    if (m_numChars != 0)
        return this;
    if (m_numStrings == 0 || m_readFromIni)
        return nullptr;
    VTControl* other = m_pCallback->GetControl(m_numStrings);
    return other && other != this && other->m_type == 4 ? static_cast<VTCharStrControl*>(other)
                                                        : nullptr;
}

int VTCharStrControl::GetNumChars()
{
    if (m_numChars)
        return m_numChars;
    VTCharStrControl* owner = TableOwner();
    // Example: a list linked to one of width 20 reports 20, while an ini list, which has no owner,
    // reports 12.
    return owner && owner->m_numChars ? owner->m_numChars : 12;
}

void VTCharStrControl::CharStrGetString(char* text, int index, bool fixup)
{
    if (!text)
        return;
    // The buffer must hold 256 characters, as the writes below assume. It is emptied first, so
    // every way out leaves a terminated text.
    text[0] = 0;
    auto outOfRange = [&] { std::snprintf(text, 256, "%s", m_outOfRange); };
    // Width 0 gives m_numStrings another meaning: 0 means no list at all, otherwise it is the
    // number passed to the ini reader or the ID of the linked control.
    if (m_numChars == 0) {
        if (m_numStrings == 0) {
            outOfRange();
            return;
        }
        if (index < 0) {
            outOfRange();
            return;
        }
        if (m_readFromIni) {
            char entry[256] = {};
            m_pCallback->ReadFromEditorIni(m_numStrings, index, entry);
            std::snprintf(text, 256, "%s", entry);
            if (fixup)
                m_pCallback->EdExtraFixupBasicCharStr(text, 255);
            return;
        }
    } else if (m_readFromIni) {
        // The ini is read only with a width of 0; with a width set and the flag on, the text stays
        // empty.
        return;
    }
    VTCharStrControl* owner = TableOwner();
    // Links are followed for one step only. An owner that is itself linked has an empty table, so
    // Out of Range is shown.
    if (!owner || owner->m_table.empty() || owner->m_numStrings <= 0) {
        outOfRange();
        return;
    }
    const int count = owner->m_numStrings;
    // The width must be the owner's: a linked control's own is 0, and the entries are laid out by
    // the table they sit in.
    const size_t width = owner->m_numChars;
    auto entry = [&](int i) { return &owner->m_table[static_cast<size_t>(i) * width]; };
    if (index < 0 || index >= count) {
        outOfRange();
        return;
    }
    const char* chosen = entry(index);
    // "#n" shows entry n, once; a reference outside the table shows Out of Range.
    if (chosen[0] == '#' && std::isdigit(static_cast<unsigned char>(chosen[1]))) {
        // In a list of 10, an entry "#3" shows entry 3 and "#12" shows Out of Range. The number
        // ends at the first other character, so an entry such as "#1 Lead" also counts as a
        // reference, to entry 1.
        const long n = std::atol(chosen + 1);
        if (n < 0 || n >= count) {
            outOfRange();
            return;
        }
        chosen = entry(static_cast<int>(n));
    }
    // The text is bounded by the entry's width and by the 255 characters that fit the caller's
    // buffer.
    const size_t n = std::min(strnlen(chosen, width), size_t{255});
    std::memcpy(text, chosen, n);
    text[n] = 0;
    if (fixup)
        m_pCallback->EdExtraFixupBasicCharStr(text, 255);
}

std::string VTCharStrControl::CharStrGetStringStripTab(int index)
{
    char text[256];
    CharStrGetString(text, index, true);
    // The mark is the two characters backslash and t, not a tab character. An entry Saw\tSawtooth
    // gives "Saw" here, while CharStrGetStringAfterTabOneLine gives "Sawtooth".
    if (char* tab = std::strstr(text, "\\t"))
        *tab = 0;
    return text;
}

std::string VTCharStrControl::CharStrGetStringAfterTabOneLine(int index)
{
    char entry[256];
    // The entry is fetched without the fixup because the text is still to be cut and joined; the
    // fixup runs once, on the result.
    CharStrGetString(entry, index, false);
    const char* tab = std::strstr(entry, "\\t");
    char text[256];
    std::snprintf(text, sizeof text, "%s", tab ? tab + 2 : entry);
    if (m_multiLine) {
        std::string joined;
        for (const char* c = text; *c; ++c) {
            // The line break is also stored as two characters, backslash and n, and becomes one
            // space: One\nTwo turns into "One Two". The joined text is never longer than the
            // original, so it fits back into text.
            if (c[0] == '\\' && c[1] == 'n') {
                joined += ' ';
                ++c;
            } else {
                joined += *c;
            }
        }
        std::snprintf(text, sizeof text, "%s", joined.c_str());
    }
    // The fixup keeps what fits its size: the whole text, which menus and value tips show.
    m_pCallback->EdExtraFixupBasicCharStr(text, 255);
    return text;
}

void VTCharStrControl::OnNumChars()
{
    // Without a width or a count there is no table of its own, and lookups go to the link or the
    // ini instead.
    if (m_numChars == 0 || m_numStrings <= 0) {
        m_table.clear();
        return;
    }
    const size_t size = static_cast<size_t>(m_numChars) * static_cast<size_t>(m_numStrings);
    if (size == m_table.size())
        return;
    std::vector<char> table(size, 0);
    // m_numChars already holds the new width, so the old one is worked out from the table's size.
    // That only holds while m_numStrings is still the count the table was made with.
    const size_t oldWidth = m_table.size() / static_cast<size_t>(m_numStrings);
    if (oldWidth > 1 && m_numChars > 1 && !m_table.empty()) {
        // One byte is held back for the terminator. Going from width 8 to 12 keeps up to 7
        // characters of each entry; going from 8 to 5 keeps 4.
        const size_t keep = std::min<size_t>(m_numChars, oldWidth) - 1;
        for (int i = 0; i < m_numStrings; ++i) {
            const size_t from = static_cast<size_t>(i) * oldWidth;
            if (from + keep > m_table.size())
                break;
            std::memcpy(&table[static_cast<size_t>(i) * m_numChars], &m_table[from],
                        strnlen(&m_table[from], keep));
        }
    }
    m_table.swap(table);
}

void VTCharStrControl::OnNumStrings()
{
    if (m_numChars == 0 || m_numStrings <= 0) {
        m_table.clear();
        return;
    }
    // Entries lie one after another at an unchanged width, so resizing at the end keeps the
    // earlier ones in place; added entries are zero and read as empty texts.
    m_table.resize(static_cast<size_t>(m_numChars) * static_cast<size_t>(m_numStrings), 0);
}

void VTCharStrControl::SetStringList(CStringArray& list)
{
    size_t longest = 0;
    for (int i = 0; i < list.GetSize(); ++i)
        longest = std::max(longest, std::strlen(list[i]));
    // The count is held in a short, so a longer list is cut to SHRT_MAX entries.
    m_numStrings = static_cast<short>(std::min<int>(list.GetSize(), SHRT_MAX));
    // Entries longer than the widest table allows are cut to it.
    m_numChars = static_cast<BYTE>(std::min<size_t>(longest + 1, kCharStrMaxChars));
    // Emptying the table first makes OnNumChars build one of zeros instead of carrying old texts
    // over, so the copies below end in a zero without writing one.
    m_table.clear();
    OnNumChars();
    for (int i = 0; i < m_numStrings && !m_table.empty(); ++i) {
        const char* text = list[i];
        std::memcpy(&m_table[static_cast<size_t>(i) * m_numChars], text,
                    std::min<size_t>(std::strlen(text), m_numChars - 1u));
    }
    // With the flag left on, CharStrGetString would return empty texts for a list that has a
    // width.
    m_readFromIni = 0;
}

// ---- Values -----------------------------------------------------------------------------------

int VTCharStrControl::ValueCount() { return RangeCount(*this, m_pCommon); }

int VTCharStrControl::GetData()
{
    // The result is a list index, not the raw value: a value of 5 with a low value of 2 and an
    // offset of 10 gives 13.
    return VTControl::GetData() - GetLowVal(m_pCommon) + m_stringOffset;
}

bool VTCharStrControl::DeltaVal(int step, VTCommon* block)
{
    // While a disable table is set, stepping is refused and the value stays as it is.
    return m_disableTable ? false : VTControl::DeltaVal(step, block);
}

void VTCharStrControl::GetString(char* out, int size)
{
    if (!out || size <= 0 || !m_pCommon)
        return;
    // The sums are made in long long because the difference of two ints can go beyond an int.
    long long v = m_pCallback->GetData(m_pCommon);
    const int low = GetLowVal(m_pCommon);
    // A low value equal to m_max marks a range that runs downwards, so the value is turned over.
    // With m_min 10 and m_max 0, the value 10 shows entry 0 and the value 3 shows entry 7.
    if (low == m_pCommon->m_max)
        v = static_cast<long long>(m_pCommon->m_min) - v;
    const long long index = v - low + m_stringOffset;
    out[0] = 0;
    // An index that is negative or too large for an int leaves the text empty; one merely past the
    // list goes on to the lookup, which gives Out of Range.
    if (index < 0 || index > INT_MAX)
        return;
    std::snprintf(out, static_cast<size_t>(size), "%s",
                  CharStrGetStringAfterTabOneLine(static_cast<int>(index)).c_str());
}

void VTCharStrControl::GetStringForValue(char* out, int size, int value)
{
    if (!out || size <= 0)
        return;
    out[0] = 0;
    // The index is formed from the caller's value, without reading the parameter: 64 with a low
    // value of 60 and no offset is entry 4.
    const long long index = static_cast<long long>(value) - GetLowVal(m_pCommon) + m_stringOffset;
    if (index < 0 || index > INT_MAX)
        return;
    std::snprintf(out, static_cast<size_t>(size), "%s",
                  CharStrGetStringAfterTabOneLine(static_cast<int>(index)).c_str());
}

int VTCharStrControl::SetText(const char* text)
{
    if (!text || !m_pCommon)
        return 0;
    const int count = ValueCount();
    for (int i = 0; i < count; ++i) {
        char entry[256];
        CharStrGetString(entry, i, true);
        // Case does not matter, and of two equal entries the first wins. Names are tried before
        // numbers, so typing 12 picks an entry named "12" if there is one.
        if (strcasecmp(entry, text) == 0) {
            SetVal(i, true, nullptr, 0, true, false, false);
            return 1;
        }
    }
    // Digits that match no entry are taken as the value itself. The result is still 0, so 0 does
    // not mean that nothing was set.
    if (IsDigits(text))
        SetVal(std::atoi(text), true, nullptr, 0, true, false, false);
    return 0;
}

void VTCharStrControl::ClickStep() { ClickStepValue(*this, m_pCommon); }

// ---- Designer ---------------------------------------------------------------------------------

void VTCharStrControl::Copy(VTControl& source, bool newId, bool link)
{
    VTControl::Copy(source, newId, false);
    if (m_pCommon)
        source.CopyCommon(*m_pCommon, 0);
    // A control of another type has given its general part and common block by now; the rest
    // exists only in a string list.
    if (source.m_type != m_type)
        return;
    auto& other = static_cast<VTCharStrControl&>(source);
    m_displayPosition = other.m_displayPosition;
    m_table.clear();
    // The ID has to fit the short m_numStrings, so from 32768 up the table is copied instead of
    // linked.
    if (link && other.m_id < 32768) {
        m_numChars = 0;
        // A source with its own table and ID 120 gives width 0 and link 120. A source that is
        // itself linked hands on its own link, because TableOwner would not follow a second step.
        m_numStrings = other.m_numChars ? static_cast<short>(other.m_id) : other.m_numStrings;
    } else {
        m_numChars = other.m_numChars;
        m_numStrings = other.m_numStrings;
        m_table = other.m_table;
    }
    m_stringOffset = other.m_stringOffset;
    m_fontSelect = other.m_fontSelect;
    m_tiling = other.m_tiling;
    m_background = other.m_background;
    m_makeTransparent = other.m_makeTransparent;
    m_rounding = other.m_rounding;
    m_dropIcon = other.m_dropIcon;
    m_transparentColor = other.m_transparentColor;
    std::memcpy(m_backgroundBitmap, other.m_backgroundBitmap, sizeof m_backgroundBitmap);
    m_vDisplayPosition = other.m_vDisplayPosition;
    m_multiLine = other.m_multiLine;
    m_readFromIni = other.m_readFromIni;
    m_bitmapFont = other.m_bitmapFont;
    m_bitmapNumber = other.m_bitmapNumber;
    m_clickStep = other.m_clickStep;
    m_disableTable = other.m_disableTable;
    m_forcePopupDlg = other.m_forcePopupDlg;
    m_displayBar = other.m_displayBar;
    m_drawBarPen = other.m_drawBarPen;
    m_displayLevels = other.m_displayLevels;
    m_drawBarCenter = other.m_drawBarCenter;
    m_levelDivider = other.m_levelDivider;
    std::memcpy(m_outOfRange, other.m_outOfRange, sizeof m_outOfRange);
    // This comes last because it loads the picture from the name and background just copied.
    OnBitmapEdit();
}

void VTCharStrControl::CopyCommon(VTCommon& block, int n)
{
    // The direction is from this control into block: Copy calls it on the source and hands over
    // the new control's block.
    if (n == 0 && m_pCommon)
        m_pCommon->Copy(block);
}

void VTCharStrControl::CopyProperties()
{
    CharStrProperties& p = g_charStrProperties;
    // The values go in by position. The empty braces stand for the bitmap name, an array that
    // cannot be initialised from another and is copied separately below.
    p = {m_displayPosition, m_fontSelect, m_tiling, m_background, m_makeTransparent, m_rounding,
         m_dropIcon, m_transparentColor, {}, m_vDisplayPosition, m_multiLine, m_readFromIni,
         m_bitmapFont, m_bitmapNumber, m_clickStep, m_disableTable, m_forcePopupDlg, m_numChars,
         m_numStrings};
    std::memcpy(p.backgroundBitmap, m_backgroundBitmap, sizeof p.backgroundBitmap);
    g_charStrPropertiesSet = true;
}

void VTCharStrControl::PasteProperties()
{
    if (!g_charStrPropertiesSet)
        return;
    const CharStrProperties& p = g_charStrProperties;
    m_displayPosition = p.displayPosition;
    m_fontSelect = p.fontSelect;
    m_tiling = p.tiling;
    m_background = p.background;
    m_makeTransparent = p.makeTransparent;
    m_rounding = p.rounding;
    m_dropIcon = p.dropIcon;
    m_transparentColor = p.transparentColor;
    std::memcpy(m_backgroundBitmap, p.backgroundBitmap, sizeof m_backgroundBitmap);
    m_vDisplayPosition = p.vDisplayPosition;
    m_multiLine = p.multiLine;
    m_readFromIni = p.readFromIni;
    m_bitmapFont = p.bitmapFont;
    m_bitmapNumber = p.bitmapNumber;
    m_clickStep = p.clickStep;
    m_disableTable = p.disableTable;
    m_forcePopupDlg = p.forcePopupDlg;
    // A linked list's link goes along; a table of its own does not.
    if (p.numChars == 0) {
        // Width 0 marks a list that is linked or read from the ini, so the number is its link or
        // ini number. Pasting it drops any table the target had; otherwise the target keeps its
        // own entries.
        m_numStrings = p.numStrings;
        m_numChars = 0;
        m_table.clear();
    }
    OnBitmapEdit();
}

void VTCharStrControl::SetDropIcon(int on)
{
    m_dropIcon = static_cast<BYTE>(on);
    Invalidate(false);
}

void VTCharStrControl::SetHAlign(int align)
{
    m_displayPosition = static_cast<BYTE>(align);
    Invalidate(false);
}

void VTCharStrControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "String List Control"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "String List Parameters",
                            "String List specific parameters"));
    // The rows work on the members through their addresses, so the control must outlive them. The
    // handler runs after an edit to bring the rest into line.
    rows.Add(new UByteListEdit(&m_displayPosition, ListNames(kPositionNames), 0, *this, nullptr,
                               "Display Position", "Justify the text display left or right",
                               OnCharStrEdit));
    rows.Add(new UByteListEdit(&m_vDisplayPosition, ListNames(kVPositionNames), 0, *this, nullptr,
                               "v Display Position", "Justify the text display vertically",
                               OnCharStrEdit));
    rows.Add(new UByteEdit(&m_numChars, 0, kCharStrMaxChars, *this, nullptr, "Number of Chars",
                           "Number of characters displayed for each entry INCLUDING the "
                           "TERMINATING SPACE",
                           [](ParmEdit& row) {
                               auto* c = static_cast<VTCharStrControl*>(row.m_pControl);
                               // The table must be laid out for the new width before the redraw,
                               // since lookups step through it by m_numChars.
                               c->OnNumChars();
                               c->Invalidate(false);
                           }));
    // With Number of Chars at 0 this row holds a control ID or the number for the ini reader
    // instead of a count, and OnNumStrings then just leaves the table empty.
    rows.Add(new SWordEdit(&m_numStrings, 0, 32767, *this, nullptr, "Number of Strings",
                           "The number of unique strings, or the Control ID # if # of chars = -1",
                           [](ParmEdit& row) {
                               auto* c = static_cast<VTCharStrControl*>(row.m_pControl);
                               c->OnNumStrings();
                               c->Invalidate(false);
                           }));
    rows.Add(new SWordEdit(&m_stringOffset, 0, 32767, *this, nullptr, "String Offset",
                           "Offset to start in the list", OnCharStrEdit));
    // Any value other than 0 here also makes DeltaVal refuse to step.
    rows.Add(new UWordEdit(&m_disableTable, 0, 65535, *this, nullptr, "Disable Table",
                           "Set a table to disable individual list entries (0=Off)", OnCharStrEdit));
    rows.Add(new CharStrFnsEdit(*this, nullptr, "Functions",
                                "Opens a dialog with special CharStr functions"));
    rows.Add(new HeaderEdit(*this, nullptr, "Background Parameters",
                            "Parameters controlling the background display"));
    // The background type and the file name both decide which picture is loaded, so these two rows
    // need a reload and not only a redraw.
    auto onBitmap = [](ParmEdit& row) {
        static_cast<VTCharStrControl*>(row.m_pControl)->OnBitmapEdit();
    };
    rows.Add(new UByteListEdit(&m_background, ListNames(kCharStrBackgroundNames), 0, *this, nullptr,
                               "Background", "Select the type of background", onBitmap));
    rows.Add(new UByteListEdit(&m_fontSelect, ListNames(kFontNames), 0, *this, nullptr,
                               "Font Select", "Select the font to use", OnCharStrEdit));
    rows.Add(new UByteListEdit(&m_tiling, ListNames(kTilingNames), 0, *this, nullptr, "Tiling",
                               "Using tiling for bitmaps", OnCharStrEdit));
    rows.Add(new TextEdit(m_backgroundBitmap, *this, nullptr, "Background Bitmap",
                          "The custom file to use for the background", onBitmap, 0));
    rows.Add(new CheckEdit(&m_makeTransparent, OnCharStrEdit, *this, nullptr, "Make Transparent",
                           "Make the background bitmap transparent"));
    // The colour goes into the record only while Make Transparent is on; set with the flag off, it
    // is lost on saving.
    rows.Add(new ColorEdit(&m_transparentColor, OnCharStrEdit, *this, nullptr, "Transparent Color",
                           "Set the color to use for transparency"));
    rows.Add(new HeaderEdit(*this, nullptr, "Display Parameters",
                            "parameters controlling control display"));
    rows.Add(new CheckEdit(&m_rounding, OnCharStrEdit, *this, nullptr, "Rounding",
                           "Make the background corners rounded"));
    rows.Add(new CheckEdit(&m_dropIcon, OnCharStrEdit, *this, nullptr, "Drop Icon",
                           "Display a drop down icon on the right side of the control"));
    rows.Add(new CheckEdit(&m_multiLine, OnCharStrEdit, *this, nullptr, "MultiLine",
                           "Show text on multiple lines based on space or \\n"));
    rows.Add(new CheckEdit(&m_readFromIni, OnCharStrEdit, *this, nullptr, "Read from Ini",
                           "Read from an ini file instead of storing in editor"));
    rows.Add(new CheckEdit(&m_clickStep, OnCharStrEdit, *this, nullptr, "Click Step",
                           "Increment value of parameter on each click"));
    rows.Add(new CheckEdit(&m_forcePopupDlg, nullptr, *this, nullptr, "Force Popup Dlg",
                           "The popup should always be the dialog and not the ment"));
    rows.Add(new UByteListEdit(&m_displayBar, ListNames(kBarNames), 0, *this, nullptr,
                               "Display Bar", "Draw bar at bottom", OnCharStrEdit));
    const CStringArray colours = ColourNames(m_pCallback);
    // The pen and the centre value below are likewise saved only while Display Bar is on.
    rows.Add(new UByteListEdit(&m_drawBarPen, colours, 0, *this, nullptr, "Draw Bar Pen",
                               "Drawing color of the lower bar", OnCharStrEdit));
    rows.Add(new SLongEdit(&m_drawBarCenter, -2147483647, 2147483647, *this, nullptr,
                           "Draw Bar Center", "The number to that is the center value", OnCharStrEdit));
    rows.Add(new UByteListEdit(&m_displayLevels, ListNames(kLevelNames), 0, *this, nullptr,
                               "Display Levels", "Number of display filter levels", OnCharStrEdit));
    rows.Add(new UByteListEdit(&m_levelDivider, ListNames(CharStrDividers), 0, *this, nullptr,
                               "Level Divider", "Level Divider", OnCharStrEdit));
    rows.Add(new TextEdit(m_outOfRange, *this, nullptr, "Out of Range",
                          "Display when value out of range", OnCharStrEdit, 0));
    rows.Add(new HeaderEdit(*this, nullptr, "Bitmap Font Parameters",
                            "Set the Bitmap Font Parameters"));
    rows.Add(new UByteListEdit(&m_bitmapFont, ListNames(kBitmapFontNames), 0, *this, nullptr,
                               "Enable", "Set whether to use a bitmap font stored in the Bitmap List",
                               OnCharStrEdit));
    // The number is saved only while the bitmap font is enabled.
    rows.Add(new UByteEdit(&m_bitmapNumber, 0, 255, *this, nullptr, "Bitmap #",
                           "the location in the bitmap list where the font is located", OnCharStrEdit));
}
