// What the set document asks of its set window. The window, TVTGrp (sets/TVTGrpWindow.h), derives
// from this and defines the members; the document holds it only as its VTDoc window. The
// document's tests stand a small fake in for it, which is why the two are apart.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/Wnd.h"

class VTDataList;
struct DataFile;

// wParam of message 32977 (may the set go) when the set is to make room for another (a set
// opened, handed over or made new), not to close.
constexpr WPARAM kSetGivenUpForAnother = 1;

class GrpWindow : public CWnd {
public:
    // True while the window has a native window: the document then keeps it up to date.
    virtual bool IsLive() const { return GetSafeHwnd() != nullptr; }
    // Where the components' editors begin in the client area, right of the component list:
    // the origin of the positions a free layout's requests give.
    virtual int EditorAreaLeft() const { return 0; }
    // Running parent/child line requests and child-reference searches; the main thread lowers
    // both, so a caller that waits for them keeps the message loop running.
    virtual int PendingLineCount() const = 0;
    virtual int FindChildrenCount() const = 0;
    // Whether either of them runs.
    bool WorkersRun() const { return PendingLineCount() != 0 || FindChildrenCount() != 0; }
    // Shows the set's name and state in the title.
    virtual void GrpSetTitle() = 0;
    // Gives the keyboard to the component control.
    virtual void FocusComponents() = 0;
    // Shows the component control and the icon bar.
    virtual void ShowComponentBar() = 0;
    // The component control takes the new entries (a chain); the instrument menu is rebuilt.
    virtual void AddAllDataFiles(VTDataList* first) = 0;
    virtual void BuildInstrumentMenuList() = 0;
    // Opens the editors of the components; with `receiving` only those a receive fills.
    virtual void CreateEditors(bool receiving) = 0;
    // Receives the chain's components from the instruments.
    virtual void MidiRecvLinkedDataList(VTDataList* chain) = 0;
    // Asks the user to save or discard a modified set: non-zero when the set may go.
    virtual int CanClose() = 0;
    // Closes the components' editor windows; with `freeFiles` their data files go too.
    virtual void CloseWindowsAndFreeDataFiles(bool freeFiles) = 0;
    // Texts waiting for the window (message 33085), in order.
    virtual CStringArray& PendingTexts() = 0;

    // The component control: its selected index (-1 none), selecting one (with the window's
    // selection change when asked), opening the selected component's editor, the component
    // list rebuilt, redrawn, or hidden with the icon bar, and the auto-layout of its current
    // instrument.
    virtual int SelectedIndex() = 0;
    virtual void SelectIndex(int index, bool runSelectionChange) = 0;
    virtual void ListBoxSelChangeOpenEditor(int index) = 0;
    virtual void CreateListBox() = 0;
    virtual void RedrawComponents() = 0;
    virtual void HideComponentList() = 0;
    virtual void SetAutoLayoutForCurrentInstrument(int autoLayout) = 0;
    // Shows a component's editor window in the window's layout.
    virtual void ShowEditor(VTDataList* entry) = 0;
    // Opens an editor window for the component; null when none could be made.
    virtual CWnd* OpenEditWin(VTDataList* entry, int a, int b) = 0;
    // Receives the components with the entry's ID; while receiving, they wait in a list.
    virtual void MidiRecvDataList(VTDataList* entry) = 0;
    virtual void AddWaitingReceive(VTDataList* entry) = 0;
    virtual void RedrawEditor(VTDataList* entry) = 0;
    // Makes the window a sub-window the active one: non-zero when it did.
    virtual LRESULT SetActiveSubWindow(CWnd* window) = 0;
    // The frame's rectangle in its parent's client coordinates; false when it has none.
    virtual bool FramePlacement(RECT& rect) = 0;
    // The component control takes one new entry with its model name and icon.
    virtual void AddComponent(VTDataList* entry) = 0;
    virtual void GetColumnWidths() = 0;
    // The window may close without asking to save the set.
    virtual void SetCloseWithoutAsking() = 0;
    // Shows the component control and icon bar when its current instrument asks for them.
    virtual void ShowComponentBarIfWanted() = 0;
    // A patch made from the data file in a temporary editor: the editor's answer, 0 when none.
    virtual LRESULT CreateTempEditor(int patch, DataFile* file) = 0;
    virtual void AddMacroCommand(void* request) = 0;
    // Sends the message to the window after `milliseconds` from its timer.
    virtual void ScheduleMessage(UINT message, WPARAM wParam, LPARAM lParam, int milliseconds) = 0;
    // The document set its quiet time: the window's timer looks for its end.
    virtual void WatchQuietTime() {}
    // The current instrument's editor area, height in the high and width in the low 16 bits.
    virtual LRESULT EditorArea() = 0;
    // The editor window of the compatible component under the mouse, or null.
    virtual CWnd* CompatibleEditorUnderMouse(DataFile* file) = 0;
    // Parent/child: the library is loaded, the children of the IDs downloaded, a move from the
    // collection, the device's set read.
    virtual bool HasParentChildLibrary() = 0;
    virtual void DownloadChildrenOf(const CDWordArray& ids) = 0;
    virtual void ParentChildFromCollection(WPARAM first, LPARAM second) = 0;
    virtual void ZDGetSet() = 0;
    // The set's data files are about to be replaced or freed: the parent/child searches and
    // their workers, which read them, end first.
    virtual void StopParentChildWork() {}
    // The components changed: what stopping cancelled runs again for the components that stay.
    virtual void ResumeParentChildWork() {}

    // The window that linked the set, asked whether a receive is allowed (33044).
    CWnd* mainFrame = nullptr;
};
