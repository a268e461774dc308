// What the set document asks of its set window. The window itself derives from this and defines
// the members; the document holds it only as its VTDoc window.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/Wnd.h"

class VTDataList;

class TVTGrp : public CWnd {
public:
    // True while the window has a native window: the document then keeps it up to date.
    virtual bool IsLive() const { return GetSafeHwnd() != nullptr; }
    // Running parent/child line requests and child-reference searches; the main thread lowers
    // both, so a caller that waits for them keeps the message loop running.
    virtual int PendingLineCount() const = 0;
    virtual int FindChildrenCount() const = 0;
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

    // The window that linked the set, asked whether a receive is allowed (33044).
    CWnd* mainFrame = nullptr;
};
