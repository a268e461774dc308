// The small dialogs that windows of several subsystems open: a message box with custom buttons
// and an optional check box, the prompt to save a changed document, a progress dialog with a
// cancel button, a progress-message window, a one-line text entry and a patch-number entry.
// Results are the platform's: 1 OK, 2 Cancel, 3 No, 4 Yes.
#pragma once

#include <cstdint>

#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTBasics;

// A button's command: the user's click carries BN_CLICKED, a command sent by code carries 0.
inline bool IsButtonClick(WPARAM wParam)
{
    const UINT code = static_cast<UINT>(wParam >> 16);
    return code == 0 || code == BN_CLICKED;
}

// The Help button that several dialogs carry, and its click: true when the message is that click,
// after asking the application's help for the topic.
constexpr int kHelpButton = 998;
bool HelpButtonClicked(UINT message, WPARAM wParam, DWORD topic);

// The program's resource instance, asked by each dialog when the services module has none
// (VTBasicsInstance); a null function or a null answer keeps the current one. Installed once
// by the program.
void SetDialogResourceInstances(HMODULE (*program)());

// Makes the services module's resources (else the application's) current while it lives.
class DialogResourceScope {
public:
    DialogResourceScope();
    ~DialogResourceScope();
    DialogResourceScope(const DialogResourceScope&) = delete;
    DialogResourceScope& operator=(const DialogResourceScope&) = delete;

private:
    HMODULE m_previous;
};

// ---- message box with option ---------------------------------------------------------------------

class MessageBoxWithOptionYesNoDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 2011;
    static constexpr int kOption = 2040;
    static constexpr int kMessage = 2059;
    static constexpr int kYes = 1;
    static constexpr int kNo = 3;
    static constexpr int kCancel = 2;

    MessageBoxWithOptionYesNoDlg();
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    int8_t m_option = 0;
    CString m_message;
    CString m_title;
    const char* m_optionCaption = nullptr;
    const char* m_yesCaption = nullptr;
    const char* m_noCaption = nullptr;
    const char* m_cancelCaption = nullptr;

private:
    // A null caption hides the control, an empty one keeps the resource's.
    void ApplyCaption(int id, const char* caption);
    void EndWith(int result);
};

// Returns 4 (yes button), 3 (no button) or 2 (cancel button). With option, the dialog starts
// with its low byte as the check state and it receives the final state (0 or 1) whatever the
// answer. Every text may be null.
int MessageBoxWithOptionYesNo(const char* text, const char* title, int* option,
                              const char* optionCaption, const char* yesCaption,
                              const char* noCaption, const char* cancelCaption);

// ---- save prompt ---------------------------------------------------------------------------------

class VerifySaveDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 2013;
    static constexpr int kText = 2099;
    static constexpr int kSave = 4;
    static constexpr int kDiscard = 3;

    VerifySaveDlg(const char* name, CWnd* parent);
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    CString m_name;
};

// VTBasics::VerifySave: 4 save, 3 discard, 2 cancel.
int RunVerifySave(CWnd* parent, const char* name);
// The text VerifySaveDlg shows for a document name ("untitled" when empty).
CString VerifySaveText(const char* name);

// ---- progress with cancel ------------------------------------------------------------------------

class VTDuplicateDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 16;
    static constexpr int kBar = 2012;
    static constexpr UINT kSetRange = 32867;  // wParam: steps (its low 16 bits, signed)
    static constexpr UINT kSetPos = 32868;    // wParam: the step

    // Clears the module-wide abort flag and the caller's, when given.
    VTDuplicateDlg(CWnd* parent, bool* abort);
    // Creates the dialog modeless over its parent; whether it was made.
    BOOL Create();
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    CProgressCtrl m_bar;
    CWnd* m_parent;
    bool* m_abort;
};

// A modeless progress dialog the caller owns and destroys; null when it cannot be made.
VTDuplicateDlg* GetDuplicateDlg(CWnd* parent, bool* abort);
// The module-wide abort flag, set by a cancel when no flag of the caller's was given.
bool GetAbortDuplicates();

// ---- progress message ------------------------------------------------------------------------------

class VTProgressDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 3;
    static constexpr int kText = 101;

    explicit VTProgressDlg(CWnd* parent = nullptr);
    // Shows the text and repaints at once.
    void UpdateMessage(const char* text);
};

// ---- text entry ----------------------------------------------------------------------------------

class VTEditStringDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 27000;
    static constexpr int kText = 101;

    explicit VTEditStringDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The size of the caller's buffer, its end included.
    int m_limit = 256;
    const char* m_nameText = nullptr;
    CString m_explicitTitle;
    VTBasics* m_basics = nullptr;
    CString m_text;
    bool m_active = true;
    CEdit m_field;
};

// ---- patch number --------------------------------------------------------------------------------

class PchSelectorDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 2007;
    static constexpr int kPrompt = 2047;
    static constexpr int kNumber = 112;

    explicit PchSelectorDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;

    CString m_prompt;
    int m_patch = 0;
};
