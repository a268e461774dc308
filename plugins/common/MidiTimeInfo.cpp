// The host's transport as MIDI clock.
#include "plugins/common/MidiTimeInfo.h"

#include "hostshim/Wnd.h"
#include "plugins/common/HostAddin.h"

namespace {

constexpr unsigned int kStartMessage = 0xFA;
constexpr unsigned int kStopMessage = 0xFC;
constexpr unsigned int kClockMessage = 0xF8;
constexpr int kClocksPerQuarter = 24;

void SendClocks(TonevaultPluginHostAddin* addin, int count)
{
    for (int i = 0; i < count; ++i)
        addin->MidiEvent(kClockMessage);
}

}  // namespace

unsigned int SongPositionMessage(double position)
{
    const auto sixteenths = static_cast<unsigned int>(static_cast<int>(position * 4));
    return 0xF2u | (sixteenths & 0x7F) << 8 | ((sixteenths >> 7) & 0x7F) << 16;
}

void MIDITimeInfo::SendSPP(double position, TonevaultPluginHostAddin* addin)
{
    if (addin != nullptr)
        addin->MidiEvent(SongPositionMessage(position));
}

void MIDITimeInfo::TimeEvent(int kind, double position, CWnd*, TonevaultPluginHostAddin* addin)
{
    switch (kind) {
    case kStart:
        m_lastPosition = position;
        if (addin != nullptr) {
            addin->MidiEvent(kStartMessage);
            SendSPP(position, addin);
        }
        return;
    case kAdvance: {
        const double passed = position - m_lastPosition;
        if (passed < 0) {
            // The host jumped back: the clock goes on from there.
            m_lastPosition = position;
            return;
        }
        const int clocks = static_cast<int>(passed * kClocksPerQuarter);
        if (clocks < 1)
            return;
        // The part of a clock not yet due is carried to the next advance.
        m_lastPosition += static_cast<double>(clocks) / kClocksPerQuarter;
        if (addin != nullptr)
            SendClocks(addin, clocks);
        return;
    }
    case kStop: {
        const double passed = position - m_lastPosition;
        // A host that goes back to the start as it stops, or stops right after a jump back,
        // reports a position behind the clock's: no clocks are owed, but the instrument must
        // still stop.
        const int clocks = passed < 0 ? 0 : static_cast<int>(passed * kClocksPerQuarter);
        if (passed < 0 || clocks >= 1)
            m_lastPosition = position;
        if (addin != nullptr) {
            addin->MidiEvent(kStopMessage);
            SendClocks(addin, clocks);
        }
        return;
    }
    default:
        return;
    }
}

void MIDITimeInfo::StartMIDITime(long ticks, CWnd* window, TonevaultPluginHostAddin* addin)
{
    TimeEvent(kStart, static_cast<double>(ticks) / m_tickDivisor, window, addin);
    m_playState = 1;
    HsDebugTrace("MIDITimeInfo::StartMIDITime - playState = 1");
}

void MIDITimeInfo::StopMIDITime(long ticks, CWnd* window, TonevaultPluginHostAddin* addin)
{
    TimeEvent(kStop, static_cast<double>(ticks) / m_tickDivisor, window, addin);
    m_playState = 0;
    HsDebugTrace("MIDITimeInfo::StopMIDITime - playState = 0");
}

void MIDITimeInfo::LoopMIDITime(long endTicks, long startTicks, CWnd* window,
                                TonevaultPluginHostAddin* addin)
{
    TimeEvent(kAdvance, static_cast<double>(endTicks) / m_tickDivisor, window, addin);
    m_lastPosition = static_cast<double>(startTicks) / m_tickDivisor;
    SendSPP(m_lastPosition, addin);
}

void MIDITimeInfo::EventMIDITime(long ticks, CWnd* window, TonevaultPluginHostAddin* addin)
{
    TimeEvent(kAdvance, static_cast<double>(ticks) / m_tickDivisor, window, addin);
}
