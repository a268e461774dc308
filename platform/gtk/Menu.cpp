// The GTK side of menus: "MENU_<n>.ui" files read into the menu model, menu widgets that run the
// update pass as they open, pop-up tracking in a nested loop, and the modifiers accelerators read.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/private/AppState.h"
#include "core/private/Log.h"
#include "core/private/Menu.h"
#include "core/private/Resources.h"
#include "core/private/View.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/NativeMenu.h"
#include "gtk/private/NativeView.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/SafeCall.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"

namespace {

constexpr const char* kMenuKey = "hostshim-menu";
constexpr const char* kIndexKey = "hostshim-menu-index";
// A pop-up laid out in columns keeps each item's cell, (column << 16 | row) + 1.
constexpr const char* kCellKey = "hostshim-menu-cell";
// The file of the main menu in the resource folder (the main nib's menu where we come from).
constexpr const char* kMainMenuFile = "MainMenu.ui";
// Builder ids of the application menu's items that run the delegate's actions.
constexpr const char* kAboutId = "about:";
constexpr const char* kPreferencesId = "preferences:";
constexpr const char* kQuitId = "quit:";

// Whether the main menu is hidden (plug-in mode while a modal dialog runs).
bool g_mainMenuHidden = false;
// The command chosen in the pop-up being tracked; -1 while none.
int64_t g_popupChoice = -1;

bool IsIdNumber(const char* text)
{
    if (text == nullptr || *text == '\0')
        return false;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// ---- reading a menu file ----------------------------------------------------------------

HMENU MenuFromShell(GtkMenuShell* shell, const char* title)
{
    HMENU menu = HsNewMenu(title);
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* node = children; node != nullptr; node = node->next) {
        if (!GTK_IS_MENU_ITEM(node->data))
            continue;
        GtkMenuItem* widget = GTK_MENU_ITEM(node->data);
        HsMenuItem item;
        if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
            item.separator = true;
            menu->items.push_back(item);
            continue;
        }
        const char* text = gtk_menu_item_get_label(widget);
        const std::string label = text != nullptr ? text : "";
        const size_t tab = label.find('\t');
        item.title = label.substr(0, tab);
        if (tab != std::string::npos)
            item.shortcut = label.substr(tab + 1);
        item.enabled = gtk_widget_get_sensitive(GTK_WIDGET(widget));
        if (GTK_IS_CHECK_MENU_ITEM(widget)) {
            auto* check = GTK_CHECK_MENU_ITEM(widget);
            item.checked = gtk_check_menu_item_get_active(check);
            item.mark = GTK_IS_RADIO_MENU_ITEM(widget) || gtk_check_menu_item_get_draw_as_radio(check)
                            ? HsMenuItem::Mark::kRadio
                            : HsMenuItem::Mark::kCheck;
        }
        if (GtkWidget* submenu = gtk_menu_item_get_submenu(widget)) {
            item.submenu = MenuFromShell(GTK_MENU_SHELL(submenu), item.title.c_str());
        } else {
            const char* name = gtk_buildable_get_name(GTK_BUILDABLE(widget));
            item.tag = IsIdNumber(name) ? std::atoll(name) : 0;
            item.command = true;
            if (name != nullptr && std::strcmp(name, kAboutId) == 0)
                item.action = HsMenuItem::Action::kAbout;
            else if (name != nullptr && std::strcmp(name, kPreferencesId) == 0)
                item.action = HsMenuItem::Action::kPreferences;
            else if (name != nullptr && std::strcmp(name, kQuitId) == 0)
                item.action = HsMenuItem::Action::kQuit;
        }
        menu->items.push_back(std::move(item));
    }
    g_list_free(children);
    return menu;
}

// The file's menu: its first menu bar or menu that is nobody's submenu.
GtkMenuShell* RootShell(GtkBuilder* builder)
{
    GSList* objects = gtk_builder_get_objects(builder);
    GtkMenuShell* root = nullptr;
    for (GSList* node = objects; node != nullptr && root == nullptr; node = node->next) {
        if (!GTK_IS_MENU_SHELL(node->data))
            continue;
        GtkWidget* widget = GTK_WIDGET(node->data);
        if (GTK_IS_MENU(widget) && gtk_menu_get_attach_widget(GTK_MENU(widget)) != nullptr)
            continue;
        if (gtk_widget_get_parent(widget) != nullptr && !GTK_IS_MENU(widget))
            continue;
        root = GTK_MENU_SHELL(widget);
    }
    g_slist_free(objects);
    return root;
}

// ---- menu widgets: show, activate -------------------------------------------------------

void OnMenuShow(GtkWidget* widget, gpointer)
{
    HsSafeCall("CWndMenuDelegate::menu:updateItem:atIndex:shouldCancel:()", [&] {
        auto* menu = static_cast<HMENU>(g_object_get_data(G_OBJECT(widget), kMenuKey));
        HsUpdateMenu(menu);
        HsSyncMenuWidget(widget);
    });
}

void OnItemActivate(GtkMenuItem* widget, gpointer)
{
    HsSafeCall("CWndView::winCmd()", [&] {
        GtkWidget* shell = gtk_widget_get_parent(GTK_WIDGET(widget));
        auto* menu = static_cast<HMENU>(g_object_get_data(G_OBJECT(shell), kMenuKey));
        const auto index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(widget), kIndexKey));
        if (!HsMenuIsLive(menu) || index >= menu->items.size())
            return;
        const HsMenuItem& item = menu->items[index];
        if (!item.command)
            return;
        if (item.action == HsMenuItem::Action::kAbout) {
            HsAppAbout();
            return;
        }
        if (item.action == HsMenuItem::Action::kPreferences) {
            HsAppPreferences();
            return;
        }
        if (item.action == HsMenuItem::Action::kQuit) {
            // The same request as closing the main window, once the menu has closed.
            PostQuitMessage(0);
            return;
        }
        if (HsTrackedPopups() > 0) {
            // Routed once the pop-up has closed, after 252.
            g_popupChoice = item.tag;
            return;
        }
        // A command no view in the chain takes goes on to the application delegate.
        CWnd* target = HsMenuTargetWindow(menu);
        if (target == nullptr || !HsRouteMenuCommand(target, static_cast<UINT>(item.tag)))
            HsAppMenuCommand(static_cast<UINT>(item.tag));
    });
}

GtkWidget* BuildShell(HMENU menu, bool bar);

// The key of a shortcut text such as "Ctrl+Z", "Alt+Ctrl+S", "F2" or "Delete": false when the
// text names no key. Cmd and Command read as Ctrl, Option as Alt.
bool ParseShortcut(const std::string& text, guint* key, GdkModifierType* modifiers)
{
    *key = 0;
    if (text.empty())
        return false;
    guint mask = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t plus = text.find('+', start + 1);
        const size_t length = plus == std::string::npos ? std::string::npos : plus - start;
        const std::string part = text.substr(start, length);
        start = plus == std::string::npos ? text.size() + 1 : plus + 1;
        if (part == "Ctrl" || part == "Control" || part == "Cmd" || part == "Command") {
            mask |= GDK_CONTROL_MASK;
        } else if (part == "Alt" || part == "Option") {
            mask |= GDK_MOD1_MASK;
        } else if (part == "Shift") {
            mask |= GDK_SHIFT_MASK;
        } else if (plus == std::string::npos) {
            // The last part is the key: a letter, digit or sign, else a key's name.
            *key = part.size() == 1
                       ? gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<guint32>(part[0])))
                       : gdk_keyval_from_name(part.c_str());
        } else {
            return false;
        }
    }
    *modifiers = static_cast<GdkModifierType>(mask);
    return *key != 0 && *key != GDK_KEY_VoidSymbol;
}

// Shows an item's title, and its shortcut beside it.
void ShowItemTitle(GtkWidget* widget, const HsMenuItem& item)
{
    gtk_menu_item_set_label(GTK_MENU_ITEM(widget), item.title.c_str());
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
    guint key = 0;
    GdkModifierType modifiers{};
    if (label != nullptr && GTK_IS_ACCEL_LABEL(label) &&
        ParseShortcut(item.shortcut, &key, &modifiers))
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
}

// The keys of the application menu's fixed items, for the main window.
GtkAccelGroup* MainMenuKeys()
{
    static GtkAccelGroup* keys = gtk_accel_group_new();
    return keys;
}

// The widget of one item. Commands are plain items: GTK turns a check item over by itself
// when it is chosen, so only an item that shows a mark is one.
GtkWidget* MakeItemWidget(const HsMenuItem& item, size_t index)
{
    GtkWidget* widget;
    if (item.separator) {
        widget = gtk_separator_menu_item_new();
    } else if (item.submenu != nullptr) {
        widget = gtk_menu_item_new_with_label(item.title.c_str());
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), BuildShell(item.submenu, false));
    } else {
        if (item.mark == HsMenuItem::Mark::kNone)
            widget = gtk_menu_item_new_with_label("");
        else
            widget = gtk_check_menu_item_new_with_label("");
        ShowItemTitle(widget, item);
        g_signal_connect(widget, "activate", G_CALLBACK(OnItemActivate), nullptr);
        if (item.action == HsMenuItem::Action::kQuit)
            gtk_widget_add_accelerator(widget, "activate", MainMenuKeys(), GDK_KEY_q,
                                       GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);
    }
    g_object_set_data(G_OBJECT(widget), kIndexKey, GSIZE_TO_POINTER(index));
    gtk_widget_show(widget);
    return widget;
}

// Puts an item into its cell of a menu laid out in columns.
void AttachAt(GtkWidget* shell, GtkWidget* widget, guint cell)
{
    const guint column = cell >> 16, row = cell & 0xFFFF;
    g_object_set_data(G_OBJECT(widget), kCellKey, GUINT_TO_POINTER(cell + 1));
    gtk_menu_attach(GTK_MENU(shell), widget, column, column + 1, row, row + 1);
}

GtkWidget* BuildShell(HMENU menu, bool bar)
{
    GtkWidget* shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
    g_object_set_data(G_OBJECT(shell), kMenuKey, menu);
    menu->native = shell;
    if (!bar)
        g_signal_connect(shell, "show", G_CALLBACK(OnMenuShow), nullptr);
    const bool columns = !bar && std::any_of(menu->items.begin(), menu->items.end(),
                                             [](const HsMenuItem& item) { return item.columnBreak; });
    guint column = 0, row = 0;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        GtkWidget* widget = MakeItemWidget(menu->items[i], i);
        if (!columns) {
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
            continue;
        }
        if (i > 0 && menu->items[i].columnBreak) {
            ++column;
            row = 0;
        }
        AttachAt(shell, widget, column << 16 | row);
        ++row;
    }
    HsSyncMenuWidget(shell);
    return shell;
}

void OnPopupDeactivate(GtkMenuShell*, gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

// The pop-up menus being tracked, innermost last, for a terminate signal to close.
std::vector<GtkWidget*> g_trackedShells;

}  // namespace

void HsEndPopupMenus()
{
    for (GtkWidget* shell : std::vector<GtkWidget*>(g_trackedShells))
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(shell));
}

void* HsMakeMenuWidget(HMENU menu, bool bar)
{
    if (!HsMenuIsLive(menu) || !HsNativeActive())
        return nullptr;
    return BuildShell(menu, bar);
}

void HsSyncMenuWidget(void* menuShell)
{
    auto* shell = static_cast<GtkWidget*>(menuShell);
    auto* menu = static_cast<HMENU>(g_object_get_data(G_OBJECT(shell), kMenuKey));
    if (!HsMenuIsLive(menu))
        return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    gint position = 0;
    for (GList* node = children; node != nullptr; node = node->next, ++position) {
        GtkWidget* widget = GTK_WIDGET(node->data);
        const auto index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(widget), kIndexKey));
        if (index >= menu->items.size())
            continue;
        const HsMenuItem& item = menu->items[index];
        if (item.mark != HsMenuItem::Mark::kNone && item.submenu == nullptr && !item.separator &&
            !GTK_IS_CHECK_MENU_ITEM(widget)) {
            // The program set a mark on a plain item: it becomes a check item in its place.
            const guint cell = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(widget), kCellKey));
            gtk_container_remove(GTK_CONTAINER(shell), widget);
            widget = MakeItemWidget(item, index);
            if (cell != 0)
                AttachAt(shell, widget, cell - 1);
            else
                gtk_menu_shell_insert(GTK_MENU_SHELL(shell), widget, position);
        }
        gtk_widget_set_sensitive(widget, item.enabled);
        if (item.separator)
            continue;
        if (GTK_IS_CHECK_MENU_ITEM(widget)) {
            auto* check = GTK_CHECK_MENU_ITEM(widget);
            gtk_check_menu_item_set_draw_as_radio(check, item.mark == HsMenuItem::Mark::kRadio);
            // Setting the state emits "activate"; showing a mark must not choose the item.
            g_signal_handlers_block_by_func(widget, reinterpret_cast<gpointer>(OnItemActivate),
                                            nullptr);
            gtk_check_menu_item_set_active(check, item.checked);
            g_signal_handlers_unblock_by_func(widget, reinterpret_cast<gpointer>(OnItemActivate),
                                              nullptr);
        }
        ShowItemTitle(widget, item);
    }
    g_list_free(children);
}

namespace {

// The menu model of a menu file, with that title; null (logged) when the file is missing,
// unreadable or holds no menu.
HMENU ReadMenuFile(const char* caller, const std::string& file, const char* title)
{
    const std::string path = HsFindResourceFile(file);
    if (path.empty()) {
        HsLog("%s: %s not found in the resource folder", caller, file.c_str());
        return nullptr;
    }
    GtkBuilder* builder = gtk_builder_new();
    GError* error = nullptr;
    if (!gtk_builder_add_from_file(builder, path.c_str(), &error)) {
        HsLog("%s: %s not read (%s)", caller, path.c_str(), error->message);
        g_error_free(error);
        g_object_unref(builder);
        return nullptr;
    }
    HMENU menu = nullptr;
    GtkMenuShell* root = RootShell(builder);
    if (root != nullptr) {
        menu = MenuFromShell(root, title);
        // The file's widgets were only read; the model keeps the menu.
        gtk_widget_destroy(GTK_WIDGET(root));
    }
    g_object_unref(builder);
    return menu;
}

}  // namespace

void HsInstallMainMenu()
{
    if (HsMainMenu() != nullptr || !HsNativeActive())
        return;
    HMENU menu = ReadMenuFile("HsInstallMainMenu", kMainMenuFile, "MainMenu");
    if (menu == nullptr)
        return;
    // menuDelegate: the main menu's owner for the life of the process.
    static auto* delegate = new HsMenuOwner;
    HsAssignOwner(menu, delegate);
    HsSetMainMenu(menu);
    HsAttachMainMenuBar();
}

void HsAttachMainMenuBar()
{
    HMENU menu = HsMainMenu();
    CWnd* main = HsMainWnd();
    if (menu == nullptr || main == nullptr || !IsValidWindowPtr(main->m_pWindow))
        return;
    // Checked before building: a main window set twice keeps its one bar.
    HsNativeWindow* native = HsNativeOf(main->m_pWindow);
    if (native == nullptr || native->menuBar != nullptr)
        return;
    HsNativeWindowMenuBar(main->m_pWindow, HsMakeMenuWidget(menu, true));
    if (native->menuBar != nullptr)
        gtk_window_add_accel_group(GTK_WINDOW(native->window), MainMenuKeys());
}

namespace {

// The rebuild of the main window's bar that waits for its open menu to close; 0 when none.
guint g_barRedraw = 0;

gboolean RedrawMainMenuBarNow(gpointer)
{
    return HsSafeCall("CWnd::DrawMenuBar()", [&]() -> gboolean {
        CWnd* main = HsMainWnd();
        HsNativeWindow* native =
            main != nullptr && IsValidWindowPtr(main->m_pWindow) ? HsNativeOf(main->m_pWindow) : nullptr;
        if (native == nullptr || native->menuBar == nullptr || !HsMenuIsLive(HsMainMenu())) {
            g_barRedraw = 0;
            return G_SOURCE_REMOVE;
        }
        // A pull-down of the bar is open: its items stay until it closes.
        if (gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(native->menuBar)) != nullptr)
            return G_SOURCE_CONTINUE;
        g_barRedraw = 0;
        HsNativeWindowReplaceMenuBar(main->m_pWindow, HsMakeMenuWidget(HsMainMenu(), true));
        return G_SOURCE_REMOVE;
    }, G_SOURCE_REMOVE);
}

}  // namespace

bool HsRedrawMainMenuBar()
{
    CWnd* main = HsMainWnd();
    HsNativeWindow* native =
        main != nullptr && IsValidWindowPtr(main->m_pWindow) ? HsNativeOf(main->m_pWindow) : nullptr;
    if (native == nullptr || native->menuBar == nullptr)
        return false;
    if (g_barRedraw != 0)
        return true;
    if (RedrawMainMenuBarNow(nullptr) == G_SOURCE_CONTINUE)
        g_barRedraw = g_timeout_add(50, RedrawMainMenuBarNow, nullptr);
    return true;
}

BOOL CMenu::LoadMenu(UINT id)
{
    m_hMenu = nullptr;
    if (m_pDelegate == nullptr || !HsNativeActive())
        return FALSE;
    const std::string name = "MENU_" + std::to_string(id);
    m_pDelegate->menuRef = ReadMenuFile("CMenu::LoadMenu", name + ".ui", name.c_str());
    if (m_pDelegate->menuRef == nullptr)
        return FALSE;
    HsAssignOwner(m_pDelegate->menuRef, m_pDelegate);
    m_hMenu = m_pDelegate->menuRef;
    return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT, int x, int y, CWnd* window, const RECT*)
{
    if (window == nullptr || !HsMenuIsLive(m_hMenu) || HsLayer().endingBySignal)
        return FALSE;
    HsLayerState& layer = HsLayer();
    layer.captureView = nullptr;
    HWND view = window->m_hWnd;
    if (HsViewIsLive(view) && view->TopWindow() != nullptr) {
        HsNativeWindowToFront(view->TopWindow(), true);
        HsSetFirstResponder(view->TopWindow(), view);
    }
    HsAssignOwner(m_hMenu, m_pDelegate);
    m_pDelegate->wnd = window;
    ++HsTrackedPopups();
    g_popupChoice = -1;

    GtkWidget* anchor = HsWidgetOf(view);
    auto* shell = static_cast<GtkWidget*>(HsMakeMenuWidget(m_hMenu, false));
    if (shell != nullptr && anchor != nullptr && gtk_widget_get_realized(anchor)) {
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        g_signal_connect(shell, "deactivate", G_CALLBACK(OnPopupDeactivate), loop);
        // x, y are on the screen, where the anchor's window is now (a window manager's frame
        // and the menu bar above the content included).
        GdkWindow* anchorWindow = gtk_widget_get_window(anchor);
        gint originX = 0;
        gint originY = 0;
        gdk_window_get_origin(anchorWindow, &originX, &originY);
        const GdkRectangle at{x - originX, y - originY, 1, 1};
        gtk_menu_popup_at_rect(GTK_MENU(shell), anchorWindow, &at,
                               GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
        // A pop-up the window system refused (no pointer grab) closes at once.
        if (gtk_widget_get_visible(shell)) {
            g_trackedShells.push_back(shell);
            g_main_loop_run(loop);
            std::erase(g_trackedShells, shell);
        }
        g_main_loop_unref(loop);
    }
    if (shell != nullptr)
        gtk_widget_destroy(shell);
    m_hMenu->native = nullptr;

    if (CWndListVerify(window))
        window->WindowProc(WM_UNINITMENUPOPUP, 0, 0);
    const int64_t chosen = g_popupChoice;
    g_popupChoice = -1;
    if (chosen >= 0 && CWndListVerify(window))
        HsRouteMenuCommand(window, static_cast<UINT>(chosen));
    --HsTrackedPopups();
    m_pDelegate->wnd = nullptr;
    return chosen >= 0 ? TRUE : FALSE;
}

void HsCurrentModifiers(bool* command, bool* option, bool* shift)
{
    GdkModifierType state{};
    if (!gtk_get_current_event_state(&state) && HsNativeActive()) {
        GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
        state = static_cast<GdkModifierType>(gdk_keymap_get_modifier_state(keymap));
    }
    *command = (state & GDK_CONTROL_MASK) != 0;
    *option = (state & GDK_MOD1_MASK) != 0;
    *shift = (state & GDK_SHIFT_MASK) != 0;
}

void HideMainMenu() { g_mainMenuHidden = true; }
void ShowMainMenu() { g_mainMenuHidden = !g_mainMenuHidden; }
