// The receive rules of an input port.
#include "midi/MidiInReceive.h"

#include <algorithm>
#include <cstring>

#include "midi/PortMessages.h"

// Decides, message by message, which incoming bytes belong to an expected reply and where they go.
// Arm sets up the buffer and patterns; TakeSysEx and TakeShort each filter one message and hand
// what is left to Store, which copies, counts and ends the receive. Bytes are taken only while
// state is armed or receiving. Nothing here locks, so the caller must keep calls on one object
// from overlapping.
void MidiInPattern::Set(const BYTE* pattern, int size)
{
    length = pattern != nullptr && size > 0 ? std::min(size, kMidiInPatternSize) : 0;
    if (length > 0)
        std::memcpy(bytes, pattern, size_t(length));
}

bool MidiInPattern::Matches(const BYTE* data, uint32_t size) const
{
    return MidiPatternMatches(bytes, size_t(length), data, size);
}

void MidiInReceive::Arm(BYTE* cursorIn, BYTE* endIn, int stateIn, int modeIn, uint32_t skipIn,
                        uint32_t remainingIn, const BYTE* headerIn, int headerLength,
                        const BYTE* const* ignoreIn, const int* ignoreLengths, int count,
                        const BYTE* endIn2, int endLength)
{
    cursor = cursorIn;
    end = endIn;
    state = stateIn;
    mode = modeIn;
    skip = skipIn;
    remaining = remainingIn;
    // Never more than the buffer holds, whatever the caller counted.
    if (cursor != nullptr && end >= cursor)
        remaining = std::min<uint32_t>(remaining, uint32_t(end - cursor));
    else
        remaining = 0;
    inMessage = false;
    cancelled = false;
    overflowed = false;
    header.Set(headerIn, headerLength);
    // The caller's count is kept as given though only two patterns are stored, so TakeSysEx bounds
    // its loop at 2.
    ignoreCount = count;
    for (int i = 0; i < 2; ++i)
        ignore[i].Set(nullptr, 0);
    if (count >= 1 && ignoreIn != nullptr && ignoreLengths != nullptr)
        ignore[0].Set(ignoreIn[0], ignoreLengths[0]);
    if (count >= 2 && ignoreIn != nullptr && ignoreLengths != nullptr)
        ignore[1].Set(ignoreIn[1], ignoreLengths[1]);
    endPattern.Set(endIn2, endLength);
}

// The counters, the cancel pattern and the cancelled and overflowed flags survive, so they can
// still be read after the stop.
void MidiInReceive::Disarm()
{
    state = kMidiInIdle;
    inMessage = false;
    cursor = end = nullptr;
    remaining = 0;
}

MidiInTake MidiInReceive::Store(const BYTE* data, uint32_t size, bool sysEx)
{
    inMessage = true;
    state = kMidiInReceiving;
    // With 8 bytes remaining and a message of 12, 8 are copied, overflowed is set and the receive
    // ends as full.
    const uint32_t count = std::min(remaining, size);
    if (count < size)
        overflowed = true;
    if (count > 0) {
        std::memcpy(cursor, data, count);
        cursor += count;
    }
    remaining -= count;
    received += count;
    const bool full = cursor == end || remaining == 0;
    // Looks at the last byte that was stored, so an F7 dropped for lack of room does not count.
    const bool atF7 = sysEx && mode == 0 && count > 0 && data[count - 1] == 0xF7;
    if (full || atF7) {
        inMessage = false;
        state = kMidiInIdle;
        return MidiInTake::Ended;
    }
    return MidiInTake::Stored;
}

MidiInTake MidiInReceive::TakeSysEx(const BYTE* data, uint32_t size)
{
    if ((state != kMidiInArmed && state != kMidiInReceiving) || data == nullptr || size == 0)
        return MidiInTake::Ignored;
    // Tested before the ignore and header patterns, so that neither can hide a cancel message.
    if (!cancelPattern.empty() && size == cancelPattern.size() &&
        MidiPatternMatches(cancelPattern.data(), size, data, size)) {
        cancelled = true;
        inMessage = false;
        state = kMidiInCancelled;
        return MidiInTake::Cancelled;
    }
    if (ignoreCount > 0 && data[0] == 0xF0) {
        for (int i = 0; i < std::min(ignoreCount, 2); ++i) {
            if (ignore[i].Matches(data, size))
                return MidiInTake::Ignored;
        }
    }
    // A continuation of a reply begins with a data byte and is not tested.
    if (header.length > 0 && data[0] >= 0x80 && (data[0] != 0xF0 || !header.Matches(data, size)))
        return MidiInTake::Ignored;
    if (data[0] == 0xF8 || data[0] == 0xFE)
        return MidiInTake::Ignored;
    const BYTE* rest = data;
    uint32_t restSize = size;
    if (skip > 0) {
        const uint32_t dropped = std::min(skip, restSize);
        rest += dropped;
        restSize -= dropped;
        // What is not used up carries over: a skip of 10 drops a 6-byte message whole and 4 bytes
        // of the next.
        skip -= dropped;
        if (restSize == 0)
            return MidiInTake::Ignored;
    }
    // In mode 0 the first stored byte must be F0; other bytes are taken only once a reply is under
    // way.
    if (rest[0] != 0xF0 && mode == 0 && !inMessage)
        return MidiInTake::Ignored;
    const MidiInTake took = Store(rest, restSize, true);
    // The pattern is held against the whole message, including bytes that skip dropped.
    if (took == MidiInTake::Stored && endPattern.length > 0 && data[0] == 0xF0 &&
        endPattern.Matches(data, size)) {
        inMessage = false;
        state = kMidiInIdle;
        return MidiInTake::Ended;
    }
    return took;
}

MidiInTake MidiInReceive::TakeShort(DWORD message)
{
    if (state != kMidiInArmed && state != kMidiInReceiving)
        return MidiInTake::Ignored;
    const BYTE bytes[3] = {BYTE(message), BYTE(message >> 8), BYTE(message >> 16)};
    const BYTE status = bytes[0];
    if (status == 0xF8 || status == 0xFE)
        return MidiInTake::Ignored;
    uint32_t length = 1;
    // C0 to DF carry one data byte, 80 to BF and E0 to EF two: 0x00403C90 gives 90 3C 40.
    if (status >= 0x80 && status <= 0xEF)
        length = (status >= 0xC0 && status <= 0xDF) ? 2 : 3;
    for (uint32_t i = 1; i < length; ++i) {
        if (bytes[i] >= 0x80)
            return MidiInTake::Ignored;
    }
    const BYTE* rest = bytes;
    if (skip > 0) {
        const uint32_t dropped = std::min(skip, length);
        rest += dropped;
        length -= dropped;
        skip -= dropped;
        if (length == 0)
            return MidiInTake::Ignored;
    }
    if (mode != 1)
        return MidiInTake::Ignored;
    return Store(rest, length, false);
}

void MidiInReceive::SettleCounters()
{
    if (received >= expected)
        received = expected = 0;
}
