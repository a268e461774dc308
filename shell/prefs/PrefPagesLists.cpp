// The Library, Database, name-server, VST folders and Plug-ins pages.
#include <algorithm>
#include <climits>
#include <cstring>

#include "core/Settings.h"
#include "core/VTBasics.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Files.h"
#include "shell/prefs/PrefPages.h"

namespace {

// Edits the Library, Database, folder-list and Plug-ins settings. The list pages share one
// mechanism: Bind describes each list with AddList, DoDataExchange attaches its box, Arrange fills
// it from the settings, and Command changes the box alone. StoreMore then writes the count and the
// texts back into the settings' own buffers. The VST folders page also puts a default folder into
// the settings before it fills its lists. The Plug-ins page looks at the VST folder count whenever
// it is shown, because its VST boxes depend on it.
constexpr int kEntry = 256;  // a list entry's buffer: at most 255 characters

}  // namespace

// ---- Library ---------------------------------------------------------------------------------

VTPropLibrary::VTPropLibrary() : VTPropPage(24, "VTPropLibrary", nullptr) {}

void VTPropLibrary::Bind()
{
    VTBasics*& b = m_basics;
    const std::vector<std::string> audition = {"Off", "On", "SysEx Only"};
    Choice(113, Of(b, &VTBasics::MainLibAudition), audition);
    Choice(116, [&b](int v) { return b->MainDBaseAudition(v); }, audition);
    Choice(117, [&b](int v) { return b->MainZoneAudition(v); }, audition);
    Group(102, Of(b, &VTBasics::MainLibAddMode));
    Check(107, Of(b, &VTBasics::MainLibAddSortMode));
    Number(2045, Of(b, &VTBasics::MainLibNumMix), INT_MIN, INT_MAX, 0, 254);
    Number(2046, Of(b, &VTBasics::MainLibNumBlend), INT_MIN, INT_MAX, 0, 254);
    Number(2047, Of(b, &VTBasics::MainLibNumMorph), INT_MIN, INT_MAX, 0, 254);
    for (int id : {103, 104, 105, 106, 109, 110, 111, 112})
        Watch(id);
    // The eight column titles have no setter here; StoreMore copies them from fields 2048 to 2055.
    for (int n = 0; n < 8; ++n)
        Watch(2048 + n);
}

void VTPropLibrary::StoreMore()
{
    for (int n = 0; n < 8; ++n) {
        char* title = m_basics->MainLibCol(n);
        // A column without a title buffer is passed over, and the remaining columns are still
        // stored.
        if (title == nullptr)
            continue;
        const std::string text = Text(2048 + n, 31);
        std::memset(title, 0, 32);
        // Depends on Text keeping to its limit of 31: the 32 bytes are cleared first, so at least
        // one zero is left to end the title.
        std::memcpy(title, text.c_str(), text.size());
    }
}

// ---- Database --------------------------------------------------------------------------------

VTPropDBase::VTPropDBase() : VTPropPage(25, "VTPropDBase", nullptr) {}

void VTPropDBase::Bind() { Buttons(102, 105, Of(m_basics, &VTBasics::MainDBaseViewMode)); }

// ---- lists -----------------------------------------------------------------------------------

CListBox* VTPropListPage::List(int id)
{
    // Matches the list's own id only. The id of a button or check box gives null.
    for (ListRow& row : m_lists)
        if (row.list == id)
            return row.box.get();
    return nullptr;
}

// Describes one list with its buttons. A check of 0 means no box is ticked on adding, and a null
// prompt makes Add ask for a file in place of a folder. count takes -1 to read or a number to
// store. entry must give null or a buffer of at least kEntry bytes, since StoreMore clears that
// many. The prompt is kept as a pointer, so it must outlast the page; callers pass literals.
void VTPropListPage::AddList(int list, int add, int remove, int check, int most,
                             std::function<int(int)> count, std::function<char*(int)> entry,
                             const char* prompt)
{
    // The box lives on the heap so that its address stays the same when m_lists grows and moves
    // its rows; an attached control must not change address.
    ListRow row{list, add, remove, check, most, std::move(count), std::move(entry), prompt,
                std::make_unique<CListBox>()};
    m_lists.push_back(std::move(row));
}

void VTPropListPage::DoDataExchange(CDataExchange* dx)
{
    VTPropPage::DoDataExchange(dx);
    // Rows must have been added by now, because a row added after this pass would hold a box with
    // no control behind it.
    if (dx->m_bSaveAndValidate == 0)
        for (ListRow& row : m_lists)
            DDX_Control(dx, row.list, *row.box);
}

void VTPropListPage::Arrange()
{
    for (ListRow& row : m_lists) {
        row.box->ResetContent();
        // Keeps a stored count within the list: with a limit of 10, a count of 14 fills ten rows
        // and -3 fills none.
        const int count = HeldTo(row.count(-1), 0, row.most);
        for (int i = 0; i < count; ++i)
            if (const char* text = row.entry(i))
                row.box->AddString(std::string(text, strnlen(text, kEntry - 1)).c_str());
    }
    // Comes after the filling because Add depends on the number of rows. Nothing is selected in a
    // fresh list, so Remove starts disabled.
    EnableButtons();
}

void VTPropListPage::EnableButtons()
{
    for (ListRow& row : m_lists) {
        // With a limit of 10, the tenth entry disables Add until one is removed.
        Enable(row.add, row.box->GetCount() < row.most);
        Enable(row.remove, row.box->GetCurSel() >= 0);
    }
}

bool VTPropListPage::Command(int id, UINT code)
{
    for (ListRow& row : m_lists) {
        if (id == row.list) {
            if (code == LBN_SELCHANGE)
                EnableButtons();
            return true;
        }
        // Not for this row's buttons, so the next row is tried. When no row claims the message,
        // the result is false.
        if (code != BN_CLICKED || (id != row.add && id != row.remove))
            continue;
        if (id == row.remove) {
            const int chosen = row.box->GetCurSel();
            if (chosen >= 0) {
                // Only the box loses the line; the setting keeps it until StoreMore runs.
                row.box->DeleteString(static_cast<UINT>(chosen));
                SetModified(true);
            }
        } else if (row.box->GetCount() < row.most) {
            std::string chosen;
            if (row.prompt == nullptr) {
                CFileDialog panel(true, "ins", "Master.ins", 269,
                                  "Sonar/Cakewalk INS (*.ins)|*.ins|All files (*.*)|*.*|", this);
                panel.m_ofn.lpstrTitle = "Select Sonar/Cakewalk Master.ins file...";
                if (panel.DoModal() == 1)
                    chosen = static_cast<const char*>(panel.GetPathName());
            } else {
                chosen = ChooseFolder(row.prompt);
            }
            if (!chosen.empty()) {
                // Cut to 255 characters so that StoreMore can later fit the text and its closing
                // zero into the entry. A cancelled choice is empty and adds nothing.
                row.box->AddString(chosen.substr(0, kEntry - 1).c_str());
                // Adding an entry also switches on the feature it belongs to. Removing entries,
                // even the last, leaves the box as it is.
                if (row.check != 0)
                    SetChecked(row.check, true);
                SetModified(true);
            }
        }
        EnableButtons();
        return true;
    }
    return false;
}

void VTPropListPage::StoreMore()
{
    for (ListRow& row : m_lists) {
        // The limit is applied again here, so no entry index beyond the row's capacity is asked
        // for.
        const int lines = std::min(row.box->GetCount(), row.most);
        // Stored even when it is 0, which is how an emptied list is recorded. Entries past the
        // count keep their old text.
        row.count(lines);
        for (int i = 0; i < lines; ++i) {
            char* entry = row.entry(i);
            if (entry == nullptr)
                continue;
            CString text;
            row.box->GetText(i, text);
            std::memset(entry, 0, kEntry);
            // The whole entry was cleared and at most 255 characters are copied, so the last byte
            // stays zero.
            std::strncpy(entry, text, kEntry - 1);
        }
    }
}

VTPropNameServer::VTPropNameServer() : VTPropListPage(2004, "VTPropNameServer", nullptr) {}

void VTPropNameServer::Bind()
{
    VTBasics*& b = m_basics;
    Check(2032, Of(b, &VTBasics::MainSonarNameServer));
    Check(2033, Of(b, &VTBasics::MainCubaseNameServer));
    // The null prompt makes this Add button pick an ins file, while the Cubase list below picks a
    // folder.
    AddList(2031, 110, 114, 2032, 10, Of(b, &VTBasics::MainSonarFilesCount),
            [&b](int i) { return b->MainSonarFiles(i); }, nullptr);
    AddList(2034, 111, 112, 2033, 10, Of(b, &VTBasics::MainCubaseFilesCount),
            [&b](int i) { return b->MainCubaseFiles(i); }, "Select the Cubase Scripts folder or subfolder");
}

VTPropXMLNameServer::VTPropXMLNameServer() : VTPropListPage(2005, "VTPropXMLNameServer", nullptr) {}

void VTPropXMLNameServer::Bind()
{
    VTBasics*& b = m_basics;
    // Here 2034 is a check box, though the other name-server page uses it for a list. Ids count
    // only within their own dialog.
    Check(2034, Of(b, &VTBasics::MainXMLNameServer));
    AddList(2035, 2036, 2037, 2034, 20, Of(b, &VTBasics::MainXMLFilesCount),
            [&b](int i) { return b->MainXMLFiles(i); }, "Select the XML Name Lists folder");
}

VTPropVSTPaths::VTPropVSTPaths() : VTPropListPage(2009, "VTPropVSTPaths", nullptr) {}

void VTPropVSTPaths::Bind()
{
    VTBasics*& b = m_basics;
    AddList(2051, 2052, 2053, 0, 10, Of(b, &VTBasics::MainVSTPathsCount),
            [&b](int i) { return b->MainVSTPaths(i); }, "Select a VST 2.3/2.4 Plug-ins Path");
    // Arrange hides this list's controls, but the row remains, so it is still filled and still
    // written back by StoreMore.
    AddList(2054, 2055, 2056, 0, 10, Of(b, &VTBasics::MainVST3PathsCount),
            [&b](int i) { return b->MainVST3Paths(i); }, "Select a VST3 Plug-ins Path");
}

void VTPropVSTPaths::Arrange()
{
    // Without a folder, the user's own plug-in folder is the first.
    for (const bool vst3 : {false, true}) {
        const int count = vst3 ? m_basics->MainVST3PathsCount(-1) : m_basics->MainVSTPathsCount(-1);
        const std::string folder = DefaultVstFolder(vst3);
        char* entry = vst3 ? m_basics->MainVST3Paths(0) : m_basics->MainVSTPaths(0);
        // A default goes in only when the count is 0, a folder is known and there is a buffer for
        // it. Emptying a list and storing it therefore brings the default back the next time the
        // page is arranged.
        if (count != 0 || folder.empty() || entry == nullptr)
            continue;
        std::memset(entry, 0, kEntry);
        std::strncpy(entry, folder.c_str(), kEntry - 1);
        if (vst3) {
            m_basics->MainVST3PathsCount(1);
            // The result is ignored, so a folder that already exists is no obstacle.
            CreateDirectory(folder.c_str(), nullptr);
        } else {
            m_basics->MainVSTPathsCount(1);
        }
    }
    // Must follow the loop, since it reads the counts and entries the loop may just have written.
    VTPropListPage::Arrange();
    for (int id : {2054, 2055, 2056, 2082})
        Hide(id);
}

// ---- Plug-ins --------------------------------------------------------------------------------

namespace {
struct PluginBoxes {
    int registerBox;
    int unregisterBox;
};
// The index is the kind number passed to MainPluginRegister and MainPluginUnRegister, so the order
// of the pairs matters. Kind 1, for instance, uses boxes 2040 and 2043.
constexpr PluginBoxes kPluginBoxes[6] = {{2041, 2044}, {2040, 2043}, {2042, 2045},
                                         {2046, 2047}, {2096, 2097}, {2048, 2049}};
constexpr int kVstKind = 1;
}  // namespace

VTPropPlugins::VTPropPlugins() : VTPropPage(2010, "VTPropPlugins", nullptr) {}

void VTPropPlugins::Bind()
{
    VTBasics*& b = m_basics;
    for (int kind = 0; kind < 6; ++kind)
        Check(kPluginBoxes[kind].registerBox, [&b, kind](int v) { return b->MainPluginRegister(kind, v); });
    for (int kind = 0; kind < 6; ++kind)
        Check(kPluginBoxes[kind].unregisterBox, [&b, kind](int v) { return b->MainPluginUnRegister(kind, v); });
}

// Without VST folders both boxes are cleared and greyed. With at least one they show the stored
// settings. Only the boxes change here, never the settings.
void VTPropPlugins::FollowVstFolders()
{
    const bool folders = m_basics->MainVSTPathsCount(-1) != 0;
    const PluginBoxes& vst = kPluginBoxes[kVstKind];
    SetChecked(vst.registerBox, folders && m_basics->MainPluginRegister(kVstKind, -1) != 0);
    SetChecked(vst.unregisterBox, folders && m_basics->MainPluginUnRegister(kVstKind, -1) != 0);
    Enable(vst.registerBox, folders);
    Enable(vst.unregisterBox, folders);
}

void VTPropPlugins::Arrange()
{
    Hide(kPluginBoxes[2].registerBox);
    Hide(kPluginBoxes[2].unregisterBox);
    FollowVstFolders();
}

int VTPropPlugins::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Shown again (another page may have changed the folders).
    if (message == WM_SHOWWINDOW && wParam != 0 && m_basics != nullptr && m_hWnd != nullptr)
        FollowVstFolders();
    // The base class still receives the message, so its own handling of being shown is kept.
    return VTPropPage::MessageMap(message, wParam, lParam);
}
