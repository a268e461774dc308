// TVTBankWindow: the window of one open bank, the view and controller of its VTBankDoc. It
// shows the bank grid under a button bar, turns menu commands, buttons, mouse gestures,
// dropped files and private messages into operations on the document, and answers the
// document through the TVTBank operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bank/BankWindow.h"
#include "bank/VTBankGrid.h"
#include "core/KLAttr.h"
#include "hostshim/Controls.h"

class CCmdUI;
class TVTIconBar2;
class VTBankDoc;
class VTBasics;
struct BankStat;
struct DataFile;
struct Message;
struct Synth;

// The mix-in of the windows that talk to MIDI ports.
class MidiPortEnable {
public:
    // 0 with a host link; else 1 when at least one MIDI IN and one MIDI OUT port exist.
    BYTE isMidiInAndOutPorts();

    VTBasics** basicsRef = nullptr;
};

// Window kinds, the answers to sub-code 34.
constexpr int kKindBank = 17000;
constexpr int kKindEditor = 17001;
constexpr int kKindCollection = 17003;
constexpr int kKindSetWindow = 17012;

// Commands of the bank window.
namespace bankcmd {
constexpr UINT kSendSelected = 245;
// Posted to the window by another thread that put patches into the synchronisation list.
constexpr UINT kMsgWatchSyncList = 0xBF20;
constexpr UINT kEditMode = 191;
constexpr UINT kGet = 35782;
constexpr UINT kMixAll = 216;
constexpr UINT kMix = 215;
constexpr UINT kBlend = 217;
constexpr UINT kMorph = 219;
constexpr UINT kGenerate = 218;
constexpr UINT kSettings = 209;
constexpr UINT kCopy = 57634;
constexpr UINT kPaste = 57637;
constexpr UINT kSwap = 211;
constexpr UINT kClear = 57632;
constexpr UINT kSelectAll = 212;
constexpr UINT kDeselectAll = 32902;
constexpr UINT kSelectFour = 190;
constexpr UINT kRotateUp = 222;
constexpr UINT kRotateDown = 223;
constexpr UINT kInvert = 224;
constexpr UINT kRestore = 213;
constexpr UINT kName = 208;
constexpr UINT kAutoName = 232;
constexpr UINT kSort = 221;
constexpr UINT kEdit = 207;
constexpr UINT kMoveTo = 230;
constexpr UINT kCrossReference = 225;
constexpr UINT kSysExView = 210;
constexpr UINT kAuditionCheck = 229;
constexpr UINT kTonesChord = 227;
constexpr UINT kTonesSequence = 228;
constexpr UINT kPlayChord = 407;
constexpr UINT kPlaySequence = 408;
constexpr UINT kPlayLast = 409;
constexpr UINT kPlayNote1 = 410;
constexpr UINT kPlayNote8 = 417;
constexpr UINT kSendSelected2 = 401;
constexpr UINT kTransmit = 400;
constexpr UINT kTransmitAll = 32893;
constexpr UINT kTransmitSelected = 32894;
constexpr UINT kTransmitUnselected = 32895;
constexpr UINT kSelectTransmitted = 32896;
constexpr UINT kImportNames = 32892;
constexpr UINT kCopyAsText = 32872;
constexpr UINT kTextToClipboard = 32901;
constexpr UINT kNamesToClipboard = 32915;
constexpr UINT kFind = 32881;
constexpr UINT kFindAgain = 32882;
constexpr UINT kExport0 = 32883;
constexpr UINT kExport7 = 32890;
constexpr UINT kExport8 = 32908;
constexpr UINT kExport9 = 32913;
constexpr UINT kWriteBankInit = 33495;
constexpr UINT kPatchInitToClip = 33496;
constexpr UINT kOpenInto = 32916;
constexpr UINT kSave = 57603;
constexpr UINT kSaveAs = 57604;
constexpr UINT kSaveCopy = 33585;
constexpr UINT kClose = 57602;
constexpr UINT kPrintBank = 231;
constexpr UINT kPrint = 57607;
constexpr UINT kUndo = 57643;
constexpr UINT kDragSwap = 234;
constexpr UINT kDragPaste = 235;
constexpr UINT kDragInsert = 236;
constexpr UINT kDragExtPaste = 238;
constexpr UINT kDragExtInsert = 239;
constexpr UINT kCancelDrag = 32897;
constexpr UINT kHelp = 1011;
constexpr UINT kBack = 32917;
constexpr UINT kQuickMenu = 33586;

}  // namespace bankcmd

class TVTBankWindow : public TVTBank, public MidiPortEnable {
public:
    TVTBankWindow(VTBankDoc* doc, const char* folder, void* seqEvent, void* seqUser,
                  void* sequence, void* seqTrack, CWnd* parentWnd, const char*, void*,
                  CWnd* setWnd, DataFile* setDataFile, CWnd* embedWnd);
    ~TVTBankWindow() override;

    // ---- CWnd slots ----
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;
    // Creates the window as a child of frame at (0, 0) with the size it holds.
    using CWnd::Create;
    virtual BYTE Create(CWnd* frame);

    // ---- TVTBank (what the document asks of its window) ----
    void Redisplay() override;
    void RedisplayText(int n) override;
    void DisplayText(int n, char* out) override;
    void SetBankFile(DataFile* file, Synth* synth) override;
    void GridSelect(int n, bool select) override;
    void GridDeselectAll() override;
    bool GridIsSelected(int n) override;
    void GridSetFocus() override;
    LRESULT GridSendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ListBoxSelChange() override;
    void RealListBoxSelChange() override;
    void ListBoxDblClk() override;
    void AssignBankStat() override;
    CWnd* OwnerWindow() override;
    CWnd* SetWindow() override { return setWnd; }
    CWnd* EditPane() override { return editPane; }
    void ClearEditPane() override { editPane = nullptr; }
    bool IsBusy() override { return busy != 0; }
    int doMoveTo(CWnd* target, int wholeBank, void* destSlots, int swap, bool always,
                 bool tagSource) override;
    void EditPatchInGroup(bool flag) override;
    // Edits the first selected patch: the editor already open keeps it unless force is set or
    // the user agrees to change; otherwise the pane or the set's editor shows it.
    void EditPatchInGroup2(bool force);
    // The editor (pane or set's) loads patch n, taking the file; it is freed when refused.
    void UpdateEditWin(DataFile* patch) override;
    void UpdateEditWin(DataFile* patch, int n);
    // In a set: the set's editor of this bank's patch type becomes the pane and shows patch n.
    void GroupEditMode(DataFile* patch, int n);
    void SetPatchIconInGroup();
    // In a set that leaves its editors where they are (no automatic layout): shows the set's
    // editor of this bank's patch type and brings it forward.
    void ShowEditorInFreeSet();
    void StartDrag() override;
    // A patch dropped from outside: stored at the selected patch, inserted there (the rest
    // moving down) when the insert preference, inverted by Control, says so.
    int KLMessage_InsertFromExternalDrop(DataFile* patch) override;
    // The document's parent/child services, for the grid and the bank operations.
    bool IsBankElementAChild(int n) override;
    void MovePatchWithCursor(int target) override;
    int VerifyForParentChild(int n) override;
    void RecalcParentChildLine(int n, bool force) override;
    void BankBackground(bool restart) override;
    BYTE GetVerifyParentChild() override { return verifyParentChild; }
    void SetVerifyParentChild(BYTE on) override { verifyParentChild = on; }
    void ShowPatchesFrom(BYTE* patches) override;
    void RotateRangeDown() override;
    void RotateRangeUp() override;
    void SetCurrentPatch(int n) override;
    // Patch (the current or first selected when negative) to target as sub-code '#', or,
    // without a target, into an editor; 0 when nothing was handed over or opened.
    int BankEditSingle(CWnd* target, int inPlace, int patch, int standalone) override;
    int SysCharWidth() override;

    // ---- Window ----
    BYTE CanClose();
    // The bar, the info line and the grid's window; a window made hidden makes them when first
    // shown or first asked for them (MakeDeferredWidgets).
    void MakeWidgets();
    void MakeDeferredWidgets();
    bool WidgetsDeferred() const { return widgetsDeferred; }
    void UpdateWindowText();
    void SyncEditors();

    // ---- Selection and enable tests ----
    bool IsOneOrMoreSelected() const;
    bool IsOneSelected() const;
    bool IsMultipleSelected() const;
    bool EachSelectedIsDefined() const;
    bool IsDefined(int n) const;
    void GetStartEndPatch(int* first, int* last) const;
    unsigned GetLinkID();
    BYTE MidiSendEnable();
    BYTE MixAllEnable();
    BYTE RandomizationEnable();
    BYTE MorphEnable();
    BYTE Gen4Enable();
    // The button bar's states after a selection change.
    void UpdateButtonBar();
    // The item text of sending the selected patches: what it does, or the port it waits for.
    const char* SendSelectedText();
    // For a command that sends to, gets from or plays notes on the instrument while no MIDI
    // port it needs is open: a box says so, and true (the command is not run).
    bool TellMissingPort(UINT id);
    BYTE QueryDefined(bool init);
    // The answer to QueryDefined's question (4: initialise).
    void QueryDefined2(int answer);
    void doDblClk();
    void doEditMode();
    // The edit pane follows the selection to patch p (edit mode).
    void FollowSelectionInPane(int p);
    // Creates an editor the opener handed back as a visible child right of the grid, to the
    // right edge and full height.
    bool CreateEditorChild(CWnd* editor);
    // Opens an editor on file (taken) through the installed opener: in place inside this
    // window, or in a frame of its own, tied to patch of this bank or (standalone) a copy.
    CWnd* OpenEditor(DataFile* file, bool inPlace, int patch, bool standalone);
    // Destroys a pane the bank made, with its editor document.
    void DestroyEditPane();
    // In a set whose window shows the editors in place of the bank (32975).
    bool SetShowsEditor();
    void AfterEdit(bool background);

    // ---- Commands ----
    void OnGetFromInstrument();
    void MidiSend();
    void OnTransmitBits(UINT command);
    void OnPatchInitToClip();
    void FileOpen();
    void OnImportNames();
    void Settings();
    void OnChar(UINT character);
    // The command's state; false for commands the window does not handle.
    bool UpdateCommand(UINT id, CCmdUI* ui);
    // Runs a command's action; false for commands the window does not handle.
    virtual bool RunCommand(UINT id);
    // The commands that are the document's bank operations; false for others.
    bool RunBankOperation(UINT id);
    void Swap();
    // Writes the bank through the export kind type (0-9) to a file the user chooses.
    void Export(int type);

    // ---- Messages and remote commands ----
    LRESULT OnRecord(Message* record, WPARAM wParam, LPARAM lParam, bool* handled);
    LRESULT ProcessOSCMessage(CStringArray* parts, int argument);
    LRESULT isMIDIXDestination(Message* record);
    void QuickMenu();

    // ---- Mouse, splitter, drops ----
    void OnLButtonDown(UINT keys, CPoint point);
    void OnMouseMove(UINT keys, CPoint point);
    void OnLButtonUp(UINT keys, CPoint point);
    void SetSplitPos(int x);
    // A drop of patch s on patch t of this bank: action 0 swap, 1 paste, 2 insert.
    void DropInside(int s, int t, int action);
    // The action of a drop inside the bank for the drag mode and the keys held.
    static int DropAction(int mode, bool command, bool shift);
    void DiskLoad(const char* path);
    // The multis of a move with their children through the set windows.
    static constexpr int kMultisDone = 0;    // ran or skipped: the swap and byte 252 decide
    static constexpr int kMultisSingle = 1;  // the single patches move directly
    static constexpr int kMultisEnd = 2;     // the move ends with -1
    int MoveMultis(CWnd* target, CWnd* targetSet, const BYTE* slots);
    int MoveSingles(CWnd* target, const BYTE* slots, int swap, bool tagSource);
    // The data type of the children the bank's multis use; 0 when none.
    int ChildTypeOfMultis();
    // The set window of a window (sub-code 49).
    CWnd* SetWindowOf(CWnd* window);
    // The answer of a window to the window-kind question.
    static int WindowKind(CWnd* target, int pointer = 0);
    // The window under the cursor that takes dropped patches; false when none.
    bool FindDropTarget(CWnd*& target, CWnd*& outer, bool& isSelf, bool& outerHoldsSelf);
    // Whether a copy to target crosses into another set, which then tracks the move; *kind
    // receives the target's kind.
    bool isParentChildV2Copy(CWnd* target, int* kind);
    // The set window's two move lists around one patch moved into another set.
    struct MoveLists {
        void* pair[2] = {};
        bool tracking = false;
    };
    // Asks the set where patch m goes (-1: the move decides); lists keeps what the set gave.
    int BeginLinkTracking(CWnd* target, int kind, DataFile* patch, int m, MoveLists& lists);
    // Tells the set where the patch landed (answer, after a successful move) and releases the lists.
    void EndLinkTracking(CWnd* target, int answer, MoveLists& lists);
    // Copies to target the child patches the selected multis use, one bank copy per child bank
    // whose transmit bits are clear for the patches to copy.
    void MoveMultiChildren(CWnd* target);
    // Every patch of bank as a single patch to window.
    void TransferAllPatchesToWindow(DataFile* bank, CWnd* window);
    CWnd* GetZDCollectionWindow();
    // A bank a worker made goes into the collection patch by patch; it is freed.
    void OpenNewBank(DataFile* bank);
    // A patch a worker made: in a set it is announced to the notify window (33074) and goes to
    // the window the set document gives (33196), shown; elsewhere, or without one, it is freed.
    void OpenNewPatch(DataFile* patch);
    // A bank made for listening: shown in the audition dialog, then freed.
    void AuditionNewBank(DataFile* bank, const char* prefix) override;
    // A patch to the collection window, which takes it; false (the patch freed) without one.
    bool SendToCollection(DataFile* patch);
    // A patch stored at n of this bank (sub-code 'x'); the caller keeps it.
    void StoreIntoBank(DataFile* patch, int n);

    // ---- Naming, sorting, find, undo ----
    void PatchName(const char* text);
    void AutoName();
    // Asks a name (size bytes with its end) and renames patch on OK; the dialog's result.
    int NameReq(int patch, char* text, int size, bool autoName);
    void RecalcParentChildLine_NameChange(int n, bool force) override;
    void SortAll();
    void BankNameSort();
    void BankNumberSort(int definition);
    void OnBankFind();
    void BankFind();
    void CmEditUndo();
    void EditUndoHistory(int index);

    // ---- Randomiser, mixes, morph, generator ----
    // The mask (1: may change) and bias of the random operations; 0 when cancelled.
    int PrepareRandom(std::vector<BYTE>& mask, int value1, int value2, int* bias,
                      const char* caption1, const char* caption2);
    bool hasEditor();
    // The name of patch n as the mix and generator dialogs show it.
    std::string DisplayName(int n);
    // The first and last selected patch; false without a selection or while a worker runs.
    bool StartEnd(int& first, int& last);
    void OnMix();
    void OnMixAll();
    void OnBlend();
    void OnMorph();
    void BankMorph();
    void doVTBankGen4();

    // ---- Saving ----
    int doFileSave(bool askAlways);
    int doFileSaveAs(bool copy);

    // ---- Fields ----
    CRuntimeClass runtimeClass;
    BankStat* bankStat;
    BYTE* firstPatch = nullptr;
    void* printVars;
    void* fileRecord;
    VTBankDoc* doc;
    Synth* synth = nullptr;
    KLAttr attr;
    CWnd* parentWnd;
    BYTE* docMessage;
    CWnd* notifyWnd;
    VTBasics* basics;
    CWnd* setWnd = nullptr;
    DataFile* setDataFile = nullptr;
    DataFile* dataFile = nullptr;
    void* seqEvent = nullptr;
    void* seqUser = nullptr;
    void* sequence = nullptr;
    void* seqTrack = nullptr;
    VTBankGrid grid;
    CStatic infoLine;
    BYTE dragging = 0;
    int dragCursor = 0;
    CWnd* editorWnd = nullptr;
    BYTE skipSaveQuery = 0;
    CWnd* editPane = nullptr;
    TVTIconBar2* buttonBar = nullptr;
    BYTE splitDrag = 0;
    int splitLast = 0;
    int splitMax = 0;
    BYTE splitCursor = 0;
    BYTE sortAbort = 0;
    char findText[82] = {};
    int buttonBarHeight = 32;
    BYTE setEditor = 0;
    BYTE closeAfterResult = 0;
    BYTE verifyParentChild = 0;
    BYTE midixDestination = 0;
    BYTE busy = 0;
    BYTE generateRequested = 0;
    bool widgetsDeferred = false;
    bool withInfoLine = false;
    // Where the grid goes, as the client area was when the window was made.
    CRect gridRect;
    // The patch BankEditSingle takes when given none (-1: the first selected).
    int currentPatch = -1;

private:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(int width, int height);
    void LayOut(int width, int height);
    // The grid's place in a client area of this size, below the bar and above the info line.
    CRect GridRect(const CRect& client) const;
    // The grid's rows: each patch's number and name.
    void FillGrid();
    bool SomePatchDefined() const;
    // The answers of a hidden window's messages that need none of its widgets.
    static bool LeavesWidgetsAlone(UINT message, WPARAM wParam);
    void OnMove(int x, int y);
    void OnPaint();
    void OnMDIActivate(bool activating, CWnd* active);
    void OnClose();
    void OnTimer(UINT_PTR id);
    // Starts the synchronisation timer for patches that came into the document's list; from
    // another thread the start is posted to the window.
    void WatchSyncList();
    void OnMenuSelect(UINT id, UINT flags);
    void OnDropFiles(HANDLE drop);
    bool InSet();
    bool IsRom() const;
    unsigned PatchCount() const;
    // A copy of the document's message template with the sub-code.
    Message NewRecord(BYTE code) const;
    LRESULT SendRecord(CWnd* target, Message& record, WPARAM wParam = 0);
    // Select patch n alone (n in range) for the entry commands; false when out of range.
    bool SelectEntry(int n);
    void ShowCursor(int cursor);
    // Asks the window's own frame to close; an embedded window has none of its own.
    void CloseFrame();
    // The depth of numbered messages handed to the document, so one that comes back from it
    // takes the default processing instead of going round again.
    int m_toDocument = 0;
};

// Saving (free functions; SetXtra is the document's).
// 1 when a file was written, 0 when the dialog was cancelled, -1 when the write failed (the
// failure was reported).
int BankSave(CWnd* wnd, DataFile* file, char* name, char* folder, BYTE askAlways,
             TVTBankWindow* bank, VTBasics* basics);
