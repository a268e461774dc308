// The layer's own view tree behind HWND and HsTopWindow: parents, ordered children, tags,
// frames and the application's top-level windows. GTK widgets hang off the native slots.
#pragma once

#include <cstdint>
#include <vector>

#include "hostshim/Types.h"

class CWnd;
struct tagCREATESTRUCT;

// Whether the handle is a view that still exists. False for null and the placeholder values
// 1, 2 and 3 that the z-order tokens hold. Safe from any thread.
HS_API bool HsViewIsLive(HWND view);
// Retain and Release do nothing for handles that are not live views. Safe from any thread.
HS_API void HsRetainView(HWND view);
HS_API void HsReleaseView(HWND view);

// A view. Reference counted: a parent holds its children, a top-level window its content
// view, a queued message the view it was sent to (so that its address is not reused before
// the message is checked), and CWnd::Create the view it made, until DestroyWindow. Main
// thread only, apart from the three functions above.
struct HWND__ {
    HWND__* m_parent = nullptr;
    std::vector<HWND__*> m_children;  // back to front: the last child is drawn on top
    int64_t m_tag = -1;               // the control id
    int m_x = 0;                      // frame in the parent's coordinates, y running down
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_hidden = false;
    bool m_isCWndView = false;        // a child window's view made by CWnd::Create
    CWnd* m_wnd = nullptr;            // the window object a CWndView reports to
    HsTopWindow* m_window = nullptr;  // set on a top-level window's content view only
    void* m_native = nullptr;         // the toolkit's widget, attached by the GTK side
    int m_refs = 1;                   // guarded by the view lock

    // A new view holding one reference for the caller.
    static HWND__* Make(int x, int y, int width, int height);
    // A CWndView for a child window: frame and tag from the creation record, added to the
    // record's parent view when it names one; reports to wnd.
    static HWND__* MakeCWndView(const tagCREATESTRUCT& cs, CWnd* wnd);

    void AddChild(HWND__* child);  // takes a reference; the child goes on top
    void RemoveFromParent();       // drops the parent's reference, which may free the view
    // The top-level window the view lies in, or null.
    HsTopWindow* TopWindow() const;

private:
    HWND__() = default;
    ~HWND__() = default;
    friend void HsReleaseView(HWND__* view);
};

// A top-level window: the frame around a content view.
struct HsTopWindow {
    HWND m_contentView = nullptr;  // holds a reference
    CWnd* m_delegateWnd = nullptr; // the window object the window's events go to
    int m_x = 0;                   // on the virtual screen, y running down
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    void* m_native = nullptr;      // the toolkit's window, attached by the GTK side
};

// The application's windows, in creation order.
HS_API const std::vector<HsTopWindow*>& HsAppWindows();
HS_API bool IsValidWindowPtr(HsTopWindow* window);
// Whether the view is the content view of one of the application's windows or lies inside
// one; always true in plug-in mode. Compares identities only.
HS_API bool NSViewIsValid(HWND view);

// Makes the top-level window of wnd from the creation record and binds it (AttachMacWnd);
// null when it cannot be made.
HS_API HsTopWindow* CreateLWindow(tagCREATESTRUCT& cs, CWnd* wnd);
// Closes a top-level window: takes it out of the application's windows and frees it.
HS_API void HsCloseTopWindow(HsTopWindow* window);

// CWndListVerify that also reads the object's view while the list is locked, so that another
// thread never reads an object being deleted; leaves view unchanged when wnd is not listed.
bool HsCWndListedView(CWnd* wnd, HWND* view);

// Process-wide state that other parts of the layer own (the application object, library
// start-up, mouse capture, plug-in views). Kept here so that creation, destruction and
// delivery can read it before that work exists; that work sets these fields.
struct HsLayerState {
    HMODULE resourceModule = nullptr;  // AfxGetResourceHandle()
    CWnd* mainWnd = nullptr;           // the application's main window
    bool pluginMode = false;           // isPluginEnvironment
    HWND captureView = nullptr;        // CaptureWnd
    CWnd* pluginHost = nullptr;        // the window whose view the host program is releasing
};
HS_API HsLayerState& HsLayer();

// The packed pair of messages 228 and 245: high << 16 | the low 16 bits of low.
inline LPARAM HsMakeLParam(int low, int high)
{
    uint32_t packed = (static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu);
    return static_cast<LPARAM>(static_cast<int64_t>(static_cast<int32_t>(packed)));
}
