// VTBankGrid: the patches of one bank as cells with their numbers and names, grouped into
// rounded chunks laid out in columns (or rows), one page at a time with a tab bar or a pop-up
// list to choose the page. It keeps one selection flag per patch, implements the selection
// gestures and reports everything to its owner, the bank window, by private messages.
#pragma once

#include "core/KLAttr.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Gdi.h"
#include "hostshim/PropertySheet.h"
#include "hostshim/Wnd.h"

class CDC;
class KLFileBitmap;
class TVTBank;
class VTBasics;
struct DataFile;
struct Synth;

// Messages between the grid and its owner.
constexpr UINT kGridSelChanged = 32970;   // posted: the selection changed
constexpr UINT kGridDblClk = 32971;       // posted: double click or Return
constexpr UINT kGridShowPage = 32867;     // to the grid: show page wParam
constexpr UINT kGridRelease = 32868;      // to the grid: release the capture, end the gesture
constexpr UINT kGridClicked = 33065;      // sent: a button went down in the grid
constexpr UINT kGridHover = 33024;        // posted: the patch under the mouse (-1 none)
constexpr UINT kGridChar = 33130;         // sent: a typed character
constexpr UINT kCmdDeselectAll = 32902;
// The grid's own key commands (its accelerator table).
constexpr UINT kCmdGridLeft = 32873;
constexpr UINT kCmdGridRight = 32874;
constexpr UINT kCmdGridUp = 32875;
constexpr UINT kCmdGridDown = 32876;
constexpr UINT kCmdGridCtrlLeft = 32877;
constexpr UINT kCmdGridCtrlRight = 32878;
constexpr UINT kCmdGridCtrlUp = 32879;
constexpr UINT kCmdGridCtrlDown = 32880;
constexpr UINT kCmdGridReturn = 32898;

// The platform's key-state bits in mouse messages.
constexpr UINT kKeyCommand = 0x1;
constexpr UINT kKeyShift = 0x10;

class VTBankGrid : public CWnd {
public:
    VTBankGrid(DataFile* file, VTBasics* basics);
    ~VTBankGrid() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Creates the window over rect in the owner; whether it was made.
    BOOL CreateGrid(const RECT& rect, CWnd* parent);
    // A new bank (the entries stay; the owner refills them).
    void SetFile(DataFile* file, Synth* synth);

    // ---- List-box-like interface (index = patch number) ----
    int AddString(void* data, const char* text);
    int InsertString(void* data, int index, const char* text);
    int DeleteString(int index);
    void UpdateText(int index, const char* text);
    void ClearList();
    int GetCount() const { return m_names.GetSize(); }
    int GetSel(int index) const;
    int IsSelected(int index) const { return GetSel(index); }
    int SetSel(int index, int state);
    void SetSelected(int index, int state);
    void ClearAllSelected();
    int GetSelCount() const;
    int GetSelIndexes(int* out, int max) const;
    int SetSelIndexes(const int* list, int count, int state);
    void SetSelItemRange(int state, int first, int last);
    void Select(int index);
    void Refresh();
    int HitTest(CPoint point) const;
    int GetPatch(CPoint point, bool* headerHit) const;

    // ---- Geometry and pages ----
    void CalcChunkSize();
    void CalcNumChunks(int width, int height);
    void ShowHideTab(int pages);
    // The label of page p: its first and last patch numbers in the bank's numbering.
    CString PageLabel(int page) const;
    // Patches per chunk for a bank of count patches (the header's own value when not 0).
    static int CellsPerChunk(int count, int synthValue);

    // ---- Painting ----
    void DrawBitmap(CDC& dc, const CRect& paint);
    void DrawChunk(CDC& dc, int chunk, int x, int y);
    // Reads the section "Bank" of the instrument INI and loads the pictures it names.
    void Configure(const char* iniPath);
    // Loads a bitmap font (the picture beside the INI); widths from "Kern" when asked.
    bool LoadBitmapFont(const char* iniPath, const char* file, KLFileBitmap** picture,
                        bool withWidths);
    bool LoadPicture(const char* iniPath, const char* file, KLFileBitmap** picture);
    // The path of a plain file name beside the INI, when the file exists.
    static bool PathBeside(const char* iniPath, const char* file, char* path, int size);

    // ---- Keys ----
    void OnLeft();
    void OnRight();
    void OnUp();
    void OnDown();
    void OnCtrlMove(int target);
    // The patch a key command moves to from p, -1 for none (columns or rows layout).
    int KeyTarget(UINT command, int p) const;

    // ---- Fields ----
    VTBasics* basics;
    KLAttr attr;
    CStringArray m_names;
    CPtrArray m_itemData;
    CDWordArray m_selected;
    CTabCtrl pageTabs;
    CComboBox pageList;
    TVTBank* owner = nullptr;
    DataFile* dataFile;
    Synth* synth = nullptr;
    int cellsPerChunk = 8;
    int chunkWidth = 0;
    int chunkHeight = 0;
    int chunksAcross = 1;
    int chunksDown = 1;
    int chunkCount = 0;
    int pageCount = 0;
    int firstChunk = 0;
    int anchor = 0;
    int rangeEnd = -1;
    BYTE banding = 0;
    CPoint pressPoint;
    CRect dragSlop;
    BYTE dragArmed = 0;
    BYTE selChanged = 0;
    int hoverPatch = -1;
    KLFileBitmap* fontPicture = nullptr;
    KLFileBitmap* selFontPicture = nullptr;
    KLFileBitmap* background = nullptr;
    KLFileBitmap* selectPicture = nullptr;
    COLORREF loText = 0x000000;
    COLORREF loBack = 0xE0E0E0;
    COLORREF hiText = 0xFFFFFF;
    COLORREF hiBack = 0x800000;
    COLORREF shadow = 0x606060;
    COLORREF border = 0x000000;
    COLORREF altBack = 0xFFFFFF;
    int glyphHeight = 8;
    int glyphCellWidth = 0;
    int noButtonBar = 0;
    CDWordArray glyphWidths;
    int charWidth = 7;
    int charHeight = 8;
    int chunkBorderX = 8;
    int chunkBorderY = 4;
    int showBorder = 1;
    int showShadow = 1;
    int rounding = 12;
    int useAltBack = 0;
    int useHorizontal = 0;
    int useBitmapForChunkBackground = 0;
    int useTab = 1;
    int tabHeight = 32;
    int noParentChildInfoWin = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    CFont* font = nullptr;
    // Digits of a patch number (from the owner's layout).
    int digits = 3;

private:
    int PatchCount() const;
    // The text drawn for patch p's name.
    void PatchName(int p, char* out, int size) const;
    void DrawGlyphs(CDC& dc, KLFileBitmap* glyphs, const char* text, int x, int y) const;
    int GlyphsWidth(const char* text) const;
    void InvalidateChunkOf(int patch);
    CRect ChunkRect(int pageChunk) const;
    void ShowPage(int page);
    void OnLButtonDown(UINT keys, CPoint point);
    void OnMouseMove(UINT keys, CPoint point);
    void OnLButtonUp(UINT keys, CPoint point);
    void OnKeyCommand(UINT command);
    void Resize(int width, int height);
    void Paint();
};
