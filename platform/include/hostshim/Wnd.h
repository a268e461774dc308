// CWnd, the window object every window, control, dialog and frame derives from; the view
// registries, message delivery and dispatch, and the command-state records CCmdUI/MacCmdUI.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Geometry.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "hostshim/Types.h"

// Handles whose records later parts of the layer define (menus, drawing, cursors).
struct HMENU__;
using HMENU = HMENU__*;
struct HACCEL__;
using HACCEL = HACCEL__*;
struct HDC__;
using HDC = HDC__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HICON__;
using HICON = HICON__*;
struct HRGN__;
using HRGN = HRGN__*;

class CFont;
class CImage;
class CMenu;
class CDC;
class CScrollBar;
class CListBox;
class CDataExchange;
struct CCreateContext;
struct tagDRAWITEMSTRUCT;
struct tagTRACKMOUSEEVENT;

// The creation record handed to PreCreateWindow and with message 208.
struct tagCREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;  // the menu, or the control id of a child window
    HWND hwndParent;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCT = tagCREATESTRUCT;
using LPCREATESTRUCT = tagCREATESTRUCT*;

// What GetRuntimeClass hands out: the address of the window's class-name field.
struct CRuntimeClass {
    const char* m_lpszClassName;
};

struct HsScrollRange {
    LONG min;
    LONG max;
    UINT page;
};

// The size-limits record of message 250.
struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
using MINMAXINFO = tagMINMAXINFO;

struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using SCROLLINFO = tagSCROLLINFO;
using LPSCROLLINFO = tagSCROLLINFO*;

// A view's frame as GetWinAttr reports it.
struct HsWinAttr {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// The callback handed to SetTimer; the layer never calls it, the window receives it with 246.
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Style bits.
constexpr DWORD WS_VISIBLE = 0x2;
constexpr DWORD WS_VSCROLL = 0x80;
constexpr DWORD WS_HSCROLL = 0x100;
constexpr DWORD WS_MAXIMIZEBOX = 0x10000;  // a resizable top-level window offers to maximise
constexpr DWORD WS_THICKFRAME = 0x40000;   // a top-level window the user resizes
// A top-level window without title bar or border; made with a parent, that parent owns it
// (it stands over the parent's window) instead of holding it as a child.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_EX_TOPMOST = 0x8;      // a floating top-level window
constexpr DWORD WS_EX_DIALOG = 0x40;      // a dialog-style window

// SetWindowPos flags.
constexpr UINT SWP_NOMOVE = 0x1;
constexpr UINT SWP_NOSIZE = 0x2;
constexpr UINT SWP_NOZORDER = 0x4;
constexpr UINT SWP_HIDEWINDOW = 0x8;
constexpr UINT SWP_NOACTIVATE = 0x10;
constexpr UINT SWP_NOANIMATE = 0x20;
constexpr UINT SWP_SHOWWINDOW = 0x40;

// ShowWindow codes.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;

// GetWindow codes.
constexpr UINT GW_CHILD = 0;
constexpr UINT GW_HWNDNEXT = 1;
constexpr UINT GW_HWNDLAST = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_HWNDFIRST = 4;

// ChildWindowFromPoint flags.
constexpr UINT CWP_SKIPINVISIBLE = 0x1;
constexpr UINT CWP_SKIPDISABLED = 0x2;

// Scroll-bar codes and SCROLLINFO mask bits.
constexpr int SB_VERT = 0;
constexpr int SB_HORZ = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr UINT SIF_KEEPVISIBILITY = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_RANGE = 0x8;
constexpr UINT SIF_ALL = 0xE;
// The thickness of a window's own scroll bars, in pixels.
constexpr int kScrollBarThickness = 15;

// Main thread only, unless a declaration says otherwise.
class HS_API CWnd {
public:
    CWnd();
    explicit CWnd(HWND view);
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Virtual operations in their fixed slot order; panel libraries built against this
    // order call through it, so new virtuals are only ever appended.
    virtual ~CWnd();  // 00 complete, 01 deleting
    virtual BOOL Create(const char* className, const char* windowName, DWORD style,
                        const RECT& rect, CWnd* parent, UINT id,
                        CCreateContext* context = nullptr);                        // 02
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);                                // 03
    virtual BOOL PreTranslateMessage(MSG* msg);                                    // 04
    virtual BOOL DestroyWindow();                                                  // 05
    virtual void DoDataExchange(CDataExchange* dx);                                // 06
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);                          // 07
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);          // 08
    // extra is an LRESULT* for the result (may be null); handlerInfo a CCmdUI* or null.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);      // 09
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);        // 10
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);     // 11
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);  // 12
    virtual void CalcWindowRect(RECT* clientRect, UINT adjustType = 0);            // 13
    // 0 means not handled and lets DefWindowProc run.
    virtual int MessageMap(UINT message, WPARAM wParam, LPARAM lParam);            // 14
    virtual int BaseMessageMap(UINT message, WPARAM wParam, LPARAM lParam);        // 15
    virtual CRuntimeClass* GetRuntimeClass();                                      // 16

    void Init();
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                  int x, int y, int width, int height, HWND parent, HMENU idOrMenu,
                  void* param = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);

    BOOL Attach(HWND view);
    HWND Detach();
    void AttachMacWnd(HsTopWindow* window);
    HsTopWindow* DetachMacWnd();
    BOOL SubclassWindow(HWND view);
    HWND UnsubclassWindow();
    bool isCustomNSView() const;
    void SetCommandID(int id);
    bool VerifyWindow() const;
    LRESULT VerifyWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Safe from any thread: off the main thread the message is carried to the main thread
    // and the call waits for its result, with no time-out. 0 for a window object that no
    // longer exists.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessageDirect(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Safe from any thread. Always queues, also on the main thread, so the message runs
    // after the current event; 1, or 0 when the message cannot be queued.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

    // The view's window object, or null.
    static CWnd* FromHandlePermanent(HWND view);

    // Default handlers for program classes to call; the layer never calls them itself.
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnTimer(UINT_PTR id);
    void OnKillFocus(CWnd* newWnd);
    void OnSetFocus(CWnd* oldWnd);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnActivateApp(BOOL active, DWORD threadId);
    void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
    void OnShowWindow(BOOL show, UINT status);
    void OnCaptureChanged(CWnd* wnd);
    void OnGetMinMaxInfo(tagMINMAXINFO* info);
    void OnMenuSelect(UINT itemId, UINT flags, HMENU sysMenu);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnDrawItem(int controlId, tagDRAWITEMSTRUCT* item);
    void OnDropFiles(HANDLE drop);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnParentNotify(UINT message, LPARAM lParam);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnMButtonUp(UINT flags, CPoint point);
    void OnMButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnHelpIndex();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    int OnCharToItem(UINT ch, CListBox* list, UINT index);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    BOOL OnEraseBkgnd(CDC* dc);
    HCURSOR OnQueryDragIcon();
    BOOL TrackMouseEvent(tagTRACKMOUSEEVENT* track);
    void OnClose();  // DestroyWindow
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnHelp();
    void OnHelpFinder();
    void OnContextHelp();

    // ---- geometry, visibility, focus and drawing surfaces ----
    // Rectangles and points inside a window are in its view's coordinates, y running down;
    // screen coordinates start at the top-left corner of the virtual screen.
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    void GetWinAttr(HsWinAttr* attr) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    // insertAfter may be one of the z-order tokens wndTop and wndBottom.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
    void BringWindowToTop();
    BOOL ShowWindow(int code);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    DWORD GetStyle() const;
    HICON SetIcon(HICON icon, BOOL big);
    BOOL OpenClipboard();
    BOOL EnableToolTips(BOOL enable = TRUE);
    BOOL SetWindowContextHelpId(DWORD id);
    void SetHelpID(DWORD id);

    // The previous focus, or null when this window's view does not take the focus.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    // The window object of the previous capture view, or null.
    CWnd* SetCapture();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();

    CWnd* GetParent() const;
    CWnd* GetParentFrame() const;
    HWND GetFrameWnd() const;
    CWnd* GetWindow(UINT code) const;
    BOOL IsChild(const CWnd* wnd) const;
    CWnd* ChildWindowFromPoint(POINT point) const;
    CWnd* ChildWindowFromPoint(POINT point, UINT flags) const;
    static CWnd* WindowFromPoint(POINT point);
    static CWnd* GetDesktopWindow();
    // A top-level window's (or a window without a view's) wrapper of the main menu, kept
    // until the object is deleted; null for a child window with a view.
    CMenu* GetMenu();
    CMenu* GetSystemMenu(BOOL revert);
    // On the main window: its menu bar shows the main menu's pull-downs again, after the program
    // added or removed one (at once, or once a pull-down open now has closed). 0 elsewhere.
    BOOL DrawMenuBar();

    // A new drawing context over the window outside a paint, y running down from the view's
    // top-left corner; what it draws shows over the window at its next paint. Null when the
    // window has no drawing surface. Hand it back with ReleaseDC.
    CDC* GetDC();
    // A new drawing context over the context being painted now (unbound outside a paint).
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    void ResetMacPort();
    BOOL UpdateWindow();
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr, UINT flags = 0);
    // Whether the rectangle is among what the view draws during the current paint.
    BOOL NeedsToDrawRect(const RECT* rect) const;
    // Gives the window object the small system font (the desktop's face, 11 pixels), shared
    // by every window that asks.
    void ApplySmallFont();
    // Adds a view of that size at the view's top-left corner showing the image (scaled down to
    // fit, centred, never up). The view keeps its own reference to the picture.
    void AddImage(const CImage* image, int width, int height);
    void setFlipped(bool flipped);
    // rect: left and top are the origin, right and bottom the width and height. The tag, or
    // -1 for a null rectangle or text. All tooltips of a window show the last text given.
    int addTooltip(const RECT* rect, const char* text);
    void removeTooltip(int tag);
    void removeAllTooltips();
    void setCallOnDealloc(bool call);
    void setAutorelease();

    // ---- the window's own scroll bars ----
    void CreateVScroll();
    void CreateHScroll();
    void CreateVHScrollFill();
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    void ShowHideVert();
    void ShowHideHorz();
    void SetScrollRange(int bar, int minimum, int maximum, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* minimum, int* maximum) const;
    BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL);
    // The previous position.
    int SetScrollPos(int bar, int position, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void ScrollWindow(int dx, int dy, const RECT* rect = nullptr, const RECT* clip = nullptr);

    // ---- window text, dialog items, timers and attributes ----
    void SetWindowText(const char* text);
    void GetWindowText(CString& text) const;
    // Copies at most size - 1 characters, always terminated; returns the whole text's length.
    int GetWindowText(char* buffer, int size) const;
    int GetWindowTextLength() const;
    // Never null while the window has a view: a number without a control gives the shared
    // temporary window with a null view.
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* view) const;
    UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL isSigned = TRUE) const;
    int GetDlgItemText(int id, char* buffer, int size) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void SetDlgItemText(int id, const char* text);
    void CheckDlgButton(int id, UINT state);
    UINT IsDlgButtonChecked(int id) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // A repeating timer whose ticks arrive as 246 (wParam the id, lParam the callback); the
    // timer object, or 0 when the window has no timer holder.
    UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds, TIMERPROC callback);
    BOOL KillTimer(UINT_PTR id);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    // The stored font, else a shared font object holding "Arial" 12 high and 8 wide.
    CFont* GetFont() const;
    COLORREF SetBkColor(COLORREF colour);
    COLORREF SetTextColor(COLORREF colour);
    void DragAcceptFiles(BOOL accept = TRUE);
    HWND GetSafeHwnd() const;
    int GetDlgCtrlID() const;
    void SetMousePos(int64_t x, int64_t y);
    void GetMousePos(POINT* point) const;

    static CWnd* getLastCreatedCWnd();
    int WinHelp(DWORD data, UINT command = 0);

    // Z-order tokens for SetWindowPos; their views are placeholders (2, 1, null, 3).
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Fields in their fixed order.
    CWnd* m_pParentWnd;        // null for top-level windows
    HWND m_hWnd;               // the bound view
    DWORD m_dwStyle;           // 0x80 and 0x100 ask for scroll bars at creation
    DWORD m_dwExStyle;         // 0x40: a dialog-style window
    HACCEL m_hAccelTable;
    CFont* m_pFont;
    DWORD m_dwHelpId;
    BYTE m_bRedraw;
    HMENU m_hPrivateEditMenu;  // shown as the main menu's third item while this window is main
    HsScrollRange m_vScrollRange;
    HsScrollRange m_hScrollRange;
    CPtrArray m_timers;        // three parallel lists: timer objects, ids, callbacks
    CUIntArray m_timerIds;
    CPtrArray m_timerCallbacks;
    HMODULE m_hResModule;
    HWND m_hVScrollBar;
    HWND m_hHScrollBar;
    HWND m_hCornerView;
    BYTE m_bVScrollShown;
    BYTE m_bHScrollShown;
    BYTE m_bCornerShown;
    BYTE m_bVScrollGuard;      // set while the layer itself moves that scroll bar
    BYTE m_bHScrollGuard;
    BYTE m_bCtlScrollGuard;
    HsTopWindow* m_pWindow;    // the top-level window, for top-level windows only
    HDC m_hPaintDC;            // set only while the window handles 226
    CString m_windowText;
    int64_t m_mouseX;
    int64_t m_mouseY;
    CMenu* m_pMenu;            // wrapper of the main menu, made by GetMenu
    COLORREF m_bkColor;
    COLORREF m_textColor;
    BYTE m_bCloseByItself;     // the top-level window is closing already; do not close it again
    CString m_tooltipText;
    CRuntimeClass m_runtimeClass;
};

// The command-state record handed with message 251.
class HS_API CCmdUI {
public:
    CCmdUI();
    virtual ~CCmdUI();  // 00 complete, 01 deleting
    virtual void Enable(BOOL on = TRUE);         // 02
    virtual int SetCheck(int state = 1);         // 03
    virtual void SetText(const char* text);      // 04
    virtual BOOL GetFnDefined();                 // 05
    virtual void SetFnDefined(BOOL defined);     // 06

    BYTE m_bHandled;
    UINT m_nID;
    BYTE m_bFnDefined;
};

// Writes the command state into variables its creator owns.
class HS_API MacCmdUI : public CCmdUI {
public:
    // The availability byte becomes 1 unless the id is 9999; the check state becomes 0.
    // text, when not null, holds 255 bytes.
    MacCmdUI(UINT id, BYTE& enable, BYTE& available, int16_t& check, char* text);

    void Enable(BOOL on = TRUE) override;
    int SetCheck(int state = 1) override;
    void SetText(const char* text) override;
    virtual void SetRadio(BOOL on);              // 07
    virtual BOOL GetHandled();                   // 08
    virtual void SetHandled(BOOL handled);       // 09

    BYTE& m_enable;
    BYTE& m_available;
    int16_t& m_check;
    char* m_text;
};

// Every CWnd that exists. Safe from any thread.
HS_API void CWndListAdd(CWnd* wnd);
HS_API void CWndListRemove(CWnd* wnd);
HS_API bool CWndListVerify(CWnd* wnd);

// The view registry: which window object a view belongs to. A view may have several
// entries; lookups take the first. Safe from any thread (entries made off the main thread
// carry no top-level window).
HS_API void SetControlReference(HWND view, CWnd* wnd);
HS_API CWnd* GetControlReference(HWND view);
HS_API void RemoveControlReference(CWnd* wnd);
HS_API void RemoveControlReference(HsTopWindow* window);

// The shared window object that wraps views without one of their own; made on first use
// unless noCreate is set.
HS_API CWnd* getTempWnd(bool noCreate = false);

// Writes one line to the system log. Safe from any thread.
HS_API void OutputDebugString(const char* text);
// The debug trace is on while the environment variable TONEVAULT_DEBUG is set and does not
// start with "0". HsDebugTrace writes its line as OutputDebugString does, but only then: routine
// steps stay off the standard error stream in normal use.
HS_API bool HsDebugTraceOn();
HS_API void HsDebugTrace(const char* text);

// Geometry of bare views. GetWindowRect of a null view gives 0, 0 and
// the screen's size; 0 for a null rectangle, else 1.
HS_API BOOL GetWindowRect(HWND view, RECT* rect);
HS_API void ClientToScreen(HWND view, POINT* point);
HS_API void ClientToScreen(HWND view, RECT* rect);
// 0 for a null view, else 1.
HS_API BOOL ScreenToClient(HWND view, POINT* point);
HS_API BOOL ScreenToClient(HWND view, RECT* rect);
HS_API void ResizeAndPlaceObject(HWND view, int x, int y, int width, int height);
// insertAfter 1 puts the view at the back, 2 at the front, any other view just below it.
HS_API BOOL SetWindowPos(HWND view, HWND insertAfter, int x, int y, int width, int height,
                         UINT flags);
// Makes the view the capture view; returns the previous one.
HS_API HWND SetCapture(HWND view);
// The capture view's window object while it is still registered, else null.
HS_API CWnd* GetCaptureWnd();
HS_API CWnd* GetParentWnd(HWND view);
HS_API BOOL IsChild(HWND parent, HWND view);
// Lays out the window's scroll bars for a view of that size; sets *barWidth and *barHeight
// to 15 for each bar that is shown (they are left alone otherwise).
HS_API void SizeAndPlaceScrollBars(CWnd* wnd, int width, int height, int* barWidth,
                                   int* barHeight);
HS_API bool TestForLowerRight(CWnd* wnd);
// Command 0 opens the help anchor "VT_" + data; 0 when there is no help system.
HS_API int WinHelp(HsTopWindow* window, const char* file, UINT command, DWORD data);

// Handles the view's message with the base window behaviour, through the shared temporary
// window object; the view registry is left as it was. 0 for a null view.
HS_API LRESULT SendMessage(HWND view, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the main loop for about 10 ms so that pending events and posted messages are handled;
// never fills the record and returns 0.
HS_API BOOL PeekMessage(MSG* record, HWND window, UINT first, UINT last, UINT remove);
