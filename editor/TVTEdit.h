// TVTEdit: the editor window, as far as the service object and the controls ask of it: the
// window state they read, the owner window that takes the plug-in notices, the value tooltip,
// and the window operations they forward (which do nothing until the window draws).
#pragma once

#include "hostshim/Types.h"
#include "hostshim/Wnd.h"

class VTControl;
class VTEditDoc;
struct EdExtras;

// Cuts a label at its first caret followed by a digit; the label's length after the cut.
int CutLabelAtCaretDigit(char* label, int length);

class TVTEdit : public CWnd {
public:
    TVTEdit(EdExtras* extras, VTEditDoc* doc, CWnd* owner);

    virtual void CreateTextEditWindow(VTControl* control, int style, bool flag) {}
    virtual void CloseEditWindow() {}
    virtual int EdExtraFixupBasicCharStr(char* label, int length)
    {
        return CutLabelAtCaretDigit(label, length);
    }
    virtual void ShowHelpForControl(VTControl* control) {}

    // The value tooltip: shown for one control at a time.
    void ShowValueTip(VTControl* control);
    void HideValueTip();
    bool IsValueTipShowing() const { return m_valueTipControl != nullptr; }
    VTControl* GetValueTipControl() const { return m_valueTipControl; }

    EdExtras* m_pExtras;
    VTEditDoc* m_pDoc;
    CWnd* m_pOwnerWnd;
    int m_scrollX = 0;
    int m_scrollY = 0;
    DWORD m_bkColor = 0;
    bool m_blackAndWhite = false;
    int m_customW = 0;
    int m_customH = 0;
    bool m_newMode = false;
    bool m_wjMode = false;
    bool m_gridEnable = false;
    int m_fullControlSelect = 0;
    int m_knobRightClickMode = 0;
    int m_stringListDblClkMode = 0;
    int m_stringListPopupLimit = 0;
    bool m_testOutsideRange = false;
    bool m_gadgetActive = false;
    int m_fullFrame = 0;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
    // The property inspector's tab while it is open, else -1.
    int m_inspectorTab = -1;

private:
    VTControl* m_valueTipControl = nullptr;
};
