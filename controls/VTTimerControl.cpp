// VTTimerControl: the "TIMR" record, the catch-up rule of its ticks and the designer's rows.
#include "controls/VTTimerControl.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "controls/ControlPaint.h"
#include "controls/ControlRows.h"
#include "controls/ControlShared.h"
#include "controls/VTCommon.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "templates/ParmEdit.h"

namespace {

const char kTimerTag[4] = {'T', 'I', 'M', 'R'};
const char* const kTimerModeNames[] = {"Fixed Frequency", "Use Variable"};
// A timer further behind than this many periods gives up the missed runs.
constexpr long long kMaxCatchUp = 11;

}  // namespace

DWORD (*VTTimerControl::Clock)() = GetTickCount;

VTControl* CreateTimerControl(VTCallback& callback) { return new VTTimerControl(callback); }

VTTimerControl::VTTimerControl(VTCallback& callback) : VTInvisibleControl(callback, 18)
{
    m_excludeFromWindowSize = 1;
    strcpy(m_name, "Timer");
    m_width = 40;
    m_height = 16;
    m_nextDue = Clock() + m_frequency;
}

// ---- Record -----------------------------------------------------------------------------------

unsigned VTTimerControl::SaveSize()
{
    return HeadSize() + 14;
}

void VTTimerControl::FlipThis() { FlipLong(m_frequency); }

void VTTimerControl::Save(unsigned char* buffer, unsigned size)
{
    const unsigned total = SaveSize();
    if (!buffer || size < total)
        return;
    const unsigned at = WriteRecordHead(*this, m_pCommon, buffer, total, kTimerTag);
    record::Writer t(buffer + at, total - at);
    t.Byte(m_timerMode);
    t.Byte(m_variable);
    t.Long(m_frequency);
}

// Fields the record does not hold keep their values: an older or cut record loads as far as
// it goes.
void VTTimerControl::Load(unsigned char* buffer, unsigned size)
{
    record::Reader r(nullptr, 0);
    if (!LoadRecordHead(*this, m_pCommon, buffer, size, kTimerTag, r))
        return;
    m_timerMode = static_cast<BYTE>(r.Byte(m_timerMode));
    m_variable = static_cast<BYTE>(r.Byte(m_variable));
    m_frequency = r.Long(m_frequency);
}

// ---- Ticks ------------------------------------------------------------------------------------

long long VTTimerControl::Period()
{
    const long long period =
        m_timerMode == 1 ? m_pCallback->GetVVar(m_variable) : static_cast<long long>(m_frequency);
    // Due times are told apart by their signed 32-bit distance: a longer period (a frequency
    // above the designer's range, from a hand-made record) waits the longest that can tell.
    return std::min<long long>(period, INT32_MAX);
}

long long VTTimerControl::MsUntilDue(unsigned long tick)
{
    if (Period() < 1)
        return -1;
    const auto ahead = static_cast<int32_t>(m_nextDue - static_cast<DWORD>(tick));
    return ahead > 0 ? ahead : 0;
}

void VTTimerControl::OnTimer(unsigned long tick)
{
    const long long period = Period();
    if (period < 1)
        return;
    const DWORD now = static_cast<DWORD>(tick);
    // Due times compare by their signed distance, so the schedule runs on across the
    // wrap of the 32-bit tick count.
    while (static_cast<int32_t>(now - m_nextDue) >= 0) {
        if (m_pCommon)
            m_pCallback->MidiMacroABuf(m_pCommon, static_cast<int>(m_nextDue));
        if (static_cast<long long>(static_cast<int32_t>(now - m_nextDue)) / period >= kMaxCatchUp)
            m_nextDue = now;
        m_nextDue += static_cast<DWORD>(period);
    }
}

// ---- Painting ---------------------------------------------------------------------------------

// The authoring indicator; Paint leaves it out, so a timer shows only its frame.
void VTTimerControl::PaintControl(CDC& dc, CDC&, int w, int h)
{
    if (m_pCallback->GetWJMode())
        PaintNamePlate(*this, dc, w, h, 0x007F00);
}

// ---- Designer ---------------------------------------------------------------------------------

void VTTimerControl::Copy(VTControl& source, bool newId, bool)
{
    if (!CopyBase(source, newId))
        return;
    auto& other = static_cast<VTTimerControl&>(source);
    m_timerMode = other.m_timerMode;
    m_frequency = other.m_frequency;
    m_variable = other.m_variable;
}

void VTTimerControl::BuildParmEditList(CPtrArray& rows, bool all)
{
    if (!AddGeneralRows(*this, m_pCommon, rows, all, "Timer Control", "Common (Activate)"))
        return;
    rows.Add(new HeaderEdit(*this, nullptr, "Timer Parameters", "Timer specific parameters"));
    rows.Add(new UByteListEdit(&m_timerMode, ListNames(kTimerModeNames), 0, *this, nullptr,
                               "Timer mode", "Select the mode that the timer operates in",
                               nullptr));
    rows.Add(new ULongEdit(&m_frequency, 0, INT_MAX, *this, nullptr, "Frequency (in ms)",
                           "the fixed frequency of the timer", nullptr));
    rows.Add(new UByteEdit(&m_variable, 0, 255, *this, nullptr, "Variable",
                           "the variable that will specify the frequency", nullptr));
}
