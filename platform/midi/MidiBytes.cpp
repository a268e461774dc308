// The byte rules of the MIDI devices: short-message lengths, the byte-stream parser of the
// input callback, and the names devices are listed under.
#include "midi/private/MidiBytes.h"

#include <cctype>
#include <cstring>

// Turns raw MIDI input bytes into whole messages, and driver port names into names fit for
// listing. HsMidiParsePacket feeds bytes one by one to TakeByte, which keeps all progress in the
// caller's HsMidiInStream, so a message may span packets; packets of one port must therefore
// arrive in order with the same stream. Finished messages go to the HsMidiSink during the call,
// while dropped input only raises a counter per fault kind. HsMidiDeviceName and HsMidiIsOwnPort
// work on names alone and share no state with the parser.
const char* HsMidiInFaultText(size_t kind)
{
    switch (kind) {
    case kHsMidiStrayByte: return "a data byte that belongs to no message";
    case kHsMidiStrayEnd: return "an F7 without its F0";
    case kHsMidiSysExCut: return "a SysEx message cut short by a status byte before its F7";
    case kHsMidiSysExTooLong: return "a SysEx message longer than the input ring holds";
    default: return "a fault";
    }
}

// The length counts the status byte itself; 0 means that the byte cannot start a short message: a
// data byte, F0 or F7.
int HsMidiShortLength(BYTE status)
{
    if (status < 0x80 || status == 0xF0 || status == 0xF7)
        return 0;
    // Statuses C0 to DF carry one data byte, the other channel statuses two.
    if (status < 0xF0)
        return (status >= 0xC0 && status <= 0xDF) ? 2 : 3;
    switch (status) {
    case 0xF1:  // time code quarter frame
    case 0xF3:  // song select
        return 2;
    case 0xF2:  // song position
        return 3;
    default:  // tune request, real-time and the undefined system statuses
        return 1;
    }
}

namespace {

bool IsRealTimeDelivered(BYTE b)
{
    return b == 0xF8 || b == 0xFA || b == 0xFB || b == 0xFC || b == 0xFE || b == 0xFF;
}

// The first byte lands in the lowest bits: 90 3C 64 becomes 0x00643C90.
DWORD PackShort(const BYTE* data, size_t length)
{
    DWORD message = 0;
    for (size_t k = 0; k < length; ++k)
        message |= DWORD(data[k]) << (8 * k);
    return message;
}

void EndSysEx(HsMidiInStream& stream)
{
    stream.inSysEx = false;
    stream.sysexTooLong = false;
    // One large dump must not keep its memory for the rest of the run.
    constexpr size_t kKeptCapacity = 64 * 1024;
    // clear() keeps a vector's capacity, so only the swap with an empty one gives the memory back.
    if (stream.sysex.capacity() > kKeptCapacity)
        std::vector<BYTE>().swap(stream.sysex);
    else
        stream.sysex.clear();
}

void DropSysEx(HsMidiInStream& stream, HsMidiInFault why)
{
    ++stream.faults[why];
    EndSysEx(stream);
}

void StartMessage(HsMidiInStream& stream, BYTE status)
{
    stream.message[0] = status;
    stream.have = 1;
    stream.need = size_t(HsMidiShortLength(status));
}

void CompleteIfWhole(HsMidiInStream& stream, HsMidiSink& sink)
{
    if (stream.need == 0 || stream.have < stream.need)
        return;
    const BYTE status = stream.message[0];
    // Of the system common messages only the quarter frame is handed on.
    if (status < 0xF0 || status == 0xF1)
        sink.ShortMessage(PackShort(stream.message, stream.need));
    // With both at 0, a following data byte goes to the running status instead of this finished
    // message.
    stream.have = stream.need = 0;
}

void TakeSysExByte(HsMidiInStream& stream, BYTE b, HsMidiSink& sink)
{
    if (b == 0xF7) {
        if (stream.sysexTooLong) {
            DropSysEx(stream, kHsMidiSysExTooLong);
            return;
        }
        stream.sysex.push_back(b);
        // The sink gets a pointer into the stream's own buffer, which the next step empties, so
        // the bytes must be used or copied within the call.
        sink.SysExMessage(stream.sysex.data(), stream.sysex.size());
        EndSysEx(stream);
        return;
    }
    // The rest of an oversized message is swallowed here; its fault is counted once, when the F7
    // or another status ends it.
    if (stream.sysexTooLong)
        return;
    // Room is kept for the F7.
    if (stream.sysex.size() + 1 >= kHsMidiMaxSysEx) {
        stream.sysexTooLong = true;
        std::vector<BYTE>().swap(stream.sysex);
        return;
    }
    stream.sysex.push_back(b);
}

void TakeByte(HsMidiInStream& stream, BYTE b, HsMidiSink& sink)
{
    if (b >= 0xF8) {
        // Real-time bytes may come anywhere and change nothing around them.
        if (IsRealTimeDelivered(b))
            sink.ShortMessage(b);
        return;
    }
    if (stream.inSysEx) {
        if (b < 0x80 || b == 0xF7) {
            TakeSysExByte(stream, b, sink);
            return;
        }
        // Any other status ends the message before its F7: it is not whole.
        DropSysEx(stream, stream.sysexTooLong ? kHsMidiSysExTooLong : kHsMidiSysExCut);
    }
    // A status that has just cut a SysEx short also gets here, so it still begins its own message.
    if (b == 0xF0) {
        stream.runningStatus = 0;
        stream.have = stream.need = 0;
        stream.inSysEx = true;
        stream.sysex.assign(1, b);
        return;
    }
    if (b == 0xF7) {
        stream.runningStatus = 0;
        stream.have = stream.need = 0;
        ++stream.faults[kHsMidiStrayEnd];
        return;
    }
    if (b >= 0x80) {
        // Channel statuses start running status; system common messages end it.
        stream.runningStatus = b < 0xF0 ? b : 0;
        // An unfinished short message is overwritten here without counting a fault.
        StartMessage(stream, b);
        CompleteIfWhole(stream, sink);
        return;
    }
    if (stream.need != 0 && stream.have < stream.need) {
        stream.message[stream.have++] = b;
    } else if (stream.runningStatus != 0) {
        // Running status: after 90 3C 64, the bytes 3E 64 make a second message, 90 3E 64.
        StartMessage(stream, stream.runningStatus);
        stream.message[stream.have++] = b;
    } else {
        ++stream.faults[kHsMidiStrayByte];
        return;
    }
    CompleteIfWhole(stream, sink);
}

bool IsUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra;
        uint32_t code;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of
        // the text is refused before it is read.
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by the number of continuation bytes, this refuses overlong forms: C0 80 decodes
        // to 0, below the 0x80 that two bytes must reach.
        static constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// ALSA's port names end in " client:port", e.g. "Midi Through:Midi Through Port-0 14:0".
std::string WithoutAlsaAddress(const std::string& name)
{
    size_t end = name.size();
    size_t digits = 0;
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) {
        --end;
        ++digits;
    }
    // A name that does not fit the pattern is returned whole, here and after the client digits.
    if (digits == 0 || end == 0 || name[end - 1] != ':')
        return name;
    --end;
    digits = 0;
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) {
        --end;
        ++digits;
    }
    if (digits == 0 || end == 0 || name[end - 1] != ' ')
        return name;
    // Drops the space too: "Port-0 14:0" becomes "Port-0".
    return name.substr(0, end - 1);
}

}  // namespace

void HsMidiParsePacket(const BYTE* data, size_t size, HsMidiInStream& stream, HsMidiSink& sink)
{
    for (size_t i = 0; i < size; ++i)
        TakeByte(stream, data[i], sink);
}

// An empty result means that the driver's name was not valid UTF-8.
std::string HsMidiDeviceName(const std::string& driverName, bool alsa)
{
    if (!IsUtf8(driverName))
        return {};
    return alsa ? WithoutAlsaAddress(driverName) : driverName;
}

// Accepts the client name followed by ':' or by '-', digits and ':'. The closing colon keeps out
// longer names that merely begin the same way.
bool HsMidiIsOwnPort(const std::string& name)
{
    const size_t prefix = std::strlen(kHsMidiClientName);
    if (name.compare(0, prefix, kHsMidiClientName) != 0)
        return false;
    size_t i = prefix;
    if (i < name.size() && name[i] == '-') {
        size_t digits = 0;
        for (++i; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
            ++digits;
        if (digits == 0)
            return false;
    }
    return i < name.size() && name[i] == ':';
}
