// LayerManagerDlg: chooses layers to show, show alone or hide; master layer m stands for
// layers 32m to 32m + 31.
#pragma once

#include <vector>

#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class LayerManagerDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 12032;
    static constexpr int kChoice = 12155, kLayers = 12154, kMasters = 12158;
    static constexpr int kLayerCount = 8192, kMasterCount = 256;
    // The choices: show the chosen layers, show only them, hide them.
    enum { kShow = 0, kShowOnly = 1, kHide = 2 };

    explicit LayerManagerDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The chosen layers, ascending, and the choice.
    void OnOK() override;
    // Every layer follows the selection of its master.
    void OnMasterChange();

    int m_choice = kShowOnly;
    std::vector<int> m_layers;
    CRadioBox m_choices;
    CListBox m_masterList;
    CListBox m_layerList;
};
