// TVTEdit: the window messages of creation, closing, painting, size and scrolling, until the
// editor's full message switch takes them with the commands.
#include "editor/TVTEdit.h"
#include "hostshim/Messages.h"

// Sends creation, closing, painting, size and scroll messages to their handlers. Handled messages
// answer 1, except WM_CREATE, which passes on the result of OnCreate, and the rest go to CWnd.
int TVTEdit::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        OnClose();
        return 1;
    case WM_CREATE:
        return OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
    case WM_PAINT:
        OnPaint();
        return 1;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), static_cast<int>(lParam & 0xFFFF),
               static_cast<int>((lParam >> 16) & 0xFFFF));
        return 1;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        const HWND own = message == WM_HSCROLL ? m_hHScrollBar : m_hVScrollBar;
        // A zero lParam stands for the window's own scrolling. A nonzero one is a scroll bar's
        // handle, and a bar other than the editor's own for that direction goes to CWnd.
        if (lParam != 0 && reinterpret_cast<HWND>(lParam) != own)
            break;
        const auto code = static_cast<UINT>(wParam & 0xFFFF);
        const auto position = static_cast<UINT>((wParam >> 16) & 0xFFFF);
        if (message == WM_HSCROLL)
            OnHScroll(code, position, nullptr);
        else
            OnVScroll(code, position, nullptr);
        return 1;
    }
    default:
        break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}
