// VTEditLrgStringDlg: the entry of a long text (more than 255 characters), several lines high.
#pragma once

#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTEditLrgStringDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 27001;
    static constexpr int kText = 101;

    explicit VTEditLrgStringDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    char m_scratch[5000] = {};
    int m_limit = 5000;  // the caller's buffer size, its end included
    const char* m_nameText = nullptr;
    CString m_caption;
    CEdit m_field;
    CString m_text;
};
