// The cancel-transmission and MIDIX port dialogs.
#include "shell/PortChoiceDialogs.h"

#include "core/VTBasics.h"
#include "hostshim/MsgBox.h"
#include "midi/OtAMidi.h"
#include "core/SharedDialogs.h"

namespace {

// The open OUT ports' names, in port order, for each of which add is called.
template <typename Add>
void ForEachOutPortName(Add add)
{
    // The port count is read once, and ports are visited from 0 upwards, so a caller that adds one
    // row per call gets row numbers equal to port numbers. With no port open, add is never called.
    const int count = OUTNUMPORTS(nullptr);
    for (int port = 0; port < count; ++port) {
        // Zeroed for each port, so a name call that writes nothing yields an empty row and not the
        // previous port's name.
        char name[MAXPNAMELEN] = {};
        OUTGETPORTNAME(port, name);
        add(name);
    }
}

}  // namespace

// ---- which ports to stop ---------------------------------------------------------------------

VTCancelTransmit::VTCancelTransmit(CWnd* parent) : CDialog(kTemplate, parent) {}

void VTCancelTransmit::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The list is attached only in the pass that fills the dialog; OnOK reads the rows itself, so
    // the saving pass has nothing to do here.
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kPorts, m_list);
}

void VTCancelTransmit::EnableOk()
{
    // Refreshed after filling and after each selection change. With no open port the count is 0
    // and OK stays disabled.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_list.GetSelCount() > 0);
}

BOOL VTCancelTransmit::OnInitDialog()
{
    // The base call comes first because it runs the data exchange that attaches m_list.
    const BOOL result = CDialog::OnInitDialog();
    m_list.SetMultiSelect(true);
    m_list.ResetContent();
    // Every port starts selected, so pressing OK at once stops them all. SetSel takes the index
    // AddString returned.
    ForEachOutPortName([&](const char* name) { m_list.SetSel(m_list.AddString(name), true); });
    EnableOk();
    return result;
}

void VTCancelTransmit::OnOK()
{
    // Cleared so that the bytes match the rows exactly. Of three ports with the first and last
    // selected, the result is 1, 0, 1.
    m_selected.clear();
    for (int row = 0; row < m_list.GetCount(); ++row)
        m_selected.push_back(m_list.GetSel(row) > 0 ? 1 : 0);
    EndDialog(IDOK);
}

int VTCancelTransmit::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kPorts) {
        // WM_COMMAND carries the control id in the low word and the notification code in the high
        // word.
        const UINT code = static_cast<UINT>(wParam >> 16);
        if (code == LBN_SELCHANGE) {
            EnableOk();
            return 1;
        }
        if (code == LBN_DBLCLK) {
            OnOK();
            return 1;
        }
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

int RunCancelTransmitDialog(CWnd* parent, CByteArray& selected)
{
    // Declared before the dialog so that it is destroyed after it.
    DialogResourceScope resources;
    VTCancelTransmit dialog(parent);
    const int result = static_cast<int>(dialog.DoModal());
    // Copied after Cancel too. Only OnOK fills m_selected, so the caller's array is then empty and
    // the result must be checked first.
    selected = dialog.m_selected;
    return result;
}

// ---- the MIDIX port --------------------------------------------------------------------------

VTMidiXTransferDlg::VTMidiXTransferDlg(VTBasics* basics, CWnd* parent)
    : CDialog(kTemplate, parent), m_basics(basics)
{
}

void VTMidiXTransferDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kPorts, m_ports);
}

BOOL VTMidiXTransferDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_ports.ResetContent();
    ForEachOutPortName([&](const char* name) { m_ports.AddString(name); });
    // Passing -1 asks for the stored port, while OnOK passes a row number to store it. Without a
    // services object the first port is preselected.
    const int stored = m_basics != nullptr ? m_basics->MainMidiXPort(-1) : 0;
    // A stored port that is no longer open falls back to the first, so OK always names one.
    m_ports.SetCurSel(stored >= 0 && stored < m_ports.GetCount() ? stored : 0);
    return result;
}

void VTMidiXTransferDlg::OnOK()
{
    // GetCurSel gives -1 when no port is listed; the check below keeps that from reaching
    // MainMidiXPort, where -1 is a query.
    const int chosen = m_ports.GetCurSel();
    if (m_basics != nullptr && chosen >= 0)
        m_basics->MainMidiXPort(chosen);
    EndDialog(IDOK);
}

int RunMidiXTransferDialog(CWnd* parent, VTBasics* basics)
{
    DialogResourceScope resources;
    VTMidiXTransferDlg dialog(basics, parent);
    return static_cast<int>(dialog.DoModal());
}
