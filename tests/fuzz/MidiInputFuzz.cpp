// Fuzzes the MIDI input: the bytes are cut into packets for the byte parser, and what it
// delivers goes to an armed input port's receive rules. Every SysEx delivered must be one whole
// F0..F7 message no longer than the input ring, every short message well formed, and the
// receive must stay inside its buffer (ASan sees the rest).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "midi/MidiInReceive.h"
#include "midi/private/MidiBytes.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "MIDI input fuzzer: %s\n", what);
        std::abort();
    }
}

class ReceivingSink : public HsMidiSink {
public:
    explicit ReceivingSink(MidiInReceive& receive) : m_receive(receive) {}

    void ShortMessage(DWORD message) override
    {
        const BYTE status = BYTE(message);
        const int length = HsMidiShortLength(status);
        Check(length > 0, "a short message without a status");
        for (int i = 1; i < length; ++i)
            Check(BYTE(message >> (8 * i)) < 0x80, "a status byte among a message's data");
        Check((message >> (8 * length)) == 0, "bytes beyond a short message's length");
        m_receive.TakeShort(message);
    }

    void SysExMessage(BYTE* data, size_t size) override
    {
        Check(size >= 2 && size <= kHsMidiMaxSysEx, "a SysEx message of an impossible size");
        Check(data[0] == 0xF0 && data[size - 1] == 0xF7, "a SysEx message that is not whole");
        for (size_t i = 1; i + 1 < size; ++i)
            Check(data[i] < 0x80, "a status byte inside a SysEx message");
        m_receive.TakeSysEx(data, uint32_t(size));
    }

private:
    MidiInReceive& m_receive;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t packet = data[0] % 17;  // 0: the whole input in one packet
    const BYTE flags = data[1];
    const uint32_t skip = data[2] % 8;
    data += 3;
    size -= 3;

    static const BYTE header[] = {0xF0, 0xFF};
    static const BYTE ignore[] = {0xF0, 0x7E};
    static const BYTE end[] = {0xF0, 0x43};
    std::vector<BYTE> buffer(64);
    MidiInReceive receive;
    const BYTE* ignores[] = {ignore};
    const int ignoreLengths[] = {int(sizeof ignore)};
    receive.Arm(buffer.data(), buffer.data() + buffer.size(), kMidiInArmed, flags % 3, skip,
                uint32_t(buffer.size()), header, (flags & 4) ? 2 : 0, ignores, ignoreLengths,
                (flags & 8) ? 1 : 0, end, (flags & 16) ? 2 : 0);
    if (flags & 32)
        receive.cancelPattern = {0xF0, 0x41, 0xFF, 0x4F, 0xF7};

    ReceivingSink sink(receive);
    HsMidiInStream stream;
    for (size_t at = 0; at < size;) {
        const size_t count = packet == 0 ? size : std::min(packet, size - at);
        HsMidiParsePacket(data + at, count, stream, sink);
        at += count;
    }
    const BYTE* cursor = receive.cursor != nullptr ? receive.cursor : buffer.data();
    Check(cursor >= buffer.data() && cursor <= buffer.data() + buffer.size(),
          "the receive left its buffer");
    return 0;
}
