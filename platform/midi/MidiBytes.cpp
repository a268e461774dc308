// The byte rules of the MIDI devices: short-message lengths, the packet splitter of the input
// callback, and the names devices are listed under.
#include "midi/private/MidiBytes.h"

#include <cctype>
#include <cstring>

#include "core/private/Log.h"

int HsMidiShortLength(BYTE status)
{
    if (status < 0x80 || status == 0xF0 || status == 0xF7)
        return 0;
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

DWORD PackShort(const BYTE* data, size_t available, size_t length)
{
    DWORD message = 0;
    for (size_t k = 0; k < length && k < available; ++k)
        message |= DWORD(data[k]) << (8 * k);
    return message;
}

void ParseShortMessages(const BYTE* data, size_t size, HsMidiSink& sink)
{
    size_t i = 0;
    while (i < size) {
        const BYTE b = data[i];
        if (b >= 0x80 && b <= 0xEF) {
            const size_t length = (b >= 0xC0 && b <= 0xDF) ? 2 : 3;
            sink.ShortMessage(PackShort(data + i, size - i, length));
            i += length;
        } else if (IsRealTimeDelivered(b)) {
            sink.ShortMessage(b);
            i += 1;
        } else if (b == 0xF1) {
            sink.ShortMessage(PackShort(data + i, size - i, 2));
            i += 2;
        } else if (b == 0xF0 || b == 0xF7) {
            HsLog("MyMIDICallbackProc - received unexpected embedded SysEx - not processing");
            i += 1;
        } else {
            // Running status is not supported: its data bytes end up here.
            HsLog("MyMIDICallbackProc - out of context MIDI byte: %.2x", b);
            i += 1;
        }
    }
}

void ParseSysExBytes(const BYTE* data, size_t size, std::vector<BYTE>& sysex, HsMidiSink& sink)
{
    for (size_t i = 0; i < size; ++i) {
        const BYTE b = data[i];
        if (b == 0xF7) {
            if (sysex.empty())
                continue;
            sysex.push_back(b);
            sink.SysExMessage(sysex.data(), sysex.size());
            sysex.clear();
        } else if (b == 0xF0 && !sysex.empty()) {
            HsLog("Error! F0 received before F7! SysX Message likely invalid");
            sink.SysExMessage(sysex.data(), sysex.size());
            sysex.clear();
            sysex.push_back(b);
        } else {
            sysex.push_back(b);
        }
    }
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
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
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
    return name.substr(0, end - 1);
}

}  // namespace

void HsMidiParsePacket(const BYTE* data, size_t size, std::vector<BYTE>& sysex, HsMidiSink& sink)
{
    if (size == 0)
        return;
    const BYTE first = data[0];
    const bool channel = first >= 0x80 && first <= 0xEF;
    const bool system = first >= 0xF1 && first != 0xF7 && size <= 4;
    if (channel || system)
        ParseShortMessages(data, size, sink);
    else
        ParseSysExBytes(data, size, sysex, sink);
}

std::string HsMidiDeviceName(const std::string& driverName, bool alsa)
{
    if (!IsUtf8(driverName))
        return {};
    return alsa ? WithoutAlsaAddress(driverName) : driverName;
}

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
