// The shipped Nautilus set in the running program with the device emulated over JACK: the
// global editor shown while the set's start with the device settles, and the program editor
// brought forward as the device's program mode brings it.
#pragma once

#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "midi/JackSession.h"
#include "midi/NautilusDevice.h"
#include "tests/support/panels/NautilusSetWalk.h"

namespace tvtest {

constexpr WORD kNautilusProgramEditor = 9902;

// The global editor, shown once the set's first exchanges with the device are over.
inline TVTEdit* ShowGlobalSettled(JackSession& session, TVTGrp* set)
{
    TVTEdit* global = ShowEditorOf(set, kNautilusGlobal);
    Pump([] { return false; }, 1500);
    session.Emulator().WaitIdle(5000);
    return global;
}

// The device goes into its program mode, which shows the program editor; with `byRow`, a row
// double-clicked shows it when the mode did not. Its window; null when none shows.
inline TVTEdit* ProgramEditorByDeviceMode(JackSession& session, const NautilusDevice& device, TVTGrp* set,
                                          TVTEdit* global, VTDataList* program, bool byRow = true)
{
    session.Emulator().Send(device.ModeChange(2));
    VTControl* mode = ControlOf(global, 12);
    Pump([&] { return mode != nullptr && mode->GetData() == 2; }, 10000);
    Pump([] { return false; }, 500);
    auto shown = [&] { return program->m_pEditorWnd != nullptr && program->m_pEditorWnd->IsWindowVisible() != FALSE; };
    if (!Pump(shown, 10000) && byRow)
        ShowEditorOf(set, kNautilusProgramEditor);
    return shown() ? dynamic_cast<TVTEdit*>(program->m_pEditorWnd) : nullptr;
}

}  // namespace tvtest
