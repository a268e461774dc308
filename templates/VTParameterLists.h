// Parameter lists: named groups of control ids kept in the instrument INI's section "Parameter
// Select List" ("Count", then keys 0.. each "name,id,id,..."), written to the user's overlay.
// VTSaveParameterList names a new list; VTParameterList picks a stored one.
#pragma once

#include <string>
#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class CWnd;

// The entry of a list: its name (at most 4999 characters), a comma, then "%d," per id, the
// whole within 4999 characters.
std::string ParameterListEntry(const char* name, const std::vector<int>& ids);
// The stored lists' names (each entry's text before its first comma).
std::vector<std::string> ParameterListNames(const char* ini);
// The ids of stored entry `index`; empty when it is missing.
std::vector<int> ParameterListIds(const char* ini, int index);

// What StoreParameterList did.
enum class ParameterListStore { Added, Replaced, Kept, Failed };
// Adds the list, or replaces the one of the same name (any letter case) after asking owner
// "%s already exists. Replace it?".
ParameterListStore StoreParameterList(CWnd* owner, const char* ini, const char* name,
                                      const std::vector<int>& ids);

class VTSaveParameterList : public CDialog {
public:
    static constexpr UINT kTemplate = 11986;
    static constexpr int kName = 101;
    explicit VTSaveParameterList(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;

    CString m_name;
};

class VTParameterList : public CDialog {
public:
    static constexpr UINT kTemplate = 11987;
    static constexpr int kList = 101;
    static constexpr int kHelp = 998;
    explicit VTParameterList(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void EnableOk();

    std::string m_ini;
    CListBox m_list;
    int m_selected = -1;
};
