// What the set document asks of its set window. The window itself derives from this and defines
// the members; the document holds it only as its VTDoc window.
#pragma once

#include "hostshim/Wnd.h"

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
};
