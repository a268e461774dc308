// Fuzzes the instrument families' transfers with replies from outside: the first bytes choose
// the family and the header, the rest are the instrument's replies, each a length byte followed
// by its bytes. No reply may crash or reach outside the data buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ScriptedBasics.h"
#include "core/DataFile.h"
#include "midi/FamilyTransfers.h"

namespace {

// Family, flags, data length (2 bytes, big-endian), address bytes, piece size, patch count.
constexpr size_t kHeaderSize = 7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    using namespace tvtest;
    if (size < kHeaderSize)
        return 0;
    ScriptedBasics basics;
    for (size_t at = kHeaderSize; at < size;) {
        const size_t length = std::min<size_t>(input[at], size - at - 1);
        basics.replies.emplace_back(Bytes(input + at + 1, input + at + 1 + length));
        at += 1 + length;
    }
    Synth synth{};
    const uint8_t family = input[0] % 8;
    synth.m_receiveFlags = input[1];
    synth.m_dataLength = (DWORD(input[2]) << 8) | input[3];
    synth.m_request[5] = input[4] % 6;  // address bytes, 4 and 5 beyond what fits
    synth.m_request[6] = input[5];      // Roland piece size
    synth.m_patchCount = input[6] % 3 == 2 ? 32 : input[6] % 3;
    synth.m_channel = 0x10;
    synth.m_requestLength = input[1] % 24;
    synth.m_requestHasChannel = 1;
    synth.m_requestChannelPos = input[5] % 24;
    synth.m_requestChannelShift = input[4];
    synth.m_familyParams[3] = 1;
    Bytes data(synth.m_dataLength);
    switch (family) {
    case 0:
    case 1:
        synth.m_manufacturerId = 0x41;
        synth.m_rolandHandshake = family;
        basics.MidiIO(1, data.data(), &synth);
        break;
    case 2:
        synth.m_manufacturerId = 0x41;
        synth.m_rolandHandshake = 1;
        MidiSendRoland(basics, &synth, data.data());
        break;
    case 3:
        synth.m_manufacturerId = input[5];
        basics.MidiIO(1, data.data(), &synth);
        break;
    case 4:
        synth.m_manufacturerId = 0x44;
        synth.m_protocol = 'H';
        basics.MidiIO(1, data.data(), &synth);
        break;
    case 5:
        synth.m_manufacturerId = 0x44;
        MidiSendCasio(basics, &synth, data.data());
        break;
    case 6:
        if (data.size() > 4)
            data[4] = 6;
        synth.m_manufacturerId = 0x0F;
        MidiSendEnsoniq(basics, &synth, data.data());
        break;
    default: {
        std::vector<BYTE> bytes(4);
        MacroRoland(basics, &synth, bytes.data(), input[5], 4, input[1] & 1, 1);
        break;
    }
    }
    return 0;
}
