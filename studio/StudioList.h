// The studio list: one tile per installed instrument (four kinds: standard and compact, each
// full or collapsed) with scrolling, range and drag selection and the switch to compact tiles
// on narrowing, or, in tree mode, the studio tree of instruments and their drivers.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Geometry.h"
#include "hostshim/ListControls.h"
#include "studio/TVTDrvLst.h"

class CDC;
class KLFileBitmap;
class VTBasics;
class VTDrvList;
class VTStudioListWnd;
struct Synth;

// The left button's bit in the key state of mouse messages.
constexpr UINT kMouseLeftButton = 0x02;

// The list's private messages.
constexpr UINT WM_STUDIO_ANCHOR = 32867;      // lParam an instrument node or null: the anchor
constexpr UINT WM_STUDIO_RANGE = 32868;       // lParam an instrument node: select from the anchor
constexpr UINT WM_STUDIO_DRAGSELECT = 32869;  // a drag selection across tiles begins
constexpr UINT WM_STUDIO_SELFROMNODES = 32870;  // every tile takes its node's selected flag
constexpr UINT WM_STUDIO_COLLAPSE = 32871;      // lParam an instrument node: its tile collapses or expands
// To the studio window: a tile's picture was clicked.
constexpr UINT WM_STUDIO_PICTURECLICK = 33080;
// To the studio window: may the selection have a new component.
constexpr UINT WM_STUDIO_CANMAKENEW = 32979;

// A tile kind's fixed hot rectangles (tile client coordinates) and its behaviour.
struct TileLayout {
    CRect display;
    CRect setChoice;
    CRect receive;
    CRect newOne;    // empty: none
    CRect open;
    CRect settings;  // empty: none
    CRect size;
    CRect nameText;
    CRect setText;
    int picture;              // the unselected background's place in StudioBmp; +1 selected
    int badgeX;
    bool drawsPicture;        // the instrument's own picture in the display rectangle
    bool displayClickPosts;   // a click in the display rectangle posts 33080
    bool doubleClickReceives;
    bool contextAlwaysDefault;  // otherwise only inside the display rectangle
    bool stretchOverlay;
};

// The base of every tile: selection, the hot-area commands, the set menu and the drawing.
class VTInstr : public CWnd {
public:
    VTInstr(VTStudioListWnd* list, VTDrvList* instrument, const TileLayout& layout);
    ~VTInstr() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    void DrawBitmap(CDC& dc);
    void DrawInstrumentName(CDC& dc, const CRect& rect);
    void DrawGroupOrDriverName(CDC& dc, const CRect& rect);
    static void BltTransparent(CDC& dc, KLFileBitmap* picture, const CRect& rect, COLORREF colour);
    void GroupSelect();
    void GetIniFile(char* buffer);  // 256 bytes
    void GetGroupName(char* buffer, int n);  // 257 bytes
    void SelectSingleInstrument(bool unselectOthers);
    void InstrumentRecv(bool menu);
    void InstrumentNew(bool menu);
    void InstrumentOpen(bool menu);
    void InstrumentSettings(bool menu);
    void InstrumentSize();
    void Refresh();
    void NotifySelChange();
    void UnSelectAll();
    VTDrvList* GetItemData();
    void SelectGroup(UINT command);
    void SelectDriver(UINT command);
    void ExtSelectGroup(int n) { SelectGroup(static_cast<UINT>(1500 + n)); }
    void OnButtonDown(UINT keys, CPoint point, bool focus);
    void SetSel(bool selected);
    // The driver at the set number in single-component mode (null when none), else the
    // instrument.
    VTDrvList* CurrentItem();
    bool AnySelected() const;

    const TileLayout& layout;
    VTStudioListWnd* list;
    VTDrvList* instrument;
    Synth* firstFormat = nullptr;
    VTBasics* services = nullptr;
    BYTE selected = 0;
    BYTE redraw = 1;
    KLFileBitmap* tilePictures[2] = {};
    KLFileBitmap* badgePictures[2] = {};
    KLFileBitmap* picture = nullptr;  // owned

private:
    void OnLeftDown(UINT keys, CPoint point);
    void OnContextMenu(CPoint screen, WPARAM wParam, LPARAM lParam, bool& passOn);
    // Posts a command to the studio window.
    void Send(UINT command);
    // A pop-up menu of those items, tracked at the cursor for the studio window.
    void ShowMenu(std::initializer_list<std::pair<UINT, const char*>> items);
    CWnd* StudioWindow();
    void TrackMenu(CMenu& menu, CWnd* owner);
};

class VTInstrStd final : public VTInstr {
public:
    VTInstrStd(VTStudioListWnd* list, VTDrvList* instrument);
    static const TileLayout kLayout;
};
class VTInstrStdSmall final : public VTInstr {
public:
    VTInstrStdSmall(VTStudioListWnd* list, VTDrvList* instrument);
    static const TileLayout kLayout;
};
class VTInstCmp final : public VTInstr {
public:
    VTInstCmp(VTStudioListWnd* list, VTDrvList* instrument);
    static const TileLayout kLayout;
};
class VTInstrCmpSmall final : public VTInstr {
public:
    VTInstrCmpSmall(VTStudioListWnd* list, VTDrvList* instrument);
    static const TileLayout kLayout;
};

// The tree form of the list: instruments with their drivers; the rows are the driver entries,
// a check mark meaning selected.
class VTStudioTree : public CTreeCtrl {
public:
    VTStudioTree();
    ~VTStudioTree() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Attaches the shared pictures: instruments and drivers as the item images, the check
    // marks' as the state images.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    int AddString(VTDrvList* node);
    void AddNode(VTDrvList* node);
    int InsertString(VTDrvList* node, int index);
    int DeleteString(int index);
    int GetCount() const { return static_cast<int>(rows.size()); }
    int GetSel(int index) const;
    VTDrvList* GetItemData(int index) const;
    int GetSelIndexes(int* indexes, int max) const;
    int GetSelCount() const;
    int SetSel(int index, bool check);
    int SetSelItemRange(bool check, int first, int last);
    void UnSelectAll();
    void ResetContent();
    void SetHorizontalExtent(int) {}
    // The selection changed to item: the rule of a click (shift adds).
    void OnSelchanged(HTREEITEM item, bool shift);

    std::vector<HTREEITEM> rows;
    CPtrArray nodes;  // instrument nodes, not owned
    bool closing = false;
    // Top-level entries (for Expand and Contract).
    std::vector<HTREEITEM> instruments;
};

// The studio window's list (control number 1).
class VTStudioListWnd : public VTStudioList {
public:
    explicit VTStudioListWnd(VTBasics* basics);
    ~VTStudioListWnd() override;

    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The list-box interface.
    int GetCount();
    int GetSel(int index);
    VTDrvList* GetItemData(int index) override;
    int GetSelIndexes(int* indexes, int max) override;
    int GetSelCount() override;
    int AddString(VTDrvList* node) override;
    int InsertString(VTDrvList* node, int index);
    int DeleteString(int index);
    int SetSel(int index, bool select);
    int SetSelItemRange(bool select, int first, int last);
    void UnSelectAll();
    void ResetContent() override;
    void SetHorizontalExtent(int extent);
    void SelectGroup(int index, int set) override;
    void MakeVisible(int index);
    void MakeVisible(VTInstr* tile);
    void InstrumentSize(VTInstr* tile);
    void RedisplayInstr();
    void CreateTree();
    void CreateSet();
    // Range selection from the anchor to node (message 32868).
    void SelectRange(VTDrvList* node);
    void InitScroll();
    void OnVScroll(UINT code, int position);
    // Keyboard navigation (commands 33371 to 33377); false when not handled.
    bool Navigate(UINT command);
    bool NavigateEnabled(UINT command);
    int TileIndex(const VTInstr* tile) const;
    int TotalHeight() const;
    int ClientHeight();
    int ClientWidth();

    VTStudioTree tree;
    bool treeMode = false;
    VTBasics* basics;
    std::vector<VTInstr*> tiles;
    int scrollPos = 0;
    int scrollMax = 0;
    int layout = 0;  // 0 standard, 1 compact, 2 tree
    bool dragSelecting = false;
    VTDrvList* anchor = nullptr;
    bool destroying = false;

private:
    VTInstr* MakeTile(VTDrvList* node);
    bool CreateInstr(VTDrvList* node, int index);
    void RecalcPos(int from);
    void DestroyTiles();
    void OnSize(UINT type, int width, int height);
    void OnPaint();
    void ScrollTo(int position);
    bool NoScrolling();
};
