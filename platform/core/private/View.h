// The layer's own view tree behind HWND and HsTopWindow: parents, ordered children, tags,
// frames and the application's top-level windows. GTK widgets hang off the native slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Types.h"

class CWnd;
class CImage;
struct tagCREATESTRUCT;
struct HsControl;

// Whether the handle is a view that still exists. False for null and the placeholder values
// 1, 2 and 3 that the z-order tokens hold. Safe from any thread.
HS_API bool HsViewIsLive(HWND view);
// Retain and Release do nothing for handles that are not live views. Safe from any thread.
HS_API void HsRetainView(HWND view);
HS_API void HsReleaseView(HWND view);

// A tooltip rectangle of a view, in the view's coordinates.
struct HsTooltip {
    int tag;
    int x;
    int y;
    int width;
    int height;
};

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
    bool m_isScroller = false;        // one of a window's own scroll bars
    bool m_isCorner = false;          // the corner view between a window's two scroll bars
    bool m_enabled = true;            // a CWndView ignores input while false
    bool m_flipped = true;            // a CWndView's points count y from the top
    bool m_initMode = false;          // frame changes send no messages while set
    bool m_callOnDealloc = false;     // releasing the view closes its window object
    bool m_acceptsFiles = false;      // registered for dropped file names
    double m_scrollValue = 0;         // a scroller's position, 0 to 1
    double m_knobProportion = 1;      // a scroller's knob size, 0 to 1
    std::string m_identifier;         // the identifier text; may hold the control number
    HsControl* m_control = nullptr;   // what a control view answers; owned by the control
    std::vector<HsTooltip> m_tooltips;
    int m_nextTooltipTag = 0;
    CWnd* m_wnd = nullptr;            // the window object a CWndView reports to
    HsTopWindow* m_window = nullptr;  // set on a top-level window's content view only
    void* m_native = nullptr;         // the toolkit's widget, attached by the GTK side
    CImage* m_image = nullptr;        // an image view's picture (AddImage); owned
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
    // Whether neither the view nor an ancestor is hidden.
    bool Shown() const;
    // The view's top-left corner in its top-level window's content view, or in its root.
    void OriginInRoot(int* x, int* y) const;
    bool Contains(const HWND__* other) const;  // the view itself or a descendant

private:
    HWND__() = default;
    ~HWND__() = default;
    friend void HsReleaseView(HWND__* view);
};

// What a control's view answers for texts, values, enabling and the focus. The control
// classes implement it and set HWND__::m_control; plain views have none.
struct HsControl {
    virtual ~HsControl() = default;
    virtual bool IsButton() const { return false; }
    // A button's title, or any other control's string value.
    virtual CString GetText() const { return CString(); }
    virtual void SetText(const char* text) {}
    virtual int GetIntValue() const { return 0; }
    virtual void SetIntValue(int value) {}
    virtual bool IsEnabled() const { return true; }
    virtual void SetEnabled(bool enabled) {}
    virtual bool AcceptsFocus() const { return true; }
    // The combo-box (110 to 118) and list-box (140 to 150) actions of SendDlgItemMessage.
    virtual LRESULT ListAction(UINT code, WPARAM wParam, LPARAM lParam) { return 0; }
    // A widget of the control's own (a floating GtkWidget*) that stands for its view whenever
    // the view gets a widget; null for a plain view widget.
    virtual void* MakeNativeWidget() { return nullptr; }
};

// A top-level window: the frame around a content view.
struct HsTopWindow {
    HWND m_contentView = nullptr;  // holds a reference
    CWnd* m_delegateWnd = nullptr; // the window object the window's events go to
    int m_x = 0;                   // on the virtual screen, y running down
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_resizable = false;      // creation style WS_THICKFRAME
    bool m_maximizable = false;    // resizable, with creation style WS_MAXIMIZEBOX
    bool m_closable = false;       // creation style WS_THICKFRAME or WS_MAXIMIZEBOX, extended style 0x8
    bool m_floating = false;       // extended style 0x8: above the other windows
    bool m_framed = true;          // without creation style WS_POPUP: title bar and border
    bool m_visible = true;
    bool m_iconified = false;
    bool m_acceptsFiles = false;   // the delegate takes dropped file names
    bool m_dialog = false;         // extended style WS_EX_DIALOG: a dialog or property sheet
    uintptr_t m_embedIn = 0;       // the other program's window it lies inside (X11), or 0
    HWND m_firstResponder = nullptr;  // the view with the keyboard focus, or null
    std::string m_title;
    void* m_native = nullptr;      // the toolkit's window, attached by the GTK side
};

// The application's windows, in creation order.
HS_API const std::vector<HsTopWindow*>& HsAppWindows();
// The same windows front to back.
HS_API const std::vector<HsTopWindow*>& HsWindowsFrontToBack();
// Moves a window to the front or the back of the stacking order, or just below another.
void HsOrderWindow(HsTopWindow* window, int where, HsTopWindow* below = nullptr);
constexpr int kOrderFront = 0;
constexpr int kOrderBack = 1;
constexpr int kOrderBelow = 2;
HS_API bool IsValidWindowPtr(HsTopWindow* window);
// Whether the view is the content view of one of the application's windows or lies inside
// one; always true in plug-in mode. Compares identities only.
HS_API bool NSViewIsValid(HWND view);

// Makes the top-level window of wnd from the creation record and binds it (AttachMacWnd);
// null when it cannot be made.
HS_API HsTopWindow* CreateLWindow(tagCREATESTRUCT& cs, CWnd* wnd);
// Closes a top-level window: takes it out of the application's windows and frees it.
HS_API void HsCloseTopWindow(HsTopWindow* window);
// The window a dialog or message box stands over: the top-level window of owner or of the
// first of its parents that has one, else the key window, else the front-most shown window;
// never except, a hidden or an iconified window. Null when there is none.
HS_API HsTopWindow* HsOwnerWindow(CWnd* owner, const HsTopWindow* except);
// Asks the window object for its size limits (250) and applies them when it answers 1.
void HsAskSizeLimits(HsTopWindow* window);
// The window object of a top-level window (its delegate's), or null.
HS_API CWnd* GetWRefCon(HsTopWindow* window);
HS_API void SetWRefCon(HsTopWindow* window, CWnd* wnd);

// Sets a view's frame as a CWndView reports it: the scroll bars are laid out and, unless the
// view is being made, its window object receives 228 and, when the origin moved, 245. A
// CWndView without a window object keeps its frame.
void HsViewSetFrame(HWND view, int x, int y, int width, int height);
// Sets a frame quietly, as moving an origin or a size alone does.
void HsViewSetFrameQuietly(HWND view, int x, int y, int width, int height);
// Makes view the first responder of its window: 225 to the view losing the focus, then 224
// (with that view) to the one taking it. Returns the view that had it.
HWND HsSetFirstResponder(HsTopWindow* window, HWND view);
// Makes the window key, with the activation messages of its delegate: 225 to the window
// that stops being key, 224 to the new one; 219 or 223 for becoming and stopping being main.
void HsMakeKeyWindow(HsTopWindow* window);
// The window that stopped being key, as the toolkit reports it.
void HsResignKeyWindow(HsTopWindow* window);

// CWndListVerify that also reads the object's view while the list is locked, so that another
// thread never reads an object being deleted; leaves view unchanged when wnd is not listed.
bool HsCWndListedView(CWnd* wnd, HWND* view);

// The layer's process-wide state, defined with the library start-up (App.cpp). Main thread
// only, apart from pluginMode, which is set once before any window exists.
struct HsLayerState {
    HMODULE instance = nullptr;        // hInstance: the library's module record once attached
    HMODULE resourceModule = nullptr;  // curResFile: AfxGetResourceHandle()
    CWnd* mainWnd = nullptr;           // the main window without an application object (see HsMainWnd)
    bool pluginMode = false;           // isPluginEnvironment
    HWND captureView = nullptr;        // CaptureWnd
    CWnd* pluginHost = nullptr;        // the window whose view the host program is releasing
    HsTopWindow* keyWindow = nullptr;  // the window that takes the keyboard
    CWnd* lastCreatedWnd = nullptr;    // the window object of the last CreateLWindow
    CWnd* lastMainWnd = nullptr;       // the last window object that stopped being main
    CWnd* lastKeyWnd = nullptr;        // the last window object that stopped being key
    CWnd* currentKeyWnd = nullptr;     // the last window object that became key
    bool rmbUp = false;                // the last left press was a Control-click
    bool closeRequestVerified = false; // the main window closed through CFrameWnd::OnClose
    bool endingBySignal = false;       // SIGTERM or SIGINT came: dialogs and alerts answer Cancel
};
HS_API HsLayerState& HsLayer();

// The packed pair of messages 228 and 245: high << 16 | the low 16 bits of low.
inline LPARAM HsMakeLParam(int low, int high)
{
    uint32_t packed = (static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu);
    return static_cast<LPARAM>(static_cast<int64_t>(static_cast<int32_t>(packed)));
}
