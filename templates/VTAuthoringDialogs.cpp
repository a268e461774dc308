// The template-authoring dialogs: what each fills in and reads back.
#include "templates/VTAuthoringDialogs.h"

void WJEditingMessageDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, kDontShow, m_dontShow);
}
