// CWnd: construction, creation, binding and destruction, dispatch, and delivery of messages
// directly, from other threads and through the main thread's queue.
#include "hostshim/Wnd.h"

#include <cstdio>
#include <new>

#include "core/private/Log.h"
#include "core/private/AppState.h"
#include "core/private/View.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/Timers.h"
#include "hostshim/Menu.h"
#include "hostshim/PostOwned.h"

namespace {

// Values 1 to 3 are markers, not pointers, so such a handle may be compared but not followed.
// HsViewIsLive refuses the same range and null as well; null is not a placeholder here.
bool IsPlaceholderView(HWND view)
{
    auto raw = reinterpret_cast<uintptr_t>(view);
    return raw >= 1 && raw <= 3;
}

// The carrier of a message to the main thread, holding the target's current view.
std::shared_ptr<HsWinMessage> MakeWinMessage(CWnd* target, UINT message, WPARAM wParam,
                                             LPARAM lParam)
{
    // The non-throwing new turns an allocation failure into an empty pointer, which SendMessage
    // answers with 0.
    std::shared_ptr<HsWinMessage> record(new (std::nothrow) HsWinMessage);
    if (record == nullptr)
        return nullptr;
    record->target = target;
    record->message = message;
    record->wParam = wParam;
    record->lParam = lParam;
    // Read while the window list is locked, so a target being deleted on the main thread is
    // never read; a deleted target gets no view and is dropped at delivery.
    HsCWndListedView(target, &record->view);
    // This reference keeps the view's address from being reused while the message waits;
    // HsDeliverWinMessage gives it back. HsRetainView ignores a null or dead view, so a target
    // without one needs no special case.
    HsRetainView(record->view);
    return record;
}

}  // namespace

// ---- construction -----------------------------------------------------------------------

CWnd::CWnd() { Init(); }

// Binds without registering: the view is neither retained nor entered as a control reference, as
// Attach would do. Init has to run first because it clears m_hWnd.
CWnd::CWnd(HWND view)
{
    Init();
    m_hWnd = view;
}

CWnd::~CWnd()
{
    // The derived part of the object is already gone here, so a WM_DESTROY sent from this call
    // reaches CWnd's own functions. A class that needs its own handler to run must destroy the
    // window earlier, for example in its own destructor.
    CWnd::DestroyWindow();
    // DestroyWindow returns early for an object with no view and leaves its timers running, so
    // they are stopped again here.
    HsKillAllTimers(this);
    m_tooltipText.Empty();
    RemoveControlReference(this);
    CWndListRemove(this);
    // The layer's bookkeeping must not name a window object that is gone.
    HsLayerState& layer = HsLayer();
    // HsMakeKeyWindow and HsResignKeyWindow read m_hWnd through these saved pointers with nothing
    // but a null test, so a pointer left behind would be followed into freed memory.
    for (CWnd** kept : {&layer.lastCreatedWnd, &layer.lastMainWnd, &layer.lastKeyWnd,
                        &layer.currentKeyWnd})
        if (*kept == this)
            *kept = nullptr;
    HsForgetWindow(this);
    delete m_pMenu;
}

// Both constructors start here. Handles are overwritten without being released, so this suits a
// fresh object and not one already bound to a view.
void CWnd::Init()
{
    CWndListAdd(this);
    m_pParentWnd = nullptr;
    m_hWnd = nullptr;
    m_dwStyle = 0;
    m_dwExStyle = 0;
    m_hAccelTable = nullptr;
    m_pFont = nullptr;
    m_dwHelpId = 0;
    m_bRedraw = 1;
    m_hPrivateEditMenu = nullptr;
    m_vScrollRange = {0, 0, 0};
    m_hScrollRange = {0, 0, 0};
    m_timers.RemoveAll();
    m_timerIds.RemoveAll();
    m_timerCallbacks.RemoveAll();
    // Copied at construction, so a later change of the layer's resource module does not reach
    // windows that already exist. Create reads the layer's current value instead.
    m_hResModule = HsLayer().resourceModule;
    m_hVScrollBar = nullptr;
    m_hHScrollBar = nullptr;
    m_hCornerView = nullptr;
    m_bVScrollShown = 0;
    m_bHScrollShown = 0;
    m_bCornerShown = 0;
    m_bVScrollGuard = 0;
    m_bHScrollGuard = 0;
    m_bCtlScrollGuard = 0;
    m_pWindow = nullptr;
    m_hPaintDC = nullptr;
    m_windowText.Empty();
    m_mouseX = 0;
    m_mouseY = 0;
    m_pMenu = nullptr;
    m_bkColor = 0xFFFFFF;
    m_textColor = 0;
    m_bCloseByItself = 0;
    m_tooltipText.Empty();
    m_runtimeClass.m_lpszClassName = nullptr;
}

// The record is a member of the window, so the returned pointer lasts no longer than the object.
// Init leaves the name null until this is called.
CRuntimeClass* CWnd::GetRuntimeClass()
{
    m_runtimeClass.m_lpszClassName = "CWnd";
    return &m_runtimeClass;
}

CWnd* CWnd::FromHandlePermanent(HWND view) { return GetControlReference(view); }

// ---- creation, binding, destruction -----------------------------------------------------

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, CCreateContext*)
{
    m_hWnd = nullptr;
    if (m_hHScrollBar != nullptr) {
        std::fputs("Warning! HScroll initialized on CWnd::Create\n", stderr);
        m_hHScrollBar = nullptr;
    }
    if (m_hVScrollBar != nullptr) {
        std::fputs("Warning! VScroll initialized on CWnd::Create\n", stderr);
        m_hVScrollBar = nullptr;
    }

    CREATESTRUCT cs{};
    cs.hInstance = HsLayer().resourceModule;
    // The control id travels in the menu field, and MakeCWndView stores it as the view's tag: id
    // 1001 gives a tag of 1001.
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<uintptr_t>(id));
    cs.hwndParent = parent != nullptr ? parent->m_hWnd : nullptr;
    // The rectangle holds edges, while the structure wants an origin and a size: left 10, top 20,
    // right 110, bottom 70 becomes x 10, y 20, cx 100, cy 50.
    cs.cy = rect.bottom - rect.top;
    cs.cx = rect.right - rect.left;
    cs.y = rect.top;
    cs.x = rect.left;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    // Runs before the choice below, so an override that adds WS_POPUP to cs.style turns a child
    // into a top-level window.
    PreCreateWindow(cs);

    // A pop-up given a parent is a top-level window that parent owns: it stands over it.
    if (parent == nullptr || (static_cast<DWORD>(cs.style) & WS_POPUP) != 0) {
        // Set before CreateLWindow, which sends WM_CREATE, WM_SIZE and WM_MOVE, so that the
        // handlers can already see the parent and HsOwnerWindow can walk to it. AttachMacWnd fills
        // in m_hWnd on this path.
        m_pParentWnd = parent;
        return CreateLWindow(cs, this) != nullptr;
    }

    m_pParentWnd = parent;
    HWND view = HWND__::MakeCWndView(cs, this);
    m_hWnd = view;
    // The view is bound and registered before the first message, so a WM_CREATE handler can add
    // children to it and have them found from it.
    SetControlReference(view, this);

    // Same order as in CreateLWindow. The sizes are those left by PreCreateWindow, so a width of
    // -15 arrives here as 10.
    WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    WindowProc(WM_SIZE, 2, HsMakeLParam(cs.cx, cs.cy));
    WindowProc(WM_MOVE, 0, HsMakeLParam(cs.x, cs.y));

    // The view holds the creation reference until DestroyWindow, so it is still live here
    // even when a handler above destroyed the window.
    if ((style & WS_VISIBLE) == 0 && !view->m_hidden) {
        // Hidden after the creation messages; the native side is told just when the flag really
        // changes, so a handler that already hid the view causes no second call.
        view->m_hidden = true;
        HsNativeViewVisible(view);
    }
    // The style field, not the argument, asks for the bars: child creation leaves the field
    // to the classes that need it.
    if (m_hWnd == view) {
        // Init leaves m_dwStyle at 0, so a class wanting bars must set it before this point, at
        // the latest in one of the handlers above. A handler that destroyed or rebound the window
        // has changed m_hWnd, and no bars are made.
        if (m_dwStyle & WS_VSCROLL)
            CreateVScroll();
        if (m_dwStyle & WS_HSCROLL)
            CreateHScroll();
        if ((m_dwStyle & WS_VSCROLL) && (m_dwStyle & WS_HSCROLL))
            CreateVHScrollFill();
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD, const char*, const char*, DWORD, int, int, int, int, HWND, HMENU,
                    void*)
{
    return FALSE;
}

BOOL CWnd::CreateEx(DWORD, const char*, const char*, DWORD, const RECT&, CWnd*, UINT, void*)
{
    return FALSE;
}

// Mends negative extents, as from a rectangle whose right edge lies left of its left edge: left 20
// and right 5 give -15, which becomes 10. Zero is kept.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.cx < 0)
        cs.cx = 10;
    if (cs.cy < 0)
        cs.cy = 10;
    return TRUE;
}

BOOL CWnd::Attach(HWND view)
{
    // Drops the registration of the view bound before; otherwise looking up the old view would
    // still lead to this object.
    Detach();
    m_hWnd = view;
    SetControlReference(view, this);
    return TRUE;
}

// Undoes the binding but leaves the view alive and in its parent. No reference changes hands with
// the returned handle.
HWND CWnd::Detach()
{
    HWND view = m_hWnd;
    if (view != nullptr)
        SetControlReference(view, nullptr);
    m_hWnd = nullptr;
    return view;
}

// Ties both directions: the window reports to this object through m_delegateWnd, and the content
// view is registered so that HsDeliverWinMessage can match it to its target. CreateLWindow calls
// this before WM_CREATE.
void CWnd::AttachMacWnd(HsTopWindow* window)
{
    m_pWindow = window;
    m_hWnd = window->m_contentView;
    window->m_delegateWnd = this;
    SetControlReference(m_hWnd, this);
}

HsTopWindow* CWnd::DetachMacWnd()
{
    HsTopWindow* window = m_pWindow;
    m_hWnd = nullptr;
    m_pWindow = nullptr;
    return window;
}

// Unlike Attach, this makes no registration. A posted message to a window bound just this way
// fails the view check in HsDeliverWinMessage, unless something else has registered the view.
BOOL CWnd::SubclassWindow(HWND view)
{
    m_hWnd = view;
    return TRUE;
}

HWND CWnd::UnsubclassWindow()
{
    HWND view = m_hWnd;
    m_hWnd = nullptr;
    return view;
}

// False for a top-level window, whose content view comes from Make and is not marked. Liveness is
// tested first so that a stale handle is not read.
bool CWnd::isCustomNSView() const { return HsViewIsLive(m_hWnd) && m_hWnd->m_isCWndView; }

void CWnd::SetCommandID(int id)
{
    if (HsViewIsLive(m_hWnd))
        m_hWnd->m_tag = id;
}

// The window is tested first because a top-level object has a content view too. An object bound to
// nothing counts as valid, and in plug-in mode NSViewIsValid accepts whatever view it is given.
bool CWnd::VerifyWindow() const
{
    if (m_pWindow != nullptr)
        return IsValidWindowPtr(m_pWindow);
    if (m_hWnd != nullptr)
        return NSViewIsValid(m_hWnd);
    return true;
}

// A result of 0 can mean either that the window was not valid or that the message returned 0.
LRESULT CWnd::VerifyWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return VerifyWindow() ? WindowProc(message, wParam, lParam) : 0;
}

// Clears the bindings before WM_DESTROY goes out, so a handler that calls this again, or deletes
// the object, finds m_hWnd null and gets FALSE instead of a second teardown.
BOOL CWnd::DestroyWindow()
{
    if (IsPlaceholderView(m_hWnd)) {
        m_hWnd = nullptr;
        return FALSE;
    }
    if (m_hWnd == nullptr)
        return FALSE;

    HWND view = m_hWnd;
    HsLayerState& layer = HsLayer();
    HsKillAllTimers(this);
    if (layer.captureView == view)
        layer.captureView = nullptr;

    // Nothing below 209 reads a member: its handler may delete this object.
    if (m_pWindow != nullptr) {
        // Kept in locals because the members are cleared next and the object may be gone after
        // WM_DESTROY. With m_bCloseByItself set, the HsTopWindow is not closed here.
        HsTopWindow* window = m_pWindow;
        const bool closing = m_bCloseByItself != 0;
        m_pWindow = nullptr;
        m_hWnd = nullptr;
        window->m_delegateWnd = nullptr;
        if (layer.mainWnd == this)
            layer.mainWnd = nullptr;
        WindowProc(WM_DESTROY, 0, 0);
        RemoveControlReference(window);
        // Closed last, so that the window's address is not reused while entries still name
        // it; nothing can see the difference, as the delegate no longer reports to us.
        if (!closing)
            HsCloseTopWindow(window);
        return TRUE;
    }

    for (HWND* bar : {&m_hVScrollBar, &m_hHScrollBar}) {
        if (HsViewIsLive(*bar))
            (*bar)->RemoveFromParent();
        *bar = nullptr;
    }
    RemoveControlReference(this);
    m_hWnd = nullptr;
    // Used after WM_DESTROY just as an address to compare, not to reach the object.
    CWnd* self = this;
    // Worked out before WM_DESTROY, while the object surely exists. For the plug-in host's window
    // the view stays in its parent and keeps its creation reference.
    const bool releasedByHost = layer.pluginHost == this;
    WindowProc(WM_DESTROY, 0, 0);
    if (!releasedByHost && HsViewIsLive(view)) {
        // A view made by MakeCWndView for this object carries a creation reference that has to be
        // returned; one bound through Attach belongs to someone else and is just taken out of its
        // parent.
        const bool created = view->m_isCWndView && view->m_wnd == self;
        if (created)
            view->m_wnd = nullptr;
        // Drops the parent's reference, and the release below drops the creation one. The view is
        // freed then, unless a queued message or a host still holds it.
        view->RemoveFromParent();
        if (created)
            HsReleaseView(view);
    }
    return TRUE;
}

// ---- dispatch ---------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A zero result counts as unhandled. A map that deals with WM_CLOSE but returns 0 therefore
    // still reaches DefWindowProc, which destroys the window.
    if (OnWndMsg(message, wParam, lParam, &result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT ignored = 0;
    if (result == nullptr)
        result = &ignored;

    if (message == WM_NOTIFY && lParam != 0) {
        // The control that sent the notification gets it first. Its own OnWndMsg then finds the
        // sender equal to m_hWnd and goes on to its map, which is what ends the forwarding.
        HWND from = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
        if (from != nullptr && from != m_hWnd && OnNotify(wParam, lParam, result)) {
            *result = 1;
            return TRUE;
        }
    } else if (message == WM_COMMAND) {
        // The control sees its own command first.
        CWnd* control = lParam != 0 ? GetControlReference(reinterpret_cast<HWND>(lParam)) : nullptr;
        // The control receives the same lParam and looks itself up again, so without the test
        // against this the call would recurse without end.
        if (control != nullptr && control != this && control->WindowProc(message, wParam, lParam) != 0) {
            *result = 1;
            return TRUE;
        }
        // TRUE here means the command is disabled: it is swallowed before the message map can run
        // it.
        if (OnCommand(wParam, lParam)) {
            *result = 1;
            return TRUE;
        }
    }

    *result = MessageMap(message, wParam, lParam);
    return *result != 0;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT*)
{
    CWnd* control = GetControlReference(reinterpret_cast<const NMHDR*>(lParam)->hwndFrom);
    return control != nullptr && control->WindowProc(WM_NOTIFY, wParam, lParam) != 0;
}

// Asks the window's own map, through WM_UPDATE_CMDUI, whether the command is disabled. The id is
// the low 16 bits of wParam, so 0x00010065 asks about 0x65. enabled starts at 1 and must have
// become 0 for the command to be stopped.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    const UINT command = wParam & 0xFFFF;
    BYTE enabled = 1;
    BYTE available = 0;
    int16_t check = 0;
    char text[255] = {};
    MacCmdUI state(command, enabled, available, check, text);
    LRESULT ignored = 0;
    OnWndMsg(WM_UPDATE_CMDUI, command, reinterpret_cast<LPARAM>(&state), &ignored);
    // A class that does not describe the command never blocks it.
    return state.GetHandled() && state.GetFnDefined() && enabled == 0;
}

// Has two uses: with handlerInfo it updates the state of a command, without it the command is run.
// extra, when given, points to the LRESULT to fill.
BOOL CWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    auto* result = static_cast<LRESULT*>(extra);
    if (handlerInfo != nullptr) {
        auto* state = static_cast<CCmdUI*>(handlerInfo);
        if (OnWndMsg(WM_UPDATE_CMDUI, id, reinterpret_cast<LPARAM>(state), result))
            return TRUE;
        // The map returned 0, yet the state may still have been described; that counts as handled,
        // with the command enabled.
        const bool defined = state->GetFnDefined() != 0;
        if (defined)
            state->Enable(TRUE);
        if (result != nullptr)
            *result = defined ? 1 : 0;
        return defined ? TRUE : FALSE;
    }
    // The id is dispatched as the message and the code as its wParam.
    if (OnWndMsg(id, static_cast<UINT>(code), 0, result))
        return TRUE;
    if (result != nullptr)
        *result = 0;
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        // The object may be deleted by a WM_DESTROY handler during this call, so nothing but a
        // constant is returned afterwards.
        DestroyWindow();
        return 0;
    case WM_CONTEXTMENU:
        // Climbs the parent chain through WindowProc until a window handles the request or no
        // parent is left.
        return m_pParentWnd != nullptr ? m_pParentWnd->WindowProc(message, wParam, lParam) : 0;
    default:
        return 0;
    }
}

// Zero means not handled, so a class overrides this to route messages to its handlers. The base
// map calls none of the default handlers below.
int CWnd::MessageMap(UINT, WPARAM, LPARAM) { return 0; }
int CWnd::BaseMessageMap(UINT, WPARAM, LPARAM) { return 0; }
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// ---- delivery ---------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The address is looked up in the window list before a member is read, so a send to a deleted
    // window returns 0.
    if (!CWndListVerify(this))
        return 0;
    if (IsMainThread())
        return WindowProc(message, wParam, lParam);
    std::shared_ptr<HsWinMessage> record = MakeWinMessage(this, message, wParam, lParam);
    if (record == nullptr)
        return 0;
    return HsMainQueueSend(std::move(record));
}

// Skips both the list check and the move to the main thread, so the caller must know that the
// object exists and that this thread may run its handlers.
LRESULT CWnd::SendMessageDirect(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a release function, data that lParam points to is not freed if the message is
    // dropped. PostOwnedMessage is the one to use for such data.
    return PostOwnedMessage(this, message, wParam, lParam, nullptr);
}

// Takes over the payload whatever the result: a delivered message leaves it to the handler, while
// a dropped or refused one gives it to release. The caller must not free it after this call, even
// on FALSE.
BOOL PostOwnedMessage(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam, HsPostRelease release)
{
    std::shared_ptr<HsWinMessage> record = MakeWinMessage(window, message, wParam, lParam);
    if (record != nullptr)
        record->release = release;
    if (HsMainQueuePost(std::move(record)))
        return TRUE;
    if (release != nullptr)
        release(wParam, lParam);
    return FALSE;
}

void HsDeliverWinMessage(HsWinMessage& message)
{
    HWND view = message.view;
    // Taken out of the record so that the reference is given back once, below.
    message.view = nullptr;
    CWnd* target = message.target;
    bool deliver = target != nullptr;
    if (deliver) {
        // The standalone program's main window is exempt from the view check, but not from
        // having been deleted meanwhile.
        HsLayerState& layer = HsLayer();
        const bool checkView = layer.pluginMode || target != HsMainWnd();
        // The list check alone could be fooled by a new window allocated at a deleted one's
        // address. The view carried by the message must also still be registered to the target,
        // which a newcomer with its own view fails.
        deliver = CWndListVerify(target) &&
                  (!checkView || (view != nullptr && GetControlReference(view) == target));
        // A window closed while a message to it was on its way: routine, not a fault.
        if (!deliver)
            HsTrace("message %u dropped: its window is gone", message.message);
    }
    // Held only so that the view's address could not be reused before this check.
    HsReleaseView(view);
    // Either the window procedure receives the payload or release disposes of it, not both, so it
    // is not freed twice.
    if (deliver)
        message.result = target->WindowProc(message.message, message.wParam, message.lParam);
    else if (message.release != nullptr)
        message.release(message.wParam, message.lParam);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    // The leading colons pick the free function; a plain name would find this member and hide it.
    return ::MessageBox(this, text, caption, type);
}

// ---- default handlers -------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return 0; }
void CWnd::OnDestroy() {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnMove(int, int) {}
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnKillFocus(CWnd*) {}
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {}
void CWnd::OnActivateApp(BOOL, DWORD) {}
void CWnd::OnMDIActivate(BOOL, CWnd*, CWnd*) {}
void CWnd::OnShowWindow(BOOL, UINT) {}
void CWnd::OnCaptureChanged(CWnd*) {}
void CWnd::OnGetMinMaxInfo(tagMINMAXINFO*) {}
void CWnd::OnMenuSelect(UINT, UINT, HMENU) {}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {}
void CWnd::OnDrawItem(int, tagDRAWITEMSTRUCT*) {}
void CWnd::OnDropFiles(HANDLE) {}
void CWnd::OnChar(UINT, UINT, UINT) {}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {}
void CWnd::OnParentNotify(UINT, LPARAM) {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnRButtonUp(UINT, CPoint) {}
void CWnd::OnRButtonDblClk(UINT, CPoint) {}
void CWnd::OnMButtonDown(UINT, CPoint) {}
void CWnd::OnMButtonUp(UINT, CPoint) {}
void CWnd::OnMButtonDblClk(UINT, CPoint) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
void CWnd::OnHelpIndex() {}
void CWnd::CalcWindowRect(RECT*, UINT) {}
void CWnd::DoDataExchange(CDataExchange*) {}
// FALSE reports the wheel turn as not handled.
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }
int CWnd::OnCharToItem(UINT, CListBox*, UINT) { return 0; }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return nullptr; }
BOOL CWnd::OnEraseBkgnd(CDC*) { return FALSE; }
HCURSOR CWnd::OnQueryDragIcon() { return nullptr; }
BOOL CWnd::TrackMouseEvent(tagTRACKMOUSEEVENT*) { return TRUE; }
// An override that keeps the window open must not call this, and its map entry must return
// nonzero, or DefWindowProc destroys the window after all.
void CWnd::OnClose() { DestroyWindow(); }
void CWnd::OnSysCommand(UINT, LPARAM) {}
void CWnd::OnHelp() {}
void CWnd::OnHelpFinder() {}
void CWnd::OnContextHelp() {}
