// The small shared dialogs: each runs over its dialog resource with the services module's
// resources current for the time of the call.
#include "core/SharedDialogs.h"

#include <cstdio>

#include "core/VTBasics.h"
#include "hostshim/MsgBox.h"
#include "hostshim/App.h"

namespace {

// Set by a cancel of the progress dialog when its caller gave no flag of its own.
bool g_abortDuplicates = false;
// The program's resource instance, installed by the program.
HMODULE (*g_programInstance)() = nullptr;

}  // namespace

// Keeps the function, not a handle, so the program is asked afresh whenever a DialogResourceScope
// finds that the services module has no instance.
void SetDialogResourceInstances(HMODULE (*program)()) { g_programInstance = program; }

// The current handle is saved before anything replaces it, and the destructor puts it back. Nested
// scopes therefore unwind in reverse order, each restoring what it found.
DialogResourceScope::DialogResourceScope() : m_previous(AfxGetResourceHandle())
{
    HMODULE module = VTBasicsInstance();
    if (module == nullptr)
        module = g_programInstance != nullptr ? g_programInstance() : m_previous;
    AfxSetResourceHandle(module);
}

DialogResourceScope::~DialogResourceScope() { AfxSetResourceHandle(m_previous); }

bool HelpButtonClicked(UINT message, WPARAM wParam, DWORD topic)
{
    // The low half of wParam is the control id and the high half the notification code, so both
    // are tested before the click counts.
    if (message != WM_COMMAND || !IsButtonClick(wParam) || (wParam & 0xFFFF) != kHelpButton)
        return false;
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(topic, 0);
    // The click counts as handled even without an application object, so the caller should not
    // pass the message on.
    return true;
}

// ---- message box with option ---------------------------------------------------------------------

MessageBoxWithOptionYesNoDlg::MessageBoxWithOptionYesNoDlg() : CDialog(kTemplate, nullptr) {}

void MessageBoxWithOptionYesNoDlg::DoDataExchange(CDataExchange* dx)
{
    // Runs in both directions: the base OnInitDialog fills the controls from the members, and
    // EndWith reads them back.
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, kOption, m_option);
    DDX_Text(dx, kMessage, m_message);
}

void MessageBoxWithOptionYesNoDlg::ApplyCaption(int id, const char* caption)
{
    CWnd* item = GetDlgItem(id);
    if (item == nullptr)
        return;
    if (caption == nullptr)
        item->ShowWindow(SW_HIDE);
    else if (caption[0] != '\0')
        SetDlgItemText(id, caption);
}

BOOL MessageBoxWithOptionYesNoDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    SetWindowText(m_title);
    // The check box has no caption of its own: without one it is hidden.
    ApplyCaption(kOption, m_optionCaption != nullptr && m_optionCaption[0] != '\0'
                              ? m_optionCaption
                              : nullptr);
    ApplyCaption(kYes, m_yesCaption);
    ApplyCaption(kNo, m_noCaption);
    ApplyCaption(kCancel, m_cancelCaption);
    return result;
}

// The controls are read before the dialog ends, so m_option holds the final check state for all
// three answers, Cancel included.
void MessageBoxWithOptionYesNoDlg::EndWith(int result)
{
    UpdateData(TRUE);
    EndDialog(result);
}

// The yes button carries id 1, which is the platform's OK, so its click arrives here and must be
// turned into IDYES.
void MessageBoxWithOptionYesNoDlg::OnOK() { EndWith(IDYES); }
void MessageBoxWithOptionYesNoDlg::OnCancel() { EndWith(IDCANCEL); }

int MessageBoxWithOptionYesNoDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kNo) {
        EndWith(IDNO);
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

int MessageBoxWithOptionYesNo(const char* text, const char* title, int* option,
                              const char* optionCaption, const char* yesCaption,
                              const char* noCaption, const char* cancelCaption)
{
    // Declared before the dialog, so it is destroyed after it and the resources stay current for
    // the dialog's whole life.
    DialogResourceScope resources;
    MessageBoxWithOptionYesNoDlg dialog;
    if (text != nullptr)
        dialog.m_message = text;
    if (title != nullptr)
        dialog.m_title = title;
    // Only the low byte counts: 1 starts checked, while 256 is masked to 0 and starts unchecked.
    if (option != nullptr)
        dialog.m_option = static_cast<int8_t>(*option & 0xFF);
    // The captions are kept as plain pointers, unlike the message and title, which are copied into
    // CStrings. The caller's strings must stay valid until DoModal returns.
    dialog.m_optionCaption = optionCaption;
    dialog.m_yesCaption = yesCaption;
    dialog.m_noCaption = noCaption;
    dialog.m_cancelCaption = cancelCaption;
    const int result = static_cast<int>(dialog.DoModal());
    if (option != nullptr)
        *option = dialog.m_option;
    return result;
}

// ---- save prompt ---------------------------------------------------------------------------------

CString VerifySaveText(const char* name)
{
    // The fixed wording takes 60 bytes and the terminator one, so a name of up to 539 bytes fits
    // whole. A longer one is cut at the end of the buffer.
    char text[600];
    std::snprintf(text, sizeof text,
                  "Do you want to save the changes you made in the document \"%s\"?",
                  name != nullptr && name[0] != '\0' ? name : "untitled");
    return CString(text);
}

VerifySaveDlg::VerifySaveDlg(const char* name, CWnd* parent)
    : CDialog(kTemplate, parent), m_name(name != nullptr ? name : "")
{
}

BOOL VerifySaveDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    SetWindowText(m_name);
    SetDlgItemText(kText, VerifySaveText(m_name));
    return result;
}

int VerifySaveDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = static_cast<UINT>(wParam & 0xFFFF);
        // The control ids double as the results, 4 and 3. Cancel is not caught here and takes the
        // base class's route.
        if (id == kSave || id == kDiscard) {
            EndDialog(static_cast<int>(id));
            return 1;
        }
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

int RunVerifySave(CWnd* parent, const char* name)
{
    DialogResourceScope resources;
    VerifySaveDlg dialog(name, parent);
    return static_cast<int>(dialog.DoModal());
}

// ---- progress with cancel ------------------------------------------------------------------------

VTDuplicateDlg::VTDuplicateDlg(CWnd* parent, bool* abort)
    : CDialog(kTemplate, parent), m_parent(parent), m_abort(abort)
{
    // Both flags are cleared at construction, so a cancel from an earlier run cannot stop the new
    // one. The caller's flag is held by address and must outlive the dialog.
    g_abortDuplicates = false;
    if (m_abort != nullptr)
        *m_abort = false;
}

BOOL VTDuplicateDlg::Create()
{
    // The scope covers creation only: the dialog is modeless, and the previous resources are
    // current again while it stays open.
    DialogResourceScope resources;
    return CDialog::Create(kTemplate, m_parent);
}

void VTDuplicateDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kBar, m_bar);
}

// Cancel stops no work by itself; it raises one flag, which the running code has to poll. With a
// caller's flag, GetAbortDuplicates stays false.
void VTDuplicateDlg::OnCancel()
{
    if (m_abort != nullptr)
        *m_abort = true;
    else
        g_abortDuplicates = true;
    CDialog::OnCancel();
}

int VTDuplicateDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kSetRange) {
        // The range starts at 1, so 200 steps run from 1 to 200. The count must not exceed 32767,
        // because 40000 would turn into -25536.
        m_bar.SetRange(1, static_cast<short>(wParam & 0xFFFF));
        Invalidate();
        return 1;
    }
    if (message == kSetPos) {
        m_bar.SetPos(static_cast<int>(wParam));
        m_bar.Invalidate();
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

VTDuplicateDlg* GetDuplicateDlg(CWnd* parent, bool* abort)
{
    auto* dialog = new VTDuplicateDlg(parent, abort);
    // A dialog that could not be created is deleted here, so the caller has nothing to free after
    // a null result.
    if (!dialog->Create()) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

bool GetAbortDuplicates() { return g_abortDuplicates; }

// ---- progress message ------------------------------------------------------------------------------

VTProgressDlg::VTProgressDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void VTProgressDlg::UpdateMessage(const char* text)
{
    SetDlgItemText(kText, text != nullptr ? text : "");
    // Painting the field directly shows the text even while the caller is busy and not handling
    // messages.
    if (CWnd* field = GetDlgItem(kText))
        field->UpdateWindow();
}

// ---- text entry ----------------------------------------------------------------------------------

VTEditStringDlg::VTEditStringDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void VTEditStringDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // One control is bound twice: m_field gives access to the edit control for its length limit,
    // m_text carries its contents.
    DDX_Control(dx, kText, m_field);
    DDX_Text(dx, kText, m_text);
}

BOOL VTEditStringDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // Leaves room for the terminator: the default m_limit of 256 admits 255 characters. The base
    // call above must come first, as it attaches m_field.
    m_field.SetLimitText(m_limit - 1);
    // An explicit title wins; otherwise a name such as "Bank" gives "Enter Bank", and with neither
    // the resource's title stays.
    if (!m_explicitTitle.IsEmpty()) {
        SetWindowText(m_explicitTitle);
    } else if (m_nameText != nullptr && m_nameText[0] != '\0') {
        char title[300];
        std::snprintf(title, sizeof title, "Enter %s", m_nameText);
        SetWindowText(title);
    }
    return result;
}

void VTEditStringDlg::OnOK()
{
    // Cleared before closing, because the closing dialog is itself deactivated and MessageMap
    // would otherwise post a cancel after the OK.
    m_active = false;
    UpdateData(TRUE);
    EndDialog(IDOK);
}

int VTEditStringDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Inside a plug-in host a click into the host's window cancels the entry when the user
    // asked for it.
    if (message == WM_ACTIVATE && wParam == 0 && m_active && m_basics != nullptr &&
        m_basics->MainEnvironment(-1) > 0 && m_basics->AutoClosePluginDlg(-1) != 0) {
        // Posted rather than sent, so the activation change finishes before the dialog starts to
        // close.
        PostMessage(WM_COMMAND, IDCANCEL, 0);
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- patch number --------------------------------------------------------------------------------

PchSelectorDlg::PchSelectorDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void PchSelectorDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kPrompt, m_prompt);
    // m_patch is an integer, so the exchange converts between it and the field's text. No range is
    // applied here; that is left to the caller.
    DDX_Text(dx, kNumber, m_patch);
}
