// The dialogs of template authoring: the notice shown when it is switched on, duplicating a
// control in a row, the id checks, the names and help texts, pasting at a position, the
// technical notes, inserting space, name entry and the control processors.
#pragma once

#include <cstdint>
#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTControlArray;

// The notice of authoring mode; its box suppresses it from then on.
class WJEditingMessageDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 12028;
    static constexpr int kDontShow = 12140;
    explicit WJEditingMessageDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;

    int m_dontShow = 0;
};
