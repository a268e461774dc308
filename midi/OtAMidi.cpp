// The MIDI output ports: the table of 256 port objects, their sender threads, the raw send, the
// acknowledgement waits and the opening and closing of the set of output ports.
#include "midi/OtAMidi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/VTBasics.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "midi/MidiTiming.h"
#include "midi/MidiTrace.h"
#include "midi/PortMap.h"
#include "midi/PortMessages.h"

namespace {

// Open ports occupy table entries 0 to g_maxOutPorts - 1.
std::atomic<int> g_maxOutPorts{0};
// One flag for all ports. It cuts pacing and delay sleeps short, and a SysEx send that runs to its
// end clears it.
std::atomic<bool> g_forceExit{false};

// The pacing preferences, as OtAMidiSetPreferencesParms gives them.
std::atomic<unsigned> g_midiXDelay{0};
// The piece size for long sends whose caller gives no chunk size of its own.
std::atomic<unsigned> g_midiXSpace{0};
// Milliseconds to rest after a SysEx piece; 0 for none.
std::atomic<unsigned> g_midiXSlow{0};
// This flag and the rate below it pace only SendDirect(); a port with a sender thread paces by its
// own m_speed.
std::atomic<bool> g_useMidiTime{false};
std::atomic<unsigned> g_transferRate{3000};

constexpr unsigned kAckPatternLimit = 256;
// Long sleeps are cut into steps of this length, so a stop is noticed within about 100 ms.
constexpr unsigned kSleepStepMs = 100;

// The table lives for the whole run: port objects are never deleted, so a thread that a close
// had to give up on still finds its port.
MidiOutPort** OutPorts()
{
    // Built on the first call. The language runs a static local's initializer once, even when
    // several threads arrive together.
    static MidiOutPort** table = [] {
        auto** ports = new MidiOutPort*[kMidiOutPortCount];
        for (int i = 0; i < kMidiOutPortCount; ++i)
            ports[i] = new MidiOutPort(i);
        return ports;
    }();
    return table;
}

// The status byte goes lowest, as midiOutShortMsg expects: 90 3C 64 gives 0x643C90. Bytes after
// the third are ignored.
DWORD PackShort(const unsigned char* data, int length)
{
    DWORD message = 0;
    for (int i = 0; i < length && i < 3; ++i)
        message |= DWORD(data[i]) << (8 * i);
    return message;
}

// Whether the data match an acknowledgement pattern: the bytes before its F7.
bool AckMatches(const std::vector<BYTE>& pattern, const BYTE* data, DWORD length)
{
    // The stored pattern includes its F7. For F0 7E 06 F7 the first three bytes are compared, and
    // the data must be at least four bytes long.
    return !pattern.empty() && length >= pattern.size() &&
           MidiPatternMatches(pattern.data(), pattern.size() - 1, data, length);
}

// Waits, in polls of pollMs, until the device has sent the header's bytes, until stop(), or
// until it has taken none for kMidiSendStallMs since tick start: a long send is never cut
// while its bytes still flow. Whether the device sent them all.
template <typename Stop>
bool WaitForSend(const tagMIDIHDR& header, DWORD start, unsigned pollMs, Stop stop)
{
    MidiSendProgress progress(start);
    while (!(header.dwFlags & MHDR_DONE) && !stop() &&
           progress.Flowing(header.sendRequest.bytesSent, GetCurrentTime()))
        Sleep(pollMs);
    // Read once more, because the device may finish between the last poll and the end of the loop.
    // Such a send counts as done even if a stop came at the same moment.
    return (header.dwFlags & MHDR_DONE) != 0;
}

// Hands a copy of length bytes to the device and waits for it to be done. Used by a port whose
// sender thread could not be started.
void SendDirect(MidiOutPort& port, const unsigned char* data, DWORD length)
{
    auto* buffer = new (std::nothrow) BYTE[length];
    auto* header = new (std::nothrow) tagMIDIHDR{};
    if (buffer == nullptr || header == nullptr) {
        // One of the two may have been allocated; deleting a null pointer does nothing.
        delete[] buffer;
        delete header;
        TraceFault("SENDDATAX: %d bytes for output port %d dropped: out of memory\n", int(length),
              port.m_portNumber);
        return;
    }
    std::memcpy(buffer, data, length);
    // The device reads from this buffer while it sends, so header and buffer must both live until
    // the header has been unprepared.
    header->lpData = buffer;
    header->dwBufferLength = header->dwBytesRecorded = length;
    const DWORD start = GetCurrentTime();
    midiOutPrepareHeader(port.m_handle, header, sizeof *header);
    midiOutLongMsg(port.m_handle, header, sizeof *header);
    if (g_useMidiTime) {
        // Sleeps off the time the bytes should take at the set rate, counted from before the send,
        // in short steps that let g_forceExit end it.
        while (unsigned rest = MidiPacingRemainingMs(length, g_transferRate, start,
                                                     GetCurrentTime())) {
            if (g_forceExit)
                break;
            Sleep(std::min(rest, kSleepStepMs));
        }
    }
    // Nothing can stop this wait from outside, since StopTransmit() does nothing for a port
    // without a thread. It ends when the device is done or has stalled.
    if (!WaitForSend(*header, start, 1, [] { return false; }))
        TraceFault("SENDDATAX: output port %d took no byte of a send of %d bytes for a while; "
                   "withdrawn\n", port.m_portNumber, int(length));
    // A device that will not let go may still read the buffer: it is left to it.
    if (midiOutUnprepareHeader(port.m_handle, header, sizeof *header) == MIDIERR_STILLPLAYING)
        return;
    delete header;
    delete[] buffer;
}

}  // namespace

// ---- Port object --------------------------------------------------------------------------------

MidiOutPort::MidiOutPort(int portNumber)
    : m_portNumber(static_cast<BYTE>(portNumber)), m_speed(kMidiWireSpeed),
      m_deviceSpeed(kMidiWireSpeed)
{
    // m_ackLock guards the awaited acknowledgement. m_queueLock guards the kept messages, the byte
    // counters and the thread pointer.
    InitializeCriticalSection(&m_ackLock);
    InitializeCriticalSection(&m_queueLock);
    // The layer reads a non-zero initial state as "not signalled".
    m_ackEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
}

MidiOutPort::~MidiOutPort()
{
    // The thread uses the queue, the event and both locks, so it has to end before they go.
    StopThread();
    ClearQueue();
    DeleteEvent(m_ackEvent);
    DeleteCriticalSection(&m_queueLock);
    DeleteCriticalSection(&m_ackLock);
}

bool MidiOutPort::HasThread()
{
    HsCriticalLock hold(&m_queueLock);
    return m_senderThread != nullptr;
}

// 1 means a SysEx send is running, 2 that a short message went out since the last call. Reading a
// 2 sets it back to 0, so a short message is reported once. The exchange fails if the sender
// thread has stored a 1 meanwhile, and that 1 stays.
bool MidiOutPort::GetActive()
{
    int active = m_active.load();
    if (active == 2)
        m_active.compare_exchange_strong(active, 0);
    return active == 1 || active == 2;
}

bool MidiOutPort::isBusy() { return GetActive() || m_delaying; }

void MidiOutPort::StopTransmit()
{
    if (!HasThread())
        return;
    // Set before the event, so that a sender thread woken from an acknowledgement wait already
    // sees the stop.
    m_stopping = true;
    // What queue mode kept would go out after the stop.
    ClearQueue();
    // Ends an acknowledgement wait at once.
    SetEvent(m_ackEvent);
    // Posted directly, past queue mode, and behind whatever already waits in the thread's queue.
    // The thread discards those sends while m_stopping is set, and this message then clears the
    // flag.
    PostToThread(WM_MIDIOUT_STOPPED, 0, 0);
}

void MidiOutPort::SetWriteToQueue(bool on) { m_queueMode = on; }
bool MidiOutPort::GetWriteToQueue() { return m_queueMode; }

bool MidiOutPort::PostToThread(UINT message, WPARAM wParam, LPARAM lParam)
{
    return MidiPostToThread(&m_queueLock, &m_senderThread, message, wParam, lParam);
}

// True means the message was taken, and with it any buffer in lParam. On false the buffer is still
// the caller's to delete.
bool MidiOutPort::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        HsCriticalLock hold(&m_queueLock);
        if (m_queueMode) {
            m_queue.push_back(MSG{nullptr, message, wParam, lParam, 0, {0, 0}});
            return true;
        }
    }
    return PostToThread(message, wParam, lParam);
}

void MidiOutPort::OutputQueue()
{
    // Switched off first, so new messages go straight to the thread again. The kept ones are sent
    // by the port's thread, not by the caller.
    m_queueMode = false;
    PostToThread(WM_MIDIOUT_FLUSH, 0, 0);
}

void MidiOutPort::FreeMessage(const MSG& msg)
{
    // These two kinds carry an owned byte array in lParam. A new kind that does so must be added
    // here, or ClearQueue() leaks its buffer.
    if (msg.message == WM_MIDIPORT_SYSEX || msg.message == WM_MIDIOUT_ARMACK)
        delete[] reinterpret_cast<BYTE*>(msg.lParam);
}

void MidiOutPort::ClearQueue()
{
    std::deque<MSG> dropped;
    {
        HsCriticalLock hold(&m_queueLock);
        // Swapped out under the lock and freed after it, so senders are held up only briefly.
        dropped.swap(m_queue);
    }
    for (const MSG& msg : dropped)
        FreeMessage(msg);
}

UINT MidiOutThreadEntry(void* argument)
{
    auto* port = static_cast<MidiOutPort*>(argument);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        // Under Windows GetMessage returns 0 for WM_QUIT and the loop ends by itself. This test
        // covers a quit that is handed over like another message, and keeps its exit code.
        if (msg.message == WM_QUIT) {
            port->m_exitCode = static_cast<DWORD>(msg.wParam);
            break;
        }
        port->Handle(msg);
    }
    // The thread's last use of the port. StopThread() polls this flag, so nothing may touch the
    // port after it.
    port->m_threadEnded = 1;
    return 0;
}

bool MidiOutPort::StartThread()
{
    HsCriticalLock hold(&m_queueLock);
    if (m_senderThread != nullptr)
        return true;
    // Cleared before the thread starts; otherwise StopThread() could take the end of an earlier
    // thread for the end of this one.
    m_threadEnded = 0;
    m_stopping = false;
    m_senderThread = AfxBeginThread(MidiOutThreadEntry, this);
    return m_senderThread != nullptr;
}

bool MidiOutPort::StopThread()
{
    {
        HsCriticalLock hold(&m_queueLock);
        if (m_senderThread == nullptr)
            return true;
        // Later senders find no thread; the quit goes after everything posted so far.
        m_senderThread->PostThreadMessage(WM_QUIT, 0, 0);
        m_senderThread = nullptr;
    }
    // The lock is released by now. Handle() takes it for the messages still ahead of the quit, so
    // waiting with it held would block the thread until the time ran out.
    for (unsigned waited = 0; !m_threadEnded; waited += 5) {
        if (waited >= kMidiPortStopWaitMs) {
            TraceFault("MIDI OUT port %d: the sender thread did not end within %d ms\n", m_portNumber,
                  int(kMidiPortStopWaitMs));
            return false;
        }
        Sleep(5);
    }
    return true;
}

bool MidiOutPort::ClosePort()
{
    if (HasThread()) {
        StopTransmit();
        unsigned waited = 0;
        // m_stopping falls when the thread reaches WM_MIDIOUT_STOPPED, that is, once it has
        // discarded what was posted before.
        for (; m_stopping && waited < kMidiPortStopWaitMs; waited += kSleepStepMs)
            Sleep(kSleepStepMs);
        if (m_stopping)
            TraceFault("MIDI OUT port %d: a stop was not done within %d ms; closing anyway\n",
                  m_portNumber, int(kMidiPortStopWaitMs));
        StopThread();
    }
    if (m_handle != nullptr) {
        // The reset silences sounding notes and returns pending buffers; midiOutClose fails while
        // buffers are still queued.
        midiOutReset(m_handle);
        midiOutClose(m_handle);
    }
    m_handle = nullptr;
    {
        HsCriticalLock hold(&m_ackLock);
        // Otherwise the port, once opened again, would wait for a reply to an earlier session's
        // request.
        m_ackArmed = false;
        m_ackPattern.clear();
    }
    m_queueMode = false;
    ClearQueue();
    m_active = 0;
    m_modal = 0;
    // MidiPortOutClosePorts() closes ports one after another, so five open ports take at least
    // half a second.
    Sleep(100);
    return true;
}

void MidiOutPort::SleepUnlessStopped(unsigned milliseconds)
{
    const DWORD start = GetCurrentTime();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to
        // 0x00000010 gives 32 ms.
        const DWORD passed = GetCurrentTime() - start;
        if (passed >= milliseconds || m_stopping || g_forceExit)
            return;
        Sleep(std::min<unsigned>(milliseconds - passed, kSleepStepMs));
    }
}

// Runs on the port's thread and owns the buffer: it is freed on each way out, except when the
// device still holds it.
void MidiOutPort::SendSysExChunk(BYTE* buffer, DWORD length)
{
    m_active = 1;
    auto* header = new (std::nothrow) tagMIDIHDR{};
    // During a stop the pieces still in the thread's queue come through here and are freed unsent.
    if (m_stopping || header == nullptr) {
        if (header == nullptr)
            TraceFault("MIDI OUT port %d: %d SysEx bytes dropped: out of memory\n", m_portNumber,
                  int(length));
        delete header;
        delete[] buffer;
        m_active = 0;
        return;
    }
    header->lpData = buffer;
    header->dwBufferLength = header->dwBytesRecorded = length;
    midiOutPrepareHeader(m_handle, header, sizeof *header);
    {
        HsCriticalLock hold(&m_queueLock);
        m_sentBytes += length;
    }
    bool waitForAck = false;
    DWORD ackTimeout = 0;
    {
        HsCriticalLock hold(&m_ackLock);
        // The state is copied and the wait below runs without m_ackLock, because
        // MidiOutTestForAck() needs that lock to signal the event.
        if (m_ackArmed) {
            waitForAck = true;
            ackTimeout = m_ackTimeout;
            // Before the send, so that an early reply is not lost.
            ResetEvent(m_ackEvent);
        }
    }
    // Taken before the send, so time spent inside midiOutLongMsg counts towards the pacing.
    const DWORD start = GetCurrentTime();
    if (midiOutLongMsg(m_handle, header, sizeof *header) != MMSYSERR_NOERROR)
        TraceFault("MIDI OUT port %d: the device refused a SysEx send of %d bytes\n", m_portNumber,
              int(length));
    // With an acknowledgement armed, the reply sets the pace in place of m_speed. A missing reply
    // is only traced and the next piece still goes out.
    if (waitForAck) {
        if (WaitForSingleObject(m_ackEvent, ackTimeout) != WAIT_OBJECT_0)
            TraceFault("MIDI OUT port %d: no acknowledgement within %d ms; sending on\n",
                  m_portNumber, int(ackTimeout));
    } else {
        SleepUnlessStopped(MidiPacingRemainingMs(length, m_speed, start, GetCurrentTime()));
    }
    // The device sends at its own speed, however long that takes while it takes bytes.
    const bool done = WaitForSend(*header, start, 10, [this] { return m_stopping.load(); });
    if (!done && !m_stopping)
        TraceFault("MIDI OUT port %d: the device took no byte of a SysEx send of %d bytes for a "
                   "while; withdrawn\n", m_portNumber, int(length));
    m_modalBytes += length;
    // Withdraws a send that a stop cut short; the device ends what it sent with F7.
    if (midiOutUnprepareHeader(m_handle, header, sizeof *header) == MIDIERR_STILLPLAYING) {
        // The device may still read the buffer: it is left to it rather than freed.
        TraceFault("MIDI OUT port %d: the device kept a SysEx buffer of %d bytes\n", m_portNumber,
              int(length));
    } else {
        delete header;
        delete[] buffer;
    }
    if (const unsigned slow = g_midiXSlow)
        Sleep(std::max(slow, 1u));
    // Cleared after the rest above, so GetActive() still reports the port as active during it.
    m_active = 0;
    g_forceExit = false;
}

// Takes one message at a time in the order posted, so a delay or an acknowledgement wait holds
// back everything behind it. The switch does a message's work; the lines after it settle the byte
// counters.
void MidiOutPort::Handle(const MSG& msg)
{
    switch (msg.message) {
    case WM_MIDIPORT_SHORT:
        if (!m_stopping) {
            // The call below returns at once, so the mark is left for GetActive() to find and
            // clear.
            m_active = 2;
            midiOutShortMsg(m_handle, static_cast<DWORD>(msg.lParam));
            HsCriticalLock hold(&m_queueLock);
            // Always three, as SENDDATAX() adds to m_queuedBytes, even for a two-byte program
            // change; otherwise the two counters would not meet.
            m_sentBytes += 3;
            m_modalBytes += 3;
        }
        break;
    case WM_MIDIPORT_SYSEX:
        // Called even during a stop, since the buffer has to be freed there.
        SendSysExChunk(reinterpret_cast<BYTE*>(msg.lParam), static_cast<DWORD>(msg.wParam));
        break;
    case WM_MIDIOUT_DELAY:
        if (!m_stopping) {
            // Lets isBusy() answer true while nothing is being sent.
            m_delaying = true;
            SleepUnlessStopped(static_cast<unsigned>(msg.lParam));
            m_delaying = false;
        }
        break;
    case WM_MIDIOUT_STOPPED: {
        m_stopping = false;
        m_modal = 0;
        // What was queued before the stop is gone: it will never be counted as sent.
        HsCriticalLock hold(&m_queueLock);
        m_sentBytes = m_queuedBytes = 0;
        break;
    }
    case WM_MIDIOUT_ARMACK: {
        auto* pattern = reinterpret_cast<BYTE*>(msg.lParam);
        if (!m_stopping) {
            // MidiOutWaitForAck() posts only patterns with an F7 within this limit, and its copy
            // ends there, so the search finds one before the end of the buffer.
            const BYTE* end = static_cast<const BYTE*>(std::memchr(pattern, 0xF7, kAckPatternLimit));
            HsCriticalLock hold(&m_ackLock);
            m_ackPattern.assign(static_cast<const BYTE*>(pattern), end + 1);
            m_ackInPort = static_cast<int>(msg.wParam >> 16);
            m_ackTimeout = static_cast<DWORD>(msg.wParam & 0xFFFF);
            // Stays armed after a reply: later SysEx pieces wait as well, until
            // WM_MIDIOUT_CLEARACK or the closing of the port.
            m_ackArmed = true;
        }
        // Freed whether the pattern was armed or a stop discarded it.
        delete[] pattern;
        break;
    }
    case WM_MIDIOUT_CLEARACK: {
        HsCriticalLock hold(&m_ackLock);
        m_ackArmed = false;
        m_ackPattern.clear();
        break;
    }
    case WM_MIDIOUT_MODALON:
        // Zeroed at the start and left alone at the end, so the total can still be read after
        // modal mode is off.
        m_modalBytes = 0;
        m_modal = 1;
        break;
    case WM_MIDIOUT_MODALOFF:
        m_modal = 0;
        break;
    case WM_MIDIOUT_FLUSH:
        for (;;) {
            MSG kept;
            {
                // Held only to take one message out. Handle() takes the same lock itself and may
                // sleep for a long send. A stop that empties the queue ends this loop at the next
                // turn.
                HsCriticalLock hold(&m_queueLock);
                if (m_queue.empty())
                    break;
                kept = m_queue.front();
                m_queue.pop_front();
            }
            // Handling it would start a second flush inside this one.
            if (kept.message == WM_MIDIOUT_FLUSH)
                continue;
            Handle(kept);
        }
        break;
    default:
        break;
    }
    HsCriticalLock hold(&m_queueLock);
    // Once all that was queued is sent, both counters start again from 0. With 13 bytes queued and
    // 3 sent they stay; at 13 sent both are cleared.
    if (m_sentBytes >= m_queuedBytes)
        m_sentBytes = m_queuedBytes = 0;
}

// ---- Port numbers and the raw send --------------------------------------------------------------

MidiOutPort* GetMidiOutPort(int port)
{
    // Once the count is 0, no port can be had here, though the port objects still exist.
    if (port < 0 || port >= g_maxOutPorts.load())
        return nullptr;
    return OutPorts()[port];
}

int OUTNUMPORTS(int* count)
{
    const int open = g_maxOutPorts.load();
    if (count != nullptr)
        *count = open;
    return open;
}

void OUTGETPORTNAME(int port, char* name)
{
    if (name == nullptr)
        return;
    // The caller gets an empty name for a port that is not open. Its buffer must have room for a
    // whole m_name.
    name[0] = 0;
    if (MidiOutPort* out = GetMidiOutPort(port))
        std::strcpy(name, out->m_name);
}

int SENDDATAX(int port, unsigned char* data, int length, WORD chunk)
{
    MidiOutPort* out = GetMidiOutPort(port);
    if (out == nullptr) {
        // A port the user left closed: routine.
        TraceStep("SENDDATAX: output port %d refused: %d ports are open\n", port, g_maxOutPorts);
        return kMidiNoPort;
    }
    if (data == nullptr || length <= 0)
        return 0;
    // Asked once, so all pieces of one message take the same way.
    const bool thread = out->HasThread();
    // Only channel messages go the short way, such as 90 3C 64. SysEx and system messages, even a
    // single F8, are sent as long data.
    if (length <= 3 && data[0] >= 0x80 && data[0] <= 0xEF) {
        const DWORD message = PackShort(data, length);
        if (!thread) {
            midiOutShortMsg(out->m_handle, message);
        } else {
            {
                HsCriticalLock hold(&out->m_queueLock);
                // Counted before it is posted. Otherwise the thread could send it and clear both
                // counters first, and these 3 bytes would then stay counted as waiting.
                out->m_queuedBytes += 3;
            }
            if (!out->SendMessage(WM_MIDIPORT_SHORT, 0, message))
                TraceFault("SENDDATAX: a short message for output port %d was lost\n", port);
        }
    } else {
        const unsigned space = g_midiXSpace;
        unsigned offset = 0;
        // A chunk size from the caller goes before the spacing preference.
        for (unsigned piece : MidiChunkSizes(unsigned(length), chunk != 0 ? chunk : space)) {
            const unsigned char* from = data + offset;
            offset += piece;
            if (!thread) {
                if (from[0] == 0)
                    break;
                SendDirect(*out, from, piece);
                continue;
            }
            // The thread sends after this call has returned, when the caller's data may be gone,
            // so each piece travels in its own copy.
            auto* copy = new (std::nothrow) BYTE[piece];
            if (copy == nullptr) {
                // offset already includes this piece. If the third 256-byte piece of 1000 fails,
                // 1000 - (768 - 256) = 488 bytes are reported as dropped.
                TraceFault("SENDDATAX: %d bytes for output port %d dropped: out of memory\n",
                      length - int(offset - piece), port);
                break;
            }
            std::memcpy(copy, from, piece);
            {
                HsCriticalLock hold(&out->m_queueLock);
                out->m_queuedBytes += piece;
            }
            if (!out->SendMessage(WM_MIDIPORT_SYSEX, piece, reinterpret_cast<LPARAM>(copy))) {
                delete[] copy;
                TraceFault("SENDDATAX: %d SysEx bytes for output port %d were lost\n", int(piece),
                      port);
            }
        }
    }
    // One delay after the whole message, not after each piece.
    if (const unsigned delay = g_midiXDelay; delay > 0 && thread)
        out->SendMessage(WM_MIDIOUT_DELAY, 0, delay);
    return length;
}

// ---- Calls on a port's thread -------------------------------------------------------------------

namespace {

// The open port with a sender thread, or null.
MidiOutPort* ThreadPort(int port)
{
    MidiOutPort* out = GetMidiOutPort(port);
    return out != nullptr && out->HasThread() ? out : nullptr;
}

}  // namespace

void MidiOutDelay(int port, int milliseconds)
{
    // Sent through the same queue as the data, so the pause falls between what was sent before and
    // after this call.
    if (MidiOutPort* out = ThreadPort(port); out != nullptr && milliseconds > 0)
        out->SendMessage(WM_MIDIOUT_DELAY, 0, milliseconds);
}

// Makes later SysEx pieces on this port wait for a reply that starts like the pattern and arrives
// on inPort. The request travels in order with the data, so pieces queued earlier are not
// affected.
void MidiOutWaitForAck(int port, int inPort, const BYTE* pattern, int timeout)
{
    MidiOutPort* out = ThreadPort(port);
    if (out == nullptr || pattern == nullptr)
        return;
    const void* end = std::memchr(pattern, 0xF7, kAckPatternLimit);
    if (end == nullptr) {
        TraceFault("MidiOutWaitForAck: output port %d: the pattern has no F7 in its first %d bytes\n",
              port, int(kAckPatternLimit));
        return;
    }
    const size_t length = static_cast<const BYTE*>(end) - pattern + 1;
    auto* copy = new (std::nothrow) BYTE[length];
    if (copy == nullptr)
        return;
    std::memcpy(copy, pattern, length);
    // Input port in the high half, timeout in the low: port 2 and 500 ms give 0x000201F4. The
    // timeout is held to 0 to 65535 ms so that it cannot spill into the port.
    const WPARAM packed = (WPARAM(inPort & 0xFFFF) << 16) | WPARAM(std::clamp(timeout, 0, 0xFFFF));
    if (!out->SendMessage(WM_MIDIOUT_ARMACK, packed, reinterpret_cast<LPARAM>(copy)))
        delete[] copy;
}

void MidiOutClrWaitForAck(int port)
{
    // Also goes in order, so pieces queued before this call still wait for their reply.
    if (MidiOutPort* out = ThreadPort(port))
        out->SendMessage(WM_MIDIOUT_CLEARACK, 0, 0);
}

void MidiOutStartModal(int port)
{
    if (MidiOutPort* out = ThreadPort(port))
        out->SendMessage(WM_MIDIOUT_MODALON, 0, 0);
}

void MidiOutEndModal(int port)
{
    if (MidiOutPort* out = ThreadPort(port))
        out->SendMessage(WM_MIDIOUT_MODALOFF, 0, 0);
}

// Needs no sender thread, and either pointer may be null. False means the port is not open and
// nothing was written.
bool MidiOutGetModalInfo(int port, int* modal, DWORD* modalBytes)
{
    MidiOutPort* out = GetMidiOutPort(port);
    if (out == nullptr)
        return false;
    if (modal != nullptr)
        *modal = out->m_modal;
    if (modalBytes != nullptr)
        *modalBytes = out->m_modalBytes;
    return true;
}

namespace {

// Calls act, under the port's ack lock, for every open port whose awaited acknowledgement data
// (arrived on input port inPort) matches; stops once act returns true.
template <typename Act>
void ForEachAcknowledged(int inPort, const BYTE* data, DWORD length, Act act)
{
    // Only data that start a SysEx message can be an acknowledgement.
    if (data == nullptr || length == 0 || data[0] != 0xF0)
        return;
    const int open = g_maxOutPorts;
    for (int i = 0; i < open; ++i) {
        MidiOutPort* out = OutPorts()[i];
        // Held through the comparison and act, so the port's thread cannot change or clear the
        // pattern meanwhile.
        HsCriticalLock hold(&out->m_ackLock);
        if (out->m_ackArmed && out->m_ackInPort == inPort &&
            AckMatches(out->m_ackPattern, data, length) && act(*out))
            return;
    }
}

}  // namespace

void MidiOutTestForAck(int inPort, const BYTE* data, DWORD length)
{
    // Every port that waits for this reply goes on.
    ForEachAcknowledged(inPort, data, length, [](MidiOutPort& out) {
        SetEvent(out.m_ackEvent);
        return false;
    });
}

bool MidiInTestForAck(int inPort, const BYTE* data, DWORD length)
{
    bool matched = false;
    // Only asks: it signals no port, and returning true ends the search at the first match.
    ForEachAcknowledged(inPort, data, length, [&](MidiOutPort&) { return matched = true; });
    return matched;
}

void SetMidiOutForceExit(bool on) { g_forceExit = on; }

void MidiOutSetMaxSysExSpeed(int port, int speed)
{
    MidiOutPort* out = GetMidiOutPort(port);
    if (out == nullptr)
        return;
    const unsigned bytesPerSecond = speed > 0 ? unsigned(speed) : kMidiWireSpeed;
    // m_deviceSpeed changes only when the device accepts the limit. A speed of 0 or less asks for
    // the wire speed.
    if (midiOutSetMaxSysExSpeed(out->m_handle, bytesPerSecond) == MMSYSERR_NOERROR)
        out->m_deviceSpeed = bytesPerSecond;
}

void MidiOutSetUSBPortSpeed(int port, int speed)
{
    // Changes only the pacing in SendSysExChunk(); the device is not told.
    if (MidiOutPort* out = GetMidiOutPort(port))
        out->m_speed = speed > 0 ? unsigned(speed) : kMidiWireSpeed;
}

void OtAMidiSetPreferencesParms(WORD delay, WORD spacing, WORD slow, WORD useMidiTime, WORD rate)
{
    g_midiXDelay = delay;
    g_midiXSpace = spacing;
    g_midiXSlow = slow;
    g_useMidiTime = useMidiTime != 0;
    g_transferRate = rate != 0 ? rate : 3000u;
}

// ---- Opening and closing the set of ports -------------------------------------------------------

int MidiOutOpenOnePort(int device, int slot, bool showErrors, PortMap& map)
{
    // Returns 0 when the port was opened and 1 when not.
    if (slot < 0 || slot >= kMidiOutPortCount)
        return 1;
    // Zeroed, so the name is empty if the query fails.
    MIDIOUTCAPS caps{};
    midiOutGetDevCaps(UINT_PTR(device), &caps, sizeof caps);
    HMIDIOUT handle = nullptr;
    if (midiOutOpen(&handle, UINT(device), 0, 0, 0) != MMSYSERR_NOERROR) {
        if (showErrors) {
            char title[MAXPNAMELEN + 40];
            std::snprintf(title, sizeof title, "MIDI OUT Port - %s Open Error", caps.szPname);
            const std::string text =
                std::string("Unable to open the [ ") + caps.szPname +
                " ] MIDI OUT port.\n\n"
                "The MIDI OUT Port appears to be a single-client MIDI device and is likely "
                "already in use by another program. "
                "It will not be used in this session.\n\n\n"
                "Please see the Troubleshooting Guide PDF for more details.";
            MessageBox(nullptr, text.c_str(), title, 65);
        }
        map.ClearPort(caps.szPname);
        return 1;
    }
    MidiOutPort* out = OutPorts()[slot];
    out->m_handle = handle;
    std::memcpy(out->m_name, caps.szPname, sizeof out->m_name);
    // The copy fills the whole array and may bring no terminating zero.
    out->m_name[sizeof out->m_name - 1] = 0;
    out->m_portNumber = static_cast<BYTE>(slot);
    // The port object is used again by each opening, so speeds set in an earlier session are put
    // back here.
    out->m_speed = kMidiWireSpeed;
    out->m_deviceSpeed = kMidiWireSpeed;
    // Still counts as opened: SENDDATAX() finds no thread and sends directly.
    if (!out->StartThread())
        TraceFault("MIDI OUT port %d: no sender thread; it sends on the caller's thread\n", slot);
    return 0;
}

int MidiPortOutOpenPortsFromMap(int, bool showErrors)
{
    PortMap& map = PortOutMap;
    // With nothing chosen to open, the ports stay as they are and the current count is returned.
    if (!map.m_openAll && map.m_names.empty())
        return g_maxOutPorts;
    const int count = std::min<int>(int(midiOutGetNumDevs()), kMidiOutPortCount);
    if (count == 0) {
        g_maxOutPorts = 0;
        return 0;
    }
    // One open handle means the set is already open. Opening over it would overwrite handles that
    // still have to be closed.
    for (int i = 0; i < count; ++i) {
        if (OutPorts()[i]->m_handle != nullptr)
            return g_maxOutPorts;
    }
    int opened = 0;
    for (int device = 0; device < count; ++device) {
        MIDIOUTCAPS caps{};
        if (midiOutGetDevCaps(UINT_PTR(device), &caps, sizeof caps) != MMSYSERR_NOERROR)
            continue;
        // Slots are filled without gaps, so slot and device numbers can differ: if device 1 of 0,
        // 1 and 2 is not wanted, device 2 gets slot 1. A device that fails to open leaves its slot
        // to the next.
        if (map.Opens(caps.szPname, caps.fDevice) &&
            MidiOutOpenOnePort(device, opened, showErrors, map) == 0)
            ++opened;
    }
    // Set only after the loop, so GetMidiOutPort() gives out no port that is still being set up.
    g_maxOutPorts = opened;
    if (opened == 0)
        MessageBox(nullptr, "No MIDI OUT Ports currently available!", "Error", 65);
    return opened;
}

int MidiPortOutClosePorts()
{
    // No new send starts from here on.
    g_maxOutPorts = 0;
    // Walks the whole table, since the count was just set to 0; the handle tells which ports are
    // open.
    for (int i = 0; i < kMidiOutPortCount; ++i) {
        MidiOutPort* out = OutPorts()[i];
        if (out->m_handle != nullptr)
            out->ClosePort();
    }
    MidiPortOutShutDown();
    return 1;
}

void MidiPortOutShutDown()
{
    g_maxOutPorts = 0;
    // Without names, MidiPortOutOpenPortsFromMap() opens nothing until the map is filled again or
    // m_openAll is set.
    PortOutMap.m_names.clear();
}

MidiOutPort** MidiOutPortTable() { return OutPorts(); }

// Kept within the table, because GetMidiOutPort() checks its index against this count alone.
void SetMidiOutOpenCount(int count) { g_maxOutPorts = std::clamp(count, 0, kMidiOutPortCount); }
