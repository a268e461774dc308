// The least component control: a header per instrument and a row per component; a click
// selects (32970 to the parent), a double click opens (32971).
#include "sets/GrpListStandIn.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"

namespace {

// Paint and RowAt both build on this height. Drawing a row at another height would make clicks
// land on the wrong component.
constexpr int kRowHeight = 20;
// A COLORREF holds blue, green and red from the high byte down, so 0x504844 is red 0x44, green
// 0x48 and blue 0x50.
constexpr COLORREF kBackground = 0x504844;
constexpr COLORREF kText = 0xD8D8D8;
constexpr COLORREF kHeader = 0xF0F0F0;
constexpr COLORREF kSelected = 0x806040;

CString InstrumentName(const DataFile* file)
{
    // The name from the extra record wins if it is not blank. Its field may lack a terminating
    // zero, so the length is capped at the field size.
    const DFXtra* xtra = GetXtra(file);
    if (xtra != nullptr && xtra->m_instrumentName[0] != '\0')
        return CString(std::string(xtra->m_instrumentName, strnlen(xtra->m_instrumentName, sizeof xtra->m_instrumentName)).c_str());
    return CString(GetUnitMake(file));
}

}  // namespace

VTGroupCustomCtl::~VTGroupCustomCtl() { ClearList(); }

BOOL VTGroupCustomCtl::Create(CWnd* parent)
{
    // The rectangle takes right and bottom edges, so width and height are added to the position.
    return CWnd::Create(nullptr, "", attr.m_style | WS_VISIBLE,
                        CRect(attr.m_x, attr.m_y, attr.m_x + attr.m_width, attr.m_y + attr.m_height), parent, 1);
}

// Appends the item and files its index under the instrument of the same name, creating that
// instrument if needed. Items of A, B, A get indexes 0, 1, 2, with A holding 0 and 2. The text and
// number arguments are ignored.
int VTGroupCustomCtl::AddString(VTDataList* item, const char*, int)
{
    entries.push_back(item);
    const int index = GetCount() - 1;
    const CString name = InstrumentName(item != nullptr ? item->m_pDataFile : nullptr);
    Instrument* owner = nullptr;
    for (Instrument* instrument : instruments)
        if (instrument->name == name)
            owner = instrument;
    if (owner == nullptr) {
        owner = new Instrument;
        owner->name = name;
        instruments.push_back(owner);
    }
    owner->entries.push_back(index);
    // The first item makes its instrument current, but currentSel stays -1, so no row is
    // highlighted yet.
    if (current < 0)
        current = 0;
    Invalidate();
    return index;
}

VTDataList* VTGroupCustomCtl::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? entries[static_cast<size_t>(index)] : nullptr;
}

// Takes an entry index, not a screen row, and makes the owning instrument current as well. An
// index out of range returns -1 and leaves the selection alone. The parent is not told: callers
// that need that send the message themselves.
int VTGroupCustomCtl::SetCurSel(int index)
{
    if (instruments.empty() || index < 0 || index >= GetCount())
        return -1;
    currentSel = index;
    for (size_t i = 0; i < instruments.size(); ++i)
        for (int entry : instruments[i]->entries)
            if (entry == index)
                current = static_cast<int>(i);
    Invalidate();
    return index;
}

int VTGroupCustomCtl::GetIndexOfItemData(VTDataList* item) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (entries[static_cast<size_t>(i)] == item)
            return i;
    return -1;
}

void VTGroupCustomCtl::AddAllDataFiles(VTDataList* chain)
{
    // Appends to what is already listed, so a caller that wants to replace the contents must call
    // ClearList first.
    for (VTDataList* entry = chain; entry != nullptr; entry = entry->m_pNext)
        AddString(entry, nullptr, 0);
}

void VTGroupCustomCtl::ClearList()
{
    // The Instrument objects are created by AddString and deleted here. The data list entries are
    // merely forgotten, not freed.
    for (Instrument* instrument : instruments)
        delete instrument;
    instruments.clear();
    entries.clear();
    current = -1;
    currentSel = -1;
    // The list can be cleared without a window, for example in the destructor, so the redraw
    // depends on the handle.
    if (m_hWnd != nullptr)
        Invalidate();
}

Instrument* VTGroupCustomCtl::GetCurrentInstrument()
{
    // Repairs current before using it: an empty list gives -1 and a null result, and a negative
    // index with instruments present falls back to the first.
    if (instruments.empty())
        current = -1;
    else if (current < 0)
        current = 0;
    return current >= 0 && current < static_cast<int>(instruments.size()) ? instruments[static_cast<size_t>(current)] : nullptr;
}

void VTGroupCustomCtl::GetInstrumentList(CStringArray& names) const
{
    for (const Instrument* instrument : instruments)
        names.Add(instrument->name);
}

void VTGroupCustomCtl::SetAutoLayoutForCurrentInstrument(int on)
{
    if (Instrument* instrument = GetCurrentInstrument())
        instrument->autoLayout = on;
}

void VTGroupCustomCtl::SetShowHide(int show)
{
    if (Instrument* instrument = GetCurrentInstrument())
        instrument->shown = show;
    if (m_hWnd != nullptr)
        ShowWindow(show != 0 ? SW_SHOW : SW_HIDE);
    // The parent is redrawn as well, because hiding the control uncovers part of it.
    if (CWnd* parent = GetParent())
        parent->Invalidate();
}

bool VTGroupCustomCtl::SelectDataFileType(int id)
{
    for (int i = 0; i < GetCount(); ++i) {
        const Synth* synth = GetSynth(entries[static_cast<size_t>(i)]->m_pDataFile);
        // The id is cut to 16 bits before the comparison, so 65537 would match 1. The first match
        // is selected and reported to the parent as if it had been clicked.
        if (synth != nullptr && synth->m_instrumentId == static_cast<WORD>(id)) {
            SetCurSel(i);
            if (CWnd* parent = GetParent())
                parent->SendMessage(32970, 0, 0);
            return true;
        }
    }
    return false;
}

int VTGroupCustomCtl::GetComponentUnderMouse()
{
    POINT point{};
    GetCursorPos(&point);
    // GetCursorPos gives screen coordinates, while RowAt needs them relative to this window.
    ScreenToClient(&point);
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point))
        return -1;
    return RowAt(point.y);
}

// Rows: each instrument's header, then its components.
int VTGroupCustomCtl::RowAt(int y) const
{
    // Take A with two components and B with one. At y 85 the row is 4: A's header leaves 3, its
    // two components leave 1, B's header leaves 0, and B's first component is returned.
    int row = y / kRowHeight;
    for (const Instrument* instrument : instruments) {
        // Row 0 at this point is the instrument's header, which cannot be selected.
        if (row == 0)
            return -1;
        --row;
        if (row < static_cast<int>(instrument->entries.size()))
            return instrument->entries[static_cast<size_t>(row)];
        row -= static_cast<int>(instrument->entries.size());
    }
    return -1;
}

// Walks instruments and entries in the same order as RowAt, one row per header and component, so
// what is drawn matches what a click finds.
void VTGroupCustomCtl::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CBrush background(kBackground);
    dc.FillRect(&client, &background);
    dc.SetBkMode(1);
    CFont font;
    font.CreateFont(13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    CFont* previous = dc.SelectObject(&font);
    int y = 0;
    for (const Instrument* instrument : instruments) {
        dc.SetTextColor(kHeader);
        dc.TextOut(6, y + 3, instrument->name);
        y += kRowHeight;
        for (int index : instrument->entries) {
            const Synth* synth = GetSynth(entries[static_cast<size_t>(index)]->m_pDataFile);
            // The highlight is filled before the text is drawn, otherwise it would cover the name.
            if (index == currentSel) {
                CBrush selected(kSelected);
                CRect row(0, y, client.right, y + kRowHeight);
                dc.FillRect(&row, &selected);
            }
            char text[64];
            // Prints at most 26 characters. A component without a synth record shows a blank row
            // that still takes its height, which keeps later rows in step with RowAt.
            std::snprintf(text, sizeof text, "%.26s", synth != nullptr ? synth->m_model : "");
            dc.SetTextColor(kText);
            dc.TextOut(16, y + 3, text);
            y += kRowHeight;
        }
    }
    // The old font goes back before the local one is destroyed, since a font should not be deleted
    // while selected.
    dc.SelectObject(previous);
}

int VTGroupCustomCtl::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int y = static_cast<short>((lParam >> 16) & 0xFFFF);
    switch (message) {
    case WM_PAINT:
        Paint();
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (const int row = RowAt(y); row >= 0) {
            // The selection is set before the parent is told, so its handler already sees the new
            // item. Clicks on headers or below the list send nothing but still count as handled.
            SetCurSel(row);
            if (CWnd* parent = GetParent())
                parent->SendMessage(message == WM_LBUTTONDOWN ? 32970 : 32971, 0, 0);
        }
        return 1;
    default:
        return CWnd::MessageMap(message, wParam, lParam);
    }
}
