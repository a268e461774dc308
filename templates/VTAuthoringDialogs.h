// The dialogs of template authoring: the notice shown when it is switched on, duplicating a
// control in a row, the id checks, the names and help texts, pasting at a position, the
// technical notes, inserting space, name entry and the control processors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/SharedDialogs.h"
#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "hostshim/Geometry.h"

class VTControlArray;

// A dialog whose Help button (998) asks the application's help for the dialog's topic.
class HelpDialog : public CDialog {
public:
    static constexpr int kHelpButton = ::kHelpButton;
    HelpDialog(UINT templateId, CWnd* parent, DWORD topic) : CDialog(templateId, parent), m_helpTopic(topic) {}
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    DWORD m_helpTopic;
};

// The notice of authoring mode; its box suppresses it from then on.
class WJEditingMessageDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 12028;
    static constexpr int kDontShow = 12140;
    explicit WJEditingMessageDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;

    int m_dontShow = 0;
};

// Copies of a control in a row: start, steps and count, and the five parameter steps.
class DupDlg : public HelpDialog {
public:
    static constexpr UINT kTemplate = 11989;
    explicit DupDlg(CWnd* parent = nullptr) : HelpDialog(kTemplate, parent, 33510) {}
    void DoDataExchange(CDataExchange* dx) override;
    // The count and the five parameter steps as last confirmed (count 1, steps 0 at start).
    void Recall();
    // Remembers them; the caller does so after OK only.
    void Remember() const;
    // Where copy j (from 1) goes.
    CPoint Place(int j) const { return CPoint(m_startX + j * m_stepX, m_startY + j * m_stepY); }

    int m_startX = 0, m_startY = 0, m_stepX = 0, m_stepY = 0, m_count = 1;
    int m_retrieveStep = 0, m_storeStep = 0, m_defaultWStep = 0, m_defaultYStep = 0, m_defaultZStep = 0;
};

// Pairs of controls that share an Id.
class CrossRefDlg : public HelpDialog {
public:
    static constexpr UINT kTemplate = 11990;
    static constexpr int kList = 12004;
    CrossRefDlg(VTControlArray& controls, CWnd* parent)
        : HelpDialog(kTemplate, parent, 33473), m_pControls(&controls)
    {
    }
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Two lines for each pair i < j with the same Id, in array order.
    static std::vector<std::string> Lines(VTControlArray& controls);

    VTControlArray* m_pControls;
    CListBox m_list;
};

// The Ids 0 to 49999, those in use selected and showing their control.
class CrossUseDlg : public HelpDialog {
public:
    static constexpr UINT kTemplate = 11992;
    static constexpr int kList = 101;
    static constexpr int kIds = 50000;
    CrossUseDlg(VTControlArray& controls, CWnd* parent)
        : HelpDialog(kTemplate, parent, 33474), m_pControls(&controls)
    {
    }
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Fills the list: every Id, then the used ones rewritten and selected.
    void Fill();

    VTControlArray* m_pControls;
    CListBox m_list;
};

// Every control's name and help text in two parallel lists, with search and replace.
class NameAndHelpEditorDlg : public HelpDialog {
public:
    static constexpr UINT kTemplate = 12019;
    static constexpr int kNames = 12005, kHelps = 12091, kName = 12092, kHelp = 12093, kSearch = 12094,
                         kReplace = 12095, kInNames = 12096, kInHelps = 12097, kSelectedOnly = 12098,
                         kReplaceButton = 108;
    NameAndHelpEditorDlg(CWnd* window, VTControlArray& controls, CWnd* parent)
        : HelpDialog(kTemplate, parent, 33522), m_pWindow(window), m_pControls(&controls)
    {
    }
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Writes every name and help text back into its control.
    void OnOK() override;
    // The first occurrence of search replaced, each part cut to 255 characters; an empty search
    // puts the replacement in front.
    static std::string ReplaceFirst(const std::string& text, const std::string& search, const std::string& by);
    // Search and Replace over the entries the boxes choose.
    void SearchAndReplace(const std::string& search, const std::string& by, bool names, bool helps,
                          bool selectedOnly);
    void OnSelChange(int list);
    // Whether the editor runs inside a plug-in host (the run environment of its services).
    bool InPlugin() const;

    // Plug-in builds: the three check boxes as OK last left them in this process.
    static int sCheckName;
    static int sCheckHelp;
    static int sSelectedOnly;

    CWnd* m_pWindow;
    VTControlArray* m_pControls;
    CListBox m_names;
    CListBox m_helps;
    std::vector<std::string> m_nameTexts;
    std::vector<std::string> m_helpTexts;
    std::vector<bool> m_wasSelected;
    bool m_filling = false;

private:
    void Rewrite(CListBox& list, int index, const std::string& text);
};

// Paste at a typed position.
class PasteSpecialDlg : public HelpDialog {
public:
    static constexpr UINT kTemplate = 11995;
    explicit PasteSpecialDlg(CWnd* parent = nullptr) : HelpDialog(kTemplate, parent, 0) {}
    void DoDataExchange(CDataExchange* dx) override;
    int m_x = 0;
    int m_y = 0;
};

// The template's technical notes; Return types a new line.
class VTTechNotes : public HelpDialog {
public:
    static constexpr UINT kTemplate = 12020;
    static constexpr int kText = 12098;
    explicit VTTechNotes(CWnd* parent = nullptr) : HelpDialog(kTemplate, parent, 33523) {}
    void DoDataExchange(CDataExchange* dx) override;
    CString m_text;
};

// Moves the controls right of and below a point.
class WJInsertSpace : public HelpDialog {
public:
    static constexpr UINT kTemplate = 12022;
    explicit WJInsertSpace(CWnd* parent = nullptr) : HelpDialog(kTemplate, parent, 33535) {}
    void DoDataExchange(CDataExchange* dx) override;
    int m_moveX = 0, m_moveY = 0, m_fromX = 0, m_fromY = 0;
};

// The mode of name entry between uses: 0 replace, 1 put in front, 2 append.
extern int NameEntryMode;

class WJNameEntryDlg : public HelpDialog {
public:
    static constexpr UINT kTemplate = 12023;
    static constexpr int kText = 12092, kMode = 12136;
    explicit WJNameEntryDlg(CWnd* parent = nullptr) : HelpDialog(kTemplate, parent, 33541) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // A name after entry of text in a mode, at most 255 characters (name holds 256).
    static void Apply(char* name, const char* text, int mode);

    CString m_text;
    int m_mode = 0;
    CRadioBox m_modes;
};
