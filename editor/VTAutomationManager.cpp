/*
 * Stores an editor's automation list in an ini file of its own and lets the user reorder or
 * shorten it in a dialog. An entry is spread over three parallel arrays (name, id, plugin id) and,
 * in the dialog, a list box row, with one index for them, so an edit has to change the four
 * together. Set builds the file path and must run before a load or save. Edits stay in memory
 * until OnOK saves them, and a successful save then notifies the main window.
 */
#include "editor/VTAutomationManager.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/VTBasics.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/SafeFile.h"
#include "hostshim/Wnd.h"

const char* const blockStr = "Automation";
const char* const countStr = "Count";
const char* const nameStr = "Name%d";
const char* const idStr = "ID%d";
const char* const vstStr = "VST%d";

namespace {

// Tells the main window that an editor's automation list changed (lParam: the editor name).
constexpr UINT kMsgAutomationChanged = 33077;

// Fills the entry number into a key pattern: Key(nameStr, 2) gives "Name2".
std::string Key(const char* format, int i)
{
    char key[32];
    std::snprintf(key, sizeof key, format, i);
    return key;
}

}  // namespace

// ---- The list ------------------------------------------------------------------------------------

void VTAutomationData::Set(VTBasics* basics, const char* name)
{
    m_pBasics = basics;
    // A null name is taken as empty, and a longer one is cut to 255 characters.
    char fixed[256] = {};
    std::snprintf(fixed, sizeof fixed, "%s", name ? name : "");
    if (basics)
        basics->FixInvalidFilenameCharacters(fixed);
    // The name becomes one file inside the folder: no separator survives, and no leading dot
    // makes it hidden or a folder reference.
    for (char* c = fixed; *c; ++c)
        if (*c == '/' || *c == '\\')
            *c = '_';
    // Together with the loop above, "../x" first becomes ".._x" and then "___x".
    for (char* c = fixed; *c == '.'; ++c)
        *c = '_';
    m_editorName = fixed;
    char data[256] = {};
    if (basics)
        basics->MainGetDataPath(data, sizeof data);
    std::string folder = std::string(data) + "/Automation";
    // The path is converted in place, so it needs a writable copy with its own terminating zero.
    std::vector<char> posix(folder.begin(), folder.end());
    posix.push_back(0);
    Win2PosixPath(posix.data(), true);
    // The result is ignored, so a folder that already exists does not stop the setup.
    CreateDirectory(posix.data(), nullptr);
    m_filePath = (std::string(posix.data()) + "/" + fixed + ".ini").c_str();
}

// Replaces the three arrays with the file's content. A missing count is read as 0 and gives an
// empty list; a missing key gives an empty name or a 0, so the arrays still grow in step.
void VTAutomationData::LoadAutomation()
{
    m_names.RemoveAll();
    m_ids.RemoveAll();
    m_pluginIds.RemoveAll();
    const char* file = m_filePath;
    const int count = GetPrivateProfileInt(blockStr, countStr, 0, file);
    for (int i = 0; i < count; ++i) {
        char name[256] = {};
        GetPrivateProfileString(blockStr, Key(nameStr, i).c_str(), "", name, sizeof name, file);
        m_names.Add(name);
        m_ids.Add(static_cast<DWORD>(GetPrivateProfileInt(blockStr, Key(idStr, i).c_str(), 0, file)));
        m_pluginIds.Add(
            static_cast<DWORD>(GetPrivateProfileInt(blockStr, Key(vstStr, i).c_str(), 0, file)));
    }
}

// Writes nothing if the arrays differ in length, since their entries could no longer be matched by
// index.
void VTAutomationData::SaveAutomation()
{
    const int count = m_names.GetSize();
    if (count != m_ids.GetSize() || count != m_pluginIds.GetSize())
        return;
    // The file is rebuilt as a whole, so keys of removed entries disappear. One entry "Cutoff"
    // with id 5 and plugin id 9 gives Count=1, Name0=Cutoff, ID0=5 and VST0=9 under [Automation].
    std::string text = std::string("[") + blockStr + "]\n" + countStr + "=" +
                       std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) {
        text += Key(nameStr, i) + "=" + static_cast<const char*>(m_names[i]) + "\n";
        text += Key(idStr, i) + "=" + std::to_string(m_ids[i]) + "\n";
        text += Key(vstStr, i) + "=" + std::to_string(m_pluginIds[i]) + "\n";
    }
    // The profile cache drops its copy, so that the next reader sees the new file.
    FlushProfile(m_filePath);
    // After a failed write the main window is not told of a change.
    if (!HsWriteFileSafely(m_filePath, text.data(), text.size()))
        return;
    FlushProfile(m_filePath);
    // SendMessage returns after the message is handled, so the pointer to the name is valid during
    // the call; a receiver that needs the name longer must copy it.
    if (CWnd* main = m_pBasics ? m_pBasics->GetMDIFrame() : nullptr)
        main->SendMessage(kMsgAutomationChanged, 0,
                          reinterpret_cast<LPARAM>(static_cast<const char*>(m_editorName)));
}

// Loads through a temporary list, then replaces the caller's arrays instead of appending to them.
void VTAutomationManagerLoadAutomation(VTBasics* basics, const char* name, CDWordArray& ids,
                                       CStringArray& names, CDWordArray& pluginIds)
{
    VTAutomationData list;
    list.Set(basics, name);
    list.LoadAutomation();
    ids.RemoveAll();
    names.RemoveAll();
    pluginIds.RemoveAll();
    for (int i = 0; i < list.m_names.GetSize(); ++i) {
        names.Add(list.m_names[i]);
        ids.Add(list.m_ids[i]);
        pluginIds.Add(list.m_pluginIds[i]);
    }
}

// ---- The dialog ----------------------------------------------------------------------------------

VTAutomationManager::VTAutomationManager(CWnd* parent) : CDialog(kTemplate, parent) {}

void VTAutomationManager::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kList, m_list);
}

// Set must have been called before the dialog opens, because the load uses its file path and the
// title its editor name.
BOOL VTAutomationManager::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    LoadAutomation();
    m_list.ResetContent();
    if (m_names.GetSize() == m_ids.GetSize())
        for (int i = 0; i < m_names.GetSize(); ++i)
            m_list.AddString(m_names[i]);
    m_list.SetUserEdit(true);
    // A name from Set has at most 255 characters; with the 19 of the suffix and the terminator
    // that makes 275.
    char title[300];
    std::snprintf(title, sizeof title, "%s Automation Manager",
                  static_cast<const char*>(m_editorName));
    SetWindowText(title);
    EnableControls();
    return result;
}

void VTAutomationManager::EnableControls()
{
    // GetCurSel is negative without a selection, which switches off the five buttons that need a
    // row. With row 0 of 3 selected, Up and Top are off while Down and Bottom are on.
    const int s = m_list.GetCurSel();
    const int n = m_list.GetCount();
    auto enable = [this](int id, bool on) {
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(on);
    };
    enable(kRemove, s >= 0);
    enable(kUp, s > 0);
    enable(kTop, s > 0);
    enable(kDown, s >= 0 && s < n - 1);
    enable(kBottom, s >= 0 && s < n - 1);
    enable(kRemoveAll, n > 0);
    enable(IDOK, m_changed);
}

// The target is the index the entry has afterwards, so it needs no correction for the removal:
// moving 0 to 2 in A, B, C leaves B, C and then inserts A at 2, giving B, C, A.
void VTAutomationManager::MoveEntry(int from, int to)
{
    const int n = m_names.GetSize();
    // MessageMap passes its rows unchecked, so a missing selection or a move past either end is
    // stopped here.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    const CString name = m_names[from];
    const DWORD id = m_ids[from];
    const DWORD vst = m_pluginIds[from];
    m_names.RemoveAt(from);
    m_ids.RemoveAt(from);
    m_pluginIds.RemoveAt(from);
    m_names.InsertAt(to, name);
    m_ids.InsertAt(to, id);
    m_pluginIds.InsertAt(to, vst);
    m_list.DeleteString(static_cast<UINT>(from));
    m_list.InsertString(to, name);
    m_list.SetCurSel(to);
    m_changed = true;
}

void VTAutomationManager::RemoveEntry(int index)
{
    if (index < 0 || index >= m_names.GetSize())
        return;
    m_names.RemoveAt(index);
    m_ids.RemoveAt(index);
    m_pluginIds.RemoveAt(index);
    m_list.DeleteString(static_cast<UINT>(index));
    m_changed = true;
}

// The list is saved before the base class ends the dialog.
void VTAutomationManager::OnOK()
{
    SaveAutomation();
    CDialog::OnOK();
}

int VTAutomationManager::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND)
        return CDialog::MessageMap(message, wParam, lParam);
    // WM_COMMAND carries the control's id in the low word and the notification code in the high
    // word.
    const int id = static_cast<int>(wParam & 0xFFFF);
    const UINT code = static_cast<UINT>(wParam >> 16);
    const int s = m_list.GetCurSel();
    const int n = m_list.GetCount();
    switch (id) {
    case kList:
        if (code == LBN_SELCHANGE)
            EnableControls();
        return 1;
    case kRemove:
        RemoveEntry(s);
        break;
    case kUp:
        MoveEntry(s, s - 1);
        break;
    case kDown:
        MoveEntry(s, s + 1);
        break;
    case kTop:
        MoveEntry(s, 0);
        break;
    case kBottom:
        MoveEntry(s, n - 1);
        break;
    case kRemoveAll:
        // Only memory is emptied here; the file keeps its entries until OK writes a count of 0.
        if (MessageBox("Are you sure you want to remove all automation parameters?", "Automation",
                       MB_YESNO) == IDYES) {
            m_list.ResetContent();
            m_names.RemoveAll();
            m_ids.RemoveAll();
            m_pluginIds.RemoveAll();
            m_changed = true;
        }
        break;
    // Ids without a case, such as IDOK, are left to the base dialog.
    default:
        return CDialog::MessageMap(message, wParam, lParam);
    }
    // Selection, row count or m_changed may differ now, so the buttons are set again.
    EnableControls();
    return 1;
}
