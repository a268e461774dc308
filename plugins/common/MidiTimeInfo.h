// The host's transport as MIDI real-time messages: Start with a Song Position Pointer, Timing
// Clocks while the position advances (24 a quarter note), Stop. Each message goes through the
// host add-in's route for host MIDI.
#pragma once

class CWnd;
class TonevaultPluginHostAddin;

// The Song Position Pointer of a position in quarter notes: sixteenths, truncated, in two 7-bit
// halves (status | data1 << 8 | data2 << 16).
unsigned int SongPositionMessage(double position);

class MIDITimeInfo {
public:
    // The transport kinds TimeEvent takes.
    static constexpr int kAdvance = 0;
    static constexpr int kStart = 1;
    static constexpr int kStop = 2;

    MIDITimeInfo() = default;
    virtual ~MIDITimeInfo() = default;  // 0, 1

    // position in quarter notes; the window is not used; with no add-in nothing is sent, but the
    // position is still kept. Called on the host's thread that reports the transport.
    void TimeEvent(int kind, double position, CWnd* window, TonevaultPluginHostAddin* addin);
    // The tick forms divide a tick count by the tick divisor (120 a quarter note).
    void StartMIDITime(long ticks, CWnd* window, TonevaultPluginHostAddin* addin);
    void StopMIDITime(long ticks, CWnd* window, TonevaultPluginHostAddin* addin);
    // The loop's end advances the clock; its start becomes the position, told by a pointer.
    void LoopMIDITime(long endTicks, long startTicks, CWnd* window, TonevaultPluginHostAddin* addin);
    void EventMIDITime(long ticks, CWnd* window, TonevaultPluginHostAddin* addin);
    void SendSPP(double position, TonevaultPluginHostAddin* addin);

    double LastPosition() const { return m_lastPosition; }
    bool Playing() const { return m_playState != 0; }

private:
    double m_lastPosition = 0;
    double m_tickDivisor = 120.0;
    unsigned char m_playState = 0;
};
