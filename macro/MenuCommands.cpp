// Command bindings made by macros, and the command picker's modal run.
#include "macro/MenuCommands.h"

#include "hostshim/Wnd.h"

namespace {

MacroDialogRunner* g_dialogRunner = nullptr;  // the platform's dialog runner, not owned

}  // namespace

void VTMacroOnCommand::Add(const int* record)
{
    if (record == nullptr)
        return;
    m_commands.Add(static_cast<DWORD>(record[1]));
    m_firsts.Add(static_cast<DWORD>(record[2]));
    m_seconds.Add(static_cast<DWORD>(record[3]));
    m_phases.Add(static_cast<DWORD>(record[4]));
}

int VTMacroOnCommand::OnCommand(int command, CWnd* window, int phase)
{
    int sent = 0;
    // By index: a handler may add bindings while we send, which can move the arrays.
    for (int i = 0; i < m_commands.GetSize(); ++i) {
        if (m_commands[i] != static_cast<DWORD>(command) || m_phases[i] != static_cast<DWORD>(phase))
            continue;
        if (window != nullptr)
            window->SendMessage(kMsgMacroCommand, m_firsts[i], m_seconds[i]);
        ++sent;
    }
    return sent;
}

void SetMacroDialogRunner(MacroDialogRunner* runner) { g_dialogRunner = runner; }

int MacroSelectorDlg::DoModal()
{
    if (g_dialogRunner == nullptr)
        return kDialogCancel;
    return g_dialogRunner->RunModal(kMacroSelectorResource, m_parent);
}
