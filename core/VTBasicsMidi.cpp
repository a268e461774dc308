// The MIDI port services of the services object: counts, names and numbers of the ports, the
// port dialogs and profiles, all forwarded to the MIDI transport.
#include <cstdio>
#include <cstring>

#include "core/VTBasics.h"
#include "hostshim/Wnd.h"

namespace {

constexpr int kNameLength = 256;

// The open port with exactly this name. An unknown name is no port at all (-1, and a trace
// line): taking port 0 for it would send to, or listen on, some other device.
int PortNumber(const char* name, int count, void (*lookup)(int, char*), const char* side)
{
    char buffer[kNameLength];
    for (int port = 0; port < count; ++port) {
        lookup(port, buffer);
        if (std::strcmp(buffer, name) == 0)
            return port;
    }
    char line[kNameLength + 64];
    std::snprintf(line, sizeof line, "MIDI %s port \"%s\" is not open: left unassigned\n", side,
                  name);
    OutputDebugString(line);
    return -1;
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

// An index at or past the count (or below 0) names no port: the name is empty.
void VTBasics::InGetPortName(int port, char* name) { INGETPORTNAME(port, name); }

void VTBasics::OutGetPortName(int port, char* name) { OUTGETPORTNAME(port, name); }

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
    return PortNumber(name, MidiInPortsCount(), INGETPORTNAME, "IN");
}

int VTBasics::PortOutGetNum(CString name)
{
    return PortNumber(name, MidiOutPortsCount(), OUTGETPORTNAME, "OUT");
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
