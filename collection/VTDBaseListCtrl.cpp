// VTDBaseListCtrl: rows, selection, cell texts and the notices to the collection window.
#include "collection/VTDBaseListCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "collection/DBaseCells.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Messages.h"

namespace {

// Each row carries its entry pointer as item data, and the rest builds on that: Entry and RowOf
// read it back, and cell texts are made from it when the list asks. SetProgramType5 settles the
// compact mode that those texts depend on, so it belongs before the first rows; rows inserted
// earlier keep the text chosen without it. Drags, item changes, double clicks and focus changes go
// up to the parent window as messages.
constexpr COLORREF kDBaseLightBack = 0xFFFFFF;
constexpr COLORREF kDBaseHostBack = 0x505050;
constexpr COLORREF kDBaseDarkBack = 0x404040;

}  // namespace

VTDBaseListCtrl::VTDBaseListCtrl(VTBasics* basics, short* columnWidths)
    : m_columnWidths(columnWidths), m_basics(basics)
{
    m_attr.m_style = 0;
}

void VTDBaseListCtrl::SetProgramType5()
{
    const int type = m_basics != nullptr ? m_basics->MainProgramType(-1) : 0;
    bool pluginClient = false;
    if (type == 4 && m_basics != nullptr && m_basics->m_ownerWnd != nullptr) {
        CRuntimeClass* runtime = m_basics->m_ownerWnd->GetRuntimeClass();
        // The runtime class and its name are both tested first, because strcmp must not be given
        // null.
        pluginClient = runtime != nullptr && runtime->m_lpszClassName != nullptr &&
                       std::strcmp(runtime->m_lpszClassName, "TonevaultPluginClient") == 0;
    }
    m_compact = type == 5 || pluginClient;
    m_lightColours = type == 5;
}

bool VTDBaseListCtrl::Create(CWnd* parent)
{
    // Width and height can serve as right and bottom only because the rectangle starts at 0,0.
    const RECT rect{0, 0, m_attr.m_width, m_attr.m_height};
    if (!CListCtrl::Create(m_attr.m_style, rect, parent, m_attr.m_value3))
        return false;
    const int type = m_basics != nullptr ? m_basics->MainProgramType(-1) : 0;
    const int environment = m_basics != nullptr ? m_basics->MainEnvironment(-1) : 0;
    // Program type 5 wins over the environment: it gets the white background even when the
    // environment is not 0.
    m_bkColor = type == 5 ? kDBaseLightBack : environment != 0 ? kDBaseHostBack : kDBaseDarkBack;
    return true;
}

// A data file shows its patch name, except that a bank outside compact mode shows the caller's
// name, as does an entry without a data file. A null name then becomes empty text.
int VTDBaseListCtrl::InsertString(VTDataList* entry, int row, const char* name, int icon,
                                  const std::string* patchName)
{
    if (entry == nullptr && name == nullptr)
        return -1;
    const DataFile* file = entry != nullptr ? entry->m_pDataFile : nullptr;
    const bool named = file != nullptr && (m_compact || !IsBankFile(file));
    // The built name is kept in a local because text points into it until InsertItem returns; it
    // stays empty when the caller supplied patchName.
    const std::string built = named && patchName == nullptr ? DBaseBuildName(file) : std::string();
    const char* text = named ? (patchName != nullptr ? patchName : &built)->c_str() : name != nullptr ? name : "";
    // The row is clamped to 0..count: with 3 rows, 10 appends at 3 and -1 inserts at 0.
    return InsertItem(LVIF_PARAM | LVIF_TEXT | LVIF_IMAGE, std::clamp(row, 0, GetItemCount()), text, 0, 0, icon,
                      reinterpret_cast<LPARAM>(entry));
}

int VTDBaseListCtrl::AddString(VTDataList* entry, const char* name, int icon, const std::string* patchName)
{
    return InsertString(entry, GetItemCount(), name, icon, patchName);
}

void VTDBaseListCtrl::UpdateText(int row, const char* text)
{
    SetItemText(row, 0, text);
    RedrawItems(row, row);
}

VTDataList* VTDBaseListCtrl::Entry(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<VTDataList*>(GetItemData(row));
}

int VTDBaseListCtrl::RowOf(const VTDataList* entry) const
{
    // This walks the rows one by one, so its cost grows with the list. A null entry matches the
    // first row that was added with a name only.
    for (int row = 0, count = GetItemCount(); row < count; ++row)
        if (reinterpret_cast<const VTDataList*>(GetItemData(row)) == entry)
            return row;
    return -1;
}

int VTDBaseListCtrl::GetSel(int row) const
{
    return (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0 ? 1 : 0;
}

int VTDBaseListCtrl::SetSel(int row, bool on)
{
    if (row != -1)
        return SetItemState(row, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
    SetItemState(-1, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
    return 1;
}

int VTDBaseListCtrl::GetSelIndexes(int* out, int max) const
{
    int n = 0;
    int position = GetFirstSelectedItemPosition();
    while (position != 0 && n < max) {
        const int row = GetNextSelectedItem(position);
        if (row < 0)
            break;
        out[n++] = row;
    }
    // The limit applies before the sort: with more than max rows selected, the ones kept are the
    // first the list hands out, then put in ascending order.
    std::sort(out, out + n);
    return n;
}

// Both ends are included, and nothing happens when first is above last. Neither end may be -1,
// which SetSel takes as every row.
void VTDBaseListCtrl::SetSelItemRange(bool on, int first, int last)
{
    for (int row = first; row <= last; ++row)
        SetSel(row, on);
}

void VTDBaseListCtrl::SortCol(int) { Notify(kDBaseMsgSortCol); }

void VTDBaseListCtrl::Notify(UINT message)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, 0, 0);
}

LRESULT VTDBaseListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The text is filled in before the base class sees the message, which MessageMap then answers
    // with 1. A text longer than the query's buffer is cut and still terminated.
    if (message == WM_GETCELLTEXT && lParam != 0) {
        auto* query = reinterpret_cast<HsCellTextQuery*>(lParam);
        const DBaseCellMode mode{m_compact, m_basics != nullptr && m_basics->MainEnvironment(-1) != 0};
        const std::string text =
            DBaseCellText(reinterpret_cast<VTDataList*>(query->data), query->column, mode);
        std::snprintf(query->text, sizeof query->text, "%s", text.c_str());
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}

int VTDBaseListCtrl::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETCELLTEXT: return 1;
    case WM_SIZE:
    case WM_MOVE: m_attr.Refresh(this); return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The parent is told, but the message also goes on to the base class, so the list's own
        // focus handling still runs.
        if (CWnd* parent = GetParent())
            parent->SendMessage(kDBaseMsgFocus, message == WM_SETFOCUS ? 1 : 0, 0);
        break;
    case WM_NOTIFY:
        switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
        case LVN_BEGINDRAG: Notify(kDBaseMsgDragBegin); return 0;
        case LVN_ITEMCHANGED: Notify(kDBaseMsgClick); return 0;
        case LVN_DBLCLK: Notify(kDBaseMsgDoubleClick); return 0;
        default: break;
        }
        break;
    default: break;
    }
    return CListCtrl::MessageMap(message, wParam, lParam);
}
