// The MIDI input layer: rings written by the driver callback, drained by one distribution
// thread that posts a copy of each message to every registered frame.
#include "midi/InAMidi.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/VTBasics.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/PostOwned.h"
#include "midi/MidiInPort.h"
#include "midi/MidiMonitor.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "midi/PortProfile.h"

MidiInPort* InPorts[kMidiInPortCount];

namespace {

// Short-message ring; entries are written before g_inBot moves past them.
DWORD g_inBuffer[kInBufferSize];
DWORD g_inTime[kInBufferSize];
MidiInPort* g_inMidiPort[kInBufferSize];
std::atomic<uint16_t> g_inBot{0};

// SysEx ring: only whole F0..F7 messages, each with one time and port entry.
unsigned char g_sysXBuffer[kInSysXBufferSize];
std::atomic<uint32_t> g_inSysXTop{0};
DWORD g_inSysXTime[kInSysXTimes];
BYTE g_inSysXPort[kInSysXTimes];
// Whether the message's port had a receive waiting for it when it came.
bool g_inSysXAwaited[kInSysXTimes];
std::atomic<uint16_t> g_inSysXWrite{0};

// The distribution thread's positions, so that the writer can tell a full ring from an empty
// one; only honoured while g_readerActive.
std::atomic<bool> g_readerActive{false};
std::atomic<int> g_readShort{0};
std::atomic<int> g_readSysX{0};
std::atomic<int> g_readSysXTime{0};

std::atomic<DWORD> g_shortDropped{0};
std::atomic<DWORD> g_sysExDropped{0};

std::atomic<int> g_record{0};
std::atomic<int> g_recordStatus{0};
std::atomic<int> g_savedRecord{-1};
std::atomic<bool> g_stopCallback{false};
std::atomic<bool> g_stopMaintenance{false};

// Guarded by the frame lock.
std::vector<CWnd*> g_mdiFrames;
std::vector<void*> g_plugins;
std::atomic<InAMidiPluginCallback> g_pluginCallback{nullptr};
int g_instanceCount = 0;
// Written under both locks, so the callback may read it under the input lock.
CWinThread* g_distributeThread = nullptr;

// Eight bytes, so that the callback reads all of them at once without a lock.
struct alignas(8) EchoSettings {
    int8_t mode, dfltInPort, port, ch, flags, winPort, winCh, inPort;
};
constexpr int8_t kEchoRealTime = 1;
constexpr int8_t kEchoLocalOff = 2;
std::atomic<EchoSettings> g_echo{EchoSettings{}};

// Set before any port opens; the callback reads it.
std::atomic<bool> g_initialized{false};
CRITICAL_SECTION g_inputLock;
CRITICAL_SECTION g_frameLock;

// Caller holds the input lock, which keeps the thread object alive.
void WakeDistributeThread()
{
    if (g_distributeThread == nullptr)
        return;
    for (int tries = 0; tries < 10; ++tries) {
        if (g_distributeThread->PostThreadMessage(WM_VT_MIDIWAKE, 0, 0))
            return;
        Sleep(1);
    }
}

// Bytes the SysEx ring holds for the reader; a full ring has top == read with messages waiting.
uint32_t SysExBytesUsed()
{
    const int timeWrite = g_inSysXWrite.load(std::memory_order_relaxed);
    const int timeRead = g_readSysXTime.load(std::memory_order_acquire);
    if (timeWrite == timeRead)
        return 0;
    const uint32_t top = g_inSysXTop.load(std::memory_order_relaxed);
    const uint32_t read = g_readSysX.load(std::memory_order_acquire);
    return top == read ? kInSysXBufferSize : (top + kInSysXBufferSize - read) % kInSysXBufferSize;
}

void StoreSysEx(DWORD time, int port, const unsigned char* data, uint32_t length, bool awaited)
{
    HsCriticalLock hold(&g_inputLock);
    // Only whole messages go in: a cut or unstamped one would pair later times with the wrong
    // ports and make the reader skip to the next F0.
    const bool whole = length >= 2 && data[0] == 0xF0 && data[length - 1] == 0xF7 &&
                       std::find_if(data + 1, data + length - 1, [](unsigned char b) {
                           return b == 0xF0 || b == 0xF7;
                       }) == data + length - 1;
    bool fits = whole && length <= static_cast<uint32_t>(kInSysXBufferSize);
    if (fits && g_readerActive.load(std::memory_order_acquire)) {
        const int timeWrite = g_inSysXWrite.load(std::memory_order_relaxed);
        const int timeUsed =
            (timeWrite - g_readSysXTime.load(std::memory_order_acquire) + kInSysXTimes) %
            kInSysXTimes;
        fits = timeUsed < kInSysXTimes - 1 && length <= kInSysXBufferSize - SysExBytesUsed();
    }
    if (!fits) {
        g_sysExDropped.fetch_add(1, std::memory_order_relaxed);
    } else {
        const uint16_t timeWrite = g_inSysXWrite.load(std::memory_order_relaxed);
        g_inSysXTime[timeWrite] = time;
        g_inSysXPort[timeWrite] = static_cast<BYTE>(port);
        g_inSysXAwaited[timeWrite] = awaited;
        const uint32_t top = g_inSysXTop.load(std::memory_order_relaxed);
        const uint32_t first = std::min<uint32_t>(length, kInSysXBufferSize - top);
        memcpy(g_sysXBuffer + top, data, first);
        memcpy(g_sysXBuffer, data + first, length - first);
        g_inSysXTop.store((top + length) % kInSysXBufferSize, std::memory_order_release);
        g_inSysXWrite.store((timeWrite + 1) % kInSysXTimes, std::memory_order_release);
    }
    WakeDistributeThread();
}

void StoreShort(DWORD time, MidiInPort* port, DWORD message)
{
    HsCriticalLock hold(&g_inputLock);
    const uint16_t bot = g_inBot.load(std::memory_order_relaxed);
    const uint16_t next = (bot + 1) & 0x1FF;
    if (g_readerActive.load(std::memory_order_acquire) &&
        next == g_readShort.load(std::memory_order_acquire)) {
        // Overwriting would hand the reader a message with another message's time and port.
        g_shortDropped.fetch_add(1, std::memory_order_relaxed);
    } else {
        g_inBuffer[bot] = message;
        g_inTime[bot] = time;
        g_inMidiPort[bot] = port;
        g_inBot.store(next, std::memory_order_release);
    }
    WakeDistributeThread();
}

void EchoShort(int receivingPort, DWORD message)
{
    const EchoSettings echo = g_echo.load(std::memory_order_relaxed);
    if (echo.mode == 0)
        return;
    const int status = message & 0xFF;
    int length = 3;
    if (status >= 0xC0 && status <= 0xDF)
        length = 2;
    else if (status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC)
        length = (echo.flags & kEchoRealTime) != 0 ? 1 : 0;
    else if (status >= 0xF0)
        length = 0;
    if (length == 0)
        return;
    auto withChannel = [&](int channel) {
        return status <= 0xEF ? (message & ~0x0Fu) | (channel & 0x0F) : message;
    };
    int port = echo.port;
    DWORD out = message;
    switch (echo.mode) {
    case 1:
        break;
    case 3:
        out = withChannel(echo.ch);
        break;
    case 2:
    case 4:
    case 5:
        if (receivingPort == echo.inPort && (echo.flags & kEchoLocalOff) == 0)
            return;
        if (echo.mode == 5 && receivingPort != echo.dfltInPort)
            return;
        out = withChannel(echo.winCh);
        port = echo.winPort;
        break;
    default:
        return;
    }
    unsigned char bytes[3] = {static_cast<unsigned char>(out), static_cast<unsigned char>(out >> 8),
                              static_cast<unsigned char>(out >> 16)};
    SENDDATAX(static_cast<uint8_t>(port), bytes, length, 0);
    // The monitor captures no echo: its port's lamp is lit through this.
    VTMonPortSending();
}

void PublishReader(int shortRead, int sysExRead, int sysExTimeIndex)
{
    g_readShort.store(shortRead, std::memory_order_release);
    g_readSysX.store(sysExRead, std::memory_order_release);
    g_readSysXTime.store(sysExTimeIndex, std::memory_order_release);
}

// The drops of one distribution thread's run: a line when the first comes, and their count
// when the thread ends, however many there are.
struct DropReport {
    DWORD shortAtStart = g_shortDropped.load(std::memory_order_relaxed);
    DWORD sysExAtStart = g_sysExDropped.load(std::memory_order_relaxed);
    bool told = false;

    DWORD Short() const { return g_shortDropped.load(std::memory_order_relaxed) - shortAtStart; }
    DWORD SysEx() const { return g_sysExDropped.load(std::memory_order_relaxed) - sysExAtStart; }

    void TellFirst()
    {
        if (told || (Short() == 0 && SysEx() == 0))
            return;
        told = true;
        OutputDebugString("MIDI input: messages dropped (ring full, reader behind, or SysEx too "
                          "long or not whole); their count follows when MIDI input closes\n");
    }

    void TellCount() const
    {
        if (!told)
            return;
        char line[120];
        snprintf(line, sizeof line, "MIDI input: %u short and %u SysEx messages dropped in all\n",
                 Short(), SysEx());
        OutputDebugString(line);
    }
};

void PostToFrames(const MidiInRecord& taken, const unsigned char* block)
{
    for (CWnd* frame : g_mdiFrames) {
        auto* record = new (std::nothrow) MidiInRecord(taken);
        if (record == nullptr)
            continue;
        record->data = nullptr;
        if (block != nullptr) {
            uint32_t length;
            memcpy(&length, block, 4);
            record->data = new (std::nothrow) unsigned char[4 + length];
            if (record->data == nullptr) {
                delete record;
                continue;
            }
            memcpy(record->data, block, 4 + length);
        }
        // The frame frees the record once it has handed it on; a record that reaches no frame
        // (the program is closing) is freed here.
        PostOwnedMessage(frame, WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(record),
                         [](WPARAM, LPARAM lParam) {
                             auto* dropped = reinterpret_cast<MidiInRecord*>(lParam);
                             delete[] dropped->data;
                             delete dropped;
                         });
    }
}

UINT DistributeThreadEntry(void*)
{
    CWinThread* const self = GetThreadFromList(GetCurrentThread());
    // Starts where OpenDistributeThread found the rings.
    int shortRead = g_readShort.load();
    int sysExRead = g_readSysX.load();
    int sysExTimeIndex = g_readSysXTime.load();
    DropReport drops;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_QUIT)
            break;
        if (msg.message != WM_VT_MIDIWAKE)
            continue;
        HsCriticalLock hold(&g_frameLock);
        // Closed, and perhaps replaced: the rings belong to the new thread now.
        if (g_distributeThread != self)
            break;
        drops.TellFirst();
        for (;;) {
            MidiInRecord taken{};
            DWORD time = 0, message = 0;
            int port = 0;
            unsigned char* block = nullptr;
            const int timeIndex = sysExTimeIndex;
            const int kind = MidiInGetMsg(&time, &message, &port, &shortRead, &sysExRead,
                                          &sysExTimeIndex, &block);
            PublishReader(shortRead, sysExRead, sysExTimeIndex);
            if (kind == 0)
                break;
            taken.kind = kind;
            taken.time = time;
            taken.message = message;
            taken.port = port;
            taken.shortReadIndex = shortRead;
            taken.sysExReadPosition = sysExRead;
            taken.sysExTimeIndex = sysExTimeIndex;
            taken.awaited = kind == kMidiInSysEx && g_inSysXAwaited[timeIndex] ? 1 : 0;
            PostToFrames(taken, block);
            delete[] block;
        }
    }
    drops.TellCount();
    return 0;
}

}  // namespace

void InAMidiInitialize()
{
    if (g_initialized)
        return;
    g_initialized = true;
    InitializeCriticalSection(&g_inputLock);
    InitializeCriticalSection(&g_frameLock);
    for (int i = 0; i < kMidiInPortCount; ++i)
        InPorts[i] = new MidiInPort(i);
}

void InAMidiCleanup()
{
    if (!g_initialized)
        return;
    // An open device would call back into a port object that is gone.
    MidiPortInClosePorts();
    for (MidiInPort*& port : InPorts) {
        delete port;
        port = nullptr;
    }
    DeleteCriticalSection(&g_inputLock);
    DeleteCriticalSection(&g_frameLock);
    g_initialized = false;
}

void WinService(HMIDIIN, UINT kind, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    if (g_stopCallback.load(std::memory_order_acquire) || !g_initialized)
        return;
    const DWORD time = GetCurrentTime();
    auto* port = reinterpret_cast<MidiInPort*>(instance);
    const int portNumber = port != nullptr ? port->m_portNumber : 0;
    if (kind == MIM_LONGDATA) {
        auto* header = reinterpret_cast<tagMIDIHDR*>(param1);
        if (header == nullptr || header->lpData == nullptr || header->dwBytesRecorded == 0)
            return;
        const unsigned char* data = header->lpData;
        uint32_t length = header->dwBytesRecorded;
        const bool whole = data[0] == 0xF0 && data[length - 1] == 0xF7;
        // Manufacturer 07 sends messages that run on into the next F0; end them there.
        if (length >= 2 && data[0] == 0xF0 && data[1] == 0x07) {
            const auto* next = static_cast<const unsigned char*>(memchr(data + 1, 0xF0, length - 1));
            if (next != nullptr) {
                header->lpData[next - data] = 0xF7;
                length = static_cast<uint32_t>(next - data) + 1;
                header->dwBytesRecorded = length;
            }
        }
        if (whole)
            MidiOutTestForAck(portNumber, data, length);
        const bool awaited = port != nullptr && port->IsReceiving();
        if (port != nullptr) {
            port->ServiceLongEvent(header);
            if (MidiInTestForAck(portNumber, data, length))
                port->EndReceiveOnAck();
        }
        if (g_record.load(std::memory_order_acquire) == 1)
            StoreSysEx(time, portNumber, data, length, awaited);
        return;
    }
    if (kind == MIM_DATA) {
        const auto message = static_cast<DWORD>(param1);
        EchoShort(portNumber, message);
        if (g_record.load(std::memory_order_acquire) == 1)
            StoreShort(time, port, message);
        if (port != nullptr)
            port->ServiceShortEvent(message);
    }
}

void PortOutSetEcho(int mode, int defaultInPort, int echoPort, int echoChannel, int flags,
                    int windowPort, int windowChannel, int inPort)
{
    EchoSettings echo = g_echo.load();
    echo.mode = static_cast<int8_t>(mode);
    echo.dfltInPort = static_cast<int8_t>(defaultInPort);
    echo.port = static_cast<int8_t>(echoPort);
    echo.ch = static_cast<int8_t>(echoChannel);
    echo.flags = static_cast<int8_t>(flags & (kEchoRealTime | kEchoLocalOff));
    if (static_cast<int8_t>(windowPort) >= 0)
        echo.winPort = static_cast<int8_t>(windowPort);
    if (static_cast<int8_t>(windowChannel) >= 0)
        echo.winCh = static_cast<int8_t>(windowChannel);
    if (static_cast<int8_t>(inPort) >= 0)
        echo.inPort = static_cast<int8_t>(inPort);
    g_echo.store(echo);
}

void MidiInStartRecord()
{
    if (g_recordStatus.fetch_add(1) == 0)
        g_record.store(1);
}

void MidiInStopRecord()
{
    if (g_recordStatus.fetch_sub(1) <= 1)
        g_record.store(0);
}

int InAMidiForceRecordState(int value)
{
    if (value >= 0) {
        int expected = -1;
        const int current = g_record.load();
        if (g_savedRecord.compare_exchange_strong(expected, current))
            g_record.store(value);
        return g_savedRecord.load();
    }
    const int saved = g_savedRecord.exchange(-1);
    if (saved >= 0)
        g_record.store(saved);
    return g_record.load();
}

void InAMidiSetFrame(CWnd* frame)
{
    HsCriticalLock hold(&g_frameLock);
    if (std::find(g_mdiFrames.begin(), g_mdiFrames.end(), frame) != g_mdiFrames.end()) {
        OutputDebugString("InAMidiSetFrame - error! frame already in list");
        return;
    }
    g_mdiFrames.push_back(frame);
}

void InAMidiClearFrame(CWnd* frame)
{
    HsCriticalLock hold(&g_frameLock);
    auto it = std::find(g_mdiFrames.begin(), g_mdiFrames.end(), frame);
    if (it == g_mdiFrames.end()) {
        OutputDebugString("InAMidiClearFrame - request to remove window failed - not found in list");
        return;
    }
    g_mdiFrames.erase(it);
}

bool OpenDistributeThread()
{
    HsCriticalLock hold(&g_frameLock);
    ++g_instanceCount;
    if (g_distributeThread == nullptr) {
        // The reader's positions are taken here, not when the thread gets going, so that what
        // arrives after this call is distributed; under the input lock so that no message slips
        // between taking them and the start of the overrun checks.
        HsCriticalLock input(&g_inputLock);
        int shortRead, sysExRead, sysExTimeIndex;
        GetRingPositions(&shortRead, &sysExRead, &sysExTimeIndex);
        PublishReader(shortRead, sysExRead, sysExTimeIndex);
        g_readerActive.store(true, std::memory_order_release);
        g_distributeThread = AfxBeginThread(DistributeThreadEntry, nullptr);
        if (g_distributeThread == nullptr)
            g_readerActive.store(false, std::memory_order_release);
    }
    return g_distributeThread != nullptr;
}

void CloseDistributeThread()
{
    CWinThread* thread = nullptr;
    {
        HsCriticalLock hold(&g_frameLock);
        if (g_instanceCount == 0)
            return;
        if (--g_instanceCount > 0)
            return;
        HsCriticalLock input(&g_inputLock);
        thread = g_distributeThread;
        g_distributeThread = nullptr;
        // No reader from here on: the writer may overwrite freely.
        g_readerActive.store(false, std::memory_order_release);
    }
    if (thread == nullptr)
        return;
    // The frame lock is free again, so a drain in progress can finish and see the quit.
    for (int tries = 0; tries < 10; ++tries) {
        if (thread->PostThreadMessage(WM_QUIT, 0, 0))
            break;
        Sleep(1);
    }
    WaitForThreadExit(thread);
}

void GetRingPositions(int* shortWrite, int* sysExWrite, int* sysExTimeWrite)
{
    *shortWrite = g_inBot.load(std::memory_order_acquire);
    *sysExWrite = static_cast<int>(g_inSysXTop.load(std::memory_order_acquire));
    *sysExTimeWrite = g_inSysXWrite.load(std::memory_order_acquire);
}

bool WaitForMidiInPosted(int timeoutMs)
{
    int shortMark = 0, sysExPosition = 0, sysExMark = 0;
    {
        HsCriticalLock hold(&g_inputLock);
        GetRingPositions(&shortMark, &sysExPosition, &sysExMark);
    }
    // Whether the reader at read has taken the entry before mark, in a ring of size entries
    // whose writer is at write: the reader never passes the writer.
    const auto taken = [](int read, int mark, int write, int size) {
        const int toMark = (mark - read + size) % size;
        return toMark == 0 || toMark > (write - read + size) % size;
    };
    const DWORD start = GetCurrentTime();
    for (;;) {
        if (!g_readerActive.load(std::memory_order_acquire))
            return true;
        if (taken(g_readShort.load(std::memory_order_acquire), shortMark, g_inBot.load(std::memory_order_acquire),
                  kInBufferSize) &&
            taken(g_readSysXTime.load(std::memory_order_acquire), sysExMark,
                  g_inSysXWrite.load(std::memory_order_acquire), kInSysXTimes))
            break;
        if (GetCurrentTime() - start > static_cast<DWORD>(timeoutMs))
            return false;
        Sleep(2);
    }
    // The thread posts what it took under the frame lock.
    HsCriticalLock hold(&g_frameLock);
    return true;
}

int MidiInGetMsg(DWORD* time, DWORD* message, int* port, int* shortRead, int* sysExRead,
                 int* sysExTimeIndex, unsigned char** data)
{
    *data = nullptr;
    if (g_stopMaintenance.load(std::memory_order_acquire))
        return 0;
    // The time index, not the byte position, tells whether SysEx waits: a message that fills
    // the ring exactly leaves the position where it was.
    const bool shortWaiting = *shortRead != g_inBot.load(std::memory_order_acquire);
    const bool sysExWaiting = *sysExTimeIndex != g_inSysXWrite.load(std::memory_order_acquire);
    if (!shortWaiting && !sysExWaiting)
        return 0;
    if (shortWaiting && (!sysExWaiting || g_inTime[*shortRead] <= g_inSysXTime[*sysExTimeIndex])) {
        *time = g_inTime[*shortRead];
        *message = g_inBuffer[*shortRead];
        MidiInPort* from = g_inMidiPort[*shortRead];
        *port = from != nullptr ? from->m_portNumber : 0;
        *shortRead = (*shortRead + 1) & 0x1FF;
        return 1;
    }
    const int start = *sysExRead;
    int length = 0;
    for (int pos = start;; pos = (pos + 1) % kInSysXBufferSize) {
        const unsigned char byte = g_sysXBuffer[pos];
        ++length;
        if (byte == 0xF0 && length > 1) {
            *sysExRead = pos;
            return 0;
        }
        if (byte == 0xF7)
            break;
        if (length >= kInSysXBufferSize)
            return 0;
    }
    *sysExRead = (start + length) % kInSysXBufferSize;
    const int timeIndex = *sysExTimeIndex;
    *sysExTimeIndex = (timeIndex + 1) % kInSysXTimes;
    auto* block = new (std::nothrow) unsigned char[4 + length]();
    if (block == nullptr)
        return 0;
    const auto length32 = static_cast<uint32_t>(length);
    memcpy(block, &length32, 4);
    const int first = std::min(length, kInSysXBufferSize - start);
    memcpy(block + 4, g_sysXBuffer + start, first);
    memcpy(block + 4 + first, g_sysXBuffer, length - first);
    *time = g_inSysXTime[timeIndex];
    *message = 0;
    *port = g_inSysXPort[timeIndex];
    *data = block;
    return 2;
}

void InAMidiGetDropCounts(DWORD* shortDropped, DWORD* sysExDropped)
{
    *shortDropped = g_shortDropped.load();
    *sysExDropped = g_sysExDropped.load();
}

void SetInAMidiStopCallback(bool stop) { g_stopCallback.store(stop, std::memory_order_release); }
bool GetInAMidiStopCallback() { return g_stopCallback.load(std::memory_order_acquire); }

void InAMidiSetPluginCallback(InAMidiPluginCallback callback) { g_pluginCallback = callback; }

void InAMidiAddPlugin(void* instance)
{
    bool first = false;
    {
        HsCriticalLock hold(&g_frameLock);
        g_plugins.push_back(instance);
        first = g_plugins.size() == 1;
    }
    if (first) {
        MidiPortInOpenPorts(GetInAMidiIniPath(), false, false);
        MidiPortOutOpenPorts(GetOtAMidiIniPath(), false, false);
    }
}

void InAMidiRemovePlugin(void* instance)
{
    bool none = false;
    {
        HsCriticalLock hold(&g_frameLock);
        auto found = std::find(g_plugins.begin(), g_plugins.end(), instance);
        if (found == g_plugins.end())
            return;
        g_plugins.erase(found);
        none = g_plugins.empty();
    }
    if (none) {
        MidiPortInClosePorts();
        MidiPortOutClosePorts();
    }
}

bool InAMidiNotifyPlugins(int code)
{
    const InAMidiPluginCallback callback = g_pluginCallback;
    if (callback == nullptr)
        return false;
    std::vector<void*> plugins;
    {
        HsCriticalLock hold(&g_frameLock);
        plugins = g_plugins;
    }
    for (size_t i = 0; i < plugins.size(); ++i)
        callback(plugins[i], code, static_cast<int>(i), 0);
    return true;
}

CRITICAL_SECTION* GetInAMidiCS() { return &g_inputLock; }
CRITICAL_SECTION* GetInAMidiMDI_CS() { return &g_frameLock; }
void SetInAMidiStopMaintenance(bool stop) { g_stopMaintenance.store(stop); }
bool GetInAMidiStopMaintenance() { return g_stopMaintenance.load(); }

void InAMidiPostToFrames(UINT message, WPARAM wParam, LPARAM lParam)
{
    HsCriticalLock hold(&g_frameLock);
    for (CWnd* frame : g_mdiFrames)
        frame->PostMessage(message, wParam, lParam);
}
