// Choosing installed modules for the studio: the offered names, the list dialog and the studio
// window's operation that adds the chosen ones.
#include "studio/InstrumentChooser.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "hostshim/Profile.h"
#include "studio/StudioSupport.h"
#include "studio/StudioWindow.h"
#include "studio/VTStudioDoc.h"

namespace {

constexpr int kModuleList = 101;
constexpr DWORD kHelpTopic = 801;
constexpr int kDriverList = 16018;

// Admits only names that stay within the module folder, since ChooseInstruments later adds ".ini"
// and uses the result as a file name.
bool PlainName(const std::string& name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != ' ' && c != '-' && c != '_' && c != '.')
            return false;
    return name != "." && name != "..";
}

}  // namespace

namespace studio {

// Turns a file name into the name shown in the list: "synth.ini" becomes "Synth" and "ab12.ini"
// becomes "AB12". An empty result means the file is not to be offered.
std::string ModuleListName(const char* fileName)
{
    std::string name = fileName != nullptr ? fileName : "";
    // Drops the last four characters without looking at them, so the caller must pass names with a
    // three-letter extension, as the "*.ini" search does.
    if (name.size() >= 4)
        name.resize(name.size() - 4);
    if (!PlainName(name))
        return std::string();
    if (std::isalpha(static_cast<unsigned char>(name[0])))
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // A hyphen or digit in third place marks a two-letter prefix, whose second letter is raised as
    // well: "xy-5" becomes "XY-5". The length test guards the access to name[2].
    if (name.size() >= 3 && (name[2] == '-' || std::isdigit(static_cast<unsigned char>(name[2]))))
        name[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[1])));
    return name;
}

void OfferedModules(const char* folder, CStringArray& names)
{
    CStringArray files;
    StudioDoc.BuildList(StudioDoc.m_services, files, (std::string(folder) + "/*.ini").c_str());
    std::vector<std::string> listed;
    for (int i = 0; i < files.GetSize(); ++i) {
        const std::string name = ModuleListName(files.GetAt(i));
        if (!name.empty())
            listed.push_back(name);
    }
    // Sorts without regard to case, as plain byte order would put all capitals before the small
    // letters. Names that differ only in case keep their order.
    std::stable_sort(listed.begin(), listed.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    for (const std::string& name : listed)
        names.Add(name.c_str());
}

}  // namespace studio

// ---- The list dialogs ----------------------------------------------------------------------------

namespace studio {

PickListDialog::PickListDialog(int templateId, int listId, CWnd* parent)
    : CDialog(templateId, parent), listId(listId)
{
}

void PickListDialog::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, listId, list); }

// Keeps OK enabled only while at least one row is selected. MessageMap calls it on selection
// changes, and the derived dialogs call it once after filling the list.
void PickListDialog::UpdateOk()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(list.GetSelCount() > 0 ? TRUE : FALSE);
}

int PickListDialog::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && static_cast<int>(wParam & 0xFFFF) == listId) {
        const UINT code = static_cast<UINT>((wParam >> 16) & 0xFFFF);
        if (code == LBN_SELCHANGE) {
            UpdateOk();
            return 1;
        }
        // A double click acts as OK when something is selected, which runs the derived dialog's
        // OnOK. It counts as handled in either case.
        if (code == LBN_DBLCLK) {
            if (list.GetSelCount() > 0)
                OnOK();
            return 1;
        }
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

}  // namespace studio

// ---- VTDrvLoad ----------------------------------------------------------------------------------

VTDrvLoad::VTDrvLoad(CWnd* parent) : PickListDialog(15998, kModuleList, parent) {}

BOOL VTDrvLoad::OnInitDialog()
{
    // The base call comes first because it runs DoDataExchange, which ties list to its control;
    // rows can be added only after that.
    const BOOL result = CDialog::OnInitDialog();
    for (int i = 0; i < names.GetSize(); ++i)
        list.AddString(names.GetAt(i));
    UpdateOk();
    return result;
}

int VTDrvLoad::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HelpButtonClicked(message, wParam, kHelpTopic))
        return 1;
    return PickListDialog::MessageMap(message, wParam, lParam);
}

void VTDrvLoad::OnOK()
{
    // names serves both ways: the caller fills it with the offer, and here it is replaced by the
    // selected rows in list order. A cancel does not come through here and leaves the offer in
    // place.
    names.RemoveAll();
    for (int row = 0; row < list.GetCount(); ++row) {
        if (list.GetSel(row) == 0)
            continue;
        CString text;
        list.GetText(row, text);
        names.Add(text);
    }
    CDialog::OnOK();
}

// ---- VTCreateCustomSetDlg -----------------------------------------------------------------------

VTCreateCustomSetDlg::VTCreateCustomSetDlg(CWnd* parent) : PickListDialog(16012, kDriverList, parent) {}

BOOL VTCreateCustomSetDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    for (VTDrvList* driver = instrument != nullptr ? instrument->m_drivers : nullptr; driver != nullptr;
         driver = driver->m_next)
    {
        const Synth* format = studio::TemplateSynth(driver);
        // A driver without a template still gets a row, though an empty one. OnOK pairs rows and
        // drivers by position, so the list must keep the order of insertion and skip no driver.
        const int row = list.AddString(format != nullptr ? format->m_model : "");
        if (driver->m_setMember != 0)
            list.SetSel(row, TRUE);
    }
    UpdateOk();
    return result;
}

void VTCreateCustomSetDlg::OnOK()
{
    if (instrument == nullptr)
        return;
    int row = 0;
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next, ++row) {
        // A driver beyond the last row counts as not selected. Both flags are set from the row, so
        // members of the new set also load automatically and the others do not.
        const BYTE member = row < list.GetCount() && list.GetSel(row) != 0 ? 1 : 0;
        driver->m_setMember = member;
        driver->m_autoLoad = member;
    }
    CDialog::OnOK();
}

// ---- The studio window's operation --------------------------------------------------------------

int TVTDrvLstWnd::ChooseInstruments(bool automatic, bool)
{
    const HMODULE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(AfxGetInstanceHandle());
    // The destructor puts the former resource handle back on every way out, including the early
    // returns below.
    struct Restore {
        HMODULE previous;
        ~Restore() { AfxSetResourceHandle(previous); }
    } restore{previous};

    CStringArray names;
    // Program type 5 takes its one instrument from the preferences and shows no dialog, even when
    // automatic is false.
    if (ProgramType() == 5) {
        char value[256] = {};
        GetPrivateProfileString("Omnitone", "Instrument", "", value, sizeof value,
                                VTBasics::PreferencesIni);
        names.Add(value);
    } else {
        char folder[studio::kPathLength] = {};
        if (basics != nullptr)
            basics->MainGetInstrPath(folder, sizeof folder);
        else
            studio::CopyText(folder, VTBasics::InstrumentPath);
        studio::OfferedModules(folder, names);
        if (!automatic) {
            VTDrvLoad dialog(this);
            // The dialog works on a copy, and its choice is taken over only after OK. A cancel
            // returns 0 before the studio is changed; with automatic set, every offered module is
            // added.
            dialog.names.Copy(names);
            if (dialog.DoModal() != IDOK)
                return 0;
            names.Copy(dialog.names);
        }
    }
    // Cleared once before the loop and not per module, so a value set while one module is added
    // still holds for the next.
    StudioDoc.m_stopAutoConfigure = 0;
    for (int i = 0; i < names.GetSize(); ++i) {
        const std::string file = std::string(static_cast<const char*>(names.GetAt(i))) + ".ini";
        StudioDoc.AddDrivers(file.c_str(), nullptr);
    }
    if (names.GetSize() == 0)
        return 0;
    // Runs after the last module, so the size is worked out once for the complete studio, and the
    // owner is told only after that.
    StudioDoc.CalcOptimalSysExBufferSize();
    if (owner != nullptr)
        owner->SendMessage(WM_VT_STUDIOCLEARED);
    return 1;
}
