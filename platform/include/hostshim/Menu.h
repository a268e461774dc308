// CMenu: menus whose items carry command numbers, loaded from "MENU_<n>" resources, with the
// update pass (251) before a menu opens, pop-up tracking and accelerator tables.
#pragma once

#include <cstdint>

#include "hostshim/Types.h"
#include "hostshim/Wnd.h"

// Item flags, the layer's own values.
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_CHECKED = 0x08;
constexpr UINT MF_POPUP = 0x10;       // the id argument is the submenu (an HMENU)
constexpr UINT MF_SEPARATOR = 0x20;   // text and id ignored
constexpr UINT MF_BYPOSITION = 0x40;
constexpr UINT MF_GRAYED = 0x80;
constexpr UINT MF_DISABLED = 0x800;
// The item starts a new column of a pop-up menu; the bar form is the same here.
constexpr UINT MF_MENUBARBREAK = 0x200;
constexpr UINT MF_MENUBREAK = 0x400;

// One accelerator record; a table ends with a record whose command is -1.
struct tagACCEL {
    int32_t command;
    int32_t key;         // the program's key code << 8 | the key value in upper case
    int32_t commandKey;  // 1 when Command (Control here) must be down
    int32_t optionKey;   // 1 when Option (Alt here) must be down
    int32_t shiftKey;    // 1 when Shift must be down
};
using ACCEL = tagACCEL;

struct HsMenuOwner;

// Main thread only.
class HS_API CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // 1 when "MENU_<id>" was found in the resource folder and holds a menu, else 0.
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(const char* name);
    BOOL CreatePopupMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();
    // Forgets the menu without freeing it; 0 when there was none.
    BOOL DestroyMenu();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }

    // For MF_POPUP, id is the submenu's HMENU.
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const char* text = nullptr);
    // The item is titled "bitmap"; the bitmap is not shown.
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id, const class CBitmap* bitmap);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT idOrPosition, UINT flags);
    // Wrapped in one shared CMenu: valid until the next GetSubMenu.
    CMenu* GetSubMenu(int position) const;
    int GetMenuItemCount() const;
    // Shows the menu under (x, y) on the screen and blocks until it closes; 1 when an item
    // was chosen (its command has then been routed from window), else 0.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* window, const RECT* rect = nullptr);
    BOOL LoadSubMenus(HMENU menu) { return menu != nullptr; }
    void DeleteSubMenus() {}

    HMENU m_hMenu;
    HsMenuOwner* m_pDelegate;
};

// A new empty menu titled "Popup Menu", or "popup" for CreatePopupMenu. Never freed.
HS_API HMENU CreateMenu();
HS_API HMENU CreatePopupMenu();
// Menus load only through CMenu::LoadMenu: always null.
HS_API HMENU LoadMenu(HMODULE module, const char* name);
// There are no accelerator resources: always null. Tables are built as tagACCEL arrays and
// set as a window's m_hAccelTable.
HS_API HACCEL LoadAccelerators(HMODULE module, const char* name);
// Matches a key message (wParam the key value, bits 16 to 23 of lParam the key code) against
// the table with the modifiers held now; on a match the view's window object receives 202
// with the command and 1 is returned.
HS_API int TranslateAccelerator(HWND view, HACCEL table, MSG* record);
// Builds one item from the flags and appends it to the menu.
HS_API void KLMenuItem(HMENU menu, UINT flags, UINT_PTR id, const char* text);
HS_API void HideMainMenu();
HS_API void ShowMainMenu();
