// The MIDI system behind the device calls: the driver chosen at start (the ALSA sequencer or a
// JACK server), the device lists, one connection per open device, and the reports of devices
// that come and go.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "hostshim/Midi.h"

enum class HsMidiDriver { None, Alsa, Jack };

// Where a connection's errors go: logged with the context, and noted in failed, which a caller
// clears before an operation and reads after it.
struct HsMidiErrors {
    std::string context;          // set before the connection is made, never changed afterwards
    std::atomic<bool> failed{false};
    bool quietRepeats = false;    // log a text only when it differs from the last one
    std::string lastText;
};
// Notes the failure and logs "<context>: <text>" (once per text with quietRepeats).
void HsMidiReport(HsMidiErrors& errors, const std::string& text);

// Starts the MIDI system on first use; false when it could not start or has ended. With JACK
// chosen and no server running it has started: devices appear once a server runs.
bool HsMidiStarted();
HsMidiDriver HsMidiChosenDriver();

struct HsMidiPort {
    std::string name;        // as listed: without ALSA's numbers; empty when not UTF-8
    std::string driverName;  // as the driver names it; what a connection looks for
    bool device = true;      // among "every device" (tagMIDIINCAPS::fDevice)

    bool operator==(const HsMidiPort&) const = default;
};
// The sources (input) or destinations (output), sorted by name (ties in the driver's order),
// without the layer's own ports.
std::vector<HsMidiPort> HsMidiListPorts(bool input);

// Called on a driver thread with the bytes of one received event.
using HsMidiReceiveFn = void (*)(const unsigned char* data, size_t size, void* user);

// An open input device. Destroying it disconnects; no receive call runs after that.
class HsMidiInLink {
public:
    virtual ~HsMidiInLink() = default;
    // Whether the connection went with its MIDI system (a JACK server that stopped).
    virtual bool Lost() const { return false; }
};

// An open output device. Send is called by one thread at a time.
class HsMidiOutLink {
public:
    virtual ~HsMidiOutLink() = default;
    // Whether the connection went with its MIDI system (a JACK server that stopped).
    virtual bool Lost() const { return false; }
    // The bytes as one event; false (reported to the link's errors) when they did not go out.
    virtual bool Send(const unsigned char* data, size_t size) = 0;
};

// Connect to the device through the chosen driver; null (with a log line naming the context
// and the cause) when that fails. errors must outlive the link.
std::unique_ptr<HsMidiInLink> HsMidiConnectInput(const HsMidiPort& device, HsMidiReceiveFn receive,
                                                 void* user, HsMidiErrors& errors);
std::unique_ptr<HsMidiOutLink> HsMidiConnectOutput(const HsMidiPort& device, HsMidiErrors& errors);

// Wakes a port watch waiting in HsMidiWaitForPortChange: devices may have come or gone. Safe
// from any thread, driver callbacks included.
void HsMidiNoteChange();

// Close every open device; used when the system ends.
void HsMidiCloseAllInputs();
void HsMidiCloseAllOutputs();
// Whether an open device of the side lost its connection (HsMidiConnectionsLost).
bool HsMidiAnyInputLost();
bool HsMidiAnyOutputLost();

// Ends the system at process exit without closing the driver's clients: by then libjack may
// hold locks of threads that exit has stopped, and closing a client there can wait for ever.
// The process's end frees them.
void HsMidiLeaveAtExit();
