// VTEditCharStrExtendedSelect: the designer's editor of a String List control's entries, sixty to
// a page, with a list of index ranges choosing the page. Edits are kept in the dialog and
// written to the control's entries only on OK, so that Cancel leaves every entry as it was.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTCharStrControl;

class VTEditCharStrExtendedSelect : public CDialog {
public:
    static constexpr UINT kTemplate = 20999;
    static constexpr int kPageList = 12004;
    static constexpr int kFirstEntry = 101;   // to 160
    static constexpr int kFirstNumber = 161;  // to 220
    static constexpr int kHelp = 998;
    static constexpr int kPageSize = 60;

    VTEditCharStrExtendedSelect(VTCharStrControl& list, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Shows the numbers and entries of the current page.
    void UpdateNumbers();
    // Keeps the fields of the current page as the page's entries.
    void GetCharStrText();
    void OnSelchangeListBox();
    void OnHelp();
    // The number of entries and the characters of each, its end included.
    int EntryCount() const;
    int EntrySize() const;

    VTCharStrControl* m_pList;
    int m_page = 0;
    CListBox m_pages;
    CEdit m_fields[kPageSize];
    // The entries as edited so far; written to the control on OK.
    std::vector<std::string> m_entries;
};

// Runs the entry editor over the list's entries (the functions dialog's string-editor command).
// The dialog's answer (IDOK or IDCANCEL).
int EditCharStrEntries(VTCharStrControl& list, CWnd* parent);
