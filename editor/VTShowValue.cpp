// The value tooltip: the control's name and value text above (or below) the control, kept
// inside the editor; at help level 3 the same text, with the control's help, goes to the
// editor's help line instead.
#include "editor/VTShowValue.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Messages.h"

namespace {

constexpr int kNumericType = 0;
constexpr int kStringListType = 4;
// The mini keyboard's child id; the in-place text entry is the window's own pointer.
constexpr int kMiniKeyboardId = 24993;
constexpr UINT kTextFormat = 329;
constexpr int kMargin = 16;
constexpr int kShowValueTransparent = 1;
// A tip shown away from the pointer goes after this time, unless the pointer came to it.
constexpr UINT_PTR kLingerTimer = 1;
constexpr UINT kLingerMs = 3000;

// Null gives false, so the result of a failed lookup can be passed straight in.
bool ShowsValueItself(const VTControl* control)
{
    return control && (control->m_type == kNumericType || control->m_type == kStringListType);
}

bool OneOf(int type, std::initializer_list<int> types)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}

// The update ids a control names: the range from the first to the second when the count is
// 16, else the listed ones.
template <typename Visit>
bool ForEachUpdateId(const VTCommon& block, Visit visit)
{
    // The walk stops at the first id for which visit returns true, and that is also the result.
    // With a count of 16 and ids 40 and 43 it visits 40, 41, 42 and 43; with a count of 3 it
    // visits the first three entries. Other counts are held to the size of the array.
    const int count = block.m_updateCount;
    if (count == 16) {
        for (int id = block.m_updateIds[0]; id <= block.m_updateIds[1]; ++id)
            if (visit(id))
                return true;
        return false;
    }
    constexpr int kListed = static_cast<int>(sizeof block.m_updateIds / sizeof block.m_updateIds[0]);
    for (int i = 0; i < count && i < kListed; ++i)
        if (visit(block.m_updateIds[i]))
            return true;
    return false;
}

// Adds text at the end of out, cut to what fits with its terminator. A full buffer is left as it
// is.
void Append(char* out, size_t size, const char* text)
{
    const size_t used = std::strlen(out);
    if (used + 1 < size)
        std::snprintf(out + used, size - used, "%s", text);
}

}  // namespace

// The control's ShowPopup value is the lowest level at which it shows a text: 2 gives none at
// level 1 but one at levels 2 and 3, and 0 gives none at all. Callers must go by the result and
// not by out, which may already hold text when false is returned.
bool ComposeValueText(VTControl* control, int level, bool helpOn, char* out, size_t size)
{
    if (size == 0)
        return false;
    out[0] = '\0';
    VTCommon* block = control ? control->GetCommon(-1) : nullptr;
    const int own = block ? control->ShowPopup() : 0;
    if (!block || own == 0 || control->isAllBackground() || control->m_name[0] == '\0' ||
        own > level)
        return false;
    VTCallback* callback = control->GetCallback();
    // Finds the control behind an update id, but only if it is of a type that displays a value
    // itself; other controls and unknown ids give null.
    auto linked = [&](int id) {
        VTControl* other = callback ? callback->GetControl(id) : nullptr;
        return ShowsValueItself(other) ? other : nullptr;
    };
    const bool updates = block->m_updateCount != 0 && control->GetPopupStyle() == 0;
    // At level 1 a control of these types gets no tip when it updates a control that already
    // displays the value, since the tip would only repeat it.
    if (level == 1 && updates && OneOf(control->m_type, {3, 7, 10, 23}) &&
        ForEachUpdateId(*block, [&](int id) { return linked(id) != nullptr; }))
        return false;

    char value[256] = {};
    control->GetString(value, sizeof value);
    VTControl* display = nullptr;
    // The text of the linked display is preferred to the control's own. After the test above, only
    // type 2 can still find one at level 1; at higher levels all four types can.
    if (updates && OneOf(control->m_type, {2, 3, 7, 10}))
        ForEachUpdateId(*block, [&](int id) { return (display = linked(id)) != nullptr; });
    if (display) {
        char shown[256] = {};
        display->GetString(shown, sizeof shown);
        std::snprintf(out, size, "%s = %s", control->m_name, shown);
    } else if (value[0]) {
        std::snprintf(out, size, "%s = %s", control->m_name, value);
    } else {
        std::snprintf(out, size, "%s", control->m_name);
    }
    if (level != 3)
        return true;

    if (!helpOn)
        return false;
    const int cc = block->m_controller;
    const bool help = control->Help()[0] != '\0';
    // For a control named Cutoff with value 64, m_controller 75 and the help text Filter, the line
    // becomes "Cutoff = 64 :  CC #74 - Filter". Without a controller it is "Cutoff = 64 : Filter".
    // The stored controller is one more than the number printed, which leaves 0 to mean none.
    if (help || cc) {
        bool appended = false;
        const bool named = std::strstr(out, control->m_name) != nullptr;
        if (!named && control->m_name[0]) {
            Append(out, size, " :  ");
            Append(out, size, control->m_name);
            Append(out, size, " - ");
            appended = true;
        }
        if (cc) {
            if (named)
                Append(out, size, " :  ");
            char number[24];
            std::snprintf(number, sizeof number, "CC #%d", cc - 1);
            Append(out, size, number);
            if (help)
                Append(out, size, " - ");
            appended = true;
        }
        if (help) {
            if (!appended && out[0])
                Append(out, size, " : ");
            Append(out, size, control->Help());
        }
    }
    return true;
}

CPoint PlaceValueTip(const CRect& control, tagSIZE tip, tagSIZE bounds, bool leftHandTouch,
                     int lastMouseY)
{
    // The tip goes above the control, or below it when there is no room. With the control's top at
    // 10 and bottom at 30 and a tip 20 high, y is 10 - 20 - 16 = -26, so it becomes 30 + 16 = 46.
    CPoint at(control.left, control.top - tip.cy - kMargin);
    if (at.y < 0)
        at.y = control.bottom + kMargin;
    if (at.x < 0)
        at.x = 0;
    // With bounds 400 wide and a tip 80 wide, a left of 350 would end at 430, beyond 384, so x
    // becomes 400 - 80 - 16 = 304. For left-hand touch the tip is then also placed above the last
    // mouse position instead of the control.
    if (at.x + tip.cx > bounds.cx - kMargin) {
        at.x = bounds.cx - tip.cx - kMargin;
        if (leftHandTouch)
            at.y = lastMouseY - tip.cy - kMargin;
    }
    // These limits come after the left-hand case because that one sets y anew and may take it out
    // of the bounds.
    if (at.y < 0)
        at.y = 0;
    if (at.y + tip.cy > bounds.cy)
        at.y = bounds.cy - tip.cy;
    return at;
}

VTShowValue::VTShowValue(TVTEdit* edit) : m_pEdit(edit) {}

BOOL VTShowValue::Create(CWnd* parent, const CRect& rect)
{
    return CWnd::Create(nullptr, "", 0, rect, parent, kValueTipId);
}

bool VTShowValue::OtherPopupOpen() const
{
    if (!m_pEdit)
        return false;
    HWND keyboard = nullptr;
    m_pEdit->GetDlgItem(kMiniKeyboardId, &keyboard);
    return m_pEdit->m_pTextEditWnd != nullptr || keyboard != nullptr;
}

void VTShowValue::Hide()
{
    // The control is forgotten even when there is no window, so Shown gives null after any call.
    // Stopping the timer keeps an old wait from ending a later tip.
    m_control = nullptr;
    if (!GetSafeHwnd())
        return;
    KillTimer(kLingerTimer);
    if (IsWindowVisible())
        CWnd::ShowWindow(SW_HIDE);
}

void VTShowValue::Refresh()
{
    if (m_control == nullptr || !GetSafeHwnd() || !IsWindowVisible())
        return;
    char text[512];
    CString shown;
    GetWindowText(shown);
    // An unchanged text returns here, which avoids moving the tip and starting its wait over. When
    // the control no longer has a text, SetText is what hides the tip.
    if (TipText(m_control, text, sizeof text) && shown == text)
        return;
    SetText(m_control, true);
}

bool VTShowValue::TipText(VTControl* control, char* text, size_t size)
{
    // m_pEdit is used unchecked: SetText tests it first, and Refresh gets here only with a control
    // that SetText has stored. Without services the level is 0, which any positive ShowPopup value
    // exceeds, so no tip is composed.
    VTBasics* basics = m_pEdit->m_pBasics;
    const int level = basics ? basics->MainNumericPopup(-1) : 0;
    const bool helpOn = basics && basics->MainDisplayParameterHelp(-1) != 0;
    if (level == 3 || !ComposeValueText(control, level, helpOn, text, size))
        return false;
    // The mark for an edited control is added before SubPopupVariables works on the text, so that
    // call sees the finished line.
    if (control->isEdited())
        Append(text, size, " *");
    m_pEdit->SubPopupVariables(text);
    return true;
}

bool VTShowValue::PointerOver(const VTControl* control)
{
    if (!m_pEdit || !m_pEdit->GetSafeHwnd() || !control)
        return false;
    POINT at{};
    if (!GetCursorPos(&at))
        return false;
    m_pEdit->ScreenToClient(&at);
    CRect client;
    m_pEdit->GetClientRect(&client);
    VTCallback* callback = m_pEdit->m_pCallback;
    // Control positions do not include scrolling, while the pointer is in client coordinates: a
    // control at 500 with a scroll of 200 is tested at 300.
    const int left = control->m_left - (callback ? callback->GetScrollX() : 0);
    const int top = control->m_top - (callback ? callback->GetScrollY() : 0);
    const CRect place(left, top, left + control->m_width, top + control->m_height);
    // The client test is needed as well, since a control that is scrolled partly out of view has a
    // rectangle reaching beyond the editor.
    return client.PtInRect(at) && place.PtInRect(at);
}

BOOL VTShowValue::ShowWindow(int code)
{
    // Only SW_SHOW can be refused; the window then stays as it was, so callers have to check
    // visibility afterwards.
    if (code == SW_SHOW && OtherPopupOpen())
        return FALSE;
    return CWnd::ShowWindow(code);
}

void VTShowValue::SetText(VTControl* control, bool)
{
    if (!GetSafeHwnd() || !m_pEdit || !control)
        return;
    // In size mode 1 a tip is composed only while the editor itself has the focus; otherwise the
    // current one is left alone.
    if (m_pEdit->m_sizeMode == 1 && CWnd::GetFocus() != m_pEdit)
        return;
    VTBasics* basics = m_pEdit->m_pBasics;
    char text[512];
    // Level 3 writes to the help line and never reaches the code that fills and places the tip
    // window.
    if (basics && basics->MainNumericPopup(-1) == 3) {
        if (ComposeValueText(control, 3, basics->MainDisplayParameterHelp(-1) != 0, text, sizeof text))
            m_pEdit->ShowHelp(text);
        else
            Hide();
        return;
    }
    if (!TipText(control, text, sizeof text)) {
        Hide();
        return;
    }
    // The order matters: CalcRect measures the window's text, and the placement below reads the
    // size that CalcRect has set.
    SetWindowText(text);
    CalcRect();

    VTCallback* callback = m_pEdit->m_pCallback;
    const int scrollX = callback ? callback->GetScrollX() : 0;
    const int scrollY = callback ? callback->GetScrollY() : 0;
    CRect place(control->m_left - scrollX, control->m_top - scrollY,
                control->m_left + control->m_width - scrollX,
                control->m_top + control->m_height - scrollY);
    CRect bounds;
    CWnd* parent = GetParent();
    if (parent && parent != m_pEdit) {
        // Inside a container: its client coordinates and its size bound the tip.
        m_pEdit->ClientToScreen(&place);
        parent->ScreenToClient(&place);
        parent->GetWindowRect(&bounds);
    } else {
        m_pEdit->GetWindowRect(&bounds);
    }
    CRect own;
    GetWindowRect(&own);
    // Only widths and heights are taken from the two window rectangles, so their being in screen
    // coordinates does no harm.
    const CPoint at = PlaceValueTip(place, {own.Width(), own.Height()},
                                    {bounds.Width(), bounds.Height()},
                                    basics && basics->MainLeftHandTouch(-1) != 0,
                                    m_pEdit->m_mousePoint.y);
    SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE);
    if (!IsWindowVisible())
        ShowWindow(SW_SHOW);
    // ShowWindow may have refused because another popup is open, so the visibility is read back.
    // The control is kept only for a tip that is really shown, which Refresh and Shown rely on.
    m_control = IsWindowVisible() ? control : nullptr;
    // Under the pointer the pointer's moves and leaving end it; elsewhere time does.
    if (m_control != nullptr && !PointerOver(control))
        SetTimer(kLingerTimer, kLingerMs, nullptr);
    else
        KillTimer(kLingerTimer);
    Invalidate();
}

void VTShowValue::CalcRect()
{
    CString text;
    GetWindowText(text);
    CDC* dc = GetDC();
    if (dc) {
        CFont* old = dc->SelectObject(VTEditArialFontThin());
        const tagSIZE extent = dc->GetTextExtent(text);
        dc->SelectObject(old);
        ReleaseDC(dc);
        // The text starts 2 from the top and the window is 4 higher than the text: a height of 14
        // gives text from 2 to 16 in a window 18 high.
        m_textRect = CRect(2, 2, extent.cx + 2, extent.cy + 2);
        SetWindowPos(nullptr, 0, 0, extent.cx, extent.cy + 4, SWP_NOMOVE);
        return;
    }
    // Without a device context the size is estimated at 7 per character and a height of 16: ten
    // characters give a window 70 wide with text from 2 to 68.
    const int width = text.GetLength() * 7;
    m_textRect = CRect(2, 2, width - 2, 16 - 2);
    SetWindowPos(nullptr, 0, 0, width, 16, SWP_NOMOVE);
}

void VTShowValue::Paint()
{
    CPaintDC dc(this);
    VTEditDoc* doc = m_pEdit ? m_pEdit->m_pDoc : nullptr;
    const DWORD textColour = doc ? doc->m_colours[0] : 0;
    const DWORD background = doc ? doc->m_colours[1] : 0;
    CFont* old = dc.SelectObject(VTEditArialFontThin());
    // A background of 0 means no fill, which is also what a missing document gives.
    if (background) {
        CRect client;
        GetClientRect(&client);
        CBrush brush(background);
        dc.FillRect(&client, &brush);
    }
    dc.SetTextColor(textColour);
    dc.SetBkMode(kShowValueTransparent);
    CString text;
    GetWindowText(text);
    dc.DrawText(text, text.GetLength(), &m_textRect, kTextFormat);
    dc.SelectObject(old);
}

int VTShowValue::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 1;
    case WM_MOUSEMOVE:
        // Moving onto the tip removes it and uncovers what lies beneath.
        Hide();
        return 1;
    case WM_TIMER:
        if (wParam != kLingerTimer)
            return CWnd::MessageMap(message, wParam, lParam);
        // The timer is stopped first, so one wait gives one check. If the pointer has reached the
        // control by then, the tip stays with no timer running. A null m_control counts as not
        // under the pointer, and hiding again is harmless.
        KillTimer(kLingerTimer);
        if (!PointerOver(m_control))
            Hide();
        return 1;
    default:
        return CWnd::MessageMap(message, wParam, lParam);
    }
}
