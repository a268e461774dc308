/*
 * Turns scroll messages into new values of the owning control's main binding. MessageMap splits a
 * message and hands it to the horizontal or vertical handler, Report derives a value from the code
 * and the binding's range, and Apply stores and sends it. m_firstReport ties the calls together:
 * Apply clears it and EndGesture sets it, so a gesture must be ended before the next one can run
 * the Activate macro. Taking the focus makes the owner the current gadget.
 */
#include "controls/VTVSliderCtrl.h"

#include <algorithm>
#include <climits>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "editor/VTCallback.h"
#include "hostshim/FreeFunctions.h"

namespace {

constexpr UINT kHScroll = 220;
constexpr UINT kVScroll = 221;
constexpr UINT kSetFocus = 224;
constexpr UINT kEndOfGesture = 6;

}  // namespace

VTCommon* VTVSliderCtrl::Binding() { return m_pOwner ? m_pOwner->GetCommon(-1) : nullptr; }

int VTVSliderCtrl::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The editor forwards a report with the slider's own handle: no other bar is meant then.
    CWnd* from = lParam ? CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam)) : nullptr;
    CScrollBar* bar = from != nullptr && from != this ? reinterpret_cast<CScrollBar*>(from) : nullptr;
    // The low 16 bits are the code and the next 16 the position: 0x00280005 is code 5 at position
    // 40.
    const UINT code = static_cast<UINT>(wParam & 0xFFFF);
    const UINT position = static_cast<UINT>(wParam >> 16 & 0xFFFF);
    switch (message) {
    case kHScroll:
        OnHScroll(code, position, bar);
        return 1;
    case kVScroll:
        OnVScroll(code, position, bar);
        return 1;
    case kSetFocus:
        OnSetFocus(reinterpret_cast<CWnd*>(wParam));
        return 1;
    default:
        return CSliderCtrl::MessageMap(message, wParam, lParam);
    }
}

void VTVSliderCtrl::Apply(VTCommon* block, long long v)
{
    VTCallback* callback = m_pOwner->GetCallback();
    // The macro runs before the new value is stored, and receives it limited only to int, not yet
    // to the binding's range.
    if (m_firstReport) {
        if (block->m_pActivate)
            callback->MidiMacroABuf(block, static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)));
        m_firstReport = 0;
    }
    const int value = static_cast<int>(std::clamp<long long>(v, block->m_min, block->m_max));
    callback->SetData(block, value, false);
    // Modes 0 and 4 transmit at each report; in other modes the value is only stored here.
    const int mode = block->GetCommMode();
    if (mode == 0 || mode == 4)
        callback->MidiMacroTBuf(block, value);
    m_pOwner->NewDispGadget();
}

void VTVSliderCtrl::Report(UINT code, UINT position, bool vertical)
{
    VTCommon* block = Binding();
    if (!block || code > 8)
        return;
    if (code == kEndOfGesture) {
        EndGesture();
        return;
    }
    // Positions run 0..max-min as the owner's range gives them: value - min, mirrored to
    // max - value when vertical (the maximum at the top); steps are taken on the values
    // themselves, up being larger.
    const long long min = block->m_min;
    const long long max = block->m_max;
    long long v = m_pOwner->GetCallback()->GetData(block);
    // With a range of 10 to 20, position 3 gives 13 horizontally and 17 vertically. Code 7 goes to
    // the minimum and code 8 to the maximum, exchanged when vertical.
    if (code <= 1)
        v = v < max ? v + 1 : v;
    else if (code <= 3)
        v = v > min ? v - 1 : v;
    else if (code <= 5)
        v = vertical ? max - static_cast<long long>(position) : position + min;
    else
        v = (code == 7) != vertical ? min : max;
    Apply(block, v);
}

void VTVSliderCtrl::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    Report(code, position, false);
    CSliderCtrl::OnHScroll(code, position, bar);
}

void VTVSliderCtrl::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    Report(code, position, true);
    CSliderCtrl::OnVScroll(code, position, bar);
}

void VTVSliderCtrl::EndGesture()
{
    VTCommon* block = Binding();
    if (!block)
        return;
    block->OnLButtonUp();
    m_firstReport = 1;
}

void VTVSliderCtrl::OnSetFocus(CWnd* previous)
{
    CSliderCtrl::OnSetFocus(previous);
    if (!m_pOwner)
        return;
    // A negative state means Shift is held: the focus click then only toggles the selection, and
    // the current gadget stays as it was.
    if (GetKeyState(VK_SHIFT) < 0) {
        m_pOwner->SetSelected(!m_pOwner->m_selected);
        return;
    }
    VTCallback* callback = m_pOwner->GetCallback();
    callback->CloseEditWindow();
    if (callback->GetCurrentGadget() != m_pOwner) {
        callback->SetCurrentGadget(m_pOwner);
        m_pOwner->Invalidate(false);
    }
    if (VTControl* current = callback->GetCurrentGadget())
        current->OnActivate();
}
