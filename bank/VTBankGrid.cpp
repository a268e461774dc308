// VTBankGrid: geometry, pages, painting, selection gestures and keys of the bank grid.
#include "bank/BankOpsSupport.h"
#include "bank/VTBankGrid.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bank/BankModule.h"
#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/Profile.h"
#include "studio/VTStudioDoc.h"

namespace {

// Ids given to the two page selectors in CreateGrid; OnNotify recognises the tabs by the first and
// the WM_COMMAND case of MessageMap the list by the second.
constexpr UINT kTabsId = 100;
constexpr UINT kListId = 101;
// Compared with the high word of wParam in WM_COMMAND, so other notifications from the list do not
// turn the page.
constexpr UINT kListSelChange = 116;
// Width in pixels that ShowHideTab reckons for one tab when it decides whether all pages fit; the
// tabs are not measured.
constexpr int kTabWidth = 80;
using bankops::kNameEntry;
// Distance in pixels from the press point to each side of the square that the mouse must leave
// before a press becomes a drag.
constexpr int kDragSlop = 3;
constexpr int kTransparent = 1;

// A file name from the instrument's INI names a file inside the definition's folder.
bool IsPlainFileName(const char* name)
{
    // Empty names and the two directory names are refused, since joined to a folder they would
    // name a directory and not a picture.
    if (name == nullptr || name[0] == 0 || std::strcmp(name, ".") == 0 ||
        std::strcmp(name, "..") == 0)
        return false;
    // With separators and colons refused, "font.bmp" passes while "../font.bmp" and "C:font.bmp"
    // do not.
    return std::strpbrk(name, "/\\:") == nullptr;
}

// Orders two corners given in any direction, so a band pulled up or left works like one pulled
// down or right: (50,90) and (10,40) give the rectangle 10,40 to 50,90.
CRect Normalised(CPoint a, CPoint b)
{
    return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// Edges count as part of both rectangles, so touching is enough. That also lets a rubber band of
// zero width or height, from a perfectly straight drag, still meet the cells it crosses.
bool Meets(const CRect& a, const CRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

// The file, services and font are borrowed. Sizes are worked out here before a window exists, so
// the chunk dimensions that other methods divide by are valid from the start.
VTBankGrid::VTBankGrid(DataFile* file, VTBasics* services)
    : basics(services), dataFile(file), synth(GetSynth(file))
{
    short w = 7;
    short h = 8;
    VTBankSysCharWH(w, h);
    charWidth = w;
    charHeight = h;
    font = VTBankArialFont();
    CalcChunkSize();
}

// The four bitmaps are the drawing objects this class owns, and each may be null. The font is not
// freed, because the grid did not create it.
VTBankGrid::~VTBankGrid()
{
    delete fontPicture;
    delete selFontPicture;
    delete background;
    delete selectPicture;
}

// Swaps the borrowed data pointers and redoes the layout. CalcChunkSize has to run before
// CalcNumChunks, which divides by the chunk size and reads chunkCount.
void VTBankGrid::SetFile(DataFile* file, Synth* header)
{
    dataFile = file;
    synth = header;
    CalcChunkSize();
    if (m_hWnd != nullptr) {
        CRect client;
        GetClientRect(&client);
        CalcNumChunks(client.Width(), client.Height());
    }
    Refresh();
}

// Upper limit for every patch index in the grid. Without a synth it is 0, which leaves the grid
// with no chunks and no hits; the cap keeps a huge DWORD count from turning negative as an int.
int VTBankGrid::PatchCount() const
{
    return synth != nullptr ? static_cast<int>(std::min<DWORD>(DWORD{synth->m_patchCount}, 0x7FFFFFF))
                            : 0;
}

// ---- INI ---------------------------------------------------------------------------------------

void VTBankGrid::Configure(const char* iniPath)
{
    // Without a path the present settings stand and nothing is recalculated.
    if (iniPath == nullptr || iniPath[0] == 0)
        return;
    struct Key {
        const char* name;
        int* value;
    };
    // The colours go through an int array so that they can share one table of int pointers with
    // the plain settings; they are cast back after the loop.
    int colours[7] = {static_cast<int>(loText), static_cast<int>(loBack), static_cast<int>(hiText),
                      static_cast<int>(hiBack), static_cast<int>(border), static_cast<int>(shadow),
                      static_cast<int>(altBack)};
    const Key keys[] = {{"LoText", &colours[0]},
                        {"LoBack", &colours[1]},
                        {"HiText", &colours[2]},
                        {"HiBack", &colours[3]},
                        {"Border", &colours[4]},
                        {"Shadow", &colours[5]},
                        {"AltBack", &colours[6]},
                        {"NoButtonBar", &noButtonBar},
                        {"ShowBorder", &showBorder},
                        {"ShowShadow", &showShadow},
                        {"Rounding", &rounding},
                        {"UseAltBack", &useAltBack},
                        {"UseHorizontal", &useHorizontal},
                        {"UseBitmapForChunkBackground", &useBitmapForChunkBackground},
                        {"UseTab", &useTab},
                        {"NoParentChildInfoWin", &noParentChildInfoWin},
                        {"ChunkBorderX", &chunkBorderX},
                        {"ChunkBorderY", &chunkBorderY}};
    // The current value is passed as the default, so a key absent from the INI leaves its setting
    // unchanged.
    for (const Key& key : keys)
        *key.value = GetPrivateProfileInt("Bank", key.name, *key.value, iniPath);
    loText = static_cast<COLORREF>(colours[0]);
    loBack = static_cast<COLORREF>(colours[1]);
    hiText = static_cast<COLORREF>(colours[2]);
    hiBack = static_cast<COLORREF>(colours[3]);
    border = static_cast<COLORREF>(colours[4]);
    shadow = static_cast<COLORREF>(colours[5]);
    altBack = static_cast<COLORREF>(colours[6]);
    // Margins and corners from a module stay within what a chunk can show.
    chunkBorderX = std::clamp(chunkBorderX, 0, 64);
    chunkBorderY = std::clamp(chunkBorderY, 0, 64);
    rounding = std::clamp(rounding, 0, 64);
    // Height of the strip at the bottom kept for the page selectors. CreateGrid reads useTab when
    // it makes them, so the setting has to be known before the window is created.
    tabHeight = useTab != 0 ? 32 : 0;
    char file[256];
    const struct {
        const char* key;
        KLFileBitmap** picture;
        bool widths;
    } pictures[] = {{"BitmapFont", &fontPicture, true},
                    {"SelBitmapFont", &selFontPicture, false},
                    {"BitmapBk", &background, false},
                    {"SelectBmp", &selectPicture, false}};
    // Each picture is optional: an absent key yields an empty name and is skipped. The normal font
    // comes first and is the one that supplies the glyph widths and character size for the layout.
    for (const auto& picture : pictures) {
        GetPrivateProfileString("Bank", picture.key, "", file, sizeof file, iniPath);
        if (file[0] == 0)
            continue;
        if (picture.picture == &background || picture.picture == &selectPicture)
            LoadPicture(iniPath, file, picture.picture);
        else
            LoadBitmapFont(iniPath, file, picture.picture, picture.widths);
    }
    // A selected-state font without a normal one has no widths to draw with: it is not used.
    if (fontPicture == nullptr && selFontPicture != nullptr) {
        delete selFontPicture;
        selFontPicture = nullptr;
    }
    // Borders, orientation and character size may all have changed, so the chunk dimensions are
    // derived again last.
    CalcChunkSize();
}

// The old picture is deleted after the new one has proved to have a width, so a missing or
// unreadable file leaves the current picture in use.
bool VTBankGrid::LoadPicture(const char* iniPath, const char* file, KLFileBitmap** picture)
{
    char path[900];
    if (!PathBeside(iniPath, file, path, sizeof path))
        return false;
    auto* loaded = new KLFileBitmap(path);
    if (loaded->GetWidth() == 0) {
        delete loaded;
        return false;
    }
    delete *picture;
    *picture = loaded;
    return true;
}

// Builds the path of a file in the INI's own folder and succeeds if that file exists:
// "/inst/bank.ini" with "bk.bmp" gives "/inst/bk.bmp". The result in path is meant to be used
// after a true return.
bool VTBankGrid::PathBeside(const char* iniPath, const char* file, char* path, int size)
{
    if (!IsPlainFileName(file) || iniPath == nullptr || iniPath[0] == 0)
        return false;
    // The sizes fit together: at most 599 characters of folder, a slash and the 255 that
    // Configure's buffer can hold come to 855, within the callers' 900 bytes.
    char folder[600];
    std::snprintf(folder, sizeof folder, "%s", iniPath);
    if (char* slash = std::strrchr(folder, '/'))
        *slash = 0;
    std::snprintf(path, size, "%s/%s", folder, file);
    return TFileName(path).Exists();
}

// Loads a strip of 128 glyphs side by side in equal cells, indexed by character code. A strip 1280
// pixels wide gives cells of 10. As in LoadPicture, failure keeps the previous picture.
bool VTBankGrid::LoadBitmapFont(const char* iniPath, const char* file, KLFileBitmap** picture,
                                bool withWidths)
{
    char path[900];
    if (!PathBeside(iniPath, file, path, sizeof path))
        return false;
    auto* loaded = new KLFileBitmap(path);
    // A narrower strip would make the integer division below give a cell width of 0.
    if (loaded->GetWidth() < 128) {
        delete loaded;
        return false;
    }
    delete *picture;
    *picture = loaded;
    glyphCellWidth = loaded->GetWidth() / 128;
    glyphHeight = loaded->GetHeight();
    if (withWidths && glyphCellWidth != 0) {
        glyphWidths.SetSize(128);
        // Each glyph's own width comes from the Kern section, keyed by its decimal code, with the
        // full cell as default. The clamp keeps DrawGlyphs from copying part of the neighbouring
        // glyph.
        DWORD sum = 0;
        for (int c = 0; c < 128; ++c) {
            char key[8];
            std::snprintf(key, sizeof key, "%d", c);
            const int width = GetPrivateProfileInt("Kern", key, glyphCellWidth, iniPath);
            glyphWidths[c] = static_cast<DWORD>(std::clamp(width, 0, glyphCellWidth));
            sum += glyphWidths[c];
        }
        // The layout uses the average glyph width, cut to whole pixels: widths adding up to 1000
        // give 1000.5 / 128 = 7.8, stored as 7.
        charWidth = static_cast<int>((sum + 0.5) / 128);
        charHeight = glyphHeight;
    }
    return true;
}

// ---- Creation and geometry ----------------------------------------------------------------------

int VTBankGrid::CellsPerChunk(int count, int synthValue)
{
    // Default for counts that no divisor below suits, such as a prime: 127 patches stay at 8 per
    // chunk.
    int cells = 8;
    if (synthValue != 0) {
        cells = synthValue;
    } else if (count >= 4) {
        // The first divisor that brings a chunk to 16 cells or fewer wins, which gives the largest
        // chunk that divides the bank evenly. For 128 patches, 1, 2 and 4 leave 128, 64 and 32
        // cells, and 8 gives 16; for 100 patches, 10 gives 10.
        for (int i = 1; i < count / 2; ++i) {
            if (count % i == 0 && count / i <= 16) {
                cells = count / i;
                break;
            }
        }
    }
    // A chunk holds at least one cell and no more than the bank has patches. An empty bank gives
    // 1, so later divisions by the result are valid.
    return std::max(1, std::min(cells, std::max(count, 1)));
}

BOOL VTBankGrid::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= 0x40;
    return CWnd::PreCreateWindow(cs);
}

BOOL VTBankGrid::CreateGrid(const RECT& rect, CWnd* parent)
{
    if (!Create(nullptr, "", WS_VISIBLE, rect, parent, 2) || m_hWnd == nullptr)
        return FALSE;
    // Measures a letter if no character width is known yet and no bitmap font has supplied one.
    // The floor of 1 keeps text columns from collapsing.
    if (charWidth == 0 && font != nullptr && fontPicture == nullptr) {
        if (CDC* dc = GetDC()) {
            // The earlier font is put back before the DC is released, so the DC does not keep the
            // grid's font selected.
            CFont* previous = dc->SelectObject(font);
            charWidth = std::max(1, static_cast<int>(dc->GetTextExtent("x", 1).cx));
            dc->SelectObject(previous);
            ReleaseDC(dc);
        }
    }
    // Must come after creation and before CalcChunkSize: with a window present, CalcChunkSize
    // takes cellsPerChunk as it is and builds the chunk size from it.
    cellsPerChunk = CellsPerChunk(PatchCount(), synth != nullptr ? synth->m_unused291 : 0);
    CRect client;
    GetClientRect(&client);
    if (useTab != 0) {
        // Both selectors get the same place in the bottom strip because ShowHideTab shows one and
        // hides the other. With a client height of 400 and a strip of 32 they span 380 to 399.
        const CRect selector(0, client.Height() - tabHeight + 12, client.Width(),
                             client.Height() - 1);
        pageTabs.Create(0x10003, selector, this, kTabsId);
        pageList.Create(0x10003, selector, this, kListId);
        if (font != nullptr) {
            pageTabs.SetFont(font);
            pageList.SetFont(font);
        }
    }
    // The selectors exist by now, so CalcNumChunks can fill them with page labels.
    CalcChunkSize();
    CalcNumChunks(client.Width(), client.Height());
    return TRUE;
}

// Derives cell and chunk size in pixels and the number of chunks from the synth, the font and the
// settings. Run it after any of these change, and follow it with CalcNumChunks where the page
// layout must match.
void VTBankGrid::CalcChunkSize()
{
    const int count = PatchCount();
    // Before the window exists the value is merely kept within the bank; CreateGrid chooses the
    // real one.
    if (m_hWnd == nullptr)
        cellsPerChunk = std::max(1, std::min(cellsPerChunk, std::max(count, 1)));
    int nameChars = 1;
    int nameAdjust = 0;
    if (synth != nullptr) {
        const DWORD length = synth->m_nameLength;
        // Room for the name in characters plus one spare: 32 + 1 for names in the name part,
        // matching the 32 characters PatchName copies, and otherwise the synth's length limited to
        // 64.
        nameChars = synth->m_namesInNamePart != 0 ? 33 : static_cast<int>(std::min<DWORD>(length, 64)) + 1;
        // Read as a signed byte, so it can narrow the chunk or, when negative, widen it: 4 takes
        // off four pixels and 0xFC, which is -4, adds four.
        nameAdjust = static_cast<signed char>(synth->m_unused302[1]);
    }
    // With 3 digits, 17 name characters and a width of 7, the text takes 20 * 7 = 140 pixels.
    const int text = (digits + nameChars) * charWidth;
    // Three pixels are added to the character height for spacing and the divider line. GetPatch
    // and the band test in OnMouseMove repeat this sum, so they must change together.
    cellHeight = charHeight + 3;
    if (useHorizontal == 0) {
        cellWidth = text + 8;
        chunkWidth = text + 8 - nameAdjust + 2 * chunkBorderX;
        chunkHeight = cellsPerChunk * (charHeight + 3) + 2 * chunkBorderY;
    } else {
        cellWidth = text - nameAdjust + 8;
        chunkWidth = cellsPerChunk * cellWidth + 2 * chunkBorderX;
        chunkHeight = charHeight + 3 + 2 * chunkBorderY;
    }
    // Borders and the name adjustment could leave nothing or less, and CalcNumChunks and GetPatch
    // divide by these values.
    chunkWidth = std::max(chunkWidth, 1);
    chunkHeight = std::max(chunkHeight, 1);
    // Rounds up so a partly filled last chunk counts: 100 patches in chunks of 16 give 115 / 16 =
    // 7 chunks, the last holding 4.
    chunkCount = count == 0 ? 0 : (count + cellsPerChunk - 1) / cellsPerChunk;
}

// Text for a selector entry, built from the first and last patch of the page. It relies on the
// chunk counts and pageCount being up to date, which is why CalcNumChunks stores them before
// asking for labels.
CString VTBankGrid::PageLabel(int page) const
{
    const int perPage = cellsPerChunk * chunksAcross * chunksDown;
    const int first = page * perPage;
    // The last page may be short and ends at the last patch. With 128 patches and 48 per page, the
    // pages cover indexes 0 to 47, 48 to 95 and 96 to 127.
    const int last = page == pageCount - 1 ? PatchCount() - 1 : first + perPage - 1;
    char a[32] = {};
    char b[32] = {};
    MakeNumberStr(synth, a, sizeof a, first);
    MakeNumberStr(synth, b, sizeof b, last);
    char label[80];
    std::snprintf(label, sizeof label, "%s - %s", a, b);
    return CString(label);
}

// Fits whole chunks into the given client size, derives the pages and rebuilds the selectors if
// the layout changed, keeping the current page where possible.
void VTBankGrid::CalcNumChunks(int width, int height)
{
    // A window smaller than one chunk still shows one, so perPage stays above zero for the
    // division below.
    const int across = std::max(1, width / chunkWidth);
    const int down = std::max(1, (height - tabHeight) / chunkHeight);
    const int perPage = across * down;
    // Rounded up: 8 chunks at 6 per page make 2 pages. An empty bank has none.
    const int pages = chunkCount == 0 ? 0 : (chunkCount + perPage - 1) / perPage;
    const bool haveSelectors = pageTabs.m_hWnd != nullptr || pageList.m_hWnd != nullptr;
    const bool acrossChanged = across != chunksAcross;
    const bool changed = acrossChanged || down != chunksDown || pages != pageCount;
    chunksAcross = across;
    chunksDown = down;
    if (!haveSelectors) {
        pageCount = pages;
        if (changed)
            Refresh();
        return;
    }
    if (!changed)
        return;
    // Remembers the page by its tab before the tabs are deleted. No valid selection falls back to
    // the first page.
    int kept = pageTabs.m_hWnd != nullptr ? pageTabs.GetCurSel() : 0;
    if (kept < 0 || kept >= pageTabs.GetItemCount())
        kept = 0;
    pageTabs.DeleteAllItems();
    pageList.ResetContent();
    pageCount = pages;
    // The page count is passed in because the tabs have just been emptied and cannot be counted.
    ShowHideTab(pages);
    for (int p = 0; p < pages; ++p) {
        const CString label = PageLabel(p);
        pageTabs.InsertItem(p, label);
        pageList.AddString(label);
    }
    // A larger window can leave fewer pages than before; the view then moves to the last one.
    if (kept >= pages)
        kept = std::max(0, pages - 1);
    // The number of chunks per page may have changed, so the first visible chunk is computed anew
    // from the page.
    firstChunk = kept * perPage;
    pageTabs.SetCurSel(kept);
    pageList.SetCurSel(kept);
    Refresh();
}

// Shows the tabs if they all fit and otherwise the list. A negative count means the tabs present
// now. In a strip 400 pixels wide, 4 pages need 320 and get tabs, while 5 need exactly 400 and get
// the list.
void VTBankGrid::ShowHideTab(int pages)
{
    if (pageTabs.m_hWnd == nullptr)
        return;
    if (pages < 0)
        pages = pageTabs.GetItemCount();
    CRect tabs;
    pageTabs.GetClientRect(&tabs);
    const bool showTabs = pages * kTabWidth < tabs.Width();
    pageTabs.ShowWindow(showTabs ? SW_SHOW : SW_HIDE);
    if (pageList.m_hWnd != nullptr)
        pageList.ShowWindow(showTabs ? SW_HIDE : SW_SHOW);
}

// Moves the view to a page and brings both selectors into step, whichever of them, or the owner,
// asked for it.
void VTBankGrid::ShowPage(int page)
{
    // A selector without a selection reports -1; the view then stays where it is.
    if (page < 0)
        return;
    firstChunk = page * chunksAcross * chunksDown;
    if (pageTabs.m_hWnd != nullptr && pageTabs.GetCurSel() != page)
        pageTabs.SetCurSel(page);
    if (pageList.m_hWnd != nullptr && pageList.GetCurSel() != page)
        pageList.SetCurSel(page);
    Refresh();
}

// The layout comes first, then the selectors are moved, and ShowHideTab runs last because it
// measures the tab control at its new width.
void VTBankGrid::Resize(int width, int height)
{
    attr.m_width = width;
    attr.m_height = height;
    CalcNumChunks(width, height);
    if (pageTabs.m_hWnd != nullptr)
        pageTabs.MoveWindow(0, height - tabHeight, width, tabHeight);
    if (pageList.m_hWnd != nullptr)
        pageList.MoveWindow(2, height - 20, std::max(20, width - 15 - 4), 20);
    ShowHideTab(-1);
}

// ---- Entries ------------------------------------------------------------------------------------

int VTBankGrid::AddString(void* data, const char* text)
{
    // Text, data and selection flag of an entry live in three parallel arrays, so each insertion
    // or removal must touch all three at the same index. An entry must exist here before its patch
    // can be selected.
    m_names.Add(text != nullptr ? text : "");
    m_itemData.Add(data);
    m_selected.Add(0);
    Refresh();
    return m_names.GetSize() - 1;
}

// An index outside the present entries, including one just past the end, appends instead, so the
// returned index can differ from the one asked for.
int VTBankGrid::InsertString(void* data, int index, const char* text)
{
    if (index < 0 || index >= m_names.GetSize())
        return AddString(data, text);
    m_names.InsertAt(index, text != nullptr ? text : "");
    m_itemData.InsertAt(index, data);
    // The cast makes the argument a plain DWORD value; a bare 0 could also be taken for a null
    // pointer by another overload of InsertAt.
    m_selected.InsertAt(index, static_cast<DWORD>(0));
    Refresh();
    return index;
}

// The index comes back unchanged whether or not an entry was removed, so the result does not
// signal success.
int VTBankGrid::DeleteString(int index)
{
    if (index < 0 || index >= m_names.GetSize())
        return index;
    m_names.RemoveAt(index);
    m_itemData.RemoveAt(index);
    m_selected.RemoveAt(index);
    Refresh();
    return index;
}

// Changes the stored text. The painted name does not come from here: PatchName reads it from the
// bank data.
void VTBankGrid::UpdateText(int index, const char* text)
{
    if (index < 0 || index >= m_names.GetSize())
        return;
    m_names[index] = text != nullptr ? text : "";
    Refresh();
}

void VTBankGrid::ClearList()
{
    m_names.RemoveAll();
    m_itemData.RemoveAll();
    m_selected.RemoveAll();
    Refresh();
}

// An index without an entry counts as unselected, which lets painting and mouse code ask about any
// patch without checking first.
int VTBankGrid::GetSel(int index) const
{
    return index >= 0 && index < m_selected.GetSize() && m_selected[index] != 0 ? 1 : 0;
}

// Index -1 addresses all entries and repaints the whole grid once. The result is 0 for an index
// with no entry. The owner is not told; callers that need that must do it themselves.
int VTBankGrid::SetSel(int index, int state)
{
    if (index == -1) {
        for (int i = 0; i < m_selected.GetSize(); ++i)
            m_selected[i] = state != 0 ? 1 : 0;
        Refresh();
        return 1;
    }
    if (index < 0 || index >= m_selected.GetSize())
        return 0;
    SetSelected(index, state);
    return 1;
}

// The shared step behind mouse, range and single selection. An unchanged flag returns early, so
// loops over all entries invalidate just the chunks that really differ.
void VTBankGrid::SetSelected(int index, int state)
{
    if (index < 0 || index >= m_selected.GetSize())
        return;
    const DWORD value = state != 0 ? 1 : 0;
    if (m_selected[index] == value)
        return;
    m_selected[index] = value;
    InvalidateChunkOf(index);
}

void VTBankGrid::ClearAllSelected()
{
    for (int i = 0; i < m_selected.GetSize(); ++i)
        SetSelected(i, 0);
}

int VTBankGrid::GetSelCount() const
{
    int count = 0;
    for (int i = 0; i < m_selected.GetSize(); ++i)
        count += m_selected[i] != 0 ? 1 : 0;
    return count;
}

// Writes the selected indexes in ascending order and stops at max, so the result may be smaller
// than GetSelCount.
int VTBankGrid::GetSelIndexes(int* out, int max) const
{
    int written = 0;
    for (int i = 0; i < m_selected.GetSize() && written < max; ++i)
        if (m_selected[i] != 0)
            out[written++] = i;
    return written;
}

// Returns the length of the list as given, including any indexes that SetSel turned down.
int VTBankGrid::SetSelIndexes(const int* list, int count, int state)
{
    for (int i = 0; i < count; ++i)
        SetSel(list[i], state);
    return count;
}

// Both ends are included. A last of -1 runs to GetCount. The first index should be 0 or more,
// since SetSel takes -1 to mean every entry.
void VTBankGrid::SetSelItemRange(int state, int first, int last)
{
    if (last == -1)
        last = GetCount();
    for (int i = first; i <= last; ++i)
        SetSel(i, state);
}

// Makes one entry the sole selection, starts a new range from it and turns to the page that holds
// it. Keyboard and wheel moves end here.
void VTBankGrid::Select(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    for (int i = 0; i < m_selected.GetSize(); ++i)
        SetSelected(i, i == index ? 1 : 0);
    anchor = index;
    rangeEnd = -1;
    const int perPage = cellsPerChunk * chunksAcross * chunksDown;
    // With tabs the current tab tells which page is showing: at 48 patches per page, index 60 lies
    // on page 1.
    if (perPage > 0 && pageTabs.m_hWnd != nullptr) {
        const int page = index / perPage;
        if (page != pageTabs.GetCurSel())
            ShowPage(page);
    } else if (perPage > 0) {
        // Without tabs the visible chunk range is checked directly, and the new first chunk is set
        // to the start of a page so that page boundaries stay the same.
        const int chunk = index / cellsPerChunk;
        if (chunk < firstChunk || chunk >= firstChunk + chunksAcross * chunksDown)
            firstChunk = (index / perPage) * chunksAcross * chunksDown;
    }
    // Posted rather than sent, so the owner reacts after this call has finished.
    if (owner != nullptr)
        owner->PostMessage(kGridSelChanged);
}

// No erase is requested because DrawBitmap covers the whole client area itself, with the picture
// or with grey.
void VTBankGrid::Refresh()
{
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

// Maps a chunk's place on the page to pixels. The vertical layout fills columns first, so with 2
// chunks down, place 3 is column 1, row 1; the horizontal one fills rows first. GetPatch undoes
// this mapping and must agree with it.
CRect VTBankGrid::ChunkRect(int pageChunk) const
{
    int column = 0;
    int row = 0;
    if (useHorizontal == 0) {
        column = pageChunk / chunksDown;
        row = pageChunk % chunksDown;
    } else {
        column = pageChunk % chunksAcross;
        row = pageChunk / chunksAcross;
    }
    // The extra 4 pixels cover the shadow, which DrawChunk shifts by that much, so invalidating
    // the rectangle repaints the shadow too.
    return CRect(column * chunkWidth, row * chunkHeight, (column + 1) * chunkWidth + 4,
                 (row + 1) * chunkHeight + 4);
}

// Repaints the chunk holding a patch if it is on the current page. With 8 cells per chunk, patch
// 20 is in chunk 2, which is off the page when firstChunk is 6.
void VTBankGrid::InvalidateChunkOf(int patch)
{
    if (m_hWnd == nullptr || cellsPerChunk <= 0)
        return;
    const int pageChunk = patch / cellsPerChunk - firstChunk;
    if (pageChunk < 0 || pageChunk >= chunksAcross * chunksDown)
        return;
    const CRect rect = ChunkRect(pageChunk);
    InvalidateRect(&rect, TRUE);
}

// ---- Hit test -----------------------------------------------------------------------------------

int VTBankGrid::GetPatch(CPoint point, bool* headerHit) const
{
    if (headerHit != nullptr)
        *headerHit = false;
    // Captured mouse input can lie left of or above the window, where division would round towards
    // zero and hit the first column or row.
    if (point.x < 0 || point.y < 0)
        return -1;
    const int xr = point.x % chunkWidth;
    const int yr = point.y % chunkHeight;
    // The margin around a chunk belongs to no patch; a press there starts a rubber band.
    if (xr < chunkBorderX || xr >= chunkWidth - chunkBorderX || yr < chunkBorderY ||
        yr >= chunkHeight - chunkBorderY)
        return -1;
    const int column = point.x / chunkWidth;
    const int row = point.y / chunkHeight;
    if (column >= chunksAcross || row >= chunksDown)
        return -1;
    int cell = 0;
    int chunk = 0;
    if (useHorizontal != 0) {
        // Inverse of the painted layout. Vertically, with 8 cells of 11 pixels, a border of 4 and
        // 2 chunks down, chunks are 96 high; y = 130 gives row 1, remainder 34, cell 30 / 11 = 2,
        // so patch 10 in the first column of the first page.
        cell = (xr - chunkBorderX) / std::max(cellWidth, 1);
        chunk = row * chunksAcross + column + firstChunk;
    } else {
        cell = (yr - chunkBorderY) / (charHeight + 3);
        chunk = column * chunksDown + row + firstChunk;
        // The header is the strip just inside the left border, as wide as the border itself: with
        // a border of 4, pixels 4 to 7. The horizontal layout reports none.
        if (headerHit != nullptr && xr < 2 * chunkBorderX)
            *headerHit = true;
    }
    if (cell >= cellsPerChunk)
        return -1;
    const int patch = chunk * cellsPerChunk + cell;
    // The last chunk may have empty places, which count as no hit.
    return patch < PatchCount() ? patch : -1;
}

int VTBankGrid::HitTest(CPoint point) const { return GetPatch(point, nullptr); }

// ---- Painting -----------------------------------------------------------------------------------

void VTBankGrid::PatchName(int p, char* out, int size) const
{
    // Set first, so each early return leaves an empty name that can be drawn as it is.
    out[0] = 0;
    if (synth == nullptr || dataFile == nullptr)
        return;
    if (synth->m_namesInNamePart != 0) {
        // The entry must lie wholly inside the name part. The product is taken in 64 bits so a
        // large index cannot wrap round and pass the test.
        if (dataFile->m_pName != nullptr &&
            static_cast<uint64_t>(p + 1) * kNameEntry <= dataFile->m_nameLen)
            std::snprintf(out, size, "%.32s", dataFile->m_pName + static_cast<size_t>(p) * kNameEntry);
        return;
    }
    if (bankops::BdefBit(dataFile, static_cast<unsigned>(p)) && synth->m_romData == 0)
        return;
    const DWORD header = synth->m_headerSize;
    // Past this point at least one byte follows the header, so the subtraction for the remaining
    // length cannot go below zero.
    if (dataFile->m_pBody == nullptr || header >= dataFile->m_bodyLen)
        return;
    // Computed in 64 bits and rejected above the 32-bit range, because BankRealOfs receives the
    // offset as an unsigned and would otherwise get a wrapped one.
    const uint64_t logical = uint64_t(p) * synth->m_patchStride + synth->m_paramOffset;
    if (logical > UINT32_MAX)
        return;
    const DWORD nameLength = synth->m_nameLength;
    // One byte is left for the terminator: a buffer of 80 allows 79 characters.
    const int n = static_cast<int>(std::min<DWORD>(nameLength, static_cast<DWORD>(size - 1)));
    BankDispString(synth, dataFile->m_pBody + header,
                   static_cast<int>(std::min<DWORD>(dataFile->m_bodyLen - header, INT32_MAX)),
                   out, size, n, basics->BankRealOfs(synth, static_cast<unsigned>(logical)),
                   synth->m_nameOffset, synth->m_nameEncoding);
}

// Adds up widths by the same rule as DrawGlyphs, folding codes above 127 into the strip (200
// becomes 72). The two must agree, or right-aligned numbers drift.
int VTBankGrid::GlyphsWidth(const char* text) const
{
    int width = 0;
    for (const char* c = text; *c != 0; ++c) {
        const int code = static_cast<unsigned char>(*c) % 128;
        width += code < glyphWidths.GetSize() ? static_cast<int>(glyphWidths[code]) : glyphCellWidth;
    }
    return width;
}

void VTBankGrid::DrawGlyphs(CDC& dc, KLFileBitmap* glyphs, const char* text, int x, int y) const
{
    for (const char* c = text; *c != 0; ++c) {
        const int code = static_cast<unsigned char>(*c) % 128;
        const int width =
            code < glyphWidths.GetSize() ? static_cast<int>(glyphWidths[code]) : glyphCellWidth;
        // The source position is the code times the cell width, so code 65 in cells of 10 starts
        // at 650. A glyph of zero width takes no space and is not copied.
        if (width > 0)
            glyphs->BitBlt(&dc, x, y, width, charHeight, code * glyphCellWidth, 0);
        x += width;
    }
}

// Paints the background and then the chunks of the current page, leaving out tiles and chunks that
// the damaged area does not touch.
void VTBankGrid::DrawBitmap(CDC& dc, const CRect& paint)
{
    CRect client;
    GetClientRect(&client);
    // The size check also guards the loops: a step of 0 would keep them from ending.
    if (background != nullptr && background->GetWidth() > 0 && background->GetHeight() > 0) {
        const int w = background->GetWidth();
        const int h = background->GetHeight();
        for (int y = 0; y < client.bottom; y += h)
            for (int x = 0; x < client.right; x += w)
                if (Meets(CRect(x, y, x + w, y + h), paint))
                    background->BitBlt(&dc, x, y, w, h, 0, 0);
    } else {
        CBrush grey(0x808080);
        dc.FillRect(&client, &grey);
    }
    const int perPage = chunksAcross * chunksDown;
    for (int k = 0; k < perPage; ++k) {
        const int chunk = firstChunk + k;
        // The last page may have fewer chunks than places.
        if (chunk >= chunkCount)
            break;
        const CRect rect = ChunkRect(k);
        // Both the clip box and the window's own test must agree that the chunk needs drawing.
        if (Meets(rect, paint) && NeedsToDrawRect(&rect))
            DrawChunk(dc, chunk, rect.left, rect.top);
    }
}

void VTBankGrid::DrawChunk(CDC& dc, int chunk, int x, int y)
{
    CRect client;
    GetClientRect(&client);
    // The selector strip is taken off, so chunks are clipped above it.
    client.bottom -= tabHeight;
    // Chunks that fit entirely skip the extra intersections with the client area.
    const bool clip = y + chunkHeight > client.bottom || x > client.right;
    CRect body(x + chunkBorderX - 1, y + chunkBorderY, x + chunkWidth - chunkBorderX + 1,
               y + chunkHeight - chunkBorderY + 1);
    CPen borderPen(PS_SOLID, 1, border);
    CPen* previousPen = dc.SelectObject(&borderPen);
    CBrush* previousBrush = nullptr;
    CFont* previousFont = dc.SelectObject(font);
    // GetClip and SetClip bracket each narrowing of the clip in this method; a new clip shape is
    // set after a GetClip and ended with SetClip, so the calls must stay paired.
    dc.GetClip();

    // Drawn before the body, which then covers all but a 4-pixel edge at the right and bottom.
    if (showShadow != 0) {
        CBrush shade(shadow);
        dc.SelectStockObject(NULL_PEN);
        previousBrush = dc.SelectObject(&shade);
        CRect moved = body;
        moved.OffsetRect(4, 4);
        if (clip) {
            CRect cut;
            cut.IntersectRect(&client, &moved);
            dc.IntersectClipRect(&cut);
        }
        dc.RoundRect(moved.left, moved.top, moved.right, moved.bottom, rounding, rounding);
        dc.SetClip();
        dc.GetClip();
    }
    CBrush bodyBrush(loBack);
    if (showBorder != 0)
        dc.SelectObject(&borderPen);
    else
        dc.SelectStockObject(NULL_PEN);
    // The brush to restore at the end is the one present on entry. If the shadow was drawn it has
    // already been saved, and the brush returned here is not the original.
    CBrush* before = dc.SelectObject(&bodyBrush);
    if (previousBrush == nullptr)
        previousBrush = before;
    // Without this fill the grid's background picture shows through behind the names.
    if (useBitmapForChunkBackground == 0) {
        if (clip) {
            CRect cut;
            cut.IntersectRect(&client, &body);
            dc.IntersectClipRect(&cut);
        }
        dc.RoundRect(body.left, body.top, body.right, body.bottom, rounding, rounding);
        dc.SetClip();
        dc.GetClip();
    }
    if (showBorder != 0)
        body.DeflateRect(1, 1);
    // The rounded region clips only the fills of the end cells, which reach the corners: a
    // rounded clip over every glyph and text would cost many times the drawing itself.
    CRgn rounded;
    const bool roundedClip = !clip && rounding > 0;
    if (roundedClip)
        rounded.CreateRoundRectRgn(body.left - 1, body.top, body.right, body.bottom + 1, rounding,
                                   rounding);
    CRect cut(body.left - 1, body.top, body.right, body.bottom + 1);
    if (clip)
        cut.IntersectRect(&client, &body);
    dc.IntersectClipRect(&cut);
    // Index of the last filled cell, which can come before the chunk's end: with 100 patches in
    // chunks of 16, chunk 6 starts at 96 and has 4 cells, so this is 3.
    const int lastCell = std::min(cellsPerChunk, PatchCount() - chunk * cellsPerChunk) - 1;
    auto fillCell = [&](int i, const CRect& cell, const auto& fill) {
        // In the horizontal layout each fill is clipped; in the vertical one just the first and
        // last cells are.
        const bool corner = roundedClip && (i == 0 || i == lastCell || useHorizontal != 0);
        if (corner) {
            dc.GetClip();
            dc.SelectClipRgn(&rounded);
        }
        fill(cell);
        if (corner)
            dc.SetClip();
    };
    if (showBorder != 0 && cellsPerChunk >= 2) {
        // Dividers lie between cells, hence the start at 1. In the vertical layout the cell
        // rectangles begin one pixel below their line, so later fills leave it visible.
        for (int i = 1; i < cellsPerChunk; ++i) {
            if (useHorizontal == 0) {
                const int ly = y + chunkBorderY + i * cellHeight;
                dc.MoveTo(x + chunkBorderX, ly);
                dc.LineTo(x + chunkWidth - chunkBorderX, ly);
            } else {
                const int lx = x + chunkBorderX + i * cellWidth;
                dc.MoveTo(lx, y + chunkBorderY);
                dc.LineTo(lx, y + chunkHeight - chunkBorderY);
            }
        }
    }
    // Text is drawn without its own background, so the selection and alternate fills show between
    // the letters.
    dc.SetBkMode(kTransparent);
    const int count = PatchCount();
    for (int i = 0; i < cellsPerChunk; ++i) {
        const int p = chunk * cellsPerChunk + i;
        if (p >= count)
            break;
        CRect cell;
        if (useHorizontal == 0)
            cell = CRect(x + chunkBorderX, y + chunkBorderY + i * cellHeight + 1,
                         x + chunkWidth - chunkBorderX, y + chunkBorderY + (i + 1) * cellHeight);
        else
            cell = CRect(x + 1 + chunkBorderX + i * cellWidth, y + 1 + chunkBorderY,
                         x + 1 + chunkBorderX + (i + 1) * cellWidth, y + 1 + chunkBorderY + charHeight + 2);
        // With no divider to spare, the cells grow over the pixel left for it, and neighbouring
        // fills join without gaps.
        if (showBorder == 0) {
            cell.left -= 1;
            cell.top -= 1;
            if (useHorizontal == 0) {
                cell.right += 1;
                cell.bottom += 1;
            }
        }
        const bool selected = GetSel(p) != 0;
        KLFileBitmap* glyphs = fontPicture;
        if (selected) {
            dc.SetTextColor(hiText);
            fillCell(i, cell, [&](const CRect& area) {
                if (selectPicture != nullptr && selectPicture->GetWidth() > 0) {
                    selectPicture->BitBlt(&dc, area.left, area.top, area.Width(), area.Height(), 0, 0);
                } else {
                    CBrush fill(hiBack);
                    dc.FillRect(&area, &fill);
                }
            });
            // A selected cell without a special font keeps the normal one and stands out by its
            // fill.
            if (selFontPicture != nullptr)
                glyphs = selFontPicture;
        } else {
            dc.SetTextColor(loText);
            // The vertical layout shades every odd patch; the horizontal one shades whole odd
            // chunks.
            if (useBitmapForChunkBackground == 0 && useAltBack != 0 &&
                ((useHorizontal == 0 && (p & 1) != 0) || (useHorizontal != 0 && (chunk & 1) != 0))) {
                fillCell(i, cell, [&](const CRect& area) {
                    CBrush fill(altBack);
                    dc.FillRect(&area, &fill);
                });
            }
        }
        // Right edge of the number column. With a border of 4, 3 digits and a width of 7 it is x +
        // 29, and the name starts 8 pixels further on.
        const int numberRight =
            x + chunkBorderX + digits * charWidth + 4 + (useHorizontal != 0 ? i * cellWidth : 0);
        const int nameLeft = numberRight + 8;
        char number[32] = {};
        MakeNumberStr(synth, number, sizeof number, p);
        char name[80];
        PatchName(p, name, sizeof name);
        if (glyphs != nullptr && glyphCellWidth > 0) {
            // Glyphs have no text alignment, so the number is right-aligned by subtracting its
            // measured width.
            DrawGlyphs(dc, glyphs, number, numberRight + charWidth / 2 - GlyphsWidth(number),
                       cell.top + 1);
            DrawGlyphs(dc, glyphs, name, nameLeft, cell.top + 1);
        } else {
            dc.SetTextAlign(TA_RIGHT | TA_TOP);
            dc.TextOut(numberRight, cell.top, number, static_cast<int>(std::strlen(number)));
            dc.SetTextAlign(TA_LEFT | TA_TOP);
            dc.TextOut(nameLeft, cell.top, name, static_cast<int>(std::strlen(name)));
        }
        if (owner != nullptr && owner->IsBankElementAChild(p)) {
            if (KLFileBitmap* marker = BankParentChildBitmap()) {
                marker->BitBlt(&dc, cell.right - 1 - marker->GetWidth(), cell.top + 1,
                               marker->GetWidth(), marker->GetHeight(), 0, 0);
            }
        }
    }
    // The clip, font, pen and brush return to their earlier state before the local pen and brush
    // are destroyed, so the DC is not left holding them.
    dc.SetClip();
    dc.SelectObject(previousFont);
    dc.SelectObject(previousPen);
    dc.SelectObject(previousBrush);
}

void VTBankGrid::Paint()
{
    CPaintDC dc(this);
    CRect paint;
    dc.GetClipBox(&paint);
    // An empty clip box is taken to mean that everything needs painting.
    if (paint.IsRectEmpty())
        GetClientRect(&paint);
    DrawBitmap(dc, paint);
}

// ---- Mouse --------------------------------------------------------------------------------------

void VTBankGrid::OnLButtonDown(UINT keys, CPoint point)
{
    // Several plug-in instances share the process: the click's dialogs and messages go to this
    // instance's window, the studio services' main window.
    if (basics != nullptr && basics->MainEnvironment(-1) > 0 && StudioDoc.m_services != nullptr)
        basics->m_ownerWnd = StudioDoc.m_services->m_ownerWnd;
    // Sent, not posted, so the owner has dealt with the click before the selection changes.
    if (owner != nullptr)
        owner->SendMessage(kGridClicked);
    SetFocus();
    // Capture keeps moves and the release coming to this window when the mouse leaves it;
    // OnLButtonUp or kGridRelease gives it up.
    SetCapture();
    // A press starts with neither gesture. Empty space then sets banding and a patch sets
    // dragArmed, so the two are not active together.
    banding = 0;
    dragArmed = 0;
    if ((keys & kKeyCommand) != 0 && (keys & kKeyShift) != 0) {
        if (owner != nullptr)
            owner->SendMessage(WM_COMMAND, kCmdDeselectAll, 0);
        return;
    }
    pressPoint = point;
    dragSlop = CRect(point.x - kDragSlop, point.y - kDragSlop, point.x + kDragSlop,
                     point.y + kDragSlop);
    bool header = false;
    const int patch = GetPatch(point, &header);
    if (patch < 0) {
        // Shift keeps the existing selection so the band can add to it.
        if ((keys & kKeyShift) == 0) {
            for (int i = 0; i < m_selected.GetSize(); ++i) {
                if (m_selected[i] != 0) {
                    selChanged = 1;
                    SetSelected(i, 0);
                }
            }
        }
        banding = 1;
    } else {
        dragArmed = 1;
        if ((keys & kKeyShift) != 0) {
            // The previous range is taken back before the new one is set, so a range can shrink:
            // with anchor 5 and range end 9, a shift click on 7 clears 5 to 9 and selects 5 to 7.
            if (rangeEnd >= 0)
                for (int i = std::min(anchor, rangeEnd); i <= std::max(anchor, rangeEnd); ++i)
                    SetSelected(i, 0);
            for (int i = std::min(anchor, patch); i <= std::max(anchor, patch); ++i)
                SetSelected(i, 1);
            SetSelected(anchor, 1);
            rangeEnd = patch;
            selChanged = 1;
        } else if ((keys & kKeyCommand) == 0 && GetSel(patch) == 0) {
            // Reached for a plain press on an unselected patch. A press on a selected one changes
            // nothing yet, so a group can be dragged; a command press is toggled in OnLButtonUp.
            for (int i = 0; i < m_selected.GetSize(); ++i)
                SetSelected(i, 0);
            const bool program5 = basics != nullptr && basics->MainProgramType(-1) == 5;
            if (header && !program5) {
                // Rounds down to the chunk's first patch: with 8 cells, patch 19 gives 16. The
                // loop then stops early at the end of the bank.
                const int first = patch / cellsPerChunk * cellsPerChunk;
                for (int i = first; i < first + cellsPerChunk && i < PatchCount(); ++i)
                    SetSelected(i, 1);
            } else {
                SetSelected(patch, 1);
            }
            anchor = patch;
            rangeEnd = -1;
            selChanged = 1;
        }
        // Told now, so the release tells only what it changes itself: a click auditions once.
        if (owner != nullptr)
            owner->PostMessage(kGridSelChanged);
        selChanged = 0;
    }
}

// Serves three states in turn: a rubber band, a press waiting to become a drag, and plain
// hovering.
void VTBankGrid::OnMouseMove(UINT keys, CPoint point)
{
    if (banding != 0) {
        const CRect band = Normalised(pressPoint, point);
        // Rebuilt from nothing on each move, so cells that the shrinking band no longer touches
        // lose their selection. With shift, cells stay selected once touched.
        if ((keys & kKeyShift) == 0)
            for (int i = 0; i < m_selected.GetSize(); ++i)
                SetSelected(i, 0);
        // The band works on the chunks of the visible page, since its corners are positions in
        // this window.
        for (int k = 0; k < chunksAcross * chunksDown; ++k) {
            const int chunk = firstChunk + k;
            const CRect rect = ChunkRect(k);
            for (int i = 0; i < cellsPerChunk; ++i) {
                const int p = chunk * cellsPerChunk + i;
                if (p >= PatchCount())
                    break;
                CRect hit;
                // Built from the chunk's origin and cell size and not from its right and bottom
                // edges, which include the shadow.
                if (useHorizontal == 0)
                    hit = CRect(rect.left + chunkBorderX, rect.top + chunkBorderY + i * (charHeight + 3),
                                rect.left + chunkWidth - chunkBorderX,
                                rect.top + chunkBorderY + (i + 1) * (charHeight + 3));
                else
                    hit = CRect(rect.left + chunkBorderX + i * cellWidth, rect.top,
                                rect.left + chunkBorderX + (i + 1) * cellWidth,
                                rect.top + charHeight + 3);
                if (Meets(hit, band) && GetSel(p) == 0) {
                    SetSelected(p, 1);
                    selChanged = 1;
                }
            }
        }
        return;
    }
    if (dragArmed != 0) {
        // PtInRect leaves out the right and bottom edges: after a press at x = 100, positions 97
        // to 102 keep waiting, while 96 or 103 starts the drag.
        if (!dragSlop.PtInRect(point)) {
            if (owner != nullptr)
                owner->StartDrag();
            // Disarmed so that one press starts one drag; the flag below makes the release report
            // to the owner.
            dragArmed = 0;
            selChanged = 1;
        }
        return;
    }
    const int patch = HitTest(point);
    // The owner hears of changes alone, including the step to -1 when the mouse leaves the
    // patches.
    if (patch != hoverPatch) {
        hoverPatch = patch;
        if (owner != nullptr)
            owner->PostMessage(kGridHover, static_cast<WPARAM>(patch), 0);
    }
}

void VTBankGrid::OnLButtonUp(UINT keys, CPoint point)
{
    if (banding == 0) {
        bool header = false;
        const int patch = GetPatch(point, &header);
        const bool program5 = basics != nullptr && basics->MainProgramType(-1) == 5;
        if (patch >= 0) {
            if ((keys & kKeyCommand) != 0) {
                if (header && !program5 && cellsPerChunk != 0) {
                    // The cell under the mouse decides the new state for the whole chunk, so a
                    // mixed chunk becomes uniform.
                    const int state = GetSel(patch) != 0 ? 0 : 1;
                    const int first = patch / cellsPerChunk * cellsPerChunk;
                    for (int i = first; i < first + cellsPerChunk && i < PatchCount(); ++i)
                        SetSelected(i, state);
                } else {
                    SetSelected(patch, GetSel(patch) != 0 ? 0 : 1);
                }
                anchor = patch;
                rangeEnd = -1;
                selChanged = 1;
            } else if ((keys & kKeyShift) == 0 && point == pressPoint && GetSel(patch) != 0 &&
                       GetSelCount() >= 2 && !header) {
                // A click without movement on one of several selected patches reduces the
                // selection to it. This waits for the release because the press might have begun a
                // drag of the group; header clicks are exempt so their chunk stays selected.
                for (int i = 0; i < m_selected.GetSize(); ++i)
                    SetSelected(i, i == patch ? 1 : 0);
                anchor = patch;
                rangeEnd = -1;
                selChanged = 1;
            }
        }
    }
    // The capture may have been given up already, for instance through kGridRelease, or belong to
    // another window.
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    dragArmed = 0;
    banding = 0;
    if (selChanged != 0 && owner != nullptr) {
        owner->PostMessage(kGridSelChanged);
        selChanged = 0;
    }
}

// ---- Keys ---------------------------------------------------------------------------------------

int VTBankGrid::KeyTarget(UINT command, int p) const
{
    const int count = PatchCount();
    if (count == 0)
        return -1;
    // With no patch to start from, any movement key goes to the first patch.
    if (p < 0)
        return 0;
    // Patches passed when moving one page column or one page row sideways or down: 8 cells and 2
    // chunks down make a column of 16.
    const int column = cellsPerChunk * chunksDown;
    const int row = cellsPerChunk * chunksAcross;
    int target = -1;
    switch (command) {
    case kCmdGridLeft:
    case kCmdGridCtrlLeft:
        // In the horizontal layout, left and right step by one patch and wrap at the ends of the
        // bank. In the vertical one they jump a column and do not wrap.
        target = useHorizontal != 0 ? (p == 0 ? count - 1 : p - 1) : p - column;
        break;
    case kCmdGridRight:
    case kCmdGridCtrlRight:
        target = useHorizontal != 0 ? (p == count - 1 ? 0 : p + 1) : p + column;
        break;
    case kCmdGridUp:
    case kCmdGridCtrlUp:
        target = useHorizontal != 0 ? p - row : p - 1;
        break;
    case kCmdGridDown:
    case kCmdGridCtrlDown:
        target = useHorizontal != 0 ? p + row : p + 1;
        break;
    default:
        break;
    }
    // A step beyond either end gives -1, which callers take as no movement.
    return target >= 0 && target < count ? target : -1;
}

void VTBankGrid::OnKeyCommand(UINT command)
{
    // The lowest selected index is the starting point, even when several entries are selected.
    int first = -1;
    for (int i = 0; i < m_selected.GetSize() && first < 0; ++i)
        if (m_selected[i] != 0)
            first = i;
    // The range test relies on the four ctrl commands having consecutive ids from left to down.
    // They move the patch itself through the owner, so they need a selection, and program type 5
    // does without them.
    if (command >= kCmdGridCtrlLeft && command <= kCmdGridCtrlDown) {
        if (first < 0 || (basics != nullptr && basics->MainProgramType(-1) == 5))
            return;
        const int target = KeyTarget(command, first);
        if (target >= 0)
            OnCtrlMove(target);
        return;
    }
    const int target = KeyTarget(command, first);
    if (target >= 0)
        Select(target);
}

void VTBankGrid::OnLeft() { OnKeyCommand(kCmdGridLeft); }
void VTBankGrid::OnRight() { OnKeyCommand(kCmdGridRight); }
void VTBankGrid::OnUp() { OnKeyCommand(kCmdGridUp); }
void VTBankGrid::OnDown() { OnKeyCommand(kCmdGridDown); }

void VTBankGrid::OnCtrlMove(int target)
{
    if (owner != nullptr)
        owner->MovePatchWithCursor(target);
}

// Runs the accelerator table before normal dispatch, so its keys arrive as WM_COMMAND in
// MessageMap; TRUE stops further handling of the key.
BOOL VTBankGrid::PreTranslateMessage(MSG* msg)
{
    if (msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)) {
        if (HACCEL table = VTGridViewAccel(nullptr))
            if (TranslateAccelerator(m_hWnd, table, msg) != 0)
                return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

BOOL VTBankGrid::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Reacts to the tab control after it has changed its own selection, so GetCurSel already gives
    // the new page.
    if (wParam == kTabsId && header != nullptr && header->code == 1) {
        ShowPage(pageTabs.GetCurSel());
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

// Handles the two private messages addressed to the grid and leaves the rest to the base class.
LRESULT VTBankGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kGridShowPage:
        ShowPage(static_cast<int>(wParam));
        return 0;
    // Ends a gesture from outside: capture, band and drag are dropped, and no selection message is
    // posted.
    case kGridRelease:
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        dragArmed = 0;
        banding = 0;
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

int VTBankGrid::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign, so a captured position left of the window such as 0xFFFB
    // reads as -5 and not 65531.
    const CPoint point(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
    switch (message) {
    case WM_PAINT:
        Paint();
        return 1;
    case WM_SIZE:
        Resize(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
        return 1;
    case WM_MOVE:
        attr.m_x = static_cast<short>(lParam & 0xFFFF);
        attr.m_y = static_cast<short>((lParam >> 16) & 0xFFFF);
        return CWnd::MessageMap(message, wParam, lParam);
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), point);
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), point);
        return 1;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), point);
        return 1;
    case WM_LBUTTONDBLCLK:
        // A double click on empty space is swallowed without telling the owner.
        if (HitTest(point) >= 0 && owner != nullptr)
            owner->PostMessage(kGridDblClk);
        return 1;
    case WM_RBUTTONDOWN:
        if (owner != nullptr)
            owner->SendMessage(kGridClicked);
        SetFocus();
        return CWnd::MessageMap(message, wParam, lParam);
    case WM_MOUSEWHEEL: {
        // A hidden grid takes the message but does not move its selection.
        if (!IsWindowVisible())
            return 1;
        const short delta = static_cast<short>((wParam >> 16) & 0xFFFF);
        const bool invert = basics != nullptr && basics->MainInvertScrollWheelInput(-1) != 0;
        // The sign of the wheel movement picks the direction and its size is ignored, so each
        // message moves one patch, like an arrow key along the reading order.
        const bool back = invert ? delta < 0 : delta > 0;
        OnKeyCommand(back ? (useHorizontal != 0 ? kCmdGridLeft : kCmdGridUp)
                          : (useHorizontal != 0 ? kCmdGridRight : kCmdGridDown));
        return 1;
    }
    case WM_CHAR:
        // Codes up to 127 are passed to the owner; others are dropped here.
        if ((wParam & 0xFFFF) <= 127 && owner != nullptr)
            owner->SendMessage(kGridChar, wParam, lParam);
        return 1;
    case WM_COMMAND: {
        const UINT id = static_cast<UINT>(wParam & 0xFFFF);
        if (id == kListId && (wParam >> 16) == kListSelChange) {
            ShowPage(pageList.GetCurSel());
            return 1;
        }
        // Depends on all movement ids from kCmdGridLeft to kCmdGridCtrlDown being consecutive. Id
        // 33494 is treated as a second ctrl-down.
        if ((id >= kCmdGridLeft && id <= kCmdGridCtrlDown) || id == 33494) {
            OnKeyCommand(id == 33494 ? kCmdGridCtrlDown : id);
            return 1;
        }
        if (id == kCmdGridReturn) {
            // Return acts like a double click, provided some patch has been made the anchor.
            if (anchor >= 0 && owner != nullptr)
                owner->PostMessage(kGridDblClk);
            return 1;
        }
        break;
    }
    case WM_UPDATE_CMDUI: {
        const UINT id = static_cast<UINT>(wParam & 0xFFFF);
        // Uses the same id range as WM_COMMAND above, less 33494, and marks the commands as
        // handled and enabled whatever the selection is.
        if ((id >= kCmdGridLeft && id <= kCmdGridCtrlDown) || id == kCmdGridReturn) {
            if (auto* ui = reinterpret_cast<CCmdUI*>(lParam)) {
                ui->SetFnDefined(true);
                ui->Enable(TRUE);
            }
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}
