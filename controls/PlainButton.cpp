/*
 * Runs a push button from raw mouse messages. A press sets m_pressed and m_inside and captures the
 * mouse, moves keep m_inside up to date, and a release inside sends the parent a WM_COMMAND.
 * PaintFace reads both flags, so each change of them is followed by an Invalidate.
 */
#include "controls/PlainButton.h"

#include "controls/VTButtonControl.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Messages.h"

namespace {

constexpr COLORREF kFace = 0xC0C0C0;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0;

// The casts to short keep the sign: under capture the mouse can be left of or above the window,
// and a low word of 0xFFFF must become -1, not 65535.
CPoint PointOf(LPARAM lParam)
{
    return CPoint(static_cast<short>(lParam & 0xFFFF), static_cast<short>(lParam >> 16 & 0xFFFF));
}

}  // namespace

bool PlainButton::isInButton(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    return point.x >= 0 && point.x < client.Width() && point.y >= 0 && point.y < client.Height();
}

int PlainButton::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    // Windows can send a double-click message in place of the second press, so it counts as a
    // press too; otherwise every other fast click would be lost.
    case WM_LBUTTONDBLCLK:
        m_pressed = 1;
        m_inside = 1;
        Invalidate(FALSE);
        // Capture brings the release here even when the mouse has left the window, so the button
        // cannot stay pressed.
        SetCapture();
        CWnd::MessageMap(message, wParam, lParam);
        return 1;
    case WM_MOUSEMOVE: {
        const BYTE inside = isInButton(PointOf(lParam)) ? 1 : 0;
        // Repaints only when the mouse crosses the edge, not on every move.
        if (inside != m_inside) {
            m_inside = inside;
            Invalidate(FALSE);
        }
        CWnd::MessageMap(message, wParam, lParam);
        return 1;
    }
    case WM_LBUTTONUP:
        if (m_pressed) {
            // The flag is cleared before the parent hears of the click, so a handler that runs its
            // own message loop finds the button already up.
            m_pressed = 0;
            Invalidate(FALSE);
            ReleaseCapture();
            // A release outside the window clicks nothing.
            if (isInButton(PointOf(lParam))) {
                if (CWnd* parent = GetParent())
                    parent->SendMessage(WM_COMMAND,
                                        static_cast<WPARAM>(GetDlgCtrlID()) | kButtonClicked << 16,
                                        reinterpret_cast<LPARAM>(GetSafeHwnd()));
            }
        }
        CWnd::MessageMap(message, wParam, lParam);
        return 1;
    case WM_PAINT:
        OnPaint();
        return 1;
    default:
        return CWnd::MessageMap(message, wParam, lParam);
    }
}

void PlainButton::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    PaintFace(dc, client.Width(), client.Height());
}

void PlainButton::PaintFace(CDC& dc, int w, int h)
{
    // Dragging out of the window while pressed shows the raised face again, matching a release
    // there that clicks nothing.
    const bool down = m_pressed && m_inside;
    const CRect face(1, 1, w - 1, h - 1);
    CBrush grey(kFace);
    dc.FillRect(&face, &grey);
    CFont stock;
    stock.Attach(GetStockObject(ANSI_VAR_FONT));
    CFont* oldFont = dc.SelectObject(&stock);
    dc.SetTextColor(kBlack);
    dc.SetBkColor(kFace);
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    CString caption;
    GetWindowText(caption);
    const CRect all(0, 0, w, h);
    dc.ExtTextOut(w / 2 + (down ? 1 : 0), down ? 4 : 3, 1, &all, caption,
                  static_cast<UINT>(caption.GetLength()), nullptr);
    dc.SetTextAlign(0);
    if (oldFont)
        dc.SelectObject(oldFont);
    // The stock font belongs to the system: it is detached, after being selected out, so that the
    // CFont's destructor does not delete it.
    stock.Detach();
    CPen light(PS_SOLID, 1, down ? kBlack : kWhite);
    CPen dark(PS_SOLID, 1, down ? kWhite : kBlack);
    CPen* oldPen = dc.SelectObject(&light);
    dc.MoveTo(0, h - 1);
    // GDI leaves out the last pixel of a line, so the top edge is drawn to w to reach w - 1, and
    // the dark right edge stops at y 1 and leaves the top right corner to the first pen.
    dc.LineTo(0, 0);
    dc.LineTo(w, 0);
    dc.SelectObject(&dark);
    dc.MoveTo(1, h - 1);
    dc.LineTo(w - 1, h - 1);
    dc.LineTo(w - 1, 0);
    dc.SelectObject(oldPen);
}

int VTButtonCtrl::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // PlainButton sends its click to the parent, so this branch runs only when the command is sent
    // on to the button's own window.
    if (message == WM_COMMAND && (wParam >> 16 & 0xFFFF) == kButtonClicked) {
        if (m_pControl)
            m_pControl->OnActivate();
        return 1;
    }
    return PlainButton::MessageMap(message, wParam, lParam);
}
