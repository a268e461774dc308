// The MIDI monitor's lines from captured output and incoming messages, and its capture queue.
#include "midi/MonitorLog.h"

#include <cstring>
#include <new>
#include <string>

#include "hostshim/Threads.h"
#include "midi/InAMidi.h"
#include "midi/MonitorLines.h"

namespace {

constexpr int kOutgoing = kPortOut;
constexpr int kIncoming = kPortIn;
constexpr int kStatus = kPortStatus;
// The same 255 characters that a MsgLine keeps.
constexpr size_t kMessageText = 255;

// Holds the lock for a scope, so an early return or an exception releases it too. A queue that was
// given no lock (null) runs without one.
class QueueLock {
public:
    explicit QueueLock(void* lock) : m_lock(static_cast<CRITICAL_SECTION*>(lock))
    {
        if (m_lock != nullptr)
            EnterCriticalSection(m_lock);
    }
    ~QueueLock()
    {
        if (m_lock != nullptr)
            LeaveCriticalSection(m_lock);
    }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

}  // namespace

MonitorLog::MonitorLog()
{
    for (bool& on : m_filters)
        on = true;
    m_filters[kMonSystem] = false;
}

MonitorLog::~MonitorLog() { Clear(); }

void MonitorLog::Clear()
{
    // The list holds bare pointers, so RemoveAll() alone would leak the lines. The last port,
    // direction and time are kept, so the next delta still counts from before the clear.
    for (int i = 0; i < Count(); ++i)
        delete Line(i);
    m_lines.RemoveAll();
}

void MonitorLog::TestPortChange(int direction, int port)
{
    if (direction == m_lastDirection && port == m_lastPort)
        return;
    if (auto* line = new (std::nothrow) PortLine(direction, port, m_lastTime))
        m_lines.Add(line);
    m_lastDirection = direction;
    m_lastPort = port;
}

void MonitorLog::AddMidiLine(DWORD message)
{
    if (auto* line = new (std::nothrow) MidiLine(message, m_lastTime)) {
        m_lines.Add(line);
        // The next line's delta counts from here: lines at 1000 and 1250 ms give the second a
        // delta of 250.
        m_lastTime = line->m_time;
    }
}

void MonitorLog::AddSysExLines(const BYTE* bytes, DWORD length)
{
    const int added = AddSysXLines(m_lines, bytes, length, m_lastTime);
    // An empty message adds no line, and then the list may have no last line to read.
    if (added > 0)
        m_lastTime = Line(Count() - 1)->m_time;
}

// 0x90 >> 4 is 9, and 9 & 7 is 1, kMonNoteOn. 0xF8 gives 15 & 7 = 7, kMonSystem.
bool MonitorLog::ClassAllowed(BYTE status) const { return m_filters[(status >> 4) & 7]; }

bool MonitorLog::AddOutput(const MonitorEntry& entry)
{
    const std::vector<BYTE>& bytes = entry.bytes;
    if (!m_filters[kMonMidiOut] || bytes.empty())
        return false;
    if (entry.port == kMonStatusPort) {
        const char* text = reinterpret_cast<const char*>(bytes.data());
        // strnlen stops at the end of the entry, so a text without its zero is not read past the
        // buffer.
        const std::string message(text, strnlen(text, std::min(bytes.size(), kMessageText)));
        TestPortChange(kStatus, kMonNoPort);
        if (auto* line = new (std::nothrow) MsgLine(message.c_str(), m_lastTime))
            m_lines.Add(line);
        return true;
    }
    const BYTE status = bytes[0];
    if (status == 0xF0) {
        if (!m_filters[kMonSysEx])
            return false;
        // Comes after the filter test, so a message that is filtered out leaves no port line
        // behind.
        TestPortChange(kOutgoing, entry.port);
        AddSysExLines(bytes.data(), static_cast<DWORD>(bytes.size()));
        return true;
    }
    if (status > 0xF0 ? !m_filters[kMonSystem] : !ClassAllowed(status))
        return false;
    DWORD message = 0;
    // The first byte goes lowest, as MidiLine reads it: 90 3C 64 becomes 0x00643C90.
    for (size_t i = 0; i < bytes.size() && i < 4; ++i)
        message |= DWORD{bytes[i]} << (8 * i);
    TestPortChange(kOutgoing, entry.port);
    AddMidiLine(message);
    return true;
}

bool MonitorLog::AddInput(const MidiInRecord& record)
{
    if (!m_filters[kMonMidiIn])
        return false;
    const int port = static_cast<int>(record.port);
    if (record.kind == kMidiInShort) {
        const auto message = static_cast<DWORD>(record.message);
        if (!ClassAllowed(static_cast<BYTE>(message & 0xFF)))
            return false;
        TestPortChange(kIncoming, port);
        AddMidiLine(message);
        return true;
    }
    if (record.kind != kMidiInSysEx || record.data == nullptr || !m_filters[kMonSysEx])
        return false;
    // A SysEx record's data starts with a four-byte length, then come the message bytes. memcpy
    // reads it at whatever alignment the data has.
    uint32_t length = 0;
    std::memcpy(&length, record.data, sizeof length);
    TestPortChange(kIncoming, port);
    AddSysExLines(record.data + sizeof length, length);
    return true;
}

void MonitorQueue::Append(int port, const BYTE* bytes, size_t length)
{
    QueueLock hold(m_lock);
    try {
        m_entries.push_back({port, std::vector<BYTE>(bytes, bytes + length)});
    } catch (const std::bad_alloc&) {
        // Dropped for this window only.
    }
}

std::vector<MonitorEntry> MonitorQueue::TakePass()
{
    std::vector<MonitorEntry> taken;
    QueueLock hold(m_lock);
    size_t bytes = 0;
    // The total is tested before an entry is taken, so a waiting entry of any size still gets
    // through. With entries of 1500, 600 and 10 bytes, the first two are taken (2100) and the
    // third waits for the next pass.
    while (!m_entries.empty() && bytes <= kMonPassBytes) {
        bytes += m_entries.front().bytes.size();
        taken.push_back(std::move(m_entries.front()));
        m_entries.pop_front();
    }
    return taken;
}

bool MonitorQueue::Empty()
{
    QueueLock hold(m_lock);
    return m_entries.empty();
}

void MonitorQueue::Clear()
{
    QueueLock hold(m_lock);
    m_entries.clear();
}
