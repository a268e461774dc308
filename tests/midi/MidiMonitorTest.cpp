// The MIDI monitor without a display: which lines traffic makes under the filters and the port
// rule, the capture queue and its passes, incoming records, scrolling, copying and saving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/VTBasics.h"
#include "hostshim/CString.h"
#include "hostshim/Controls.h"
#include "midi/InAMidi.h"
#include "midi/MidiMonitor.h"
#include "midi/MonitorLines.h"
#include "midi/MonitorLog.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

using Bytes = std::vector<BYTE>;

MonitorEntry Out(int port, Bytes bytes) { return {port, std::move(bytes)}; }

MonitorEntry Status(const std::string& text)
{
    // Status texts travel through the same byte entries as MIDI, marked by their port number, and
    // carry a closing zero so that the bytes can be read as a C string.
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return {kMonStatusPort, bytes};
}

Bytes MidiMonitorSysEx(size_t length)
{
    // Needs a length of at least 2, as front and back are written without a check and a single
    // byte would end up as F7 alone. The filler 41 is a plain data byte.
    Bytes bytes(length, 0x41);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

// What each line shows, by kind: "port:<text>", "midi:<hex>", "sysx:<kind>" or "msg:<text>".
std::vector<std::string> Shown(const MonitorLog& log)
{
    std::vector<std::string> out;
    for (int i = 0; i < log.Count(); ++i) {
        // The line classes are told apart by dynamic_cast. A line of another class adds nothing to
        // the result, so the list can be shorter than Count.
        TextLine* line = log.Line(i);
        if (auto* port = dynamic_cast<PortLine*>(line))
            out.push_back("port:" + port->PortText());
        else if (auto* midi = dynamic_cast<MidiLine*>(line))
            out.push_back("midi:" + midi->HexText());
        else if (auto* sysx = dynamic_cast<SysXLine*>(line))
            out.push_back("sysx:" + std::to_string(sysx->m_kind));
        else if (auto* msg = dynamic_cast<MsgLine*>(line))
            out.push_back(std::string("msg:") + msg->m_text);
    }
    return out;
}

MidiInRecord ShortRecord(DWORD message, uint32_t port)
{
    // Zeroing the record leaves its data pointer null, so a test has to set data itself for a
    // SysEx record.
    MidiInRecord record{};
    record.kind = kMidiInShort;
    record.message = message;
    record.port = port;
    return record;
}

}  // namespace

TEST(MonitorTraffic, SystemMessagesNeedTheSystemFilterInBothDirections)
{
    MonitorLog log;
    EXPECT_FALSE(log.AddOutput(Out(0, {0xF8})));
    EXPECT_FALSE(log.AddOutput(Out(0, {0xFE})));
    EXPECT_FALSE(log.AddInput(ShortRecord(0xF8, 0)));
    EXPECT_FALSE(log.AddInput(ShortRecord(0xFE, 0)));
    // Zero lines also means that a filtered message does not leave a port line behind.
    EXPECT_EQ(log.Count(), 0);
    log.m_filters[kMonSystem] = true;
    EXPECT_TRUE(log.AddOutput(Out(0, {0xF8})));
    EXPECT_TRUE(log.AddInput(ShortRecord(0xFE, 0)));
    EXPECT_EQ(Shown(log), (std::vector<std::string>{"port:MIDI OUT: ", "midi:F8", "port:MIDI IN: ",
                                                    "midi:FE"}));
}

TEST(MonitorTraffic, ClassFiltersAndDirectionsDecideWhatShows)
{
    struct Case {
        const char* name;
        int filter;
        Bytes message;
    };
    const Case cases[] = {
        {"note off", kMonNoteOff, {0x80, 0x3C, 0x00}},
        {"note on", kMonNoteOn, {0x90, 0x3C, 0x64}},
        {"poly touch", kMonPolyTouch, {0xA0, 0x3C, 0x10}},
        {"controller", kMonControllers, {0xB0, 0x07, 0x64}},
        {"patch change", kMonPatchChange, {0xC0, 0x05}},
        {"aftertouch", kMonAftertouch, {0xD0, 0x20}},
        {"pitch wheel", kMonPitchWheel, {0xE0, 0x00, 0x40}},
        {"SysEx", kMonSysEx, MidiMonitorSysEx(8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case, so that no port line or filter setting carries over from the
        // case before.
        MonitorLog log;
        log.m_filters[c.filter] = false;
        EXPECT_FALSE(log.AddOutput(Out(1, c.message)));
        log.m_filters[c.filter] = true;
        // The direction filter sits in the same array as the class filters, and both have to be
        // on. Here the class is on again and the direction alone blocks the message.
        log.m_filters[kMonMidiOut] = false;
        EXPECT_FALSE(log.AddOutput(Out(1, c.message)));
        log.m_filters[kMonMidiOut] = true;
        EXPECT_TRUE(log.AddOutput(Out(1, c.message)));
        EXPECT_EQ(log.Count(), 2);  // the port line and the message
    }
}

TEST(MonitorTraffic, SysExEitherWayIsCutIntoLinesOfSixteen)
{
    MonitorLog log;
    EXPECT_TRUE(log.AddOutput(Out(0, MidiMonitorSysEx(40))));
    // One port line and three SysEx lines, as 40 bytes split into 16 + 16 + 8.
    ASSERT_EQ(log.Count(), 4);
    auto* first = dynamic_cast<SysXLine*>(log.Line(1));
    auto* middle = dynamic_cast<SysXLine*>(log.Line(2));
    auto* last = dynamic_cast<SysXLine*>(log.Line(3));
    ASSERT_TRUE(first && middle && last);
    EXPECT_EQ(first->m_kind, kSysXFirst);
    EXPECT_EQ(first->m_count, 16);
    EXPECT_EQ(middle->m_kind, kSysXContinuation);
    // m_offsetOrTotal changes meaning with the kind: a continuation line holds the offset of its
    // first byte, here 16, and the last line holds the length of the whole message, here 40.
    EXPECT_EQ(middle->m_offsetOrTotal, 0x10u);
    EXPECT_EQ(last->m_kind, kSysXLast);
    EXPECT_EQ(last->m_offsetOrTotal, 40u);
    EXPECT_EQ(last->m_count, 8);

    // Incoming SysEx comes as a length and the bytes; a record without data is refused.
    Bytes block = {40, 0, 0, 0};
    const Bytes message = MidiMonitorSysEx(40);
    // The block starts with the length as four bytes, lowest first, and the message follows
    // directly.
    block.insert(block.end(), message.begin(), message.end());
    MidiInRecord record{};
    record.kind = kMidiInSysEx;
    record.port = 2;
    record.data = block.data();
    EXPECT_TRUE(log.AddInput(record));
    // The four lines from before, a new port line for the change of direction, and again three
    // SysEx lines.
    EXPECT_EQ(log.Count(), 8);
    record.data = nullptr;
    EXPECT_FALSE(log.AddInput(record));
}

TEST(MonitorTraffic, PortLineComesBeforeEveryChangeOfPortOrDirection)
{
    MonitorLog log;
    const Bytes note = {0x90, 0x3C, 0x64};
    log.AddOutput(Out(1, note));
    log.AddOutput(Out(2, note));
    log.AddOutput(Out(1, note));
    log.AddOutput(Out(1, note));
    log.AddInput(ShortRecord(0x403C90, 1));
    log.AddOutput(Status("Receiving bank"));
    log.AddOutput(Status("Done"));
    // The repeated note on port 1 gets no second port line, and the two status texts share one
    // STATUS line, because a port line depends on the entry just before it.
    EXPECT_EQ(Shown(log), (std::vector<std::string>{
                              "port:MIDI OUT: ", "midi:90 3C 64", "port:MIDI OUT: ",
                              "midi:90 3C 64", "port:MIDI OUT: ", "midi:90 3C 64",
                              "midi:90 3C 64", "port:MIDI IN: ", "midi:90 3C 40", "port:STATUS",
                              "msg:Receiving bank", "msg:Done"}));
    // Status texts belong to the outgoing side.
    log.m_filters[kMonMidiOut] = false;
    EXPECT_FALSE(log.AddOutput(Status("Hidden")));
}

TEST(MonitorQueue, PassTakesEntriesUntilTheirBytesPass2000)
{
    MonitorQueue queue;
    // The byte vector is a temporary that dies at the end of the statement, so a pointer kept by
    // the queue would dangle afterwards.
    for (int i = 0; i < 5; ++i)
        queue.Append(0, MidiMonitorSysEx(600).data(), 600);
    // 600, 1200, 1800 are below the limit; the fourth entry crosses it and is still taken.
    EXPECT_EQ(queue.TakePass().size(), 4u);
    EXPECT_FALSE(queue.Empty());
    // The byte total starts anew with each pass: 2400 bytes went in the first, and the remaining
    // 600 go in the second.
    EXPECT_EQ(queue.TakePass().size(), 1u);
    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(queue.TakePass().empty());
}

namespace {

// A monitor in a panel of an owner window, as the single-instrument client makes it.
class MonitorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        VTMonInitialize();
        VTBasics::Environment = 0;
        ASSERT_TRUE(owner.Create(nullptr, "owner", WS_VISIBLE, CRect(0, 0, 900, 600), nullptr, 0));
        ASSERT_TRUE(panel.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 800, 400), &owner, 0));
    }
    void TearDown() override
    {
        // Windows go from the inside out: the monitors before the panel that holds them, and the
        // panel before its owner. Each monitor's window is destroyed before clear deletes the
        // object.
        for (auto& monitor : monitors)
            monitor->DestroyWindow();
        monitors.clear();
        panel.DestroyWindow();
        owner.DestroyWindow();
        // Environment and ProgramType are static and shared by the whole process, so a value left
        // behind would change later tests.
        VTBasics::Environment = m_environment;
        VTBasics::ProgramType = m_programType;
    }
    TVTMonText* Open()
    {
        // The fixture takes ownership of the object that VTMonChild returns. The raw pointer
        // handed to the tests is valid until TearDown.
        monitors.emplace_back(static_cast<TVTMonText*>(VTMonChild(&owner)));
        TVTMonText* monitor = monitors.back().get();
        EXPECT_TRUE(monitor->Create(nullptr, "", 131, CRect(0, 0, 800, 400), &panel, 0));
        return monitor;
    }
    // The pass waits 100 ms after the previous one.
    void Pass(TVTMonText* monitor)
    {
        // Ten milliseconds more than the required wait, and the timer step is then called
        // directly, so a test does not depend on a running message loop.
        Sleep(110);
        monitor->TimerStep();
    }

    // Made first: the first services object of the process sets the environment.
    VTBasics m_first;
    tvtest::TestWnd owner;
    tvtest::TestWnd panel;
    std::vector<std::unique_ptr<TVTMonText>> monitors;
    // Members are initialised in the order they are declared, so this saves the environment as
    // m_first left it, and SetUp overwrites it only afterwards. Moving it above m_first would save
    // the wrong value.
    int m_environment = VTBasics::Environment;
    int m_programType = VTBasics::ProgramType;
};

}  // namespace

TEST_F(MonitorWindow, EveryOpenMonitorCapturesOnceAndClosingOneKeepsTheOthers)
{
    TVTMonText* first = Open();
    TVTMonText* second = Open();
    // A separate services object sends the text, and both monitors are expected to capture it
    // although neither was given this object.
    VTBasics basics;
    basics.MonitorMsg("Sending bank");
    Pass(first);
    Pass(second);
    EXPECT_EQ(Shown(first->Log()), (std::vector<std::string>{"port:STATUS", "msg:Sending bank"}));
    EXPECT_EQ(Shown(second->Log()), Shown(first->Log()));

    // This closes the window, while the object stays in the fixture's list until TearDown.
    first->SendMessage(WM_CLOSE);
    basics.MonitorMsg("Done");
    Pass(second);
    // No second STATUS line appears: the second monitor still has the status port as its latest,
    // even though another monitor closed in between.
    EXPECT_EQ(Shown(second->Log()),
              (std::vector<std::string>{"port:STATUS", "msg:Sending bank", "msg:Done"}));
}

TEST_F(MonitorWindow, HiddenMonitorOfTheSingleEditorDiscardsWaitingOutput)
{
    // Set before the monitor is opened; TearDown puts the old value back.
    VTBasics::ProgramType = 5;
    TVTMonText* monitor = Open();
    panel.ShowWindow(SW_HIDE);
    unsigned char note[3] = {0x90, 0x3C, 0x64};
    VTMonMidiOutMonitor(0, note, 3);
    // The pass while hidden is the one that must throw the note away. The next pass, with the
    // panel visible again, proves that it was not just held back.
    Pass(monitor);
    panel.ShowWindow(SW_SHOW);
    Pass(monitor);
    EXPECT_EQ(monitor->Log().Count(), 0);
    VTMonMidiOutMonitor(0, note, 3);
    Pass(monitor);
    // The port line and the note, so capture works again once the panel is shown.
    EXPECT_EQ(monitor->Log().Count(), 2);
}

TEST_F(MonitorWindow, FullListIsClearedByWaitingOutputButNotByIncoming)
{
    TVTMonText* monitor = Open();
    unsigned char note[3] = {0x90, 0x3C, 0x64};
    for (int i = 0; i < kMonMaxLines; ++i)
        monitor->Log().AddOutput(Out(0, {0x90, 0x3C, 0x64}));
    // The loop adds one port line and then kMonMaxLines notes, so the log already stands at
    // kMonMaxLines + 1.
    ASSERT_GE(monitor->Log().Count(), kMonMaxLines);
    const MidiInRecord record = ShortRecord(0x403C90, 0);
    // The message carries a bare pointer to a local record. SendMessage returns after the handler
    // has run, so the record lives long enough.
    monitor->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(monitor->Log().Count(), kMonMaxLines + 3);  // the port line and the note
    VTMonMidiOutMonitor(0, note, 3);
    Pass(monitor);
    // The waiting note empties the full list first and is then added to it, which leaves just its
    // own port line and itself.
    EXPECT_EQ(Shown(monitor->Log()), (std::vector<std::string>{"port:MIDI OUT: ", "midi:90 3C 64"}));
}

TEST_F(MonitorWindow, ScrollingMovesWithinTheLinesAndNewLinesFollowTheEnd)
{
    TVTMonText* monitor = Open();
    for (int i = 0; i < 100; ++i)
        monitor->Log().AddOutput(Out(0, {0x90, BYTE(i), 0x64}));
    // Traffic makes the view follow the newest lines.
    const MidiInRecord record = ShortRecord(0x403C90, 0);
    monitor->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(&record));
    // The value -1 stands for following the newest lines and is not a line index.
    ASSERT_EQ(monitor->FirstVisible(), -1);
    const int rows = monitor->Rows();
    ASSERT_GT(rows, 2);
    // The highest first line that still fills the window. Scrolling further down stops here.
    const int end = monitor->Log().Count() - rows;
    struct Step {
        UINT code;
        int position;
        int first;
    };
    // Following the newest lines, one line back is one line above the end.
    const Step steps[] = {
        {SB_LINEUP, 0, end - 1}, {SB_LINEDOWN, 0, end},      {SB_LINEDOWN, 0, end},
        {SB_PAGEUP, 0, end - rows}, {SB_THUMBTRACK, 3, 3},   {SB_PAGEUP, 0, 0},
        {SB_LINEUP, 0, 0},          {SB_THUMBPOSITION, 999, end}, {SB_PAGEDOWN, 0, end},
        {7, 0, end},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.code);
        // The scroll code goes in the low word and the thumb position in the high word.
        monitor->SendMessage(WM_VSCROLL, step.position << 16 | step.code, 0);
        EXPECT_EQ(monitor->FirstVisible(), step.first);
    }
    monitor->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(&record));
    // Scrolling down to the end gave the index end, not -1. It takes a new line to make the view
    // follow again.
    EXPECT_EQ(monitor->FirstVisible(), -1);
}

TEST_F(MonitorWindow, WheelScrollsBackUntilTrafficAddsALine)
{
    TVTMonText* monitor = Open();
    for (int i = 0; i < 100; ++i)
        monitor->Log().AddOutput(Out(0, {0x90, BYTE(i), 0x64}));
    const MidiInRecord note = ShortRecord(0x403C90, 0);
    monitor->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(&note));
    const int end = monitor->Log().Count() - monitor->Rows();
    // Three notches back and one on.
    for (int delta : {120, 120, 120, -120})
        monitor->SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(delta & 0xFFFF) << 16, 0);
    EXPECT_EQ(monitor->FirstVisible(), end - 2);
    // Clock and active sensing, which the filters drop at start, leave the view where it is.
    const MidiInRecord clock = ShortRecord(0xF8, 0);
    monitor->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(&clock));
    unsigned char sensing = 0xFE;
    VTMonMidiOutMonitor(0, &sensing, 1);
    // Outgoing bytes wait in the capture queue, so without this pass the filter would not have
    // seen the sensing byte yet.
    Pass(monitor);
    EXPECT_EQ(monitor->FirstVisible(), end - 2);
    // A new line brings the view to the newest lines.
    monitor->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(&note));
    EXPECT_EQ(monitor->FirstVisible(), -1);
}

TEST_F(MonitorWindow, CopiesTheLinesAsTextOrMidiAndSavesTheirBytes)
{
    TVTMonText* monitor = Open();
    monitor->Log().AddOutput(Out(0, {0x90, 0x3C, 0x64}));
    monitor->Log().AddOutput(Out(0, {0xF8}));  // filtered
    monitor->Log().m_filters[kMonSystem] = true;
    monitor->Log().AddOutput(Out(0, {0xFA}));
    monitor->Log().AddOutput(Out(0, {0xF0, 0x41, 0x10, 0xF7}));
    monitor->Log().AddOutput(Status("done"));
    // The MIDI form leaves out port lines and the status text. A SysEx line keeps the space after
    // its last byte, which the channel and system lines do not have.
    EXPECT_EQ(std::string(monitor->LinesText(true)), "90 3C 64\r\nFA\r\nF0 41 10 F7 \r\n");
    const std::string text(monitor->LinesText(false));
    EXPECT_NE(text.find("\tdone\r\n"), std::string::npos);
    EXPECT_NE(text.find("90 3C 64\r\n"), std::string::npos);

    const std::string path = tvtest::MakeTempDir("monitor") + "/events.syx";
    // The start message FA appears in the copied text but is left out of the saved file, so the
    // two outputs follow different rules.
    ASSERT_TRUE(monitor->SaveLines(path.c_str()));
    // Channel messages and SysEx, no system messages and no time.
    EXPECT_EQ(tvtest::ReadFileBytes(path), std::string("\x90\x3C\x64\xF0\x41\x10\xF7", 7));
    EXPECT_FALSE(monitor->SaveLines("/nonexistent-folder/events.syx"));
}

TEST_F(MonitorWindow, CommandsToggleTheFiltersAndReportTheirState)
{
    TVTMonText* monitor = Open();
    BYTE enable = 0, available = 0;
    int16_t check = 0;
    char text[256] = {};
    // Sends the update request for one command. The answer arrives in enable, check and text,
    // which MacCmdUI was given, so each call overwrites the result of the one before.
    auto state = [&](UINT command) {
        MacCmdUI ui(command, enable, available, check, text);
        monitor->SendMessage(WM_UPDATE_CMDUI, command, reinterpret_cast<LPARAM>(&ui));
    };
    state(kMonCmdSystem);
    EXPECT_EQ(check, 0);
    // The command toggles the filter: it was off at the start, and the next update reports it as
    // checked.
    monitor->SendMessage(WM_COMMAND, kMonCmdSystem, 0);
    state(kMonCmdSystem);
    EXPECT_EQ(check, 1);
    EXPECT_TRUE(monitor->Log().m_filters[kMonSystem]);
    state(kMonCmdClear);
    EXPECT_EQ(enable, 0);  // no lines
    monitor->Log().AddOutput(Status("x"));
    state(kMonCmdClear);
    EXPECT_EQ(enable, 1);
    state(kMonCmdSave);
    // Save is still disabled although the log holds a status line, the same line that was enough
    // to enable Clear.
    EXPECT_EQ(enable, 0);
    EXPECT_STREQ(text, "Save");
    monitor->SendMessage(WM_COMMAND, kMonCmdClear, 0);
    EXPECT_EQ(monitor->Log().Count(), 0);
    Message record{};
    record.m_code = 34;
    // The request struct also carries the answer: the return value gives the document type, and
    // the monitor writes its own pointer into m_args[2].
    EXPECT_EQ(monitor->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record)), kDocTypeMonitor);
    EXPECT_EQ(record.m_args[2], monitor);
}

namespace {

// An owner that makes a child frame when asked with sub-code 80.
class FrameMaker : public tvtest::TestWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Each WM_USER sent to this window must carry a Message in lParam, as it is read without a
        // null check. Other codes go on to the base class.
        if (message == WM_USER && reinterpret_cast<const Message*>(lParam)->m_code == 80) {
            ++asked;
            return reinterpret_cast<LRESULT>(frame);
        }
        return TestWnd::WindowProc(message, wParam, lParam);
    }
    // Null until a test sets it, which makes the owner answer that it has no frame to give.
    CWnd* frame = nullptr;
    int asked = 0;
};

}  // namespace

TEST_F(MonitorWindow, OwnFrameComesFromTheOwnerAndIsReusedWhileOpen)
{
    FrameMaker maker;
    ASSERT_TRUE(maker.Create(nullptr, "main", WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0));
    EXPECT_EQ(VTMon(&maker), nullptr);  // the owner made no frame
    tvtest::TestWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 700, 300), nullptr, 0));
    maker.frame = &frame;
    EXPECT_EQ(VTMon(&maker), &frame);
    ASSERT_EQ(frame.Count(32868), 1);  // the monitor became the frame's view
    TVTMonText* monitor = nullptr;
    // The test window records the messages it gets, and the monitor's pointer is taken from the
    // lParam of the call that handed the view to the frame.
    for (const tvtest::MsgCall& call : frame.calls) {
        if (call.message == 32868)
            monitor = reinterpret_cast<TVTMonText*>(call.lParam);
        if (call.message == 32867) {
            EXPECT_STREQ(reinterpret_cast<const char*>(call.lParam), "Monitor");
        }
    }
    EXPECT_EQ(frame.Count(32867), 1);
    EXPECT_EQ(VTMon(&maker), &frame);
    // The first call got no frame and the second got one. The third returned the open frame
    // without asking, so the count stays at 2.
    EXPECT_EQ(maker.asked, 2);
    ASSERT_NE(monitor, nullptr);
    // This monitor is not in the fixture's list, so the test has to destroy and delete it itself,
    // before the frame that holds it goes.
    monitor->DestroyWindow();
    delete monitor;
    frame.DestroyWindow();
    maker.DestroyWindow();
}

// The column top below the port area: rows of three ports (two in thin mode), a character
// height each and 34 pixels; inside a plug-in host at most three rows (thin: six ports) count.
TEST(MidiMonitorLayout, ColumnTopFollowsThePortsUpToTheirCapInAPluginHost)
{
    // With a height of 13, four ports take two rows: 2 * 13 + 34 = 60. Twelve ports take four rows
    // and give 86, or 73 in a plug-in, where three rows count. Seven thin ports also need four
    // rows and are cut to three in a plug-in. No ports at all gives a fixed 16 and not the 34 of
    // the formula.
    const struct {
        int ports;
        bool thin;
        bool plugin;
        int top;
    } cases[] = {
        {0, false, false, 16}, {0, true, true, 16},    {1, false, false, 47},
        {3, false, false, 47}, {4, false, false, 60},  {12, false, false, 86},
        {12, false, true, 73}, {9, false, true, 73},   {7, true, false, 86},
        {7, true, true, 73},   {40, true, true, 73},   {5, true, true, 73},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonitorColumnTop(c.ports, c.thin, 13, c.plugin), c.top)
            << c.ports << (c.thin ? " thin" : "") << (c.plugin ? " plug-in" : "");
}
