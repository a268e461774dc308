// Opening the transport's ports to the instrument emulator only.
#include "TransportPorts.h"

#include "midi/InAMidi.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"

namespace tvtest {

::testing::AssertionResult OpenTransportPorts(const InstrumentEmulator& emulator)
{
    InAMidiInitialize();
    PortOutMap.m_openAll = false;
    PortOutMap.m_names = {emulator.InputPortName()};
    PortInMap.m_openAll = false;
    PortInMap.m_names = {emulator.OutputPortName()};
    const int out = MidiPortOutOpenPortsFromMap(0, false);
    const int in = MidiPortInOpenPortsFromMap(0, false);
    if (out == 1 && in == 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << out << " output and " << in << " input ports opened to the emulator, not 1 and 1";
}

std::vector<std::string> OpenPortNames(bool input)
{
    std::vector<std::string> names;
    const int count = input ? INNUMPORTS(nullptr) : OUTNUMPORTS(nullptr);
    for (int port = 0; port < count; ++port) {
        char name[MAXPNAMELEN] = {};
        if (input)
            INGETPORTNAME(port, name);
        else
            OUTGETPORTNAME(port, name);
        names.emplace_back(name);
    }
    return names;
}

void CloseTransportPorts()
{
    MidiPortOutClosePorts();
    MidiPortInClosePorts();
    PortOutMap = PortMap{};
    PortInMap = PortMap{};
}

}  // namespace tvtest
