// The set's list and tree views.
#include "sets/SetViews.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"

#include "core/DataFile.h"
#include "core/ResourceImageList.h"
#include "core/disk/VTDataList.h"
#include "sets/SetInstrument.h"
#include "sets/VTGroupCustomCtl.h"

namespace {

// The last index, 14 ("Misc"), doubles as the catch-all for type codes outside the table.
// AddInstrument sizes its counts and folder arrays with this too.
constexpr int kCategoryCount = 15;
constexpr const char* kCategoryLabels[kCategoryCount] = {
    "Patches", "Multis",  "Global",       "MIDI",         "Patch Change Table",
    "Effects", "Sequences", "Drums",      "Chords",       "Samples",
    "EQs",     "Microtunings", "Fractional Scalings", "Patch Bays", "Misc",
};
// A category with more components than this gets a folder of its own.
constexpr int kFolderThreshold = 3;
constexpr DWORD kTreeStyle = 0xE60180;
constexpr UINT kColumnResized = 32872;
constexpr int kImageSize = 20;

CWnd* ParentOf(CWnd* view) { return view->GetParent(); }

// The notice carries no item: both parameters are 0, so the parent has to ask the view what is
// selected. Without a parent nothing is sent and the answer is 0.
LRESULT Tell(CWnd* view, UINT message)
{
    CWnd* parent = ParentOf(view);
    return parent != nullptr ? parent->SendMessage(message, 0, 0) : 0;
}

// The tree's shared picture lists.
struct TreeImages {
    // The picture numbers used in AddInstrument are positions counted through these ranges in
    // order, both ends included: 50-80 gives 0 to 30, 100-147 gives 31 to 78, 150-197 gives 79 to
    // 126 and 200-229 gives 127 to 156. Changing a range shifts all positions after it.
    ResourceImageList small{kImageSize, {{50u, 80u}, {100u, 147u}, {150u, 197u}, {200u, 229u}}};
    ResourceImageList large{kImageSize, {{300u, 300u}, {300u, 301u}}};
};

TreeImages& SharedTreeImages()
{
    // Built on the first call and kept until the program ends, because each tree is handed
    // pointers to these lists and does not own them.
    static TreeImages images;
    return images;
}

}  // namespace

// Type codes come in pairs: 1 and 2 give category 0, 3 and 4 give 1, 29 and 30 give 14. Codes
// below 1 or above 30 also end in 14.
int SetTreeCategory(int typeCode)
{
    return typeCode >= 1 && typeCode <= 30 ? (typeCode - 1) / 2 : kCategoryCount - 1;
}

const char* SetTreeCategoryLabel(int category)
{
    return category >= 0 && category < kCategoryCount ? kCategoryLabels[category] : "";
}

// ---- List view ---------------------------------------------------------------------------------

BOOL VTGroupListCtl::Create(CWnd* parent)
{
    // Only the size in attr is used; the view starts at the parent's origin. When columnWidths is
    // set, it must hold two values, which are read here; when it is null, both columns are
    // inserted with -1 as their width.
    const RECT rect{0, 0, attr.m_width, attr.m_height};
    if (!CListCtrl::Create(attr.m_style, rect, parent, attr.m_value3))
        return FALSE;
    InsertColumn(0, "", 0, columnWidths != nullptr ? columnWidths[0] : -1);
    InsertColumn(1, "", 0, columnWidths != nullptr ? columnWidths[1] : -1);
    return TRUE;
}

// Column 1 reads "Active" when the extra data is absent or its m_setFlag is 0, and stays empty
// otherwise. Columns other than 0 and 1 are empty.
CString VTGroupListCtl::CellText(const VTDataList* entry, int column)
{
    const DataFile* file = entry != nullptr ? entry->m_pDataFile : nullptr;
    if (column == 0) {
        char name[27];
        return SetDataName(file, name);
    }
    const DFXtra* x = GetXtra(file);
    return column == 1 && (x == nullptr || x->m_setFlag == 0) ? "Active" : "";
}

int VTGroupListCtl::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETCELLTEXT) {
        // The query's data is the pointer InsertString stored with the row, so an entry has to
        // outlive its row. The text is cut to the size of the query's buffer.
        auto* query = reinterpret_cast<HsCellTextQuery*>(lParam);
        const CString text = CellText(reinterpret_cast<const VTDataList*>(query->data), query->column);
        std::snprintf(query->text, sizeof query->text, "%s", static_cast<const char*>(text));
        return 1;
    }
    // The list's notifications reach the window that holds it, which hands them on here.
    if (message == WM_NOTIFY) {
        switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
        case LVN_ITEMCHANGED:
            Tell(this, WM_SETCTL_SELCHANGE);
            return 1;
        case LVN_DBLCLK:
            Tell(this, WM_SETCTL_OPEN);
            return 1;
        case LVN_BEGINDRAG:
            Tell(this, WM_SETCTL_DRAG);
            return 1;
        // Posted rather than sent, so the parent acts on the new widths only after this
        // notification has returned.
        case 0:
            if (CWnd* parent = ParentOf(this))
                parent->PostMessage(kColumnResized);
            return 1;
        default:
            break;
        }
    }
    return CListCtrl::MessageMap(message, wParam, lParam);
}

int VTGroupListCtl::AddString(VTDataList* item, const char* text, int image)
{
    // The largest int stands for the end: InsertString lowers it to the item count, so with three
    // rows the new one gets index 3.
    return InsertString(item, 2147483647, text, image);
}

int VTGroupListCtl::InsertString(VTDataList* item, int index, const char* text, int image)
{
    if (item == nullptr && text == nullptr)
        return -1;
    return InsertItem(LVIF_PARAM | LVIF_TEXT | LVIF_IMAGE, std::min(index, GetItemCount()),
                      text != nullptr ? text : "", 0, 0, image,
                      reinterpret_cast<LPARAM>(item));
}

int VTGroupListCtl::GetSel(int index) const
{
    return (GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) != 0 ? 1 : 0;
}

int VTGroupListCtl::SetSel(int index, bool on)
{
    if (index != -1)
        return SetItemState(index, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
    // Reached only for index -1: sets or clears each row in turn.
    for (int i = GetItemCount() - 1; i >= 0; --i)
        SetItemState(i, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
    return 1;
}

void VTGroupListCtl::SetSelItemRange(bool on, int first, int last)
{
    // Both ends are included, and a first above last changes nothing. The range must not contain
    // -1, which SetSel takes as every item.
    for (int i = first; i <= last; ++i)
        SetSel(i, on);
}

void VTGroupListCtl::UpdateText(int index, const char* text)
{
    SetItemText(index, 0, text);
    RedrawItems(index, index);
}

int VTGroupListCtl::GetSelIndexes(int* out, int max) const
{
    // Fills out in ascending order and stops at max: with rows 1, 3 and 4 selected and a max of 2
    // it writes 1 and 3 and returns 2. The caller's array must hold max values.
    int n = 0;
    for (int i = 0; i < GetItemCount() && n < max; ++i)
        if (GetSel(i))
            out[n++] = i;
    return n;
}

// ---- Tree view ---------------------------------------------------------------------------------

VTGroupTreeCtl::VTGroupTreeCtl() { attr.m_style |= kTreeStyle; }

BOOL VTGroupTreeCtl::Create(CWnd* parent)
{
    const RECT rect{0, 0, attr.m_width, attr.m_height};
    if (!CTreeCtrl::Create(attr.m_style, rect, parent, attr.m_value3))
        return FALSE;
    attr.Refresh(this);
    TreeImages& images = SharedTreeImages();
    SetImageList(&images.small.list, TVSIL_NORMAL);
    SetImageList(&images.large.list, TVSIL_STATE);
    return TRUE;
}

int VTGroupTreeCtl::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY:
        if (reinterpret_cast<const NMHDR*>(lParam)->code == TVN_SELCHANGED) {
            Tell(this, WM_SETCTL_SELCHANGE);
            return 1;
        }
        break;
    case WM_SIZE:
    case WM_MOVE: {
        // The new place is recorded in attr, then the message goes on to the base class, unlike
        // the selection notice above, which ends here.
        attr.Refresh(this);
        break;
    }
    default:
        break;
    }
    return CTreeCtrl::MessageMap(message, wParam, lParam);
}

// Entries and treeItems grow together, and only after the tree took the item, so one index names
// the same component in both. Leaves start checked, and the check mark is what GetSel reports as
// selected; the highlighted node is a separate matter, for GetCurSel.
bool VTGroupTreeCtl::AddLeaf(VTDataList* entry, const char* text, int image, HTREEITEM parent)
{
    HTREEITEM leaf = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM,
                                text != nullptr ? text : "", image, image, 0, 0,
                                reinterpret_cast<LPARAM>(entry), parent, nullptr);
    if (leaf == nullptr)
        return false;
    entries.push_back(entry);
    treeItems.push_back(leaf);
    SetCheck(leaf, TRUE);
    return true;
}

int VTGroupTreeCtl::AddString(VTDataList* item, const char* text, int image)
{
    if (item == nullptr && text == nullptr)
        return -1;
    // The root is made once and named after the first item's make; later items join it whatever
    // their instrument. After AddAllDataFiles the root is the node of the last run, so additions
    // go there.
    if (rootItem == nullptr)
        rootItem = InsertItem(item != nullptr && item->m_pDataFile != nullptr
                                  ? GetUnitMake(item->m_pDataFile)
                                  : "");
    AddLeaf(item, text, image, rootItem);
    return GetCount() - 1;
}

int VTGroupTreeCtl::DeleteString(int index)
{
    if (index < 0 || index >= GetCount())
        return -1;
    // The tree item goes first, while its handle can still be looked up. Both vectors then lose
    // the same index, and later components move down by one.
    DeleteItem(treeItems[index]);
    entries.erase(entries.begin() + index);
    treeItems.erase(treeItems.begin() + index);
    return index;
}

void VTGroupTreeCtl::ClearList()
{
    DeleteAllItems();
    entries.clear();
    treeItems.clear();
    // The old root went with the other items; without this reset AddString would insert under a
    // dead handle. The entries themselves are not freed.
    rootItem = nullptr;
}

int VTGroupTreeCtl::GetSel(int index) const
{
    if (GetSafeHwnd() == nullptr || index < 0 || index >= GetCount())
        return 0;
    return GetCheck(treeItems[index]) ? 1 : 0;
}

int VTGroupTreeCtl::SetSel(int index, bool on)
{
    if (index >= 0 && index < GetCount())
        SetCheck(treeItems[index], on ? TRUE : FALSE);
    // The answer is 1 even for an index out of range. Unlike in the list view, -1 does not mean
    // every item here.
    return 1;
}

int VTGroupTreeCtl::GetSelCount() const
{
    int n = 0;
    for (HTREEITEM leaf : treeItems)
        n += GetCheck(leaf) ? 1 : 0;
    return n;
}

// Only leaves are in treeItems, so a highlighted instrument or category folder gives -1, as does
// no highlight.
int VTGroupTreeCtl::GetCurSel() const
{
    HTREEITEM selected = GetSelectedItem();
    for (size_t i = 0; selected != nullptr && i < treeItems.size(); ++i)
        if (treeItems[i] == selected)
            return static_cast<int>(i);
    return -1;
}

int VTGroupTreeCtl::SetCurSel(int index)
{
    if (index >= 0 && index < GetCount())
        Select(treeItems[index], TVGN_CARET);
    // Reads the selection back, so an index out of range returns what was current before.
    return GetCurSel();
}

VTDataList* VTGroupTreeCtl::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? entries[index] : nullptr;
}

VTDataList* VTGroupTreeCtl::GetSelItemData() const
{
    HTREEITEM selected = GetSelectedItem();
    return selected != nullptr
               ? reinterpret_cast<VTDataList*>(CTreeCtrl::GetItemData(selected))
               : nullptr;
}

void VTGroupTreeCtl::SetSelItemRange(bool on, int first, int last)
{
    for (int i = first; i <= last; ++i)
        SetSel(i, on);
}

void VTGroupTreeCtl::UpdateText(int, const char*)
{
    MessageBox("Components cannot be renamed in the tree view.", "Set", MB_OK);
}

// The result points into m_name and is overwritten by the next call. A null entry, or one without
// a data file, gives an empty name and icon 0.
const char* VTGroupTreeCtl::GetInstrumentName(VTDataList* entry, int* icon)
{
    m_name[0] = 0;
    if (icon != nullptr)
        *icon = 0;
    if (entry == nullptr || entry->m_pDataFile == nullptr)
        return m_name;
    std::snprintf(m_name, sizeof m_name, "%s", GetUnitMake(entry->m_pDataFile));
    if (icon != nullptr)
        *icon = SetIconNumber(entry->m_pDataFile);
    return m_name;
}

// Only neighbours are compared, ignoring case: a chain of instruments A, A, B, A gives three
// nodes, the last A getting its own. The run's name is copied to runName because GetInstrumentName
// reuses its buffer.
void VTGroupTreeCtl::AddAllDataFiles(VTDataList* chain)
{
    std::vector<VTDataList*> run;
    for (VTDataList* entry = chain; entry != nullptr; entry = entry->m_pNext) {
        const char* name = GetInstrumentName(entry, nullptr);
        if (!run.empty() && strcasecmp(name, runName) != 0) {
            AddInstrument(run);
            run.clear();
        }
        if (run.empty())
            std::snprintf(runName, sizeof runName, "%s", name);
        run.push_back(entry);
    }
    // The last run has no differing entry after it to close it.
    if (!run.empty())
        AddInstrument(run);
}

// The run must not be empty. It is walked twice: whether a category gets a folder depends on its
// total, which has to be known before the first leaf is placed.
void VTGroupTreeCtl::AddInstrument(const std::vector<VTDataList*>& run)
{
    const DataFile* first = run.front()->m_pDataFile;
    const int icon = SetIconNumber(first);
    rootItem = InsertItem(GetUnitMake(first), 31 + icon, 79 + icon, nullptr, nullptr);
    int counts[kCategoryCount] = {};
    for (VTDataList* entry : run)
        ++counts[SetTreeCategory(SetTypeCode(entry->m_pDataFile))];
    HTREEITEM folders[kCategoryCount] = {};
    for (VTDataList* entry : run) {
        const int code = SetTypeCode(entry->m_pDataFile);
        const int category = SetTreeCategory(code);
        // Three patches hang directly under the instrument; with four, the first one met creates
        // the folder and all four go into it. Category 0 uses pictures 127 and 128, category 14
        // uses 155 and 156.
        if (counts[category] > kFolderThreshold && folders[category] == nullptr)
            folders[category] = InsertItem(kCategoryLabels[category], 127 + 2 * category,
                                           128 + 2 * category, rootItem, nullptr);
        char name[27];
        AddLeaf(entry, SetDataName(entry->m_pDataFile, name), code,
                folders[category] != nullptr ? folders[category] : rootItem);
    }
    // Expanded last, when the node has children to show.
    Expand(rootItem, TVE_EXPAND);
}
