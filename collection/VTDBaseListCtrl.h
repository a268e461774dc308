// VTDBaseListCtrl: the report list of the collection window, one row per entry (the entry is the
// row's data value). It answers the platform list's cell-text requests and tells its parent of
// drags, clicks and double clicks.
#pragma once

#include <string>

#include "core/KLAttr.h"
#include "hostshim/ListControls.h"

class VTBasics;
class VTDataList;

// Messages to the parent.
constexpr UINT kDBaseMsgDragBegin = 32969;
constexpr UINT kDBaseMsgClick = 32970;
constexpr UINT kDBaseMsgDoubleClick = 32971;
constexpr UINT kDBaseMsgSortCol = 32972;
// The list took the keyboard focus (wParam 1) or lost it (0).
constexpr UINT kDBaseMsgFocus = 32973;

class VTDBaseListCtrl : public CListCtrl {
public:
    // columnWidths: the window's 18 widths (not owned).
    VTDBaseListCtrl(VTBasics* basics, short* columnWidths);

    // Compact (single-instrument) and light colours in program type 5, compact also for the
    // plug-in client in program type 4.
    void SetProgramType5();

    using CListCtrl::Create;
    bool Create(CWnd* parent);
    KLAttr& GetAttr() { return m_attr; }
    int GetCount() const { return GetItemCount(); }
    // The new row, -1 when both entry and name are null. A patch name the caller has already
    // built for the entry's data file (patchName) is shown as it is instead of building it again.
    int AddString(VTDataList* entry, const char* name, int icon, const std::string* patchName = nullptr);
    int InsertString(VTDataList* entry, int row, const char* name, int icon, const std::string* patchName = nullptr);
    int DeleteString(int row) { return DeleteItem(row); }
    void ClearList() { DeleteAllItems(); }
    void UpdateText(int row, const char* text);
    VTDataList* Entry(int row) const;
    int RowOf(const VTDataList* entry) const;

    int GetSel(int row) const;
    int IsSelected(int row) const { return GetSel(row); }
    // Row -1: every row, answering 1.
    int SetSel(int row, bool on);
    int GetSelCount() const { return static_cast<int>(GetSelectedCount()); }
    int GetSelIndexes(int* out, int max) const;
    void SetSelItemRange(bool on, int first, int last);
    void SortCol(int column);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    KLAttr m_attr;
    short* m_columnWidths;
    bool m_compact = false;
    bool m_lightColours = false;
    VTBasics* m_basics;

private:
    void Notify(UINT message);
};
