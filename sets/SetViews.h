// The set's two standard-control views of its components: an owner-filled list and a tree that
// files the components under their instrument and, when a kind is numerous, under a category
// folder. Both offer the component control's list interface and tell their parent of user
// actions with the same notices. No set window makes them.
#pragma once

#include <vector>

#include "hostshim/CString.h"
#include "hostshim/ListControls.h"

#include "core/KLAttr.h"

class VTDataList;

// The tree's category of a component type code, 0 to 14, and its folder label.
int SetTreeCategory(int typeCode);
const char* SetTreeCategoryLabel(int category);

class VTGroupListCtl : public CListCtrl {
public:
    // columnWidths: the widths of the two columns (not owned).
    explicit VTGroupListCtl(const short* columnWidths) : columnWidths(columnWidths) {}

    BOOL Create(CWnd* parent);
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetCount() const { return GetItemCount(); }
    // -1 when item and text are both null.
    int AddString(VTDataList* item, const char* text, int image);
    int InsertString(VTDataList* item, int index, const char* text, int image);
    int DeleteString(int index) { return DeleteItem(index); }
    void ClearList() { DeleteAllItems(); }
    int GetSel(int index) const;
    int IsSelected(int index) const { return GetSel(index); }
    // index -1: every item.
    int SetSel(int index, bool on);
    int GetSelCount() const { return static_cast<int>(GetSelectedCount()); }
    void SetSelItemRange(bool on, int first, int last);
    void UpdateText(int index, const char* text);
    int GetSelIndexes(int* out, int max) const;
    // The text of a column of the component's row: its data name, and "Active" unless inactive.
    static CString CellText(const VTDataList* entry, int column);

    KLAttr attr;
    const short* columnWidths;
};

class VTGroupTreeCtl : public CTreeCtrl {
public:
    VTGroupTreeCtl();

    BOOL Create(CWnd* parent);
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetCount() const { return static_cast<int>(entries.size()); }
    int AddString(VTDataList* item, const char* text, int image);
    int InsertString(VTDataList* item, int, const char* text, int image)
    {
        return AddString(item, text, image);
    }
    int DeleteString(int index);
    void ClearList();
    int GetSel(int index) const;
    int IsSelected(int index) const { return GetSel(index); }
    int SetSel(int index, bool on);
    int GetSelCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    VTDataList* GetItemData(int index) const;
    VTDataList* GetSelItemData() const;
    void SetSelItemRange(bool on, int first, int last);
    // Renaming is not offered here: says so and changes nothing.
    void UpdateText(int index, const char* text);
    // Files the chain's runs of entries of one instrument, each under an instrument node.
    void AddAllDataFiles(VTDataList* chain);
    const char* GetInstrumentName(VTDataList* entry, int* icon);

    KLAttr attr;
    std::vector<VTDataList*> entries;
    std::vector<HTREEITEM> treeItems;
    char runName[256] = {};
    HTREEITEM rootItem = nullptr;

private:
    void AddInstrument(const std::vector<VTDataList*>& run);
    // Appends the leaf of the entry under parent: false when the tree refused it.
    bool AddLeaf(VTDataList* entry, const char* text, int image, HTREEITEM parent);
    char m_name[256] = {};
};
