// The MIDI port services of the services object: counts, names and numbers of the ports, the
// port dialogs and profiles, all forwarded to the MIDI transport.
#include <cstring>

#include "core/VTBasics.h"

namespace {

constexpr int kNameLength = 256;

// An index at or past the count (or below 0) names no port.
void PortName(int port, char* name, int count, void (*lookup)(int, char*))
{
    if (name == nullptr)
        return;
    name[0] = 0;
    if (port >= 0 && port < count)
        lookup(port, name);
}

}  // namespace

int VTBasics::MidiInPortsCount()
{
    int count = 0;
    INNUMPORTS(&count);
    return count;
}

int VTBasics::MidiOutPortsCount()
{
    int count = 0;
    OUTNUMPORTS(&count);
    return count;
}

void VTBasics::InGetPortName(int port, char* name)
{
    PortName(port, name, MidiInPortsCount(), INGETPORTNAME);
}

void VTBasics::OutGetPortName(int port, char* name)
{
    PortName(port, name, MidiOutPortsCount(), OUTGETPORTNAME);
}

void VTBasics::InGetPortName(int port, CString& name)
{
    char buffer[kNameLength];
    InGetPortName(port, buffer);
    name = buffer;
}

void VTBasics::OutGetPortName(int port, CString& name)
{
    char buffer[kNameLength];
    OutGetPortName(port, buffer);
    name = buffer;
}

int VTBasics::PortInGetNum(CString name)
{
    char buffer[kNameLength];
    for (int port = 0, count = MidiInPortsCount(); port < count; ++port) {
        InGetPortName(port, buffer);
        if (std::strcmp(buffer, name) == 0)
            return port;
    }
    return 0;
}

int VTBasics::PortOutGetNum(CString name)
{
    char buffer[kNameLength];
    for (int port = 0, count = MidiOutPortsCount(); port < count; ++port) {
        OutGetPortName(port, buffer);
        if (std::strcmp(buffer, name) == 0)
            return port;
    }
    return -1;
}

int VTBasics::MidiPortInOpenPorts(bool showErrors)
{
    return ::MidiPortInOpenPorts(GetVTIni(nullptr), showErrors, showErrors);
}

int VTBasics::MidiPortOutOpenPorts(bool showErrors)
{
    return ::MidiPortOutOpenPorts(GetVTIni(nullptr), showErrors, showErrors);
}

int VTBasics::MidiPortInClosePorts() { return ::MidiPortInClosePorts(); }
int VTBasics::MidiPortOutClosePorts() { return ::MidiPortOutClosePorts(); }
int VTBasics::MidiInPorts(CWnd* parent) { return ::MidiInPorts(parent); }
int VTBasics::MidiOutPorts(CWnd* parent) { return ::MidiOutPorts(parent); }
void VTBasics::GetPortInProfile() { ::GetPortInProfile(GetVTIni(nullptr)); }
void VTBasics::GetPortOutProfile() { ::GetPortOutProfile(GetVTIni(nullptr)); }
