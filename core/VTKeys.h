// VTKeys: the dialog that edits the tag file's categories and their keys, kept sorted byte by
// byte; and the update mode with which the main frame learns a key's new name.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTBasics;

// mode sets the update mode; with pointers, the addresses of the old and new key names (256
// bytes each) and the state of the rename check box are stored into them.
void VTBasicsVTKeysUpdateMode(int mode, int* modifyState, char** sourceKey, char** newKey);

// Where a name goes in an ascending list: before the first name that compares greater byte by
// byte (upper case before lower case).
int TagInsertPosition(const std::vector<std::string>& names, const std::string& name);

class VTKeys : public CDialog {
public:
    static constexpr UINT kTemplate = 15;
    static constexpr int kCategories = 101;
    static constexpr int kAddCategory = 102;
    static constexpr int kCategoryName = 103;
    static constexpr int kRenameCategory = 104;
    static constexpr int kRemoveCategory = 105;
    static constexpr int kKeys = 106;
    static constexpr int kAddKey = 107;
    static constexpr int kRemoveKey = 108;
    static constexpr int kRenameKey = 109;
    static constexpr int kKeyName = 110;
    static constexpr int kApplyToFiles = 111;
    static constexpr int kHelp = 998;

    // path: an alternate tag file (names read 31 long), or null for the default one.
    VTKeys(VTBasics* basics, const char* path, CWnd* parent);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    void AddCategory();
    void RenameCategory();
    void RemoveCategory();
    void AddKey();
    void RenameKey();
    void RemoveKey();
    void UpdateKeyList();
    void SetState();
    // The list's rows as texts.
    static std::vector<std::string> Rows(const CListBox& list);

    CListBox m_categories;
    CListBox m_keys;
    CEdit m_categoryName;
    CEdit m_keyName;
    CButton m_apply;
    std::string m_file;
    int m_nameSize;
    VTBasics* m_basics;

private:
    std::string FieldText(const CEdit& field) const;
    // Inserts the name in sorted place and selects it.
    static int InsertSorted(CListBox& list, const std::string& name);
    void WriteCategories();
    void WriteKeys();
    bool AskRemove();
    void Enable(int id, bool on);
};
