// The port selection dialogs: which MIDI IN (dialog 36) or MIDI OUT (dialog 37) devices the
// program opens, every one or those chosen by name, and for the input side the SysEx buffer
// values. OK reopens the ports at once and writes the port profile.
#pragma once

#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "midi/PortMap.h"

// Asked of the dialog's parent: an answer of 1 shows the help button.
constexpr UINT WM_VT_PORTHELP = 33083;

class VTMidiPortsDlg : public CDialog {
public:
    static constexpr UINT kInTemplate = 36;
    static constexpr UINT kOutTemplate = 37;
    static constexpr int kListLabel = 100;
    static constexpr int kList = 101;
    static constexpr int kBufferCount = 102;
    static constexpr int kBufferSize = 103;
    static constexpr int kOpenAll = 3025;
    static constexpr int kHelp = 998;

    VTMidiPortsDlg(bool input, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The choice the dialog shows now.
    PortMap Choice();

    CListBox m_list;

private:
    void ShowOpenAll(bool on);

    bool m_input;
    bool m_openAllHidden = false;
    bool m_noDevices = false;  // the list is empty: its label says so
};

// Run the dialogs modally; the dialog's result (1 OK, 2 Cancel).
int MidiInPorts(CWnd* parent);
int MidiOutPorts(CWnd* parent);
