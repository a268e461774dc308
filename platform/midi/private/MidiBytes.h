// The byte rules of the MIDI devices, free of any driver: short-message lengths, received
// packets into callback messages, and the device names shown. Tested without MIDI ports.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Midi.h"

// Bytes that a short message with this status takes: 1, 2 or 3; 0 for a byte that starts no
// short message (a data byte, F0, F7).
HS_API int HsMidiShortLength(BYTE status);

// Where the messages found in a packet go.
class HsMidiSink {
public:
    virtual ~HsMidiSink() = default;
    // Status, data 1 and data 2 from the low byte up; missing bytes are 0.
    virtual void ShortMessage(DWORD message) = 0;
    // One SysEx message, normally F0 to F7; the bytes are valid during the call only.
    virtual void SysExMessage(BYTE* data, size_t size) = 0;
};

// Splits one received packet into messages. A packet is short messages when it starts with a
// channel status, or with a system status other than F0 and F7 and holds at most 4 bytes;
// anything else is SysEx bytes, assembled in the port's buffer until F7, across packets.
HS_API void HsMidiParsePacket(const BYTE* data, size_t size, std::vector<BYTE>& sysex,
                              HsMidiSink& sink);

// The name a port is listed under: the driver's name without the " client:port" numbers that
// ALSA appends (when alsa is set); empty when the name is not UTF-8.
HS_API std::string HsMidiDeviceName(const std::string& driverName, bool alsa);

// The client name of the layer's own connections; their ports are not devices.
inline constexpr const char* kHsMidiClientName = "Orvane.Tonevault.MidiPort";
// Whether a listed name belongs to one of the layer's own connections (JACK numbers clients
// of the same name "name-01", "name-02", ...).
HS_API bool HsMidiIsOwnPort(const std::string& name);
