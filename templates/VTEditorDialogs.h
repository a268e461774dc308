// The editor's dialogs: storing an edited patch (BankSaveDlg), a message box with up to four
// buttons of the instrument's own (MessageBoxExt), macros applied to the selected controls
// (ApplyMacroDlg), the editor-wide macros (MacrosDlg), the macro field of a property row
// (VTEditMacro), the large text editor (VTEditMacroDlg), the undo history (VTEditUndo) and
// the jump mark's name (VTGetJumpName).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "hostshim/Types.h"
#include "templates/ParmEditWnd.h"

class MacroEdit;
class VTBasics;
class VTCallback;
class VTControl;
struct BackupData;
struct DataFile;

// Compiles macro source (a space appended, as the compiler reads a statement to its end) into
// a fresh block that replaces *macro; a compile error, which the compiler reports, or an empty
// text leaves no macro. False only without memory, the old macro then kept.
bool ReplaceMacro(const char* text, size_t textLimit, int codeLimit, BYTE** macro, DWORD* length);
// The byte code as source text; empty for no macro.
std::string MacroText(const BYTE* macro, DWORD length, int textLimit);

// ---- Store patch ----

struct BankSaveCandidate {
    DataFile* file;
    CWnd* window;
};

class BankSaveDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 12036;
    static constexpr int kText = 12165, kText2 = 12174, kBank = 12171, kBankCaption = 12198,
                         kPatches = 12166, kCollection = 2058, kLibrary = 2059;
    explicit BankSaveDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void FillPatches();
    void EnableOk();
    // Hands the edited patch to the main window's collection store, which keeps a copy; the
    // dialog then ends as cancelled.
    void StoreInCollection();

    CString m_text;
    CString m_text2;
    std::vector<BankSaveCandidate> m_banks;
    DataFile* m_pSourceBank = nullptr;
    DataFile* m_pPatch = nullptr;
    int m_patchNumber = -1;
    VTBasics* m_pBasics = nullptr;
    BYTE m_closing = 0;
    BYTE m_noTransmit = 0;
    // Results.
    int m_bankIndex = -1;
    int m_chosenPatch = -1;

    CComboBox m_bankCombo;
    CListBox m_patchList;
};

// ---- Message box with the instrument's buttons ----

class MessageBoxExt : public CDialog {
public:
    static constexpr UINT kTemplate = 12041;
    static constexpr int kLines[3] = {12180, 12181, 12182};
    static constexpr int kButtons[4] = {12183, 12184, 3, 4};
    explicit MessageBoxExt(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    CString m_title;
    CString m_lines[3];
    CString m_captions[4];
};

// ---- Apply macros to the selected controls ----

class ApplyMacroDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 12031;
    // Activate, Retrieve, Store, Transmit: check box and text.
    static constexpr int kMacroChecks[4] = {12147, 12144, 12146, 12145};
    static constexpr int kMacroTexts[4] = {109, 105, 108, 101};
    // Default W, Y, Z: check box and number.
    static constexpr int kDefaultChecks[3] = {12148, 12149, 12150};
    static constexpr int kDefaultNumbers[3] = {12151, 12152, 12153};
    static constexpr int kRemember = 12215;
    explicit ApplyMacroDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    // What OK applies to the selected controls' first blocks.
    void Apply(const std::vector<VTControl*>& controls, VTCallback& callback) const;
    // Forgets the remembered values (a new process starts without them).
    static void ForgetRemembered();

    int m_macroOn[4] = {};
    CString m_macroText[4];
    int m_defaultOn[3] = {};
    int m_defaults[3] = {};
    int m_remember = 0;
};

// ---- The editor's 256 macros ----

class MacrosDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 12002;
    static constexpr int kList = 102, kText = 103, kHelp = 998;
    static constexpr int kBufferSize = 30000;
    MacrosDlg(BYTE** macros, DWORD* lengths, CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Compiles the text field into slot index.
    void CompileMacro(int index);
    void ShowMacro(int index);

    BYTE** m_macros;
    DWORD* m_lengths;
    int m_shown = -1;
    CListBox m_list;
    CEdit m_text;
};

// ---- The large text editor ----

class ParmEdit;

class VTEditMacroDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 21000;
    static constexpr int kText = 21000, kHeading = 21001, kUpper = 21025, kLower = 21026,
                         kTitle = 21027, kBrowse = 21028, kPrefix = 21030, kFirst = 21031,
                         kGenerate = 21032, kMacroCommands = 21033, kLast = 103, kSuffix = 104;
    explicit VTEditMacroDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Lines prefix, number, suffix and CR LF for first..last, numbers zero-padded to the longer
    // of the two number texts; empty when first > last.
    static std::string Generate(const std::string& prefix, const std::string& first,
                                const std::string& last, const std::string& suffix);
    // Upper-cases all, then the first character and every one after a space stay upper case
    // and the rest become lower case.
    static std::string TitleCase(const std::string& text);

    CString m_text;
    CString m_heading;
    BYTE m_limit = 1;
    ParmEdit* m_pRow = nullptr;
    CString m_prefix, m_suffix, m_first, m_last;
    CEdit m_textField;

private:
    void Rewrite(int how);
    void Browse();
};

// ---- Undo history ----

class VTEditUndo : public CDialog {
public:
    static constexpr UINT kTemplate = 12034;
    static constexpr int kList = 12160, kAudition = 108;
    explicit VTEditUndo(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void EnableButtons();
    // Sends the selected state to the instrument; nothing is restored.
    void Audition();

    const std::vector<std::unique_ptr<BackupData>>* m_pStates = nullptr;
    VTBasics* m_pBasics = nullptr;
    int m_selected = -1;
    CListBox m_list;
};

// ---- Jump mark name ----

class VTGetJumpName : public CDialog {
public:
    static constexpr UINT kTemplate = 11985;
    static constexpr int kName = 101;
    explicit VTGetJumpName(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;

    CString m_name;
};
