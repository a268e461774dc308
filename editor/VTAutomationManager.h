// VTAutomationManager: the dialog that reorders and removes the entries of an instrument's
// host-automation list (templates/VTAutomationData.h).
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "templates/VTAutomationData.h"

class VTBasics;

// Loads the list of an editor into the caller's arrays.
void VTAutomationManagerLoadAutomation(VTBasics* basics, const char* name, CDWordArray& ids,
                                       CStringArray& names, CDWordArray& pluginIds);

class VTAutomationManager : public CDialog, public VTAutomationData {
public:
    static constexpr UINT kTemplate = 12046;
    static constexpr int kList = 12004;
    static constexpr int kRemove = 108;
    static constexpr int kUp = 102;
    static constexpr int kDown = 103;
    static constexpr int kTop = 104;
    static constexpr int kBottom = 106;
    static constexpr int kRemoveAll = 118;

    explicit VTAutomationManager(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Moves entry `from` to `to` in the three lists and the list box, selecting it there.
    void MoveEntry(int from, int to);
    void RemoveEntry(int index);
    void EnableControls();

    CListBox m_list;
    bool m_changed = false;
};
