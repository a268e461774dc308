// VTControl: mouse, controller, NRPN and note input, short MIDI output, redraw requests,
// designer selection and moves, copying.
#include <cstring>

#include "controls/ControlDocuments.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Threads.h"
#include "midi/InAMidi.h"
#include "templates/ParmEdit.h"

namespace {

// Reads one setting by calling the given VTBasics member with -1. Without a VTBasics the answer is
// 0, which the callers here take as no drag threshold, sideways dragging and not running in a
// plug-in host.
int ControlInputBasics(VTCallback* callback, int (VTBasics::*setting)(int))
{
    VTBasics* basics = callback->GetVTBasics();
    return basics ? (basics->*setting)(-1) : 0;
}

// The nearest multiple of step: a remainder below half a step rounds down.
int Snap(int value, int step)
{
    // A step of zero would make the remainder below a division by zero, so such a step leaves the
    // value unsnapped.
    if (step <= 0)
        return value;
    const int rest = value % step;
    // With step 8, 11 has rest 3 and goes to 8, while 12 has rest 4, exactly half, and goes up to
    // 16.
    return rest * 2 < step ? value - rest : value - rest + step;
}

}  // namespace

// ---- Mouse ------------------------------------------------------------------------------------

int VTControl::BasicSelect(int flags, CPoint*)
{
    // The result tells the button handlers whether the click is used up: 1 makes them stop before
    // taking focus or opening an edit, 0 lets them go on.
    m_pCallback->CloseEditWindow();
    // Negative flags change neither the selection nor the current gadget, yet the handler still
    // goes on.
    if (flags < 0)
        return 0;
    // With flag 0x10 and the setting on, the click only toggles the selection. SetSelected may
    // still refuse, for instance on a locked control.
    if ((flags & 0x10) && ControlInputBasics(m_pCallback, &VTBasics::MainShowSelectedControl)) {
        SetSelected(!m_selected);
        return 1;
    }
    SetSelected(1);
    // The control is selected by now, but OnActivate runs only when it newly becomes the current
    // gadget.
    if (((flags & 0x01) && m_pCallback->GetWJMode()) || m_pCallback->GetCurrentGadget() == this)
        return 0;
    m_pCallback->SetCurrentGadget(this);
    InvalidateQueue(nullptr, false);
    OnActivate();
    return 0;
}

// Starts a drag: keeps the point that MouseMove measures from, captures the mouse and opens an
// edit on every block. LButtonUp is the counterpart that closes the edit and releases the capture.
void VTControl::LButtonDown(int flags, CPoint& point)
{
    if (BasicSelect(flags, &point))
        return;
    m_pCallback->SetFocus();
    m_lastX = point.x;
    m_lastY = point.y;
    m_pCallback->SetCapture();
    NotifyAutomation(1);
    NotifyVstEvent(1);
    m_changed = 0;
}

// Opens an edit as the left button does, but takes no capture and stores no drag point. RButtonUp
// closes it.
void VTControl::RButtonDown(int flags, CPoint& point)
{
    if (BasicSelect(flags, &point))
        return;
    m_pCallback->SetFocus();
    NotifyAutomation(1);
    NotifyVstEvent(1);
}

// Turns the distance from the last accepted point into whole value steps for DeltaVal. Small moves
// add up, because the stored point stays put until the threshold is passed.
void VTControl::MouseMove(int, CPoint& point)
{
    const int sensitivity = ControlInputBasics(m_pCallback, &VTBasics::MainMouseSens);
    int step;
    // A nonzero setting selects vertical dragging, zero horizontal dragging.
    if (ControlInputBasics(m_pCallback, &VTBasics::MainMouseEdit)) {
        const int d = point.y - m_lastY;
        if (d <= sensitivity && -d <= sensitivity)
            return;
        // Upward movement raises the value.
        step = -(d / (sensitivity + 1));
    } else {
        const int d = point.x - m_lastX;
        if (d <= sensitivity && -d <= sensitivity)
            return;
        // Past the threshold the quotient is at least one step either way. With sensitivity 3, 4
        // pixels give 4 / 4 = 1 and 9 pixels give 9 / 4 = 2.
        step = d / (sensitivity + 1);
    }
    // The remainder of the division is dropped here: after 9 pixels at sensitivity 3, the odd
    // pixel does not count towards the next step.
    m_lastX = point.x;
    m_lastY = point.y;
    DeltaVal(step, nullptr);
}

// Ends what LButtonDown began. The edit is closed on all blocks before the value is transmitted,
// and the capture is released last.
void VTControl::LButtonUp(int, CPoint&)
{
    NotifyAutomation(2);
    NotifyVstEvent(0);
    TransmitOnRelease(nullptr);
    m_pCallback->MidiPlayPort();
    m_pCallback->ReleaseCapture();
}

// Sends only the closing codes, since RButtonDown took no capture.
void VTControl::RButtonUp(int, CPoint&)
{
    NotifyAutomation(2);
    NotifyVstEvent(0);
}

// Sends the code to every block of the control, skipping empty slots. The callers here use 1 to
// open an edit and 2 to close it, and each 1 needs its 2.
void VTControl::NotifyAutomation(int code)
{
    for (int i = 0; i < GetNumCommon(); ++i) {
        if (VTCommon* block = GetCommon(i))
            block->NotifyAudioUnitEvent(code, 0);
    }
}

// The same walk for the VST side, where the codes differ: 1 opens an edit and 0 closes it.
void VTControl::NotifyVstEvent(int code)
{
    for (int i = 0; i < GetNumCommon(); ++i) {
        if (VTCommon* block = GetCommon(i))
            block->NotifyVstBeginEndEdit(code);
    }
}

// ---- MIDI input -------------------------------------------------------------------------------

void VTControl::CCVal(unsigned packed)
{
    // While m_ccState is zero the control ignores controller input altogether.
    if (!m_ccState)
        return;
    // The low byte of the message is not read. For 0x01400700 the number is 7, the value 64 and
    // the activate flag 1.
    const int number = (packed >> 8) & 0xFF;
    const int v = (packed >> 16) & 0xFF;
    const int activate = (packed >> 24) & 0xFF;
    for (int i = 0; i < GetNumCommon(); ++i) {
        VTCommon* block = GetCommon(i);
        // The controller is stored plus one so that 0 can mean none: a stored 8 answers to
        // controller 7.
        if (!block || block->m_activeController == 0 || block->m_activeController - 1 != number)
            continue;
        const int low = block->GetLow();
        const int high = block->GetHigh();
        const int offset = block->m_inputOffset;
        const int count = block->GetMapCount();
        int c;
        // Mode 1 takes the incoming value as it is, without scaling. With a map, the entry is
        // compared after offset and low are taken off, and the index of the first match becomes
        // the value.
        if (block->m_inputMode == 1) {
            if (!block->m_pMap) {
                c = v;
            } else {
                c = -1;
                for (int k = 0; k < count && c < 0; ++k) {
                    if (block->m_pMap[k] == v - offset - low)
                        c = k;
                }
                // A value the map does not hold ends the whole message.
                if (c < 0)
                    return;
            }
        } else if (block->m_pMap) {
            // Outside mode 1 the map is searched for the raw incoming value, with no offset or low
            // taken off. Here too a miss ends the message, though blocks handled earlier keep
            // their new values.
            c = -1;
            for (int k = 0; k < count && c < 0; ++k) {
                if (block->m_pMap[k] == v)
                    c = k;
            }
            if (c < 0)
                return;
        } else {
            // Spreads 128 controller positions over the range. For low 0, high 10 and offset 0, 64
            // gives 11 * 64 / 128 = 5 and 127 gives 10; without the + 1 the top would stop at 9.
            // The 64-bit product keeps wide ranges from overflowing.
            c = static_cast<int>((static_cast<long long>(high) - low + 1) * (v - offset) / 128);
        }
        // The offset comes back unscaled, so the sum can leave the block's range and is clamped
        // before it is passed on.
        int value = c + offset + low;
        if (value < low)
            value = low;
        else if (value > high)
            value = high;
        CC_NRPNSetVal(block, value, activate);
    }
}

// Stores one controller value in a block as a complete edit: open, store, redraw, update linked
// controls, close, then transmit if asked. A value equal to the current one does none of this, so
// repeated messages cause no traffic.
void VTControl::CC_NRPNSetVal(VTCommon* block, int value, int activate)
{
    if (!block || value == m_pCallback->GetData(block))
        return;
    block->NotifyVstBeginEndEdit(1);
    block->NotifyAudioUnitEvent(1, 0);
    int min;
    int max;
    GetMinMaxRaw(min, max);
    // Bounds as stored may be reversed (Max Value below Min Value): clamp to the sorted range.
    const int low = min < max ? min : max;
    const int high = min < max ? max : min;
    // Raw bounds of 100 and 0 sort to 0 and 100, so a value of 120 becomes 100 instead of being
    // forced to the wrong end.
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
    // The data must be in place before the linked controls are updated from this block.
    m_pCallback->SetDataOnly(block, value, false);
    InvalidateQueue(nullptr, false);
    m_pCallback->UpdateLinkedControls(block, false);
    // The edits close in reverse order of opening, so the audio unit pair stays nested inside the
    // VST pair.
    block->NotifyAudioUnitEvent(2, 0);
    block->NotifyVstBeginEndEdit(0);
    // Without the activate flag the value changes on screen and in the data, but nothing is
    // transmitted.
    if (activate) {
        OnActivate();
        // Comm mode 0 transmits at once; other modes leave it to a message to the document.
        if (block->GetCommMode() == 0)
            TransmitValue(block);
        else
            EditDocMessage(*m_pCallback, kMsgTransmitLater, 0, 0);
    }
    Invalidate(false);
    if (ControlInputBasics(m_pCallback, &VTBasics::MainNumericPopup) == 3)
        m_pCallback->ShowHelpForControl(this);
}

// Lets a played note set the value of each block according to its note editing mode: 1 always
// takes the note, 2 takes it and 3 takes the velocity only while this is the current gadget, and 4
// takes the note while m_midiFocus is set. Blocks in other modes are skipped.
void VTControl::NoteSetsVal(int note, int velocity)
{
    for (int i = 0; i < GetNumCommon(); ++i) {
        VTCommon* block = GetCommon(i);
        if (!block)
            continue;
        const bool current = m_pCallback->GetCurrentGadget() == this;
        int c;
        switch (block->m_noteEditing) {
        case 1:
            c = note;
            break;
        case 2:
            if (!current)
                continue;
            c = note;
            break;
        case 3:
            if (!current)
                continue;
            c = velocity;
            break;
        case 4:
            if (!m_midiFocus)
                continue;
            c = note;
            break;
        default:
            continue;
        }
        // The note offset marks the key that gives the lowest value. With low 1 and offset 60,
        // note 64 gives 64 + 1 - 60 = 5.
        SetVal(c + block->GetLow() - block->m_noteOffset, false, block, 0, true, false, false);
    }
}

// Meant to be told the id of the focused control: a matching id sets the flag NoteSetsVal tests in
// mode 4, another id clears it. Controls whose block is not in mode 4 keep their flag.
void VTControl::SetMIDIFocus(int id)
{
    VTCommon* block = GetCommon(-1);
    if (block && block->m_noteEditing == 4)
        m_midiFocus = id == m_id ? 1 : 0;
}

void VTControl::MIDIOut(unsigned message)
{
    const int channel = m_pCallback->GetVVar(44);
    // Keeps the message type and replaces the channel nibble. With channel 2, 0x643C90 becomes
    // 0x643C92.
    const unsigned status = (message & 0xF0) | (static_cast<unsigned>(channel) & 0x0F);
    message = (message & ~0xFFu) | status;
    unsigned char bytes[4] = {static_cast<unsigned char>(message),
                              static_cast<unsigned char>(message >> 8),
                              static_cast<unsigned char>(message >> 16),
                              static_cast<unsigned char>(message >> 24)};
    // Program change and channel pressure, status 0xC0 to 0xDF, carry one data byte; the rest are
    // sent with two.
    const int length = status >= 0xC0 && status <= 0xDF ? 2 : 3;
    m_pCallback->SendDataPort(bytes, length);
    // The editor hears its own message as if it had come in.
    MidiInRecord record = {};
    // The record lives on this stack frame, so its address must not be kept after the call.
    record.kind = kMidiInShort;
    record.message = message;
    record.port = static_cast<uint32_t>(m_pCallback->GetMIDIPort());
    EditDocMessage(*m_pCallback, kMsgShortMidiIn, 0, reinterpret_cast<LPARAM>(&record));
}

// ---- Redraw -----------------------------------------------------------------------------------

bool VTControl::InPluginHost() const { return ControlInputBasics(m_pCallback, &VTBasics::MainEnvironment) > 0; }

// Outside a plug-in host a missing window does not count as closed, so the redraw paths go on
// there.
bool VTControl::EditorClosedInHost() const { return InPluginHost() && m_pCallback->GetWnd() == nullptr; }

// The usual redraw request. It does nothing for a control that is hidden or has its own window,
// and may be put off.
void VTControl::Invalidate(bool erase)
{
    if (m_ownWindow || GetHide() || EditorClosedInHost())
        return;
    if (m_pCallback->GetDelayRender()) {
        // While rendering is delayed, the request is only noted on the control and on the
        // callback; no rectangle is invalidated yet.
        m_redrawPending = 1;
        m_pCallback->SetDelayRenderDirty();
        return;
    }
    InvalidateForce(erase);
}

// Skips the hidden, own-window and delay checks of Invalidate. ShowWindow needs this, because a
// control just hidden must still have its area redrawn.
void VTControl::InvalidateForce(bool erase)
{
    // A host may close the view while its documents go on: nothing to draw then.
    if (EditorClosedInHost())
        return;
    m_imageDirty = 1;
    CRect rect;
    GetRect(rect);
    // Foreground controls that share this rectangle must be drawn again when something behind them
    // changes.
    if (!isForeground())
        m_pCallback->InvalidateForegroundControls(&rect);
    m_pCallback->InvalidateRect(this, &rect, erase);
}

// Redraw request for code that may run on another thread. On the main thread it becomes a plain
// Invalidate and the block plays no part.
void VTControl::InvalidateQueue(VTCommon* block, bool)
{
    if (GetHide() || EditorClosedInHost())
        return;
    if (IsMainThread()) {
        Invalidate(false);
        return;
    }
    // Never drawn off the document's thread: the document redraws on its own.
    if (GetNumCommon() <= 1) {
        // The number tells the document how to read the last argument: 9 goes with a control id, 0
        // below with a block's m_vstId.
        EditDocMessage(*m_pCallback, kMsgQueueControlRedraw, 9, m_id);
        return;
    }
    block = BlockOrMain(block);
    if (block)
        EditDocMessage(*m_pCallback, kMsgQueueControlRedraw, 0, block->m_vstId);
}

void VTControl::ShowWindow(int show)
{
    const int hidden = show ? 0 : 1;
    // Compared as truth values, so a repeated call with the same state costs no redraw.
    if ((m_hidden != 0) == (hidden != 0))
        return;
    m_hidden = hidden;
    // Outside a plug-in host the redraw is made directly; inside one it is left to the document,
    // with code 12 and the control id.
    if (ControlInputBasics(m_pCallback, &VTBasics::MainEnvironment) == 0)
        InvalidateForce(false);
    else
        EditDocMessage(*m_pCallback, kMsgQueueControlRedraw, 12, m_id);
}

void VTControl::doPaint(CDC& dc)
{
    // Must be set before Paint. A disabled control is drawn at the fixed level 160, whatever its
    // own transparency.
    dc.SetAlphaTransparency(m_disabled ? 160 : m_transparency);
    Paint(dc);
}

// The region starts at 0, 0, so the dc must have its origin at the control's corner. ClearClipping
// is to follow once the clipped drawing is done.
void VTControl::SetRoundRectClipping(CDC& dc, CDC&, int ew, int eh)
{
    dc.GetClip();
    CRgn region;
    region.CreateRoundRectRgn(0, 0, m_width, m_height, ew, eh);
    dc.SelectClipRgn(&region);
}

void VTControl::ClearClipping(CDC& dc) { dc.SetClip(); }

// ---- Designer ---------------------------------------------------------------------------------

void VTControl::SetSelected(int selected)
{
    // A locked control cannot be selected unless full selection is on, and loses a selection it
    // already has.
    if (!m_pCallback->GetFullControlSelect() && m_lock) {
        if (m_selected) {
            m_selected = 0;
            Invalidate(false);
        }
        return;
    }
    // Controls other than edit controls are chosen only while templates are authored.
    if (m_style == 0 || m_pCallback->GetWJMode())
        m_selected = static_cast<BYTE>(selected);
    m_imageDirty = 1;
    Invalidate(false);
}

// Shows a new position in the rows BuildParmEditList stored. The slots may be empty, so each is
// checked.
void VTControl::UpdateWJControls()
{
    for (SWordEdit* row : m_positionRows) {
        if (row)
            row->Refresh();
    }
}

void VTControl::MoveWindow(int dx, int dy)
{
    CRect old;
    // Taken before the move, so that the area left behind can be redrawn.
    GetRect(old);
    m_left = static_cast<short>(m_left + dx);
    m_top = static_cast<short>(m_top + dy);
    if (m_left < 0)
        m_left = 0;
    if (m_top < 0)
        m_top = 0;
    if (m_pCallback->GetGridEnable()) {
        VTBasics* basics = m_pCallback->GetVTBasics();
        // Without a VTBasics the grid is 1 and snapping changes nothing.
        const int gridW = basics ? basics->MainGridW(-1) : 1;
        const int gridH = basics ? basics->MainGridH(-1) : 1;
        VTControl* frame = m_pCallback->InBitmapControl(this);
        const int baseX = frame ? frame->m_left : 0;
        const int baseY = frame ? frame->m_top : 0;
        // Snaps relative to the surrounding bitmap control. With its left edge at 10 and a grid of
        // 8, a control at 23 has distance 13, which snaps to 16, and ends at 26.
        int x = Snap(m_left - baseX, gridW);
        int y = Snap(m_top - baseY, gridH);
        if (frame) {
            // Inside a bitmap control nothing sits on its edge.
            if (x == 0)
                x = gridW;
            if (y == 0)
                y = gridH;
        }
        m_left = static_cast<short>(x + baseX);
        m_top = static_cast<short>(y + baseY);
    }
    m_pCallback->CalcBitmapSize();
    m_pCallback->InvalidateRect(&old);
    Invalidate(false);
    m_imageDirty = 1;
    UpdateWJControls();
}

// Called after the size fields have changed, as the width and height rows do; it only brings the
// picture and the screen up to date.
void VTControl::OnSize()
{
    m_pCallback->CalcBitmapSize();
    Invalidate(false);
}

// Places the control at an absolute position. A negative coordinate leaves that axis as it is.
void VTControl::SetWindowPos(int x, int y)
{
    CRect old;
    GetRect(old);
    if (x >= 0)
        m_left = static_cast<short>(x);
    if (y >= 0)
        m_top = static_cast<short>(y);
    if (m_pCallback->GetWJMode()) {
        VTBasics* basics = m_pCallback->GetVTBasics();
        const int gridW = basics ? basics->MainGridW(-1) : 1;
        const int gridH = basics ? basics->MainGridH(-1) : 1;
        if (gridW > 0)
            m_left = static_cast<short>(m_left - m_left % gridW);
        if (gridH > 0)
            m_top = static_cast<short>(m_top - m_top % gridH);
    }
    m_pCallback->CalcBitmapSize();
    if (!GetHide())
        m_pCallback->InvalidateRect(&old);
    Invalidate(false);
    UpdateWJControls();
}

void VTControl::Copy(VTControl& source, bool newId, bool)
{
    m_id = source.m_id;
    m_oldId = source.m_oldId;
    // A fresh id is made only if the source has no separate old id. Otherwise both ids are kept,
    // even when a new one was asked for.
    if (newId && (source.m_oldId == 0 || source.m_oldId == source.m_id)) {
        m_id = static_cast<WORD>(m_pCallback->GetUniqueId(source.m_id));
        m_oldId = 0;
    }
    m_left = source.m_left;
    m_top = source.m_top;
    m_width = source.m_width;
    m_height = source.m_height;
    m_style = source.m_style;
    m_createHidden = source.m_createHidden;
    m_hidden = source.m_hidden;
    m_layer = source.m_layer;
    std::memcpy(m_name, source.m_name, sizeof m_name);
    CopyHelp(source);
    m_frameStyle = source.m_frameStyle;
    m_lock = source.m_lock;
    m_excludeFromWindowSize = source.m_excludeFromWindowSize;
    m_htmlHelp = source.m_htmlHelp;
    m_initTransparency = source.m_initTransparency;
    m_transparency = source.m_transparency;
    // The copy starts unselected whatever the state of the source.
    m_selected = 0;
}
