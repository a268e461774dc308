// TVTEdit: the editor window, as far as the service object and the controls ask of it: the
// window state they read, the owner window that takes the plug-in notices, the value tooltip,
// and the window operations they forward (which do nothing until the window draws).
#pragma once

#include <functional>

#include "hostshim/Arrays.h"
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

    // ---- Timers and selection (TVTEditTimers.cpp, TVTEditSelection.cpp) ----
    // Timer ids 1, 2, 3, 11 and 12; a document without a data file ignores them all.
    void OnTimer(UINT_PTR id);
    // Timer 12's period for a patch of `length` bytes: length x 1000 / 300 ms, at least 10.
    static UINT TransmitTimerPeriod(DWORD length);
    // The milliseconds the control timers get; GetTickCount unless a test puts its own.
    std::function<DWORD()> m_clock;
    // Timer 12 transmits the whole patch while this is set.
    bool m_deferredTransmit = false;
    // Timer 2 applies the controls' pending visibility while this is set.
    bool m_pendingVisibility = false;
    bool IsGadgetSelected();
    bool IsOneOrMoreSelected() { return IsGadgetSelected(); }
    // Empties the list and appends the selected controls in array order.
    void BuildSelectedControlList(CPtrArray& list);
    // deselect false: every control redraws; true: the selected ones are deselected and the
    // current control is cleared.
    void EdHiAllX(bool deselect);
    // Puts the value text of each "[[Ctl#n]]" control into `text` (at least 256 bytes) and
    // drops other "[[...]]" groups; the text stays as it was when no control was put in.
    void SubPopupVariables(char* text);

private:
    VTControl* m_valueTipControl = nullptr;
};
