// The MIDI monitor's lines: their columns, copy texts, hex texts and saved bytes.
#include "midi/MonitorLines.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/VTBasics.h"
#include "hostshim/CString.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/SafeFile.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"

namespace {

// Columns, in character widths.
constexpr int kTimeColumn = 2;
constexpr int kByteColumn = 20;
// Two hex digits and a gap for each byte.
constexpr int kByteStep = 3;
constexpr int kTextColumn = 70;
constexpr int kDrawnMessageText = 64;
constexpr DWORD kLargeTotal = 1000000;
constexpr BYTE kPluginHostPort = 255;
constexpr const char* kLineEnd = "\r\n";

constexpr COLORREF kInColour = 0;
constexpr COLORREF kOutColour = 127;         // dark red
constexpr COLORREF kStatusColour = 0x7F0000;  // dark blue

constexpr const char* kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                        "F#", "G ", "G#", "A ", "A#", "B "};

// Shared by all lines: DrawAt multiplies a column by it to get pixels, so a new width moves every
// line at its next drawing.
int g_charWidth = 8;
// Subtracted once, when a line is constructed. Moving the origin later leaves the times of
// existing lines as they are.
DWORD g_timeOrigin = 0;

std::string FormatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatLine(const char* format, ...)
{
    char text[kTextLineMaxCopy];
    va_list args;
    va_start(args, format);
    // Longer text is cut to kTextLineMaxCopy - 1 characters and still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The column counts characters but y is passed on unscaled. Empty text returns early, so an empty
// MsgLine never reaches ExtTextOut with its count of 0.
void DrawAt(CDC& dc, int column, int y, const std::string& text, UINT count = 0)
{
    if (!text.empty())
        dc.ExtTextOut(column * g_charWidth, y, 0, nullptr, text.c_str(), count, nullptr);
}

// The name of open port `port`, the number taken modulo the number of ports; empty without
// ports.
std::string PortName(int port, int (*countPorts)(int*), void (*name)(int, char*))
{
    int count = 0;
    countPorts(&count);
    if (count <= 0 || port < 0)
        return {};
    char buffer[256] = {};
    // With 3 open ports, port 5 asks for the name of port 2. The check above keeps the divisor
    // from being 0.
    name(port % count, buffer);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

void Append(char* text, const std::string& more)
{
    if (text != nullptr)
        std::strncat(text, more.c_str(), kTextLineMaxCopy - 1);
}

// The pointer must really be an HsSafeFile, because the cast cannot check it. A null file or an
// empty piece writes nothing.
void WriteBytes(void* file, const BYTE* bytes, size_t count)
{
    if (file != nullptr && count > 0)
        static_cast<HsSafeFile*>(file)->Write(bytes, count);
}

bool IsLetterOrDigit(BYTE b)
{
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

}  // namespace

// ---- TextLine -----------------------------------------------------------------------------------

TextLine::TextLine(DWORD reference)
{
    m_time = GetTickCount() - g_timeOrigin;
    // The reference is on the same scale as m_time, milliseconds since the origin: reference 1000
    // and time 1250 give 250. A reference later than the line gives 0, where the unsigned
    // subtraction would wrap to a huge value.
    m_delta = m_time >= reference ? m_time - reference : 0;
}

TextLine::~TextLine() = default;

// Default for lines that have no MIDI bytes to save.
void TextLine::Write(void*) {}

void TextLine::AppendString(CString& text)
{
    // The buffer must start as an empty string, because the overload below appends to it with
    // strncat.
    char copy[kTextLineMaxCopy] = {};
    AppendString(copy);
    text += copy;
}

// The default keeps the colour the DC already has. MidiLine, SysXLine and MsgLine set none in
// their Draw, so they appear in whatever colour is selected at that moment.
void TextLine::SetTextColor(CDC&) {}

void TextLine::MIDIString(CString&) {}

// Time 12345 with delta 250 reads "00012.345 (+000.250)". Copied text ends in a tab, and in two
// when there is no delta, the extra one standing in for the missing column.
std::string TextLine::TimeText(bool forCopy) const
{
    const int seconds = static_cast<int>(m_time / 1000);
    const int millis = static_cast<int>(m_time % 1000);
    if (m_delta == 0)
        return FormatLine(forCopy ? "%5.5d.%3.3d\t\t" : "%5.5d.%3.3d", seconds, millis);
    return FormatLine(forCopy ? "%5.5d.%3.3d (+%3.3d.%3.3d)\t" : "%5.5d.%3.3d (+%3.3d.%3.3d)", seconds,
                  millis, static_cast<int>(m_delta / 1000), static_cast<int>(m_delta % 1000));
}

void TextLine::SetCharWidth(int width) { g_charWidth = width; }
int TextLine::GetCharWidth() { return g_charWidth; }
void TextLine::SetTimeOrigin(DWORD tick) { g_timeOrigin = tick; }
DWORD TextLine::GetTimeOrigin() { return g_timeOrigin; }

// ---- PortLine -----------------------------------------------------------------------------------

PortLine::PortLine(int32_t direction, int32_t port, DWORD reference)
    : TextLine(reference), m_direction(direction), m_port(port)
{
}

std::string PortLine::PortText() const
{
    // Port 255 names no port: drawn and copied alike, never as the port it would wrap to.
    switch (m_direction) {
    case kPortIn:
        if (m_port == kPluginHostPort)
            return "MIDI IN: Plug-in Host";
        return "MIDI IN: " + PortName(m_port, INNUMPORTS, INGETPORTNAME);
    case kPortOut:
        if (m_port == kPluginHostPort)
            return "MIDI OUT: unassigned";
        return "MIDI OUT: " + PortName(m_port, OUTNUMPORTS, OUTGETPORTNAME);
    case kPortStatus:
        return "STATUS";
    default:
        // An unknown direction has no text, and DrawAt and AppendString both cope with the empty
        // string.
        return {};
    }
}

void PortLine::Draw(CDC& dc, int y, bool)
{
    // The colour is set before any drawing and is not restored, so it also applies to what is
    // drawn on this DC afterwards.
    SetTextColor(dc);
    DrawAt(dc, kTimeColumn, y, TimeText(false));
    DrawAt(dc, kByteColumn, y, PortText());
}

void PortLine::AppendString(char* text)
{
    std::string port = PortText();
    // The line end belongs to the port text: without one, just the time and its tabs are appended.
    if (!port.empty())
        port += kLineEnd;
    Append(text, TimeText(true) + port);
}

void PortLine::SetTextColor(CDC& dc)
{
    switch (m_direction) {
    case kPortIn:
        dc.SetTextColor(kInColour);
        break;
    case kPortOut:
        dc.SetTextColor(kOutColour);
        break;
    case kPortStatus:
        dc.SetTextColor(kStatusColour);
        break;
    default:
        break;
    }
}

// ---- MidiLine -----------------------------------------------------------------------------------

namespace {

struct ShortMessage {
    BYTE status;
    BYTE d1;
    BYTE d2;
    // Bytes of a channel message: the status and one data byte for 0xC0-0xDF, else three.
    int length;
};

// The status sits in the lowest byte and the data bytes above it: 0x643C90 splits into 90 3C 64
// with length 3. System messages also get length 3, so callers test for status 0xF0 and above
// before they use the length.
ShortMessage Split(DWORD message)
{
    const BYTE status = static_cast<BYTE>(message);
    return {status, static_cast<BYTE>(message >> 8), static_cast<BYTE>(message >> 16),
            status >= 0xC0 && status <= 0xDF ? 2 : 3};
}

std::string NoteText(BYTE note)
{
    // Note 60 gives 60 % 12 = 0 and 60 / 12 - 1 = 4, hence "C 4"; note 0 lies in octave -1.
    return FormatLine("%s%d", kNoteNames[note % 12], note / 12 - 1);
}

}  // namespace

MidiLine::MidiLine(DWORD message, DWORD reference) : TextLine(reference), m_message(message) {}

std::string MidiLine::Description() const
{
    const ShortMessage m = Split(m_message);
    // Below 0x80 the low byte is no status byte, so there is nothing to describe.
    if (m.status < 0x80)
        return {};
    if (m.status < 0xF0) {
        std::string text;
        switch (m.status & 0xF0) {
        case 0x80:
            text = FormatLine("Note Off=%s Vel=%d", NoteText(m.d1).c_str(), m.d2);
            break;
        case 0x90:
            text = FormatLine("Note On=%s Vel=%d", NoteText(m.d1).c_str(), m.d2);
            break;
        case 0xA0:
            text = FormatLine("P. Atch Note=%s Amt=%d", NoteText(m.d1).c_str(), m.d2);
            break;
        case 0xB0:
            text = FormatLine("Controller #%d Amt=%d", m.d1, m.d2);
            break;
        case 0xC0:
            text = FormatLine("Patch Change #%d", m.d1);
            break;
        case 0xD0:
            text = FormatLine("Aftertouch Amt=%d", m.d1);
            break;
        default:
            // The wheel value has 14 bits, low seven first, and is shown relative to its centre:
            // d1 = 0 and d2 = 64 give 8192 - 8192 = 0. The range is -8192 to 8191.
            text = FormatLine("PWheel Amt=%d", (m.d2 * 128 + m.d1) - 8192);
            break;
        }
        // The low four bits hold channel 0 to 15, shown as 1 to 16.
        return text + FormatLine(" Ch=%d", (m.status & 0x0F) + 1);
    }
    switch (m.status) {
    case 0xF0:
        return "SysX Message Start";
    case 0xF1:
        return FormatLine("Midi Time Code (Val = %d)", m.d1);
    case 0xF2:
        // Low seven bits first, as for the pitch wheel but without a centre: d1 = 16 and d2 = 1
        // give 144.
        return FormatLine("Song Position Pointer (Val:%d)", m.d2 * 128 + m.d1);
    case 0xF3:
        return FormatLine("Song Select (Song: %d)", m.d1);
    case 0xF6:
        return "Tune Request";
    case 0xF7:
        return "SysX Message End";
    case 0xF8:
        return "MIDI Clock";
    case 0xFA:
        return "Sequence Start";
    case 0xFB:
        return "Sequence Continue";
    case 0xFC:
        return "Sequence Stop";
    case 0xFE:
        return "Active Sensing";
    case 0xFF:
        return "System Reset";
    default:
        // The remaining status values, 0xF4, 0xF5, 0xF9 and 0xFD, get no description.
        return {};
    }
}

std::string MidiLine::HexText() const
{
    const ShortMessage m = Split(m_message);
    // The data bytes of a system message stay out of the copied text.
    if (m.status >= 0xF0)
        return FormatLine("%2.2X", m.status);
    if (m.length == 2)
        return FormatLine("%2.2X %2.2X", m.status, m.d1);
    return FormatLine("%2.2X %2.2X %2.2X", m.status, m.d1, m.d2);
}

void MidiLine::Draw(CDC& dc, int y, bool thin)
{
    const ShortMessage m = Split(m_message);
    DrawAt(dc, kTimeColumn, y, TimeText(false));
    if (m.status >= 0xF0) {
        std::string text = FormatLine("%2.2X", m.status);
        // Song position is the one system message drawn with its data bytes.
        if (m.status == 0xF2)
            text += FormatLine("   %2.2X   %2.2X", m.d1, m.d2);
        DrawAt(dc, kByteColumn, y, text);
    } else {
        const BYTE bytes[3] = {m.status, m.d1, m.d2};
        // Each byte is drawn separately at columns 20, 23 and 26, so the columns line up whatever
        // the font's digit widths are.
        for (int k = 0; k < m.length; ++k)
            DrawAt(dc, kByteColumn + kByteStep * k, y, FormatLine("%2.2X", bytes[k]));
    }
    if (!thin)
        DrawAt(dc, kTextColumn, y, Description());
}

void MidiLine::Write(void* file)
{
    const ShortMessage m = Split(m_message);
    // System messages are left out of a saved file.
    if (m.status >= 0xF0)
        return;
    const BYTE bytes[3] = {m.status, m.d1, m.d2};
    // The length keeps the unused third byte out of the file: a patch change C0 05 is saved as two
    // bytes.
    WriteBytes(file, bytes, static_cast<size_t>(m.length));
}

void MidiLine::AppendString(char* text) { Append(text, TimeText(true) + HexText() + kLineEnd); }

// The MIDI text is the bytes alone, without the time that AppendString puts in front.
void MidiLine::MIDIString(CString& text) { text += (HexText() + kLineEnd).c_str(); }

// ---- SysXLine -----------------------------------------------------------------------------------

SysXLine::SysXLine(const BYTE* bytes, int32_t count, DWORD reference, int32_t kind,
                   DWORD offsetOrTotal)
    : TextLine(reference), m_bytes{}, m_kind(kind), m_offsetOrTotal(offsetOrTotal)
{
    // A null pointer or a negative count makes an empty line, and a count above kSysXLineBytes is
    // cut. The loops and the write below index m_bytes by m_count and rely on this bound.
    m_count = bytes != nullptr ? std::clamp<int32_t>(count, 0, kSysXLineBytes) : 0;
    if (m_count > 0)
        std::memcpy(m_bytes, bytes, static_cast<size_t>(m_count));
}

// Only the first line of a message shows its time; the following ones show their position in the
// message.
std::string SysXLine::FirstColumn() const
{
    switch (m_kind) {
    case kSysXFirst:
        return TimeText(false);
    case kSysXLast: {
        // The last line stores the message's total length, so its own offset is worked back: total
        // 40 with 8 bytes on the line gives 32, shown as "0020H (>> 40)".
        const DWORD offset = m_offsetOrTotal - static_cast<DWORD>(m_count);
        if (m_offsetOrTotal >= kLargeTotal)
            return FormatLine("  %.4XH (>> LARGE)", offset);
        return FormatLine("  %.4XH (>> %d)", offset, static_cast<int>(m_offsetOrTotal));
    }
    default:
        // Here the stored value is the offset itself, in hex and decimal: 32 reads "0020H (32)".
        return FormatLine("  %.4XH (%d)", m_offsetOrTotal, static_cast<int>(m_offsetOrTotal));
    }
}

std::string SysXLine::HexText() const
{
    std::string text;
    for (int k = 0; k < m_count; ++k)
        text += FormatLine("%2.2X ", m_bytes[k]);
    return text;
}

void SysXLine::Draw(CDC& dc, int y, bool thin)
{
    DrawAt(dc, kTimeColumn, y, FirstColumn());
    for (int k = 0; k < m_count; ++k) {
        DrawAt(dc, kByteColumn + kByteStep * k, y, FormatLine("%2.2X", m_bytes[k]));
        if (!thin) {
            // Bytes other than ASCII letters and digits appear as a dot, so every byte keeps its
            // one-character column.
            const char shown = IsLetterOrDigit(m_bytes[k]) ? static_cast<char>(m_bytes[k]) : '.';
            DrawAt(dc, kTextColumn + k, y, std::string(1, shown));
        }
    }
}

// Each line saves just its own piece, so a message comes out whole only when its lines are written
// in order.
void SysXLine::Write(void* file) { WriteBytes(file, m_bytes, static_cast<size_t>(m_count)); }

void SysXLine::AppendString(char* text) { Append(text, TimeText(true) + HexText() + kLineEnd); }

void SysXLine::MIDIString(CString& text) { text += (HexText() + kLineEnd).c_str(); }

// ---- MsgLine ------------------------------------------------------------------------------------

MsgLine::MsgLine(const char* text, DWORD reference) : TextLine(reference), m_text{}
{
    // m_text is zeroed by the initialiser and strncpy leaves its last byte alone, so a cut text is
    // still terminated.
    if (text != nullptr)
        std::strncpy(m_text, text, sizeof m_text - 1);
}

void MsgLine::Draw(CDC& dc, int y, bool)
{
    // Drawing stops at 64 characters and shows no time; the copied text has the time and the whole
    // of m_text.
    const size_t length = std::min<size_t>(std::strlen(m_text), kDrawnMessageText);
    DrawAt(dc, kByteColumn, y, m_text, static_cast<UINT>(length));
}

void MsgLine::AppendString(char* text) { Append(text, TimeText(true) + m_text + kLineEnd); }

// ---- SysEx split --------------------------------------------------------------------------------

int AddSysXLines(CPtrArray& lines, const BYTE* bytes, DWORD length, DWORD reference)
{
    if (bytes == nullptr)
        return 0;
    int added = 0;
    // The offset is 64 bits wide because a 32-bit one could wrap past a length near the DWORD
    // limit, and the loop would not end.
    for (uint64_t offset = 0; offset < length; offset += kSysXLineBytes) {
        const DWORD count = static_cast<DWORD>(std::min<uint64_t>(kSysXLineBytes, length - offset));
        const bool last = offset + count == length;
        int32_t kind = kSysXContinuation;
        // First wins over last: a message that fits on one line is kSysXFirst and shows its time,
        // not its total.
        if (offset == 0)
            kind = kSysXFirst;
        else if (last)
            kind = kSysXLast;
        // The last line gets the total length in place of its offset, which is what FirstColumn
        // expects for kSysXLast.
        auto* line = new (std::nothrow) SysXLine(bytes + offset, static_cast<int32_t>(count),
                                                 reference, kind,
                                                 kind == kSysXLast ? length
                                                                   : static_cast<DWORD>(offset));
        // When memory runs out, the lines added so far stay in the array and the result counts
        // them.
        if (line == nullptr)
            break;
        // The array gets the raw pointer and nothing here deletes the line, so whoever holds the
        // array must see to that.
        lines.Add(line);
        ++added;
    }
    return added;
}
