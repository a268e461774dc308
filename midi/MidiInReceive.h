// The receive state of an input port: where a reply goes, the patterns that pick it out of the
// incoming messages, and the rules that store its bytes and end it. Pure: the port's receive
// thread feeds it one message at a time under the port's lock.
#pragma once

#include <cstdint>
#include <vector>

#include "hostshim/Types.h"

constexpr int kMidiInPatternSize = 100;

enum MidiInState : int {
    kMidiInIdle = 0,
    kMidiInArmed = 1,
    kMidiInReceiving = 2,
    kMidiInCancelled = 3,
};

// What taking one message did to the receive.
enum class MidiInTake {
    Ignored,    // not part of the reply (or the port was not armed)
    Stored,     // bytes stored; the receive goes on
    Ended,      // the reply is complete: the caller's event is due
    Cancelled,  // the cancel message came: the caller's event is due, the output port stops
};

struct MidiInPattern {
    BYTE bytes[kMidiInPatternSize] = {};
    int length = 0;

    // Longer patterns are cut to kMidiInPatternSize bytes; null or length 0 clears.
    void Set(const BYTE* pattern, int size);
    bool Matches(const BYTE* data, uint32_t size) const;
};

struct MidiInReceive {
    // Arms for a reply into [cursor, end).
    void Arm(BYTE* cursor, BYTE* end, int state, int mode, uint32_t skip, uint32_t remaining,
             const BYTE* header, int headerLength, const BYTE* const* ignore,
             const int* ignoreLengths, int ignoreCount, const BYTE* endPattern, int endLength);
    // Stops storing: later messages are ignored.
    void Disarm();
    MidiInTake TakeSysEx(const BYTE* data, uint32_t size);
    // A short message, status in the low byte.
    MidiInTake TakeShort(DWORD message);
    // Both progress counters return to 0 once received reaches expected.
    void SettleCounters();

    BYTE* cursor = nullptr;
    BYTE* end = nullptr;
    uint32_t remaining = 0;
    // 0: SysEx only, a reply ends at its F7; 1: short messages too, a full buffer ends it;
    // other values: SysEx and data bytes, a full buffer ends it.
    int mode = 0;
    uint32_t skip = 0;
    int state = kMidiInIdle;
    bool inMessage = false;
    std::vector<BYTE> cancelPattern;  // matched whole; empty for none
    bool cancelled = false;
    uint32_t expected = 0;
    uint32_t received = 0;
    // Set when a reply did not fit: its rest was dropped.
    bool overflowed = false;
    MidiInPattern header;
    MidiInPattern ignore[2];
    int ignoreCount = 0;
    MidiInPattern endPattern;

private:
    MidiInTake Store(const BYTE* data, uint32_t size, bool sysEx);
};
