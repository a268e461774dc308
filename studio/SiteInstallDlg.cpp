// The download dialog over a module site, the install's progress window, and the studio
// window's command that ties them together.
#include <cstdio>
#include <string>
#include <vector>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Controls.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Registry.h"
#include "studio/SiteInstall.h"
#include "studio/StudioWindow.h"
#include "studio/VTStudioDoc.h"

namespace {

// Lets the user pick modules from a site's listing and installs the picked ones in turn.
// OnInstallFromWeb fills the dialog with the site and the remembered account, runs it, and takes
// back the site last listed, the chosen modules and the add-to-studio choice. InstallSiteModules
// then calls site::InstallSiteModule for each module and shows its progress in VTDrvProgress. In
// the dialog, the list box rows and the modules vector must stay in step, because a row number is
// used as the index of its module; ListFiles rebuilds both together.
constexpr int kSiteField = 16017;
constexpr int kFolderField = 16018;
constexpr int kUserField = 16019;
constexpr int kPasswordField = 16020;
constexpr int kModuleList = 16011;
constexpr int kAddToStudioBox = 16013;
constexpr int kConnectButton = 102;
constexpr int kProductSiteButton = 16022;
constexpr int kProgressWhat = 16014;
constexpr int kProgressDetail = 16015;

// The add-to-studio choice, for the process.
bool g_addToStudio = true;

std::string Trimmed(const CString& text)
{
    std::string value = text.GetBuffer();
    const size_t first = value.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // For "  host " the first character kept is at 2 and the last at 5, so substr(2, 4) gives
    // "host".
    return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// ---- InstallFromWebDlg ------------------------------------------------------------------------

InstallFromWebDlg::InstallFromWebDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
}

void InstallFromWebDlg::DoDataExchange(CDataExchange* dx)
{
    // Runs in both directions: the members fill the controls when the dialog opens, and
    // UpdateData(TRUE) in OnConnect and OnOK reads them back.
    DDX_Control(dx, kModuleList, list);
    DDX_Text(dx, kSiteField, altSite);
    DDX_Text(dx, kFolderField, altFolder);
    DDX_Text(dx, kUserField, altUser);
    DDX_Text(dx, kPasswordField, altPassword);
    DDX_Control(dx, kAddToStudioBox, addBox);
    DDX_Check(dx, kAddToStudioBox, addToStudio);
}

BOOL InstallFromWebDlg::OnInitDialog()
{
    // Must come first: it runs the data exchange that attaches the list and fills the fields the
    // next two calls use.
    const BOOL result = CDialog::OnInitDialog();
    // ListFiles ends with the same call; this one gives the buttons their state while the listing
    // is still being fetched.
    EnableControls();
    ListFiles();
    return result;
}

void InstallFromWebDlg::ListFiles()
{
    list.ResetContent();
    modules.clear();
    std::string error;
    // ListSite leaves the vector empty on failure, so the list box stays empty too, and the reason
    // goes to the monitor and into listError.
    if (!site::ListSite(basics, current, &modules, &error)) {
        if (basics != nullptr)
            basics->MonitorMsg(("Failed to list the module site: " + error).c_str());
        listError = error;
    } else {
        listError.clear();
    }
    for (const site::Module& module : modules)
        list.AddString(module.name.c_str());
    EnableControls();
}

void InstallFromWebDlg::EnableControls()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(list.GetSelCount() > 0 ? TRUE : FALSE);
    CString siteText;
    GetDlgItemText(kSiteField, siteText);
    if (CWnd* connect = GetDlgItem(kConnectButton))
        connect->EnableWindow(siteText.IsEmpty() ? FALSE : TRUE);
}

void InstallFromWebDlg::OnConnect()
{
    UpdateData(TRUE);
    if (altSite.IsEmpty()) {
        MessageBox("You must enter a site to connect to!", "", MB_OK);
        return;
    }
    // The site is replaced only after the check above, so a refused connect leaves the shown
    // listing and its site matched.
    current.server = Trimmed(altSite);
    current.folder = altFolder.GetBuffer();
    current.user = Trimmed(altUser);
    current.password = Trimmed(altPassword);
    ListFiles();
}

int InstallFromWebDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = static_cast<UINT>(wParam & 0xFFFF);
        const UINT code = static_cast<UINT>((wParam >> 16) & 0xFFFF);
        if (id == kModuleList && code == LBN_DBLCLK) {
            OnOK();
            return 1;
        }
        if ((id == kModuleList && code == LBN_SELCHANGE) || (id == kSiteField && code == EN_CHANGE)) {
            EnableControls();
            return 1;
        }
        if (id == kConnectButton && (code == 0 || code == BN_CLICKED)) {
            OnConnect();
            return 1;
        }
        if (id == kProductSiteButton && (code == 0 || code == BN_CLICKED)) {
            // Only the current site changes; the typed fields stay, so the user can go back to
            // that site with the connect button.
            current = site::ProductSite(basics);
            ListFiles();
            return 1;
        }
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

void InstallFromWebDlg::OnOK()
{
    // The selection is read while the list box still exists. The vector holds copies of the
    // modules, so it stays usable after the window is gone.
    chosen.clear();
    if (single) {
        const int row = list.GetCurSel();
        if (row >= 0 && row < static_cast<int>(modules.size()))
            chosen.push_back(modules[static_cast<size_t>(row)]);
    } else {
        // At least one element, so there is a real buffer even for an empty list. A negative count
        // from GetSelItems makes the loop run zero times.
        std::vector<int> rows(static_cast<size_t>(std::max(list.GetCount(), 1)));
        const int count = list.GetSelItems(static_cast<int>(rows.size()), rows.data());
        for (int i = 0; i < count; ++i)
            if (rows[static_cast<size_t>(i)] < static_cast<int>(modules.size()))
                chosen.push_back(modules[static_cast<size_t>(rows[static_cast<size_t>(i)])]);
    }
    UpdateData(TRUE);
    CDialog::OnOK();
}

// ---- VTDrvProgress ----------------------------------------------------------------------------

VTDrvProgress::VTDrvProgress(CWnd* parent) : CDialog(16011, parent) {}

void VTDrvProgress::Show(const std::string& what, const std::string& detail)
{
    SetDlgItemText(kProgressWhat, what.c_str());
    SetDlgItemText(kProgressDetail, detail.c_str());
    // Paints at once, because the install runs on without returning to the message loop and the
    // text would otherwise appear late.
    if (m_hWnd != nullptr)
        UpdateWindow();
}

// ---- The studio window's commands -------------------------------------------------------------

void TVTDrvLstWnd::OnInstallFromWeb()
{
    // Dialog templates are looked up through the resource handle, so the program's own is set for
    // the modal run and the previous one is put back before either way out.
    const HMODULE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(AfxGetInstanceHandle());
    const bool single = ProgramType() == 5;
    InstallFromWebDlg dialog(single ? 16010 : 16008, this);
    dialog.basics = basics;
    dialog.single = single;
    dialog.current = site::ProductSite(basics);
    if (basics != nullptr) {
        dialog.altSite = basics->MainGetAltFtpSite();
        dialog.altFolder = basics->MainGetAltFtpDirectory();
        dialog.altUser = basics->MainGetAltFtpUsername();
        dialog.altPassword = basics->MainGetAltFtpPassword();
    }
    dialog.addToStudio = g_addToStudio ? 1 : 0;
    const intptr_t answer = dialog.DoModal();
    AfxSetResourceHandle(previous);
    if (answer != IDOK)
        return;
    if (basics != nullptr) {
        // The remembered account is written in place, cut to 255 characters, and only after OK, so
        // a cancelled dialog leaves it as it was.
        std::snprintf(basics->MainGetAltFtpSite(), 256, "%s", dialog.altSite.GetBuffer());
        std::snprintf(basics->MainGetAltFtpDirectory(), 256, "%s", dialog.altFolder.GetBuffer());
        std::snprintf(basics->MainGetAltFtpUsername(), 256, "%s", dialog.altUser.GetBuffer());
        std::snprintf(basics->MainGetAltFtpPassword(), 256, "%s", dialog.altPassword.GetBuffer());
    }
    g_addToStudio = dialog.addToStudio != 0;
    // The site passed on is the one last listed, which can differ from the one typed in the
    // fields.
    InstallSiteModules(dialog.current, dialog.chosen, g_addToStudio);
}

void TVTDrvLstWnd::InstallSiteModules(const site::Site& from,
                                      const std::vector<site::Module>& modules, bool addToStudio)
{
    VTDrvProgress progress(this);
    // Created modeless, so the loop below can run while the window is shown.
    progress.Create(16011, this);
    progress.ShowWindow(SW_SHOW);
    for (const site::Module& module : modules) {
        // Program type 5 never adds to the studio here; it takes the module as its instrument
        // below. A module that fails has already told the user, and the loop goes on with the
        // next.
        const int installed = site::InstallSiteModule(
            StudioDoc, basics, from, module, addToStudio && ProgramType() != 5,
            [&progress](const std::string& what, const std::string& detail) {
                progress.Show(what, detail);
            });
        if (installed == 1 && ProgramType() == 5) {
            progress.Show("Configuring Omnitone", "");
            ConfigOmnitoneForInstrument(module.name.c_str());
        }
    }
    progress.DestroyWindow();
    SaveStudio();
    StudioDoc.CalcOptimalSysExBufferSize();
}

void TVTDrvLstWnd::ConfigOmnitoneForInstrument(const char* name)
{
    if (name == nullptr || basics == nullptr)
        return;
    char ini[1024] = {};
    basics->GetVTIni(ini);
    WritePrivateProfileString("Omnitone", "Instrument", name, ini);
    HKEY from = nullptr;
    // The INI entry is already written, so a missing source key leaves the choice in place and
    // just copies no paths.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Orvane\\Omnitone\\9.0", 0, 0, &from) !=
        ERROR_SUCCESS)
        return;
    char path[512];
    // For "Bass" the key is SOFTWARE\Orvane\Omnitone\Bass\9.0: the module name goes between
    // product and version.
    std::snprintf(path, sizeof path, "SOFTWARE\\Orvane\\Omnitone\\%s\\9.0", name);
    HKEY to = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &to, nullptr) !=
        ERROR_SUCCESS) {
        MessageBox("SOFTWARE\\Orvane\\Omnitone\\9.0",
                   "Error creating Omnitone Instrument registry key", MB_OK);
        RegCloseKey(from);
        return;
    }
    for (const char* value : {"Program Path(32)", "Data Path(32)", "Instr Path(32)", "Install Path"}) {
        BYTE data[256] = {};
        // Goes in as the buffer's capacity and comes back as the value's length, so it has to be
        // set again for each value.
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegQueryValueEx(from, value, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        RegSetValueEx(to, value, 0, REG_SZ, data, size);
    }
    RegCloseKey(from);
    RegCloseKey(to);
}
