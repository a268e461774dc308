// The demo set's components in the set window of the running program: their entries, the
// component control and where a component's row lies in it.
#pragma once

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Wnd.h"
#include "sets/SetInstrument.h"
#include "sets/VTGroupCustomCtl.h"
#include "shell/ShellMessages.h"

namespace tvtest {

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

}  // namespace tvtest
