/*
 * Lets the user pick one of a control's values from a list and applies the pick at once, without
 * waiting for OK. Start keeps the value found on opening, fills the two group lists and builds the
 * lines; after that a new group or filter rebuilds m_lines from the control's entries. The vectors
 * and selection indexes are the state, and the widgets are refilled from them only while a window
 * exists. SelectLine writes a line's value to the control, Accept writes it once more, and Restore
 * writes the starting value back. Both endings notify the editor window before the dialog ends.
 */
#include "controls/VTEditCharStrSelect.h"

#include <algorithm>
#include <cctype>

#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "editor/VTCallback.h"

namespace {

// The editor window's message after the picker applied or restored a value.
constexpr UINT kMsgPickerClosed = 33216;

bool ContainsIgnoringCase(const std::string& text, const std::string& part)
{
    auto lower = [](std::string s) {
        // The unsigned char parameter matters: tolower is undefined for negative values, which a
        // plain char gives for characters above 127.
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal, so no length check is needed first.
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

VTEditCharStrSelect::VTEditCharStrSelect(int resource, VTDoc* document, VTCharStrControl* control,
                                         CWnd* parent)
    : CDialog(static_cast<UINT>(resource), parent), m_pDocument(document), m_pControl(control)
{
}

// Turns a value into its entry's text: with m_min 10 and m_stringOffset 0, value 12 is entry 2.
// The block is not tested here, so callers must have found one first.
std::string VTEditCharStrSelect::Entry(int v)
{
    VTCommon* block = m_pControl->GetCommon(-1);
    return m_pControl->CharStrGetStringAfterTabOneLine(m_pControl->m_stringOffset + v - block->m_min);
}

const std::string& VTEditCharStrSelect::Divider()
{
    static const std::string dividers[2] = {CharStrDividers[0], CharStrDividers[1]};
    // The mask keeps the index at 0 or 1 whatever m_levelDivider holds. The strings are static, so
    // the returned reference stays valid.
    return dividers[m_pControl->m_levelDivider & 1];
}

void VTEditCharStrSelect::Start()
{
    VTCommon* block = m_pControl->GetCommon(-1);
    // Read before any line can be applied, since this is the value Restore goes back to.
    m_start = block ? m_pControl->GetCallback()->GetData(block) : 0;
    m_level1.clear();
    m_level2.clear();
    FillLevel1();
    BuildList();
}

void VTEditCharStrSelect::FillLevel1()
{
    m_level1.clear();
    m_level1Sel = 0;
    VTCommon* block = m_pControl->GetCommon(-1);
    if (m_pControl->m_displayLevels != 0 && block) {
        // Index 0 stands for "no group"; the tests for a selection above 0 elsewhere rely on this
        // row being first.
        m_level1.push_back("---");
        // The wide counter lets the loop end even when m_max is the largest int.
        for (long long v = block->m_min; v <= block->m_max; ++v) {
            const std::string e = Entry(static_cast<int>(v));
            const size_t p = e.find(Divider());
            // An entry without a divider belongs to no group and is listed only while "---" is
            // selected. If the divider were "/", "Keys/Piano/Grand" would give the head "Keys".
            if (p == std::string::npos)
                continue;
            const std::string head = e.substr(0, p);
            if (std::find(m_level1.begin(), m_level1.end(), head) == m_level1.end())
                m_level1.push_back(head);
        }
    }
    if (m_hWnd) {
        m_level1Box.ResetContent();
        for (const std::string& item : m_level1)
            m_level1Box.AddString(item.c_str());
        m_level1Box.SetCurSel(0);
    }
    FillLevel2();
}

void VTEditCharStrSelect::FillLevel2()
{
    m_level2.clear();
    m_level2Sel = 0;
    VTCommon* block = m_pControl->GetCommon(-1);
    // A second level needs a real first-level group with a name. An entry that begins with the
    // divider yields an empty head, and for that one the list stays empty.
    if (m_pControl->m_displayLevels == 2 && block && m_level1Sel > 0 &&
        m_level1Sel < static_cast<int>(m_level1.size()) && !m_level1[static_cast<size_t>(m_level1Sel)].empty()) {
        m_level2.push_back("---");
        // The divider is part of the prefix, so that group "Key" does not also take the entries of
        // "Keys".
        const std::string prefix = m_level1[static_cast<size_t>(m_level1Sel)] + Divider();
        for (long long v = block->m_min; v <= block->m_max; ++v) {
            const std::string e = Entry(static_cast<int>(v));
            if (!StartsWith(e, prefix))
                continue;
            const std::string rest = e.substr(prefix.size());
            const size_t p = rest.find(Divider());
            if (p == std::string::npos)
                continue;
            const std::string head = rest.substr(0, p);
            if (std::find(m_level2.begin(), m_level2.end(), head) == m_level2.end())
                m_level2.push_back(head);
        }
    }
    if (m_hWnd) {
        m_level2Box.ResetContent();
        for (const std::string& item : m_level2)
            m_level2Box.AddString(item.c_str());
        m_level2Box.SetCurSel(0);
    }
}

// Goes through the whole value range again and keeps the entries that pass both the groups and the
// filter. m_lineSel ends as the row of the control's present value, or -1 when that value is
// filtered out.
void VTEditCharStrSelect::BuildList()
{
    m_lines.clear();
    m_lineSel = -1;
    VTCommon* block = m_pControl->GetCommon(-1);
    if (!block)
        return;
    std::string prefix;
    if (m_pControl->m_displayLevels != 0 && m_level1Sel > 0 &&
        m_level1Sel < static_cast<int>(m_level1.size())) {
        prefix = m_level1[static_cast<size_t>(m_level1Sel)] + Divider();
        if (m_pControl->m_displayLevels == 2 && m_level2Sel > 0 &&
            m_level2Sel < static_cast<int>(m_level2.size()))
            prefix += m_level2[static_cast<size_t>(m_level2Sel)] + Divider();
    }
    const std::string filter = m_filter.substr(0, 255);
    // Counted from m_min like the numbers in m_lines: with m_min 10 and data 12, the row holding 2
    // is the current one.
    const long long current = static_cast<long long>(m_pControl->GetCallback()->GetData(block)) - block->m_min;
    for (long long v = block->m_min; v <= block->m_max; ++v) {
        const std::string e = Entry(static_cast<int>(v));
        // The filter looks at the whole entry, so typing a group's name finds its members although
        // the shown text is cut below.
        if ((!prefix.empty() && !StartsWith(e, prefix)) ||
            (!filter.empty() && !ContainsIgnoringCase(e, filter)))
            continue;
        std::string shown = e;
        if (m_pControl->m_displayLevels != 0) {
            // With levels on, only the part after the last divider is shown: "Grand" for
            // "Keys/Piano/Grand".
            const size_t last = e.rfind(Divider());
            if (last != std::string::npos)
                shown = e.substr(last + Divider().size());
        }
        const int k = static_cast<int>(v - block->m_min);
        if (k == current)
            m_lineSel = static_cast<int>(m_lines.size());
        m_lines.emplace_back(shown, k);
    }
    ShowLines();
}

// Rows must stand in the order of m_lines, because m_lineSel and the list box's selection are used
// as the same index.
void VTEditCharStrSelect::ShowLines()
{
    if (!m_hWnd)
        return;
    m_list.SetRedraw(0);
    m_list.ResetContent();
    for (const auto& line : m_lines) {
        const int at = m_list.AddString(line.first.c_str());
        m_list.SetItemData(at, static_cast<unsigned long>(line.second));
    }
    m_list.SetCurSel(m_lineSel);
    m_list.SetRedraw(1);
}

void VTEditCharStrSelect::SelectLevel1(int index)
{
    m_level1Sel = index;
    // Level 2 is refilled before the list is built: its old index belongs to the former group and
    // is reset to 0 there.
    FillLevel2();
    BuildList();
}

void VTEditCharStrSelect::SelectLevel2(int index)
{
    m_level2Sel = index;
    if (m_pControl->m_displayLevels == 2)
        BuildList();
}

void VTEditCharStrSelect::SetFilter(const std::string& text)
{
    m_filter = text;
    BuildList();
}

void VTEditCharStrSelect::SelectLine(int index, bool release)
{
    // Also drops the -1 a list box reports when nothing is selected.
    if (index < 0 || index >= static_cast<int>(m_lines.size()))
        return;
    m_lineSel = index;
    VTCommon* block = m_pControl->GetCommon(-1);
    // The number is a distance from Min, passed with true as second argument; Restore passes plain
    // data with false.
    m_pControl->SetVal(m_lines[static_cast<size_t>(index)].second, true, block, 0, true, false,
                       false);
    if (release)
        m_pControl->TransmitOnRelease(nullptr);
}

bool VTEditCharStrSelect::Accept()
{
    if (m_lineSel < 0 || m_lineSel >= static_cast<int>(m_lines.size()))
        return false;
    // Applied again with the release step, so that a line reached by the wheel, which skips that
    // step, is transmitted on OK.
    SelectLine(m_lineSel);
    NotifyWindow();
    return true;
}

void VTEditCharStrSelect::Restore()
{
    VTCallback* callback = m_pControl->GetCallback();
    if (callback->GetControl(m_pControl->m_id) == m_pControl) {
        m_pControl->SetVal(m_start, false, m_pControl->GetCommon(-1), 0, true, false, false);
        m_pControl->TransmitOnRelease(nullptr);
    }
    NotifyWindow();
}

void VTEditCharStrSelect::NotifyWindow()
{
    if (CWnd* window = reinterpret_cast<CWnd*>(m_pControl->GetCallback()->GetWnd()))
        window->SendMessage(kMsgPickerClosed, 0, 0);
}

void VTEditCharStrSelect::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kFilter, m_filterField);
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kLevel1, m_level1Box);
    DDX_Control(dx, kLevel2, m_level2Box);
}

BOOL VTEditCharStrSelect::OnInitDialog()
{
    // The base call comes first: in MFC it runs DoDataExchange, which attaches the boxes that
    // Start fills.
    const BOOL result = CDialog::OnInitDialog();
    if (CWnd* help = GetDlgItem(kHelp))
        help->ShowWindow(SW_HIDE);
    Start();
    m_level1Box.EnableWindow(m_pControl->m_displayLevels != 0);
    m_level2Box.EnableWindow(m_pControl->m_displayLevels == 2);
    if (m_lineSel >= 0)
        m_list.SetTopIndex(m_lineSel);
    return result;
}

void VTEditCharStrSelect::OnOK()
{
    if (Accept())
        EndDialog(IDOK);
}

void VTEditCharStrSelect::OnCancel()
{
    Restore();
    EndDialog(IDCANCEL);
}

int VTEditCharStrSelect::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        const UINT code = static_cast<UINT>(wParam >> 16);
        if (id == kLevel1 && code == CBN_SELCHANGE) {
            SelectLevel1(m_level1Box.GetCurSel());
            return 1;
        }
        if (id == kLevel2 && code == CBN_SELCHANGE) {
            SelectLevel2(m_level2Box.GetCurSel());
            return 1;
        }
        if (id == kFilter && (code == EN_CHANGE || code == EN_KILLFOCUS)) {
            CString text;
            m_filterField.GetWindowText(text);
            SetFilter(static_cast<const char*>(text));
            return 1;
        }
        if (id == kList && code == LBN_SELCHANGE) {
            SelectLine(m_list.GetCurSel());
            return 1;
        }
        // The click before it has already chosen the line through LBN_SELCHANGE, so OnOK finds
        // m_lineSel set.
        if (id == kList && code == LBN_DBLCLK) {
            OnOK();
            return 1;
        }
    }
    if (message == WM_MOUSEWHEEL && m_lineSel >= 0) {
        // The high word is signed: 0xFF88 is -120 and moves one line down. Only the sign counts,
        // so a message moves one line at most.
        const short delta = static_cast<short>(wParam >> 16);
        const int last = static_cast<int>(m_lines.size()) - 1;
        int next = m_lineSel;
        if (delta < 0 && m_lineSel < last)
            next = m_lineSel + 1;
        else if (delta >= 0 && m_lineSel > 0)
            next = m_lineSel - 1;
        if (next != m_lineSel) {
            SelectLine(next, false);
            if (m_hWnd)
                m_list.SetCurSel(next);
        }
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}
