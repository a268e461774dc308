// What the list and tree controls keep, without any toolkit: a list's rows (text, data value,
// image and selection moving together) and a tree's items under one top row.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// ---- list rows --------------------------------------------------------------------------

struct HsListRow {
    std::string text;
    uintptr_t data = 0;
    uint32_t image = 0;
    bool selected = false;
};

class HsListRows {
public:
    int Count() const { return static_cast<int>(m_rows.size()); }
    // Null outside the list.
    const HsListRow* At(int row) const;
    HsListRow* At(int row);

    // Inserts before row when it lies in the list, else appends; the row the new one took.
    int Insert(int row, HsListRow value);
    bool Erase(int row);
    void Clear();

    bool Select(int row, bool on);  // false outside the list
    void SelectAll(bool on);
    int SelectedCount() const { return m_selected; }
    std::vector<int> SelectedRows() const;  // ascending

    // Sorts whole rows by a key each, compared without regard to case (macstricmp); equal
    // keys keep their order. keyOf is asked once per row, with the row's data value.
    void Sort(const std::function<std::string(uintptr_t data)>& keyOf, bool ascending);

private:
    std::vector<HsListRow> m_rows;
    int m_selected = 0;
};

// ---- tree items -------------------------------------------------------------------------

// One item of a tree; its address is the handle the program keeps.
struct CellData {
    uintptr_t data = 0;
    std::string text;
    void* itemRef = nullptr;     // not used
    CellData* parent = nullptr;  // null for the top row and for the items just below it
    uint32_t check = 0;          // only the low byte counts
    int image = 0;
    int selectedImage = 0;
    uint32_t state = 0;
    bool container = false;      // not used
    bool expanded = false;
    std::vector<std::unique_ptr<CellData>> children;

    CellData* ChildAt(size_t index) const
    {
        return index < children.size() ? children[index].get() : nullptr;
    }
    size_t NumberOfChildren() const { return children.size(); }
};

// The items of one tree below its top row.
class HsTreeItems {
public:
    // A top row "Instruments" and nothing below it.
    HsTreeItems();

    CellData* Root() const { return m_root.get(); }
    // Whether the handle names an item of this tree (the top row included).
    bool Contains(const void* item) const;
    CellData* Find(const void* item) const;

    // Appends a new item below parent (below the top row for null); null for an unknown parent.
    CellData* Append(CellData* parent);
    // Removes the item and everything below it; false for the top row.
    bool Remove(CellData* item);
    // A new top row without text, and nothing below it.
    void Reset();

    // The children list an item lives in: the top row's for items without a parent.
    const std::vector<std::unique_ptr<CellData>>& Siblings(const CellData* item) const;
    CellData* NextSibling(const CellData* item) const;
    // The indices from the top row down to the item: {0} for the top row.
    std::vector<int> PathOf(const CellData* item) const;
    // The item at such a path, or null.
    CellData* AtPath(const std::vector<int>& path) const;

    CellData* selected = nullptr;  // may be the top row

private:
    void Forget(CellData* item);

    std::unique_ptr<CellData> m_root;
    std::unordered_set<const void*> m_live;
};
