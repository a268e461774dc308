// The template-authoring dialogs: what each fills in and reads back.
#include "templates/VTAuthoringDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/VTControl.h"
#include "editor/VTCallback.h"
#include "core/VTBasics.h"
#include "editor/VTControlArray.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"

// Moves values between dialog controls and members, and for the list dialogs between a
// VTControlArray and list boxes. DoDataExchange attaches the list members, so each OnInitDialog
// calls the base class before it touches a list. The name and help editor works on string copies
// that run parallel to the array by index and writes them to the controls only in OnOK, so the
// array must keep its order while that dialog is open. Duplicate settings outlive their dialog in
// file-level variables, which Recall reads and Remember writes.
void WJEditingMessageDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, kDontShow, m_dontShow);
}

// A handled Help click returns 1 and goes no further; everything else falls through to CDialog. A
// derived dialog with its own MessageMap has to end in this one, or its Help button stops working.
int HelpDialog::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HelpButtonClicked(message, wParam, m_helpTopic))
        return 1;
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- DupDlg ---------------------------------------------------------------------------------------

namespace {

// The duplicate settings last confirmed: count, then the five parameter steps.
int g_dupCount = 1;
// Slot order is retrieve, store, W, Y, Z; Recall and Remember both rely on it and must change
// together.
int g_dupSteps[5] = {};

// Snprintf into a std::string.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    char text[512];
    // Text beyond 511 characters is cut, and the result is still terminated.
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

void DupDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    struct Field {
        int id;
        int* value;
    } const fields[] = {{101, &m_startX},       {102, &m_startY},        {103, &m_stepX},
                        {104, &m_stepY},        {105, &m_count},         {106, &m_retrieveStep},
                        {107, &m_storeStep},    {12013, &m_defaultWStep}, {12014, &m_defaultYStep},
                        {12002, &m_defaultZStep}};
    // One loop gives every field the same bounds, 0 to 32767. Each check directly follows its own
    // transfer, because MFC validation applies to the field exchanged last. As steps can't be
    // negative, Place only moves copies right and down: start 10 and step 20 put copy 3 at 70.
    for (const Field& f : fields) {
        DDX_Text(dx, f.id, *f.value);
        DDV_MinMaxInt(dx, *f.value, 0, 32767);
    }
}

// Start position and X/Y steps are left as they are, since only the count and parameter steps are
// kept between uses.
void DupDlg::Recall()
{
    m_count = g_dupCount;
    m_retrieveStep = g_dupSteps[0];
    m_storeStep = g_dupSteps[1];
    m_defaultWStep = g_dupSteps[2];
    m_defaultYStep = g_dupSteps[3];
    m_defaultZStep = g_dupSteps[4];
}

void DupDlg::Remember() const
{
    g_dupCount = m_count;
    g_dupSteps[0] = m_retrieveStep;
    g_dupSteps[1] = m_storeStep;
    g_dupSteps[2] = m_defaultWStep;
    g_dupSteps[3] = m_defaultYStep;
    g_dupSteps[4] = m_defaultZStep;
}

// ---- Id checks ------------------------------------------------------------------------------------

void CrossRefDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kList, m_list);
}

std::vector<std::string> CrossRefDlg::Lines(VTControlArray& controls)
{
    std::vector<std::string> lines;
    // Starting j after i reports each pair once and never pairs a control with itself. Three
    // controls sharing an Id make three pairs, hence six lines.
    for (int i = 0; i < controls.GetSize(); ++i)
        for (int j = i + 1; j < controls.GetSize(); ++j) {
            VTControl* a = controls.GetAt(i);
            VTControl* b = controls.GetAt(j);
            if (a->m_id != b->m_id)
                continue;
            lines.push_back(Format("Id=%d\t%s at (%d,%d) Layer=%d", a->m_id, a->GetTypeName(), a->m_left, a->m_top,
                                   a->m_layer));
            // The second line has no Id, only the tab, so it reads as a continuation of the line
            // above it.
            lines.push_back(Format("\t%s at (%d,%d) Layer=%d", b->GetTypeName(), b->m_left, b->m_top, b->m_layer));
        }
    return lines;
}

BOOL CrossRefDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (const std::string& line : Lines(*m_pControls))
        m_list.AddString(line.c_str());
    return TRUE;
}

void CrossUseDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kList, m_list);
}

// Relies on the row index being equal to the Id, so the list box must not sort: sorted as text,
// "10" would come before "2".
void CrossUseDlg::Fill()
{
    // Drawing stays off while 50000 rows are added and the used ones replaced; it is turned on
    // again at the end.
    m_list.SetRedraw(0);
    m_list.ResetContent();
    char text[64];
    for (int id = 0; id < kIds; ++id) {
        std::snprintf(text, sizeof text, "%d", id);
        m_list.AddString(text);
    }
    for (int i = 0; i < m_pControls->GetSize(); ++i) {
        VTControl* c = m_pControls->GetAt(i);
        // Ids from kIds upwards have no row here.
        if (c->m_id >= kIds)
            continue;
        std::snprintf(text, sizeof text, "%d at (%d,%d) L=%d", c->m_id, c->m_left, c->m_top, c->m_layer);
        // Deleting and inserting at the same index leaves the rows below at their own Ids. When
        // several controls share an Id, the last one in the array is the one shown.
        m_list.DeleteString(c->m_id);
        m_list.InsertString(c->m_id, text);
        // A newly inserted row starts unselected, so the selection is set after the insertion.
        m_list.SetSel(c->m_id, true);
    }
    m_list.SetRedraw(1);
}

BOOL CrossUseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    Fill();
    return TRUE;
}

// ---- Names and help texts -------------------------------------------------------------------------

void NameAndHelpEditorDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kNames, m_names);
    DDX_Control(dx, kHelps, m_helps);
}

int NameAndHelpEditorDlg::sCheckName = 0;
int NameAndHelpEditorDlg::sCheckHelp = 0;
int NameAndHelpEditorDlg::sSelectedOnly = 0;

BOOL NameAndHelpEditorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_filling = true;
    for (int i = 0; i < m_pControls->GetSize(); ++i) {
        VTControl* c = m_pControls->GetAt(i);
        // The length is bounded by the field size, so a name that fills its field without a
        // terminator is still read correctly.
        m_nameTexts.emplace_back(c->m_name, strnlen(c->m_name, sizeof c->m_name));
        m_helpTexts.emplace_back(c->Help(), strnlen(c->Help(), VTControl::kHelpSize));
        // Kept as a snapshot: "selected only" in SearchAndReplace means selected when the dialog
        // opened, whatever is clicked in the lists later.
        m_wasSelected.push_back(c->GetSelected() != 0);
        m_names.AddString(m_nameTexts.back().c_str());
        m_names.SetItemData(i, static_cast<unsigned long>(c->GetSelected()));
        m_helps.AddString(m_helpTexts.back().c_str());
        if (c->GetSelected()) {
            m_names.SetSel(i, true);
            m_helps.SetSel(i, true);
        }
    }
    m_filling = false;
    // The edit fields work on a single entry, so they are enabled only when exactly one row is
    // selected.
    GetDlgItem(kName)->EnableWindow(m_names.GetSelCount() == 1);
    GetDlgItem(kHelp)->EnableWindow(m_names.GetSelCount() == 1);
    if (InPlugin()) {
        CheckDlgButton(kInNames, sCheckName != 0 ? 1 : 0);
        CheckDlgButton(kInHelps, sCheckHelp != 0 ? 1 : 0);
        CheckDlgButton(kSelectedOnly, sSelectedOnly != 0 ? 1 : 0);
    }
    return TRUE;
}

// The environment comes from the first control's callback; if any link in that chain is null, the
// static VTBasics::Environment decides instead. Values above 0 count as a plug-in.
bool NameAndHelpEditorDlg::InPlugin() const
{
    VTControl* first = m_pControls->GetAt(0);
    VTCallback* callback = first != nullptr ? first->GetCallback() : nullptr;
    VTBasics* basics = callback != nullptr ? callback->GetVTBasics() : nullptr;
    return (basics != nullptr ? basics->MainEnvironment(-1) : VTBasics::Environment) > 0;
}

// Without a match the text comes back whole. Otherwise "Gain 1" with "Gain" replaced by "Vol"
// gives "Vol 1". The three parts are cut separately, so the result can reach 765 characters; OnOK
// cuts it to the field size.
std::string NameAndHelpEditorDlg::ReplaceFirst(const std::string& text, const std::string& search, const std::string& by)
{
    const size_t at = text.find(search);
    if (at == std::string::npos)
        return text;
    const std::string before = text.substr(0, std::min<size_t>(at, 255));
    const std::string after = text.substr(std::min(at + search.size(), text.size()));
    return before + by.substr(0, 255) + after.substr(0, 255);
}

// Replaces a row's text by deleting and reinserting it at the same index, which keeps both lists
// aligned with the text vectors. The new row has to be selected again, so every row a replacement
// visits ends up selected.
void NameAndHelpEditorDlg::Rewrite(CListBox& list, int index, const std::string& text)
{
    list.DeleteString(static_cast<UINT>(index));
    list.InsertString(index, text.c_str());
    list.SetSel(index, true);
}

// Changes the string copies and the list rows only; the controls keep their texts until OnOK.
void NameAndHelpEditorDlg::SearchAndReplace(const std::string& search, const std::string& by, bool names, bool helps,
                                            bool selectedOnly)
{
    for (size_t i = 0; i < m_nameTexts.size(); ++i) {
        if (selectedOnly && !m_wasSelected[i])
            continue;
        if (names) {
            m_nameTexts[i] = ReplaceFirst(m_nameTexts[i], search, by);
            Rewrite(m_names, static_cast<int>(i), m_nameTexts[i]);
        }
        if (helps) {
            m_helpTexts[i] = ReplaceFirst(m_helpTexts[i], search, by);
            Rewrite(m_helps, static_cast<int>(i), m_helpTexts[i]);
        }
    }
}

void NameAndHelpEditorDlg::OnSelChange(int list)
{
    CListBox& from = list == kNames ? m_names : m_helps;
    CListBox& other = list == kNames ? m_helps : m_names;
    const bool one = from.GetSelCount() == 1;
    GetDlgItem(kName)->EnableWindow(one);
    GetDlgItem(kHelp)->EnableWindow(one);
    int index = -1;
    // Asks for one index only, so with several rows selected the first of them is used; with none,
    // index stays -1 and the method returns.
    from.GetSelItems(1, &index);
    if (index < 0 || index >= static_cast<int>(m_nameTexts.size()))
        return;
    // The other list is cleared and then given the same single row and scroll position. Windows
    // sends no LBN_SELCHANGE for selections set from code, so the two lists don't trigger each
    // other.
    other.SelItemRange(false, 0, other.GetCount() - 1);
    other.SetSel(index, true);
    other.SetTopIndex(from.GetTopIndex());
    if (VTControl* c = m_pControls->GetAt(index))
        if (VTCallback* callback = c->GetCallback())
            callback->SetCurrentGadget(c);
    // Setting the field texts raises EN_CHANGE; the flag stops MessageMap from taking that for
    // typing and rewriting the rows.
    m_filling = true;
    SetDlgItemText(kName, m_nameTexts[static_cast<size_t>(index)].c_str());
    SetDlgItemText(kHelp, m_helpTexts[static_cast<size_t>(index)].c_str());
    m_filling = false;
}

int NameAndHelpEditorDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND)
        return HelpDialog::MessageMap(message, wParam, lParam);
    const int id = static_cast<int>(wParam & 0xFFFF);
    const UINT code = static_cast<UINT>((wParam >> 16) & 0xFFFF);
    if ((id == kNames || id == kHelps) && code == LBN_SELCHANGE) {
        OnSelChange(id);
        return 1;
    }
    if ((id == kName || id == kHelp) && code == EN_CHANGE && !m_filling) {
        int index = -1;
        // The names list supplies the index for the help field too, which works because
        // OnSelChange mirrors the selection into both lists.
        m_names.GetSelItems(1, &index);
        if (index >= 0 && index < static_cast<int>(m_nameTexts.size())) {
            CString text;
            GetDlgItemText(id, text);
            std::string& kept = (id == kName ? m_nameTexts : m_helpTexts)[static_cast<size_t>(index)];
            kept = std::string(static_cast<const char*>(text)).substr(0, 255);
            // Runs at each change of the field; Rewrite reselects the row, so the next keystroke
            // finds the same index again.
            Rewrite(id == kName ? m_names : m_helps, index, kept);
        }
        return 1;
    }
    if (id == kReplaceButton) {
        CString search, by;
        GetDlgItemText(kSearch, search);
        GetDlgItemText(kReplace, by);
        SearchAndReplace(static_cast<const char*>(search), static_cast<const char*>(by),
                         IsDlgButtonChecked(kInNames) != 0, IsDlgButtonChecked(kInHelps) != 0,
                         IsDlgButtonChecked(kSelectedOnly) != 0);
        return 1;
    }
    return HelpDialog::MessageMap(message, wParam, lParam);
}

void NameAndHelpEditorDlg::OnOK()
{
    for (size_t i = 0; i < m_nameTexts.size(); ++i) {
        VTControl* c = m_pControls->GetAt(static_cast<int>(i));
        if (c == nullptr)
            continue;
        std::snprintf(c->m_name, sizeof c->m_name, "%s", m_nameTexts[i].c_str());
        // A control that has no help and whose text is still empty is skipped, so EditHelp is not
        // called for it.
        if (c->HasHelp() || !m_helpTexts[i].empty())
            std::snprintf(c->EditHelp(), VTControl::kHelpSize, "%s", m_helpTexts[i].c_str());
    }
    // The boxes are read before the base OnOK ends the dialog.
    if (InPlugin()) {
        sCheckName = IsDlgButtonChecked(kInNames) != 0 ? 1 : 0;
        sCheckHelp = IsDlgButtonChecked(kInHelps) != 0 ? 1 : 0;
        sSelectedOnly = IsDlgButtonChecked(kSelectedOnly) != 0 ? 1 : 0;
    }
    CDialog::OnOK();
}

// ---- Small dialogs --------------------------------------------------------------------------------

void PasteSpecialDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, 101, m_x);
    DDV_MinMaxInt(dx, m_x, 0, 2000);
    DDX_Text(dx, 102, m_y);
    DDV_MinMaxInt(dx, m_y, 0, 2000);
}

void VTTechNotes::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kText, m_text);
}

void WJInsertSpace::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Moves may be negative, shifting left or up by as much as 2000, while the starting point
    // can't be below 0.
    DDX_Text(dx, 12135, m_moveX);
    DDV_MinMaxInt(dx, m_moveX, -2000, 2000);
    DDX_Text(dx, 12136, m_moveY);
    DDV_MinMaxInt(dx, m_moveY, -2000, 2000);
    DDX_Text(dx, 12133, m_fromX);
    DDV_MinMaxInt(dx, m_fromX, 0, 10000);
    DDX_Text(dx, 12134, m_fromY);
    DDV_MinMaxInt(dx, m_fromY, 0, 10000);
}

int NameEntryMode = 0;

void WJNameEntryDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kText, m_text);
    DDX_Control(dx, kMode, m_modes);
}

BOOL WJNameEntryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_modes.SetCurSel(m_mode);
    return TRUE;
}

void WJNameEntryDlg::OnOK()
{
    // The choice is fetched while the dialog still exists, before the base OnOK closes it.
    m_mode = m_modes.GetCurSel();
    CDialog::OnOK();
}

// With old name "Cut" and text "Low", mode 1 gives "LowCut", mode 2 "CutLow", and any other mode
// "Low". A null text counts as empty, which clears the name when replacing and otherwise leaves
// its text alone.
void WJNameEntryDlg::Apply(char* name, const char* text, int mode)
{
    const std::string typed = std::string(text != nullptr ? text : "").substr(0, 255);
    // The old name is copied first because the final write goes into the same buffer.
    const std::string old(name, strnlen(name, 255));
    const std::string result = mode == 1 ? typed + old : mode == 2 ? old + typed : typed;
    // The cut falls on the end of the joined text: 200 characters put in front of a 100-character
    // name keep only its first 55.
    std::snprintf(name, 256, "%s", result.substr(0, 255).c_str());
}
