// TVTEdit: mouse editing. The hit test, presses, moves and releases handed to controls in their
// own coordinates, the patch dragged out to another window, the rubber band, moving and sizing
// selected controls in authoring mode, the audition note and the menus' status texts.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"

namespace {

// Bits of the flags word given to the mouse handlers.
constexpr UINT kKeyCommand = 0x01;
constexpr UINT kKeyShift = 0x10;
// A drag starts only when the pointer is more than this many pixels from the press on either axis:
// 15 is still a click, 16 is a drag.
constexpr int kDragThreshold = 15;
constexpr UINT kEditMouseRecord = WM_USER;

// The editor's cursors: 1 no drop here, 2 a drop is taken.
HCURSOR EditorCursor(int cursor)
{
    return LoadCursor(nullptr, cursor == 1 ? IDC_DISAPPEARING : cursor == 2 ? IDC_DRAGCOPY : 0);
}

// The pointer over an edge of a selected control, by edge: top, bottom, left, right.
constexpr UINT_PTR kEdgeCursors[] = {IDC_RESIZEUPDOWN, IDC_RESIZEUPDOWN, IDC_RESIZELEFTRIGHT,
                                     IDC_RESIZELEFTRIGHT};

// The range is half-open, so controls that touch do not share a pixel: left 10 with width 5 covers
// 10 to 14.
bool Within(int value, int low, int high) { return value >= low && value < high; }

}  // namespace

// ---- Hit tests ----------------------------------------------------------------------------------

VTControl* TVTEdit::IsInVTGadgetWindow(CPoint point, bool includeBackground)
{
    if (m_pDoc == nullptr)
        return nullptr;
    VTControlArray& controls = m_pDoc->m_controls;
    // The first match wins, so the array order kept by Sort decides between overlapping controls.
    // Positions are shifted by the scroll offset to match the client point.
    for (int i = 0; i < controls.GetSize(); ++i) {
        VTControl* control = controls.GetAt(i);
        // Authoring mode can pick disabled and background controls, which normal use passes over.
        // Hidden controls are skipped in both modes.
        if (!m_wjMode && ((!includeBackground && control->isAllBackground()) || control->GetDisable()))
            continue;
        const int left = control->m_left - m_scrollX;
        const int top = control->m_top - m_scrollY;
        if (!Within(point.x, left, left + control->m_width) ||
            !Within(point.y, top, top + control->m_height) || control->GetHide())
            continue;
        // Locked controls are out of reach in authoring mode unless full selection is on.
        if (m_wjMode && control->m_lock && !m_fullControlSelect)
            continue;
        // Layer 0 is always on. Any other layer must currently be shown.
        if (control->m_layer == 0 || m_pDoc->GetLayerState(control->m_layer) != 0)
            return control;
    }
    return nullptr;
}

// Finds the sizing edge near the point, in authoring mode only. The bands lie outside the control,
// so a press inside it still reaches the control. With top 10 and height 20, the inside is 10 to
// 29, the top band 8 to 9 and the bottom band 31 to 32. The side bands are 4 pixels wide. When
// nothing is hit, found and edge keep their old values.
bool TVTEdit::GetEditEdge(CPoint& point, VTControl** found, int* edge)
{
    if (!m_wjMode || m_pDoc == nullptr)
        return false;
    const int x = point.x + m_scrollX;
    const int y = point.y + m_scrollY;
    VTControlArray& controls = m_pDoc->m_controls;
    for (int i = 0; i < controls.GetSize(); ++i) {
        VTControl* control = controls.GetAt(i);
        if (control->GetHide() || control->m_lock ||
            (control->m_layer != 0 && m_pDoc->GetLayerState(control->m_layer) == 0))
            continue;
        const int left = control->m_left;
        const int top = control->m_top;
        const int right = left + control->m_width;
        const int bottom = top + control->m_height;
        // 0 is top, 1 bottom, 2 left and 3 right. OnMouseMove uses the number as an index into
        // kEdgeCursors, and OnLButtonDown adds 2 to get the drag mode, so all three must keep the
        // same order.
        int hit = -1;
        if (Within(x, left, right) && Within(y, top - 2, top))
            hit = 0;
        else if (Within(x, left, right) && y > bottom && y <= bottom + 2)
            hit = 1;
        else if (Within(y, top, bottom) && Within(x, left - 4, left))
            hit = 2;
        else if (Within(y, top, bottom) && x > right && x <= right + 4)
            hit = 3;
        if (hit < 0)
            continue;
        if (found != nullptr)
            *found = control;
        if (edge != nullptr)
            *edge = hit;
        return true;
    }
    return false;
}

// ---- Helpers ------------------------------------------------------------------------------------

CPoint TVTEdit::LocalPoint(VTControl* control, CPoint point) const
{
    // Client x 120 with a scroll of 30 is patch x 150, which is 50 inside a control whose left is
    // 100. The result lies outside the control's size when the pointer has left it.
    return CPoint(point.x + m_scrollX - control->m_left, point.y + m_scrollY - control->m_top);
}

// The document's audition channel wins over the window's copy. The button handlers call this first
// so that an audition note plays on the current channel.
void TVTEdit::SyncChannel()
{
    const Synth* synth = m_pDoc != nullptr ? m_pDoc->Info() : nullptr;
    if (synth != nullptr && synth->m_auditionChannel != m_midiChannel)
        m_midiChannel = synth->m_auditionChannel;
}

// Callers must have a document. The channel and ports are set before the note is started, and it
// sounds until a button release calls MidiPlayOff.
void TVTEdit::StartAudition()
{
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    const Synth* synth = m_pDoc->Info();
    if (basics == nullptr || synth == nullptr)
        return;
    basics->CntrlSetMidiCh(m_midiChannel);
    basics->CntrlSetPort(synth->m_portOut);
    basics->CntrlSetPortIn(synth->m_portIn);
    basics->MidiPlayPort(0, 0, 1, 1, m_midiChannel, synth->m_portOut);
}

void TVTEdit::ShowDragCursor(int cursor) { SetCursor(EditorCursor(cursor)); }

void TVTEdit::InitDrag(CPoint point, bool moveSelected)
{
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    // Without basics the type is taken as 5, which fails the test below, so no drag starts.
    const int type = basics != nullptr ? basics->MainProgramType(-1) : 5;
    if (type != 0 && type != 4)
        return;
    // Capture keeps moves and the release coming when the pointer leaves the window. OnLButtonUp
    // gives it back.
    SetCapture();
    m_dragFrameStart = point;
    m_dragFrameEnd = point;
    // The two drags exclude each other here: either the selected controls move or a rubber band
    // opens. Both begin with start and end at the same point.
    if (moveSelected) {
        m_dragInProgress = 1;
        Invalidate(FALSE);
    } else {
        m_selectFrameActive = 1;
    }
}

// The window a dragged patch is over and its kind (0 when none takes drops).
CWnd* TVTEdit::DropTargetUnderMouse(int* kind)
{
    *kind = 0;
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    CWnd* target = nullptr;
    CWnd* outer = nullptr;
    bool self = false;
    bool outerHoldsSelf = false;
    // A failed search leaves the kind at 0 and returns null. The outer window and the two self
    // flags are needed only for the call and are not used afterwards.
    if (basics == nullptr ||
        basics->FindDropWindow(m_pOwnerWnd, this, target, outer, self, outerHoldsSelf) == 0 ||
        target == nullptr)
        return nullptr;
    Message record = NewRecord(34);
    *kind = static_cast<int>(target->SendMessage(kEditMouseRecord, 1, reinterpret_cast<LPARAM>(&record)));
    return target;
}

// ---- Left button --------------------------------------------------------------------------------

void TVTEdit::OnLButtonDown(UINT flags, CPoint point)
{
    VTCallback* callback = m_pDoc != nullptr ? m_pDoc->Callback() : nullptr;
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    if (callback == nullptr || basics == nullptr)
        return;
    if (OmnitoneAutoDefine())
        return;
    SyncChannel();
    callback->CloseMiniKbd();
    if (m_ignoreNextLButtonDown) {
        // Skips a single press. OnCommand clears the flag too.
        m_ignoreNextLButtonDown = 0;
        return;
    }
    callback->SetLocalMousePos(point.x + m_scrollX, point.y + m_scrollY);
    // The point from which OnMouseMove measures the drag threshold and at which it opens the
    // rubber band.
    m_lButtonDownPoint = point;
    const bool inSet = m_pDoc->inGroup();
    if (inSet) {
        VTControl* control = IsInVTGadgetWindow(point, false);
        // Such a control gets the press without focus or set activation. The left-button state is
        // not set either, so OnMouseMove does not turn this press into a drag.
        if (control != nullptr && control->GetBlockWindowActivate()) {
            CPoint local = LocalPoint(control, point);
            control->LButtonDown(static_cast<int>(flags), local);
            return;
        }
    }
    callback->SetLButtonDown(true);
    m_mousePoint = point;
    m_lastMouseFlags = flags;
    SetFocus();
    // The set selects this patch only when the parent document answers 33090 with non-zero and the
    // group window answers 32975 with zero.
    if (!m_disableMDIActivate && inSet && m_pDoc->GetParentDoc() != nullptr &&
        m_pDoc->GetParentDoc()->SendMessage(33090, 0, reinterpret_cast<LPARAM>(this)) != 0 &&
        m_pGrpWnd != nullptr && m_pGrpWnd->SendMessage(32975) == 0 && m_pDoc->Info() != nullptr)
        callback->GrpSelect(m_pDoc->Info()->m_instrumentId);

    VTControl* edgeControl = nullptr;
    int edge = -1;
    // Edges are tested before controls because the bands lie outside their own control and can
    // cover part of a neighbour.
    if (m_wjMode && GetEditEdge(point, &edgeControl, &edge)) {
        edgeControl->BasicSelect(static_cast<int>(flags), &point);
        m_dragFrameStart = point;
        // Drag modes 2 to 5 stand for the top, bottom, left and right edges, so the right edge, 3,
        // becomes mode 5. Mode 1 is the patch drag.
        m_dragMode = edge + 2;
    } else if (VTControl* control = IsInVTGadgetWindow(point, false)) {
        m_mouseDown = 1;
        CPoint local = LocalPoint(control, point);
        if (m_wjMode) {
            if ((flags & kKeyCommand) == 0)
                control->LButtonDown(static_cast<int>(flags), local);
            else
                InitDrag(point, true);
        } else {
            // The control's common block is the current one while it handles the press. Push and
            // pop must stay paired around the call.
            callback->PushCommon(control->GetCommon(-1));
            control->LButtonDown(static_cast<int>(flags), local);
            callback->PopCommon();
        }
    } else if (GetEditEdge(point, &edgeControl, &edge)) {
        if (!edgeControl->GetSelected())
            edgeControl->SetSelected(1);
        m_dragFrameStart = point;
        m_dragMode = edge + 2;
    } else {
        callback->CloseEditWindow();
        // A press on empty space skips EdHiAllX only when Command or Shift is held and selected
        // controls are shown. If they are not shown, or extended selection is off, the press ends
        // here without the base class.
        const bool showSelected = basics->MainShowSelectedControl(-1) != 0;
        if (!((flags & (kKeyCommand | kKeyShift)) != 0 && showSelected))
            EdHiAllX(true);
        RebuildInspector();
        if (!showSelected || m_noExtendedSelect)
            return;
    }
    RebuildInspector();
    CWnd::OnLButtonDown(flags, point);
}

void TVTEdit::OnMouseMove(UINT flags, CPoint point)
{
    VTCallback* callback = m_pDoc != nullptr ? m_pDoc->Callback() : nullptr;
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    // Moves that report the same position as before are dropped, so holding the mouse still does
    // no work.
    if (callback == nullptr || basics == nullptr || point == m_mousePoint)
        return;
    StartTrackMouse();
    m_lastMouseFlags = flags;
    m_mousePoint = point;
    callback->SetLocalMousePos(point.x + m_scrollX, point.y + m_scrollY);

    if (callback->GetLButtonDown() && callback->GetCurrentGadget() == nullptr &&
        (std::abs(point.x - m_lButtonDownPoint.x) > kDragThreshold ||
         std::abs(point.y - m_lButtonDownPoint.y) > kDragThreshold)) {
        const bool option = GetKeyState(VK_OPTION) < 0;
        // Option swaps the two drags. Authoring mode without Option, or normal mode with it, opens
        // a rubber band. The other two combinations drag the whole patch out.
        if (m_wjMode != option) {
            HideValueTip();
            // This block runs again on each move past the threshold, and the test keeps an open
            // frame from restarting. The frame begins at the press point, so the distance already
            // covered is included.
            if (!m_selectFrameActive)
                InitDrag(m_lButtonDownPoint, false);
        } else if (m_dragMode == 0) {
            HideValueTip();
            m_dragMode = 1;
            SetFocus();
            SetCapture();
            m_dragCursor = 1;
            ShowDragCursor(1);
            return;
        }
    }

    if (!m_selectFrameActive && m_dragMode == 0)
        DisplayHelp(flags, point);

    if (!m_mouseDown && m_dragMode == 0 && m_pWJListEdit == nullptr && m_pTextEditWnd == nullptr &&
        !m_selectFrameActive && basics->MainActivateOnMouseOver(-1) != 0) {
        VTControl* control = IsInVTGadgetWindow(point, false);
        int selected = 0;
        // Counting stops at 2, which is enough to tell a multiple selection. Hovering then
        // activates nothing, so such a selection is left alone.
        for (int i = 0; i < m_pDoc->m_controls.GetSize() && selected < 2; ++i)
            selected += m_pDoc->m_controls.GetAt(i)->GetSelected() ? 1 : 0;
        if (control != nullptr && control != callback->GetCurrentGadget() && selected < 2) {
            callback->SetCurrentGadget(control);
            control->OnActivate();
        }
    }

    // A pressed control gets the moves even when the pointer is outside it. Nothing below runs, so
    // pressing a control cannot also size, drag or draw a frame.
    if (callback->GetLButtonDown() && m_mouseDown && !m_dragInProgress) {
        if (VTControl* current = callback->GetCurrentGadget()) {
            CPoint local = LocalPoint(current, point);
            current->MouseMove(static_cast<int>(flags), local);
        }
        CWnd::OnMouseMove(flags, point);
        return;
    }

    if (m_dragMode >= 2 && m_dragMode <= 5) {
        const bool vertical = m_dragMode <= 3;
        // The change since the last move, because the start point is set to the current point
        // after each pass. All selected controls get it, not only the one whose edge was grabbed.
        const int change = vertical ? point.y - m_dragFrameStart.y : point.x - m_dragFrameStart.x;
        for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i) {
            VTControl* control = m_pDoc->m_controls.GetAt(i);
            if (!control->GetSelected())
                continue;
            // Taken before the size changes, so the area the control gives up is redrawn too.
            CRect old(control->m_left - m_scrollX, control->m_top - m_scrollY,
                      control->m_left - m_scrollX + control->m_width,
                      control->m_top - m_scrollY + control->m_height);
            // A fresh copy for each control, so the limit applied to a small one does not hold
            // back the next.
            int d = change;
            switch (m_dragMode) {
            case 2:
                if (control->m_height < 2)
                    continue;
                // The bottom edge stays put and at least 2 pixels of height remain: with height 10
                // and d = 12, d becomes 8, the top moves down 8 and the height ends at 2.
                d = std::min(d, control->m_height - 2);
                control->m_top = static_cast<short>(control->m_top + d);
                control->m_height = static_cast<short>(control->m_height - d);
                break;
            case 3:
                if (control->m_height < 2)
                    continue;
                // The top stays put and only the height is limited: height 10 with d = -15 gives
                // 2, not -5.
                control->m_height = static_cast<short>(std::max(2, control->m_height + d));
                break;
            case 4:
                if (control->m_width <= 3)
                    continue;
                // The right edge stays put and at least 4 pixels of width remain: width 20 with d
                // = 30 moves the left side by 16 and leaves 4.
                d = std::min(d, control->m_width - 4);
                control->m_left = static_cast<short>(control->m_left + d);
                control->m_width = static_cast<short>(control->m_width - d);
                break;
            default:
                if (control->m_width <= 3)
                    continue;
                control->m_width = static_cast<short>(std::max(4, control->m_width + d));
                break;
            }
            // Both pairs of rows are refreshed because dragging the top or left edge changes
            // position and size together.
            MoveControlToUpdate(control);
            SizeControlToUpdate(control);
            callback->InvalidateRect(&old);
            control->OnSize();
        }
        m_dragFrameStart = point;
    } else if (m_dragMode == 1) {
        int kind = 0;
        CWnd* target = DropTargetUnderMouse(&kind);
        int cursor = 1;
        if (target != nullptr) {
            switch (kind) {
            case 17002:
            case 17003:
            case 17012:
            case 17017:
            case 19005: cursor = 2; break;
            // This kind decides for itself: a non-zero answer to 107 refuses the drop. OnLButtonUp
            // asks the same question again before it moves the patch.
            case 17000: {
                Message ask = NewRecord(107);
                cursor = target->SendMessage(kEditMouseRecord, 0, reinterpret_cast<LPARAM>(&ask)) != 0 ? 1 : 2;
                break;
            }
            // A window of this kind takes the patch unless it is this window's own parent.
            case 17001: cursor = target == GetParent() ? 1 : 2; break;
            default: break;
            }
        }
        m_dragCursor = cursor;
        ShowDragCursor(cursor);
        return;
    } else if (m_dragMode == 0) {
        int edge = -1;
        if (!m_dragInProgress && !m_selectFrameActive && GetEditEdge(point, nullptr, &edge))
            SetCursor(LoadCursor(nullptr, kEdgeCursors[edge]));
        if (m_dragInProgress) {
            Invalidate(FALSE);
            m_dragFrameEnd = point;
        } else if (m_selectFrameActive) {
            // The old frame is invalidated before the end point changes, then the new one, so no
            // trail is left. Both are normalised because the pointer may be above or left of the
            // start, and grown so the border is covered.
            CRect before(m_dragFrameStart, m_dragFrameEnd);
            before.NormalizeRect();
            before.InflateRect(4, 4);
            InvalidateRect(&before, FALSE);
            m_dragFrameEnd = point;
            CRect after(m_dragFrameStart, m_dragFrameEnd);
            after.NormalizeRect();
            after.InflateRect(4, 4);
            InvalidateRect(&after, FALSE);
        }
    }
    CWnd::OnMouseMove(flags, point);
}

void TVTEdit::OnLButtonUp(UINT flags, CPoint point)
{
    VTCallback* callback = m_pDoc != nullptr ? m_pDoc->Callback() : nullptr;
    if (callback == nullptr)
        return;
    callback->SetLButtonDown(false);
    m_lastMouseFlags = flags;
    // A Command drag has both flags set, since the press landed on a control. It must take this
    // branch so that the move is finished.
    if (!m_mouseDown || m_dragInProgress) {
        m_mouseDown = 0;
        if (m_dragMode != 0) {
            CRect client;
            GetClientRect(&client);
            int kind = 0;
            // Only a patch drag released outside the client area looks for a target. A release
            // over the window's own area, or the end of a sizing drag, just cleans up below.
            CWnd* target = m_dragMode == 1 && !client.PtInRect(point) ? DropTargetUnderMouse(&kind) : nullptr;
            if (target != nullptr && target != this) {
                switch (kind) {
                case 17001:
                case 17002:
                case 17012:
                case 17017:
                case 19005: doMoveTo(target, -1); break;
                case 17000: {
                    // 0 means the window accepts. It is sent 33022 before the patch arrives.
                    Message ask = NewRecord(107);
                    if (target->SendMessage(kEditMouseRecord, 0, reinterpret_cast<LPARAM>(&ask)) == 0) {
                        target->SendMessage(33022);
                        doMoveTo(target, -1);
                    }
                    break;
                }
                case 17003:
                    // The target is stored before XQParentChildCopy runs, and the move itself
                    // comes last.
                    m_pDropTarget = target;
                    XQParentChildCopy();
                    doMoveTo(target, -1);
                    break;
                default: break;
                }
            }
            if (m_dragCursor != 0) {
                SetCursor(LoadCursor(nullptr, 0));
                m_dragCursor = 0;
            }
            ReleaseCapture();
            m_dragMode = 0;
        } else {
            m_dragFrameEnd = point;
            if (m_dragInProgress) {
                Invalidate(FALSE);
                // The controls move once, by the whole distance. From (40, 40) to (55, 30) that is
                // dx 15 and dy -10. During the drag only the end point was updated.
                const int dx = m_dragFrameEnd.x - m_dragFrameStart.x;
                const int dy = m_dragFrameEnd.y - m_dragFrameStart.y;
                VTControlArray& controls = m_pDoc->m_controls;
                for (int i = 0; i < controls.GetSize(); ++i)
                    if (controls.GetAt(i)->GetSelected())
                        controls.GetAt(i)->MoveWindow(dx, dy);
                m_dragInProgress = 0;
                // A move can change the drawing order. When it does, the whole bitmap is redrawn,
                // because overlaps away from the moved controls may look different.
                const bool reordered = controls.Sort();
                if (reordered) {
                    CRect all(0, 0, m_bitmapWidth, m_bitmapHeight);
                    callback->InvalidateRect(&all);
                }
            }
            if (m_selectFrameActive) {
                m_selectFrameActive = 0;
                CRect frame(m_dragFrameStart, m_dragFrameEnd);
                frame.NormalizeRect();
                CRect grown = frame;
                grown.InflateRect(2, 2);
                InvalidateRect(&grown, FALSE);
                // The screen area was invalidated in client coordinates. Control positions are in
                // patch coordinates, so the scroll offset is added only now.
                frame.OffsetRect(m_scrollX, m_scrollY);
                for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i) {
                    VTControl* control = m_pDoc->m_controls.GetAt(i);
                    // Only the top left corner counts, borders included. A frame from (5, 5) to
                    // (20, 20) picks a wide control at (10, 10), while one that covers only its
                    // right half does not.
                    const bool inside = control->m_left >= frame.left && control->m_left <= frame.right &&
                                        control->m_top >= frame.top && control->m_top <= frame.bottom;
                    if (!inside || control->GetHide())
                        continue;
                    // In authoring mode any visible control can be selected. Otherwise it must be
                    // an enabled edit control.
                    if (m_wjMode || (control->isEditCtl() && !control->GetDisable()))
                        control->SetSelected(1);
                }
            }
            ReleaseCapture();
            DisplayHelp(flags, point);
        }
    } else {
        // The current gadget gets the release wherever the pointer is, so its local point may lie
        // outside the control.
        if (VTControl* current = callback->GetCurrentGadget()) {
            CPoint local = LocalPoint(current, point);
            current->LButtonUp(static_cast<int>(flags), local);
        }
        m_mouseDown = 0;
    }
    CWnd::OnLButtonUp(flags, point);
}

// ---- Right and middle buttons -------------------------------------------------------------------

void TVTEdit::OnRButtonDown(UINT flags, CPoint point)
{
    VTCallback* callback = m_pDoc != nullptr ? m_pDoc->Callback() : nullptr;
    if (callback == nullptr)
        return;
    callback->SetLButtonDown(false);
    if (OmnitoneAutoDefine())
        return;
    SyncChannel();
    m_lastMouseFlags = flags;
    // An open rubber band is finished first, as if the left button had been released.
    if (m_selectFrameActive)
        OnLButtonUp(flags, point);
    SetFocus();
    // Command with the right button plays the audition note instead. m_mouseDown is not set here,
    // and OnRButtonUp relies on that to know it should stop the note.
    if ((flags & kKeyCommand) != 0) {
        SetCapture();
        StartAudition();
        return;
    }
    // Authoring mode looks for no control, so the quick menu opens wherever the press lands.
    VTControl* control = m_wjMode ? nullptr : IsInVTGadgetWindow(point, false);
    if (control != nullptr) {
        if (control != callback->GetCurrentGadget()) {
            control->OnActivate();
            callback->SetCurrentGadget(control);
        }
        m_mouseDown = 1;
        CPoint local = LocalPoint(control, point);
        callback->PushCommon(control->GetCommon(-1));
        control->RButtonDown(static_cast<int>(flags), local);
        callback->PopCommon();
        m_pRButtonControl = control;
        return;
    }
    callback->CloseEditWindow();
    m_dragFrameStart = point;
    QuickMenu();
}

void TVTEdit::OnRButtonUp(UINT flags, CPoint point)
{
    VTBasics* basics = m_pDoc != nullptr ? m_pDoc->m_pBasics : nullptr;
    m_lastMouseFlags = flags;
    // A press on a control set m_mouseDown, and in that case no audition note was started by the
    // right button.
    if (!m_mouseDown && basics != nullptr)
        basics->MidiPlayOff();
    // The remembered control may have gone since the press. Its address is looked up in the
    // current list first, and the pointer is used only when it is still there.
    bool present = false;
    for (int i = 0; m_pDoc != nullptr && i < m_pDoc->m_controls.GetSize() && !present; ++i)
        present = m_pDoc->m_controls.GetAt(i) == m_pRButtonControl;
    if (present) {
        CPoint local = LocalPoint(m_pRButtonControl, point);
        m_pRButtonControl->RButtonUp(static_cast<int>(flags), local);
    }
    m_pRButtonControl = nullptr;
    if (m_pWJListEdit == nullptr)
        m_mouseDown = 0;
    ReleaseCapture();
    CWnd::OnRButtonUp(flags, point);
}

void TVTEdit::OnMButtonDown(UINT flags, CPoint point)
{
    SyncChannel();
    // With the capture the release arrives here even outside the window, so the note is stopped.
    // Unlike the right button, no Command key is needed.
    SetCapture();
    m_lastMouseFlags = flags;
    if (m_pDoc != nullptr)
        StartAudition();
    CWnd::OnMButtonDown(flags, point);
}

void TVTEdit::OnMButtonUp(UINT flags, CPoint point)
{
    m_lastMouseFlags = flags;
    ReleaseCapture();
    if (m_pDoc != nullptr && m_pDoc->m_pBasics != nullptr)
        m_pDoc->m_pBasics->MidiPlayOff();
    CWnd::OnMButtonUp(flags, point);
}

// ---- Clicks on child windows and menu texts ----------------------------------------------------

void TVTEdit::OnParentNotify(UINT message, LPARAM packedPoint)
{
    CWnd::OnParentNotify(message, packedPoint);
    // The range begins at WM_RBUTTONDOWN, so left presses on child windows stop here.
    if (message < WM_RBUTTONDOWN || message > WM_MBUTTONDOWN || m_pDoc == nullptr)
        return;
    VTCallback* callback = m_pDoc->Callback();
    // The casts keep the sign of each half, so 0xFFF6 is -10 and not 65526.
    const CPoint point(static_cast<short>(packedPoint & 0xFFFF),
                       static_cast<short>((packedPoint >> 16) & 0xFFFF));
    CWnd* child = ChildWindowFromPoint(point, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
    if (child != nullptr && child != this && child->GetDlgCtrlID() > 24989)
        return;
    VTControl* control = IsInVTGadgetWindow(point, false);
    if (control == nullptr || callback == nullptr)
        return;
    // Shift only toggles the selection. The press is not passed to the control and the current
    // gadget stays the same.
    if (GetKeyState(VK_SHIFT) < 0) {
        control->SetSelected(control->GetSelected() ? 0 : 1);
        return;
    }
    callback->CloseEditWindow();
    if (control != callback->GetCurrentGadget()) {
        callback->SetCurrentGadget(control);
        control->Invalidate(false);
    }
    // The control gets client coordinates here, not the local ones that the other button handlers
    // pass.
    control->ParentNotify(message, point.x, point.y);
    RebuildInspector();
}

void TVTEdit::OnMenuSelect(UINT itemId, UINT flags, HMENU menu)
{
    CWnd::OnMenuSelect(itemId, flags, menu);
    if (m_pOwnerWnd == nullptr)
        return;
    char text[256] = {};
    // Flag 0x10 marks an item that opens a submenu, which has no command id to look up. Its text
    // stays empty and is still sent, so it replaces the previous item's text.
    if ((flags & 0x10) == 0)
        ::LoadString(VTEditInstance(), itemId, text, sizeof text);
    Message record = NewRecord(32);
    // The buffer is local, so the owner must use or copy the text before the send returns.
    record.m_args[0] = text;
    m_pOwnerWnd->SendMessage(kEditMouseRecord, 0, reinterpret_cast<LPARAM>(&record));
}
