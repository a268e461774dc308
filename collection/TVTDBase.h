// TVTDBase: the window of one collection: a button bar on top, the list of entries and, right of
// a 4-pixel splitter, the editor pane. Hosted in the single-instrument client's pane (its parent
// answers 2 to 32870) it has no bar, two columns and the short quick menu.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "bank/TVTBankWindow.h"
#include "collection/DBaseWindowRules.h"
#include "collection/VTDBaseDoc.h"
#include "collection/VTDBaseListCtrl.h"
#include "core/KLAttr.h"
#include "hostshim/Wnd.h"

class CCmdUI;
class KLFileBitmap;
class TVTIconBar2;
struct DBaseWindowArgs;

// Commands of the collection window.
namespace dbasecmd {
constexpr UINT kTransmit = 400;
constexpr UINT kTransmitAll = 401;
constexpr UINT kShiftUp = 418;
constexpr UINT kShiftDown = 419;
constexpr UINT kSelectAll = 712;
constexpr UINT kFocusList = 715;
constexpr UINT kSettings = 716;
constexpr UINT kSortFirst = 718;
constexpr UINT kSortLast = 722;
constexpr UINT kDiskLoad = 724;
constexpr UINT kDiskSave = 725;
constexpr UINT kLoadLink = 726;
constexpr UINT kSaveLink = 727;
constexpr UINT kEditorPane = 728;
constexpr UINT kMoveTo = 730;
constexpr UINT kResolveLinks = 731;
constexpr UINT kViewList = 733;
constexpr UINT kViewLargeIcons = 736;
constexpr UINT kHelp = 1011;
constexpr UINT kOpenEditor = 714;
constexpr UINT kNewSysX = 737;
constexpr UINT kPlayChord = 407;
constexpr UINT kPlaySequence = 408;
constexpr UINT kPlayLastNote = 409;
constexpr UINT kPlayNoteFirst = 410;
constexpr UINT kPlayNoteLast = 417;
constexpr UINT kCopyAsText = 33271;
constexpr UINT kCopyToPatch = 33279;
constexpr UINT kCopyToPatchBank = 33280;
constexpr UINT kCancelDrag = 33278;
constexpr UINT kExportProperties = 33283;
constexpr UINT kDeselectAll = 33305;
constexpr UINT kReceive = 35782;
constexpr UINT kClose = 57602;
constexpr UINT kSave = 57603;
constexpr UINT kSaveAs = 57604;
constexpr UINT kPrint = 57607;
constexpr UINT kClear = 57632;
constexpr UINT kCopy = 57634;
constexpr UINT kCut = 57635;
constexpr UINT kFind = 57636;
constexpr UINT kPaste = 57637;
}  // namespace dbasecmd

// Messages of the receive queue.
constexpr UINT kDBaseReceiveNext = 33067;
constexpr UINT kDBaseReceiveDone = 32988;
// The hosted pane's quick menu, and its menu (the first pull-down) that the main window's bar
// shows while the pane has the focus.
constexpr UINT kDBaseHostedMenu = 14004;
constexpr UINT kDBasePaneMenu = 14006;
// Posted to itself: the pane's menu goes into the main window's bar, or out of it, as the focus
// last went.
constexpr UINT kDBaseMsgBarMenu = 32974;

class TVTDBase : public CWnd, public MidiPortEnable, public DBaseView {
public:
    TVTDBase(VTDBaseDoc* doc, const char* folder, const char* name, CWnd* owner, void* hostData,
             bool ownedElsewhere, VTDataList** chainOut);
    ~TVTDBase() override;

    // Creates the child window in parent at the computed rectangle.
    bool Create(CWnd* parent);
    using CWnd::Create;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;

    // ---- DBaseView ----
    void AddRow(const char* text, int icon, VTDataList* entry) override;
    void InvalidateList(bool erase) override;
    void FocusList() override;
    void NotifyDBaseChange() override;
    void ListBoxSelChange() override;
    void DBaseSetTitle() override;
    CWnd* OwnerWnd() override { return m_owner; }
    bool AskSavePath(const char* folder, const char* name, std::string* path) override;
    LRESULT SendToWindow(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool PostToWindow(UINT message, WPARAM wParam, LPARAM lParam) override;
    int RowCount() override { return m_list.GetCount(); }
    void SelectRow(int row, bool on) override { m_list.SetSel(row, on); }
    int FirstSelectedRow() override;
    int RowOf(VTDataList* entry) override { return m_list.RowOf(entry); }
    VTDataList* RowEntry(int row) override { return m_list.Entry(row); }
    void ClearRows() override { m_list.ClearList(); }
    bool Compact() override { return m_list.m_compact; }
    void RedrawRows() override { InvalidateList(false); }
    void CreateListBox() override;
    void GetColumnWidths() override;
    void SetSplitPos(int x) override;
    int Width() override { return m_attr.m_width; }
    bool EditorPaneShown() override { return m_editorPane; }
    void SetClosing() override { m_closing = true; }
    bool Receiving() override { return m_receiving; }

    // ---- commands and their rules ----
    bool RunCommand(UINT command);
    // false when the command is not the window's.
    bool UpdateCommand(UINT command, CCmdUI* state);
    std::vector<VTDataList*> SelectedEntries();
    int SelectedCount() { return m_list.GetSelCount(); }
    bool EachSelectedIsDefined();
    bool AtLeastOneDefined();
    bool IsOneSelectedNotXFile();
    bool MidiSendEnabled();
    int ProgramType();
    int Environment();
    // 0: the window may close; 1: not now.
    int CanClose();
    void OnClose();

    // ---- editors of entries ----
    void doEditMode();
    void ListBoxSelChangeOpenEditor();
    void ShowDLWindow(VTDataList* entry);
    // Places an editor window in the pane and shows it.
    void ShowWindow(CWnd* editor);
    using CWnd::ShowWindow;
    // The editor of entry, or of the first selected entry when entry is null; null when none.
    CWnd* OpenEditWin(VTDataList* entry);
    void CreateEditors();
    // Closes and deletes the entry's editor window, when it has one.
    void CloseEditor(VTDataList* entry);
    void OpenEditor();
    bool CeOpenEditor();
    void OpenUpdateSettings();
    void ZDCopyPatches(bool toBank);
    // Offers to initialise the selected entries that hold no data.
    void QueryDefined();
    // The list's right edge with the splitter: where the pane starts.
    int PaneLeft();
    // The list at its left edge below the bar, width by height, with the bar as wide.
    void SetListWidth(int width, int height);
    // The list's height below the bar.
    int ListHeight() const { return std::max(m_attr.m_height - m_barHeight, 0); }
    // Tells a patch editor in the pane that this window holds it (record 59).
    void SendLink(CWnd* editor);

    // ---- audition ----
    void PlayChord() { Audition(kAuditionChord, 0); }
    void PlaySequence() { Audition(kAuditionSequence, 0); }
    void PlayLastNote() { Audition(kAuditionLast, 0); }
    void PlayNote(int n) { Audition(kAuditionNote, n); }
    void OnCopyAsText();

    // ---- dragging entries out ----
    // Arms a drag when row is selected and neither Control nor Shift is held; 1 when armed.
    int BeginDrag(int row);
    // 32969: the drag with its check for sets.
    void BeginDragChecked();
    // The drop cursor (1 no drop, 2 drop) the window under the cursor would give.
    int DropCursorFor(CWnd* target);
    // Drops the selection on target (null: no window there).
    void Drop(CWnd* target);
    void EndDrag();
    // The window under the cursor that takes drops, or null.
    CWnd* DropTarget();
    bool m_dragArmed = false;
    int m_dropCursor = 0;
    bool m_setDrag = false;

    // ---- moving to another window ----
    void MoveTo();
    // Sends copies of the selection to target; the target's last answer, -1 with an undefined
    // entry selected.
    int doMoveTo(CWnd* target);

    // ---- loading and linking entries chosen in an open panel ----
    // Data files and sets, several at once, as new entries.
    void DiskLoad();
    // One data file as a link; a set, SysEx or Line 6 file is refused with a message.
    void LoadLink();

    // ---- saving an entry to its own file ----
    // Asks where to write the first selected entry's data file and writes it there; with link
    // the entry then stands for that file. A set saves itself under a new name.
    void DiskSaveOrLink(bool link);

    // ---- finding entries by name or tag ----
    // Asks for a text and selects the entries it finds; says so when it finds none.
    void Find();
    // Selects exactly the rows whose name holds the text or whose tags hold it; the number.
    int SelectFound(const std::string& text);
    std::string m_findText;

    // ---- the pane's menu in the main window's bar (a hosted pane has no frame of its own) ----
    // The focus came into the window or its list (true), or left it.
    void FocusChanged(bool inside);
    // Puts the pane's menu into the bar, before its last pull-down (Help), or takes it out.
    void ShowMenuInBar(bool show);
    bool m_barMenuShown = false;
    bool m_barMenuWanted = false;
    bool m_barMenuPosted = false;

    // ---- exports ----
    bool ExportEnabled(int kind);
    void Export(int kind);
    void OnExportProperties();

    // ---- receiving (queued, one at a time) ----
    // Transmits a data file (undefined ones skipped with definedOnly) or lets a set send itself.
    void SendEntry(VTDataList* entry, bool definedOnly);
    void MidiSend();
    void DBaseSend();
    void MidiRecv();
    void ReceiveNext();
    void ReceiveEnded();
    bool PostRetrying(UINT message);
    const std::vector<VTDataList*>& ReceiveQueue() const { return m_receiveQueue; }

    // The list's rectangle and the bar's presence, for the layout.
    VTDBaseListCtrl& List() { return m_list; }
    TVTIconBar2* Bar() { return m_bar; }
    bool Hosted() const { return m_hosted; }

    VTDBaseDoc* m_doc;
    CWnd* m_owner;
    VTBasics* m_basics;
    KLAttr m_attr;
    short m_columnWidths[18];
    VTDBaseListCtrl m_list;
    TVTIconBar2* m_bar = nullptr;
    KLFileBitmap* m_banner = nullptr;
    bool m_closing = false;
    bool m_hosted = false;
    bool m_editorPane = false;
    int m_viewMode = 0;
    VTDataList** m_chainOut = nullptr;
    std::vector<VTDataList*> m_receiveQueue;
    VTDataList* m_receiving_entry = nullptr;
    bool m_receiving = false;
    // The splitter.
    bool m_splitterDrag = false;
    int m_dragStartX = 0;
    int m_widthAtDragStart = 0;
    bool m_overSplitter = false;
    int m_barHeight = kDBaseBarHeight;

private:
    enum AuditionKind { kAuditionChord, kAuditionSequence, kAuditionLast, kAuditionNote };
    void Audition(AuditionKind kind, int note);
    void AuditionSelected(VTDataList* entry);
    bool RecordKindQuery(WPARAM wParam, Message* record, LRESULT* kind);
    int OnCreate();
    void OnSize(int width, int height);
    void Paint();
    void OnLButtonDown(CPoint point);
    void OnMouseMove(CPoint point);
    void OnLButtonUp(CPoint point);
    // At the cursor, or, from the keys, below the first selected row.
    void QuickMenu(bool fromKeys);
    LRESULT RecordMessage(WPARAM wParam, Message* record);
    void SetViewMode(int mode);
    int BannerHeight() const;
    LRESULT ToDocument(UINT message, WPARAM wParam, LPARAM lParam);
    bool m_passing = false;  // a message handed to the document is not handed back
};

// Installs the maker that builds this window for the collection module's entry points.
void InstallDBaseWindow();
