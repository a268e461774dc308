// VTMacroOnCommand: the commands a macro bound with "MacroOnCommand", and the message each sends
// around its command; and MacroSelectorDlg, the macro editor's command picker.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class CWnd;

// The message a binding sends to the window: wParam and lParam are its two values.
constexpr UINT kMsgMacroCommand = 33123;
constexpr int kPhaseBefore = 0;
constexpr int kPhaseAfter = 1;

class VTMacroOnCommand {
public:
    // record: the five values of "MacroOnCommand" (target, command, first value, second value,
    // phase); the target has already chosen this table.
    void Add(const int* record);
    // Sends kMsgMacroCommand to window for every binding of command and phase, in the order
    // they were added. Returns the number sent.
    int OnCommand(int command, CWnd* window, int phase);
    int GetCount() const { return m_commands.GetSize(); }

private:
    CDWordArray m_commands;
    CDWordArray m_firsts;
    CDWordArray m_seconds;
    CDWordArray m_phases;
};

// Runs a dialog resource modally over a parent and returns its ending code. The platform's
// dialog code supplies it; until one is set the picker ends at once with Cancel.
class MacroDialogRunner {
public:
    virtual ~MacroDialogRunner() = default;
    virtual int RunModal(int resource, CWnd* parent) = 0;
};
// Not owned; null removes it.
void SetMacroDialogRunner(MacroDialogRunner* runner);

constexpr int kMacroSelectorResource = 21002;
constexpr int kDialogCancel = 2;

// The command picker: only what its resource holds, with the platform's default handlers.
class MacroSelectorDlg {
public:
    explicit MacroSelectorDlg(CWnd* parent) : m_parent(parent) {}
    int DoModal();

private:
    CWnd* m_parent;
};
