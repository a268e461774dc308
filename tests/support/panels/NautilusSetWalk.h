// The shipped Nautilus set walked in the running program as a user walks it: File > Open of
// the module's "Nautilus.kls", then a double click on a component's row to show its editor.
#pragma once

#include <string>

#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTControlArray.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Wnd.h"
#include "sets/TVTGrpWindow.h"
#include "shell/MainFrame.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace tvtest {

constexpr WORD kNautilusGlobal = 9884;
constexpr int kNautilusHubControl = 11;

struct SetPanelAnswer {
    std::string path;
    int asked = 0;
};

// File > Open... with the file panel answered by the set's path; the set window once the main
// window names the set, else null.
inline TVTGrp* OpenSetWithFileOpen(CMainFrame& frame, const std::string& path, int* panels = nullptr)
{
    SetPanelAnswer answer{path};
    HsSetFilePanelHook(
        [](const HsFilePanel&, void* context) -> const char* {
            auto* a = static_cast<SetPanelAnswer*>(context);
            ++a->asked;
            return a->path.c_str();
        },
        &answer);
    frame.SendMessage(WM_COMMAND, 57601, 0);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const bool named = Pump([&] { return std::string(frame.m_client.m_setName) == name; }, 30000);
    HsSetFilePanelHook(nullptr, nullptr);
    if (panels != nullptr)
        *panels = answer.asked;
    return named ? SetWindowOf(frame) : nullptr;
}

// The editor of the component, shown by a double click on its row; null when none shows.
inline TVTEdit* ShowEditorOf(TVTGrp* set, WORD id)
{
    VTDataList* entry = EntryOf(set, id);
    VTGroupCustomCtl* rows = Components(set);
    CPoint row;
    if (entry == nullptr || !RowMiddle(rows, id, row))
        return nullptr;
    DoubleClick(*rows, row);
    Pump([&] { return entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->IsWindowVisible() != FALSE; }, 10000);
    auto* editor = dynamic_cast<TVTEdit*>(entry->m_pEditorWnd);
    return editor != nullptr && editor->IsWindowVisible() != FALSE ? editor : nullptr;
}

inline VTControl* ControlOf(TVTEdit* editor, int id)
{
    return editor != nullptr && editor->m_pControls != nullptr ? editor->m_pControls->GetControlByID(id) : nullptr;
}

// The global editor's hub control, and the library object it hosts; null when not loaded.
inline VTCustomControl* HubOf(TVTEdit* editor)
{
    return dynamic_cast<VTCustomControl*>(ControlOf(editor, kNautilusHubControl));
}

}  // namespace tvtest
