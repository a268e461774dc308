// The set window's commands, its component windows and its receive queue, over what the window
// holds: the component control, the icon bar, the layout flags. The concrete window derives
// from this class, fills the fields below and gives the few operations of its own.
#pragma once

#include <utility>
#include <vector>

#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"

class CCmdUI;
class TVTIconBar2;
class VTBasics;

// What the commands read of the component control.
class GrpListControl {
public:
    virtual ~GrpListControl() = default;
    virtual int GetCount() = 0;
    virtual bool GetSel(int index) = 0;
    // The first selected entry of the current instrument, or -1.
    virtual int GetCurSel() = 0;
    virtual VTDataList* GetItemData(int index) = 0;
    virtual int CurrentInstrument() = 0;
    virtual int InstrumentCount() = 0;
    // The control's window: focus, placement, redraw and the instrument choice (message 202).
    virtual CWnd* Window() = 0;
};

class TVTGrpParts : public GrpWindow {
public:
    ~TVTGrpParts() override;

    // ---- Window state the concrete window keeps up to date ----
    VTGrpDoc* doc = nullptr;
    GrpListControl* customCtl = nullptr;
    TVTIconBar2* iconBar = nullptr;
    int iconBarHeight = 0;
    CWnd* activeSubWindow = nullptr;
    // The collection window that shows this set, when it does: updates are asked of it.
    CWnd* collectionWnd = nullptr;
    BYTE editMode = 0;
    BYTE dragging = 0;
    BYTE captured = 0;
    BYTE noSavePrompt = 0;
    BYTE docBorrowed = 0;
    // The host's automation callback and its user data, handed to each component window.
    void* automationCallback = nullptr;
    void* automationUser = nullptr;

    // ---- Receive queue and temporary editors ----
    std::vector<VTDataList*> pendingLists;
    VTDataList* pendingEditorList = nullptr;
    BYTE* receiveModeFlag = nullptr;
    std::vector<std::pair<WORD, CWnd*>> tempEditors;
    int lastSelIndex = -1;

    // ---- Selection queries ----
    bool IsDataList();
    bool IsSelected();
    VTDataList* GetDataList();
    bool IsOneSelected();
    bool IsOneEditorSelected();
    bool IsOneEditorSelectedXFile() { return IsOneEditorSelected(); }
    bool IsMultipleSelected();
    bool IsResolvable();
    int IconIndex(VTDataList* entry);
    bool EachSelectedIsDefined();
    bool AtLeastOneDefined();

    // ---- Command map: the command and update entries; true when the id has one ----
    // The concrete window's MessageMap asks this first with messages 202 and 251.
    int CommandMap(UINT message, WPARAM wParam, LPARAM lParam);
    bool RunCommand(UINT id);
    bool UpdateCommand(UINT id, CCmdUI* ui);

    // ---- Commands ----
    void OpenEditor();
    void DiskLoad();
    void DiskSaveOrLink(bool link);
    void ResolveLinks();
    void MakeActive();
    void MidiSend();
    void MoveTo();
    // 0 chord (407), 1 sequence (408), 2 the last note (409).
    void Audition(int kind);
    void FileClose();
    void OnCopyAsText();
    LRESULT OnSetCopyToCollectionClipboard();
    void doEditMode();
    void ListBoxSelChange(bool store);
    // The first component whose data name begins with the letter, either case; -1 for none.
    int OnCharToItem(UINT character);
    bool GrpAddDataFile(DataFile* file);
    void AutoMakeFileName(DataFile* file);
    void GrpSearch(const char* searchText);
    // The set menu with the transmit, receive and save items appended, at the cursor.
    void QuickMenu();

    // ---- Update handlers ----
    void MidiSendEnable(CCmdUI* ui);
    void OnUpdateDBaseSend(CCmdUI* ui);
    void MidiRecvEnable(CCmdUI* ui);
    void CeOpenEditor(CCmdUI* ui);
    void OpenUpdateSettingsEnable(CCmdUI* ui);
    bool OpenUpdateSettingsEnabled();
    void OnUpdateOpenSysXView(CCmdUI* ui);
    // The item names the selected component with format; disabled without one (false).
    bool NamedItem(CCmdUI* ui, const char* format, bool enabled);
    void OnUpdateDiskSave(CCmdUI* ui);
    void SaveLinkEnable(CCmdUI* ui);
    void LoadLinkEnable(CCmdUI* ui);
    void OnUpdateIsLinked(CCmdUI* ui);
    void MakeActiveEnable(CCmdUI* ui);
    void MoveToEnable(CCmdUI* ui);
    void FileEnable(CCmdUI* ui);
    void FileSaveEnable(CCmdUI* ui);
    void FileSaveAsEnable(CCmdUI* ui);
    void OnUpdateCopyAsText(CCmdUI* ui);
    void EnableInstrumentItems(UINT id, CCmdUI* ui);

    // ---- Component windows ----
    CWnd* OpenEditWin(VTDataList* entry, int show, int hidden) override;
    void ShowDLWindow(VTDataList* entry);
    void ListBoxSelChangeOpenEditor(VTDataList* entry);
    void ListBoxSelChangeOpenEditor(int index) override;
    void ShowEditor(VTDataList* entry) override;
    int EditorAreaLeft() const override;
    // One component at a time: hides every component window but the entry's.
    void HideComponentWindowsBut(VTDataList* entry);
    void OpenEditor2(VTDataList* entry);
    void OpenEditor3(VTDataList* entry);
    bool QueryDefined(int zero, VTDataList* entry);
    bool QueryDefined2(VTDataList* entry, int answer, bool& cancelled);
    void QueryDefined3(bool& cancelled);
    int DiskLoadOrLink(bool link, const char* path);
    LRESULT doMoveTo(CWnd* target);
    LRESULT grpMoveToDBase(CWnd* target);
    LRESULT SendDataFileTo(DataFile* file, CWnd* target);
    DataFile* GetNewDataFile(WORD id);
    DataFile* CreatePatch(DataFile* bankFile, int index);
    CWnd* CreateTempEditor(DataFile* file);
    // Patch `patch` of the bank file in the hidden editor of its type: that editor, or 0.
    LRESULT CreateTempEditor(int patch, DataFile* file) override;
    bool CanCloseTest();
    // Non-zero when the set may close now; a receive turns into Cancel All and a close after it.
    int CanClose() override;
    // Non-zero when another set may take this one's place: as CanClose, but while the set
    // receives the user is told to end the receive first, and the set stays.
    int MayBeReplaced();
    void ResetAllEditors();
    void CloseWindowsAndFreeDataFiles(bool clear) override;

    // ---- Receive queue ----
    void MidiRecvDataList(VTDataList* entry) override;
    void AddWaitingReceive(VTDataList* entry) override;
    void MidiRecvLinkedDataList(VTDataList* entry) override;
    // Messages 33067 (the next receive) and 32988 (a transfer ended).
    void ReceiveNext();
    void ReceiveEnded();
    // Receives the whole set (command 33609).
    void ZDGetSet() override;
    // Message 33080: the set takes the file; it goes to its component's window, or it is freed
    // and -1 answered.
    LRESULT DeliverDataFile(bool bySecondId, DataFile* file);
    // The set window's private messages of these parts (33067, 32988, 33080): true when taken.
    bool PartsMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer);

    // ---- Component clipboard and incoming data (GrpClipboard.cpp) ----
    // Command 33591: the drag ends without a drop.
    void OnCancelDrag();
    void OnEditCopy();
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI* ui);
    void OnUpdateEditCut(CCmdUI* ui);
    void CutEnable(CCmdUI* ui);
    // Puts the data file (or the entry's, the entry then deleted) into the set: true when it
    // went in. The set owns the file from the call on.
    bool GrpAddToListBox(VTDataList* entry, DataFile* file, bool addIfNoMatch, bool underMouse);
    // The incoming file replaces the component's data, or with `fillIn` its bytes are taken
    // over; the file belongs to the set.
    void GrpAddToListBoxPt2(VTDataList* entry, DataFile* file, int listIndex, bool fillIn);
    // Whether a component's data file can take the incoming one's on a drop.
    static bool CompatibleForDrop(const DataFile* component, const DataFile* incoming);
    static void GrpFreeData(VTDataList* chain);
    static void GrpFreeCutDataList();
    // The clipboard's chain, in list order.
    static VTDataList*& CutDataList();
    // The compatible component under the mouse, the parent/child queue, and where data files
    // the queue or the reference threads may still read are freed.
    virtual VTDataList* GetCompatibleDLUnderMouse(DataFile* file) { (void)file; return nullptr; }
    virtual bool ParentChildQueueEmpty() { return true; }
    // Asks for a step of the parent/child queue when it holds searches (a receive held them).
    virtual void RestartParentChildQueue() {}
    virtual void ParentChildDataFree(DataFile* file);

    // ---- What the concrete window gives ----
    virtual VTBasics* Basics();
    // Lays the window out again for the client size.
    virtual void LayOut(int width, int height) { (void)width, (void)height; }
    // Places and shows a component window beside the list.
    virtual void ShowComponentWindow(VTDataList* entry);
    virtual void CreateAndDistributeVTDrvParmSync() {}
    virtual void PlayNote(int note) { (void)note; }
    // The set menu's resource number for the program type (0: none).
    virtual UINT SetMenuId() { return 0; }
    // Printing, the view modes (0 list to 3 large icons) and a component's selection.
    virtual void GrpPrint() {}
    virtual void CmView(int mode) { (void)mode; }
    virtual int ViewMode() { return 0; }
    virtual void SelectComponent(int index, bool on) { (void)index, (void)on; }
    // Whether the control's current instrument lays out one component at a time, and its
    // selection of the file's component type (false when it has none).
    virtual bool CurrentInstrumentAutoLayout() { return doc != nullptr && doc->autoLayout != 0; }
    virtual bool SelectDataFileType(DataFile* file) { (void)file; return false; }
    // Empties the component control (with its clearing flag set around it).
    virtual void ClearComponentList() {}
    // Whether the set runs in a plug-in (MainEnvironment not 0).
    bool InPlugin();
    bool Standalone() { return !InPlugin(); }
    bool SingleInstrument();

protected:
    VTDataList* SelectedEntry() { return GetDataList(); }
    // A message box titled "Set".
    int SetMessage(const char* text, UINT type = 0);
    // Posts until the platform takes it: `tries` more attempts `pauseMs` apart.
    bool PostRetrying(UINT message, int tries, int pauseMs);
    // Whether the update is the collection window's.
    bool Delegated(UINT id, CCmdUI* ui);
};
