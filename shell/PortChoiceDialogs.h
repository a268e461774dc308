// The main frame's dialogs over the open MIDI OUT ports: which ports to stop while several are
// sending (dialog 137), and which port a MIDIX or standard MIDI file goes through (dialog 139).
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTBasics;

class VTCancelTransmit : public CDialog {
public:
    static constexpr UINT kTemplate = 137;
    static constexpr int kPorts = 1004;

    explicit VTCancelTransmit(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    CListBox m_list;
    // After OK: one byte per listed port, in port order, 1 for a port to stop.
    CByteArray m_selected;

private:
    void EnableOk();
};

class VTMidiXTransferDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 139;
    static constexpr int kPorts = 1005;

    explicit VTMidiXTransferDlg(VTBasics* basics, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CComboBox m_ports;

private:
    VTBasics* m_basics;
};

// Run modally with the program's dialog resources; the result (1 OK, 2 Cancel). On OK, selected
// holds the cancel dialog's choice, and the MIDIX dialog has stored its port in MainMidiXPort.
int RunCancelTransmitDialog(CWnd* parent, CByteArray& selected);
int RunMidiXTransferDialog(CWnd* parent, VTBasics* basics);
