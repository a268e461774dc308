// The MIDI IN and MIDI OUT port dialogs.
#include "midi/PortDialogs.h"

#include <string>
#include <vector>

#include "hostshim/App.h"
#include "midi/PortProfile.h"

namespace {

// Runs one modal dialog class for both directions, with the input flag picking the template, the
// port map, the help page and the extra buffer fields. Opening it fills the list with the present
// devices and selects those the map names. The dialog only reads the maps: on OK it stores the
// buffer values, builds a fresh PortMap from the controls and passes it to ApplyPortChoice, which
// closes and reopens the ports.
constexpr DWORD kInHelpContext = 405;
constexpr DWORD kOutHelpContext = 406;
// Asked of a combo box that reports a choice: its selected index.
constexpr UINT kMsgComboSelection = 112;

int RunDialog(bool input, CWnd* parent)
{
    VTMidiPortsDlg dialog(input, parent);
    return static_cast<int>(dialog.DoModal());
}

}  // namespace

VTMidiPortsDlg::VTMidiPortsDlg(bool input, CWnd* parent)
    : CDialog(input ? kInTemplate : kOutTemplate, parent), m_input(input)
{
}

void VTMidiPortsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Binds m_list on the load pass only. In MFC the base OnInitDialog runs that pass, so the list
    // can be used as soon as that call returns.
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kList, m_list);
}

void VTMidiPortsDlg::ShowOpenAll(bool on)
{
    CheckDlgButton(kOpenAll, on ? 1 : 0);
    GetDlgItem(kList)->EnableWindow(!on);
    // The hint that nothing was found stays readable.
    GetDlgItem(kListLabel)->EnableWindow(!on || m_noDevices);
}

BOOL VTMidiPortsDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    const PortMap& map = m_input ? PortInMap : PortOutMap;
    m_list.SetMultiSelect(true);
    m_list.ResetContent();
    const std::vector<std::string> names = MidiDeviceNames(m_input);
    for (const std::string& name : names) {
        const int row = m_list.AddString(name.c_str());
        // With OpenAll on, GetPort answers 1 for any name, so without the first test every row
        // would be selected.
        if (!map.m_openAll && map.GetPort(name.c_str()) != 0)
            m_list.SetSel(row, true);
    }
    // Must be set before ShowOpenAll runs, which reads it to decide whether the label stays
    // enabled.
    m_noDevices = names.empty();
    if (m_noDevices)
        SetDlgItemText(kListLabel, m_input ? "No MIDI IN device was found. Is one connected?"
                                           : "No MIDI OUT device was found. Is one connected?");
    ShowOpenAll(map.m_openAll);
    m_openAllHidden = m_input ? PortInHideOpenAll() : PortOutHideOpenAll();
    if (m_openAllHidden)
        GetDlgItem(kOpenAll)->ShowWindow(SW_HIDE);
    if (m_input) {
        SetDlgItemInt(kBufferCount, static_cast<UINT>(PortInBufferCount()));
        SetDlgItemInt(kBufferSize, static_cast<UINT>(PortInBufferSize()));
    }
    const bool help = m_pParentWnd != nullptr && m_pParentWnd->SendMessage(WM_VT_PORTHELP) == 1;
    GetDlgItem(kHelp)->ShowWindow(help ? SW_SHOW : SW_HIDE);
    return result;
}

PortMap VTMidiPortsDlg::Choice()
{
    PortMap map;
    // A hidden check box counts as checked, whatever state the control is in.
    map.m_openAll = m_openAllHidden || IsDlgButtonChecked(kOpenAll) != 0;
    if (map.m_openAll)
        return map;
    const int count = m_list.GetSelCount();
    // A list box reports an error as -1, which would turn into a huge size without the lower bound
    // of 0.
    std::vector<int> rows(static_cast<size_t>(std::max(count, 0)));
    const int got = m_list.GetSelItems(count, rows.data());
    for (int i = 0; i < got; ++i) {
        CString name;
        m_list.GetText(rows[size_t(i)], name);
        map.AddPortName(name);
    }
    return map;
}

void VTMidiPortsDlg::OnOK()
{
    if (m_input) {
        BOOL ok = FALSE;
        const int count = static_cast<int>(GetDlgItemInt(kBufferCount, &ok, TRUE));
        const int size = static_cast<int>(GetDlgItemInt(kBufferSize, &ok, TRUE));
        // Has to come before ApplyPortChoice, which writes these values to the profile along with
        // the names.
        SetPortInBufferValues(count, size);
    }
    const PortMap choice = Choice();
    EndDialog(IDOK);
    ApplyPortChoice(m_input, choice);
}

int VTMidiPortsDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = static_cast<UINT>(wParam & 0xFFFF);
        const UINT code = static_cast<UINT>(wParam >> 16);
        if (id == kOpenAll && code == BN_CLICKED) {
            // Turning OpenAll off starts from every device, turning it on from none.
            const bool on = IsDlgButtonChecked(kOpenAll) != 0;
            // Index -1 addresses every row of a multiple-selection list.
            m_list.SetSel(-1, !on);
            ShowOpenAll(on);
            return 1;
        }
        if (id == kHelp) {
            if (CWinApp* app = AfxGetApp())
                app->WinHelp(m_input ? kInHelpContext : kOutHelpContext, 0);
            return 1;
        }
        if (m_input && code == CBN_SELCHANGE && lParam != 0) {
            const auto index = static_cast<int>(
                ::SendMessage(reinterpret_cast<HWND>(lParam), kMsgComboSelection, 0, 0));
            // The first two combo entries stand for no row: index 2 selects row 0 and index 5 row
            // 3, while 0, 1 and -1 (nothing chosen) change nothing. Rows selected earlier stay
            // selected.
            if (index > 1)
                m_list.SetSel(index - 2, true);
            return 1;
        }
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

int MidiInPorts(CWnd* parent) { return RunDialog(true, parent); }
int MidiOutPorts(CWnd* parent) { return RunDialog(false, parent); }
