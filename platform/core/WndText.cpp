// CWnd window text, dialog items found by number, SendDlgItemMessage for controls without a
// window object of their own, and the window's font, colours and other attributes.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "core/private/AppState.h"
#include "core/private/View.h"
#include "gtk/private/NativeView.h"
#include "hostshim/Utf8.h"
#include "hostshim/Wnd.h"

namespace {


std::string WithoutCarriageReturns(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p != '\r')
            out += *p;
    return out;
}

// A control's string value as the program reads it: line feeds become CR LF.
CString ControlText(const HsControl& control)
{
    CString text = control.GetText();
    if (!control.IsButton())
        text.Replace("\n", "\r\n");
    return text;
}

// The nearest view with the tag, the view itself first, then breadth first.
HWND FindByTag(HWND root, int64_t tag)
{
    std::deque<HWND> pending{root};
    while (!pending.empty()) {
        HWND view = pending.front();
        pending.pop_front();
        if (view->m_tag == tag)
            return view;
        pending.insert(pending.end(), view->m_children.begin(), view->m_children.end());
    }
    return nullptr;
}

HWND FindByIdentifier(HWND root, int id)
{
    char number[16];
    std::snprintf(number, sizeof number, "%d", id);
    for (HWND child : root->m_children)
        if (child->m_identifier == number)
            return child;
    return nullptr;
}

// Copies at most size - 1 bytes, cut on a character boundary, and terminates; returns the number
// copied.
int CopyTextOut(const char* text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    return static_cast<int>(HsCopyCut(buffer, static_cast<size_t>(size), text));
}

// Puts back the window object that was registered for a view, should a temporary object
// used for one call have taken its place.
class RecoverPane {
public:
    explicit RecoverPane(HWND view) : m_view(view), m_wnd(GetControlReference(view)) {}
    ~RecoverPane()
    {
        if (m_wnd != nullptr && CWndListVerify(m_wnd) && GetControlReference(m_view) != m_wnd)
            SetControlReference(m_view, m_wnd);
    }
    RecoverPane(const RecoverPane&) = delete;
    RecoverPane& operator=(const RecoverPane&) = delete;

private:
    HWND m_view;
    CWnd* m_wnd;
};

}  // namespace

// ---- window text ------------------------------------------------------------------------

void CWnd::SetWindowText(const char* text)
{
    if (!HsViewIsLive(m_hWnd))
        return;
    if (text == nullptr)
        text = "";
    if (m_pWindow != nullptr) {
        // A title is only shown: any text is kept, and shown as the layer shows texts.
        m_pWindow->m_title = text;
        HsNativeWindowTitle(m_pWindow);
        return;
    }
    if (m_hWnd->m_isCWndView) {
        // The view draws it through the program's paint code.
        m_windowText = text;
        return;
    }
    // Texts cross to the controls as UTF-8 (paths, typed names); one that is not is not set, as
    // it would not read back as it was.
    if (m_hWnd->m_control != nullptr && HsIsUtf8(text))
        m_hWnd->m_control->SetText(WithoutCarriageReturns(text).c_str());
}

void CWnd::GetWindowText(CString& text) const
{
    if (!HsViewIsLive(m_hWnd))
        return;
    if (m_pWindow != nullptr)
        text = m_pWindow->m_title.c_str();
    else if (m_hWnd->m_isCWndView)
        text = m_windowText;
    else if (m_hWnd->m_control != nullptr)
        text = ControlText(*m_hWnd->m_control);
}

int CWnd::GetWindowText(char* buffer, int size) const
{
    if (!HsViewIsLive(m_hWnd))
        return 0;
    CString text;
    GetWindowText(text);
    CopyTextOut(text, buffer, size);
    return text.GetLength();
}

int CWnd::GetWindowTextLength() const
{
    if (!HsViewIsLive(m_hWnd))
        return 0;
    if (m_pWindow != nullptr)
        return static_cast<int>(m_pWindow->m_title.size());
    if (m_hWnd->m_control != nullptr)
        return m_hWnd->m_control->GetText().GetLength();
    return 0;
}

// ---- dialog items -----------------------------------------------------------------------

CWnd* CWnd::GetDlgItem(int id) const
{
    if (!HsViewIsLive(m_hWnd))
        return nullptr;
    HWND byTag = FindByTag(m_hWnd, id);
    if (byTag != nullptr)
        if (CWnd* wnd = GetControlReference(byTag))
            return wnd;
    HWND byIdentifier = FindByIdentifier(m_hWnd, id);
    if (byIdentifier != nullptr)
        if (CWnd* wnd = GetControlReference(byIdentifier))
            return wnd;
    CWnd* temp = getTempWnd();
    temp->m_hWnd = byIdentifier != nullptr ? byIdentifier : byTag;
    return temp;
}

void CWnd::GetDlgItem(int id, HWND* view) const
{
    if (HsViewIsLive(m_hWnd) && view != nullptr)
        *view = FindByTag(m_hWnd, id);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* ok, BOOL) const
{
    if (ok != nullptr)
        *ok = FALSE;
    CWnd* item = GetDlgItem(id);
    if (item == nullptr || !HsViewIsLive(item->m_hWnd))
        return 0;
    if (ok != nullptr)
        *ok = TRUE;
    HsControl* control = item->m_hWnd->m_control;
    return control != nullptr ? static_cast<UINT>(control->GetIntValue()) : 0;
}

int CWnd::GetDlgItemText(int id, char* buffer, int size) const
{
    CWnd* item = GetDlgItem(id);
    if (buffer == nullptr || item == nullptr || !HsViewIsLive(item->m_hWnd) ||
        item->m_hWnd->m_control == nullptr)
        return 0;
    CString text = item->m_hWnd->m_control->GetText();
    if (!HsIsUtf8(static_cast<const char*>(text)))
        return 0;
    return CopyTextOut(text, buffer, size);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    CWnd* item = GetDlgItem(id);
    if (item == nullptr || !HsViewIsLive(item->m_hWnd) || item->m_hWnd->m_control == nullptr)
        return 0;
    CString value = item->m_hWnd->m_control->GetText();
    text = HsIsUtf8(static_cast<const char*>(value)) ? value : CString();
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL)
{
    CWnd* item = GetDlgItem(id);
    if (item != nullptr && HsViewIsLive(item->m_hWnd) && item->m_hWnd->m_control != nullptr)
        item->m_hWnd->m_control->SetIntValue(static_cast<int>(value));
}

void CWnd::SetDlgItemText(int id, const char* text)
{
    if (text == nullptr || !HsIsUtf8(text))
        return;
    CWnd* item = GetDlgItem(id);
    if (item != nullptr && HsViewIsLive(item->m_hWnd) && item->m_hWnd->m_control != nullptr)
        item->m_hWnd->m_control->SetText(text);
}

void CWnd::CheckDlgButton(int id, UINT state) { SendDlgItemMessage(id, 101, state, 0); }

UINT CWnd::IsDlgButtonChecked(int id) const
{
    CWnd* item = GetDlgItem(id);
    if (item == nullptr || !HsViewIsLive(item->m_hWnd) || item->m_hWnd->m_control == nullptr)
        return 0;
    return static_cast<UINT>(item->m_hWnd->m_control->GetIntValue());
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* item = GetDlgItem(id);
    if (item == nullptr || !HsViewIsLive(item->m_hWnd))
        return 0;
    HWND view = item->m_hWnd;
    RecoverPane recover(view);
    HsControl* control = view->m_control;
    auto ownAnswer = [&] { return item->WindowProc(message, wParam, lParam); };

    switch (message) {
    case 100:  // read the integer value
        return control != nullptr ? control->GetIntValue() : 0;
    case 101:  // set the integer value
        if (control != nullptr)
            control->SetIntValue(static_cast<int>(wParam));
        return 1;
    case 110:  // combo box: add, select, selection, delete, insert, item text
    case 111:
    case 112:
    case 113:
    case 114:
    case 115:
        return control != nullptr ? control->ListAction(message, wParam, lParam) : 0;
    case 118:  // combo box: remove all items
    case 140:
    case 143:  // list box: remove all, delete, insert, select
    case 148:
    case 149:
    case 150:
        if (control != nullptr)
            control->ListAction(message, wParam, lParam);
        return ownAnswer();
    case 142:  // list box: the selection, whether an item is selected
    case 147:
        return control != nullptr ? control->ListAction(message, wParam, lParam) : 0;
    case 200:
        item->SetWindowText(reinterpret_cast<const char*>(lParam));
        return 1;
    case 201: {
        CString text;
        item->GetWindowText(text);
        return CopyTextOut(text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    }
    case 300:
        ::MessageBox(nullptr, "Need a real CEdit for EM_LIMITTEXT to work", "Error", 1);
        return ownAnswer();
    default: {
        char text[96];
        std::snprintf(text, sizeof text, "Wnd::SendDlgItemMessage does NOTHING for message=%d!",
                      static_cast<int>(message));
        ::MessageBox(nullptr, text, "Msg", 1);
        return ownAnswer();
    }
    }
}

// ---- attributes -------------------------------------------------------------------------

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    m_pFont = font;
    if (redraw)
        Invalidate();
}

COLORREF CWnd::SetBkColor(COLORREF colour)
{
    COLORREF previous = m_bkColor;
    m_bkColor = colour;
    return previous;
}

COLORREF CWnd::SetTextColor(COLORREF colour)
{
    COLORREF previous = m_textColor;
    m_textColor = colour;
    return previous;
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    if (m_pWindow != nullptr) {
        m_pWindow->m_acceptsFiles = accept != 0;
        HsNativeWindowAcceptFiles(m_pWindow);
        return;
    }
    // A disabled view keeps its registration.
    if (HsViewIsLive(m_hWnd) && m_hWnd->m_isCWndView && m_hWnd->m_enabled) {
        m_hWnd->m_acceptsFiles = accept != 0;
        HsNativeViewAcceptFiles(m_hWnd);
    }
}

HWND CWnd::GetSafeHwnd() const { return m_hWnd; }

int CWnd::GetDlgCtrlID() const
{
    if (!HsViewIsLive(m_hWnd))
        return -1;
    return m_pWindow != nullptr ? 0 : static_cast<int>(m_hWnd->m_tag);
}

void CWnd::SetMousePos(int64_t x, int64_t y)
{
    m_mouseX = x;
    m_mouseY = y;
}

void CWnd::GetMousePos(POINT* point) const
{
    if (point != nullptr)
        *point = {static_cast<LONG>(m_mouseX), static_cast<LONG>(m_mouseY)};
}

CWnd* CWnd::getLastCreatedCWnd() { return HsLayer().lastCreatedWnd; }

int WinHelp(HsTopWindow*, const char*, UINT command, DWORD data)
{
    if (command != 0)
        return 0;
    char anchor[64];
    std::snprintf(anchor, sizeof anchor, "VT_%d", static_cast<int>(data));
    HsOpenHelpAnchor(anchor);
    return 0;
}

int CWnd::WinHelp(DWORD data, UINT command)
{
    ::WinHelp(nullptr, nullptr, command, data);
    return 0;
}
