/*
 * Runs the editor's dialogs for storing a patch in a bank, asking a question, applying macros to
 * several controls, editing the macro table, writing long texts, picking an undo state and naming
 * a jump mark. Macros are held as compiled bytes, and ReplaceMacro and MacroText translate between
 * those bytes and source text for the dialogs here. The list dialogs attach their controls during
 * the load pass of DoDataExchange, which the base OnInitDialog runs, so that call has to come
 * before any filling. The choices of the apply dialog can outlive it in one store shared by its
 * later instances.
 */
#include "templates/VTEditorDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/codec/PatchNames.h"
#include "editor/VTCallback.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Messages.h"
#include "macro/Compiler.h"
#include "macro/MenuCommands.h"
#include "macro/Uncompiler.h"
#include "templates/ParmEdit.h"

namespace {

// The main window's collection store: a data file to add to the collection (lParam).
constexpr UINT kMsgCollectionStore = 33047;
// Characters without the terminator; buffers for macro source are one byte larger.
constexpr int kMacroSourceLimit = 29999;
constexpr int kApplyMacroCodeLimit = 2000;

// WM_COMMAND carries the item's id in the low 16 bits and the notification code in the high 16; a
// button click has code 0.
UINT CommandId(WPARAM wParam) { return static_cast<UINT>(wParam & 0xFFFF); }
UINT CommandCode(WPARAM wParam) { return static_cast<UINT>(wParam >> 16); }

void EnableItem(CWnd& dialog, int id, bool on)
{
    if (CWnd* item = dialog.GetDlgItem(id))
        item->EnableWindow(on);
}

void ShowItem(CWnd& dialog, int id, bool on)
{
    if (CWnd* item = dialog.GetDlgItem(id))
        item->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

}  // namespace

// Compiles the text and puts the result in place of *macro, which this function frees. The old
// block must therefore come from AllocMem and *length must be its size, or both must be null and
// zero. Blank text, or text that compiles to nothing, clears the macro and still returns true.
bool ReplaceMacro(const char* text, size_t textLimit, int codeLimit, BYTE** macro, DWORD* length)
{
    if (!macro || !length)
        return false;
    // The search for the terminator stops at textLimit, so a full buffer without one is not
    // overrun.
    std::string source(text ? text : "", text ? strnlen(text, textLimit) : 0);
    int written = 0;
    std::vector<BYTE> code(static_cast<size_t>(codeLimit));
    if (source.find_first_not_of(" \t\r\n") != std::string::npos) {
        source += ' ';
        const char* line = source.c_str();
        // The capacity travels as a 16-bit signed number, hence the clamp: 40000 would otherwise
        // arrive as -25536.
        written = SynCompile(&line, 1, static_cast<int>(source.size()), code.data(),
                             static_cast<int16_t>(std::min(codeLimit, 32767)));
    }
    // The new block is allocated before the old one is freed, so a failed allocation returns false
    // with the old macro intact.
    BYTE* fresh = nullptr;
    if (written > 0) {
        fresh = reinterpret_cast<BYTE*>(AllocMem(static_cast<unsigned>(written)));
        if (!fresh)
            return false;
        std::memcpy(fresh, code.data(), static_cast<size_t>(written));
    }
    if (*macro)
        FreeMem(reinterpret_cast<char*>(*macro), *length);
    *macro = fresh;
    *length = fresh ? static_cast<DWORD>(written) : 0;
    return true;
}

std::string MacroText(const BYTE* macro, DWORD length, int textLimit)
{
    if (!macro || length == 0)
        return "";
    // One byte more than the limit leaves room for the terminator set below, whatever the
    // uncompiler wrote.
    std::vector<char> text(static_cast<size_t>(textLimit) + 1);
    char* line = text.data();
    SynUnCompile(&line, 1, textLimit, macro, static_cast<int>(length));
    text[static_cast<size_t>(textLimit)] = 0;
    return text.data();
}

// ---- Store patch ---------------------------------------------------------------------------------

void BankSaveDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0) {
        DDX_Control(dx, kBank, m_bankCombo);
        DDX_Control(dx, kPatches, m_patchList);
    }
}

BOOL BankSaveDlg::OnInitDialog()
{
    // The base call attaches the combo and the list through DoDataExchange; before it neither can
    // be filled.
    const BOOL result = CDialog::OnInitDialog();
    SetDlgItemText(kText, m_text);
    SetDlgItemText(kText2, m_text2);
    int selected = -1;
    m_bankCombo.ResetContent();
    for (size_t i = 0; i < m_banks.size(); ++i) {
        DataFile* file = m_banks[i].file;
        const Synth* synth = file ? file->m_pShdr : nullptr;
        char name[64] = {};
        if (m_pBasics && file)
            m_pBasics->GetInstrumentName(file, name);
        char line[200] = {};
        // A bank without a file or header still gets a row, though an empty one, so that row
        // numbers stay equal to indexes into m_banks, which FillPatches relies on.
        if (synth)
            std::snprintf(line, sizeof line, "%s %.12s", name, synth->m_dataType);
        const int row = m_bankCombo.AddString(line);
        m_bankCombo.SetItemData(row, static_cast<unsigned long>(i));
        if (selected < 0 && file && file == m_pSourceBank)
            selected = static_cast<int>(i);
    }
    // The patch number belongs to the source bank, so it is preselected only when that bank is in
    // the list. Otherwise the first bank is shown with no patch chosen.
    const bool found = selected >= 0;
    if (!m_banks.empty())
        m_bankCombo.SetCurSel(found ? selected : 0);
    ShowItem(*this, kBank, m_banks.size() > 1);
    ShowItem(*this, kBankCaption, m_banks.size() > 1);
    // FillPatches reads the combo's selection, so the bank must be selected before it and the
    // patch after it.
    FillPatches();
    if (found && m_patchNumber >= 0)
        m_patchList.SetCurSel(m_patchNumber);
    m_patchList.SetUserEdit(true);
    // When nothing is being closed, button 3 takes over the role of Cancel and the regular Cancel
    // button is hidden. Its result is still 3, not IDCANCEL.
    if (!m_closing) {
        ShowItem(*this, IDCANCEL, false);
        SetDlgItemText(3, "Cancel");
    }
    // Nothing in the program takes a patch into a library.
    ShowItem(*this, kLibrary, false);
    EnableItem(*this, kCollection, m_pPatch && m_pBasics && m_pBasics->GetMDIFrame());
    EnableOk();
    return result;
}

// Rebuilds the patch list for the bank selected in the combo. The list is emptied first, so a bank
// with no header, or one whose header does not have m_keepsDefinedBits set, ends up with no rows;
// EnableOk takes that as nothing to choose.
void BankSaveDlg::FillPatches()
{
    m_patchList.ResetContent();
    const int bank = m_bankCombo.GetCurSel();
    if (bank < 0 || bank >= static_cast<int>(m_banks.size()))
        return;
    DataFile* file = m_banks[static_cast<size_t>(bank)].file;
    Synth* synth = file ? file->m_pShdr : nullptr;
    if (!synth || !synth->m_keepsDefinedBits)
        return;
    // The cap bounds the list whatever count the header gives.
    for (DWORD i = 0; i < synth->m_patchCount && i < 100000; ++i) {
        char number[32] = {};
        MakeNumberStr(synth, number, sizeof number, static_cast<int>(i));
        char name[VTBasics::kPatchNameSize] = {};
        if (m_pBasics)
            m_pBasics->GetPatchName(file, static_cast<int>(i), name);
        char line[160];
        std::snprintf(line, sizeof line, "%s. %s", number, name);
        m_patchList.AddString(line);
    }
}

// OK needs a bank, and a patch only where the list offers some. A bank with an empty list can be
// confirmed, and m_chosenPatch is then negative.
void BankSaveDlg::EnableOk()
{
    const bool bank = m_bankCombo.GetCurSel() >= 0;
    const bool patch = m_patchList.GetCurSel() >= 0 || m_patchList.GetCount() == 0;
    EnableItem(*this, IDOK, bank && patch);
}

void BankSaveDlg::OnOK()
{
    // The choices are copied into members while the controls still exist, for the caller to read
    // after the dialog has closed.
    const int bank = m_bankCombo.GetCurSel();
    m_bankIndex = bank >= 0 ? static_cast<int>(m_bankCombo.GetItemData(bank)) : -1;
    m_chosenPatch = m_patchList.GetCurSel();
    CDialog::OnOK();
}

void BankSaveDlg::StoreInCollection()
{
    CWnd* main = m_pBasics ? m_pBasics->GetMDIFrame() : nullptr;
    // The collection stores its own copy of what it is handed, as for the document's store.
    if (main && m_pPatch)
        main->SendMessage(kMsgCollectionStore, 0, reinterpret_cast<LPARAM>(m_pPatch));
    // The dialog ends as cancelled, since the patch went to the collection and no bank was chosen
    // for it.
    EndDialog(IDCANCEL);
}

int BankSaveDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND)
        return CDialog::MessageMap(message, wParam, lParam);
    switch (CommandId(wParam)) {
    case kBank:
        if (CommandCode(wParam) == CBN_SELCHANGE) {
            // The list has to be refilled before EnableOk looks at it, as its answer depends on
            // the new bank's rows.
            FillPatches();
            EnableOk();
        }
        return 1;
    case kPatches:
        EnableOk();
        if (CommandCode(wParam) == LBN_DBLCLK && m_patchList.GetCurSel() >= 0)
            OnOK();
        return 1;
    // The result 3 lets the caller tell this button from IDOK and IDCANCEL.
    case 3: EndDialog(3); return 1;
    case kCollection: StoreInCollection(); return 1;
    case kLibrary: return 1;
    default: return CDialog::MessageMap(message, wParam, lParam);
    }
}

// ---- Message box ---------------------------------------------------------------------------------

BOOL MessageBoxExt::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    SetWindowText(m_title);
    for (int i = 0; i < 3; ++i)
        SetDlgItemText(kLines[i], m_lines[i]);
    // A button with an empty caption is hidden; the count of the others decides the layout below.
    int shown = 0;
    for (int i = 0; i < 4; ++i) {
        SetDlgItemText(kButtons[i], m_captions[i]);
        const bool on = !m_captions[i].IsEmpty();
        ShowItem(*this, kButtons[i], on);
        shown += on ? 1 : 0;
    }
    // Four buttons keep their places from the template, and with none shown there is nothing to
    // place and no width to divide.
    if (shown > 0 && shown < 4) {
        // Fewer buttons share the width, button 1 rightmost.
        CRect client;
        GetClientRect(&client);
        const int slice = client.Width() / shown;
        int slot = 0;
        for (int i = 0; i < 4; ++i) {
            CWnd* button = GetDlgItem(kButtons[i]);
            if (!button || m_captions[i].IsEmpty())
                continue;
            CRect place;
            button->GetWindowRect(&place);
            ScreenToClient(&place);
            // Each shown button is centred in its slice, counted from the right. In a client width
            // of 400 with two buttons 80 wide, the slice is 200: the first lands at 400 - 200 + 60
            // = 260, the second at 60.
            const int left = client.right - slice * (slot + 1) + (slice - place.Width()) / 2;
            button->MoveWindow(left, place.top, place.Width(), place.Height());
            ++slot;
        }
    }
    return result;
}

int MessageBoxExt::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && CommandCode(wParam) == 0) {
        // Results by button position. The value 2 is left out: it is IDCANCEL, so a pressed button
        // differs from a cancelled dialog.
        static constexpr int kResults[4] = {0, 1, 3, 4};
        for (int i = 0; i < 4; ++i)
            if (static_cast<int>(CommandId(wParam)) == kButtons[i]) {
                EndDialog(kResults[i]);
                return 1;
            }
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- Apply macro ---------------------------------------------------------------------------------

namespace {

// What the apply dialog keeps between openings, for as long as the program runs. While set is
// false the constructor ignores the rest and the dialog's own defaults hold.
struct RememberedMacros {
    bool set = false;
    int macroOn[4] = {};
    CString macroText[4];
    int defaultOn[3] = {};
    int defaults[3] = {};
    int remember = 0;
};

RememberedMacros& Remembered()
{
    static RememberedMacros values;
    return values;
}

}  // namespace

ApplyMacroDlg::ApplyMacroDlg(CWnd* parent) : CDialog(kTemplate, parent)
{
    const RememberedMacros& kept = Remembered();
    if (!kept.set)
        return;
    for (int i = 0; i < 4; ++i) {
        m_macroOn[i] = kept.macroOn[i];
        m_macroText[i] = kept.macroText[i];
    }
    for (int i = 0; i < 3; ++i) {
        m_defaultOn[i] = kept.defaultOn[i];
        m_defaults[i] = kept.defaults[i];
    }
    m_remember = kept.remember;
}

void ApplyMacroDlg::ForgetRemembered() { Remembered() = RememberedMacros{}; }

void ApplyMacroDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    for (int i = 0; i < 4; ++i) {
        DDX_Check(dx, kMacroChecks[i], m_macroOn[i]);
        DDX_Text(dx, kMacroTexts[i], m_macroText[i]);
        DDV_MaxChars(dx, m_macroText[i], 4000);
    }
    for (int i = 0; i < 3; ++i) {
        DDX_Check(dx, kDefaultChecks[i], m_defaultOn[i]);
        DDX_Text(dx, kDefaultNumbers[i], m_defaults[i]);
    }
    DDX_Check(dx, kRemember, m_remember);
}

void ApplyMacroDlg::OnOK()
{
    // The base call runs the save pass with its checks and sets m_nResult. If a check fails the
    // dialog stays open and nothing may be remembered. Without the remember tick, the values kept
    // by an earlier OK stay as they are.
    CDialog::OnOK();
    if (m_nResult != IDOK || !m_remember)
        return;
    RememberedMacros& kept = Remembered();
    kept.set = true;
    for (int i = 0; i < 4; ++i) {
        kept.macroOn[i] = m_macroOn[i];
        kept.macroText[i] = m_macroText[i];
    }
    for (int i = 0; i < 3; ++i) {
        kept.defaultOn[i] = m_defaultOn[i];
        kept.defaults[i] = m_defaults[i];
    }
    kept.remember = m_remember;
}

// Compiles each ticked macro once and hands the code to every control, then sets the ticked
// defaults. The kinds 0 to 3 are activate, retrieve, store and transmit. A ticked kind with blank
// text compiles to null and zero length, and that is what the controls are handed.
void ApplyMacroDlg::Apply(const std::vector<VTControl*>& controls, VTCallback& callback) const
{
    for (int kind = 0; kind < 4; ++kind) {
        if (!m_macroOn[kind])
            continue;
        // Both must start empty, because ReplaceMacro frees whatever the pointer holds.
        BYTE* code = nullptr;
        DWORD length = 0;
        ReplaceMacro(m_macroText[kind], 4000, kApplyMacroCodeLimit, &code, &length);
        for (VTControl* control : controls) {
            VTCommon* block = control ? control->GetCommon(-1) : nullptr;
            if (!block)
                continue;
            // These point into the current control's block, so they are built anew for each
            // control. Their order must match that of the check boxes.
            BYTE** slot[4] = {&block->m_pActivate, &block->m_pRetrieve, &block->m_pStore,
                              &block->m_pTransmit};
            DWORD* size[4] = {&block->m_activateLength, &block->m_retrieveLength,
                              &block->m_storeLength, &block->m_transmitLength};
            VTCommon::DupBuffer(*slot[kind], *size[kind], code, length);
            // Only the retrieve and store macros have a flag set here; it follows whether the slot
            // holds code after the copy.
            if (kind == 1)
                block->m_useRetrieveMacro = *slot[kind] ? 1 : 0;
            else if (kind == 2)
                block->m_useStoreMacro = *slot[kind] ? 1 : 0;
        }
        // The compiled code belongs to this loop and is freed after the last control, so no slot
        // may keep pointing at it.
        if (code)
            FreeMem(reinterpret_cast<char*>(code), length);
    }
    for (int d = 0; d < 3; ++d) {
        if (!m_defaultOn[d])
            continue;
        for (VTControl* control : controls)
            if (VTCommon* block = control ? control->GetCommon(-1) : nullptr)
                (d == 0 ? block->m_defaultW : d == 1 ? block->m_defaultY : block->m_defaultZ) = m_defaults[d];
    }
    (void)callback;
}

// ---- Editor macros -------------------------------------------------------------------------------

MacrosDlg::MacrosDlg(BYTE** macros, DWORD* lengths, CWnd* parent)
    : CDialog(kTemplate, parent), m_macros(macros), m_lengths(lengths)
{
}

void MacrosDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0) {
        DDX_Control(dx, kList, m_list);
        DDX_Control(dx, kText, m_text);
    }
}

BOOL MacrosDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_list.ResetContent();
    // One row for each of the 256 slots, in order, so that the selected row is the index into
    // m_macros and m_lengths.
    for (int i = 0; i < 256; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "Macro %d", i);
        m_list.AddString(line);
    }
    m_list.SetUserEdit(true);
    return result;
}

// Compiles the text field into the caller's own arrays. There is no working copy, so macros
// compiled while the dialog was open stay changed after Cancel. An index of -1, from a list with
// no selection, does nothing.
void MacrosDlg::CompileMacro(int index)
{
    if (index < 0 || index >= 256 || !m_macros || !m_lengths)
        return;
    std::vector<char> text(static_cast<size_t>(kMacroSourceLimit) + 1);
    m_text.GetWindowText(text.data(), kMacroSourceLimit + 1);
    ReplaceMacro(text.data(), kMacroSourceLimit, kBufferSize, &m_macros[index], &m_lengths[index]);
}

// The text is rebuilt from the stored bytes, so it shows the uncompiler's wording and not
// necessarily what was typed. m_shown is set even for an index out of range, which makes the next
// CompileMacro(m_shown) do nothing.
void MacrosDlg::ShowMacro(int index)
{
    m_shown = index;
    if (index < 0 || index >= 256 || !m_macros)
        return;
    m_text.SetWindowText(MacroText(m_macros[index], m_lengths[index], kMacroSourceLimit).c_str());
}

void MacrosDlg::OnOK()
{
    // Takes in edits of the macro on show, which no change of row has compiled yet.
    CompileMacro(m_shown);
    CDialog::OnOK();
}

int MacrosDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND)
        return CDialog::MessageMap(message, wParam, lParam);
    switch (CommandId(wParam)) {
    case kList:
        if (CommandCode(wParam) == LBN_SELCHANGE && m_list.GetCurSel() != m_shown) {
            // The field still holds the text of the old row here. It must be compiled under
            // m_shown before ShowMacro replaces both the text and m_shown.
            CompileMacro(m_shown);
            ShowMacro(m_list.GetCurSel());
        }
        return 1;
    case kText:
        if (CommandCode(wParam) == EN_KILLFOCUS)
            CompileMacro(m_list.GetCurSel());
        return 1;
    case 108:
    case 109:
    case 110: return 1;
    case kHelp:
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(33471, 0);
        return 1;
    default: return CDialog::MessageMap(message, wParam, lParam);
    }
}

// ---- A property row's macro field ----------------------------------------------------------------

BOOL VTEditMacro::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // With ES_WANTRETURN the Enter key starts a new line in a multi-line field instead of pressing
    // the dialog's default button.
    return CEdit::Create(style | ES_WANTRETURN, rect, parent, id);
}

void VTEditMacro::StoreText()
{
    if (!m_pRow)
        return;
    // The row's m_text must have room for kMacroSourceLimit + 1 bytes. SetVal is then given that
    // same buffer, so the row's text and its value are updated together.
    GetWindowText(m_pRow->m_text, kMacroSourceLimit + 1);
    m_pRow->m_text[kMacroSourceLimit] = 0;
    m_pRow->SetVal(m_pRow->m_text);
}

int VTEditMacro::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The text is stored when the focus leaves. The message still goes on to the base class, since
    // the edit control has its own work to do on it.
    if (message == WM_KILLFOCUS)
        StoreText();
    return CEdit::MessageMap(message, wParam, lParam);
}

// ---- The large text editor -----------------------------------------------------------------------

std::string VTEditMacroDlg::Generate(const std::string& prefix, const std::string& first,
                                     const std::string& last, const std::string& suffix)
{
    // Numbers are padded with zeros to the longer of the two typed texts: "08" to "11" gives 08,
    // 09, 10, 11, while "8" to "11" gives the same, as the width is 2 in both cases. Text that is
    // no number counts as 0, and a last below the first gives no lines.
    const long from = std::strtol(first.c_str(), nullptr, 10);
    const long to = std::strtol(last.c_str(), nullptr, 10);
    const int digits = static_cast<int>(std::max(first.size(), last.size()));
    std::string text;
    // A runaway range would fill memory, not a text field.
    for (long n = from; n <= to && text.size() < 500000; ++n) {
        char number[64];
        std::snprintf(number, sizeof number, "%0*ld", digits, n);
        text += prefix + number + suffix + "\r\n";
    }
    return text;
}

std::string VTEditMacroDlg::TitleCase(const std::string& text)
{
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        // toupper and tolower are defined only for unsigned char values and EOF, hence the
        // conversion.
        const auto c = static_cast<unsigned char>(out[i]);
        // Only a space begins a new word, so "osc/mix LEVEL" becomes "Osc/mix Level".
        const bool start = i == 0 || out[i - 1] == ' ';
        out[i] = static_cast<char>(start ? std::toupper(c) : std::tolower(c));
    }
    return out;
}

void VTEditMacroDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The control is attached in the load pass only, while the texts below travel in both
    // directions.
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kText, m_textField);
    DDX_Text(dx, kText, m_text);
    DDX_Text(dx, kHeading, m_heading);
    DDX_Text(dx, kPrefix, m_prefix);
    DDX_Text(dx, kSuffix, m_suffix);
    DDX_Text(dx, kFirst, m_first);
    DDX_Text(dx, kLast, m_last);
}

BOOL VTEditMacroDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_textField.SetLimitText(m_limit ? 19999 : 500000);
    return result;
}

// how is the id of the pressed button. The field is read and written directly, so m_text changes
// only at the next data exchange.
void VTEditMacroDlg::Rewrite(int how)
{
    CString text;
    GetDlgItemText(kText, text);
    std::string s = static_cast<const char*>(text);
    if (how == kTitle)
        s = TitleCase(s);
    else
        for (char& c : s)
            c = static_cast<char>(how == kUpper ? std::toupper(static_cast<unsigned char>(c))
                                                : std::tolower(static_cast<unsigned char>(c)));
    SetDlgItemText(kText, s.c_str());
}

void VTEditMacroDlg::Browse()
{
    CFileDialog chooser(true, "png", nullptr, 0, "PNG Picture (*.png)|*.png|", this);
    if (chooser.DoModal() != IDOK)
        return;
    std::string path = static_cast<const char*>(chooser.GetPathName());
    // A file with another extension is dropped and the text stays as it was; the case of the
    // extension does not matter.
    if (path.size() < 4 || strcasecmp(path.c_str() + path.size() - 4, ".png") != 0)
        return;
    // From a row, a picture inside the template's folder is named relative to it.
    VTCallback* callback = m_pRow && m_pRow->m_pControl ? m_pRow->m_pControl->GetCallback() : nullptr;
    const char* folder = callback ? callback->GetDir() : nullptr;
    if (folder && *folder) {
        std::string base = folder;
        for (char& c : base)
            if (c == '\\')
                c = '/';
        // The closing slash makes the comparison match whole folder names: for the folder /a/pics,
        // /a/pics/k.png becomes k.png, while /a/pics2/k.png keeps its full path.
        if (base.back() != '/')
            base += '/';
        if (path.size() > base.size() && strncasecmp(path.c_str(), base.c_str(), base.size()) == 0)
            path = path.substr(base.size());
    }
    SetDlgItemText(kText, path.c_str());
}

int VTEditMacroDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only codes of 0, such as button clicks, are handled here; notifications from the edit fields
    // go to the base class.
    if (message != WM_COMMAND || CommandCode(wParam) != 0)
        return CDialog::MessageMap(message, wParam, lParam);
    switch (const int id = static_cast<int>(CommandId(wParam))) {
    case kUpper:
    case kLower:
    case kTitle: Rewrite(id); return 1;
    case kBrowse: Browse(); return 1;
    case kGenerate: {
        // The four fields are read from the window because the members still hold the values of
        // the last exchange. The generated lines replace the whole text.
        CString prefix, first, last, suffix;
        GetDlgItemText(kPrefix, prefix);
        GetDlgItemText(kFirst, first);
        GetDlgItemText(kLast, last);
        GetDlgItemText(kSuffix, suffix);
        SetDlgItemText(kText, Generate(static_cast<const char*>(prefix), static_cast<const char*>(first),
                                       static_cast<const char*>(last), static_cast<const char*>(suffix))
                                  .c_str());
        return 1;
    }
    case kMacroCommands: {
        MacroSelectorDlg selector(this);
        selector.DoModal();
        return 1;
    }
    default: return CDialog::MessageMap(message, wParam, lParam);
    }
}

// ---- Undo history --------------------------------------------------------------------------------

void VTEditUndo::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kList, m_list);
    else
        m_selected = m_list.GetCurSel();
}

BOOL VTEditUndo::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_list.ResetContent();
    // A null state still gets a row, with an empty label, so that row n stays state n for Audition
    // and m_selected.
    if (m_pStates)
        for (const auto& state : *m_pStates)
            m_list.AddString(state ? state->label : "");
    m_list.SetUserEdit(true);
    EnableButtons();
    return result;
}

void VTEditUndo::EnableButtons()
{
    const bool chosen = m_list.GetCurSel() >= 0;
    EnableItem(*this, IDOK, chosen);
    EnableItem(*this, kAudition, chosen);
}

// Sends the selected state's file over MIDI without closing the dialog or changing the history. A
// row whose state is null or has no file sends nothing.
void VTEditUndo::Audition()
{
    const int row = m_list.GetCurSel();
    if (!m_pStates || !m_pBasics || row < 0 || row >= static_cast<int>(m_pStates->size()))
        return;
    DataFile* file = (*m_pStates)[static_cast<size_t>(row)] ? (*m_pStates)[static_cast<size_t>(row)]->file : nullptr;
    if (!file)
        return;
    m_pBasics->MidiPatchBay(file->m_pShdr);
    m_pBasics->MidiSendDataFile(file, 0, 0, nullptr);
}

int VTEditUndo::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND)
        return CDialog::MessageMap(message, wParam, lParam);
    switch (CommandId(wParam)) {
    case kList:
        EnableButtons();
        // A double click on a row counts as OK; the check keeps one on empty space from confirming
        // without a choice.
        if (CommandCode(wParam) == LBN_DBLCLK && m_list.GetCurSel() >= 0)
            OnOK();
        return 1;
    case kAudition: Audition(); return 1;
    default: return CDialog::MessageMap(message, wParam, lParam);
    }
}

// ---- Jump mark name ------------------------------------------------------------------------------

void VTGetJumpName::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // m_name is both the text first shown and, after OK, the answer.
    DDX_Text(dx, kName, m_name);
}
