// CMenu over the layer's menu model: building and editing items, the update pass (251) before a
// menu opens, routing a chosen command (202) up the window chain, and accelerator matching.
#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "core/private/AppState.h"
#include "core/private/Log.h"
#include "core/private/Menu.h"
#include "core/private/View.h"
#include "hostshim/App.h"
#include "hostshim/Menu.h"
#include "hostshim/Utf8.h"

namespace {

// Every menu made; never freed (see HMENU__).
std::vector<std::unique_ptr<HMENU__>>& g_menus()
{
    // The vector is allocated and never destroyed, so a CMenu destroyed during program exit can
    // still walk it.
    static auto* menus = new std::vector<std::unique_ptr<HMENU__>>;
    return *menus;
}
// The pop-up menus being tracked (trackPopupMenu).
int g_trackedPopups = 0;
// displayDlg.
int g_displayDlg = 0;
// The application's main menu; null until a launch installs one.
HMENU g_mainMenu = nullptr;
// What GetSubMenu hands out (tempMenu); made on first use, never freed.
CMenu* g_tempMenu = nullptr;

// Only a UTF-8 title makes an item (file names are UTF-8): menu titles may hold single-byte
// text from data, which is not converted.
bool BuildItem(UINT flags, UINT_PTR id, const char* text, HsMenuItem* item)
{
    // A separator returns before the text is looked at, so its id and text are ignored.
    if (flags & MF_SEPARATOR) {
        item->separator = true;
        return true;
    }
    if (text == nullptr)
        text = "";
    if (!HsIsUtf8(text))
        return false;
    item->title = text;
    item->enabled = (flags & (MF_GRAYED | MF_DISABLED)) == 0;
    item->checked = (flags & MF_CHECKED) != 0;
    item->columnBreak = (flags & (MF_MENUBARBREAK | MF_MENUBREAK)) != 0;
    if (item->checked)
        item->mark = HsMenuItem::Mark::kCheck;
    if (flags & MF_POPUP) {
        // With MF_POPUP the id carries a menu handle, not a command number. A handle that is not
        // live leaves an item with neither submenu nor command.
        auto* submenu = reinterpret_cast<HMENU>(id);
        item->submenu = HsMenuIsLive(submenu) ? submenu : nullptr;
    } else {
        item->tag = static_cast<int64_t>(id);
        item->command = true;
    }
    return true;
}

// The window object of the first layer view at or above the key window's first responder;
// reachedTop is set when the search ended at the content view or found no responder.
CWnd* FirstResponderWindow(bool* reachedTop)
{
    *reachedTop = true;
    HsTopWindow* key = HsLayer().keyWindow;
    if (!IsValidWindowPtr(key) || key->m_firstResponder == nullptr)
        return nullptr;
    for (HWND view = key->m_firstResponder; HsViewIsLive(view); view = view->m_parent) {
        if (view == key->m_contentView)
            return nullptr;
        // The first such view settles the search even if its m_wnd is null. In that case
        // reachedTop is false, and callers do not fall back to the main window.
        if (view->m_isCWndView) {
            *reachedTop = false;
            return view->m_wnd;
        }
    }
    return nullptr;
}

// Asks the window and then its parents whether the command is enabled, ticked or retitled.
void AskChain(CWnd* wnd, HsMenuItem& item)
{
    BYTE enable = 0;
    BYTE available = 0;
    int16_t check = 0;
    char text[256] = {};
    // The handler's answers come back through these locals. The two assignments below must follow
    // this line, so that they hold whatever the constructor does to the values.
    MacCmdUI state(static_cast<UINT>(item.tag), enable, available, check, text);
    enable = 0;
    // Left at -1 by a handler that sets no mark.
    check = -1;
    while (wnd != nullptr) {
        LRESULT result = 0;
        // The first window that handles the query decides, and the climb ends there. A handler
        // that leaves enable at 0 disables the item.
        if (wnd->OnCmdMsg(static_cast<UINT>(item.tag), 0, &result, &state)) {
            item.enabled = enable != 0;
            item.checked = check > 0;
            // A check of 1 ticks the item, 0 unticks it but still gives it a tick as its kind of
            // mark, and -1 unticks it and leaves the mark alone.
            if (check >= 0 && item.mark == HsMenuItem::Mark::kNone)
                item.mark = HsMenuItem::Mark::kCheck;
            if (text[0] != '\0')
                item.title = text;
            return;
        }
        CWnd* parent = wnd->GetParent();
        // A window that is its own parent would keep the loop going for ever.
        if (parent == wnd) {
            item.enabled = false;
            return;
        }
        wnd = parent;
    }
    // Nobody answered: a command is greyed, while an item that is no command keeps its state.
    if (item.command)
        item.enabled = false;
}

// The application menu's About and Preferences take the state their command is given where it
// goes: About from the application object, Preferences from the main window. Neither runs
// while a modal dialog does.
void UpdateApplicationItem(HsMenuItem& item)
{
    if (g_displayDlg > 0) {
        item.enabled = false;
        return;
    }
    if (item.action == HsMenuItem::Action::kPreferences) {
        if (CWnd* main = HsMainWnd()) {
            // The question is asked on a copy, so a title or tick set by the handler does not
            // reach the real item; only the enabled state is taken over. Without a main window the
            // item stays as it was.
            HsMenuItem asked = item;
            asked.tag = kPreferencesCommand;
            AskChain(main, asked);
            item.enabled = asked.enabled;
        }
        return;
    }
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    BYTE enable = 0;
    BYTE available = 0;
    int16_t check = 0;
    char text[256] = {};
    MacCmdUI state(kAboutCommand, enable, available, check, text);
    app->MessageMap(WM_UPDATE_CMDUI, kAboutCommand, reinterpret_cast<LPARAM>(&state));
    // With no handler found, the item keeps the state it had instead of being greyed by the
    // initial 0.
    if (!state.GetFnDefined())
        return;
    item.enabled = enable != 0;
    if (text[0] != '\0')
        item.title = text;
}

}  // namespace

// ---- the model --------------------------------------------------------------------------

HMENU HsNewMenu(const char* title)
{
    auto menu = std::make_unique<HMENU__>();
    menu->title = title != nullptr ? title : "";
    g_menus().push_back(std::move(menu));
    return g_menus().back().get();
}

bool HsMenuIsLive(HMENU menu)
{
    // The handle is only compared with the list, never dereferenced, so any value may be tested.
    // The search is linear in the number of menus made.
    if (menu == nullptr)
        return false;
    const auto& menus = g_menus();
    return std::any_of(menus.begin(), menus.end(), [&](const auto& m) { return m.get() == menu; });
}

void HsAssignOwner(HMENU menu, HsMenuOwner* owner)
{
    if (!HsMenuIsLive(menu))
        return;
    // Submenus are visited first and recursively, so a menu must never contain itself, directly or
    // through a submenu.
    for (HsMenuItem& item : menu->items)
        if (item.submenu != nullptr)
            HsAssignOwner(item.submenu, owner);
    menu->owner = owner;
}

HMENU HsMainMenu() { return g_mainMenu; }
void HsSetMainMenu(HMENU menu) { g_mainMenu = menu; }

int& HsTrackedPopups() { return g_trackedPopups; }
int HsModalDialogCount() { return g_displayDlg; }
void HsModalDialogBegin() { ++g_displayDlg; }
void HsModalDialogEnd()
{
    // An end without a matching begin leaves the count at 0; a negative count would offset the
    // next dialog's begin.
    if (g_displayDlg > 0)
        --g_displayDlg;
}

// ---- the update pass --------------------------------------------------------------------

CWnd* HsMenuTargetWindow(HMENU menu)
{
    // A window named by the menu's owner wins over the key window's responder. The menu is read
    // without a liveness test, so pass null or a live one.
    if (menu != nullptr && menu->owner != nullptr && menu->owner->wnd != nullptr)
        return menu->owner->wnd;
    bool reachedTop = false;
    CWnd* wnd = FirstResponderWindow(&reachedTop);
    // In plugin mode there is no fallback to the main window, and the result may be null.
    if (wnd == nullptr && reachedTop && !HsLayer().pluginMode)
        wnd = HsMainWnd();
    return wnd;
}

// Picks the window to ask and lets AskChain fill in the item. False means a dead menu, an index
// out of range, or plugin mode with no window to ask; the item is then untouched.
bool HsUpdateMenuItem(HMENU menu, size_t index)
{
    if (!HsMenuIsLive(menu) || index >= menu->items.size())
        return false;
    HsMenuItem& item = menu->items[index];
    using Action = HsMenuItem::Action;
    if (item.action == Action::kAbout || item.action == Action::kPreferences) {
        UpdateApplicationItem(item);
        return true;
    }
    const bool tracking = menu->owner != nullptr && menu->owner->wnd != nullptr;
    CWnd* wnd = nullptr;
    if (tracking) {
        wnd = menu->owner->wnd;
    } else if (HsLayer().pluginMode) {
        // In plugin mode items are updated only during a modal dialog or a tracked pop-up, unless
        // the menu's owner names a window.
        if (g_displayDlg == 0 && g_trackedPopups == 0)
            return false;
        bool reachedTop = false;
        wnd = FirstResponderWindow(&reachedTop);
        if (wnd == nullptr)
            return false;
    } else {
        // While a modal dialog runs only its own pop-ups and title-less menus stay usable.
        if (g_displayDlg > 0 && item.tag != 0) {
            // An empty title enables the item outright and any title but "popup:" disables it. The
            // exact text with its colon, as CMenu::CreatePopupMenu sets it, goes on to the window
            // search below.
            if (menu->title.empty()) {
                item.enabled = true;
                return true;
            }
            if (menu->title != "popup:") {
                item.enabled = false;
                return true;
            }
        } else if (g_displayDlg == 0 && item.tag == 1) {
            // With no dialog running, an item with tag 1 is enabled without asking any window.
            item.enabled = true;
            return true;
        }
        bool reachedTop = false;
        wnd = FirstResponderWindow(&reachedTop);
        if (wnd == nullptr && reachedTop)
            wnd = HsMainWnd();
        if (wnd == nullptr) {
            if (item.tag != 0)
                item.enabled = false;
            return true;
        }
    }
    // Tag 0 gives no command to ask about, so the item keeps its state.
    if (item.tag == 0)
        return true;
    AskChain(wnd, item);
    return true;
}

void HsUpdateMenu(HMENU menu)
{
    if (!HsMenuIsLive(menu))
        return;
    for (size_t i = 0; i < menu->items.size(); ++i)
        HsUpdateMenuItem(menu, i);
}

// ---- routing ----------------------------------------------------------------------------

bool HsRouteMenuCommand(CWnd* start, UINT command)
{
    if (start == nullptr) {
        // No view takes the choice: the application's main window does.
        CWnd* main = HsMainWnd();
        if (main == nullptr) {
            OutputDebugString("winCmd called but MainWindow not assigned - cancelling command");
            return false;
        }
        LRESULT result = 0;
        // The message map gets the command first, and WindowProc is called only if that did not
        // handle it. The result is true either way, as the main window has been given the command.
        if (!main->OnCmdMsg(WM_COMMAND, static_cast<int>(command), &result, nullptr)) {
            OutputDebugString("Warning!! winCmd called but CWndAppDelegate winCmd failure. May "
                              "need to call dstWnd->WindowProc directly!!");
            main->WindowProc(WM_COMMAND, command, 0);
        }
        return true;
    }
    BYTE enable = 0;
    BYTE available = 0;
    int16_t check = 0;
    char text[256] = {};
    MacCmdUI state(command, enable, available, check, text);
    for (CWnd* wnd = start; wnd != nullptr; wnd = wnd->m_pParentWnd) {
        LRESULT result = 0;
        // Code 0 only asks, as in the update pass: it shows through state whether this window has
        // a handler. The command itself is sent below, to the first window that has one, and the
        // climb stops there.
        wnd->OnCmdMsg(command, 0, &result, &state);
        if (!state.GetFnDefined())
            continue;
        if (!wnd->OnCmdMsg(WM_COMMAND, static_cast<int>(command), &result, nullptr))
            wnd->WindowProc(WM_COMMAND, command, 0);
        return true;
    }
    return false;
}

// ---- accelerators -----------------------------------------------------------------------

int HsMatchAccelerator(const tagACCEL* table, int key, bool command, bool option, bool shift)
{
    if (table == nullptr)
        return -1;
    // The table must end with an entry whose command is -1; nothing else bounds the loop.
    for (int i = 0; table[i].command != -1; ++i) {
        const tagACCEL& entry = table[i];
        // Modifiers have to match exactly, so an entry with Command alone is not met while Shift
        // is also held. The result is the index of the entry, not its command.
        if (entry.key == key && (entry.commandKey != 0) == command &&
            (entry.shiftKey != 0) == shift && (entry.optionKey != 0) == option)
            return i;
    }
    return -1;
}

int TranslateAccelerator(HWND view, HACCEL table, MSG* record)
{
    if (view == nullptr || table == nullptr || record == nullptr)
        return 0;
    CWnd* wnd = GetControlReference(view);
    if (wnd == nullptr)
        return 0;
    // Only the low byte is raised to upper case; bits 8 to 15 are kept. A wParam of 0x61 gives
    // 0x41, and an lParam of 0x200000 gives code 0x20, so the table is searched for 0x2041.
    const int key = (std::toupper(static_cast<int>(record->wParam & 0xFF)) |
                     (static_cast<int>(record->wParam) & 0xFF00)) & 0xFFFF;
    const int code = static_cast<int>((record->lParam >> 16) & 0xFF);
    bool command = false, option = false, shift = false;
    HsCurrentModifiers(&command, &option, &shift);
    const auto* entries = reinterpret_cast<const tagACCEL*>(table);
    const int match = HsMatchAccelerator(entries, key | (code << 8), command, option, shift);
    if (match < 0)
        return 0;
    HsTrace("TranslateAccelerator: command %d to window %p", entries[match].command,
            static_cast<void*>(wnd));
    // Sent straight to the window, and 1 is returned whatever WindowProc makes of it: the key
    // counts as used once an entry matches.
    wnd->WindowProc(WM_COMMAND, static_cast<WPARAM>(entries[match].command), 0);
    return 1;
}

HACCEL LoadAccelerators(HMODULE, const char*) { return nullptr; }

// ---- CMenu ------------------------------------------------------------------------------

CMenu* CWnd::GetMenu()
{
    // Refuses only an object that has m_hWnd but no m_pWindow; one with neither still gets a menu
    // object.
    if (m_hWnd != nullptr && m_pWindow == nullptr)
        return nullptr;
    if (m_pMenu == nullptr)
        m_pMenu = new CMenu;
    // A main menu installed after the first call is taken up by the next one.
    if (m_pMenu->m_hMenu == nullptr && g_mainMenu != nullptr)
        m_pMenu->Attach(g_mainMenu);
    return m_pMenu;
}

CMenu::CMenu() : m_hMenu(nullptr), m_pDelegate(new HsMenuOwner) { m_pDelegate->menu = this; }

CMenu::~CMenu()
{
    m_hMenu = nullptr;
    // Menus outlive their wrappers; they only stop naming this one.
    for (const auto& menu : g_menus())
        if (menu->owner == m_pDelegate)
            menu->owner = nullptr;
    // Deleted after the loop, because a menu still naming this owner would be read through a dead
    // pointer by HsMenuTargetWindow and HsUpdateMenuItem.
    delete m_pDelegate;
}

BOOL CMenu::LoadMenu(const char* name)
{
    // The name is expected to be a number in text; atoi turns anything else into 0.
    return name != nullptr ? LoadMenu(static_cast<UINT>(std::atoi(name))) : FALSE;
}

BOOL CMenu::CreatePopupMenu()
{
    // The earlier menu is merely let go of here and stays in the list of live menus.
    m_hMenu = nullptr;
    if (m_pDelegate == nullptr)
        return FALSE;
    m_hMenu = HsNewMenu("popup:");
    m_hMenu->owner = m_pDelegate;
    return TRUE;
}

BOOL CMenu::Attach(HMENU menu)
{
    m_hMenu = menu;
    // Takes over the menu and its submenus from whichever owner they had. A null or dead handle is
    // stored as well, but assigns no owner.
    HsAssignOwner(menu, m_pDelegate);
    return TRUE;
}

HMENU CMenu::Detach()
{
    // The menu goes on naming this object as its owner until another Attach or the destructor
    // changes that.
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::DestroyMenu()
{
    if (m_hMenu == nullptr)
        return FALSE;
    // Only this object's hold is dropped. The handle stays live, so items that use it as their
    // submenu keep working.
    m_hMenu = nullptr;
    return TRUE;
}

void KLMenuItem(HMENU menu, UINT flags, UINT_PTR id, const char* text)
{
    HsMenuItem item;
    if (HsMenuIsLive(menu) && BuildItem(flags, id, text, &item))
        menu->items.push_back(std::move(item));
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text)
{
    if (!HsMenuIsLive(m_hMenu))
        return FALSE;
    // A title that is not UTF-8 is dropped silently inside KLMenuItem and TRUE is still returned,
    // whereas InsertMenu reports FALSE for it.
    KLMenuItem(m_hMenu, flags, id, text);
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, const char* text)
{
    HsMenuItem item;
    if (!HsMenuIsLive(m_hMenu) || !BuildItem(flags, id, text, &item))
        return FALSE;
    auto& items = m_hMenu->items;
    // A position past the end appends: 5 in a menu of three items becomes 3, and so does the
    // largest UINT.
    const size_t at = std::min<size_t>(position, items.size());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, const CBitmap*)
{
    return InsertMenu(position, flags, id, "bitmap");
}

BOOL CMenu::RemoveMenu(UINT position, UINT)
{
    if (!HsMenuIsLive(m_hMenu))
        return FALSE;
    auto& items = m_hMenu->items;
    if (position < items.size())
        items.erase(items.begin() + position);
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT idOrPosition, UINT flags)
{
    if (!HsMenuIsLive(m_hMenu))
        return FALSE;
    auto& items = m_hMenu->items;
    if (flags & MF_BYPOSITION) {
        // By position, an index past the end removes nothing and still returns TRUE; by id, a miss
        // returns FALSE.
        if (idOrPosition < items.size())
            items.erase(items.begin() + idOrPosition);
        return TRUE;
    }
    auto it = std::find_if(items.begin(), items.end(), [&](const HsMenuItem& item) {
        // Separators and submenu items are skipped because their tag is not set from a command id.
        // Only this menu's own items are searched, not those of its submenus, and the first match
        // goes.
        return !item.separator && item.submenu == nullptr && item.tag == idOrPosition;
    });
    if (it == items.end())
        return FALSE;
    items.erase(it);
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int position) const
{
    if (!HsMenuIsLive(m_hMenu) || position < 0 ||
        static_cast<size_t>(position) >= m_hMenu->items.size())
        return nullptr;
    HMENU submenu = m_hMenu->items[static_cast<size_t>(position)].submenu;
    if (submenu == nullptr)
        return nullptr;
    if (g_tempMenu == nullptr)
        g_tempMenu = new CMenu;
    // One wrapper serves every call, so a pointer from an earlier call now shows this submenu;
    // finish with one before asking for the next. The handle is set directly, not through Attach,
    // which would make the wrapper the submenu's owner.
    g_tempMenu->m_hMenu = submenu;
    return g_tempMenu;
}

int CMenu::GetMenuItemCount() const
{
    return HsMenuIsLive(m_hMenu) ? static_cast<int>(m_hMenu->items.size()) : 0;
}

HMENU CreateMenu() { return HsNewMenu("Popup Menu"); }
HMENU CreatePopupMenu() { return HsNewMenu("popup"); }

HMENU LoadMenu(HMODULE, const char*) { return nullptr; }
