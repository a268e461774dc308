// The MIDI system behind the device calls: the RtMidi API in use, the device lists, and the
// error reporting that every RtMidi object of the layer shares.
#pragma once

#include <RtMidi.h>

#include <atomic>
#include <string>
#include <vector>

// Where an RtMidi object's errors go: logged with the context, and noted in failed, which a
// caller clears before an operation and reads after it.
struct HsMidiErrors {
    std::string context;          // set before the object is used, never changed afterwards
    std::atomic<bool> failed{false};
    bool quietRepeats = false;    // log a text only when it differs from the last one
    std::string lastText;
};
// The RtMidi error callback; userData is an HsMidiErrors. Installed right after construction,
// so that RtMidi reports through it instead of throwing.
void HsMidiOnError(RtMidiError::Type type, const std::string& text, void* userData);

// Starts the MIDI system on first use; false when it could not start or has ended.
bool HsMidiStarted();
// The API chosen at start.
RtMidi::Api HsMidiApi();

struct HsMidiPort {
    std::string name;        // as listed: without ALSA's numbers; empty when not UTF-8
    std::string driverName;  // as RtMidi names it; what a connection looks for

    bool operator==(const HsMidiPort&) const = default;
};
// The sources (input) or destinations (output), sorted by name (ties in the driver's order),
// without the layer's own ports.
std::vector<HsMidiPort> HsMidiListPorts(bool input);

// The index of the port with this driver name in the object's own list.
bool HsMidiFindPort(RtMidi& midi, const std::string& driverName, unsigned* index);

// Close every open device; used when the system ends.
void HsMidiCloseAllInputs();
void HsMidiCloseAllOutputs();

// Ends the system at process exit without closing the driver's clients: by then libjack may
// hold locks of threads that exit has stopped, and closing a client there can wait for ever.
// The process's end frees them.
void HsMidiLeaveAtExit();
