// The MIDI output ports: one object per open output device, each with a sender thread that
// hands short messages and paced SysEx chunks to the device, and SENDDATAX, the raw entry
// through which all of the program's MIDI output reaches a port.
#pragma once

#include <atomic>
#include <deque>
#include <vector>

#include "hostshim/Midi.h"
#include "hostshim/Threads.h"

class PortMap;

constexpr int kMidiOutPortCount = 256;
// The result of a send to a port number that names no open port.
constexpr int kMidiNoPort = -1;

class MidiOutPort final {
public:
    explicit MidiOutPort(int portNumber);
    ~MidiOutPort();
    MidiOutPort(const MidiOutPort&) = delete;
    MidiOutPort& operator=(const MidiOutPort&) = delete;

    // True while a SysEx goes out, and once after a short message went out.
    virtual bool GetActive();
    // Throws away everything queued so far, and cuts the running SysEx short.
    virtual void StopTransmit();
    virtual bool isBusy();
    // While on, messages are kept until OutputQueue instead of going to the thread.
    virtual void SetWriteToQueue(bool on);
    virtual bool GetWriteToQueue();
    // Queues or posts one thread message; false when it reached neither (the caller then still
    // owns a SysEx buffer it passed).
    virtual bool SendMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Leaves queue mode and has the thread send what was kept, in order.
    virtual void OutputQueue();

    bool StartThread();
    // False (and a trace line) when the thread did not end within kMidiPortStopWaitMs.
    bool StopThread();
    // Stops and ends the thread and closes the device; true.
    bool ClosePort();
    bool HasThread();

    HMIDIOUT m_handle = nullptr;
    char m_name[MAXPNAMELEN] = {};
    BYTE m_portNumber;
    std::atomic<DWORD> m_exitCode{0};
    std::atomic<int> m_threadEnded{0};
    std::atomic<int> m_active{0};  // 0 idle, 1 sending SysEx, 2 a short message went out
    DWORD m_queuedBytes = 0;       // both under the queue lock
    DWORD m_sentBytes = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_delaying{false};
    std::atomic<int> m_modal{0};
    std::atomic<DWORD> m_modalBytes{0};
    std::atomic<bool> m_queueMode{false};
    // Bytes per second the thread paces SysEx at, and the speed the device was given.
    std::atomic<unsigned> m_speed;
    std::atomic<unsigned> m_deviceSpeed;

    // The awaited acknowledgement, under the ack lock: the receive thread of the platform
    // compares while the sender thread arms and clears.
    CRITICAL_SECTION m_ackLock;
    HANDLE m_ackEvent;
    // Signalled by the device whenever it has finished a SysEx send (and by a stop).
    HANDLE m_doneEvent;
    bool m_ackArmed = false;
    std::vector<BYTE> m_ackPattern;  // up to and with its F7
    int m_ackInPort = 0;
    DWORD m_ackTimeout = 0;

    // Guards the kept messages, the byte counters and the thread pointer.
    CRITICAL_SECTION m_queueLock;

private:
    friend UINT MidiOutThreadEntry(void* port);
    // Posts past queue mode, up to kMidiPostTries times; false without a thread.
    bool PostToThread(UINT message, WPARAM wParam, LPARAM lParam);
    void Handle(const MSG& msg);
    void SendSysExChunk(BYTE* buffer, DWORD length);
    // Sleeps up to milliseconds, in steps, until a stop or a forced exit.
    void SleepUnlessStopped(unsigned milliseconds);
    void FreeMessage(const MSG& msg);
    void ClearQueue();

    CWinThread* m_senderThread = nullptr;
    std::deque<MSG> m_queue;
};

// The port object of open output port number port; null when port is not below the number of
// open ports (a number is never taken modulo the count).
MidiOutPort* GetMidiOutPort(int port);

// Sends length bytes to open output port number port: a message of up to 3 bytes with a channel
// status as a short message, anything else as SysEx in pieces of chunk bytes (0: the MidiXSpace
// preference, or whole). length, or kMidiNoPort (and a trace line) for a port that is not open.
int SENDDATAX(int port, unsigned char* data, int length, WORD chunk);

// Calls on a port's sender thread; they do nothing for a port that is not open.
void MidiOutDelay(int port, int milliseconds);
// Every SysEx sent afterwards waits until a reply matching pattern (its bytes up to its first
// F7; FF matches any byte; copied) arrives on input port inPort, or timeout ms (at most
// 65,535). A pattern without an F7 in its first 256 bytes is refused with a trace line.
void MidiOutWaitForAck(int port, int inPort, const BYTE* pattern, int timeout);
void MidiOutClrWaitForAck(int port);
void MidiOutStartModal(int port);
void MidiOutEndModal(int port);
// False for a port that is not open.
bool MidiOutGetModalInfo(int port, int* modal, DWORD* modalBytes);

// From the input layer, for a SysEx message that arrived on input port inPort: signals every
// output port that waits for an acknowledgement it matches.
void MidiOutTestForAck(int inPort, const BYTE* data, DWORD length);
// Whether data matches an armed acknowledgement on input port inPort.
bool MidiInTestForAck(int inPort, const BYTE* data, DWORD length);

// While set, pacing waits end at once.
void SetMidiOutForceExit(bool on);
// The speed the device sends SysEx at (0: 3125 bytes per second).
void MidiOutSetMaxSysExSpeed(int port, int speed);
// The speed the sender thread paces SysEx at (0: 3125 bytes per second).
void MidiOutSetUSBPortSpeed(int port, int speed);

// The number of open ports, also stored in *count when given.
int OUTNUMPORTS(int* count);
// The name of open port number port into name (256 bytes); empty when it is not open.
void OUTGETPORTNAME(int port, char* name);
// The pacing preferences: MidiXDelay (ms after each SENDDATAX), MidiXSpace (chunk size, 0
// whole), MidiXSlow (ms after each chunk), UseMIDITime and the rate (0 stands for 3000) of the
// direct sends.
void OtAMidiSetPreferencesParms(WORD delay, WORD spacing, WORD slow, WORD useMidiTime, WORD rate);

// Opens output device device into table entry slot: 0, or 1 when it could not be opened (its
// name is then dropped from map, and with showErrors a message box says so).
int MidiOutOpenOnePort(int device, int slot, bool showErrors, PortMap& map);
// Opens the devices that PortOutMap chooses unless ports are open already; the number open.
int MidiPortOutOpenPortsFromMap(int ignored, bool showErrors);
// Closes every open port, each within a bounded time; 1.
int MidiPortOutClosePorts();
void MidiPortOutShutDown();

// For the rescan after devices come and go, which moves port objects within the table itself:
// the whole table of kMidiOutPortCount entries, open or not, and the number of open ports
// (entries 0 to count - 1).
MidiOutPort** MidiOutPortTable();
void SetMidiOutOpenCount(int count);
