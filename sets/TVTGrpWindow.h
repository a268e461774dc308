// TVTGrp: the window of one set document. The component control stands in a strip at the left
// under a four-button icon bar; the selected component's bank or editor window stands beside
// it. Commands, component windows and the receive queue add their members in their own block.
#pragma once

#include <atomic>
#include <shared_mutex>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bank/TVTBankWindow.h"
#include "core/KLAttr.h"
#include "hostshim/Arrays.h"
#include "macro/MenuCommands.h"
#include "sets/GrpWindowParts.h"
#include "sets/ParentChildEngine.h"
#include "sets/TVTGrp.h"

class CCmdUI;
class CDC;
class KLFileBitmap;
class MoveInfo;
class MultiMatrix;
class ParentChildCallback;
class ParentChildDll;
class TVTIconBar2;
class VTBasics;
class VTGroupCustomCtl;
class VTGrpDoc;
struct Message;

// What the window's placement reads of the platform and of the frame, so that the rules can
// be tried on made-up screens.
struct GrpPlacementInput {
    int components = 0;
    int charHeight = 0;       // SysCharH
    int charWidth = 0;        // SysCharW
    int frameWidth = 0;       // the main frame's attributes
    int frameHeight = 0;
    int parentWidth = 0;      // the constructor's parent
    int parentHeight = 0;
    int metric4 = 0;          // GetSystemMetrics(4), (5), (6), (11)
    int metric5 = 0;
    int metric6 = 0;
    int metric11 = 0;
    // The first component's stored window (x, y, width, height); all 0 when none.
    int stored[4] = {};
};

struct GrpPlacement {
    int x;
    int y;
    int width;
    int height;
};

// The default placement of a set window.
GrpPlacement GrpDefaultPlacement(const GrpPlacementInput& in);

// What the title is made of, and the title it gives outside the single-instrument program.
struct GrpTitleInput {
    const char* fileName = "";
    int instruments = 0;          // instruments of the component control
    int current = -1;             // the current instrument, -1 none
    const char* instrumentName = "";
    bool showInstance = false;    // two or more of that name in the studio, outside a plug-in
    int instance = 0;             // extra-settings byte 88
    bool synchronized = false;
};
// The file name without a final ".KLS" or ".KLG" (any case; names of more than 4 characters).
CString GrpTitleBaseName(const char* fileName);
CString GrpTitle(const GrpTitleInput& in);

class TVTGrp : public TVTGrpParts, public MidiPortEnable {
public:
    // data, text, extra1 and flag are accepted and not used; placement is always null.
    TVTGrp(VTGrpDoc* doc, const char* folder, const char* name, void* data, CWnd* parent,
           const char* text, void* extra1, RECT* placement, int flag, bool docBorrowed,
           VTDataList** outDataList);
    ~TVTGrp() override;

    using CWnd::Create;
    using CWnd::ShowWindow;
    BOOL Create(CWnd* frame);
    CRuntimeClass* GetRuntimeClass() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- Lifecycle, sizing, title, views and timers (TVTGrpWindow.cpp) ----
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int width, int height);
    void OnMove(int x, int y);
    void OnPaint();
    void OnClose();
    void OnDestroy();
    void OnMDIActivate(bool active, CWnd* activated, CWnd* deactivated);
    void OnTimer(UINT_PTR id);
    void CreateListBox() override;
    void GrpSetTitle() override;
    void CreateEditors(bool banksOnly) override;
    void RemoveMatrixData();
    void CmViewList();
    void CmViewNames();
    void CmViewSmallIcons();
    void CmViewLargeIcons();
    void CeViewList(CCmdUI* ui);
    void CeViewNames(CCmdUI* ui);
    void CeViewSmallIcons(CCmdUI* ui);
    void CeViewLargeIcons(CCmdUI* ui);

    // ---- Message handler (GrpWindowProc.cpp) ----
    void VstAutomation(int parameter, float value);
    void VstSetParameter(int parameter, float value);
    LRESULT KLMoveTo(Message* record);
    LRESULT SetActiveSubWindow(CWnd* window) override;
    void ShowWindow(CWnd* window);
    void RedrawEditor(VTDataList* entry) override;
    void Export(int kind);
    void OnUpdateIOSHideComponentList(CCmdUI* ui);
    // The host's automation callback as it is called.
    void Automate(int parameter, float value);
    void ProcessOSCMessage(char** strings, int count);
    void ListBoxDblClk() {}
    void GetColumnWidths() override {}
    void DragInvert() {}
    void SetSplitPos(int) {}
    void IOSExport(int) {}
    void ChangeView(DWORD style);
    void PlayNote(int note) override;
    void CreateAndDistributeVTDrvParmSync() override;
    void BuildInstrumentMenuList() override;
    void doPaint(CDC& dc);

    // ---- What the set document asks of the window (TVTGrpWindow.cpp) ----
    int PendingLineCount() const override { return pendingLineCount; }
    int FindChildrenCount() const override { return findChildrenCount; }
    void FocusComponents() override;
    void ShowComponentBar() override;
    void AddAllDataFiles(VTDataList* first) override;
    CStringArray& PendingTexts() override { return pendingFiles; }
    int SelectedIndex() override;
    void SelectIndex(int index, bool runSelectionChange) override;
    void RedrawComponents() override;
    void HideComponentList() override;
    void SetAutoLayoutForCurrentInstrument(int autoLayout) override;
    bool FramePlacement(RECT& rect) override;
    void AddComponent(VTDataList* entry) override;
    void SetCloseWithoutAsking() override { noSavePrompt = 1; }
    void ShowComponentBarIfWanted() override;
    void ScheduleMessage(UINT message, WPARAM wParam, LPARAM lParam, int milliseconds) override;
    void WatchQuietTime() override;
    LRESULT EditorArea() override;
    CWnd* CompatibleEditorUnderMouse(DataFile* file) override;
    bool HasParentChildLibrary() override { return parentChildDll != nullptr; }
    // The patches every reference uses, collected into one list and sent.
    void DownloadChildrenOf(const CDWordArray& ids) override;
    void DownloadChildren(const CDWordArray& list);
    void ParentChildFromCollection(WPARAM first, LPARAM second) override { v2ParentChild_FromCollection(first, second); }
    void AddMacroCommand(void* request) override;

    // ---- Parent/child library and callback services (GrpParentChild.cpp) ----
    void OpenParentChildDll();
    // Waits for the reference threads, deletes the library object and the callback, unloads.
    void ReleaseParentChildDll();
    // Stops the reference and line workers and forgets their answers.
    void WaitForReferenceThreads();
    void CloseWindowsAndFreeDataFiles(bool freeFiles) override;
    void StopParentChildWork() override;
    void ResumeParentChildWork() override;
    bool CallbackGetPatchName(int bankId, int patch, char* out);
    bool CallbackGetPatchName(DataFile* file, int patch, char* out);
    bool CallbackGetPatchBankAndName(int bankId, int patch, char* out);
    bool CallbackGetByte(int bankId, int patch, unsigned offset, int64_t* out);
    // The entry of the bank component with the ID, or null.
    VTDataList* BankEntry(int bankId);
    // The open window of the bank component with the ID, or null; also from a worker.
    CWnd* BankWindow(int bankId);
    // True while reference or line threads run: their callbacks may read any data file.
    bool ReferenceThreadsRun() const { return findChildrenCount > 0 || pendingLineCount > 0; }
    bool Stopping() const { return stopping; }

    // ---- Parent/child reference engine (GrpParentChildEngine.cpp) ----
    void ParentChildRequest(UINT message, char* names, DataFile* file);
    void ParentChildQueueStep();
    void RestartParentChildQueue() override;
    void AddMatrix(const char* make, const char* unitType, const BYTE* data, int size);
    bool GetMatrix(const char* make, const char* unitType, BYTE* out, int size);
    void AddMultiMatrix(MultiMatrix* matrix);
    MultiMatrix* GetMultiMatrix(const char* make, const char* unitType);
    void ParentChild_InitializeDataList();
    void ParentChild_FindAllChildReferences();
    void ParentChild_FindChildReferences(int bankId);
    void ParentChild_RemoveAllChildReferences();
    void FindChildReferencesFinish(void* data);
    bool ParentChildLineRequest(int bankId, int patch);
    void ParentChildLineRequestFinish(void* data);
    void BuildListOfChildren(CDWordArray& list, DWORD reference);
    LRESULT ReferenceQuery(UINT message, WPARAM wParam, LPARAM lParam);
    // Appends the multi's name (bank file, patch) to the slot by the name-list rules.
    void AppendMultiName(char* slot, int size, DataFile* file, int patch);
    // A multi's name by the name-list rules: "Multi" and its number past its bank's patches.
    std::string MultiName(DataFile* file, int patch);
    // The bank components with the file's unit type and make (any case), in document order.
    std::vector<DataFile*> BankFamily(const DataFile* file);
    // The window of the component whose data file this is, or null.
    CWnd* WindowOfFile(const DataFile* file);
    // Frees a data file now, or once no search or reference thread can read it.
    void FreeWhenUnused(DataFile* file);
    void FreeUnusedFiles();
    // Posts for a worker: up to 100 posts 20 ms apart; false when every one failed.
    bool PostFromWorker(UINT message, ReferenceThreadRecord* record);
    // Starts a worker on the record; false (the record deleted) when it did not start.
    bool StartReferenceWorker(ReferenceThreadRecord* record, void (*work)(ReferenceThreadRecord*));
    // The worker's thread ends; its record is deleted.
    void EndReferenceWorker(ReferenceThreadRecord* record);
    // Locks the components' data files against replacement while a callback reads them.
    std::shared_lock<std::shared_mutex> ReadComponents()
    {
        return doc != nullptr ? std::shared_lock(doc->componentsLock) : std::shared_lock<std::shared_mutex>();
    }

    // ---- Parent/child moves (GrpParentChildMoves.cpp) ----
    bool v2ParentChildPre(Message* record);
    bool v2ParentChildPost(Message* record);
    bool v2ParentChild_SwapInBank(Message* record);
    bool v2ParentChild_ToCollection(Message* record);
    bool v2ParentChild_ToCollectionInit(Message* record);
    void v2ParentChild_FromCollection(WPARAM first, LPARAM second);
    bool v2ParentChildPost_MoveToBank(const char* name, int srcBank, int srcPatch, TVTGrp* dstSet, int dstBank,
                                      int extra, int* newPatch);
    void GetBanksWithUnitType(std::vector<DataFile*>& list, const char* unitType);
    VTDataList* GetCompatibleDLUnderMouse(DataFile* file) override;

    // ---- Drag and drop (GrpDragDrop.cpp) ----
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnDropFiles(HANDLE drop);
    // The kind a window answers to code 34, and whether it refuses drops (code 107).
    LRESULT AskKind(CWnd* target);
    bool RefusesDrop(CWnd* target);
    // The cursor number for a drag over the target (1 no drop, 2 drop).
    int DragCursorFor(CWnd* target);
    bool ExactlyOneSelected();
    bool ParentChildQueueEmpty() override { return parentChildProcs.IsEmpty(); }
    void ParentChildDataFree(DataFile* file) override { FreeWhenUnused(file); }

    // ---- What the commands and component windows ask of the window ----
    VTBasics* Basics() override { return services; }
    void LayOut(int width, int height) override;
    void ShowComponentWindow(VTDataList* entry) override;
    UINT SetMenuId() override;
    void GrpPrint() override;
    void CmView(int mode) override;
    int ViewMode() override { return viewMode; }
    void SelectComponent(int index, bool on) override;
    bool CurrentInstrumentAutoLayout() override;
    bool SelectDataFileType(DataFile* file) override;
    void ClearComponentList() override;

    // ---- Fields ----
    const char* runtimeClassName = nullptr;
    VTBasics* services = nullptr;
    KLAttr attr;
    // The component control; customCtl (the commands' view of it) reads it through controlLink.
    VTGroupCustomCtl* ownedCtl = nullptr;
    KLFileBitmap* backgroundBitmap = nullptr;
    char searchText[81] = {};
    int dragHeader = 0;
    int dragCursor = 0;
    VTDataList** outDataList = nullptr;
    BYTE fromHost = 0;
    int editorWidth = 0;
    int editorHeight = 0;
    CStringArray pendingFiles;
    uint16_t listColumnWidths[2] = {128, 80};
    int viewMode = 0;
    DWORD delayedMsgTime = 0;
    DWORD delayedMsgWParam = 0;
    int64_t delayedMsgLParam = 0;
    BYTE parentChildTried = 0;
    HMODULE parentChildLibrary = nullptr;
    ParentChildDll* parentChildDll = nullptr;
    ParentChildCallback* parentChildCallback = nullptr;
    ParentChildProcArray parentChildProcs;
    DelayMessage delay{this};
    CStringArray matrixNames;
    CStringArray matrixNames2;
    CDWordArray matrixSizes;
    CPtrArray matrixData;
    std::vector<MultiMatrix*> multiMatrices;
    VTMacroOnCommand macroOnCommand;
    int parentChildMode = 1;
    int pendingLineCount = 0;
    int findChildrenCount = 0;
    BYTE findChildrenAgain = 0;
    void* collectionTransfer = nullptr;
    // Worker threads of the reference lists and lines, with the records they answer with.
    struct ReferenceWorker {
        std::thread thread;
        ReferenceThreadRecord* record;
    };
    std::vector<ReferenceWorker> referenceWorkers;
    // What the last stop cancelled: the lines asked for (bank ID, patch), and whether reference
    // lists were being filled.
    std::vector<std::pair<int, int>> cancelledLines;
    bool cancelledLists = false;
    // Data files set aside while a search or reference thread may read them.
    std::vector<DataFile*> unusedFiles;
    // Set while the window goes: workers then ask nothing of the set and post nothing.
    std::atomic<bool> stopping{false};

private:
    // The component control as the commands read it.
    class ControlLink : public GrpListControl {
    public:
        explicit ControlLink(TVTGrp& window) : window(window) {}
        int GetCount() override;
        bool GetSel(int index) override;
        int GetCurSel() override;
        VTDataList* GetItemData(int index) override;
        int CurrentInstrument() override;
        int InstrumentCount() override;
        CWnd* Window() override;

    private:
        TVTGrp& window;
    };
    ControlLink controlLink{*this};

    // Parts of WindowProc.
    LRESULT OnRecord(WPARAM wParam, Message* record);
    LRESULT DocumentUnderMouse(WPARAM wParam, Message* record);
    LRESULT SizeLimits(Message* record);
    LRESULT SelectById(WORD id);
    void CopyToCollection(WPARAM patches, LPARAM ids);
    LRESULT CopyCollectionEntry(VTDataList* item);
    void OpenFileInSet(const char* path);
    static bool LinkFileExists(const DataFile* file);
    void SetAutomaticLayout(bool on);
    void StaleLines(WORD id, bool parents);
    void StartDrag(int header, bool keepHeader);
    void SelectionChanged();
    LRESULT RoutedCmdMsg(UINT id, int code, void* extra, void* handlerInfo);
    // The client rectangle, or the size being created while there is none yet.
    CRect ClientArea();
    // The control's instruments as a title reads them.
    GrpTitleInput TitleInput();
    CRuntimeClass runtimeClass{};
};

// The width of the component list at the window's left.
constexpr int kGrpListWidth = 180;

// What the shell's start-up and the main frame call; the kinds are VTGrp's low 16 bits.
constexpr int kGrpKindNew = 0;
constexpr int kGrpKindLoad = 1;
constexpr int kGrpKindList = 2;
constexpr int kGrpKindUncreated = 3;
constexpr int kGrpReturnUncreated = 0x10000;
constexpr int kGrpDocumentOnly = 0x20000;
