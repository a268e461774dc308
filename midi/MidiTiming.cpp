// The arithmetic of the MIDI transport's waits.
#include "midi/MidiTiming.h"

#include <algorithm>

unsigned MidiWireMs(unsigned bytes, unsigned speed)
{
    if (speed == 0)
        speed = kMidiWireSpeed;
    // The product is formed in 64 bits, since bytes * 1000 would wrap in 32 bits above 4294967
    // bytes. 100 bytes at 3125 give 32 ms.
    return static_cast<unsigned>(uint64_t(bytes) * 1000 / speed);
}

std::vector<unsigned> MidiChunkSizes(unsigned length, unsigned chunk)
{
    std::vector<unsigned> sizes;
    if (length == 0)
        return sizes;
    if (chunk == 0)
        chunk = length;
    // 600 bytes in chunks of 256 go out as 256, 256 and 88.
    for (unsigned done = 0; done < length; done += chunk)
        sizes.push_back(std::min(chunk, length - done));
    return sizes;
}

unsigned MidiPacingRemainingMs(unsigned length, unsigned speed, uint32_t start, uint32_t now)
{
    const uint32_t target = start + MidiWireMs(length, speed);
    // Ticks wrap; the difference is what counts.
    const auto ahead = static_cast<int32_t>(target - now);
    return ahead > 0 ? static_cast<unsigned>(ahead) : 0;
}

bool MidiSendProgress::Flowing(unsigned taken, uint32_t now)
{
    // m_taken starts at 0, so until the first byte is taken the stall counts from the start tick.
    if (taken != m_taken) {
        m_taken = taken;
        m_lastChange = now;
        return true;
    }
    // Ticks wrap; the difference is what counts.
    return now - m_lastChange < kMidiSendStallMs;
}

unsigned MidiReceiveTimeoutMs(unsigned length, unsigned requestedMs)
{
    // 3125 bytes give 1000 + 500 = 1500 ms; a requested 2000 would win.
    return std::max(MidiWireMs(length, kMidiWireSpeed) + kMidiReceiveMarginMs, requestedMs);
}
