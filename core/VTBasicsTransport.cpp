// The services object's MIDI and macro operations. The work is the MIDI transport's, reached
// through the transport services it installs; what needs no port (names by number, the output
// monitors, the receive settings of the next transfer) is kept here.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/LayerServices.h"
#include "core/VTBasics.h"
#include "hostshim/Wnd.h"

namespace {

// The name lookups receive a bare pointer and no size, so a port name must fit in 256 bytes with
// its ending zero.
constexpr int kNameLength = 256;

// Each forwarding method below asks for the services at the moment of its call; no reference to
// them is kept between calls.
VTTransportServices& Transport() { return TransportServices(); }

// The names found missing and not open since, by side: each is told once, not at every look.
std::mutex& MissingLock()
{
    // Made on first use, which C++ guards against two threads arriving at once, and never deleted:
    // a port lookup during process exit still finds a live lock.
    static auto* lock = new std::mutex;
    return *lock;
}
// Read and changed only with MissingLock held. Like the lock, the set is never destroyed.
std::set<std::string>& MissingNames()
{
    static auto* names = new std::set<std::string>;
    return *names;
}

// The open port with exactly this name. An unknown name is no port at all (-1, and a trace
// line the first time): taking port 0 for it would send to, or listen on, some other device.
int PortNumber(const char* name, int count, void (VTTransportServices::*lookup)(int, char*),
               const char* side)
{
    // The side is part of the key, so an IN and an OUT port of the same name are remembered apart,
    // as "IN:Keys" and "OUT:Keys".
    const std::string key = std::string(side) + ":" + name;
    char buffer[kNameLength];
    // The search runs upward from 0 and stops at the first match: where two open ports share a
    // name, the lower number is the answer. The comparison is case-sensitive.
    for (int port = 0; port < count; ++port) {
        (Transport().*lookup)(port, buffer);
        if (std::strcmp(buffer, name) == 0) {
            // Finding the port forgets that it was missing, so if it disappears again later, that
            // is traced once more. The lock is taken only after the lookup call, so the transport
            // is not entered with it held.
            std::lock_guard<std::mutex> hold(MissingLock());
            MissingNames().erase(key);
            return port;
        }
    }
    {
        std::lock_guard<std::mutex> hold(MissingLock());
        // The insertion reports false when the key is already there. The first look for a missing
        // "Keys" adds "IN:Keys" and goes on to the trace; the second returns -1 here without a
        // line.
        if (!MissingNames().insert(key).second)
            return -1;
    }
    // The fixed words take 46 characters for "OUT", so a 255-character name still fits: 46 + 255 +
    // 1 is 302 of the 320 bytes. A longer name is cut by snprintf, not written past the end.
    char line[kNameLength + 64];
    std::snprintf(line, sizeof line, "MIDI %s port \"%s\" is not open: left unassigned\n", side,
                  name);
    OutputDebugString(line);
    return -1;
}

std::mutex& MonitorsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
// The registered monitors in the order they were added. Hold MonitorsLock for any access to this
// list; the callbacks themselves run from a copy, outside the lock.
std::vector<VTBasics::MidiOutMonitor>& Monitors()
{
    static auto* monitors = new std::vector<VTBasics::MidiOutMonitor>;
    return *monitors;
}

}  // namespace

// ---- Ports --------------------------------------------------------------------------------------

int VTBasics::MidiInPortsCount() { return Transport().InPortCount(); }
int VTBasics::MidiOutPortsCount() { return Transport().OutPortCount(); }

// An index at or past the count (or below 0) names no port: the name is empty.
void VTBasics::InGetPortName(int port, char* name) { Transport().InPortName(port, name); }
void VTBasics::OutGetPortName(int port, char* name) { Transport().OutPortName(port, name); }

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
    // The member pointer selects which side's names are compared, so it must match the count
    // passed with it: an IN count with the OUT lookup would search the wrong range.
    return PortNumber(name, MidiInPortsCount(), &VTTransportServices::InPortName, "IN");
}

int VTBasics::PortOutGetNum(CString name)
{
    return PortNumber(name, MidiOutPortsCount(), &VTTransportServices::OutPortName, "OUT");
}

int VTBasics::MidiPortInOpenPorts(bool showErrors)
{
    return Transport().OpenInPorts(GetVTIni(nullptr), showErrors);
}

int VTBasics::MidiPortOutOpenPorts(bool showErrors)
{
    return Transport().OpenOutPorts(GetVTIni(nullptr), showErrors);
}

int VTBasics::MidiPortInClosePorts() { return Transport().CloseInPorts(); }
int VTBasics::MidiPortOutClosePorts() { return Transport().CloseOutPorts(); }
int VTBasics::MidiInPorts(CWnd* parent) { return Transport().InPortsDialog(parent); }
int VTBasics::MidiOutPorts(CWnd* parent) { return Transport().OutPortsDialog(parent); }
void VTBasics::GetPortInProfile() { Transport().ReadInProfile(GetVTIni(nullptr)); }
void VTBasics::GetPortOutProfile() { Transport().ReadOutProfile(GetVTIni(nullptr)); }

// ---- Raw send and receive -----------------------------------------------------------------------

int VTBasics::SendData(unsigned char* data, unsigned int length)
{
    // The port goes on as one byte: 0 to 255 pass unchanged, while a -1 would arrive as 255.
    return SendDataPort(data, length, static_cast<unsigned char>(MainPortOut(-1)));
}

int VTBasics::SendDataX(unsigned char port, unsigned char* data, unsigned int length,
                        unsigned short chunk)
{
    return Transport().SendDataX(*this, port, data, length, chunk);
}

int VTBasics::SendDataPort(unsigned char* data, unsigned int length, unsigned char port)
{
    return Transport().SendDataPort(*this, data, length, port);
}

int VTBasics::GetData(unsigned char* buffer, unsigned int length)
{
    return GetDataSkipPort(buffer, length, 0, static_cast<unsigned char>(MainPortIn(-1)));
}

int VTBasics::GetDataSkip(unsigned char* buffer, unsigned int length, unsigned int skip)
{
    return GetDataSkipPort(buffer, length, skip, static_cast<unsigned char>(MainPortIn(-1)));
}

int VTBasics::GetDataPort(unsigned char* buffer, unsigned int length, unsigned char port)
{
    return GetDataSkipPort(buffer, length, 0, port);
}

// The variants that take or imply a skip count end here; those without one pass 0, which also
// clears the count of an earlier receive.
int VTBasics::GetDataSkipPort(unsigned char* buffer, unsigned int length, unsigned int skip,
                              unsigned char port)
{
    // GetDataVector has no skip parameter, so the count travels in the object, which the transport
    // gets with the call. It has to be set before that call.
    m_receiveSkip = skip;
    return GetDataVector(buffer, length, port);
}

// Unlike GetDataPort, this leaves m_receiveSkip as it stands. After a GetDataSkipPort call with
// skip 4, a call here still goes out with 4 stored, unless something has changed it in between.
int VTBasics::GetDataPort1(unsigned char* buffer, unsigned int length, unsigned char port)
{
    return GetDataVector(buffer, length, port);
}

int VTBasics::GetDataVector(unsigned char* buffer, unsigned int length, unsigned char port)
{
    return Transport().GetDataVector(*this, buffer, length, port);
}

void VTBasics::ClearPortReceiveState(int port) { Transport().ClearPortReceiveState(*this, port); }

void VTBasics::SerialMidiInAll(int mode) { m_receiveMode = mode; }
// Only the low 16 bits are kept: 512 stays 512, but 65536 becomes 0 and 70000 becomes 4464.
void VTBasics::SerialTransmitDelay(int size) { m_nextChunkSize = static_cast<WORD>(size); }
// A false flag clears the link whatever list is passed. The events are not copied, so the list
// must stay alive for as long as GetFirstEvent may hand it out.
void VTBasics::SetFirstEvent(bool flag, Event* list) { m_firstEvent = flag ? list : nullptr; }
Event* VTBasics::GetFirstEvent() { return m_firstEvent; }

// ---- Output monitors ----------------------------------------------------------------------------

void VTBasics::MonitorMsg(const char* text)
{
    if (text == nullptr)
        return;
    // Text reaches the monitors as bytes under port number 254, and the length counts the ending
    // zero: "abc" is sent as 4 bytes and an empty text as 1. The cast only drops const; the text
    // is still the caller's, so a monitor must not write to it.
    ShowToMidiOutMonitors(254, reinterpret_cast<unsigned char*>(const_cast<char*>(text)),
                          unsigned(std::strlen(text)) + 1);
}

// There is no check for duplicates: a monitor added twice is called twice for each message.
void VTBasics::AddMidiOutMonitor(MidiOutMonitor monitor)
{
    std::lock_guard<std::mutex> hold(MonitorsLock());
    Monitors().push_back(monitor);
}

void VTBasics::RemoveMidiOutMonitor(MidiOutMonitor monitor)
{
    std::lock_guard<std::mutex> hold(MonitorsLock());
    auto& monitors = Monitors();
    // Takes out every entry equal to monitor, so one call undoes repeated additions. A monitor
    // that was never added changes nothing.
    monitors.erase(std::remove(monitors.begin(), monitors.end(), monitor), monitors.end());
}

void VTBasics::ShowToMidiOutMonitors(int port, unsigned char* bytes, unsigned int length)
{
    // The callbacks run from a copy, with the lock released. The mutex is not recursive, so a
    // monitor that adds or removes monitors would otherwise block on itself. The price is that a
    // monitor removed by another thread during the loop may still be called once more, so what it
    // uses must outlive its removal.
    std::vector<MidiOutMonitor> monitors;
    {
        std::lock_guard<std::mutex> hold(MonitorsLock());
        monitors = Monitors();
    }
    for (MidiOutMonitor monitor : monitors)
        monitor(port, bytes, length);
}

// ---- Macro runs ---------------------------------------------------------------------------------

int VTBasics::VTMacroConvFile(void* file)
{
    // Only the pointer is stored; nothing is opened, read or closed here. The answer is 1 even for
    // null, which clears the link.
    m_convFile = file;
    return 1;
}

void VTBasics::SetEditWindow(CWnd* wnd) { m_editWnd = wnd; }
// Keeps the caller's pointer and not a copy of the macros, so the array has to outlive its use by
// later runs.
void VTBasics::SetEditMacros(unsigned char** macros) { m_editMacros = macros; }

// This form has no synth parameter. As in the other run methods, the object itself goes along,
// which is how the links stored above come within the transport's reach.
int VTBasics::MidiMacroB(unsigned char* code, int* registers, int* variables, int channel)
{
    return Transport().MidiMacroB(*this, code, registers, variables, channel);
}

// Arguments go on unchanged, null included, so the meaning of a missing synth or result pointer is
// decided by the transport and not here.
int VTBasics::MidiMacroA(Synth* synth, unsigned char* code, unsigned char* data,
                         unsigned int length, unsigned char channel, int patch,
                         unsigned char flags, int* result, int mode)
{
    return Transport().MidiMacroA(*this, synth, code, data, length, channel, patch, flags, result,
                                  mode);
}

int VTBasics::MidiMacroEdit(Synth* synth, unsigned char* code, unsigned char* data,
                            unsigned int length, unsigned char channel, int patch,
                            unsigned char flags, int* result, int mode, int a, int b)
{
    return Transport().MidiMacroEdit(*this, synth, code, data, length, channel, patch, flags,
                                     result, mode, a, b);
}

int VTBasics::MidiMacro(Synth* synth, unsigned char* code, unsigned char* data,
                        unsigned int length, unsigned char channel, int patch, int flags)
{
    return Transport().MidiMacro(*this, synth, code, data, length, channel, patch, flags);
}

void VTBasics::CreateDelayEvent(int port, unsigned int milliseconds)
{
    Transport().CreateDelayEvent(*this, port, milliseconds);
}

// ---- Whole data files and instrument families ---------------------------------------------------

CWnd* VTBasics::GetIOParentWnd(CWnd* wnd) { return Transport().GetIOParentWnd(*this, wnd); }

int VTBasics::MidiIODataFile(CWnd* wnd, int mode, DataFile* file, int status, void* event)
{
    return Transport().MidiIODataFile(*this, wnd, mode, file, status, event);
}

int VTBasics::MidiIODataFileFn(CWnd* wnd, int mode, DataFile* file, bool flag, int patch,
                               unsigned char* data)
{
    return Transport().MidiIODataFileFn(*this, wnd, mode, file, flag, patch, data);
}

int VTBasics::MidiSendDataFile(DataFile* file, int patch, int flags, unsigned char* data)
{
    return Transport().MidiSendDataFile(*this, file, patch, flags, data);
}

int VTBasics::MidiSendDataFileAll(DataFile* file)
{
    return Transport().MidiSendDataFileAll(*this, file);
}

int VTBasics::MidiIO(int mode, unsigned char* data, Synth* synth)
{
    return Transport().MidiIO(*this, mode, data, synth);
}

int VTBasics::MidiSend(Synth* synth, unsigned char* data)
{
    return Transport().MidiSend(*this, synth, data);
}

int VTBasics::MidiSendNoMsg(Synth* synth, unsigned char* data)
{
    return Transport().MidiSendNoMsg(*this, synth, data);
}

int VTBasics::RolandMidiReceive(Synth* synth, unsigned char* data)
{
    return Transport().RolandMidiReceive(*this, synth, data);
}

// No instrument family's transfer sends through this slot: it sends nothing and answers 0.
int VTBasics::MidiEnsoniqPatch(Synth*) { return 0; }

int VTBasics::MidiPatchBay(Synth* synth) { return Transport().MidiPatchBay(*this, synth); }
int VTBasics::MidiPBayRevert(Synth* synth) { return Transport().MidiPBayRevert(*this, synth); }

// ---- Audition -----------------------------------------------------------------------------------

int VTBasics::MidiPlayPort(int a, int b, int followMouse, int held, int channel, int port)
{
    return Transport().MidiPlayPort(*this, a, b, followMouse, held, channel, port);
}

int VTBasics::MidiPlay(int a, int b, int followMouse, int held, int channel)
{
    // Here the main port stays an int, so a -1 reaches the transport as -1, where the raw SendData
    // above would turn it into 255.
    return MidiPlayPort(a, b, followMouse, held, channel, MainPortOut(-1));
}

int VTBasics::MidiPlayOff() { return Transport().MidiPlayOff(*this); }

int VTBasics::PlayTonesPort(int mode, int channel, int port)
{
    return Transport().PlayTonesPort(*this, mode, channel, port);
}

int VTBasics::PlayTones(int mode, int channel)
{
    return PlayTonesPort(mode, channel, MainPortOut(-1));
}

int VTBasics::PlayNotePort(int note, int channel, int port)
{
    return Transport().PlayNotePort(*this, note, channel, port);
}

int VTBasics::PlayNote(int note, int channel) { return PlayNotePort(note, channel, MainPortOut(-1)); }

// The channel comes first here, while PlayNotePort takes the note first. All the parameters are
// ints, so the compiler won't notice a swapped pair.
int VTBasics::PlayAbsNote(int channel, int note, int port)
{
    return Transport().PlayAbsNote(*this, channel, note, port);
}

int VTBasics::PlayLastNotePort(int channel, int port)
{
    return Transport().PlayLastNotePort(*this, channel, port);
}

int VTBasics::PlayLastNote(int channel) { return PlayLastNotePort(channel, MainPortOut(-1)); }

// ---- Windows of the transport -------------------------------------------------------------------

DataFile* VTBasics::VTSysXMessage(CWnd* parent) { return Transport().VTSysXMessage(*this, parent); }

CWnd* VTBasics::OpenVTMidiOutStatus(CWnd* parent, int port, unsigned int count)
{
    return Transport().OpenVTMidiOutStatus(*this, parent, port, count);
}

int VTBasics::OpenVTMidiOutStatusBitmap() { return Transport().OpenVTMidiOutStatusBitmap(*this); }
