// MidiInPort: one MIDI input port of the transport; the input layer's callback instance.
#pragma once

constexpr int kMidiInPortCount = 256;

class MidiInPort {
public:
    explicit MidiInPort(int portNumber) : m_portNumber(portNumber) {}
    virtual ~MidiInPort() = default;

    // Index into InPorts; what records and instruments store.
    int m_portNumber;
};

// Made by InAMidiInitialize, destroyed by InAMidiCleanup; null before and after.
extern MidiInPort* InPorts[kMidiInPortCount];
