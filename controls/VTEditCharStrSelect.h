// VTEditCharStrSelect: the picker of a String List control's values: a list filtered by a typed
// text and by up to two levels of the entries' groups, applying each chosen line at once.
// Resource 31 without levels, 33 with them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTCharStrControl;
class VTDoc;

class VTEditCharStrSelect : public CDialog {
public:
    static constexpr int kFilter = 26000;
    static constexpr int kList = 221;
    static constexpr int kLevel1 = 16032;
    static constexpr int kLevel2 = 16033;
    static constexpr int kHelp = 998;

    VTEditCharStrSelect(int resource, VTDoc* document, VTCharStrControl* control, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The lists as the dialog shows them; the widgets follow them while the window is open.
    void Start();
    void FillLevel1();
    void FillLevel2();
    void BuildList();
    void SelectLevel1(int index);
    void SelectLevel2(int index);
    void SetFilter(const std::string& text);
    // Chooses line i and applies its value (transmitting on release unless by the wheel).
    void SelectLine(int index, bool release = true);
    // OK: false (the dialog stays) without a chosen line.
    bool Accept();
    // Cancel: the starting value back, when the control is still in the document.
    void Restore();

    VTDoc* m_pDocument;
    VTCharStrControl* m_pControl;
    int m_start = 0;
    std::vector<std::string> m_level1;
    std::vector<std::string> m_level2;
    int m_level1Sel = 0;
    int m_level2Sel = 0;
    std::string m_filter;
    std::vector<std::pair<std::string, int>> m_lines;  // text, value - Min
    int m_lineSel = -1;
    CEdit m_filterField;
    CListBox m_list;
    CComboBox m_level1Box;
    CComboBox m_level2Box;

private:
    std::string Entry(int v);
    const std::string& Divider();
    void ShowLines();
    void NotifyWindow();
};
