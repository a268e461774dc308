// TVTGrp: the window of one set document. The component control stands in a strip at the left
// under a four-button icon bar; the selected component's bank or editor window stands beside
// it. Commands, component windows and the receive queue add their members in their own block.
#pragma once

#include <cstdint>

#include "bank/TVTBankWindow.h"
#include "core/KLAttr.h"
#include "hostshim/Arrays.h"
#include "macro/MenuCommands.h"
#include "sets/GrpWindowParts.h"
#include "sets/TVTGrp.h"

class CCmdUI;
class CDC;
class KLFileBitmap;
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
    // Parent/child: no library is bound yet, so these answer as for a set without one.
    bool HasParentChildLibrary() override { return false; }
    void DownloadChildren(const CDWordArray&) override {}
    void ParentChildFromCollection(WPARAM, LPARAM) override {}
    void AddMacroCommand(void* request) override;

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
    void* parentChildLibrary = nullptr;
    void* parentChildDll = nullptr;
    void* parentChildCallback = nullptr;
    CStringArray matrixNames;
    CStringArray matrixNames2;
    CDWordArray matrixSizes;
    CPtrArray matrixData;
    CPtrArray multiMatrices;
    VTMacroOnCommand macroOnCommand;
    int parentChildMode = 1;
    int pendingLineCount = 0;
    int findChildrenCount = 0;
    BYTE findChildrenAgain = 0;
    void* collectionTransfer = nullptr;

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
