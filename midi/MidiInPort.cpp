// The MIDI input ports: the port objects' receive threads and receive state, and the opening and
// closing of the set of input ports.
#include "midi/MidiInPort.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/VTBasics.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Wnd.h"
#include "midi/InAMidi.h"
#include "midi/MidiTiming.h"
#include "midi/MidiTrace.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "midi/PortMessages.h"

namespace {

// Open ports occupy table entries 0 to g_maxInPorts - 1.
std::atomic<int> g_maxInPorts{0};
// The count and size are copied into a port when it is initialised, so a change made while ports
// are open reaches each of them at its next initialisation.
std::atomic<int> g_numSysXBuffers{15};
std::atomic<int> g_sysXBufferSize{10000};

constexpr int kMaxSysXBuffers = 511;

// The shell's way of showing a failure: a box captioned "Cancel" with one OK button.
void ShowFailure(const char* text) { MessageBox(nullptr, text, "Cancel", 17); }

}  // namespace

// ---- Port object --------------------------------------------------------------------------------

MidiInPort::MidiInPort(int portNumber) : m_portNumber(portNumber)
{
    InitializeCriticalSection(&m_receiveLock);
    InitializeCriticalSection(&m_threadLock);
}

// Stopping comes first because the receive thread takes m_receiveLock for its work and StopThread
// itself takes m_threadLock.
MidiInPort::~MidiInPort()
{
    StopThread();
    DeleteCriticalSection(&m_threadLock);
    DeleteCriticalSection(&m_receiveLock);
}

// Arms a receive in one hold of the lock, so the receive thread sees either the old receive or the
// whole new one, with its event. The event may be null; the end of the receive is then seen only
// through the state.
void MidiInPort::SetReceive(BYTE* cursor, BYTE* end, int state, int mode, DWORD skip,
                            DWORD remaining, HANDLE event, const BYTE* header, int headerLength,
                            const BYTE* const* ignore, const int* ignoreLengths, int ignoreCount,
                            const BYTE* endPattern, int endLength)
{
    HsCriticalLock hold(&m_receiveLock);
    m_receive.Arm(cursor, end, state, mode, skip, remaining, header, headerLength, ignore,
                  ignoreLengths, ignoreCount, endPattern, endLength);
    m_event = event;
    // m_state mirrors m_receive.state for the Service methods, which read it without
    // m_receiveLock. Each change of the inner state has to be copied here too, or they go on
    // filtering by the old one.
    m_state = m_receive.state;
}

// A null pattern or a length of zero or less removes both the pattern and the port. The pattern
// bytes are copied, but outPort is kept as a bare pointer and must stay valid until it is replaced
// or removed.
void MidiInPort::SetSysXCancel(const BYTE* pattern, int length, MidiOutPort* outPort)
{
    HsCriticalLock hold(&m_receiveLock);
    if (pattern == nullptr || length <= 0) {
        m_receive.cancelPattern.clear();
        m_cancelOutPort = nullptr;
        return;
    }
    m_receive.cancelPattern.assign(pattern, pattern + length);
    m_cancelOutPort = outPort;
}

BYTE* MidiInPort::GetReceivePtr()
{
    HsCriticalLock hold(&m_receiveLock);
    return m_receive.cursor;
}

bool MidiInPort::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    return MidiPostToThread(&m_threadLock, &m_thread, message, wParam, lParam);
}

// Passes a short message on only while a receive is armed or running. The low byte is the status:
// 0x007F3C90 has status 0x90 and is posted, while a clock byte 0xF8 is above 0xEF and is dropped.
void MidiInPort::ServiceShortEvent(DWORD message)
{
    const int state = m_state;
    if ((message & 0xFF) > 0xEF || (state != kMidiInArmed && state != kMidiInReceiving))
        return;
    Post(WM_MIDIPORT_SHORT, 0, message);
}

void MidiInPort::ServiceLongEvent(const tagMIDIHDR* header)
{
    const int state = m_state;
    if (header == nullptr || header->lpData == nullptr || header->dwBytesRecorded == 0 ||
        (state != kMidiInArmed && state != kMidiInReceiving))
        return;
    const DWORD length = header->dwBytesRecorded;
    // The bytes are copied because the receive thread reads them later, when the driver's header
    // may already be in use again. A successful post hands the block to that thread, which deletes
    // it; after a failed post it is still owned here.
    auto* copy = new (std::nothrow) BYTE[length];
    if (copy == nullptr) {
        TraceFault("MIDI IN port %d: a SysEx message of %d bytes was dropped: out of memory\n",
              m_portNumber, int(length));
        return;
    }
    std::memcpy(copy, header->lpData, length);
    if (!Post(WM_MIDIPORT_SYSEX, length, reinterpret_cast<LPARAM>(copy)))
        delete[] copy;
}

// The caller must hold m_receiveLock. The state is published before the event is set, so a woken
// waiter finds the final one, and the event is then forgotten so that one arming signals at most
// once.
void MidiInPort::SignalLocked()
{
    m_state = m_receive.state;
    if (m_event != nullptr)
        SetEvent(m_event);
    m_event = nullptr;
}

// Ends a waiting receive early, but only one armed with a nonzero mode; with mode 0, or when
// nothing is armed or receiving, it changes nothing and returns false. The cursor is left alone,
// so GetReceivePtr still tells how far the data came.
bool MidiInPort::EndReceiveOnAck()
{
    HsCriticalLock hold(&m_receiveLock);
    const int state = m_receive.state;
    if (m_receive.mode == 0 || (state != kMidiInArmed && state != kMidiInReceiving))
        return false;
    m_receive.inMessage = false;
    m_receive.state = kMidiInIdle;
    SignalLocked();
    return true;
}

// Drops the receive and returns the cursor it had reached, read before Disarm. The event is
// forgotten without being set, so a thread waiting on it is not woken by this call.
BYTE* MidiInPort::ClearReceive()
{
    HsCriticalLock hold(&m_receiveLock);
    BYTE* const reached = m_receive.cursor;
    m_receive.Disarm();
    m_event = nullptr;
    m_state = kMidiInIdle;
    return reached;
}

int MidiInPort::GetReceiveState()
{
    HsCriticalLock hold(&m_receiveLock);
    return m_receive.state;
}

bool MidiInPort::WasCancelled()
{
    HsCriticalLock hold(&m_receiveLock);
    return m_receive.cancelled;
}

bool MidiInPort::Overflowed()
{
    HsCriticalLock hold(&m_receiveLock);
    return m_receive.overflowed;
}

void MidiInPort::SetProgress(DWORD expected, DWORD received)
{
    HsCriticalLock hold(&m_receiveLock);
    m_receive.expected = expected;
    m_receive.received = received;
}

// Either pointer may be null. Both values are read in one hold of the lock, so they belong to the
// same moment.
void MidiInPort::GetProgress(DWORD* expected, DWORD* received)
{
    HsCriticalLock hold(&m_receiveLock);
    if (expected != nullptr)
        *expected = m_receive.expected;
    if (received != nullptr)
        *received = m_receive.received;
}

// Body of the receive thread. It feeds each posted message to m_receive under the lock, signals
// the waiter when the receive ends or is cancelled, and frees the SysEx block that came with the
// message.
UINT MidiInThreadEntry(void* argument)
{
    auto* port = static_cast<MidiInPort*>(argument);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_QUIT) {
            port->m_exitCode = static_cast<DWORD>(msg.wParam);
            break;
        }
        if (msg.message != WM_MIDIPORT_SYSEX && msg.message != WM_MIDIPORT_SHORT)
            continue;
        // The port to stop is picked under the lock but StopTransmit runs after its release, so
        // m_receiveLock is not held during a call into another port object.
        MidiOutPort* stop = nullptr;
        {
            HsCriticalLock hold(&port->m_receiveLock);
            const MidiInTake took =
                msg.message == WM_MIDIPORT_SYSEX
                    ? port->m_receive.TakeSysEx(reinterpret_cast<const BYTE*>(msg.lParam),
                                                static_cast<uint32_t>(msg.wParam))
                    : port->m_receive.TakeShort(static_cast<DWORD>(msg.lParam));
            if (took == MidiInTake::Ended || took == MidiInTake::Cancelled) {
                if (took == MidiInTake::Cancelled)
                    stop = port->m_cancelOutPort;
                // The counter moves only for receives that overflowed. With three of them the
                // first finds 0 and is traced, the next two only raise the count, and ClosePort
                // reports 3.
                if (port->m_receive.overflowed && port->m_overflows++ == 0)
                    TraceFault("MIDI IN port %d: a reply did not fit the %d bytes it was given "
                               "(more are counted till the port closes)\n",
                               port->m_portNumber, int(port->m_receive.received));
                port->SignalLocked();
            } else {
                port->m_state = port->m_receive.state;
            }
            port->m_receive.SettleCounters();
        }
        if (stop != nullptr)
            stop->StopTransmit();
        if (msg.message == WM_MIDIPORT_SYSEX)
            delete[] reinterpret_cast<BYTE*>(msg.lParam);
    }
    // This is the thread's last use of the port, since StopThread takes the flag as the sign that
    // the thread is done with the object.
    port->m_threadEnded = 1;
    return 0;
}

bool MidiInPort::StartThread()
{
    HsCriticalLock hold(&m_threadLock);
    if (m_thread != nullptr)
        return true;
    // Cleared before the thread exists: a 1 left from an earlier run would make StopThread return
    // at once, and clearing it later could wipe out the mark of a thread that ended quickly.
    m_threadEnded = 0;
    m_thread = AfxBeginThread(MidiInThreadEntry, this);
    return m_thread != nullptr;
}

bool MidiInPort::StopThread()
{
    {
        HsCriticalLock hold(&m_threadLock);
        if (m_thread == nullptr)
            return true;
        bool posted = false;
        // A post can fail while a new thread has no message queue yet, so it is tried again after
        // 1 ms, up to kMidiPostTries times.
        for (int tries = 0; tries < kMidiPostTries && !posted; ++tries) {
            posted = m_thread->PostThreadMessage(WM_QUIT, 0, 0) != 0;
            if (!posted)
                Sleep(1);
        }
        // Later posts find no thread, so nothing follows the quit.
        m_thread = nullptr;
    }
    // The wait is outside m_threadLock, so callers of Post are not held up by it. Time is counted
    // as 5 ms a round, not measured.
    for (unsigned waited = 0; !m_threadEnded; waited += 5) {
        if (waited >= kMidiPortStopWaitMs) {
            TraceFault("MIDI IN port %d: the receive thread did not end within %d ms\n", m_portNumber,
                  int(kMidiPortStopWaitMs));
            return false;
        }
        Sleep(5);
    }
    return true;
}

// The receive thread and the receive state are dealt with before the device. The reset comes
// before the close because midiInClose fails while input buffers are still queued, and midiInReset
// gives them back.
bool MidiInPort::ClosePort()
{
    StopThread();
    ClearReceive();
    // A single overflow was already traced when it happened, so a total is written only from two
    // on.
    if (m_overflows > 1)
        TraceFault("MIDI IN port %d: %d replies in all did not fit the bytes they were given\n",
                   m_portNumber, m_overflows);
    m_overflows = 0;
    if (m_handle != nullptr) {
        midiInStop(m_handle);
        Sleep(30);
        midiInReset(m_handle);
        Sleep(30);
        midiInClose(m_handle);
    }
    m_handle = nullptr;
    Sleep(100);
    return true;
}

// ---- The set of ports ---------------------------------------------------------------------------

MidiInPort* GetMidiInPort(int port)
{
    if (port < 0 || port >= kMidiInPortCount)
        return nullptr;
    return InPorts[port];
}

MidiInPort* GetOpenMidiInPort(int port)
{
    if (port < 0 || port >= g_maxInPorts.load())
        return nullptr;
    return GetMidiInPort(port);
}

int INNUMPORTS(int* count)
{
    const int open = g_maxInPorts.load();
    if (count != nullptr)
        *count = open;
    return open;
}

// The caller's buffer must have room for the whole m_name with its ending zero, as no length is
// passed. A port that is not open gives an empty string.
void INGETPORTNAME(int port, char* name)
{
    if (name == nullptr)
        return;
    name[0] = 0;
    if (MidiInPort* in = GetOpenMidiInPort(port))
        std::strcpy(name, in->m_name);
}

// Opens a device into a table slot, returning 0 for success and 1 for failure. The port object is
// passed as the callback's instance, which is how WinService finds the receiver. A device that
// fails to open is also cleared from the map by name.
int MidiInOpenOnePort(int device, int slot, bool showErrors, PortMap& map)
{
    MidiInPort* port = GetMidiInPort(slot);
    if (port == nullptr)
        return 1;
    MIDIINCAPS caps{};
    midiInGetDevCaps(UINT_PTR(device), &caps, sizeof caps);
    HMIDIIN handle = nullptr;
    if (midiInOpen(&handle, UINT(device), WinService, reinterpret_cast<DWORD_PTR>(port), 0) !=
        MMSYSERR_NOERROR) {
        if (showErrors) {
            char title[MAXPNAMELEN + 40];
            std::snprintf(title, sizeof title, "MIDI IN Port - %s Open Error", caps.szPname);
            const std::string text = std::string(caps.szPname) + " - Unknown error trying to open port.";
            MessageBox(nullptr, text.c_str(), title, 1);
        }
        map.ClearPort(caps.szPname);
        return 1;
    }
    port->m_handle = handle;
    std::memcpy(port->m_name, caps.szPname, sizeof port->m_name);
    port->m_name[sizeof port->m_name - 1] = 0;
    port->m_portNumber = slot;
    return 0;
}

int MidiInInitOnePort(MidiInPort* port, int, bool)
{
    if (port == nullptr)
        return 1;
    midiInStart(port->m_handle);
    Sleep(2);
    port->m_bufferCount = DWORD(g_numSysXBuffers.load());
    const int size = g_sysXBufferSize;
    port->m_bufferSize = DWORD(size != 0 ? size : 7000);
    if (!port->StartThread()) {
        TraceFault("MIDI IN port %d: the receive thread could not start\n", port->m_portNumber);
        return 1;
    }
    return 0;
}

// Opens the devices the map selects and returns the number of open ports. Both the callback and
// maintenance are released again at the end, whether or not a port could be opened.
int MidiPortInOpenPortsFromMap(int, bool showErrors)
{
    PortMap& map = PortInMap;
    // With nothing to open, what a close stopped must still start again: a plug-in host's
    // MIDI and posted records go through the input layer without any port.
    if (!map.m_openAll && map.m_names.empty()) {
        SetInAMidiStopMaintenance(false);
        return g_maxInPorts;
    }
    const int count = std::min<int>(int(midiInGetNumDevs()), kMidiInPortCount);
    if (count == 0) {
        g_maxInPorts = 0;
        SetInAMidiStopMaintenance(false);
        return 0;
    }
    InAMidiInitialize();
    // A port that still has a handle means the set is already open; it is left as it is, and the
    // ports must be closed before a changed map takes effect.
    for (int i = 0; i < count; ++i) {
        if (InPorts[i]->m_handle != nullptr)
            return g_maxInPorts;
    }
    SetInAMidiStopCallback(true);
    int opened = 0;
    for (int device = 0; device < count; ++device) {
        MIDIINCAPS caps{};
        if (midiInGetDevCaps(UINT_PTR(device), &caps, sizeof caps) != MMSYSERR_NOERROR) {
            if (showErrors) {
                char text[120];
                std::snprintf(text, sizeof text,
                              "Unknown error trying to open Midi In Port #%d!\nfor "
                              "midiInGetDevCaps call",
                              device);
                ShowFailure(text);
            }
            continue;
        }
        // The slot advances only on success, so open ports stay contiguous from 0: if devices 0
        // and 2 open and device 1 does not, device 2 gets slot 1.
        if (map.Opens(caps.szPname, caps.fDevice) &&
            MidiInOpenOnePort(device, opened, showErrors, map) == 0)
            ++opened;
    }
    g_maxInPorts = opened;
    for (int i = 0; i < opened; ++i) {
        if (MidiInInitOnePort(InPorts[i], 0, showErrors) != 0)
            break;
    }
    if (opened == 0)
        MessageBox(nullptr, "No MIDI IN Ports currently available!", "MIDI IN Port Error", 65);
    SetInAMidiStopMaintenance(false);
    SetInAMidiStopCallback(false);
    return opened;
}

// Closes each port that has a handle, whatever the open count says. The callback is ignored for
// the whole time, while maintenance stays stopped until the next open.
int MidiPortInClosePorts()
{
    if (InPorts[0] == nullptr)
        return 1;
    SetInAMidiStopCallback(true);
    SetInAMidiStopMaintenance(true);
    for (int i = 0; i < kMidiInPortCount; ++i) {
        if (InPorts[i]->m_handle != nullptr) {
            Sleep(10);
            InPorts[i]->ClosePort();
        }
    }
    MidiPortInShutDown();
    SetInAMidiStopCallback(false);
    return 1;
}

void MidiPortInShutDown()
{
    for (MidiInPort* port : InPorts) {
        if (port != nullptr)
            port->m_bufferCount = 0;
    }
    g_maxInPorts = 0;
    // With the names gone and m_openAll not set, MidiPortInOpenPortsFromMap opens nothing until
    // the map is filled again.
    PortInMap.m_names.clear();
}

int GetMidiInBufferSize() { return g_sysXBufferSize; }

// A size below 2000 is ignored, not raised to 2000. An accepted one is also written to the ini
// file if a path is set.
void SetMidiInBufferSize(int size)
{
    if (size < 2000)
        return;
    g_sysXBufferSize = size;
    const char* ini = GetInAMidiIniPath();
    if (ini[0] != 0)
        WritePrivateProfileString("Midi In Ports", "SysXBufferSize", std::to_string(size).c_str(),
                                  ini);
}

int GetMidiInBufferCount() { return g_numSysXBuffers; }

// Out-of-range counts are pulled to the nearest limit: 600 becomes 511 and -1 becomes 0. Unlike
// the size, the count is not written to the ini file.
void SetMidiInBufferCount(int count) { g_numSysXBuffers = std::clamp(count, 0, kMaxSysXBuffers); }

// Changes only the number that GetOpenMidiInPort and INNUMPORTS go by; no device is opened or
// closed.
void SetMidiInOpenCount(int count) { g_maxInPorts = std::clamp(count, 0, kMidiInPortCount); }
