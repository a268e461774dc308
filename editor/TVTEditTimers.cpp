// The editor window's timers and the document's timer-side work: control timers, NRPN
// completion and the transmit schedule, deferred transmission, the host-automation ring's
// commands and redraws asked from other threads.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "controls/VTButtonControl.h"
#include "controls/VTCommon.h"
#include "controls/VTCustomControl.h"
#include "controls/VTControl.h"
#include "controls/VTMultiToggleControl.h"
#include "controls/VTTimerControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"

namespace {

// A repeating timer shorter than this would keep the main loop busy.
constexpr UINT kMinTimerPeriod = 10;
// The control timer's period while a control follows the pointer or a custom control runs.
constexpr long long kControlPeriod = 50;

// Each id is also a bit number in the 32-bit m_runningTimers, so ids must be unique and below 32.
enum : UINT_PTR {
    kTimerRefresh = 1,
    kTimerAutomation = 2,
    kTimerControls = 3,
    kTimerSchedule = 11,
    kTimerTransmit = 12,
};

}  // namespace

// ---- Window timers ---------------------------------------------------------------------------

bool TVTEdit::RunTimer(UINT_PTR id, UINT milliseconds)
{
    // One bit stands for each running timer, so timer 3 is the bit with value 8. A timer that
    // already runs keeps its period; to change it, stop the timer first as ScheduleControlTick
    // does.
    const uint32_t bit = uint32_t{1} << id;
    if (m_runningTimers & bit)
        return true;
    // The bit is set only after SetTimer has succeeded, so a failed start can be tried again by
    // the next call.
    if (!SetTimer(id, milliseconds, nullptr))
        return false;
    m_runningTimers |= bit;
    return true;
}

void TVTEdit::StopTimer(UINT_PTR id)
{
    const uint32_t bit = uint32_t{1} << id;
    if (!(m_runningTimers & bit))
        return;
    m_runningTimers &= ~bit;
    KillTimer(id);
}

UINT TVTEdit::NextControlTick(DWORD now)
{
    // Gives the milliseconds until the first service control needs a tick, or kNoControlTick when
    // none does. A 0 is a real answer and means at once.
    if (!m_pDoc)
        return kNoControlTick;
    long long soonest = -1;
    const auto want = [&](long long wait) {
        if (soonest < 0 || wait < soonest)
            soonest = wait;
    };
    for (VTControl* control : m_pDoc->m_serviceControls) {
        if (auto* button = dynamic_cast<VTButtonControl*>(control)) {
            // The signed 32-bit difference stays right when the tick counter wraps. Pressed at
            // 1000 with a minimum of 200, the button waits 50 at 1150; at 1300 the difference is
            // -100 and is raised to 0.
            if (button->m_releasePending)
                want(std::max<long long>(
                    0, static_cast<int32_t>(button->m_pressTime + button->m_minRelease - now)));
        } else if (auto* toggle = dynamic_cast<VTMultiToggleControl*>(control)) {
            if (toggle->WantsTicks())
                want(kControlPeriod);
        } else if (auto* timer = dynamic_cast<VTTimerControl*>(control)) {
            const long long wait = timer->MsUntilDue(now);
            // A negative answer does not mean at once: it is replaced by the regular period of 50.
            want(wait < 0 ? kControlPeriod : wait);
        } else if (auto* custom = dynamic_cast<VTCustomControl*>(control); custom && custom->m_pLibrary) {
            want(kControlPeriod);  // a custom control's library keeps its own time
        }
    }
    // The cap keeps a very long wait from reaching UINT_MAX itself.
    return soonest < 0 ? kNoControlTick : static_cast<UINT>(std::min<long long>(soonest, UINT_MAX - 1));
}

void TVTEdit::ScheduleControlTick(bool afterTick)
{
    const DWORD now = m_clock ? m_clock() : GetTickCount();
    const UINT wait = NextControlTick(now);
    if (wait == kNoControlTick) {
        StopTimer(kTimerControls);
        return;
    }
    const DWORD due = now + wait;
    const bool running = (m_runningTimers & (uint32_t{1} << kTimerControls)) != 0;
    // A call from outside the tick can only bring a running timer forward: with a tick due at
    // 1000, a new due time of 1050 changes nothing and one of 980 restarts it. After a tick the
    // old due time has passed, so the comparison is skipped.
    if (!afterTick && running && static_cast<int32_t>(due - m_controlTickDue) >= 0)
        return;
    // RunTimer leaves a running timer alone, so the stop must come first for the new period to
    // take effect.
    StopTimer(kTimerControls);
    if (RunTimer(kTimerControls, std::max(wait, kMinTimerPeriod)))
        m_controlTickDue = due;
}

void TVTEdit::WakeTimers()
{
    // On another thread the call only posts a message to the window and touches no timer state.
    if (!IsMainThread()) {
        PostMessage(kMsgWakeTimers, 0, 0);
        return;
    }
    VTEditDoc* doc = m_pDoc;
    if (!m_created || !doc || !doc->GetDataFile())
        return;
    if (m_pExtras && m_pExtras->m_modified) {
        // The setting counts seconds and one second is added: 0 gives 1000 ms and 4 gives 5000 ms.
        const int refresh = m_pBasics ? m_pBasics->MainRefresh(-1) : 0;
        if (!RunTimer(kTimerRefresh, static_cast<UINT>(refresh * 1000 + 1000)))
            ::MessageBox(nullptr, "Timer failed to allocate", nullptr, 0);
    }
    ScheduleControlTick(false);
    // OnTimer stops the schedule timer on exactly the opposite condition, so the two tests must be
    // changed together.
    if (doc->PendingTransmits() > 0 || doc->m_dataEntryDeadline) {
        const int environment = m_pBasics ? m_pBasics->MainEnvironment(-1) : 0;
        RunTimer(kTimerSchedule, environment == 7 ? 250 : 100);
    }
}

void TVTEdit::DeferTransmit()
{
    // Several calls before the timer fires lead to one transmission, as the flag is already set
    // and RunTimer does not restart the timer.
    m_deferredTransmit = true;
    RunTimer(kTimerTransmit, DataTimerPeriod());
}

UINT TVTEdit::TransmitTimerPeriod(DWORD length)
{
    // In 64 bits: a patch above about 4 MB wraps a 32-bit product.
    const uint64_t period = uint64_t{length} * 1000 / 300;
    // The period allows one second per 300 bytes, so 3000 bytes give 10000 ms. A length of 0 is
    // raised to 10 ms, and a result beyond 32 bits is held at UINT_MAX.
    return static_cast<UINT>(std::clamp<uint64_t>(period, kMinTimerPeriod, UINT_MAX));
}

void TVTEdit::RenderOnTimer()
{
    VTEditDoc* doc = m_pDoc;
    // While the template is busy the pending mark stays set, so a later tick does the redraws.
    if (!doc || doc->TemplateBusy() || !doc->m_renderPending)
        return;
    // This mark, like each control's own, is cleared before the work it stands for, so a request
    // made meanwhile is kept for the next tick and not wiped.
    doc->m_renderPending = 0;
    VTControl* current = m_pCallback ? m_pCallback->GetCurrentGadget() : nullptr;
    VTControlArray& controls = doc->m_controls;
    for (int i = 0; i < controls.GetSize(); ++i) {
        VTControl* control = controls.GetAt(i);
        if (!control || !control->m_redrawPending)
            continue;
        control->m_redrawPending = 0;
        control->InvalidateForce(false);
        if (control == current)
            ShowValueTip(control);
    }
}

void TVTEdit::OnTimer(UINT_PTR id)
{
    VTEditDoc* doc = m_pDoc;
    if (!doc || !doc->GetDataFile())
        return;
    VTCallback* callback = doc->Callback();
    // The control, schedule and transmit timers return from inside their cases; the other ids go
    // on to the common tail below.
    switch (id) {
    case kTimerControls: {
        const DWORD now = m_clock ? m_clock() : GetTickCount();
        // Copied: a control's timer may rebuild the template's lists.
        const std::vector<VTControl*> controls = doc->m_serviceControls;
        for (VTControl* control : controls)
            control->OnTimer(now);
        // Computed after the controls have run, since their handlers can change what is due next.
        ScheduleControlTick(true);
        return;
    }
    case kTimerSchedule: {
        const DWORD now = m_clock ? m_clock() : GetCurrentTime();
        // A deadline of 0 means none is set. The signed difference keeps the comparison right when
        // the clock wraps.
        if (doc->m_dataEntryDeadline && static_cast<int32_t>(now - doc->m_dataEntryDeadline) >= 0)
            doc->ProcessNRPN();
        doc->docTimer();
        // A transmission scheduled from another thread after this look starts the timer anew.
        if (doc->PendingTransmits() == 0 && !doc->m_dataEntryDeadline)
            StopTimer(kTimerSchedule);
        return;
    }
    case kTimerTransmit:
        // Turns the repeating timer into a single shot. The stop and the cleared flag come before
        // the send, so a DeferTransmit made during it can start the timer again.
        StopTimer(kTimerTransmit);
        if (m_deferredTransmit) {
            m_deferredTransmit = false;
            if (callback)
                callback->MidiSendDataFile();
        }
        return;
    case kTimerAutomation: {
        // Queued commands run first, so redraws and visibility changes they ask for can be served
        // in the same tick.
        doc->AutomationQueue();
        RenderOnTimer();
        bool changed = false;
        VTControlArray& controls = doc->m_controls;
        // The window's flag saves the walk when no control has a change waiting. On a control, 2
        // means show and any other nonzero value means hide.
        if (m_pendingVisibility) {
            m_pendingVisibility = false;
            for (int i = controls.GetSize(); i-- > 0;) {
                VTControl* control = controls.GetAt(i);
                if (!control || !control->m_pendingVisibility)
                    continue;
                // A control visible so far is invalidated before the change as well as after it,
                // so the area it leaves is marked for repainting.
                if (!control->GetHide())
                    control->Invalidate(false);
                control->SetHide(control->m_pendingVisibility == 2 ? 0 : 1);
                control->Invalidate(false);
                control->m_pendingVisibility = 0;
                changed = true;
            }
        }
        // Everything is redrawn here, so the marks of single controls are dropped; RenderOnTimer
        // would otherwise draw them a second time.
        if (callback && callback->GetRedraw()) {
            callback->SetRedraw(false);
            for (int i = 0; i < controls.GetSize(); ++i) {
                VTControl* control = controls.GetAt(i);
                if (control && control->m_redrawPending) {
                    control->m_redrawPending = 0;
                    changed = true;
                }
            }
            callback->Invalidate();
        }
        if (changed)
            RefreshValueTip();
        break;
    }
    default:
        break;
    }
    // Common tail: an edit since the last tick latches the document's modified state.
    if (m_pExtras && m_pExtras->m_modified) {
        doc->m_editModified = 1;
        if (callback)
            callback->SetDirty(false);
    }
    // One tick is enough for this timer; WakeTimers starts it again while m_modified is set.
    if (id == kTimerRefresh)
        StopTimer(kTimerRefresh);
    CWnd::OnTimer(id);
}

// ---- Document side ---------------------------------------------------------------------------

void VTEditDoc::AutomationQueue()
{
    // The lock is held for one pair at a time, so a command that writes to the ring runs free.
    int command = 0, value = 0;
    // The loop ends when the ring gives nothing more, so commands added by a running command are
    // handled in the same call.
    while (TakeAutomationCmd(command, value))
        RunAutomationCmd(command, value);
}

void VTEditDoc::RunAutomationCmd(int command, int value)
{
    using Action = void (*)(VTEditDoc&, int value);
    // By command number; the odd of each hide/show pair hides.
    static const Action kActions[] = {
        /* 0 */ [](VTEditDoc& d, int v) {
            // The id may have no binding and the binding no control; either way the command does
            // nothing.
            if (VTCommon* binding = d.GetCommonByVstID(v); binding && binding->m_pControl)
                binding->m_pControl->Invalidate(false);
        },
        /* 1 */ [](VTEditDoc& d, int v) { d.GadgetShowHide(0, v); },
        /* 2 */ [](VTEditDoc& d, int v) { d.GadgetShowHide(1, v); },
        /* 3 */ [](VTEditDoc& d, int v) {
            // Two 16-bit numbers share the value, the first in the low half: 0x00050002 gives 2
            // and 5. The DWORD cast keeps the sign bit from being copied down, so an upper half of
            // 0x8001 arrives as 32769.
            d.GadgetShowHideBlock(0, v & 0xFFFF, static_cast<int>(static_cast<DWORD>(v) >> 16));
        },
        /* 4 */ [](VTEditDoc& d, int v) {
            d.GadgetShowHideBlock(1, v & 0xFFFF, static_cast<int>(static_cast<DWORD>(v) >> 16));
        },
        /* 5 */ [](VTEditDoc& d, int v) { d.LayerShowHide(0, v); },
        /* 6 */ [](VTEditDoc& d, int v) { d.LayerShowHide(1, v); },
        /* 7 */ [](VTEditDoc& d, int v) { d.MasterLayerShowHide(0, v); },
        /* 8 */ [](VTEditDoc& d, int v) { d.MasterLayerShowHide(1, v); },
        /* 9 */ [](VTEditDoc& d, int v) {
            if (VTControl* control = d.m_controls.GetControlByID(v))
                control->Invalidate(false);
        },
        /* 10 */ [](VTEditDoc& d, int v) {
            if (VTCommon* binding = d.GetCommonByVstID(v); binding && d.Callback())
                d.Callback()->UpdateLinkedControls(binding, false);
        },
        /* 11 */ [](VTEditDoc& d, int) { d.m_controls.InvalidateVisible(true); },
        /* 12 */ [](VTEditDoc& d, int v) {
            if (VTControl* control = d.m_controls.GetControlByID(v))
                control->InvalidateForce(false);
        },
    };
    // The position in the table is the command number, so entries must keep their order. A number
    // outside the table is ignored.
    if (command >= 0 && static_cast<size_t>(command) < std::size(kActions))
        kActions[command](*this, value);
}

VTControl* VTEditDoc::GetNRPNControl()
{
    // Assignment bytes hold the number plus one; 0 is unassigned.
    const BYTE msb = static_cast<BYTE>(m_nrpn[0] + 1);
    // Received numbers 1 and 8 are compared as 2 and 9. A 255 wraps to 0 in the BYTE, which no
    // assigned byte equals.
    const BYTE lsb = static_cast<BYTE>(m_nrpn[1] + 1);
    for (int i = 0; i < m_controls.GetSize(); ++i) {
        VTControl* control = m_controls.GetAt(i);
        if (!control || control->GetNumCommon() == 0 || control->m_disabled)
            continue;
        const VTCommon* binding = control->GetCommon(0);
        if (!binding)
            continue;
        // An assigned MSB must match, and an LSB of 0 then accepts every LSB. With no MSB
        // assigned, the LSB must be assigned and match by itself. The first fitting control in
        // list order wins, judged by its binding 0 alone.
        if (binding->m_nrpnMsb ? binding->m_nrpnMsb == msb &&
                                     (binding->m_nrpnLsb == 0 || binding->m_nrpnLsb == lsb)
                               : binding->m_nrpnLsb != 0 && binding->m_nrpnLsb == lsb)
            return control;
    }
    return nullptr;
}

void VTEditDoc::SetDataOnly(int controlId, int value)
{
    // The number goes to ControlAtIndex, unlike the ids that RunAutomationCmd looks up with
    // GetControlByID.
    VTControl* control = ControlAtIndex(controlId);
    VTCommon* binding = control ? control->GetCommon(0) : nullptr;
    if (!binding)
        return;
    // Without instrument info there is no port to compare with, and the input counts as coming
    // from the expected one.
    const bool otherPort = m_pInfo && m_lastInputPort != m_pInfo->m_portIn;
    control->CC_NRPNSetVal(binding, value, otherPort);
}

void VTEditDoc::ProgramControlW() {}

int VTEditDoc::VTV11UpdateProcessing() { return 0; }
