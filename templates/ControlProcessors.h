// The control processors of template authoring: 81 batch fix-ups over controls, by number,
// and the dialog that chooses them.
#pragma once

#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"

class VTControl;

constexpr int kProcessorCount = 81;
// The plug-in builds have one more, unnamed: 81 sets the control's old id to 0.
constexpr int kPluginProcessorCount = 82;
// The names, by processor number.
extern const char* const ProcessorsStr[kProcessorCount];
using ControlFn = void (*)(VTControl&);
// The processors, by number; those named but with no effect do nothing.
extern const ControlFn ControlFns[kPluginProcessorCount];
// The dialog's all-controls box between uses; 0 means the selected controls only.
extern int AllControls;

class WJControlProcessors : public CDialog {
public:
    static constexpr UINT kTemplate = 12033;
    static constexpr int kList = 12004, kAll = 12159;
    explicit WJControlProcessors(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // The chosen numbers, ascending.
    void OnOK() override;

    CListBox m_list;
    int m_allControls = 0;
    CDWordArray m_chosen;
};
