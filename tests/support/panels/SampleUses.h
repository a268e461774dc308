// How the device's objects name the samples they use, for the tests of the sample reference
// file: a sample entry of a zone, drum-kit key or wave-sequence step, and the PCM block of an
// STR-1 or MOD-7 engine.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tvtest {

using SampleUuid = std::array<uint8_t, 16>;

// An entry: its flags byte, the bank's lookup UUID, a byte not read, the number low byte first.
inline void PutSampleEntry(std::vector<uint8_t>& object, size_t at, int flags, const SampleUuid& uuid, int number)
{
    object[at] = static_cast<uint8_t>(flags);
    std::copy(uuid.begin(), uuid.end(), object.begin() + static_cast<long>(at) + 1);
    object[at + 18] = static_cast<uint8_t>(number & 0xFF);
    object[at + 19] = static_cast<uint8_t>(number >> 8);
}

// A PCM block of four slots: the flags in bits 0 to 3, then four UUIDs and four 14-bit numbers,
// a bit stream low bits first.
inline void PutPcmBlock(std::vector<uint8_t>& object, size_t at, int flags, const std::vector<SampleUuid>& uuids,
                        const std::vector<int>& numbers)
{
    size_t bit = 0;
    const auto put = [&](unsigned value, int count) {
        for (int b = 0; b < count; ++b, ++bit)
            if (value >> b & 1)
                object[at + bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
    };
    put(static_cast<unsigned>(flags), 4);
    for (const SampleUuid& uuid : uuids)
        for (uint8_t byte : uuid)
            put(byte, 8);
    for (int number : numbers)
        put(static_cast<unsigned>(number), 14);
}

}  // namespace tvtest
