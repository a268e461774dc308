// TVTEdit: the editor window, as far as the service object and the controls ask of it: the
// window state they read, the owner window that takes the plug-in notices, the value tooltip,
// and the window operations they forward (which do nothing until the window draws).
#pragma once

#include <functional>

#include "core/VTBasics.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Types.h"
#include "hostshim/Wnd.h"

class VTControl;
class VTEditDoc;
struct EdExtras;
struct DataFile;
struct Message;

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

    // ---- Mouse editing, the command map, private messages and command routing ----
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The control under a window point, or null.
    VTControl* IsInVTGadgetWindow(CPoint point, bool includeBackground);
    // In authoring mode: whether the point lies just outside an edge of a control (edge 0 top,
    // 1 bottom, 2 left, 3 right); either output may be null.
    bool GetEditEdge(CPoint& point, VTControl** control, int* edge);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnMButtonUp(UINT flags, CPoint point);
    void OnParentNotify(UINT message, LPARAM packedPoint);
    void OnMenuSelect(UINT itemId, UINT flags, HMENU menu);
    // Starts a rubber band (controls false) or a drag of the selected controls.
    void InitDrag(CPoint point, bool controlsToo);
    void ShowDragCursor(int cursor);
    // A window point in a control's own coordinates.
    CPoint LocalPoint(VTControl* control, CPoint point) const;
    // The window under a dragged patch, with its kind in *kind; null when none takes drops.
    CWnd* DropTargetUnderMouse(int* kind);

    // The state a command's menu item ends in; false for commands the map does not take.
    bool UpdateCommand(UINT id, CCmdUI* ui);
    // Runs a command; false for commands the map does not take.
    bool RunCommand(UINT id);

    LRESULT OnRecord(Message* record, WPARAM wParam, LPARAM lParam);
    void OnReceiveDone();
    // 33119 sends the chosen SysEx file, 33132 holds it; false when nothing was chosen or the
    // name would leave the application-support folder.
    bool SysExFileMessage(UINT message, WPARAM list, LPARAM entry);
    void HoldSysExFile(const char* path);
    void doMoveTo(CWnd* target, short position);
    bool isParentChildV2Copy(CWnd* target);
    LRESULT isMIDIXDestination(Message* record);
    void PasteAsType(UINT id);
    void InsertControl(UINT id);
    void MoveControlToUpdate(VTControl* control);
    void SizeControlToUpdate(VTControl* control);
    void RefreshPropertyRows(VTControl* control, int first);
    // A copy of the document's message record with the sub-code.
    Message NewRecord(BYTE code) const;
    // The window kind a target answers to sub-code 34.
    int WindowKind(CWnd* target, WPARAM wParam = 0);
    // Hands private messages to the document; the audition port and channel.
    LRESULT ToDocument(UINT message, WPARAM wParam, LPARAM lParam);
    void SyncChannel();
    void StartAudition();

    CWnd* m_pGrpWnd = nullptr;
    CWnd* m_pFileViewWnd = nullptr;
    CWnd* m_pTextEditWnd = nullptr;
    CWnd* m_pWJListEdit = nullptr;
    CWnd* m_pDropTarget = nullptr;
    void* m_pSequence = nullptr;
    void* m_pTrack = nullptr;
    DataFile* m_pSourceFile = nullptr;
    BYTE* m_pReceivedCopy = nullptr;
    Message* m_pNotifyMessage = nullptr;
    CPoint m_mousePoint;
    int m_lastMouseFlags = 0;
    CPoint m_lButtonDownPoint;
    CPoint m_dragFrameStart;
    CPoint m_dragFrameEnd;
    CPoint m_menuPoint;
    int m_dragMode = 0;
    int m_dragCursor = 0;
    BYTE m_dragInProgress = 0;
    BYTE m_selectFrameActive = 0;
    BYTE m_mouseDown = 0;
    BYTE m_ignoreNextLButtonDown = 0;
    BYTE m_noExtendedSelect = 0;
    BYTE m_midixDestination = 0;
    BYTE m_showParentChild = 0;
    BYTE m_pendingReload = 0;
    BYTE m_isPluginView = 0;
    BYTE m_trackingMouse = 0;
    BYTE m_closeAfterReceive = 0;
    BYTE m_midixReceived = 0;
    int m_disableMDIActivate = 0;
    int m_createWithPluginIdOff = 0;
    int m_midiChannel = -1;
    VTControl* m_pRButtonControl = nullptr;
    CStringArray m_popupKeys;
    int m_popupKeysControl = 0;
    CString m_blockName;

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
