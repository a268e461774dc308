// The rows of the MIDI monitor: a time stamp and one of four kinds of content. A line draws
// itself into the monitor's columns, writes its MIDI bytes into a saved file, and gives its
// copy text and its MIDI bytes as hex text. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class CDC;
class CString;

// The most that one line's copy text adds to a buffer given to AppendString(char*), its
// terminating zero included.
constexpr int kTextLineMaxCopy = 512;
// Bytes on one SysEx line.
constexpr int kSysXLineBytes = 16;

// The kinds of a SysEx line.
enum SysXLineKind : int32_t { kSysXContinuation = 0, kSysXFirst = 1, kSysXLast = 2 };
// The directions of a port line.
enum PortLineDirection : int32_t { kPortIn = 0, kPortOut = 1, kPortStatus = 2 };

// The virtual operations keep this order.
class TextLine {
public:
    // Time and delta from the current tick count: milliseconds since the time origin, and
    // since `reference`, the time of the previous MIDI or SysEx line (0 when that lies ahead).
    explicit TextLine(DWORD reference);
    virtual ~TextLine();                                    // 000 complete, 001 deleting
    virtual void Draw(CDC& dc, int y, bool thin) = 0;       // 002
    // file: the HsSafeFile the monitor saves through.
    virtual void Write(void* file);                         // 003
    virtual void AppendString(CString& text);               // 004
    // Appends to the zero-terminated text in `text`, which has room for kTextLineMaxCopy more.
    virtual void AppendString(char* text) = 0;              // 005
    virtual void SetTextColor(CDC& dc);                     // 006
    virtual void MIDIString(CString& text);                 // 007

    // The time column: "%5.5d.%3.3d (+%3.3d.%3.3d)", the bracket only with a delta. The copy
    // text adds a tab, and a second one in place of the bracket.
    std::string TimeText(bool forCopy) const;

    // The monitor's character width in pixels, which places the columns (8 until the monitor
    // module sets it from its font when it starts).
    static void SetCharWidth(int width);
    static int GetCharWidth();
    // The tick count that line times count from; the monitor module sets it once.
    static void SetTimeOrigin(DWORD tick);
    static DWORD GetTimeOrigin();

    DWORD m_time;
    DWORD m_delta;
};

// A change of port and direction. Port 255 is the plug-in host (in) or no port (out).
class PortLine : public TextLine {
public:
    PortLine(int32_t direction, int32_t port, DWORD reference);
    void Draw(CDC& dc, int y, bool thin) override;
    using TextLine::AppendString;
    void AppendString(char* text) override;
    // Black for incoming, dark red for outgoing, dark blue for status; the colour stays for
    // the lines that follow.
    void SetTextColor(CDC& dc) override;

    // "MIDI IN: name", "MIDI OUT: name" or "STATUS"; empty for another direction.
    std::string PortText() const;

    int32_t m_direction;
    int32_t m_port;
};

// A short message: status, data 1 and data 2 from the low byte up.
class MidiLine : public TextLine {
public:
    MidiLine(DWORD message, DWORD reference);
    void Draw(CDC& dc, int y, bool thin) override;
    // Channel messages only: their status and data bytes.
    void Write(void* file) override;
    using TextLine::AppendString;
    void AppendString(char* text) override;
    void MIDIString(CString& text) override;

    // What the text column shows: "Note On=C 4 Vel=100 Ch=1" and the like; empty for the
    // system messages without a name.
    std::string Description() const;
    // The message bytes as "%2.2X" separated by spaces: one for a system message, two for
    // program change and channel pressure, three otherwise.
    std::string HexText() const;

    DWORD m_message;
};

// Up to 16 bytes of a SysEx message.
class SysXLine : public TextLine {
public:
    // A count above 16 is cut to 16. offsetOrTotal: the line's offset in its message, or for a
    // last line the message's total length.
    SysXLine(const BYTE* bytes, int32_t count, DWORD reference, int32_t kind, DWORD offsetOrTotal);
    void Draw(CDC& dc, int y, bool thin) override;
    void Write(void* file) override;
    using TextLine::AppendString;
    void AppendString(char* text) override;
    void MIDIString(CString& text) override;

    // The first column: the time, "  %.4XH (%d)" with the offset, or "  %.4XH (>> %d)" with
    // the line's own offset and the total.
    std::string FirstColumn() const;
    // Each byte "%2.2X " in order.
    std::string HexText() const;

    BYTE m_bytes[kSysXLineBytes];
    int32_t m_count;
    int32_t m_kind;
    DWORD m_offsetOrTotal;
};

// A status text of the transport.
class MsgLine : public TextLine {
public:
    // Keeps at most 255 characters.
    MsgLine(const char* text, DWORD reference);
    // At most its first 64 characters, with no time.
    void Draw(CDC& dc, int y, bool thin) override;
    using TextLine::AppendString;
    void AppendString(char* text) override;

    char m_text[256];
};

// Appends the lines of one SysEx message of `length` bytes (16 a line) to `lines` and returns
// how many: a first line, then continuation lines, the last of a message longer than 16 bytes
// being a last line. None for an empty message; the lines are the list's to delete.
int AddSysXLines(CPtrArray& lines, const BYTE* bytes, DWORD length, DWORD reference);
