// The list control (a report list whose cells the owner fills through message 277) and the
// tree control (items with optional check boxes), with their item and notification records.
#pragma once

#include <cstdint>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Messages.h"
#include "hostshim/Wnd.h"

class CImageList;
struct HsListTable;
struct HsTreeTable;

// ---- list control records ---------------------------------------------------------------

// _LVITEM mask bits and the selected state.
constexpr UINT LVIF_PARAM = 0x1;
constexpr UINT LVIF_IMAGE = 0x2;
constexpr UINT LVIF_TEXT = 0x4;
constexpr UINT LVIS_SELECTED = 0x8;

// Notification codes of the list control (message 213).
constexpr UINT LVN_BEGINDRAG = 1;
constexpr UINT LVN_ITEMCHANGED = 128;
constexpr UINT LVN_DBLCLK = 129;

struct _LVITEM {
    UINT mask;
    int iItem;       // the row
    int iSubItem;    // not used
    UINT state;
    UINT stateMask;
    char* pszText;
    int cchTextMax;  // GetItem copies at most this many bytes, the end included (256 when 0)
    int iImage;
    LPARAM lParam;   // the row's data value
};
using LVITEM = _LVITEM;

struct _LVCOLUMN {
    UINT mask;
    int fmt;
    int cx;          // the width
    char* pszText;   // the heading
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
};
using LVCOLUMN = _LVCOLUMN;

// The record of message 277 (lParam; wParam 0), zero-filled by the list: the owner writes the
// text of the cell at column for the row whose data value is data, as a terminated ASCII
// string of at most 255 characters.
struct HsCellTextQuery {
    int32_t column;
    LPARAM data;
    char text[256];
};

// lParam of message 213 from a list control, zero-filled. iItem is the selected row (-1 when
// none) and lParam its data value; a drag (code 1) gives neither.
struct tagNMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
using NMLISTVIEW = tagNMLISTVIEW;

// ---- tree control records ---------------------------------------------------------------

// A tree item's handle: the address of the item, null for none (and, as a parent, the top
// level). Handles of deleted items, or of another tree's items, are refused.
using HTREEITEM = void*;

constexpr DWORD TVS_CHECKBOXES = 0x400000;

// tagTVITEM mask bits.
constexpr UINT TVIF_PARAM = 0x1;
constexpr UINT TVIF_IMAGE = 0x2;
constexpr UINT TVIF_TEXT = 0x4;
constexpr UINT TVIF_SELECTEDIMAGE = 0x10;
constexpr UINT TVIF_STATE = 0x20;

// Expand codes, the next-item code and the select code the tree control handles.
constexpr UINT TVE_EXPAND = 1;
constexpr UINT TVE_COLLAPSE = 2;
constexpr UINT TVGN_NEXT = 0;
constexpr UINT TVGN_CARET = 2;
// SetImageList kinds.
constexpr int TVSIL_STATE = 1;
constexpr int TVSIL_NORMAL = 2;
// The tree's selection notification (message 213 to the tree control itself).
constexpr UINT TVN_SELCHANGED = 1;

struct tagTVITEM {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    char* pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;  // the data value
};
using TVITEM = tagTVITEM;

struct tagTVINSERTSTRUCT {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;  // not used: items are always appended
    tagTVITEM item;
};
using TVINSERTSTRUCT = tagTVINSERTSTRUCT;

// lParam of message 213 from a tree control, zero-filled; only itemNew.hItem is set (null for
// the top row or no selection).
struct tagNMTREEVIEW {
    NMHDR hdr;
    UINT action;
    tagTVITEM itemOld;
    tagTVITEM itemNew;
};
using NMTREEVIEW = tagNMTREEVIEW;

struct tagTVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};
using TVHITTESTINFO = tagTVHITTESTINFO;

// The controls' own Create takes the place of CWnd's, on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"

// A multi-column report list. Rows keep a text, an image index and a data value, moved
// together; what the cells show is asked of the list control itself with message 277, so the
// program derives from it (or binds it to a dialog's list) and answers there. Main thread only.
class HS_API CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Appended after CWnd's slots. 0 without a parent with a view.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);  // 17

    // ---- columns and display ----
    // The column number, or -1 without a table; the width is kept between 4 and 400.
    int InsertColumn(int column, const char* heading, int format = 0, int width = -1, int sub = -1);
    int InsertColumn(int column, const _LVCOLUMN* record);
    BOOL DeleteColumn(int column);
    // -1 when there is no such column.
    int GetColumnWidth(int column) const;
    CString GetColumnID(int column) const;
    CImageList* SetImageList(CImageList* list, int type);
    void SetRedraw(BOOL on = TRUE);
    void Invalidate(BOOL erase = TRUE);
    BOOL RedrawItems(int first, int last);
    BOOL EnsureVisible(int row, BOOL partial);
    BOOL ShowWindow(int command);
    CWnd* SetFocus();
    // The row under a point of the list's client area, or -1 (no row there, or no widgets).
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    // The rectangle of a row in the list's client area (the code is not used); 0 when the row
    // is not shown or there are no widgets.
    BOOL GetItemRect(int row, RECT* rect, UINT code) const;
    // A click the program sends (206 at a point of the client area) selects the row under it
    // alone, or none, as the user's click does, and tells the parent when that changed it.
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- rows ----
    // The row used, or -1 (no table, a negative row or a null record).
    int InsertItem(const _LVITEM* item);
    int InsertItem(int row, const char* text);
    int InsertItem(int row, const char* text, int image);
    int InsertItem(UINT mask, int row, const char* text, UINT state, UINT stateMask, int image,
                   unsigned long data);
    BOOL DeleteItem(int row);
    BOOL DeleteAllItems();
    // The sub-item is not used; a text that is not ASCII leaves the row as it was.
    BOOL SetItemText(int row, int subItem, const char* text);
    BOOL GetItem(_LVITEM* item) const;
    // 0 without a view, -1 without a table.
    int GetItemCount() const;
    unsigned long GetItemData(int row) const;

    // ---- selection ----
    UINT GetItemState(int row, UINT mask) const;
    // Row -1 stands for every row. Never notifies.
    BOOL SetItemState(int row, UINT state, UINT mask);
    BOOL SetItemState(int row, _LVITEM* item);
    UINT GetSelectedCount() const;
    // Fills the one list of selected rows that every list control shares, valid until the
    // next call for any list; 1 (the first position), or 0 when no row is selected.
    int GetFirstSelectedItemPosition() const;
    // The row at position (counting from 1) of that list, advancing position, which becomes 0
    // after the last; -1 for a position outside the list.
    int GetNextSelectedItem(int& position) const;

    // The table behind the view: the one this object made, or the dialog list it is bound to.
    HsListTable* Table() const;

    // Fields in their fixed order.
    mutable HsListTable* m_pTableView;
    BYTE m_bPendingReload;  // rows changed while the redraw flag was off

private:
    // Shows the changed row count at once when the redraw flag is on, else at the next reload.
    void RowsChanged(HsListTable* table);
    void Reload(HsListTable* table);
};

// A tree of items with an optional check box each, below one top row ("Instruments"). The
// selection the user makes reaches the tree control itself as message 213, so the program
// derives from it. Main thread only.
class HS_API CTreeCtrl : public CWnd {
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    // Message 330 is answered 1.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Appended after CWnd's slots. Style 0x400000 adds the check boxes. 0 without a parent with
    // a view.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);  // 17

    // The new item, or null (no table, an unknown parent).
    HTREEITEM InsertItem(tagTVINSERTSTRUCT* record);
    HTREEITEM InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state,
                         UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after);
    HTREEITEM InsertItem(const char* text, HTREEITEM parent = nullptr, HTREEITEM after = nullptr);
    HTREEITEM InsertItem(const char* text, int image, int selectedImage,
                         HTREEITEM parent = nullptr, HTREEITEM after = nullptr);
    // Removes the item with everything below it; the top row stays (0 for it).
    BOOL DeleteItem(HTREEITEM item);
    // Leaves the top row, without its text.
    BOOL DeleteAllItems();
    HTREEITEM GetParentItem(HTREEITEM item) const;
    // The first child; of the top row when item is null.
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    BOOL ItemHasChildren(HTREEITEM item) const;
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const char* text);
    LPARAM GetItemData(HTREEITEM item) const;
    // 0 without style 0x400000; only the low byte is kept. The user cannot toggle the boxes.
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);
    BOOL GetCheck(HTREEITEM item) const;
    // The top row when item is null.
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL EnsureVisible(HTREEITEM item);
    // The selected item, which may be the top row; null when none.
    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM item);
    // Code 2 selects the item (opening the items above it) without notifying.
    BOOL Select(HTREEITEM item, UINT code);
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr);
    HTREEITEM HitTest(tagTVHITTESTINFO* info);
    // Kind 1 keeps the list's images as the state images, 2 as the normal images; they are
    // not shown.
    CImageList* SetImageList(CImageList* list, int type);

    HsTreeTable* Table() const;

    // Fields in their fixed order.
    mutable HsTreeTable* m_pOutlineView;
    CPtrArray* m_pNormalImages;  // image handles, not owned; null until set
    CPtrArray* m_pStateImages;
    BYTE m_bNotify;              // the user's selection changes notify while set
};

#pragma GCC diagnostic pop
