// The property inspector: its tab strip, the layout and scrolling of the rows, the Tab walk
// between fields and the Edit commands passed to the focused field.
#include "editor/WJList.h"

#include <algorithm>
#include <vector>

#include "controls/VTControl.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditModule.h"
#include "hostshim/Controls.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"
#include "templates/ParmEdit.h"

namespace {

// Leaves a gap of 5 below the tab strip, which is 22 high.
constexpr int kRowsTop = 27;

// Messages of the Edit commands a field takes.
constexpr UINT kMsgPaste = 214, kMsgCut = 215, kMsgCopy = 216, kMsgUndo = 217;

}  // namespace

// ---- WJListEdit ---------------------------------------------------------------------------------

WJListEdit::~WJListEdit() { ClearList(); }

void WJListEdit::ClearList()
{
    // The list owns its rows. The list of hidden children is emptied along with them, since it
    // would otherwise hold pointers to deleted windows.
    for (int i = 0; i < m_rows.GetSize(); ++i)
        delete static_cast<ParmEdit*>(m_rows[i]);
    m_rows.RemoveAll();
    m_scrolledAway.clear();
    if (m_hWnd != nullptr)
        Invalidate();
    if (m_pShown != nullptr) {
        // The shown control holds row pointers of its own; they are nulled so that it cannot reach
        // a deleted row.
        for (SWordEdit*& row : m_pShown->m_positionRows)
            row = nullptr;
        m_pShown = nullptr;
    }
}

void WJListEdit::BuildList()
{
    ClearList();
    CPtrArray selected;
    m_pEditor->BuildSelectedControlList(selected);
    if (selected.GetSize() == 0)
        return;
    // With several controls selected, the rows are built for the first one only.
    m_pShown = static_cast<VTControl*>(selected[0]);
    m_pShown->BuildParmEditList(m_rows, true);
    InitDisplay();
}

void WJListEdit::InitDisplay()
{
    if (m_hWnd == nullptr)
        return;
    // The rows below are laid out from y = 0, so the scroll position has to go back to the top
    // first.
    m_top = 0;
    SetScrollPos(SB_VERT, 0);
    CRect client;
    GetClientRect(&client);
    int y = 0;
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        auto* row = static_cast<ParmEdit*>(m_rows[i]);
        if (row == nullptr)
            continue;
        CRect rect(0, y, client.Width(), y + m_rowHeight - 1);
        row->CreateControl(this, rect);
        y += Pitch();
    }
    // Step acts only when a child of this list already has the focus, so a rebuild does not take
    // it from another window.
    OnWJTab();
    InitScroll();
    Invalidate();
}

void WJListEdit::InitScroll()
{
    if (m_hWnd == nullptr)
        return;
    const int rows = m_rows.GetSize();
    // The last top row that still fills the view: 10 rows with 4 visible give 6, so a list
    // standing at 8 after the window grew moves back to 6. When all rows fit, the value can be
    // negative and is raised to 0.
    const int largest = std::max(rows, 2) - m_visible;
    if (m_top > largest)
        ScrollTo(std::max(largest, 0));
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    // The range is given in rows, with the page as the number visible: 10 rows and a page of 4 let
    // the thumb run from 0 to 6. A list with fewer than two rows still gets a range of 0 to 1.
    info.nMax = rows < 2 ? 1 : rows - 1;
    info.nPage = static_cast<UINT>(std::max(m_visible, 0));
    info.nPos = m_top;
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void WJListEdit::ScrollTo(int top)
{
    if (top == m_top)
        return;
    const int old = m_top;
    m_top = top;
    SetScrollPos(SB_VERT, m_top);
    // Going from row 2 to row 5 moves the children by (2 - 5) pitches, which is upwards.
    // HideRowsAbove has to come afterwards, because it reads the positions the children have moved
    // to.
    ScrollWindow(0, (old - m_top) * Pitch());
    HideRowsAbove();
}

// Hides children whose top edge lies above the list, even if part of them would still be in view,
// and brings them back when they return. m_scrolledAway records only those hidden here, so a child
// that was hidden for another reason is not shown by scrolling.
void WJListEdit::HideRowsAbove()
{
    for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        CRect rect;
        child->GetWindowRect(&rect);
        ScreenToClient(&rect);
        const auto away = std::find(m_scrolledAway.begin(), m_scrolledAway.end(), child);
        if (rect.top < 0 && away == m_scrolledAway.end() && child->IsWindowVisible()) {
            child->ShowWindow(SW_HIDE);
            m_scrolledAway.push_back(child);
        } else if (rect.top >= 0 && away != m_scrolledAway.end()) {
            child->ShowWindow(SW_SHOW);
            m_scrolledAway.erase(away);
        }
    }
}

void WJListEdit::OnVScroll(UINT code, UINT position)
{
    const int rows = m_rows.GetSize();
    switch (code) {
    case SB_LINEDOWN:
        if (m_top < rows - m_visible)
            ScrollTo(m_top + 1);
        break;
    case SB_PAGEDOWN:
        // The last page is cut short: with 10 rows, 4 visible and the top at 4, the step goes to 6
        // and not to 8.
        if (m_top < rows - m_visible)
            ScrollTo(std::min(m_top + m_visible, rows - m_visible));
        break;
    case SB_LINEUP:
        if (m_top > 0)
            ScrollTo(m_top - 1);
        break;
    case SB_PAGEUP:
        if (m_top > 0)
            ScrollTo(std::max(m_top - m_visible, 0));
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollTo(static_cast<int>(position)); break;
    default: break;
    }
}

void WJListEdit::Step(bool forward)
{
    CWnd* focus = GetFocus();
    // Only a direct child of this list counts as a starting point; with the focus elsewhere the
    // Tab commands do nothing.
    if (focus == nullptr || focus->GetParent() == nullptr || focus->GetParent()->m_hWnd != m_hWnd)
        return;
    // The children in order (the list's own scroll bar, made first, is not among them).
    std::vector<CWnd*> children;
    for (CWnd* child = GetWindow(GW_CHILD); child != nullptr && children.size() < 100000;
         child = child->GetWindow(GW_HWNDNEXT))
        children.push_back(child);
    // Windows are compared by handle, so a different wrapper object for the same window still
    // matches.
    const auto at = std::find_if(children.begin(), children.end(),
                                 [&](CWnd* child) { return child->m_hWnd == focus->m_hWnd; });
    if (at == children.end())
        return;
    const auto n = static_cast<long>(children.size());
    const long from = at - children.begin();
    // Coming back to the focused window ends the walk.
    for (long step = 1; step < n; ++step) {
        // Adding n keeps the index from going negative, since % keeps the sign of its left side:
        // going back from 0 among 5 children gives (-1 + 5) % 5 = 4.
        CWnd* child = children[static_cast<size_t>(((from + (forward ? step : -step)) % n + n) % n)];
        if ((child->GetStyle() & kRowTabStop) != 0) {
            child->SetFocus();
            return;
        }
    }
}

void WJListEdit::OnWJTab() { Step(true); }

void WJListEdit::OnWJBackTab() { Step(false); }

// Sends the message to the focused window only if it is a direct child of this list, so an Edit
// command cannot reach a window outside it.
void WJListEdit::PassToFocus(UINT message)
{
    CWnd* focus = GetFocus();
    if (focus != nullptr && focus->GetParent() != nullptr && focus->GetParent()->m_hWnd == m_hWnd)
        focus->SendMessage(message);
}

bool WJListEdit::RunCommand(UINT id)
{
    // The editor is taken to be two levels up, above the window that holds both the tabs and this
    // list.
    CWnd* editor = GetParent() != nullptr ? GetParent()->GetParent() : nullptr;
    switch (id) {
    case 33526: OnWJTab(); return true;
    case 33527: OnWJBackTab(); return true;
    // True means that the id belongs to the list, even when there was no editor or field to act
    // on, so the command is not passed on.
    case 33530:
        if (editor != nullptr)
            editor->SetFocus();
        return true;
    case 57637: PassToFocus(kMsgPaste); return true;
    case 57635: PassToFocus(kMsgCut); return true;
    case 57634: PassToFocus(kMsgCopy); return true;
    case 57643: PassToFocus(kMsgUndo); return true;
    case 33537:
    case 33538:
    case 33539:
    case 33540: {
        // Indexed by the distance from 33537, so the order matters: 33539 sends 33502. The four
        // case labels keep the index between 0 and 3, and a new label needs an entry here.
        static constexpr UINT kMoves[] = {33504, 33505, 33502, 33503};
        if (editor != nullptr)
            editor->PostMessage(WM_COMMAND, kMoves[id - 33537], 0);
        return true;
    }
    default: return false;
    }
}

BOOL WJListEdit::PreTranslateMessage(MSG* msg)
{
    // The accelerators see these messages before the focused field does; a message they take is
    // reported as handled and does not arrive as typed text.
    if (msg != nullptr && (msg->message == WM_CHAR || msg->message == 276))
        if (auto* table = static_cast<HACCEL>(WJEditAccel(nullptr)))
            if (TranslateAccelerator(m_hWnd, table, msg) != 0)
                return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

int WJListEdit::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        const int height = static_cast<int>((lParam >> 16) & 0xFFFF);
        // Only whole rows count as visible. This is set before InitScroll, which works out the
        // page and the last top row from it.
        m_visible = height / Pitch();
        InitScroll();
        return CWnd::MessageMap(message, wParam, lParam);
    }
    case WM_VSCROLL:
        // A zero lParam means the window's own scroll bar; messages from a scroll bar control are
        // taken but have no effect.
        if (lParam == 0)
            OnVScroll(static_cast<UINT>(wParam & 0xFFFF), static_cast<UINT>((wParam >> 16) & 0xFFFF));
        return 1;
    case WM_MOUSEWHEEL:
        // Only the sign of the wheel movement counts, so one message moves one row whatever its
        // size. The cast to short keeps the sign: 0xFF88 is -120 and scrolls down.
        OnVScroll(static_cast<short>((wParam >> 16) & 0xFFFF) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        return 1;
    case WM_COMMAND: {
        const UINT id = static_cast<UINT>(wParam & 0xFFFF);
        const UINT code = static_cast<UINT>((wParam >> 16) & 0xFFFF);
        CWnd* child = lParam != 0 ? CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)) : nullptr;
        // The sender is looked up by its id when its handle has no permanent object.
        if (child == nullptr && lParam != 0)
            child = GetDlgItem(static_cast<int>(id));
        // The cast gives null for no child and for children that are not row widgets, which both
        // go on to the tests below.
        if (auto* widget = dynamic_cast<RowWidget*>(child)) {
            widget->OnRowNotify(code);
            return 1;
        }
        // A nonzero lParam names a sending control, so a child whose id happens to equal a
        // command's does not run that command.
        if (lParam == 0 && RunCommand(id))
            return 1;
        return CWnd::MessageMap(message, wParam, lParam);
    }
    case WM_UPDATE_CMDUI: {
        const auto id = static_cast<UINT>(wParam);
        // These are the same ids that RunCommand handles; a command added there has to be added
        // here too, or it will not be enabled by this window.
        if ((id >= 33526 && id <= 33527) || id == 33530 || id == 57637 || id == 57635 || id == 57634 ||
            id == 57643 || (id >= 33537 && id <= 33540)) {
            reinterpret_cast<CCmdUI*>(lParam)->Enable(TRUE);
            return 1;
        }
        return CWnd::MessageMap(message, wParam, lParam);
    }
    default: return CWnd::MessageMap(message, wParam, lParam);
    }
}

// ---- WJList -------------------------------------------------------------------------------------

WJList::~WJList()
{
    m_rows.ClearList();
    // The tab is reset only while the editor still points to this inspector, so one that has been
    // replaced does not wipe the tab of its successor.
    if (m_pEditor->m_pWJListEdit == this)
        m_pEditor->m_inspectorTab = -1;
}

int WJList::OnCreate()
{
    m_pEditor->m_inspectorTab = m_tab;
    CRect client;
    GetClientRect(&client);
    VTCallback* callback = m_pEditor->m_pCallback;
    // A character height of 13 gives rows of 23. With no callback, or a height under 8, it is 8 +
    // 10 = 18.
    m_rows.m_rowHeight = std::max(callback != nullptr ? callback->SysCharH() : 8, 8) + 10;
    m_rows.Create(nullptr, "", WS_VISIBLE, CRect(0, kRowsTop, client.Width(), client.Height()), this, 1);
    m_rows.CreateVScroll();
    m_tabs.Create(WS_VISIBLE, CRect(0, 0, client.Width(), 22), this, kTabStrip);
    m_tabs.InsertItem(0, "All");
    m_tabs.InsertItem(1, "Common");
    m_tabs.InsertItem(2, "Custom");
    m_tabs.SetCurSel(0);
    return 0;
}

void WJList::SelectTab(int tab)
{
    // The focus moves to the tabs before the rows are rebuilt, so a field that had it loses it
    // while it still exists.
    m_tabs.SetFocus();
    m_tab = tab;
    // The editor keeps the tab number as well, and it must agree with m_tab.
    m_pEditor->m_inspectorTab = tab;
    BuildList();
}

int WJList::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The base class handles the creation first; the list and the tabs are then made as children
    // of this window.
    case WM_CREATE: CWnd::MessageMap(message, wParam, lParam); return OnCreate();
    case WM_SIZE: {
        const int width = static_cast<int>(lParam & 0xFFFF);
        const int height = static_cast<int>((lParam >> 16) & 0xFFFF);
        // A size message can arrive before OnCreate has made the children, so each is moved only
        // once it has a window.
        if (m_rows.m_hWnd != nullptr)
            m_rows.MoveWindow(0, kRowsTop, width, height - 23);
        if (m_tabs.m_hWnd != nullptr)
            m_tabs.MoveWindow(0, 0, width, 22);
        return CWnd::MessageMap(message, wParam, lParam);
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header != nullptr && header->idFrom == kTabStrip && header->code == TCN_SELCHANGE) {
            SelectTab(m_tabs.GetCurSel());
            return 1;
        }
        return CWnd::MessageMap(message, wParam, lParam);
    }
    case WM_PAINT: {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        // This grey shows where neither child covers the window, such as the strip between the
        // tabs and the rows.
        CBrush grey(0xC0C0C0u);
        dc.FillRect(&client, &grey);
        return 1;
    }
    default: return CWnd::MessageMap(message, wParam, lParam);
    }
}
