/*
 * Lets the user edit a list control's fixed-size text entries in a dialog that shows one page of
 * them at a time. The constructor copies the entries out of the list's table, and the dialog works
 * on that copy. Before the page changes or OK is carried out, the visible fields are stored in the
 * copy under the current page. Only OK writes the copy back to the table, so leaving by Cancel
 * changes nothing.
 */
#include "controls/VTEditCharStrExtendedSelect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/VTCharStrControl.h"
#include "controls/VTControl.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"

namespace {

constexpr UINT kHelpTopic = 25002;

}  // namespace

VTEditCharStrExtendedSelect::VTEditCharStrExtendedSelect(VTCharStrControl& list, CWnd* parent)
    : CDialog(kTemplate, parent), m_pList(&list)
{
    const int count = EntryCount();
    const int size = EntrySize();
    for (int i = 0; i < count; ++i) {
        // Entries lie back to back: with a size of 16, entry 3 starts at byte 48. At most size - 1
        // characters are read, so an entry without a closing zero does not run into the next.
        const char* entry = list.m_table.data() + static_cast<size_t>(i) * size;
        m_entries.emplace_back(entry, strnlen(entry, static_cast<size_t>(size - 1)));
    }
}

int VTEditCharStrExtendedSelect::EntrySize() const { return m_pList->m_numChars; }

// Only entries the table holds whole.
int VTEditCharStrExtendedSelect::EntryCount() const
{
    const int size = EntrySize();
    if (size <= 0 || m_pList->m_numStrings <= 0)
        return 0;
    // If 10 strings of 16 bytes are claimed but the table holds 100 bytes, 100 / 16 = 6 entries
    // are used.
    return std::min<int>(m_pList->m_numStrings, static_cast<int>(m_pList->m_table.size() / size));
}

void VTEditCharStrExtendedSelect::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kPageList, m_pages);
    // The fields' control ids must run on without gaps from kFirstEntry.
    for (int row = 0; row < kPageSize; ++row)
        DDX_Control(dx, kFirstEntry + row, m_fields[row]);
}

BOOL VTEditCharStrExtendedSelect::OnInitDialog()
{
    // Has to come first: the base class runs DoDataExchange, which attaches the list and fields to
    // their windows.
    const BOOL result = CDialog::OnInitDialog();
    const int count = static_cast<int>(m_entries.size());
    if (count <= 0) {
        UpdateNumbers();
        return result;
    }
    // With 32 rows a page, 33 entries give (33 - 1) / 32 = 1, so pages 0 and 1. The label names
    // the full page even if the last one is partly filled.
    for (int page = 0; page <= (count - 1) / kPageSize; ++page) {
        char line[40];
        std::snprintf(line, sizeof line, "%d to %d", page * kPageSize,
                      page * kPageSize + kPageSize - 1);
        m_pages.AddString(line);
    }
    m_pages.SetCurSel(0);
    for (CEdit& field : m_fields)
        field.SetLimitText(EntrySize() - 1);
    UpdateNumbers();
    return result;
}

void VTEditCharStrExtendedSelect::UpdateNumbers()
{
    const int count = static_cast<int>(m_entries.size());
    for (int row = 0; row < kPageSize; ++row) {
        const int index = m_page * kPageSize + row;
        char number[16];
        std::snprintf(number, sizeof number, "%d", index);
        SetDlgItemText(kFirstNumber + row, number);
        // Rows past the last entry are shown blank, and text typed there is dropped, as
        // GetCharStrText stops at the entry count.
        m_fields[row].SetWindowText(index < count ? m_entries[static_cast<size_t>(index)].c_str()
                                                  : "");
    }
}

void VTEditCharStrExtendedSelect::GetCharStrText()
{
    const int count = static_cast<int>(m_entries.size());
    const size_t limit = static_cast<size_t>(std::max(EntrySize() - 1, 0));
    for (int row = 0; row < kPageSize && m_page * kPageSize + row < count; ++row) {
        CString text;
        m_fields[row].GetWindowText(text);
        std::string entry = static_cast<const char*>(text);
        // OnOK copies entries without a length check and relies on this cut.
        entry.resize(std::min(entry.size(), limit));
        m_entries[static_cast<size_t>(m_page * kPageSize + row)] = entry;
    }
}

// A list that loses its selection leaves the page where it was.
void VTEditCharStrExtendedSelect::OnSelchangeListBox()
{
    // Must run before m_page changes, or the fields would be stored under the wrong page.
    GetCharStrText();
    const int selected = m_pages.GetCurSel();
    const int last = m_entries.empty() ? 0 : (static_cast<int>(m_entries.size()) - 1) / kPageSize;
    if (selected >= 0)
        m_page = std::min(selected, last);
    UpdateNumbers();
}

void VTEditCharStrExtendedSelect::OnOK()
{
    GetCharStrText();
    const int size = EntrySize();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        char* entry = m_pList->m_table.data() + i * static_cast<size_t>(size);
        // Clearing the whole slot removes the tail of a longer old text and leaves the closing
        // zero.
        std::memset(entry, 0, static_cast<size_t>(size));
        std::memcpy(entry, m_entries[i].data(), m_entries[i].size());
    }
    CDialog::OnOK();
}

void VTEditCharStrExtendedSelect::OnHelp()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(kHelpTopic, 0);
}

int VTEditCharStrExtendedSelect::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = static_cast<UINT>(wParam & 0xFFFF);
        // The low word holds the control id and the high word the notification code.
        const UINT code = static_cast<UINT>(wParam >> 16 & 0xFFFF);
        if (id == kPageList && code == LBN_SELCHANGE) {
            OnSelchangeListBox();
            return 1;
        }
        if (id == kHelp) {
            OnHelp();
            return 1;
        }
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

int EditCharStrEntries(VTCharStrControl& list, CWnd* parent)
{
    // The module's resources are current while the dialog runs.
    const HMODULE saved = AfxGetResourceHandle();
    AfxSetResourceHandle(VTEditControlInstance());
    int answer = 0;
    {
        // The inner block destroys the dialog before the previous resource handle is restored.
        VTEditCharStrExtendedSelect dialog(list, parent);
        answer = static_cast<int>(dialog.DoModal());
    }
    AfxSetResourceHandle(saved);
    return answer;
}
