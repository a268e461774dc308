// The MIDI monitor's lines: what each kind draws in which column, its copy text, its MIDI text
// and the bytes it saves; SysEx split into lines of 16 bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "hostshim/CString.h"
#include "hostshim/Dc.h"
#include "hostshim/SafeFile.h"
#include "midi/MonitorLines.h"

namespace {

// Positions are recorded in device units, so column 20 is x 200 and column 70 is x 700.
constexpr int kW = 10;  // the character width the tests set

// Records the texts drawn, with their positions, and the text colours set.
class RecordingDC : public CDC {
public:
    struct Drawn {
        int x;
        int y;
        std::string text;
        bool operator==(const Drawn& o) const { return x == o.x && y == o.y && text == o.text; }
    };
    // A count of 0 is read here as a zero-terminated text. With another count exactly that many
    // characters are kept, so a cut drawn from a longer string is recorded at its drawn length.
    BOOL ExtTextOut(int x, int y, UINT, const tagRECT*, const char* text, UINT count,
                    int*) override
    {
        m_drawn.push_back({x, y, count == 0 ? std::string(text) : std::string(text, count)});
        return TRUE;
    }
    // The old colour is reported as 0. A line that put that value back would add a second entry to
    // the list, so the expected lists also show that no colour is restored.
    COLORREF SetTextColor(COLORREF colour) override
    {
        m_colours.push_back(colour);
        return 0;
    }
    // The text drawn at column `column` (character widths), or "" when none.
    std::string At(int column) const
    {
        // The first text recorded at exactly this x wins, whatever its y. A text that starts
        // further left and runs across the column is not found.
        for (const Drawn& d : m_drawn)
            if (d.x == column * kW)
                return d.text;
        return {};
    }
    std::vector<Drawn> m_drawn;
    std::vector<COLORREF> m_colours;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison of two Drawn values
// prints the position and text instead of raw bytes.
void PrintTo(const RecordingDC::Drawn& d, std::ostream* out)
{
    *out << "(" << d.x << ", " << d.y << ", \"" << d.text << "\")";
}

// AppendString adds to what the string already holds, so starting from an empty one leaves just
// the line's own copy text.
std::string CopyText(TextLine& line)
{
    CString text;
    line.AppendString(text);
    return static_cast<const char*>(text);
}

std::string MidiText(TextLine& line)
{
    CString text;
    line.MIDIString(text);
    return static_cast<const char*>(text);
}

// Replaces the time and delta set during construction with fixed values, which makes the expected
// texts the same on each run. Times are in milliseconds: 1234 shows as 00001.234.
template <class Line>
Line& At(Line& line, DWORD time, DWORD delta)
{
    line.m_time = time;
    line.m_delta = delta;
    return line;
}

// Packs a message with the status in the low byte and the data bytes above it: Msg(0x90, 0x3C,
// 0x64) is 0x643C90.
DWORD Msg(BYTE status, BYTE d1 = 0, BYTE d2 = 0) { return status | (d1 << 8) | (d2 << 16); }

class MonitorLines : public ::testing::Test {
protected:
    // The character width is static, shared by the line kinds, so it is set before each test
    // rather than on the lines.
    void SetUp() override { TextLine::SetCharWidth(kW); }
};

TEST_F(MonitorLines, ShortMessagesShowTheirBytesAndDescription)
{
    // The stray 0x33 after C5 and D0 must not show, as these messages have one data byte.
    // Fourteen-bit values take the second data byte as the high seven bits: F2 01 02 is 2 x 128 +
    // 1 = 257, and the wheel then subtracts 8192, so 7F 7F gives 16383 - 8192 = 8191.
    const struct {
        DWORD message;
        const char* hex;
        const char* description;
    } cases[] = {
        {Msg(0x80, 0x3C, 0x40), "80 3C 40", "Note Off=C 4 Vel=64 Ch=1"},
        {Msg(0x90, 0x3C, 0x64), "90 3C 64", "Note On=C 4 Vel=100 Ch=1"},
        {Msg(0x9F, 0x3D, 0x01), "9F 3D 01", "Note On=C#4 Vel=1 Ch=16"},
        {Msg(0xA2, 0x00, 0x10), "A2 00 10", "P. Atch Note=C -1 Amt=16 Ch=3"},
        {Msg(0xB0, 0x07, 0x64), "B0 07 64", "Controller #7 Amt=100 Ch=1"},
        {Msg(0xC5, 0x05, 0x33), "C5 05", "Patch Change #5 Ch=6"},
        {Msg(0xD0, 0x40, 0x33), "D0 40", "Aftertouch Amt=64 Ch=1"},
        {Msg(0xE0, 0x00, 0x40), "E0 00 40", "PWheel Amt=0 Ch=1"},
        {Msg(0xE0, 0x00, 0x00), "E0 00 00", "PWheel Amt=-8192 Ch=1"},
        {Msg(0xE1, 0x7F, 0x7F), "E1 7F 7F", "PWheel Amt=8191 Ch=2"},
        {Msg(0xF0), "F0", "SysX Message Start"},
        {Msg(0xF1, 0x25), "F1", "Midi Time Code (Val = 37)"},
        {Msg(0xF2, 0x01, 0x02), "F2", "Song Position Pointer (Val:257)"},
        {Msg(0xF3, 0x04), "F3", "Song Select (Song: 4)"},
        {Msg(0xF6), "F6", "Tune Request"},
        {Msg(0xF7), "F7", "SysX Message End"},
        {Msg(0xF8), "F8", "MIDI Clock"},
        {Msg(0xFA), "FA", "Sequence Start"},
        {Msg(0xFB), "FB", "Sequence Continue"},
        {Msg(0xFC), "FC", "Sequence Stop"},
        {Msg(0xFE), "FE", "Active Sensing"},
        {Msg(0xFF), "FF", "System Reset"},
        {Msg(0xF4), "F4", ""},
        {Msg(0xF5), "F5", ""},
        {Msg(0xF9), "F9", ""},
        {Msg(0xFD), "FD", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        MidiLine line(c.message, 0);
        At(line, 1234, 0);
        EXPECT_EQ(line.Description(), c.description);
        EXPECT_EQ(MidiText(line), std::string(c.hex) + "\r\n");
        // Two tabs follow the time because the delta is 0; with a delta one of them gives way to
        // the delta text.
        EXPECT_EQ(CopyText(line), std::string("00001.234\t\t") + c.hex + "\r\n");

        RecordingDC dc;
        line.Draw(dc, 40, false);
        EXPECT_EQ(dc.At(2), "00001.234");
        EXPECT_EQ(dc.At(70), c.description);
        // The byte columns hold the hex text's bytes, one a column.
        std::string columns;
        // Rebuilds the hex text from columns 20, 23 and 26. A column without text adds nothing,
        // not even a space, so a two-byte message gives "C5 05" with no trailing blank.
        for (int k = 0; k < 3; ++k)
            if (!dc.At(20 + 3 * k).empty())
                columns += (k > 0 ? " " : "") + dc.At(20 + 3 * k);
        // Song position is left out because its three bytes are drawn as one text at column 20,
        // while its hex text is F2 alone.
        if (c.message != Msg(0xF2, 0x01, 0x02)) {
            EXPECT_EQ(columns, c.hex);
        }
        for (const auto& d : dc.m_drawn)
            EXPECT_EQ(d.y, 40);
    }
}

TEST_F(MonitorLines, NotesAreNamedWithSharpsAndOctaves)
{
    // The octave is the note number divided by 12, less 1: 59 is 4 remainder 11, so B 3, and 60 is
    // C 4. A natural note has a space where the sharp sign would stand, which keeps the octave in
    // the same place.
    const struct {
        BYTE note;
        const char* name;
    } cases[] = {{0, "C -1"}, {1, "C#-1"}, {59, "B 3"}, {60, "C 4"}, {61, "C#4"}, {127, "G 9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MidiLine(Msg(0x90, c.note, 1), 0).Description(),
                  std::string("Note On=") + c.name + " Vel=1 Ch=1");
    }
}

TEST_F(MonitorLines, SongPositionDrawsItsDataBytesInTheStatusColumn)
{
    MidiLine line(Msg(0xF2, 0x01, 0x02), 0);
    RecordingDC dc;
    line.Draw(dc, 0, false);
    // One text holds the three bytes with wider gaps, so nothing is looked up at columns 23 and
    // 26.
    EXPECT_EQ(dc.At(20), "F2   01   02");
}

TEST_F(MonitorLines, ThinModeLeavesTheTextColumnEmpty)
{
    MidiLine note(Msg(0x90, 0x3C, 0x64), 0);
    const BYTE bytes[] = {0xF0, 0x41, 0x10, 0xF7};
    SysXLine sysex(bytes, 4, 0, kSysXFirst, 0);
    // Column 70 starts both the description of a short message and the characters of a SysEx line,
    // so one limit on x covers the two kinds.
    for (TextLine* line : std::vector<TextLine*>{&note, &sysex}) {
        RecordingDC dc;
        line->Draw(dc, 0, true);
        for (const auto& d : dc.m_drawn)
            EXPECT_LT(d.x, 70 * kW) << d.text;
    }
}

TEST_F(MonitorLines, TimeTextsShowTheDeltaOnlyWhenThereIsOne)
{
    // The copied form ends in tabs so that the field after it lines up: two without a delta, one
    // after it. Delta seconds have at least three digits and grow when needed, as 1234567 ms
    // shows.
    const struct {
        DWORD time;
        DWORD delta;
        const char* drawn;
        const char* copied;
    } cases[] = {
        {0, 0, "00000.000", "00000.000\t\t"},
        {1234, 0, "00001.234", "00001.234\t\t"},
        {61001, 5, "00061.001 (+000.005)", "00061.001 (+000.005)\t"},
        {99999999, 1234567, "99999.999 (+1234.567)", "99999.999 (+1234.567)\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn);
        MsgLine line("x", 0);
        At(line, c.time, c.delta);
        EXPECT_EQ(line.TimeText(false), c.drawn);
        EXPECT_EQ(line.TimeText(true), c.copied);
    }
}

TEST_F(MonitorLines, ANewLineTakesItsDeltaFromTheReference)
{
    // With the origin at 0 and a reference of 0, the first line's delta is its whole time.
    TextLine::SetTimeOrigin(0);
    MidiLine first(Msg(0xF8), 0);
    EXPECT_EQ(first.m_delta, first.m_time);
    MidiLine later(Msg(0xF8), first.m_time);
    EXPECT_LE(later.m_delta, later.m_time - first.m_time);
    // A reference ahead of the line gives no delta.
    MidiLine ahead(Msg(0xF8), later.m_time + 100000);
    // A plain unsigned subtraction would wrap here: 0 - 100000 is 4294867296. The delta must be 0
    // instead.
    EXPECT_EQ(ahead.m_delta, 0u);
}

TEST_F(MonitorLines, AFortyByteSysExBecomesAFirstAContinuationAndALastLine)
{
    // The bytes count up from 0, so a byte's value is its offset and a wrong split shows at once
    // in the hex texts. Only the two ends are replaced, by F0 and F7.
    std::vector<BYTE> message(40);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<BYTE>(i);
    message[0] = 0xF0;
    message[39] = 0xF7;
    CPtrArray lines;
    // 40 bytes make lines of 16, 16 and 8. The count is asserted, not just expected, because the
    // array is indexed right after.
    ASSERT_EQ(AddSysXLines(lines, message.data(), 40, 0), 3);
    ASSERT_EQ(lines.GetSize(), 3);
    auto* first = static_cast<SysXLine*>(lines[0]);
    auto* middle = static_cast<SysXLine*>(lines[1]);
    auto* last = static_cast<SysXLine*>(lines[2]);
    for (SysXLine* line : {first, middle, last})
        At(*line, 2500, 0);

    EXPECT_EQ(first->m_kind, kSysXFirst);
    EXPECT_EQ(first->m_count, 16);
    // Only the first line shows the time in its first column; the later ones show the offset of
    // their first byte in hex, 16 as 0010H and 32 as 0020H.
    EXPECT_EQ(first->FirstColumn(), "00002.500");
    EXPECT_EQ(middle->m_kind, kSysXContinuation);
    EXPECT_EQ(middle->m_count, 16);
    EXPECT_EQ(middle->FirstColumn(), "  0010H (16)");
    EXPECT_EQ(last->m_kind, kSysXLast);
    EXPECT_EQ(last->m_count, 8);
    // In a last line this field holds the message's total length, not an offset. The offset drawn
    // is the total less the line's count: 40 - 8 = 32, or 0020H.
    EXPECT_EQ(last->m_offsetOrTotal, 40u);
    EXPECT_EQ(last->FirstColumn(), "  0020H (>> 40)");

    EXPECT_EQ(MidiText(*first), "F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n");
    EXPECT_EQ(MidiText(*middle), "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F \r\n");
    EXPECT_EQ(MidiText(*last), "20 21 22 23 24 25 26 F7 \r\n");
    // Every kind copies its time, not its offset.
    EXPECT_EQ(CopyText(*last), "00002.500\t\t20 21 22 23 24 25 26 F7 \r\n");

    RecordingDC dc;
    last->Draw(dc, 30, false);
    EXPECT_EQ(dc.At(2), "  0020H (>> 40)");
    EXPECT_EQ(dc.At(20), "20");
    // Byte k of a line stands at column 20 + 3k. The eighth and last byte is at column 41, and
    // column 44 stays empty.
    EXPECT_EQ(dc.At(20 + 3 * 7), "F7");
    EXPECT_EQ(dc.At(20 + 3 * 8), "");
    // The array holds bare pointers, so the lines made by AddSysXLines are deleted here by the
    // caller.
    for (int i = 0; i < lines.GetSize(); ++i)
        delete static_cast<TextLine*>(lines[i]);
}

TEST_F(MonitorLines, SysExSplitsAtSixteenBytes)
{
    // A message of up to 16 bytes is a first line alone, with no last line. An exact multiple such
    // as 32 ends with a full last line; no empty one follows.
    const struct {
        DWORD length;
        std::vector<int> kinds;
    } cases[] = {
        {0, {}},
        {1, {kSysXFirst}},
        {16, {kSysXFirst}},
        {17, {kSysXFirst, kSysXLast}},
        {32, {kSysXFirst, kSysXLast}},
        {33, {kSysXFirst, kSysXContinuation, kSysXLast}},
    };
    const std::vector<BYTE> bytes(40, 0x41);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CPtrArray lines;
        EXPECT_EQ(AddSysXLines(lines, bytes.data(), c.length, 0), static_cast<int>(c.kinds.size()));
        std::vector<int> kinds;
        // The sum of the lines' counts shows that the split neither loses nor repeats bytes, which
        // the kinds alone would not.
        DWORD total = 0;
        for (int i = 0; i < lines.GetSize(); ++i) {
            auto* line = static_cast<SysXLine*>(lines[i]);
            kinds.push_back(line->m_kind);
            total += static_cast<DWORD>(line->m_count);
            delete line;
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(total, c.length);
    }
}

TEST_F(MonitorLines, SysExLinesShowLettersAndDigitsAndDotsForTheRest)
{
    // Besides the control bytes, 0xC1 has its high bit set: it must become a dot too, not a
    // character of some code page.
    const BYTE bytes[] = {0x41, 0x10, 0x00, 0x7A, 0x35, 0xC1};
    SysXLine line(bytes, 6, 0, kSysXFirst, 0);
    RecordingDC dc;
    line.Draw(dc, 0, false);
    std::string shown;
    // Characters are drawn one by one, a column apart from column 70, so they are collected
    // singly.
    for (int k = 0; k < 6; ++k)
        shown += dc.At(70 + k);
    EXPECT_EQ(shown, "A..z5.");
}

TEST_F(MonitorLines, SysExLineFieldsAreBounded)
{
    std::vector<BYTE> bytes(20, 0x55);
    // A line holds at most 16 bytes, so a longer count is cut to 16.
    SysXLine cut(bytes.data(), 20, 0, kSysXFirst, 0);
    EXPECT_EQ(cut.m_count, 16);
    // From a total of 1,000,000 the word LARGE replaces the digits, while the offset is still
    // worked out: 1,000,000 - 8 = 999,992 is F4238H.
    SysXLine large(bytes.data(), 8, 0, kSysXLast, 1000000);
    EXPECT_EQ(large.FirstColumn(), "  F4238H (>> LARGE)");
    SysXLine justBelow(bytes.data(), 8, 0, kSysXLast, 999999);
    EXPECT_EQ(justBelow.FirstColumn(), "  F4237H (>> 999999)");
}

TEST_F(MonitorLines, PortLinesNameTheirPortAndSetTheirColour)
{
    // No port is open in the tests, so port names are empty.
    const struct {
        // Port 255 has its own text on either side. A COLORREF keeps red in its low byte, so 127
        // is a dark red and 0x7F0000 a dark blue. Direction 7 is none of the known ones: it sets
        // no colour and has no text.
        int32_t direction;
        int32_t port;
        const char* text;
        std::vector<COLORREF> colours;
    } cases[] = {
        {kPortIn, 255, "MIDI IN: Plug-in Host", {0}},
        {kPortIn, 3, "MIDI IN: ", {0}},
        {kPortOut, 255, "MIDI OUT: unassigned", {127}},
        {kPortOut, 0, "MIDI OUT: ", {127}},
        {kPortStatus, 255, "STATUS", {0x7F0000}},
        {7, 1, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PortLine line(c.direction, c.port, 0);
        At(line, 1000, 0);
        RecordingDC dc;
        line.Draw(dc, 12, false);
        EXPECT_EQ(dc.m_colours, c.colours);
        EXPECT_EQ(dc.At(2), "00001.000");
        EXPECT_EQ(dc.At(20), c.text);
        // A line with an empty text is copied without a line end, leaving the time and its tabs.
        const std::string end = c.text[0] != 0 ? "\r\n" : "";
        EXPECT_EQ(CopyText(line), std::string("00001.000\t\t") + c.text + end);
        EXPECT_EQ(MidiText(line), "");
    }
}

TEST_F(MonitorLines, StatusTextsAreDrawnCutButCopiedWhole)
{
    const std::string text(100, 'x');
    MsgLine line(text.c_str(), 0);
    At(line, 0, 0);
    RecordingDC dc;
    line.Draw(dc, 5, false);
    // One drawn text means that the time column stays empty for a status line, though its copied
    // text starts with the time.
    ASSERT_EQ(dc.m_drawn.size(), 1u);
    EXPECT_EQ(dc.m_drawn[0], (RecordingDC::Drawn{20 * kW, 5, std::string(64, 'x')}));
    EXPECT_EQ(CopyText(line), "00000.000\t\t" + text + "\r\n");
    EXPECT_EQ(MidiText(line), "");

    const std::string tooLong(300, 'y');
    // The line keeps its own copy of at most 255 characters, so 300 are cut when it is made. That
    // is a separate limit from the 64 characters drawn.
    MsgLine kept(tooLong.c_str(), 0);
    EXPECT_EQ(std::string(kept.m_text), std::string(255, 'y'));
}

TEST_F(MonitorLines, TheCharBufferFormGetsTheSameCopyText)
{
    MidiLine line(Msg(0x90, 0x3C, 0x64), 0);
    At(line, 5, 7);
    // AppendString gets no buffer size, so the caller must leave room. The 8 extra bytes cover the
    // seven characters of "before|" and a closing zero.
    char buffer[kTextLineMaxCopy + 8] = "before|";
    line.AppendString(buffer);
    EXPECT_STREQ(buffer, "before|00000.005 (+000.007)\t90 3C 64\r\n");
}

TEST_F(MonitorLines, ASavedFileHoldsChannelMessagesAndSysExOnly)
{
    const BYTE sysex[] = {0xF0, 0x7D, 0x01, 0xF7};
    std::vector<std::unique_ptr<TextLine>> lines;
    lines.emplace_back(new PortLine(kPortOut, 0, 0));
    lines.emplace_back(new MidiLine(Msg(0x90, 0x3C, 0x64), 0));
    lines.emplace_back(new MidiLine(Msg(0xF8), 0));
    lines.emplace_back(new MidiLine(Msg(0xC1, 0x05, 0x7F), 0));
    lines.emplace_back(new SysXLine(sysex, 4, 0, kSysXFirst, 0));
    lines.emplace_back(new MsgLine("status", 0));
    lines.emplace_back(new MidiLine(Msg(0xF2, 0x01, 0x02), 0));

    const std::string path = tvtest::MakeTempDir("save") + "/events.syx";
    HsSafeFile file;
    ASSERT_TRUE(file.Begin(path.c_str()));
    for (auto& line : lines)
        line->Write(&file);
    ASSERT_TRUE(file.Commit());
    // Nine bytes: three of the note, two of the patch change without its stray 0x7F, and four of
    // the SysEx. The clock, song position, port and status lines write nothing.
    EXPECT_EQ(tvtest::ReadFileBytes(path), std::string("\x90\x3C\x64\xC1\x05\xF0\x7D\x01\xF7", 9));
}

}  // namespace
