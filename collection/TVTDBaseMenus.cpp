// TVTDBase: the commands reached from the pane's menu: finding entries by name or tag, loading
// and linking through an open panel, and the pane's menu in the main window's bar while the
// pane has the focus (a hosted pane has no frame whose menu could carry it).
#include <string>
#include <vector>

#include "collection/DBaseCells.h"
#include "collection/DBaseModule.h"
#include "collection/TVTDBase.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Dialog.h"
#include "hostshim/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"

namespace {

// The open panels' flags: several files, or one.
constexpr DWORD kLoadSeveralFlags = 492;
constexpr DWORD kLoadOneFlags = 428;
// Room for the folder and the names of the files chosen at once.
constexpr size_t kLoadNamesSize = 100000;
constexpr char kLoadFilter[] =
    "Data File (*.DAT)|*.DAT|Set (*.KLS)|*.KLS|MIDIX File (*.syx)|*.syx|Line 6 POD (*.L6T)|*.L6T|";

// The module's resources are current while a dialog or menu of it loads.
class ModuleResources {
public:
    ModuleResources() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(VTDBaseInstance()); }
    ~ModuleResources() { AfxSetResourceHandle(m_previous); }
    ModuleResources(const ModuleResources&) = delete;
    ModuleResources& operator=(const ModuleResources&) = delete;

private:
    HMODULE m_previous;
};

// The text to find: what a name holds or a tag is.
class DBaseFindDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 17010;
    static constexpr int kText = 101;

    DBaseFindDlg(CWnd* parent, std::string text) : CDialog(kTemplate, parent), m_text(std::move(text)) {}

    BOOL OnInitDialog() override
    {
        const BOOL result = CDialog::OnInitDialog();
        SetDlgItemText(kText, m_text.c_str());
        return result;
    }

    void OnOK() override
    {
        char typed[256] = {};
        GetDlgItemText(kText, typed, sizeof typed);
        m_text = typed;
        CDialog::OnOK();
    }

    std::string m_text;
};

// The pane's menu, loaded once for every pane and kept: the bar may show it to the end.
HMENU PaneMenu()
{
    static CMenu* source = nullptr;
    if (source == nullptr) {
        auto* loaded = new CMenu;
        const ModuleResources resources;
        if (!loaded->LoadMenu(kDBasePaneMenu)) {
            delete loaded;
            return nullptr;
        }
        source = loaded;
    }
    CMenu* pullDown = source->GetSubMenu(0);
    return pullDown != nullptr ? pullDown->GetSafeHmenu() : nullptr;
}

// Where the bar holds the pull-down; -1 when it does not.
int PositionIn(CMenu& bar, HMENU pullDown)
{
    for (int i = 0; i < bar.GetMenuItemCount(); ++i)
        if (CMenu* each = bar.GetSubMenu(i); each != nullptr && each->GetSafeHmenu() == pullDown)
            return i;
    return -1;
}

}  // namespace

// ---- finding ----------------------------------------------------------------------------------

void TVTDBase::Find()
{
    std::string text;
    {
        const ModuleResources resources;
        DBaseFindDlg dialog(this, m_findText);
        if (dialog.DoModal() != IDOK) {
            FocusList();
            return;
        }
        text = dialog.m_text;
    }
    m_findText = text;
    if (!text.empty() && SelectFound(text) == 0)
        MessageBox(DBaseFindNothingText(text).c_str(), "Collection", MB_OK);
    FocusList();
}

int TVTDBase::SelectFound(const std::string& text)
{
    const DBaseCellMode mode{m_list.m_compact, Environment() != 0};
    std::vector<int> found;
    for (int row = 0; row < m_list.GetCount(); ++row) {
        VTDataList* entry = m_list.Entry(row);
        if (entry != nullptr && DBaseFindMatches(DBaseCellText(entry, 0, mode), entry->m_pDataFile, text))
            found.push_back(row);
    }
    // Nothing found leaves the selection as it was.
    if (found.empty())
        return 0;
    m_list.SetSel(-1, false);
    for (int row : found)
        m_list.SetSel(row, true);
    m_list.EnsureVisible(found.front(), FALSE);
    ListBoxSelChange();
    return static_cast<int>(found.size());
}

// ---- loading and linking ------------------------------------------------------------------------

namespace {

// The data folder, where the open panels start.
std::string DataFolder(VTBasics* basics)
{
    char data[256] = {};
    if (basics != nullptr)
        basics->MainGetDataPath(data, sizeof data);
    return data;
}

}  // namespace

void TVTDBase::DiskLoad()
{
    if (m_doc == nullptr)
        return;
    const std::string data = DataFolder(m_basics);
    std::vector<char> names(kLoadNamesSize, 0);
    CFileDialog panel(true, nullptr, nullptr, kLoadSeveralFlags, kLoadFilter, this);
    panel.m_ofn.lpstrFile = names.data();
    panel.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
    panel.m_ofn.lpstrInitialDir = data.c_str();
    panel.m_ofn.lpstrTitle = "Load Data File...";
    if (panel.DoModal() == IDOK)
        for (const std::string& path : DBaseChosenPaths(names.data(), names.size()))
            m_doc->DiskLoadOrLink(false, path.c_str());
    FocusList();
}

void TVTDBase::LoadLink()
{
    if (m_doc == nullptr)
        return;
    const std::string data = DataFolder(m_basics);
    CFileDialog panel(true, nullptr, nullptr, kLoadOneFlags, "Data File (*.DAT)|*.DAT|", this);
    panel.m_ofn.lpstrInitialDir = data.c_str();
    panel.m_ofn.lpstrTitle = "Load Set or Data File";
    if (panel.DoModal() == IDOK) {
        const std::string path = static_cast<const char*>(panel.GetPathName());
        char folder[1024] = {};
        char name[1024] = {};
        GenSplitFileName(path.c_str(), folder, name);
        if (DBaseLinkRefused(name))
            MessageBox("Only Bank and Patches can be linked, other types of data can only be loaded.\n\n"
                       "Cancelling operation.",
                       "Collection", MB_OK);
        else
            m_doc->DiskLoadOrLink(true, path.c_str());
    }
    FocusList();
}

// ---- the pane's menu in the main window's bar ---------------------------------------------------

void TVTDBase::FocusChanged(bool inside)
{
    // The focus moves from the list to the window and back around a quick menu: the bar follows
    // where it ends, once.
    m_barMenuWanted = inside;
    if (!m_hosted || m_barMenuPosted || m_hWnd == nullptr)
        return;
    m_barMenuPosted = PostMessage(kDBaseMsgBarMenu, 0, 0) != FALSE;
}

void TVTDBase::ShowMenuInBar(bool show)
{
    CWnd* main = AfxGetMainWnd();
    CMenu* bar = main != nullptr && CWndListVerify(main) ? main->GetMenu() : nullptr;
    HMENU pane = PaneMenu();
    if (bar == nullptr || bar->GetSafeHmenu() == nullptr || pane == nullptr)
        return;
    const int at = PositionIn(*bar, pane);
    m_barMenuShown = show;
    if (show == (at >= 0))
        return;
    if (show) {
        // Before the last pull-down, Help.
        const int count = bar->GetMenuItemCount();
        bar->InsertMenu(static_cast<UINT>(count > 0 ? count - 1 : 0), MF_POPUP | MF_BYPOSITION,
                        reinterpret_cast<UINT_PTR>(pane), "Collection");
    } else {
        bar->RemoveMenu(static_cast<UINT>(at), MF_BYPOSITION);
    }
    main->DrawMenuBar();
}
