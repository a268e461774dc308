// The arithmetic of the MIDI transport's waits: how SysEx is cut into chunks, how long bytes
// take on the wire, and the bounds of every wait on a port. Pure, so it is tested without ports.
#pragma once

#include <cstdint>
#include <vector>

// Bytes per second of a MIDI cable; an output port's speed when it is created.
constexpr unsigned kMidiWireSpeed = 3125;

// Milliseconds that bytes take at speed bytes per second (integer division; 0 stands for the
// wire speed).
unsigned MidiWireMs(unsigned bytes, unsigned speed);

// The sizes of the pieces a send of length bytes goes out in: pieces of chunk bytes and a
// shorter last one; chunk 0 sends the whole in one piece.
std::vector<unsigned> MidiChunkSizes(unsigned length, unsigned chunk);

// What the pacing of a send of length bytes started at tick start still has to sleep at tick
// now, in milliseconds: the bytes' time at speed is its target. 0 once the target has passed.
unsigned MidiPacingRemainingMs(unsigned length, unsigned speed, uint32_t start, uint32_t now);

// How long a SysEx send may go without the device taking a byte before it is withdrawn. A
// send that still makes progress is waited for however long it takes.
constexpr unsigned kMidiSendStallMs = 3000;

// Follows a running send from tick start: whether it still makes progress.
class MidiSendProgress {
public:
    explicit MidiSendProgress(uint32_t start) : m_lastChange(start) {}
    // With the bytes the device has taken by tick now: false once none came for
    // kMidiSendStallMs.
    bool Flowing(unsigned taken, uint32_t now);

private:
    unsigned m_taken = 0;
    uint32_t m_lastChange;
};

// The time-out of a receive of length bytes: the time the reply takes on the wire plus a margin
// for the instrument to start answering, and never less than a requested time-out (0: none).
unsigned MidiReceiveTimeoutMs(unsigned length, unsigned requestedMs);
// Also how long the line must have been quiet for a reply that is still arriving at the end
// of its time-out to count as ended.
constexpr unsigned kMidiReceiveMarginMs = 500;

// How long closing a port waits for its thread to let go of a stop and to end.
constexpr unsigned kMidiPortStopWaitMs = 3000;
