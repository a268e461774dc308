// The MIDI monitor's list of lines and the rules that turn traffic into lines: the class
// filters, the port line before a change of port or direction, SysEx cut into lines of 16 bytes,
// and the capture queue that senders on any thread fill. Main thread only, except where said.
#pragma once

#include <deque>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class TextLine;
struct MidiInRecord;

// The filters, one flag each: the seven channel-message classes in the order of their status
// (class = (status >> 4) & 7), System, SysEx, and the two directions.
enum MonitorFilter : int {
    kMonNoteOff,
    kMonNoteOn,
    kMonPolyTouch,
    kMonControllers,
    kMonPatchChange,
    kMonAftertouch,
    kMonPitchWheel,
    kMonSystem,
    kMonSysEx,
    kMonMidiIn,
    kMonMidiOut,
    kMonFilterCount
};

// The port of a status text in the capture queue, and of its port line.
constexpr int kMonStatusPort = 254;
constexpr int kMonNoPort = 255;
// At the start of a pass over waiting output, a list this long is cleared first.
constexpr int kMonMaxLines = 36001;
// A pass converts entries until their bytes pass this (the entry that crosses it included).
constexpr size_t kMonPassBytes = 2000;

// One captured output message.
struct MonitorEntry {
    int port;
    std::vector<BYTE> bytes;
};

class MonitorLog {
public:
    MonitorLog();
    ~MonitorLog();
    MonitorLog(const MonitorLog&) = delete;
    MonitorLog& operator=(const MonitorLog&) = delete;

    int Count() const { return static_cast<int>(m_lines.GetSize()); }
    TextLine* Line(int index) const { return static_cast<TextLine*>(m_lines[index]); }
    const CPtrArray& Lines() const { return m_lines; }
    // Deletes every line.
    void Clear();

    // The lines of one captured output message (port kMonStatusPort: a status text with its
    // zero), as the filters allow; whether any line was added.
    bool AddOutput(const MonitorEntry& entry);
    // The lines of one incoming message; a SysEx record without data is refused.
    bool AddInput(const MidiInRecord& record);

    bool m_filters[kMonFilterCount];

private:
    // A port line when the direction or the port differs from the last port line's.
    void TestPortChange(int direction, int port);
    void AddMidiLine(DWORD message);
    void AddSysExLines(const BYTE* bytes, DWORD length);
    bool ClassAllowed(BYTE status) const;

    CPtrArray m_lines;  // TextLine*, owned
    int m_lastDirection = -1;
    int m_lastPort = -1;
    DWORD m_lastTime = 0;  // of the last MIDI or SysEx line
};

// The capture queue of one monitor window. Every call takes the lock it is given (the monitor
// lock), so senders on any thread and the window on the main thread share it safely.
class MonitorQueue {
public:
    // Appends a copy of the bytes; an entry that cannot be had is dropped.
    void Append(int port, const BYTE* bytes, size_t length);
    // Takes entries from the front while their bytes have not passed kMonPassBytes.
    std::vector<MonitorEntry> TakePass();
    bool Empty();
    void Clear();

    void SetLock(void* criticalSection) { m_lock = criticalSection; }

private:
    void* m_lock = nullptr;  // a CRITICAL_SECTION*
    std::deque<MonitorEntry> m_entries;
};
