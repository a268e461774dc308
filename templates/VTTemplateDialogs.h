// Template-authoring dialogs: the template's bitmap list (BitmapsDlg) and its global record
// (TmpltGlobalParmsDlg).
#pragma once

#include <string>

#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTBasics;
class VTCallback;
class VTWndo;
struct EdExtras;

class BitmapsDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 12001;
    static constexpr int kList = 101, kIndex = 12139, kAddText = 105, kAdd = 106, kBrowse = 108,
                         kDuplicate = 118, kDelete = 102, kUp = 103, kDown = 104,
                         kTarget = 12179, kMoveTo = 119, kHelp = 998;
    BitmapsDlg(EdExtras* extras, VTCallback& callback, CWnd* parent = nullptr);
    ~BitmapsDlg() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void EnableButtons();
    // Adds a file's name: relative to the module's template folder or the program folder when
    // it lies inside one, else its bare name after a warning.
    void AddFile(const char* path);
    // The name OK stores for a list entry: "C:\Pics\a.png" becomes "a.png", and a name that
    // would leave the folders it is looked up in keeps only its file name.
    static std::string StoredName(const std::string& entry);

    EdExtras* m_pExtras;
    VTCallback& m_callback;
    VTBasics* m_pBasics;
    CListBox m_list;

private:
    void Insert(int at, const char* name);
};

// Fills the members from a global record and stores them back; the init macro goes through
// the macro language both ways, at most 100 bytes.
class TmpltGlobalParmsDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 12011;
    static constexpr int kNumber = 12076, kCustomSkin = 12075, kInitMacro = 12077,
                         kNoScroll = 12135, kOptionA = 12136, kOptionNumber = 12164,
                         kNoFrame = 12142, kOptionB = 12143, kOptionC = 12144,
                         kOptionChoice = 12145, kValues[4] = {12165, 12166, 12167, 12168},
                         kOptionD = 12146, kOrder = 12214, kSkinStyle = 12215, kHelp = 998;
    explicit TmpltGlobalParmsDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    void FromRecord(const VTWndo& record, bool customSkin);
    // False when the init macro does not fit 100 bytes or does not compile: the record's
    // macro then stays as it was, the other fields are stored.
    bool ToRecord(VTWndo& record) const;

    int m_number = 0;
    int m_customSkin = 0;
    CString m_initMacro;
    int m_noScroll = 0;
    int m_optionA = 0;
    int m_optionNumber = 0;
    int m_noFrame = 0;
    int m_optionB = 0;
    int m_optionC = 0;
    int m_optionChoice = 0;
    CString m_values[4];
    int m_optionD = 0;
    int m_order = 0;
    int m_skinStyle = 0;
    CComboBox m_orderList;
    CComboBox m_styleList;
};
