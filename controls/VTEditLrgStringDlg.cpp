/*
 * Asks for a long text in a dialog, holding the typing to the caller's buffer size and titling the
 * window from m_caption or, failing that, from m_nameText.
 */
#include "controls/VTEditLrgStringDlg.h"

#include <cstdio>

VTEditLrgStringDlg::VTEditLrgStringDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void VTEditLrgStringDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kText, m_field);
    DDX_Text(dx, kText, m_text);
}

BOOL VTEditLrgStringDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // One place is kept for the end character: a limit of 5000 allows 4999.
    m_field.SetLimitText(m_limit - 1);
    if (!m_caption.IsEmpty()) {
        SetWindowText(m_caption);
    } else if (m_nameText && m_nameText[0]) {
        char title[300];
        std::snprintf(title, sizeof title, "Enter %s", m_nameText);
        SetWindowText(title);
    }
    return result;
}
