/*
 * Shows a strip of piano keys on which the user picks a value of a control, key k standing for the
 * control's low value plus k. Open stores the control and parent and creates the window, which
 * captures the mouse at once. Moves then update the hovered key that Paint marks and names, a left
 * press on a key posts a command to the parent, and the release closes the window. A right click,
 * or a release with no key hovered, tells the parent that nothing was chosen.
 */
#include "templates/VTMiniKbdPopup.h"

#include <cstdio>
#include <cstring>

#include "controls/VTControl.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditModule.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"

namespace {

constexpr int kPictureId = 12017;
// Twelve keys of 6 pixels; the shifts and the marker in Paint count on the same 6.
constexpr int kOctaveWidth = 72;
constexpr int kPictureHeight = 32;
constexpr COLORREF kMarker = 0x0000BF;
constexpr UINT kStripTextFormat = 66;

CPoint KeyboardPoint(LPARAM lParam)
{
    // The casts keep the sign: with the mouse captured, a point left of or above the window has
    // negative coordinates.
    return CPoint(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
}

}  // namespace

VTMiniKbdPopup::~VTMiniKbdPopup()
{
    if (m_hWnd)
        DestroyWindow();
}

// Centres the keys on the given width: keys 120 wide over a width of 40 start 40 further left. The
// result is then pushed inside the left and top edges, and last inside the right one. A client
// area up to 20 pixels too narrow is accepted, which can leave left negative; PreCreateWindow sets
// that to 0. out is written on success only.
bool VTMiniKbdPopup::Placement(int left, int top, int width, int keys, int scrollX, int scrollY,
                               int clientWidth, CRect& out)
{
    const int wide = keys * kMiniKbdKeyWidth;
    CRect rect(left, top, left + wide, top + 34);
    rect.OffsetRect((wide - width) / -2, 0);
    rect.OffsetRect(-scrollX, -scrollY);
    if (rect.left < 0)
        rect.OffsetRect(-rect.left, 0);
    if (rect.top < 0)
        rect.OffsetRect(0, -rect.top);
    if (clientWidth < wide - 20)
        return false;
    if (rect.right > clientWidth)
        rect.OffsetRect(clientWidth - rect.right, 0);
    out = rect;
    return true;
}

int VTMiniKbdPopup::KeyAt(CPoint point, int width, int height, bool press)
{
    if (point.x < 1 || point.y < 0 || point.x >= width)
        return -1;
    if (press ? point.y >= height : point.y > height)
        return -1;
    // Column 0 belongs to the frame, so the first key starts at x = 1.
    return (point.x - 1) / kMiniKbdKeyWidth;
}

bool VTMiniKbdPopup::IsBlackKey(int s, int k)
{
    int pitch = s + k;
    // A negative s counts down from the next octave: s = -3 and k = 4 give 13, then 1, a black
    // key. The second correction is for sums still negative, as % keeps the sign.
    if (s < 0)
        pitch += 12;
    pitch %= 12;
    if (pitch < 0)
        pitch += 12;
    return pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
}

bool VTMiniKbdPopup::Open(CWnd* parent, VTControl* control, const CRect& rect, int firstPitchClass)
{
    if (m_hWnd || !parent)
        return false;
    // These are set before Create, because WM_CREATE already uses m_pParent.
    m_firstPitchClass = firstPitchClass;
    m_pControl = control;
    m_pParent = parent;
    m_hovered = -1;
    return CWnd::Create(nullptr, "", WS_VISIBLE, rect, parent, kMiniKbdId) != 0;
}

// Closes at once and sends the parent no kMsgMiniKbdNoChoice. The control is forgotten even when
// no window is open.
bool VTMiniKbdPopup::Close()
{
    m_pControl = nullptr;
    if (!m_hWnd)
        return false;
    SendMessage(WM_CLOSE, 0, 0);
    return true;
}

BOOL VTMiniKbdPopup::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.cy += 12;
    if (cs.x < 0)
        cs.x = 0;
    return CWnd::PreCreateWindow(cs);
}

void VTMiniKbdPopup::ButtonUp(bool right)
{
    // The release of a button that was already down when the popup opened must not close it.
    if (!m_pressed)
        return;
    ReleaseCapture();
    // Read before closing, since the WM_CLOSE handler resets m_hovered.
    const bool chose = !right && m_hovered >= 0;
    CWnd* parent = m_pParent;
    if (right)
        SendMessage(WM_CLOSE, 0, 0);
    else
        PostMessage(WM_CLOSE, 0, 0);
    if (!chose && parent)
        parent->SendMessage(kMsgMiniKbdNoChoice, 0, 0);
}

int VTMiniKbdPopup::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    const CPoint point = KeyboardPoint(lParam);
    switch (message) {
    case WM_CREATE:
        if (m_pParent)
            m_pParent->PostMessage(kMsgMiniKbdOpened, 0, 0);
        m_pressed = false;
        SetCapture();
        if (m_pCallback)
            m_pCallback->SetLButtonDown(false);
        return 0;
    case WM_PAINT:
        Paint();
        return 1;
    case WM_MOUSEMOVE:
        m_hovered = KeyAt(point, client.Width(), client.Height(), false);
        Invalidate(FALSE);
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        m_pressed = true;
        const int key = KeyAt(point, client.Width(), client.Height(), true);
        if (key >= 0) {
            // Key 5 is posted as 16005.
            if (m_pParent)
                m_pParent->PostMessage(WM_COMMAND, static_cast<WPARAM>(16000 + key), 0);
        } else {
            m_hovered = -1;
        }
        return 1;
    }
    case WM_LBUTTONUP: ButtonUp(false); return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: m_pressed = true; return 1;
    case WM_RBUTTONUP: ButtonUp(true); return 1;
    case WM_CLOSE:
        if (GetCaptureWnd() == this)
            ReleaseCapture();
        m_pControl = nullptr;
        m_hovered = -1;
        DestroyWindow();
        return 1;
    default: break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

void VTMiniKbdPopup::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CBitmap octave;
    if (octave.LoadBitmap(static_cast<unsigned>(kPictureId))) {
        CDC source;
        source.CreateCompatibleDC(&dc);
        CBitmap* old = source.SelectObject(&octave);
        const int s = m_firstPitchClass;
        const int copies = s == 0 ? 11 : 12;
        for (int i = 0; i < copies; ++i) {
            // Shifts the picture so that its pitch s lies at x = 1: s = 3 starts at -17, three
            // keys to the left, and s = -3 at -53, nine keys. The twelfth copy fills the gap this
            // leaves on the right.
            const int x = s == 0 ? kOctaveWidth * i + 1
                        : s > 0  ? kOctaveWidth * i - 6 * s + 1
                                 : kOctaveWidth * i - 6 * s - 71;
            dc.BitBlt(x, kMiniKbdStrip, kOctaveWidth, kPictureHeight, &source, 0, 0, 0);
        }
        source.SelectObject(old);
    }
    CBrush black(static_cast<COLORREF>(0));
    dc.FrameRect(&client, &black);
    CRect strip(0, 0, client.Width(), kMiniKbdStrip);
    dc.FillRect(&strip, &black);
    if (m_hovered < 0 || !m_pControl)
        return;
    char text[600] = {};
    std::snprintf(text, 256, "%s", m_pControl->m_name);
    if (auto* edit = dynamic_cast<TVTEdit*>(m_pParent))
        edit->SubPopupVariables(text);
    char value[256] = {};
    m_pControl->GetStringForValue(value, 255, m_pControl->GetLowVal(nullptr) + m_hovered);
    // Measured after SubPopupVariables, which may have changed the length.
    const size_t used = std::strlen(text);
    std::snprintf(text + used, sizeof text - used, " : %s", value);
    CFont* font = VTEditArialFont();
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
    dc.SetTextColor(0xFFFFFF);
    dc.SetBkMode(1);  // transparent
    dc.DrawText(text, -1, &strip, kStripTextFormat);
    if (oldFont)
        dc.SelectObject(oldFont);
    // Key 5 covers columns 31 to 36 and its marker 32 to 35, leaving a pixel free on both sides.
    // On black keys it sits 16 pixels higher.
    const int y = IsBlackKey(m_firstPitchClass, m_hovered) ? 16 : 32;
    CRect marker(6 * m_hovered + 2, y, 6 * m_hovered + 6, y + 8);
    CBrush red(kMarker);
    dc.FillRect(&marker, &red);
}
