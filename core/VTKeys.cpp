// VTKeys: the tag dialog's lists, buttons and writing, and the update mode.
#include "core/VTKeys.h"

#include <cstdio>
#include <cstring>

#include "core/TVTKey.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"

namespace {

// The update mode, one per process: whether a key rename may end the dialog; the renamed key's
// old and new names; whether the user asked for the rename to reach the files.
int g_updateMode = 0;
// Both name buffers are handed out by pointer, so a caller sees later changes in them, and the
// next opening of the dialog empties them.
char g_sourceKey[256] = {};
char g_modKey[256] = {};
int g_modifyState = 0;

constexpr int kAltNameSize = 32;
constexpr int kFieldLimit = 15;
constexpr const char* kTagsCaption = "Tags";
constexpr const char* kRemovePrompt =
    "Once an entry is removed it can't be recovered!\nAre you sure you want to remove?";

}  // namespace

// Called before the dialog to set the mode and again afterwards to fetch the outcome. Each call
// sets the mode, so a call made only to read must still pass the wanted one. The two names are
// live pointers, while the state is a copy taken at this moment.
void VTBasicsVTKeysUpdateMode(int mode, int* modifyState, char** sourceKey, char** newKey)
{
    g_updateMode = mode;
    if (sourceKey != nullptr)
        *sourceKey = g_sourceKey;
    if (newKey != nullptr)
        *newKey = g_modKey;
    if (modifyState != nullptr)
        *modifyState = g_modifyState;
}

int TagInsertPosition(const std::vector<std::string>& names, const std::string& name)
{
    // Finds the first entry greater than name, so the list must already be in strcmp order, where
    // capitals come before small letters. In {"Bass", "Lead"}, "Keys" goes to 1, and "bass" goes
    // to 2, after both. An equal name goes behind its twin.
    for (size_t i = 0; i < names.size(); ++i)
        if (std::strcmp(names[i].c_str(), name.c_str()) > 0)
            return static_cast<int>(i);
    return static_cast<int>(names.size());
}

VTKeys::VTKeys(VTBasics* basics, const char* path, CWnd* parent)
    : CDialog(kTemplate, parent),
      m_file(path != nullptr && path[0] != 0 ? path : TagFilePath(basics)),
      m_nameSize(path != nullptr && path[0] != 0 ? kAltNameSize : kTagNameSize),
      m_basics(basics)
{
}

void VTKeys::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kCategories, m_categories);
    DDX_Control(dx, kKeys, m_keys);
    DDX_Control(dx, kCategoryName, m_categoryName);
    DDX_Control(dx, kKeyName, m_keyName);
    DDX_Control(dx, kApplyToFiles, m_apply);
}

BOOL VTKeys::OnInitDialog()
{
    // The base call runs the data exchange that binds the controls, so no list or field may be
    // touched before it.
    const BOOL result = CDialog::OnInitDialog();
    m_categories.ResetContent();
    m_keys.ResetContent();
    m_categories.SetUserEdit(true);
    m_keys.SetUserEdit(true);
    for (const TagName& category : ReadTagCategories(m_file.c_str(), m_nameSize))
        m_categories.AddString(category.name.c_str());
    if (m_categories.GetCount() > 0)
        m_categories.SetCurSel(0);
    UpdateKeyList();
    // Cleared at each opening, so names read afterwards come from this run of the dialog.
    g_sourceKey[0] = 0;
    g_modKey[0] = 0;
    // The check box matters only when a rename may end the dialog, so it is disabled outside the
    // update mode.
    m_apply.EnableWindow(g_updateMode != 0);
    // The limit holds for typing only; a longer name from the file is still shown in full by
    // SetWindowText.
    m_categoryName.LimitText(kFieldLimit);
    m_keyName.LimitText(kFieldLimit);
    SetState();
    return result;
}

std::vector<std::string> VTKeys::Rows(const CListBox& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetText(i, text);
        rows.emplace_back(static_cast<const char*>(text));
    }
    return rows;
}

std::string VTKeys::FieldText(const CEdit& field) const
{
    // Takes at most 63 characters, well above the 15 that can be typed.
    char text[64] = {};
    field.GetWindowText(text, sizeof text);
    return text;
}

int VTKeys::InsertSorted(CListBox& list, const std::string& name)
{
    const int at = list.InsertString(TagInsertPosition(Rows(list), name), name.c_str());
    // Selecting from code sends no LBN_SELCHANGE, so the key list is not reloaded. RenameCategory
    // depends on this, and AddCategory clears the keys itself for the same reason.
    list.SetCurSel(at);
    return at;
}

void VTKeys::Enable(int id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on ? TRUE : FALSE);
}

// The limits on the number of categories and keys are kept here, by disabling the Add buttons. Any
// new operation that changes a list, a selection or a field must therefore end with this call.
void VTKeys::SetState()
{
    const bool categoryText = !FieldText(m_categoryName).empty();
    const bool keyText = !FieldText(m_keyName).empty();
    const bool category = m_categories.GetCurSel() >= 0;
    const bool key = m_keys.GetCurSel() >= 0;
    Enable(kAddCategory, m_categories.GetCount() < kMaxTagCategories && categoryText);
    Enable(kRenameCategory, categoryText && category);
    Enable(kRemoveCategory, category);
    Enable(kAddKey, m_keys.GetCount() < kMaxTagKeys && keyText);
    Enable(kRenameKey, keyText && key);
    Enable(kRemoveKey, key);
}

void VTKeys::UpdateKeyList()
{
    m_keys.ResetContent();
    m_keyName.SetWindowText("");
    const int selected = m_categories.GetCurSel();
    if (selected < 0)
        return;
    CString category;
    m_categories.GetText(selected, category);
    m_categoryName.SetWindowText(category);
    // The keys come from the file each time, not from memory. That is why every edit is written at
    // once: an unwritten one would be lost on the next change of category.
    for (const TagName& key : ReadTagKeys(m_file.c_str(), category, m_nameSize))
        m_keys.AddString(key.name.c_str());
}

void VTKeys::WriteCategories()
{
    const char* file = m_file.c_str();
    // A null key deletes the whole section. Without this, going from five categories to four would
    // leave the old Cat4 entry behind.
    WritePrivateProfileString(kTagCategoriesSection, nullptr, nullptr, file);
    const std::vector<std::string> rows = Rows(m_categories);
    WritePrivateProfileString(kTagCategoriesSection, "Number", std::to_string(rows.size()).c_str(), file);
    for (size_t i = 0; i < rows.size(); ++i)
        WritePrivateProfileString(kTagCategoriesSection, ("Cat" + std::to_string(i)).c_str(),
                                  rows[i].c_str(), file);
}

void VTKeys::WriteKeys()
{
    // The section is chosen by the category selected now, so callers must have the right row
    // selected before they write.
    const int selected = m_categories.GetCurSel();
    if (selected < 0)
        return;
    CString category;
    m_categories.GetText(selected, category);
    const std::string section = TagKeySection(category);
    const char* file = m_file.c_str();
    WritePrivateProfileString(section.c_str(), nullptr, nullptr, file);
    const std::vector<std::string> rows = Rows(m_keys);
    // A category without keys has no section at all, whereas WriteCategories still writes a Number
    // of 0.
    if (rows.empty())
        return;
    WritePrivateProfileString(section.c_str(), "Number", std::to_string(rows.size()).c_str(), file);
    for (size_t i = 0; i < rows.size(); ++i)
        WritePrivateProfileString(section.c_str(), ("Key" + std::to_string(i)).c_str(), rows[i].c_str(), file);
}

bool VTKeys::AskRemove()
{
    return MessageBox(kRemovePrompt, kTagsCaption, MB_YESNO) == IDYES;
}

void VTKeys::AddCategory()
{
    const std::string name = FieldText(m_categoryName);
    if (name.empty())
        return;
    if (m_categories.FindStringExact(-1, name.c_str()) >= 0) {
        MessageBox("The tag category already exists!", kTagsCaption, MB_OK);
        return;
    }
    InsertSorted(m_categories, name);
    WriteCategories();
    m_keys.ResetContent();
    m_categoryName.SetWindowText("");
    SetState();
}

void VTKeys::RenameCategory()
{
    const std::string name = FieldText(m_categoryName);
    const int selected = m_categories.GetCurSel();
    if (name.empty() || selected < 0)
        return;
    // This also refuses a rename to the unchanged name, which matters: old and new section would
    // be the same one, written and then deleted below.
    if (m_categories.FindStringExact(-1, name.c_str()) >= 0) {
        MessageBox("The tag category already exists!", kTagsCaption, MB_OK);
        return;
    }
    CString old;
    m_categories.GetText(selected, old);
    // Worked out while the old row still exists, since the deletion below needs it.
    const std::string oldSection = TagKeySection(old);
    m_categories.DeleteString(static_cast<UINT>(selected));
    InsertSorted(m_categories, name);
    // The order counts. InsertSorted has selected the new name and the key list still shows the
    // old category's keys, so this writes them under the new section. Only then is the old section
    // deleted, so the keys are in the file at every step.
    WriteKeys();
    WritePrivateProfileString(oldSection.c_str(), nullptr, nullptr, m_file.c_str());
    WriteCategories();
    SetState();
}

void VTKeys::RemoveCategory()
{
    const int selected = m_categories.GetCurSel();
    if (selected < 0 || !AskRemove())
        return;
    CString category;
    m_categories.GetText(selected, category);
    WritePrivateProfileString(TagKeySection(category).c_str(), nullptr, nullptr, m_file.c_str());
    m_categories.DeleteString(static_cast<UINT>(selected));
    // The keys on display belonged to the removed category, whose section is already gone.
    m_keys.ResetContent();
    WriteCategories();
    SetState();
}

void VTKeys::AddKey()
{
    const std::string name = FieldText(m_keyName);
    if (name.empty())
        return;
    if (m_keys.FindStringExact(-1, name.c_str()) >= 0) {
        MessageBox("The new tag already exists!", nullptr, MB_OK);
        return;
    }
    InsertSorted(m_keys, name);
    WriteKeys();
    m_keyName.SetWindowText("");
    SetState();
}

void VTKeys::RenameKey()
{
    const std::string name = FieldText(m_keyName);
    const int selected = m_keys.GetCurSel();
    if (name.empty() || selected < 0)
        return;
    if (m_keys.FindStringExact(-1, name.c_str()) >= 0) {
        MessageBox("The modified tag already exists!", nullptr, MB_OK);
        return;
    }
    CString old;
    m_keys.GetText(selected, old);
    // The old name is noted for every rename, but the new one only when the rename is to reach the
    // files. A filled new name is thus the sign of a rename to pass on.
    std::snprintf(g_sourceKey, sizeof g_sourceKey, "%s", static_cast<const char*>(old));
    m_keys.DeleteString(static_cast<UINT>(selected));
    InsertSorted(m_keys, name);
    WriteKeys();
    g_modifyState = m_apply.GetCheck() != 0 ? 1 : 0;
    // Needs both the ticked box and the update mode. The dialog then closes with 1 at once, so
    // each opening passes on at most one rename, and the opener fetches both names through
    // VTBasicsVTKeysUpdateMode.
    if (g_modifyState != 0 && g_updateMode != 0) {
        std::snprintf(g_modKey, sizeof g_modKey, "%s", name.c_str());
        EndDialog(1);
        return;
    }
    SetState();
}

void VTKeys::RemoveKey()
{
    const int selected = m_keys.GetCurSel();
    if (selected < 0 || !AskRemove())
        return;
    m_keys.DeleteString(static_cast<UINT>(selected));
    WriteKeys();
    SetState();
}

int VTKeys::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND)
        return CDialog::MessageMap(message, wParam, lParam);
    // WM_COMMAND packs the control id in the low word and the notification in the high word:
    // 0x00010064 is control 100 with code 1.
    const int id = static_cast<int>(wParam & 0xFFFF);
    const UINT code = static_cast<UINT>(wParam >> 16);
    switch (id) {
    case kAddCategory: AddCategory(); return 1;
    case kRenameCategory: RenameCategory(); return 1;
    case kRemoveCategory: RemoveCategory(); return 1;
    case kAddKey: AddKey(); return 1;
    case kRenameKey: RenameKey(); return 1;
    case kRemoveKey: RemoveKey(); return 1;
    case kHelp:
        // The name size doubles as the mark of a dialog opened on a given path, which has its own
        // help topic.
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(m_nameSize == kAltNameSize ? 1 : 2, 0);
        return 1;
    case kCategories:
        if (code == LBN_SELCHANGE) {
            UpdateKeyList();
            SetState();
            return 1;
        }
        break;
    case kKeys:
        if (code == LBN_SELCHANGE) {
            const int selected = m_keys.GetCurSel();
            if (selected >= 0) {
                CString key;
                m_keys.GetText(selected, key);
                // Copies the chosen tag into the field, so a rename starts from its present name.
                m_keyName.SetWindowText(key);
            }
            SetState();
            return 1;
        }
        break;
    case kCategoryName:
    case kKeyName:
        if (code == EN_CHANGE) {
            SetState();
            return 1;
        }
        break;
    default: break;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- the services object's entries ----------------------------------------------------------

int VTBasics::VTBasicsSetVTKeys(CWnd* parent) { return VTBasicsSetVTKeysAlt(nullptr, parent); }

int VTBasics::VTBasicsSetVTKeysAlt(char* path, CWnd* parent)
{
    const HMODULE previous = AfxGetResourceHandle();
    // The dialog template is looked up through the current resource handle, which may belong to
    // another module. It is switched to the application's own for the dialog and put back
    // afterwards, so the caller's resources load as before.
    AfxSetResourceHandle(AfxGetInstanceHandle());
    VTKeys dialog(this, path, parent);
    const auto result = static_cast<int>(dialog.DoModal());
    AfxSetResourceHandle(previous);
    return result;
}
