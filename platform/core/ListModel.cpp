// The rows of a list control and the items of a tree control.
#include "core/private/ListModel.h"

#include <algorithm>

#include "hostshim/Files.h"

// ---- list rows --------------------------------------------------------------------------

const HsListRow* HsListRows::At(int row) const
{
    return row >= 0 && row < Count() ? &m_rows[static_cast<size_t>(row)] : nullptr;
}

HsListRow* HsListRows::At(int row)
{
    return row >= 0 && row < Count() ? &m_rows[static_cast<size_t>(row)] : nullptr;
}

// A row outside 0..Count()-1, -1 included, means append, and the index really used is returned.
// With three rows, Insert(1) returns 1 and Insert(7) returns 3.
int HsListRows::Insert(int row, HsListRow value)
{
    // m_selected must equal the number of rows whose selected flag is set. The flag is read here
    // because value is moved from below.
    if (value.selected)
        ++m_selected;
    if (row >= 0 && row < Count()) {
        m_rows.insert(m_rows.begin() + row, std::move(value));
        return row;
    }
    m_rows.push_back(std::move(value));
    return Count() - 1;
}

bool HsListRows::Erase(int row)
{
    const HsListRow* gone = At(row);
    if (gone == nullptr)
        return false;
    // Counted before the erase, after which gone no longer points at this row.
    if (gone->selected)
        --m_selected;
    m_rows.erase(m_rows.begin() + row);
    return true;
}

void HsListRows::Clear()
{
    m_rows.clear();
    m_selected = 0;
}

bool HsListRows::Select(int row, bool on)
{
    HsListRow* target = At(row);
    if (target == nullptr)
        return false;
    // The count moves only when the flag changes, so selecting a row twice counts it once.
    if (target->selected != on)
        m_selected += on ? 1 : -1;
    target->selected = on;
    return true;
}

void HsListRows::SelectAll(bool on)
{
    for (HsListRow& row : m_rows)
        row.selected = on;
    m_selected = on ? Count() : 0;
}

std::vector<int> HsListRows::SelectedRows() const
{
    std::vector<int> rows;
    // This shortcut trusts m_selected: a flag set directly through At, without Select, would not
    // be counted.
    if (m_selected == 0)
        return rows;
    rows.reserve(static_cast<size_t>(m_selected));
    for (int row = 0; row < Count(); ++row)
        if (m_rows[static_cast<size_t>(row)].selected)
            rows.push_back(row);
    return rows;
}

void HsListRows::Sort(const std::function<std::string(uintptr_t data)>& keyOf, bool ascending)
{
    // The owner is asked once per row instead of twice per comparison: the same order, and
    // a large bank sorts without tens of thousands of messages.
    struct Keyed {
        std::string key;
        HsListRow row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_rows.size());
    // Braces evaluate left to right, so the key is fetched before the row is moved out. Rows
    // already handled are empty shells in m_rows during this loop, so keyOf must not read this
    // list.
    for (HsListRow& row : m_rows)
        keyed.push_back({keyOf(row.data), std::move(row)});
    // Descending order swaps the operands instead of reversing the result, so rows with equal keys
    // keep their earlier order in both directions.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& a, const Keyed& b) {
        return ascending ? macstricmp(a.key.c_str(), b.key.c_str()) < 0
                         : macstricmp(b.key.c_str(), a.key.c_str()) < 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_rows[i] = std::move(keyed[i].row);
}

// ---- tree items -------------------------------------------------------------------------

HsTreeItems::HsTreeItems()
{
    Reset();
    m_root->text = "Instruments";
}

// Compares the address with the set of live items and never dereferences it, so a pointer to a
// removed item may be asked about.
bool HsTreeItems::Contains(const void* item) const { return item != nullptr && m_live.count(item) != 0; }

CellData* HsTreeItems::Find(const void* item) const
{
    return Contains(item) ? static_cast<CellData*>(const_cast<void*>(item)) : nullptr;
}

CellData* HsTreeItems::Append(CellData* parent)
{
    if (parent != nullptr && !Contains(parent))
        return nullptr;
    CellData* holder = parent != nullptr ? parent : m_root.get();
    auto item = std::make_unique<CellData>();
    // A top-level item is stored under m_root but keeps a null parent. Siblings and Remove
    // therefore read a null parent as the root's children.
    item->parent = parent;
    CellData* raw = item.get();
    holder->children.push_back(std::move(item));
    m_live.insert(raw);
    return raw;
}

void HsTreeItems::Forget(CellData* item)
{
    m_live.erase(item);
    if (selected == item)
        selected = nullptr;
    // The whole subtree is forgotten, since erasing an item destroys its children with it.
    for (auto& child : item->children)
        Forget(child.get());
}

bool HsTreeItems::Remove(CellData* item)
{
    if (!Contains(item) || item == m_root.get())
        return false;
    auto& siblings = item->parent != nullptr ? item->parent->children : m_root->children;
    auto at = std::find_if(siblings.begin(), siblings.end(),
                           [item](const std::unique_ptr<CellData>& kept) { return kept.get() == item; });
    if (at == siblings.end())
        return false;
    // Must come before the erase, which destroys the item and everything Forget walks through.
    Forget(item);
    siblings.erase(at);
    return true;
}

void HsTreeItems::Reset()
{
    // Replacing m_root destroys every item, so the live set and the selection are emptied with it
    // and old pointers stop passing Contains.
    m_live.clear();
    selected = nullptr;
    m_root = std::make_unique<CellData>();
    m_live.insert(m_root.get());
}

const std::vector<std::unique_ptr<CellData>>& HsTreeItems::Siblings(const CellData* item) const
{
    return item->parent != nullptr ? item->parent->children : m_root->children;
}

CellData* HsTreeItems::NextSibling(const CellData* item) const
{
    const auto& siblings = Siblings(item);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == item)
            return i + 1 < siblings.size() ? siblings[i + 1].get() : nullptr;
    return nullptr;
}

// Climbs from the item to the top, noting its index among its siblings at each level, then adds
// the root's 0 and reverses. The second child of the first top-level item collects 1, 0, 0 and
// yields {0, 0, 1}, which AtPath walks back down.
std::vector<int> HsTreeItems::PathOf(const CellData* item) const
{
    std::vector<int> path;
    if (item == m_root.get())
        return {0};
    for (const CellData* at = item; at != nullptr; at = at->parent) {
        const auto& siblings = Siblings(at);
        const auto found = std::find_if(siblings.begin(), siblings.end(),
                                        [at](const std::unique_ptr<CellData>& kept) { return kept.get() == at; });
        // An item not found among its siblings gives an empty path, which AtPath answers with
        // null.
        if (found == siblings.end())
            return {};
        path.push_back(static_cast<int>(found - siblings.begin()));
    }
    path.push_back(0);
    std::reverse(path.begin(), path.end());
    return path;
}

CellData* HsTreeItems::AtPath(const std::vector<int>& path) const
{
    if (path.empty() || path[0] != 0)
        return nullptr;
    CellData* item = m_root.get();
    // A negative index, or a null from ChildAt, ends the walk with null.
    for (size_t depth = 1; depth < path.size() && item != nullptr; ++depth)
        item = path[depth] >= 0 ? item->ChildAt(static_cast<size_t>(path[depth])) : nullptr;
    return item;
}
