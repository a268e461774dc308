/*
 * Four small dialogs exchange values between their fields and their public members. The caller
 * sets the members first, because OnInitDialog runs the base version, which fills the controls,
 * before it adds texts, selections or a position of its own. DoDataExchange runs in both
 * directions, and a zero m_bSaveAndValidate marks the pass that fills the controls.
 * VTPasteOverride edits copies of five globals, so its caller runs Load before showing it and
 * Store only once the values are accepted.
 */
#include "templates/VTSmallDialogs.h"

#include <cstdio>

#include "controls/VTControl.h"
#include "editor/VTControlArray.h"
#include "hostshim/Messages.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Wnd.h"
#include "templates/VTTemplate.h"

namespace {
// Indices for GetSystemMetrics: 0 gives the width of the primary screen and 1 its height.
constexpr int kScreenWidth = 0;
constexpr int kScreenHeight = 1;
}  // namespace

BYTE MaintainCurrentIDs = 0;
BYTE OffsetLayerBy = 0;
int16_t OffsetLayerValue = 0;

// ---- GetNumber -----------------------------------------------------------------------------------

void GetNumber::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kNumber, m_number);
    // The range check has to follow the DDX_Text of the same field, since a refused number puts
    // the focus back on the field exchanged last. Both 0 and 60000 are accepted.
    DDV_MinMaxInt(dx, m_number, 0, 60000);
}

BOOL GetNumber::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    if (m_message)
        SetDlgItemText(kMessage, m_message);
    return result;
}

// ---- VTGetNewValue -------------------------------------------------------------------------------

void VTGetNewValue::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kValue, m_field);
    DDX_Text(dx, kValue, m_value);
}

BOOL VTGetNewValue::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    SetWindowText(m_title);
    SetDlgItemText(kLowest, m_lowest);
    SetDlgItemText(kHighest, m_highest);
    // Posted rather than done here, so that it is handled after the dialog has set its first
    // focus, which would otherwise select the whole text again.
    PostMessage(kMsgPlaceCaret, 0, 0);
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        CRect owner;
        m_pOwner->GetWindowRect(&owner);
        const int screenWidth = GetSystemMetrics(kScreenWidth);
        const int screenHeight = GetSystemMetrics(kScreenHeight);
        // Centred only over an owner that lies wholly on the primary screen. An owner from 100 to
        // 500 and a dialog 200 wide give a left edge of 100 + (400 - 200) / 2 = 200.
        if (owner.left >= 0 && owner.top >= 0 && owner.right <= screenWidth &&
            owner.bottom <= screenHeight)
        {
            CRect own;
            GetWindowRect(&own);
            SetWindowPos(nullptr, owner.left + (owner.Width() - own.Width()) / 2,
                         owner.top + (owner.Height() - own.Height()) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
        }
    }
    EnableOk();
    return result;
}

void VTGetNewValue::EnableOk()
{
    CString text;
    GetDlgItemText(kValue, text);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!text.IsEmpty());
}

int VTGetNewValue::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMsgPlaceCaret) {
        // The caret goes behind the first character, so further typing continues the text instead
        // of replacing it. With m_currentValue set the selection stays as it is.
        if (!m_currentValue)
            m_field.SetSel(1, 1);
        return 1;
    }
    // The low word is the control and the high word its notification. Notifications of the value
    // field end here, and only a change of text updates OK.
    if (message == WM_COMMAND && static_cast<int>(wParam & 0xFFFF) == kValue) {
        if ((wParam >> 16) == EN_CHANGE)
            EnableOk();
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- VTLayerList ---------------------------------------------------------------------------------

void VTLayerList::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kList, m_list);
}

BOOL VTLayerList::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_list.SetMultiSelect(true);
    m_list.SetRedraw(FALSE);
    m_list.ResetContent();
    for (int layer = 0; layer < 6000; ++layer) {
        char line[16];
        std::snprintf(line, sizeof line, "%d", layer);
        m_list.AddString(line);
    }
    m_list.SetRedraw(TRUE);
    // SetSel takes a line index, which equals the layer number only because the lines were added
    // in order from 0. The list must therefore not sort its lines.
    if (m_pControls)
        for (int i = 0; i < m_pControls->GetSize(); ++i)
            if (const VTControl* control = m_pControls->GetAt(i))
                m_list.SetSel(control->m_layer, true);
    return result;
}

// ---- VTPasteOverride -----------------------------------------------------------------------------

void VTPasteOverride::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, 12142, m_overrideLayer);
    DDX_Text(dx, 12143, m_overrideLayerValue);
    DDV_MinMaxInt(dx, m_overrideLayerValue, 0, 30000);
    DDX_Check(dx, 12161, m_maintainIds);
    DDX_Check(dx, 12144, m_offsetLayer);
    DDX_Text(dx, 12188, m_offsetLayerValue);
}

void VTPasteOverride::Load()
{
    m_overrideLayer = OverrideLayer ? 1 : 0;
    m_overrideLayerValue = OverrideLayerValue;
    m_maintainIds = MaintainCurrentIDs ? 1 : 0;
    m_offsetLayer = OffsetLayerBy ? 1 : 0;
    m_offsetLayerValue = OffsetLayerValue;
}

void VTPasteOverride::Store() const
{
    OverrideLayer = m_overrideLayer ? 1 : 0;
    // The dialog limits this value to 30000, which fits in 16 bits.
    OverrideLayerValue = static_cast<int16_t>(m_overrideLayerValue);
    MaintainCurrentIDs = m_maintainIds ? 1 : 0;
    OffsetLayerBy = m_offsetLayer ? 1 : 0;
    OffsetLayerValue = static_cast<int16_t>(m_offsetLayerValue);
}
