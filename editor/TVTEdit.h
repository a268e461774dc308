// TVTEdit: the patch editor's window. It shows the instrument's template over its skin, turns
// input into control edits and carries the editor's menus. It owns none of the document's
// state: it holds pointers into the editor document, bound once when it is constructed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/KLAttr.h"
#include "core/VTBasics.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Geometry.h"
#include "hostshim/Types.h"
#include "hostshim/Wnd.h"
#include "editor/VTShowValue.h"

class BankSaveDlg;
class CDC;
class CDialog;
struct ControlInfo;
class CMenu;
class CPen;
class CProgressCtrl;
class KLFileBitmap;
class TVTEdit;
class VTBasics;
class VTCallback;
class VTCommon;
class VTControl;
class VTControlArray;
class VTDoc;
class VTEditDoc;
class VTLoadingWnd;
class VTGetNewValue;
class VTWndo;
class WJList;
struct DataFile;
struct EdExtras;
struct Message;
struct Synth;

// Cuts a label at its first caret followed by a digit; the label's length after the cut.
int CutLabelAtCaretDigit(char* label, int length);

// The controller learn's history and pending NRPN, shared by every editor, as a run starts.
void ResetMidiLearnState();
// One control of a controller layout (the OSC layout clipboard); kind 0 label, 1 fader,
// 2 rotary or other, 3 toggle, 4 push button.
struct OscLayoutItem {
    char title[256];
    WORD instrumentId;
    short controlId;
    short x, y, width, height;
    int minValue;
    int maxValue;
    BYTE kind;
    BYTE inverted;
};
// Moves overlapping items apart: right of the one they overlap when they start further right,
// else below it when they start lower.
void OSCCollisionFixup(std::vector<OscLayoutItem>& items);

// The control clipboard of every editor window, which owns the controls on it, and the window
// it was last filled from (only compared, never used).
std::vector<VTControl*>& CutControls();
void ClearCutControls();
// Empties the clipboard when it holds controls made over that callback (its document closes).
void ForgetCutControlsOf(VTCallback* callback);
extern TVTEdit* WJCutWindow;
// Whether the layer-override question was asked in this run (it is asked once).
extern BYTE LayerOverrideAsked;
// The recorded position and size template, shared by every editor window.
std::vector<int>& TemplateLeft();
std::vector<int>& TemplateTop();
std::vector<int>& TemplateWidth();
std::vector<int>& TemplateHeight();
// One row of the patch's parent/child references: a control's value text, the child data
// type and the referenced patch (-1 none).
struct ChildReference {
    std::string name;
    int childType = 0;
    int reference = -1;
};
// "^n" sets reference to n, "^n:t" also childType to t; anything else leaves them.
void ScanChildReference(const char* text, int& reference, int& childType);

// The parameter clipboard of every editor: (control id, value) pairs.
std::vector<DWORD>& ParameterClipboard();
// How far the id-shifting template command moves linked control ids.
extern short g_shiftAmt;

// The template loader's hooks; nothing to do on this platform.
void MacFlipLong(DWORD* value);
void WriteStatusToIni(const char* text);

// Child id of the value tooltip.
constexpr int kValueTipId = 24992;
// The frame title message and the frame's answer about where a new editor goes.
constexpr UINT kMsgFrameTitle = 32867;
// Posted to itself by the first paint when a reload waited for it.
constexpr UINT kMsgReloadAfterPaint = 32987;
// Posted to the window by another thread that scheduled work for its timers.
constexpr UINT kMsgWakeTimers = 0xBF10;

class TVTEdit : public CWnd {
public:
    // The arguments of the editor opener, in its order; the definition record, the pointer
    // after the event and the text and pointer after the parent are not kept.
    TVTEdit(void* definition, VTEditDoc* doc, const char* dataPath, void* event, void* unused1,
            void* sequence, void* track, CWnd* parent, const char* unusedText, void* unused2,
            CWnd* grpWnd, DataFile* sourceFile, int sourceIndex, CWnd* fileViewWnd,
            CWnd* hostWnd);
    // A window bound to a document and its editor record without the construction sequence:
    // what windowless callers and tests use.
    TVTEdit(EdExtras* extras, VTEditDoc* doc, CWnd* owner);
    ~TVTEdit() override;
    // Whether deleting the window deletes its document: an editor of its own (not embedded in
    // a host) with a data file, outside a plug-in view.
    bool OwnsDocument() const;

    // ---- Virtual operations (CWnd's, then the editor's own, in slot order) ----
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;
    virtual void SDSaveTemplate() {}
    // A control of the registered type at (x, y), appended with re-sorting off until the next
    // Sort; null for an index outside the registry or when the type makes none.
    virtual VTControl* SDCreateVTControl(int typeIndex, int x, int y);
    virtual void SetBlockNextActive() {}
    virtual void SetBlockNextActiveOnDlgOpen() {}

    // ---- Construction and loading ----
    using CWnd::Create;
    // Creates the window in parent at (0, 0) with the size createAttr holds.
    BOOL Create(CWnd* parent);
    int OnCreate(CREATESTRUCT* cs);
    void doOnCreate();
    // Loads or refreshes the template and makes the controls; out gets the editor rectangle.
    // The loading window, when given, covers the parent while the template loads.
    void LoadTheEditor(CRect* out, int flags, CProgressCtrl* progress, VTLoadingWnd* loadingWnd);
    void LoadSettingsFromIni();
    void UpdateWindowText();
    // "%s - %s %s": the file name without the format's extension, instrument and model.
    CString TitleText();
    // Timer 12's period: the patch data length x 1000 / 300 milliseconds, at least 10.
    UINT DataTimerPeriod() const;
    // Holds the paint lock (plug-in builds) while it rebuilds the lists.
    void UpdateFgBgControlLists();
    void OnClose();
    // Tells the library of every custom control that the window closes.
    void OnCloseNotifyCustomControls();
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
    void doMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
    void ActivateFileView();
    void MakeActiveDataFile();
    void StartTrackMouse();
    // The instrument INI of the document: the definition name with ".ini".
    bool InstrumentIni(char* out, size_t size);
    // A line of the debug trace, when the trace is on.
    void DebugBox(const char* text);

    // ---- Size and scrolling ----
    void ResizeParentWindow(CRect rect);
    void OnSize(UINT type, int width, int height);
    void HandleOnSize();
    void DisableScrollBars();
    void InitScroll();
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void PositionWJListEdit();
    // One scroll step of an axis by the bar's code; false when nothing moves.
    bool ScrollAxis(bool vertical, UINT code, UINT position);

    // ---- Painting ----
    void OnPaint();
    void PaintTheBackground(CDC& dc, CRect* area);
    // Draws the controls under the paint lock (plug-in builds).
    void PaintWithClipV2(CDC& dc);
    // Inside a plug-in host the lists and the painting may meet host automation of another
    // thread: the constructors make the paint lock there; elsewhere it is never entered.
    void MakePaintLock();
    CRITICAL_SECTION m_paintLock{};
    void DrawControlDrag(CDC* dc);
    void DrawFrame(CRect& rect, CDC* dc);
    void SetBitmapSize();
    void CreateBitmaps(CProgressCtrl* progress);
    void PaintTheEntireBmp() {}
    // Frees the instrument picture and forgets the panel bitmap's size.
    void ReleasePictures();
    void DrawImage(CDC*, void*, int, int) {}

    // ---- What the callback and the controls forward ----
    // The typed-value dialog over a control, holding its current value text (showCurrent) or
    // the character typed (none for 0); OK gives the text to the control.
    void CreateTextEditWindow(VTControl* control, int character, bool showCurrent);
    // Ends in-place editing: the current control redraws, a text editor window goes.
    void CloseEditWindow();
    // Hover help: the help line of the control under the point and its value tip; nothing while
    // a control is pressed or dragged, a text editor is open or the window lacks the focus.
    void DisplayHelp(UINT flags, CPoint& point);
    // Expands the reference sequences of a control text in place (\r control values, ^ patch
    // names, \b instrument INI entries), cut to `length`; 0, the text unchanged, when a
    // referenced control id has no control.
    int EdExtraFixupBasicCharStr(char* label, int length) { return FixupCharStr(label, length, 0); }
    int FixupCharStr(char* label, int size, int depth);
    bool FixupNumber(const char* text, size_t& i, int& value);
    // The name of patch `patch` of data type `type` from the file view, the set, the studio or
    // the owner; false when none knows it.
    bool PatchNameFor(int type, int patch, char* name, const char* input);
    // "name - CC #n - help": empty without help text and CC assignment.
    CString HelpLine(VTControl* control);
    void ShowHelpForControl(VTControl* control);
    // The value tooltip: shown for one control at a time.
    void ShowValueTip(VTControl* control);
    void HideValueTip();
    // A shown value tip takes its control's value now (after the patch changed as a whole).
    void RefreshValueTip();
    bool IsValueTipShowing() const;
    // The help line's text, shown by the owner window (its status line).
    void ShowHelp(const char* text);
    CString m_helpText;
    VTShowValue m_valueTip{this};

    // ---- Fields ----
    const char* m_runtimeClassName = "TVTEdit";
    VTEditDoc* m_pDoc;
    CWnd* m_pOwnerWnd;
    VTBasics* m_pBasics = nullptr;
    KLAttr m_createAttr;
    CWnd* m_pGrpWnd = nullptr;
    CWnd* m_pFileViewWnd = nullptr;
    // Pointers into the document, bound in the constructor.
    VTCallback* m_pCallback = nullptr;
    VTControlArray* m_pControls = nullptr;
    VTWndo* m_pWndo = nullptr;
    Synth* m_pSynth = nullptr;
    void* m_pEvent = nullptr;
    void* m_pSequence = nullptr;
    void* m_pTrack = nullptr;
    DWORD m_bkColor = 0;
    CPoint m_dragFrameStart;
    CPoint m_dragFrameEnd;
    CWnd* m_pTextEditWnd = nullptr;
    VTControl* m_pTextEditControl = nullptr;
    EdExtras* m_pExtras;
    short m_scrollX = 0;
    short m_scrollMaxX = 0;
    short m_scrollY = 0;
    short m_scrollMaxY = 0;
    int m_dragMode = 0;
    int m_dragCursor = 0;
    CPoint m_lButtonDownPoint;
    BYTE m_isPluginView = 0;
    int m_patchNameId = 0;
    CPen* m_pLightGreyPen = nullptr;
    CPen* m_pGreyPen = nullptr;
    CPen* m_pBlackPen = nullptr;
    int m_updateCustom = 1;
    KLFileBitmap* m_pInstrumentPicture = nullptr;
    BYTE m_dragInProgress = 0;
    short m_bitmapWidth = 0;
    short m_bitmapHeight = 0;
    char m_templateFile[256] = {};
    BYTE m_scrollBarsDisabled = 0;
    // The authoring grid (gridOn).
    bool m_gridEnable = false;
    CPoint m_mousePoint;
    int m_sizeMode = 0;
    int m_knobRightClickMode = 0;
    int m_stringListDblClkMode = 0;
    CWnd* m_pDropTarget = nullptr;
    BYTE m_showParentChild = 0;
    BYTE m_midixDestination = 0;
    bool m_wjMode = false;
    CWnd* m_pWJListEdit = nullptr;
    // The width the window added itself for the list, when its frame did not lay it out.
    int m_listWidened = 0;
    VTControl* m_pHelpControl = nullptr;
    BYTE m_active = 1;
    int m_fullControlSelect = 0;
    BYTE m_selectFrameActive = 0;
    BYTE m_hasSavedRect = 0;
    short m_savedRect[4] = {};  // x, y, width, height
    CRect m_frameRect;
    int m_disableLearnMode = 0;
    VTControl* m_pRButtonControl = nullptr;
    int m_createWithPluginIdOff = 0;
    int m_lastMouseFlags = 0;
    BYTE m_noExtendedSelect = 0;
    int m_stringListPopupLimit = 0;
    BYTE m_ignoreNextLButtonDown = 0;
    int m_disableMDIActivate = 0;
    CStringArray m_popupKeys;
    int m_popupKeysControl = 0;
    CString m_blockName;
    BYTE m_trackingMouse = 0;
    // Starts the timer unless it runs; false when it could not be set.
    bool RunTimer(UINT_PTR id, UINT milliseconds);
    void StopTimer(UINT_PTR id);
    // A bit for each timer id below 32 that runs.
    uint32_t m_runningTimers = 0;
    // Starts the control timer for the first control that wants a tick, unless an earlier tick
    // is on its way; after a tick (afterTick) it is always set anew or stopped.
    void ScheduleControlTick(bool afterTick);
    DWORD m_controlTickDue = 0;
    BYTE m_created = 0;
    BYTE m_reloadAfterPaint = 0;
    BYTE m_painted = 0;
    int m_midiChannel = 0;
    int m_manualUpdateOnly = 0;

    // The multi-patch layout of the instrument INI (LoadSettingsFromIni).
    int m_numberOfPatches = 0;
    int m_numberOfIds = 1;
    int m_maxPatches = 0;
    int m_minPatches = 0;
    int m_patchOffset = 0;
    std::vector<int> m_multipliers;
    std::vector<int> m_pointIds;
    std::vector<VTControl*> m_pointControls;

    // State the callback and the controls read.
    // The editor's current drawing and menus (toggles' pictures, string lists' menus); the
    // program has no older mode to turn to.
    bool m_newMode = true;
    bool m_blackAndWhite = false;
    int m_customW = 0;
    int m_customH = 0;
    bool m_testOutsideRange = false;
    bool m_gadgetActive = false;
    int m_fullFrame = 0;
    // The property inspector's tab while it is open, else -1.
    int m_inspectorTab = -1;

    // ---- Template authoring (TVTEditAuthoring.cpp) ----
    void OnWJEnable();
    // The stand-alone program's separate editor may switch authoring on.
    bool WJEnableAllowed();
    // The inspector 240 pixels wide along the right edge, the frame widened to make room.
    void CreateWJListEdit();
    // Removes the inspector; shrink narrows the frame again.
    void DestroyWJListEdit(bool shrink);
    // The inspector while authoring is on, else null.
    WJList* Inspector();
    // The inspector's rows for the selection now, or none.
    void RebuildInspector();
    void ClearInspector();
    // Runs processor `number` on every control (AllControls) or the selected ones, in array
    // order; redraw then sorts and redraws the controls.
    void ExecuteControlProcessor(int number, bool redraw);
    // The block setup dialog over the template's block list.
    void OnBlockSetup();

    // ---- Authoring commands: arranging, moving, numbering (TVTEditArrange.cpp) ----
    // Runs or gives the state of an authoring command; false for ids that are not theirs.
    bool RunAuthoringCommand(UINT id);
    bool UpdateAuthoringCommand(UINT id, CCmdUI* ui);
    // The template's controls, also for a window made without the construction sequence.
    VTControlArray* Controls() const;
    // Whether the program is the studio (type 4), where controls are cut, copied and pasted.
    bool StudioProgram() const;
    // A number asked with the number dialog; false when cancelled.
    bool AskNumber(const char* prompt, int& number);
    // Runs a dialog with the editor module's resources; tests answer it instead (non-null).
    intptr_t RunAuthoringDialog(CDialog& dialog);
    // The global default commands: ask, then walk every binding with fn.
    void GlobalDefaults(const char* question, void (*fn)(VTCommon*, void*));
    void ShiftAllControlIds(int amount);
    // edge 0 left, 1 top.
    void AlignSelected(int edge);
    // height false: widths; which 0 largest, 1 smallest, 2 the current control's.
    void EqualSizes(bool height, int which);
    void OnCntrlArrow(int dx, int dy, int step);
    bool CntrlArrowEnabled();
    // direction 0 up, 1 down, 2 left, 3 right.
    void FocusMove(int direction);
    void ShiftControls(int dx, int dy);
    void SizeControls(int dw, int dh);
    void OnCntrlHomeEnd(bool end);
    void OnCntrlPage(bool up);
    bool CntrlHomeEnabled();
    void OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnWjInsertSpace();
    void InsertSpace(int dx, int dy, int fromX, int fromY);
    // what: bit 1 positions, bit 2 sizes.
    void RecordTemplate(int what);
    void ApplyTemplate();
    void OnWJShowIDRange();
    void ShowIDRange(int start, int end);
    void OnWJShiftIDOfSelectedControls();
    void ShiftSelectedIds(int amount);
    void OnRenumberSelectedControls(bool reverse);
    void RenumberSelected(int base, bool reverse);
    void RenumberSelectedControl(VTControl* control, int number);
    void OnControlProcessors();
    void RunControlProcessors(const std::vector<int>& numbers);
    // Template saving: checks and names only; no template is written.
    bool TemplateImported() const;
    void doTmpltSave();
    void OnTmpltSaveAs();
    // The backup name Save Panel Backup would take, or empty.
    CString PanelBackupName();
    void OnSavePanelBackup();
    bool GetInstrumentInfoIniStr(char* out, size_t size);
    // The plug-in parameter description in the instrument info INI; the instrument is listed once.
    bool SaveTemplatePlugin();
    // The registered control types, 25000 on; false (a monitor line) when none is registered.
    bool BuildControlTypeMenu(CMenu& menu);
    // A double click on the empty panel while authoring in the studio: the control-type menu.
    bool ControlTypeMenuAt(CPoint point);
    void CmOrganizeControlInfo();
    // The control information text; the remote address in *address.
    CString ControlInfoText(VTControl* control, CString* address);
    void SetAllCommModes(int mode);
    // Rescales the controls to the running character size; nothing when it is recorded as 0.
    void ResizeTemplate();
    // The template was laid out with another character size, one that is recorded.
    bool TemplateRescalable() const;
    static constexpr UINT kCmdResizeTemplate = 33614;
    // The items of the run-time menus: a value menu's entries are disabled by the document's
    // current disable table, and the current control's value is checked.
    void EnablePopupMenu(UINT id, CCmdUI* ui);
    // The four macros of one binding into the macro clipboard, and back into the selected.
    void OnEditCopyMacros();
    void OnEditPasteMacros();
    static void PasteIndividualMacro(BYTE** macro, DWORD* length, const BYTE* source, DWORD sourceLength);
    // Runs a dialog in place of a person (tests); null runs it.
    std::function<intptr_t(CDialog&)> m_authoringDialogHook;

    // ---- Authoring: selection and dialogs (TVTEditAuthoring.cpp) ----
    void OnTmpltShowAll();
    void OnJumpToWj();
    void OnOrganizeInit();
    void OnNameHelpEditor();
    void OnWjTechNotes();
    void OnCopyAsText();
    void OnTextControlsAllCaps();
    void OnRemoveLinkedNumeric();
    void OnNameEntry();
    void SetCreateHidden(bool on);
    void OnAllKnobsToTransparent();
    void OnCreateUpdateLink();
    void OnShowAndSelectControl();
    void OnParameterSelectAll();

    // ---- Authoring: the control clipboard (TVTEditControlClipboard.cpp) ----
    void OnEditCut();
    void WJEditCopy();
    // mode 0 plain, 1 at a point asked for, 2 at dragFrameStart; type null keeps each type.
    void WJPaste(int mode, ControlInfo* type);
    void PasteAsTypeAt(UINT id);
    void WJEditClear();
    void OnWJDuplicate();
    // Copies of the current control: count, steps of place and of the five block values.
    void Duplicate(int count, CPoint start, CPoint step, const int blockSteps[5]);
    // True when the running paste or duplicate is to be cancelled.
    bool TestOverrideLayer();
    void PlacePasted(VTControl* control);
    // After controls left the panel: its layer lists, size and picture.
    void RedrawAfterRemoval();

    // ---- Commands that open dialogs (TVTEditDialogs.cpp) ----
    std::vector<VTControl*> SelectedControls();
    void CmCreateParameterList();
    void CmSelectParameters();
    void CmSetJump(int mark);
    void OnEditUndoHistory();
    // Restores backup index (0 the oldest), itself undoable.
    void EditUndoHistory(int index);
    void OnApplyMacro();
    void OnGlobalMacros();
    void OnLayerList();
    void OnPasteOverride();
    void OnBitmapList();
    // Builds the controls from an editor definition of the older format; false when the file
    // cannot be read.
    bool ConvertTemplate(const char* path);
    void OnTmpltGlobalParms();
    void OnCustomSkin();
    // Keys on the current control: steps for , . < > [ ] { }, the typed-value dialog for a
    // digit, sign or letter; then the same for every other selected, shown control.
    void OnChar(UINT character, UINT repeat, UINT flags);
    void CharEdit(VTControl* control, UINT character);
    // A text typed into the enter-new-value dialog: a percentage of the range for popup style
    // 1, a number for a wide "Numeric" control, else the value whose text it names; then the
    // control transmits.
    void ApplyTypedValue(VTControl* control, const char* typed);
    // Runs the enter-new-value dialog in place of a person (tests).
    std::function<intptr_t(VTGetNewValue&)> m_newValueHook;

    // ---- Randomise, morph and undo (TVTEditRandom.cpp) ----
    void Randomize();
    void PercentRandomize();
    void RandomizeAfterBackup(int mode);
    bool RandomizeEnable();
    // Every selected control takes a random value (mode 0 full range, 1 constrained); the patch
    // is sent.
    void EdRand(int mode);
    void OnIOSRandomize();
    // Selects the shown, enabled editing controls of one binding but strings; deselects the rest.
    void SelectVisible();
    void Morph() { DoMorph(0); }
    void MorphPatch() { DoMorph(1); }
    // A new bank from recall buffer 1 to buffer 2 (mode 0 every control, 1 the selected ones).
    void DoMorph(int mode);
    bool MorphEnable();
    // Who makes the new bank for a morph (the studio); tests put their own.
    std::function<DataFile*(int id, const char* instrument)> newDataFile;
    void CmEditUndo();
    void CeEditUndo(CCmdUI* ui);

    // ---- File commands and layers (TVTEditFile.cpp) ----
    void FileSave();
    void FileSaveAs();
    void FileClose();
    void FileSaveEnable(CCmdUI* ui);
    void FileSaveAsEnable(CCmdUI* ui);
    void OnSetLayer();
    // Shows, shows only or hides the layers chosen in the layer manager.
    void OnLayerManager();
    bool OnUpdateSetLayer();
    // The commands of saving, undo, randomise, morph, layers, learn and automation.
    static bool IsDocumentCommand(UINT id);
    void UpdateDocumentCommand(UINT id, CCmdUI* ui);
    void RunDocumentCommand(UINT id);

    // ---- MIDI learn and host automation (TVTEditLearn.cpp) ----
    // The document calls these for a Control Change (three bytes) while learning.
    void LearnCC(VTControl* control, VTCommon* block, const BYTE* message);
    void LearnNRPN(VTControl* control, VTCommon* block, const BYTE* message);
    // what: bit 1 the CC, bit 2 the NRPN binding of the control's main block.
    int ClearCCandNRPN(VTControl* control, const char* iniPath, int what);
    void OnClearCCs();
    void OnClearAllCCs();
    // Whether a selected control (or any, with all) holds a learned binding.
    bool HasLearnedBinding(bool all);
    void OnShowCCandNRPNAssignments();
    void OnAutomationManager();
    void OnAddSelectedControlsToAutomationList();
    void OnInitializeSetallpluginidparametersto();
    // Who shows the report; tests put their own.
    std::function<void(const char* folder, const char* name)> showReport;

    // ---- Mouse editing, the command map, private messages and command routing ----
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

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
    // Whether this editor is the content of its own editor window.
    bool IsSeparateEditor();
    // Save, Save As and Print of an editor inside a set belong to the set window.
    bool PassesFileToSet();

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

    DataFile* m_pSourceFile = nullptr;
    BYTE* m_pReceivedCopy = nullptr;
    Message* m_pNotifyMessage = nullptr;
    // The messages on their way to the document: one the document hands back unanswered ends.
    std::vector<UINT> m_toDocument;
    CPoint m_menuPoint;
    BYTE m_mouseDown = 0;
    BYTE m_pendingReload = 0;
    BYTE m_closeAfterReceive = 0;
    BYTE m_midixReceived = 0;

    // ---- Timers and selection (TVTEditTimers.cpp, TVTEditSelection.cpp) ----
    // Timer ids 1, 2, 3, 11 and 12; a document without a data file ignores them all. Each
    // runs only while it has work: 1 while an edit waits to be latched, 3 while a control
    // wants ticks, 11 while a transmission is scheduled or an NRPN waits, 12 while a
    // transmission is deferred; 2 runs throughout in a plug-in host.
    void OnTimer(UINT_PTR id);
    // Draws the controls that put off their redraw while the template was not busy.
    void RenderOnTimer();
    // Timer 12's period for a patch of `length` bytes: length x 1000 / 300 ms, at least 10.
    static UINT TransmitTimerPeriod(DWORD length);
    // Starts the timers whose work is waiting: after an edit (1), after the pointer acted or
    // the template changed (3), after a transmission was scheduled or an NRPN began (11).
    // From another thread, the request is posted to the window.
    void WakeTimers();
    // Milliseconds from now until a control of the template's timer list wants its tick: a
    // button's release at the end of its least press time, a timer control's next run, 50 for
    // a multi-toggle whose look lags or a custom control bound to its library; kNoControlTick
    // when none wants one.
    UINT NextControlTick(DWORD now);
    static constexpr UINT kNoControlTick = 0xFFFFFFFFu;
    // Timer 12 transmits the whole patch once, at its next tick.
    void DeferTransmit();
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

    // The document's callback, also for a window made without the construction sequence.
    VTCallback* Callback() const;

    // ---- Patch commands and edit operations (TVTEditPatchCommands.cpp) ----
    // The parameter clipboard: Copy appends the selected bound controls' (id, value) pairs,
    // emptying it first only when there is one; Paste lays pairs on controls of the same id;
    // Fill lays them in order on the selected controls, each within its range.
    void EdCut();
    void EdPaste();
    void EdCopy();
    // The selected controls take their values from the unedited copy.
    void EdReset();
    // ForEachCommon walks of the template commands.
    static void SetZeroDflt(VTCommon* block, void* unused);
    static void AssignDflt(VTCommon* block, void* unused);
    static void DefaultsIntoData(VTCommon* block, void* unused);
    // Moves the linked ids (all of a count 1 to 5, the first 2 of a larger one) by the
    // program's shift amount.
    static void ShiftControlIds(VTCommon* block, void* unused);
    void Copy();
    void Paste();
    void ForcedFill();
    void Restore();
    void RestoreAll();
    void CmEditCompare();
    void CmEditCompareResponse();
    void AssignMarked();
    void MoveTo();
    // Before the first paint only notes the request; the paint asks again.
    void CmOrganizeReload();
    void UpdateSettings();
    // V43, V44, V46 and V47 from the instrument's device id and channels.
    void ApplySettingsVariables();
    void CmJump(int n);
    // "&%d. %s" with the jump's stored name, or "&%d. (0,0)".
    CString JumpText(int n);
    bool IsSingleInstrument() const;
    void TransmitPatch();
    // The edited data and its length (the patch with its header).
    int PatchLength() const;
    BYTE* EditedBytes() const;
    CString PatchName();
    // The state of the commands above and of the ones below; false when the id is not theirs.
    bool UpdatePatchCommand(UINT id, CCmdUI* ui);
    bool RunPatchCommand(UINT id);

    // ---- Storing into a bank of the set (TVTEditStore.cpp) ----
    void OnStore();
    bool StoreEnabled();
    // Computed at the first query and kept while the window lives.
    bool StoreInEnabled();
    // Asks where to store (or, closing, stores by the store-in setting); true when the user
    // cancelled, so that a closing window stays open.
    bool StorePatchIn(bool closing, bool noSend);
    bool ProcessDialog(BankSaveDlg& dialog, int result, bool noSend);
    // The set's bank document holding the patch's source bank, or null.
    VTDoc* SourceBankDoc();
    // The set's documents of the instrument's data of that id, this one left out.
    std::vector<VTDoc*> StoreCandidates(WORD id);
    void ClearStoreDirty();
    bool m_storeInPending = false;
    bool m_storeInEnabled = false;
    bool m_storeInKnown = false;
    // After storing into a chosen bank, select the position there and send the patch; nothing
    // of this build sets it.
    bool m_sendAfterStore = false;
    // Runs the bank-save dialog in place of a person (tests).
    std::function<intptr_t(BankSaveDlg&)> m_storeDialogHook;

    // ---- Remote commands (TVTEditRemote.cpp) ----
    // One remote command: words[0] "ID<instrument id>", words[1] the command word, then its
    // further words. Errors go to the MIDI monitor, never to a dialog.
    void ProcessOSCMessage(const CStringArray& words, int argument);
    void OscSetVal(const CStringArray& words, int argument);
    void OscBlock(const CStringArray& words, bool swap);
    void OscMonitor(const char* text);
    VTControl* ControlById(int id);
    // The layout items of the selected controls, sized for a finger and moved apart.
    std::vector<OscLayoutItem> BuildOscLayout(bool withTitles);
    void CopyToOSCClipboard(bool withTitles);

    // ---- Menus (TVTEditMenus.cpp) ----
    // The right-click menu of the panel: the editor's Edit menu with the patch's transmit,
    // get, store, open and save items, or the authoring menu while the property list is open.
    CMenu* BuildQuickMenu(CMenu& bar);
    void QuickMenu();
    // The keys of a category of "VTKeys.ini"; false (no menu) when the file lists no such
    // category.
    bool BuildPopupKeys(CMenu& menu, int category, int controlId);
    void ShowPopupKeys(int category, int controlId);
    // A patch never received asks whether to get or initialise it; true when the press that
    // asked is used up.
    bool OmnitoneAutoDefine();
    void OmnitoneAutoDefine2(int choice);

    // ---- Panel operations (TVTEditPanelOps.cpp) ----
    // The instrument definition's child data type, the type of the patches its references
    // name; 0 when it names none.
    int ChildDataType() const;
    // One entry per row of the document's reference table, read from its first column.
    std::vector<ChildReference> GatherChildReferences(int childType);
    // Writes the references into the patch's extras and tells the parent document.
    void StoreChildReferences(const std::vector<ChildReference>& entries);
    // On a drop into the collection: the set copies what the patch refers to, or the patch
    // records its own references.
    void XQParentChildCopy();
    // The tips file's folder and name from the definition (no extension); false without one.
    bool FastTipsNames(std::string& folder, std::string& name);
    bool FastTipsEnabled();
    // Opens the editor tips in the tips window unless the instrument has an HTML help page;
    // true when the window opened.
    bool FastTips();

    // ---- Other window commands (TVTEditWindowCommands.cpp) ----
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnSetFocus(CWnd* previous);
    void OnKillFocus(CWnd* next);
    void OnDropFiles(HANDLE drop);
    // A .syx or .mid file goes to the main frame, except in the single-instrument editor and in
    // plug-in hosts; every other file is loaded here.
    bool DropGoesToMainFrame(const char* path) const;
    // The controller echo follows the instrument's channel and ports.
    void ApplyControllerEcho();
    CString InstrumentDataFolder();
    void OnOpenFile();
    void OnHtmlHelp();
    void OnOpenSettings();
    void CmUpdateCustom();
    // The "Patch Init" section of the instrument INI from the patch's non-zero bytes.
    bool WritePatchInit();
    void OnWritePatchInit();
    // The patch's logical bytes, 16 a line, each line led by a tab.
    CString PatchInitText();
    void OnPatchInitToClip();
    // The SysEx exports: 0 a Standard MIDI File, 1 a MIDIX file, 3 text.
    void Export(int index);
    // The extras' file name without its extension.
    CString ExportDescription() const;
    // The close check: true keeps the window open. Only a save that went through confirms it.
    bool CanClose();
    // Saves the patch for the close check; true when it was saved.
    bool SaveForClose();
    std::function<bool()> m_saveHook;

private:
    void BindDocument();
    void ReadInstrumentSettings();
    void KillTimers();

    // Made by the light constructor: the window never frees the document.
    bool m_light = false;
};
