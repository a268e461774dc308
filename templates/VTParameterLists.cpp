/*
 * Keeps named lists of control ids as comma-separated INI entries and runs the dialogs that name
 * and pick them. StoreParameterList builds an entry with ParameterListEntry and writes it under
 * its index; ParameterListNames and ParameterListIds read it back through StoredEntry, one taking
 * the text before the first comma, the other the numbers after it. "Count" bounds the indexes that
 * are looked at. The picker adds names in index order and hands its row back in m_selected.
 */
#include "templates/VTParameterLists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/InstrumentIni.h"
#include "core/SharedDialogs.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"

namespace {

constexpr const char* kSection = "Parameter Select List";
constexpr size_t kEntryLimit = 4999;

std::string StoredEntry(const char* ini, int index, int size)
{
    char key[16];
    std::snprintf(key, sizeof key, "%d", index);
    // One zeroed byte more than the size passed on, so the text ends even when all of that size is
    // filled.
    std::vector<char> text(static_cast<size_t>(size) + 1);
    InstrumentIniString(kSection, key, "", text.data(), size, ini);
    return text.data();
}

std::string ListName(const std::string& entry) { return entry.substr(0, entry.find(',')); }

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

std::string ParameterListEntry(const char* name, const std::vector<int>& ids)
{
    std::string entry(name ? name : "", name ? strnlen(name, kEntryLimit) : 0);
    entry += ',';
    for (int id : ids) {
        const std::string part = std::to_string(id) + ",";
        // Stops before an id that would not fit whole, so no number is cut: at 4996 characters
        // "12," still fits, "345," does not.
        if (entry.size() + part.size() > kEntryLimit)
            break;
        entry += part;
    }
    // Cuts only when the name alone has 4999 characters: the comma is then lost and the entry has
    // no ids.
    return entry.substr(0, kEntryLimit);
}

std::vector<std::string> ParameterListNames(const char* ini)
{
    std::vector<std::string> names;
    const int count = InstrumentIniInt(kSection, "Count", 0, ini);
    // A missing key still adds an empty name, which keeps each position equal to its index.
    for (int i = 0; i < count && i < 100000; ++i)
        names.push_back(ListName(StoredEntry(ini, i, 256)));
    return names;
}

std::vector<int> ParameterListIds(const char* ini, int index)
{
    std::vector<int> ids;
    const std::string entry = StoredEntry(ini, index, static_cast<int>(kEntryLimit) + 1);
    size_t at = entry.find(',');
    // For "Mix,12,345," the commas at 3, 6 and 10 give 12 and 345; nothing follows the last one,
    // so the loop ends.
    while (at != std::string::npos && at + 1 < entry.size()) {
        const size_t next = entry.find(',', at + 1);
        const std::string number = entry.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        if (!number.empty())
            ids.push_back(std::atoi(number.c_str()));
        at = next;
    }
    return ids;
}

ParameterListStore StoreParameterList(CWnd* owner, const char* ini, const char* name,
                                      const std::vector<int>& ids)
{
    const std::string entry = ParameterListEntry(name, ids);
    // Taken from the built entry, so both compared names are cut at their first comma.
    const std::string wanted = ListName(entry);
    const int count = InstrumentIniInt(kSection, "Count", 0, ini);
    for (int i = 0; i < count; ++i) {
        const std::string stored = ListName(StoredEntry(ini, i, 256));
        if (!SameIgnoringCase(stored, wanted))
            continue;
        char question[400];
        std::snprintf(question, sizeof question, "%s already exists. Replace it?", stored.c_str());
        if (MessageBox(owner, question, "Editor Window", MB_YESNO) != IDYES)
            return ParameterListStore::Kept;
        const std::string key = std::to_string(i);
        return InstrumentIniWrite(kSection, key.c_str(), entry.c_str(), ini) ? ParameterListStore::Replaced
                                                                             : ParameterListStore::Failed;
    }
    const std::string key = std::to_string(count);
    const std::string next = std::to_string(count + 1);
    // The entry goes in before "Count" rises, so a failed first write leaves the readable lists as
    // they were.
    if (!InstrumentIniWrite(kSection, key.c_str(), entry.c_str(), ini) ||
        !InstrumentIniWrite(kSection, "Count", next.c_str(), ini))
        return ParameterListStore::Failed;
    return ParameterListStore::Added;
}

// ---- The dialogs ---------------------------------------------------------------------------------

void VTSaveParameterList::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kName, m_name);
}

void VTParameterList::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The list is bound on the way in; its row is read on the way out, while the control still
    // exists.
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kList, m_list);
    else
        m_selected = m_list.GetCurSel();
}

BOOL VTParameterList::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_list.ResetContent();
    for (const std::string& name : ParameterListNames(m_ini.c_str()))
        m_list.AddString(name.c_str());
    m_list.SetUserEdit(true);
    if (m_selected >= 0)
        m_list.SetCurSel(m_selected);
    EnableOk();
    return result;
}

void VTParameterList::EnableOk()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_list.GetCurSel() >= 0);
}

int VTParameterList::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && static_cast<int>(wParam & 0xFFFF) == kList) {
        const UINT code = static_cast<UINT>(wParam >> 16);
        // Runs on each notification of the list, so OK follows the selection.
        EnableOk();
        if (code == LBN_DBLCLK && m_list.GetCurSel() >= 0)
            OnOK();
        return 1;
    }
    if (HelpButtonClicked(message, wParam, 171))
        return 1;
    return CDialog::MessageMap(message, wParam, lParam);
}
