// The layer manager: its lists, and the master list choosing layers in blocks of 32.
#include "templates/LayerManagerDlg.h"

#include <cstdio>

#include "hostshim/Messages.h"

// Fills two multi-selection lists with numbered rows and copies the user's picks into m_choice and
// m_layers. DoDataExchange binds the controls before OnInitDialog adds the rows. MessageMap passes
// master changes to OnMasterChange, and OnOK gathers the result. A row's index serves as its layer
// number throughout, so rows must stay in the order added.
void LayerManagerDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kChoice, m_choices);
    DDX_Control(dx, kMasters, m_masterList);
    DDX_Control(dx, kLayers, m_layerList);
}

BOOL LayerManagerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_choices.SetCurSel(m_choice);
    char text[16];
    m_layerList.SetRedraw(0);
    for (int n = 0; n < kLayerCount; ++n) {
        std::snprintf(text, sizeof text, "%d", n);
        m_layerList.AddString(text);
    }
    m_layerList.SetRedraw(1);
    for (int n = 0; n < kMasterCount; ++n) {
        std::snprintf(text, sizeof text, "%d", n);
        m_masterList.AddString(text);
    }
    return TRUE;
}

void LayerManagerDlg::OnMasterChange()
{
    for (int m = 0; m < kMasterCount; ++m) {
        const bool on = m_masterList.GetSel(m) > 0;
        // Master 3 sets rows 96 to 127. An unselected master clears its block, including layers
        // picked there by hand.
        m_layerList.SelItemRange(on, 32 * m, 32 * m + 31);
    }
}

int LayerManagerDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && static_cast<int>(wParam & 0xFFFF) == kMasters &&
        ((wParam >> 16) & 0xFFFF) == LBN_SELCHANGE) {
        OnMasterChange();
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

void LayerManagerDlg::OnOK()
{
    // The controls are read before the base OnOK ends the dialog.
    m_choice = m_choices.GetCurSel();
    m_layers.clear();
    for (int n = 0; n < kLayerCount; ++n)
        if (m_layerList.GetSel(n) > 0)
            m_layers.push_back(n);
    CDialog::OnOK();
}
