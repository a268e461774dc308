// The demo set's components in the set window of the running program: their entries, the
// component control, where a component's row lies in it, the clicks that open them (the bank's
// window as a whole), and an empty place of an editor's panel.
#pragma once

#include <cstring>

#include "bank/TVTBankWindow.h"
#include "bank/VTBankGrid.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "hostshim/Wnd.h"
#include "sets/SetInstrument.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/platform/gui/helpers/GdkInput.h"

namespace tvtest {

// The driver ids of the demo instrument's program and bank.
constexpr WORD kDemoProgram = 7001;
constexpr WORD kDemoBank = 7002;

// The set window of the main window; null without one.
inline TVTGrp* SetWindowOf(CMainFrame& frame) { return dynamic_cast<TVTGrp*>(frame.m_client.SetWindow()); }

// The set's entry of the driver id, and its row in the component list.
inline VTDataList* EntryOf(CWnd* set, WORD id, int* row = nullptr)
{
    int n = 0;
    auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST)) : nullptr;
    for (; list != nullptr; list = list->m_pNext, ++n)
        if (const Synth* synth = GetSynth(list->m_pDataFile); synth && synth->m_instrumentId == id) {
            if (row != nullptr)
                *row = n;
            return list;
        }
    return nullptr;
}

// The component control of the set window.
inline VTGroupCustomCtl* Components(CWnd* set)
{
    return set != nullptr ? dynamic_cast<VTGroupCustomCtl*>(set->ChildWindowFromPoint(CPoint(90, 150)))
                          : nullptr;
}

// The middle of the row of the component of that driver id; false without one.
inline bool RowMiddle(VTGroupCustomCtl* control, WORD id, CPoint& middle)
{
    if (control == nullptr)
        return false;
    for (Instrument* instrument : control->instruments)
        for (VTComponent* row : instrument->components)
            if (const Synth* synth = GetSynth(row->GetDataFile()); synth && synth->m_instrumentId == id) {
                middle = CPoint(row->x + row->width / 2, row->y + row->height / 2);
                return true;
            }
    return false;
}

// A press, a release and the double click at a point of a window, as a double click comes.
inline void DoubleClick(CWnd& window, CPoint at)
{
    const LPARAM where = static_cast<LPARAM>(at.y) << 16 | at.x;
    window.SendMessage(WM_LBUTTONDOWN, 0, where);
    window.SendMessage(WM_LBUTTONUP, 0, where);
    window.SendMessage(WM_LBUTTONDBLCLK, 0, where);
}

// The bank of the entry holds data, as after Initialize, so no question comes before it opens.
inline void MarkBankDefined(VTDataList* bank)
{
    if (DFXtra* xtra = GetXtra(bank->m_pDataFile))
        xtra->m_notDefined = 0;
    if (bank->m_pDataFile->m_pBdef != nullptr)
        std::memset(bank->m_pDataFile->m_pBdef, 0, bank->m_pDataFile->m_bdefLen);
}

// The demo bank's window, shown as after Initialize and a double click on the bank's row;
// null when it does not show.
inline TVTBankWindow* OpenDemoBank(TVTGrp* set)
{
    VTDataList* bank = set != nullptr ? EntryOf(set, kDemoBank) : nullptr;
    CPoint row;
    if (bank == nullptr || !RowMiddle(set->ownedCtl, kDemoBank, row))
        return nullptr;
    MarkBankDefined(bank);
    DoubleClick(*set->ownedCtl, row);
    Wait([&] { return bank->m_pEditorWnd != nullptr && bank->m_pEditorWnd->IsWindowVisible(); });
    return bank->m_pEditorWnd != nullptr && bank->m_pEditorWnd->IsWindowVisible()
               ? dynamic_cast<TVTBankWindow*>(bank->m_pEditorWnd)
               : nullptr;
}

// The bank window's grid point of patch p (not its page header); false when none shows it.
inline bool PatchPoint(VTBankGrid& grid, int p, CPoint& point)
{
    CRect area;
    grid.GetClientRect(&area);
    for (int y = 2; y < area.Height(); y += 3)
        for (int x = 2; x < area.Width(); x += 6) {
            bool header = false;
            if (grid.GetPatch(CPoint(x, y), &header) == p && !header) {
                point = CPoint(x + 20, y + 4);
                return true;
            }
        }
    return false;
}

// A point of the editor's panel over no control, or (-1, -1).
inline CPoint EmptyPanelPoint(TVTEdit& editor)
{
    CRect client;
    editor.GetClientRect(&client);
    for (int y = client.bottom - 12; y > 12; y -= 8)
        for (int x = client.right - 12; x > 12; x -= 8)
            if (editor.IsInVTGadgetWindow(CPoint(x, y), true) == nullptr)
                return CPoint(x, y);
    return CPoint(-1, -1);
}

}  // namespace tvtest
