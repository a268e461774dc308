// MidiInPort: one MIDI input port of the transport and the input layer's callback instance. A
// caller that expects a reply arms the port with a buffer and patterns; the port's receive
// thread then stores the reply and signals the caller's event when it is complete.
#pragma once

#include <atomic>

#include "hostshim/Midi.h"
#include "hostshim/Threads.h"
#include "midi/MidiInReceive.h"

class MidiOutPort;
class PortMap;

constexpr int kMidiInPortCount = 256;

class MidiInPort final {
public:
    explicit MidiInPort(int portNumber);
    ~MidiInPort();
    MidiInPort(const MidiInPort&) = delete;
    MidiInPort& operator=(const MidiInPort&) = delete;

    // Arms the port for a reply into [cursor, end); state is 1. ignore holds ignoreCount
    // patterns (two at most are kept); patterns are cut to 100 bytes. The event is signalled
    // when the receive ends.
    virtual void SetReceive(BYTE* cursor, BYTE* end, int state, int mode, DWORD skip,
                            DWORD remaining, HANDLE event, const BYTE* header, int headerLength,
                            const BYTE* const* ignore, const int* ignoreLengths, int ignoreCount,
                            const BYTE* endPattern, int endLength);
    // A message equal to pattern (FF matches any byte) cancels the receive and stops
    // outPort's transmission; null clears. The pattern is copied.
    virtual void SetSysXCancel(const BYTE* pattern, int length, MidiOutPort* outPort);
    // Where the next byte of the reply goes.
    virtual BYTE* GetReceivePtr();

    // From the input layer, on the driver's thread: they only look at the state and post.
    void ServiceShortEvent(DWORD message);
    void ServiceLongEvent(const tagMIDIHDR* header);
    // Whether a receive is armed or under way: SysEx that comes now is its reply.
    bool IsReceiving() const
    {
        const int state = m_state;
        return state == kMidiInArmed || state == kMidiInReceiving;
    }
    // Ends a receive in a mode other than 0 whose reply was the acknowledgement an output port
    // waited for; whether one ended.
    bool EndReceiveOnAck();
    // Stops the receive: nothing more is stored and the caller's buffer and event are let go.
    // Where the reply ended (null when the port was not armed).
    BYTE* ClearReceive();
    int GetReceiveState();
    bool WasCancelled();
    // Whether a reply did not fit the buffer.
    bool Overflowed();
    // The progress counters of a transfer: expected bytes and bytes stored since.
    void SetProgress(DWORD expected, DWORD received);
    void GetProgress(DWORD* expected, DWORD* received);

    bool StartThread();
    // False (and a trace line) when the thread did not end within kMidiPortStopWaitMs.
    bool StopThread();
    // Ends the thread and closes the device; true.
    bool ClosePort();

    HMIDIIN m_handle = nullptr;
    char m_name[MAXPNAMELEN] = {};
    // The SysEx buffers of the profile. Input SysEx arrives whole through the callback, so no
    // buffer is allocated; the values are kept for the port dialog.
    DWORD m_bufferCount = 0;
    DWORD m_bufferSize = 0;
    // Index into InPorts; what records and instruments store.
    int m_portNumber;
    std::atomic<DWORD> m_exitCode{0};
    std::atomic<int> m_threadEnded{0};

private:
    friend UINT MidiInThreadEntry(void* port);
    bool Post(UINT message, WPARAM wParam, LPARAM lParam);
    // Under the receive lock: signals the caller's event once and lets go of it.
    void SignalLocked();

    CRITICAL_SECTION m_receiveLock;
    MidiInReceive m_receive;
    HANDLE m_event = nullptr;
    MidiOutPort* m_cancelOutPort = nullptr;
    // A copy of the receive state for the driver's thread, which only decides whether to post.
    std::atomic<int> m_state{kMidiInIdle};

    CRITICAL_SECTION m_threadLock;
    CWinThread* m_thread = nullptr;
    // Replies that did not fit their receive since the port opened: the first is traced, the
    // count when the port closes. Touched by the port's thread alone while it runs.
    int m_overflows = 0;
};

// Made by InAMidiInitialize, destroyed by InAMidiCleanup; null before and after.
extern MidiInPort* InPorts[kMidiInPortCount];

// The port object at index port; null before the table exists and for an index outside it.
MidiInPort* GetMidiInPort(int port);
// The port object of open input port number port, or null.
MidiInPort* GetOpenMidiInPort(int port);

// The number of open ports, also stored in *count when given.
int INNUMPORTS(int* count);
// The name of open port number port into name (256 bytes); empty when it is not open.
void INGETPORTNAME(int port, char* name);

// Opens input device device into table entry slot: 0, or 1 when it could not be opened (its
// name is then dropped from map, and with showErrors a message box says so).
int MidiInOpenOnePort(int device, int slot, bool showErrors, PortMap& map);
// Starts the port's device and receive thread: 0, or 1 when the thread could not start.
int MidiInInitOnePort(MidiInPort* port, int ignored, bool showErrors);
// Opens the devices that PortInMap chooses unless ports are open already; the number open.
int MidiPortInOpenPortsFromMap(int ignored, bool showErrors);
// Closes every open port with the driver callback held off; 1.
int MidiPortInClosePorts();
void MidiPortInShutDown();

// The profile values of the SysEx buffers: how many per port (at most 511) and their size (0
// stands for 7,000). Sizes below 2,000 are ignored; others are also written to the profile.
int GetMidiInBufferSize();
void SetMidiInBufferSize(int size);
int GetMidiInBufferCount();
void SetMidiInBufferCount(int count);

// For the rescan after devices come and go, which moves port objects within InPorts itself:
// entries 0 to count - 1 are the open ports from now on.
void SetMidiInOpenCount(int count);
