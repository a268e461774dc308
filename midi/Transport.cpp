// The port-level part of the transport services: what the core asks of the ports, the port
// profile and the output settings, answered by the port objects of this layer.
#include "midi/Transport.h"

#include "midi/InAMidi.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortDialogs.h"
#include "midi/PortMap.h"
#include "midi/PortProfile.h"
#include "midi/TransferStatus.h"

// Hands each port-level request straight to the input or output port functions, which do the work;
// results come back unchanged. Installing comes first: the transport object is made on the first
// call and lives until the program ends, so the pointer given to SetTransportServices stays valid,
// and a second call hands over the same one. Input and output go through separate functions, so
// opening, closing, counting and naming come in pairs.
void InstallMidiTransport()
{
    static MidiTransport transport;
    SetTransportServices(&transport);
}

void MidiTransport::ForgetStatusBasics(VTIOWin* window) { VTIOWinForgetBasics(window); }

int MidiTransport::InPortCount()
{
    // Starts at 0, so a call that writes nothing reads as no ports.
    int count = 0;
    INNUMPORTS(&count);
    return count;
}

int MidiTransport::OutPortCount()
{
    int count = 0;
    OUTNUMPORTS(&count);
    return count;
}

void MidiTransport::InPortName(int port, char* name) { INGETPORTNAME(port, name); }
void MidiTransport::OutPortName(int port, char* name) { OUTGETPORTNAME(port, name); }

int MidiTransport::OpenInPorts(const char* mainIni, bool showErrors)
{
    // One showErrors fills both of the last two arguments; the macro host's InOpenPorts sets them
    // apart.
    return MidiPortInOpenPorts(mainIni, showErrors, showErrors);
}

int MidiTransport::OpenOutPorts(const char* mainIni, bool showErrors)
{
    return MidiPortOutOpenPorts(mainIni, showErrors, showErrors);
}

int MidiTransport::CloseInPorts() { return MidiPortInClosePorts(); }
int MidiTransport::CloseOutPorts() { return MidiPortOutClosePorts(); }
int MidiTransport::InPortsDialog(CWnd* parent) { return MidiInPorts(parent); }
int MidiTransport::OutPortsDialog(CWnd* parent) { return MidiOutPorts(parent); }
void MidiTransport::ReadInProfile(const char* mainIni) { GetPortInProfile(mainIni); }
void MidiTransport::ReadOutProfile(const char* mainIni) { GetPortOutProfile(mainIni); }

void MidiTransport::SetMainIniPath(const char* mainIni)
{
    // Input and output take the path in separate calls; with one left out, the two sides could
    // work from different files.
    SetInAMidiIniPath(mainIni);
    SetOtAMidiIniPath(mainIni);
}

void MidiTransport::SetEcho(int mode, int defaultInPort, int echoPort, int echoChannel,
                            int flags, int windowPort, int windowChannel, int inPort)
{
    PortOutSetEcho(mode, defaultInPort, echoPort, echoChannel, flags, windowPort, windowChannel,
                   inPort);
}

void MidiTransport::SetPacing(WORD delay, WORD spacing, WORD slow, WORD useMidiTime, WORD rate)
{
    OtAMidiSetPreferencesParms(delay, spacing, slow, useMidiTime, rate);
}

void MidiTransport::SetMaxSysExSpeed(int port, int speed) { MidiOutSetMaxSysExSpeed(port, speed); }
