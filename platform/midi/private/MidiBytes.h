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

// The longest SysEx message delivered, F0 and F7 included: what the MIDI input layer's ring
// holds.
inline constexpr size_t kHsMidiMaxSysEx = 700000;

// The faults of an input's byte stream, counted by kind: what the sender got wrong.
enum HsMidiInFault : size_t {
    kHsMidiStrayByte,     // a data byte that belonged to no message
    kHsMidiStrayEnd,      // an F7 without its F0
    kHsMidiSysExCut,      // a SysEx message ended by a status byte before its F7: dropped whole
    kHsMidiSysExTooLong,  // a SysEx message longer than kHsMidiMaxSysEx: dropped whole
    kHsMidiInFaultKinds
};
// What the log says of a fault of the kind.
HS_API const char* HsMidiInFaultText(size_t kind);

// What one input's byte stream carries over from one packet to the next.
struct HsMidiInStream {
    BYTE runningStatus = 0;  // the channel status that data bytes without one belong to
    BYTE message[3] = {};    // the short message being assembled, status first
    size_t have = 0;         // its bytes so far
    size_t need = 0;         // the bytes it takes; 0 when none is being assembled
    bool inSysEx = false;
    bool sysexTooLong = false;  // the message grew past kHsMidiMaxSysEx: the rest is dropped
    std::vector<BYTE> sysex;    // the SysEx message being assembled, from its F0
    // The faults since the stream began, by kind; the parser logs none of them.
    size_t faults[kHsMidiInFaultKinds] = {};
};

// Parses one received packet as the continuation of the stream: running status, real-time
// bytes anywhere (delivered at once, also inside SysEx), SysEx assembled across packets from
// F0 to F7. Only whole F0..F7 messages are delivered as SysEx; a longer one than kHsMidiMaxSysEx
// is dropped whole. Delivered are channel messages, F1 and the real-time bytes F8, FA, FB, FC,
// FE and FF; the other system messages are taken off the stream and not delivered.
HS_API void HsMidiParsePacket(const BYTE* data, size_t size, HsMidiInStream& stream,
                              HsMidiSink& sink);

// The name a port is listed under: the driver's name without the " client:port" numbers that
// ALSA appends (when alsa is set); empty when the name is not UTF-8.
HS_API std::string HsMidiDeviceName(const std::string& driverName, bool alsa);

// The client name of the program's connections to the MIDI system; their ports are not devices.
inline constexpr const char* kHsMidiClientName = "Tonevault";
// Whether a listed name belongs to one of the program's own connections, this run's or
// another's (JACK numbers clients of the same name "name-01", "name-02", ...).
HS_API bool HsMidiIsOwnPort(const std::string& name);
