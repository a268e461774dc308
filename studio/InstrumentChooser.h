// The studio window's way of putting installed modules into the studio: the module names the
// instrument folder offers and the list dialog (15998) in which the user picks some.
#pragma once

#include <string>

#include "hostshim/Arrays.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTDrvList;

namespace studio {

// The name a module INI file is listed under: its last four characters dropped, the first
// letter made upper case, and the second too when the third is a hyphen or a digit ("dx7.ini"
// gives DX7, "tg-33.ini" TG-33). Empty for a name that is not plain (letters, digits, blank,
// '-', '_' and '.'), which is not offered.
std::string ModuleListName(const char* fileName);
// The offered names of the "*.ini" files of the folder, sorted without regard to case.
void OfferedModules(const char* folder, CStringArray& names);

}  // namespace studio

namespace studio {

// A dialog of one list of several choices: OK is enabled while an entry is selected, and a
// double click on one acts as OK.
class PickListDialog : public CDialog {
public:
    PickListDialog(int templateId, int listId, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    CListBox list;

protected:
    void UpdateOk();

private:
    int listId;
};

}  // namespace studio

// The module list (15998): on entry the names offered, on return the names chosen.
class VTDrvLoad : public studio::PickListDialog {
public:
    explicit VTDrvLoad(CWnd* parent);
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    CStringArray names;
};

// The drivers of one instrument that make up its custom set (16012): each driver's entry is
// selected while the driver is in the set.
class VTCreateCustomSetDlg : public studio::PickListDialog {
public:
    explicit VTCreateCustomSetDlg(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    VTDrvList* instrument = nullptr;  // not owned
};
