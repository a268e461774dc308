// The studio window's way of putting installed modules into the studio: the module names the
// instrument folder offers and the list dialog (15998) in which the user picks some.
#pragma once

#include <string>

#include "hostshim/Arrays.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

namespace studio {

// The name a module INI file is listed under: its last four characters dropped, the first
// letter made upper case, and the second too when the third is a hyphen or a digit ("dx7.ini"
// gives DX7, "tg-33.ini" TG-33). Empty for a name that is not plain (letters, digits, blank,
// '-', '_' and '.'), which is not offered.
std::string ModuleListName(const char* fileName);
// The offered names of the "*.ini" files of the folder, sorted without regard to case.
void OfferedModules(const char* folder, CStringArray& names);

}  // namespace studio

// The module list (15998): on entry the names offered, on return the names chosen.
class VTDrvLoad : public CDialog {
public:
    explicit VTDrvLoad(CWnd* parent);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    CStringArray names;
    CListBox list;

private:
    void UpdateOk();
};
