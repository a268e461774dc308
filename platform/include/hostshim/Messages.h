// The layer's window message numbers and the notification header of message 213. The
// numbers are this layer's own; every deliverable is built against them.
#pragma once

#include "hostshim/Types.h"

// Points in lParam are y << 16 | the low 16 bits of x, y running downwards; the key state in
// wParam of mouse messages comes from the view that reports them.
constexpr UINT WM_COMMAND = 202;        // wParam code << 16 | id; lParam the control's view or 0
constexpr UINT WM_CLOSE = 204;          // DefWindowProc destroys the window
constexpr UINT WM_RBUTTONDOWN = 205;
constexpr UINT WM_LBUTTONDOWN = 206;
constexpr UINT WM_MBUTTONDOWN = 207;    // the third ("other") button
constexpr UINT WM_CREATE = 208;         // lParam the creation record
constexpr UINT WM_DESTROY = 209;
constexpr UINT WM_LBUTTONUP = 210;
constexpr UINT WM_MBUTTONUP = 211;
constexpr UINT WM_RBUTTONUP = 212;
constexpr UINT WM_NOTIFY = 213;         // wParam the control number; lParam an NMHDR
constexpr UINT WM_DROPFILES = 218;      // wParam the list of paths, valid during the call
constexpr UINT WM_ACTIVATE = 219;       // a dialog-style window became (1) or stopped being (0) main
constexpr UINT WM_HSCROLL = 220;        // position << 16 | scroll code; lParam the scroller
constexpr UINT WM_VSCROLL = 221;
constexpr UINT WM_CONTEXTMENU = 222;    // DefWindowProc passes it to the parent
// lParam of 222 asked from the keyboard (Shift+F10, the Menu key) rather than at a point.
constexpr LPARAM kContextMenuFromKeys = static_cast<LPARAM>(-1);
constexpr UINT WM_MDIACTIVATE = 223;    // another window became or stopped being main
constexpr UINT WM_SETFOCUS = 224;
constexpr UINT WM_KILLFOCUS = 225;
constexpr UINT WM_PAINT = 226;
constexpr UINT WM_INITDIALOG = 227;
constexpr UINT WM_SIZE = 228;           // wParam 2 for views, 0 for a resized top-level window
constexpr UINT WM_LBUTTONDBLCLK = 229;
constexpr UINT WM_MBUTTONDBLCLK = 230;
constexpr UINT WM_RBUTTONDBLCLK = 231;
constexpr UINT WM_MOVE = 245;           // wParam 1 when a top-level window was minimised
constexpr UINT WM_TIMER = 246;          // wParam the timer id; lParam its callback
constexpr UINT WM_GETMINMAXINFO = 250;  // an answer of 1 applies the limits
constexpr UINT WM_UPDATE_CMDUI = 251;   // wParam the command; lParam a CCmdUI
constexpr UINT WM_UNINITMENUPOPUP = 252;  // a menu closed
constexpr UINT WM_MOUSEMOVE = 260;
constexpr UINT WM_MOUSEWHEEL = 261;     // wParam amount << 16 | key state
constexpr UINT WM_MOUSELEAVE = 262;
constexpr UINT WM_MOUSEENTER = 263;
constexpr UINT WM_CHAR = 275;           // wParam the character; lParam (key code << 16) & 0xF0000
constexpr UINT WM_GETCELLTEXT = 277;    // the list control asks its owner for a cell's text
constexpr UINT WM_SHOWWINDOW = 281;
constexpr UINT WM_KEYDOWN = 290;        // wParam the key value; lParam key code << 16
constexpr UINT WM_KEYUP = 291;
constexpr UINT WM_QUERYCLOSE = 32873;   // a non-zero answer keeps the window open
// The program's own messages start here.
constexpr UINT WM_USER = 0x8000;

// The header of every notification record carried by message 213.
struct tagNMHDR {
    HWND hwndFrom;  // the sending control's view
    UINT idFrom;    // its control number
    UINT code;      // the notification code
};
using NMHDR = tagNMHDR;
using LPNMHDR = tagNMHDR*;
