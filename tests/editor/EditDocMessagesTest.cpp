// The editor document's dispatcher: nesting and the deferred queue, the range rules, record
// codes, and MIDI input with NRPN reception on the test's clock.
#include <gtest/gtest.h>

#include <climits>

#include <stdexcept>

#include "DocFixture.h"
#include "core/VTBasics.h"
#include "midi/InAMidi.h"
#include "midi/VTMacroHost.h"

using tvtest::DocFixture;
using tvtest::MidiControl;
using tvtest::TestWnd;

namespace {

constexpr int kEditDocMessagesRecord = 0x8000;
constexpr int kMidiIn = 32769;

LRESULT Send(VTEditDoc& doc, int message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return doc.SendMessage(message, wParam, lParam);
}

// The record is not const because the document may answer through it, as code 34 does by writing
// its own address to m_args[1].
LRESULT SendRecord(VTEditDoc& doc, Message& record)
{
    return doc.SendMessage(kEditDocMessagesRecord, 0, reinterpret_cast<LPARAM>(&record));
}

// The arguments land in m_args[0] to m_args[2]; those left out stay null.
Message EditDocMessagesRecord(BYTE code, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0)
{
    Message record = {};
    record.m_code = code;
    record.m_args[0] = reinterpret_cast<void*>(a1);
    record.m_args[1] = reinterpret_cast<void*>(a2);
    record.m_args[2] = reinterpret_cast<void*>(a3);
    return record;
}

// Sends short messages as MIDI input, status first.
void Input(VTEditDoc& doc, std::initializer_list<DWORD> messages, uint32_t port = 0)
{
    for (DWORD message : messages) {
        MidiInRecord record = {};
        record.kind = kMidiInShort;
        record.message = message;
        record.port = port;
        doc.SendMessage(kMidiIn, 0, reinterpret_cast<LPARAM>(&record));
    }
}

// The status is the lowest byte, then controller and value: CC(6, 64) is 0xB0 | 6 << 8 | 64 << 16
// = 0x4006B0. Channels count from 0.
DWORD CC(int controller, int value, int channel = 0)
{
    return 0xB0u | static_cast<DWORD>(channel) | static_cast<DWORD>(controller) << 8 |
           static_cast<DWORD>(value) << 16;
}

}  // namespace

// 0x8202 arrives with an entry count of 1 and queues 0x8204 before it sends 0x8203. The send still
// runs first, nested at count 2. The entry with message 0 marks the end of the outer handler, and
// 0x8204 comes only after it, again at count 1.
TEST(EditDocDispatch, NestedSendsRunAtOnceQueuedOnesAfterTheOutermost)
{
    DocFixture f;
    f.AttachWindow();
    std::vector<std::pair<UINT, int>> seen;  // message, entry count when it arrived
    f.window.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM) {
        seen.push_back({message, f.doc.EntryCount()});
        if (message == 0x8202) {
            f.doc.MessageQueue(0x8204, 0, 0);
            Send(f.doc, 0x8203);
            seen.push_back({0, f.doc.EntryCount()});  // the handler's end
        }
        return 5;
    };
    EXPECT_EQ(Send(f.doc, 0x8202), 5);
    const std::vector<std::pair<UINT, int>> expected = {
        {0x8202, 1}, {0x8203, 2}, {0, 1}, {0x8204, 1}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(f.doc.EntryCount(), 0);
}

// The exception has to reach the caller, but only after the count is back at 0 and 0x8205 has been
// delivered. A count left at 1 would make each later send look nested, and the queue would never
// run again.
TEST(EditDocDispatch, AThrowingHandlerStillLowersTheCountAndRunsTheQueue)
{
    DocFixture f;
    f.AttachWindow();
    f.window.onMessage = [&](TestWnd&, UINT message, WPARAM, LPARAM) -> int {
        if (message == 0x8202) {
            f.doc.MessageQueue(0x8205, 0, 0);
            throw std::runtime_error("handler failed");
        }
        return 0;
    };
    EXPECT_THROW(Send(f.doc, 0x8202), std::runtime_error);
    EXPECT_EQ(f.doc.EntryCount(), 0);
    EXPECT_EQ(f.window.Count(0x8205), 1);
}

// The window is set to answer 9, so a result of 0 shows that it was not asked. 0x7FFF lies just
// below the record message 0x8000 and is dropped, as is 49233; 33100 and 0x8202 are passed on and
// bring the window's answer back.
TEST(EditDocDispatch, RangeRules)
{
    struct Case {
        int message;
        bool reachesWindow;
    };
    for (const Case c : {Case{49233, false}, Case{0x7FFF, false}, Case{0x8202, true},
                         Case{33100, true}}) {
        SCOPED_TRACE(c.message);
        DocFixture f;
        f.AttachWindow();
        f.window.answers[static_cast<UINT>(c.message)] = 9;
        EXPECT_EQ(Send(f.doc, c.message), c.reachesWindow ? 9 : 0);
        EXPECT_EQ(f.window.Count(static_cast<UINT>(c.message)), c.reachesWindow ? 1 : 0);
        f.doc.SetWnd(nullptr);
        EXPECT_EQ(Send(f.doc, c.message), 0);  // nothing to pass it to
    }
}

TEST(EditDocDispatch, RecordCodes)
{
    DocFixture f;
    f.AttachWindow();
    MidiControl& control = f.AddMidiControl();

    Message document = EditDocMessagesRecord(34);
    EXPECT_EQ(SendRecord(f.doc, document), kDocTypeEditor);
    // The address is compared as a VTDoc pointer, the type a reader of the untyped argument has to
    // cast back to.
    EXPECT_EQ(document.m_args[1], static_cast<VTDoc*>(&f.doc));

    Message hideLayer = EditDocMessagesRecord(83, 300);
    SendRecord(f.doc, hideLayer);
    EXPECT_EQ(f.doc.GetLayerState(300), 0);
    // A master layer spans 32 layers, so number 3 begins at layer 96.
    Message hideMaster = EditDocMessagesRecord(95, 3);
    SendRecord(f.doc, hideMaster);
    EXPECT_EQ(f.doc.GetMasterLayerStateForLayer(3 * 32), 0);

    // A control of a hidden master layer keeps its state for later.
    control.m_layer = 3 * 32;
    Message hide = EditDocMessagesRecord(65, 20);
    SendRecord(f.doc, hide);
    EXPECT_EQ(control.m_hidden, 1);

    // The third argument is split into bytes: 0x0205 gives the low id 5 and the high id 2.
    Message device = EditDocMessagesRecord(85, 0, 0, 0x0205);
    SendRecord(f.doc, device);
    EXPECT_EQ(f.doc.Info()->m_deviceId, 5);
    EXPECT_EQ(f.doc.Info()->m_deviceIdHigh, 2);

    Message nothing = EditDocMessagesRecord(67);
    EXPECT_EQ(SendRecord(f.doc, nothing), 0);
    // None of the codes up to here went on to the window. Code 59 below does, and the window's 4
    // becomes the answer.
    EXPECT_EQ(f.window.Count(kEditDocMessagesRecord), 0);
    Message unknown = EditDocMessagesRecord(59);
    f.window.answers[kEditDocMessagesRecord] = 4;
    EXPECT_EQ(SendRecord(f.doc, unknown), 4);

    f.doc.m_extras.m_vars[100] = 3;
    Message refresh = EditDocMessagesRecord(121);
    SendRecord(f.doc, refresh);
    EXPECT_EQ(f.doc.m_extras.m_vars[100], 0);
}

// Read from the lowest byte, 0x403C90 is a note on with note 0x3C and velocity 0x40. Velocity 0,
// the note off status 0x80 and the second channel, 0x91, add no note. The flow count still goes up
// by one in each case, so the message itself is not held back from the control.
TEST(EditDocMidiIn, NotesReachTheControlsOnlyWithAVelocity)
{
    struct Case {
        DWORD message;
        size_t notes;
    };
    for (const Case c : {Case{0x403C90, 1}, Case{0x003C90, 0}, Case{0x403C80, 0},
                         Case{0x403C91, 0}}) {
        SCOPED_TRACE(c.message);
        DocFixture f;
        MidiControl& control = f.AddMidiControl();
        Input(f.doc, {c.message});
        EXPECT_EQ(control.notes.size(), c.notes);
        EXPECT_EQ(control.flows, 1);
    }
}

// Controllers 99 and 98 pick the parameter, 6 and 38 carry the high and low seven bits of the
// value. 64 and 0 make 64 * 128 = 8192, which scales to 8192 * 128 / 16129 = 65. With input mode 1
// the value is not scaled: the offset 5 is added, to -8192 or, for manufacturer 4, to 8192. A
// foreign controller such as 7 in between discards the chosen parameter.
TEST(EditDocMidiIn, NrpnValues)
{
    struct Case {
        const char* name;
        std::vector<DWORD> input;
        BYTE inputMode;
        BYTE manufacturer;
        std::vector<int> values;
    };
    const std::vector<Case> cases = {
        {"full 14-bit entry applies once", {CC(99, 1), CC(98, 2), CC(6, 64), CC(38, 0)}, 0, 0,
         {64 * 128 * 128 / 16129}},
        {"absolute 0x2000 is negative", {CC(99, 1), CC(98, 2), CC(6, 64), CC(38, 0)}, 1, 0,
         {-8192 + 5}},
        {"absolute 0x2000 for manufacturer 4", {CC(99, 1), CC(98, 2), CC(6, 64), CC(38, 0)}, 1,
         4, {8192 + 5}},
        {"another parameter", {CC(99, 1), CC(98, 3), CC(6, 64), CC(38, 0)}, 0, 0, {}},
        {"another controller resets", {CC(99, 1), CC(98, 2), CC(7, 1), CC(6, 64), CC(38, 0)}, 0,
         0, {}},
        {"another channel", {CC(99, 1, 1), CC(98, 2, 1), CC(6, 64, 1), CC(38, 0, 1)}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        f.doc.Info()->m_manufacturerId = c.manufacturer;
        MidiControl& control = f.AddMidiControl();
        control.Block().m_nrpnMsb = 2;  // numbers + 1
        control.Block().m_nrpnLsb = 3;
        control.Block().m_inputMode = c.inputMode;
        if (c.inputMode)
            control.Block().m_inputOffset = 5;
        for (DWORD message : c.input)
            Input(f.doc, {message});
        // Goes well past the wait for a missing LSB, so an entry still pending would show up as a
        // second value.
        f.now += 200;
        f.doc.OnTimer(1);  // nothing is left for the timer
        EXPECT_EQ(control.values, c.values);
    }
}

// With m_noCC38 set, the value from controller 6 is held until 100 clock steps have passed, and
// the 5 from controller 38 neither ends the wait nor counts. At 99 there is nothing, at 100 the
// value is 64 * 254 / 127 = 128, and later timer calls do not apply it again.
TEST(EditDocMidiIn, ADataEntryWithoutLsbWaitsHundredMilliseconds)
{
    DocFixture f;
    f.doc.m_noCC38 = true;
    MidiControl& control = f.AddMidiControl();
    control.Block().m_nrpnMsb = 2;
    control.Block().m_nrpnLsb = 3;
    control.Block().m_max = 254;
    Input(f.doc, {CC(99, 1), CC(98, 2), CC(6, 64), CC(38, 5)});
    f.now += 99;
    f.doc.OnTimer(1);
    EXPECT_TRUE(control.values.empty());
    f.now += 1;
    f.doc.OnTimer(1);
    EXPECT_EQ(control.values, std::vector<int>{64 * 254 / 127});
    f.now += 500;
    f.doc.OnTimer(1);
    EXPECT_EQ(control.values.size(), 1u);
}

// The products need 64 bits: 8192 * 1000001 is 8192008192, above the largest 32-bit number, and
// gives 507905 after the division by 16129. In the last row 64 * 4294967295 / 128 is 2147483647,
// and adding INT_MIN brings it to -1, the middle of the range. The LL suffixes keep the expected
// values themselves from overflowing.
TEST(EditDocMidiIn, NrpnEntriesScaleRangesWiderThanTheirProduct)
{
    // A block's range may take any int: 14-bit and 7-bit entries scale it without overflowing.
    struct Case {
        const char* name;
        bool noLsb;
        int min, max;
        std::vector<int> values;
    };
    const std::vector<Case> cases = {
        {"0x2000 over a million and one", false, 0, 1000000, {8192 * 1000001LL / 16129}},
        {"MSB 64 over a hundred million", true, 0, 100000000, {64 * 100000000LL / 127}},
        {"0x2000 over every int", false, INT_MIN, INT_MAX,
         {static_cast<int>(8192 * 4294967296LL / 16129 + INT_MIN)}},
        {"MSB 64 over every int", true, INT_MIN, INT_MAX,
         {static_cast<int>(64 * 4294967295LL / 128 + INT_MIN)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        f.doc.m_noCC38 = c.noLsb;
        MidiControl& control = f.AddMidiControl();
        control.Block().m_nrpnMsb = 2;
        control.Block().m_nrpnLsb = 3;
        control.Block().m_min = c.min;
        control.Block().m_max = c.max;
        Input(f.doc, {CC(99, 1), CC(98, 2), CC(6, 64)});
        if (!c.noLsb)
            Input(f.doc, {CC(38, 0)});
        f.now += 200;
        f.doc.OnTimer(1);
        EXPECT_EQ(control.values, c.values);
    }
}

// A loading count above 0 drops the input. With the port filter on, input must come from m_portIn,
// so port 3 is ignored and port 2 accepted. The flow count of 0 covers both refusals.
TEST(EditDocMidiIn, IgnoredWhileATemplateLoadsOrFromAnotherPort)
{
    DocFixture f;
    MidiControl& control = f.AddMidiControl();
    f.doc.m_loadingCount = 1;
    Input(f.doc, {0x403C90});
    f.doc.m_loadingCount = 0;
    f.doc.m_portFilter = 1;
    f.doc.Info()->m_portIn = 2;
    Input(f.doc, {0x403C90}, 3);
    EXPECT_EQ(control.flows, 0);
    Input(f.doc, {0x403C90}, 2);
    EXPECT_EQ(control.notes.size(), 1u);
}

// 33158 answers the minimum for 0 and the maximum for 1; another selector or a missing control
// gives -1. 33166 reads a variable, where 8191 is the last index, and numbers outside give 0. That
// includes -1, which arrives as a huge unsigned value.
TEST(EditDocMessages, ControlRangeAndVariables)
{
    DocFixture f;
    MidiControl& control = f.AddMidiControl();
    control.Block().m_min = -3;
    control.Block().m_max = 90;
    struct Case {
        int message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
    };
    f.doc.m_extras.m_vars[8191] = 77;
    for (const Case c : {Case{33158, 20, 0, -3}, Case{33158, 20, 1, 90}, Case{33158, 20, 3, -1},
                         Case{33158, 21, 0, -1}, Case{33166, 8191, 0, 77},
                         Case{33166, 8192, 0, 0}, Case{33166, WPARAM(-1), 0, 0},
                         Case{33240, 0, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.wParam << " " << c.lParam);
        EXPECT_EQ(Send(f.doc, c.message, c.wParam, c.lParam), c.result);
    }
}

// In lParam, 1 saves the patch to the buffer, 3 asks whether the buffer is filled and 4 copies it
// back. Buffer 19 is the last one. The patch byte changes from 5 to 6 in between, so only a real
// copy can bring the 5 back; for buffers 20 and -1 the 6 stays.
TEST(EditDocMessages, RecallBuffersByMessage)
{
    struct Case {
        WPARAM buffer;
        LRESULT saved;
    };
    for (const Case c : {Case{19, 1}, Case{20, 0}, Case{WPARAM(-1), 0}}) {
        SCOPED_TRACE(c.buffer);
        DocFixture f;
        f.data.patch()[0] = 5;
        Send(f.doc, 33142, c.buffer, 1);
        EXPECT_EQ(Send(f.doc, 33142, c.buffer, 3), c.saved);
        f.data.patch()[0] = 6;
        Send(f.doc, 33142, c.buffer, 4);  // copies without backup or transmission
        EXPECT_EQ(f.data.patch()[0], c.saved ? 5 : 6);
        EXPECT_TRUE(f.doc.m_backups.empty());
        EXPECT_TRUE(f.basics->sent.empty());
    }
}

// 33219 shifts the layer so that its smallest left and top, 10 and 20, become 0: b goes from (30,
// 25) to (20, 5). 33218 packs two signed words, so 0xFFFF0004 means 4 across and -1 down. Each
// control is floored by itself: a stays at top 0 while b moves from 5 to 4, which changes the
// distance between them.
TEST(EditDocMessages, MovesLayersBelow3000)
{
    DocFixture f;
    MidiControl& a = f.AddMidiControl();
    MidiControl& b = f.AddMidiControl();
    a.m_layer = b.m_layer = 7;
    a.m_left = 10, a.m_top = 20;
    b.m_left = 30, b.m_top = 25;
    Send(f.doc, 33219, 7, 0);
    EXPECT_EQ(std::make_pair(a.m_left, a.m_top), std::make_pair(short{0}, short{0}));
    EXPECT_EQ(std::make_pair(b.m_left, b.m_top), std::make_pair(short{20}, short{5}));
    Send(f.doc, 33218, 7, 0xFFFF0004);  // 4 right, 1 up (floored at 0)
    EXPECT_EQ(std::make_pair(b.m_left, b.m_top), std::make_pair(short{24}, short{4}));
    EXPECT_EQ(a.m_top, 0);
    EXPECT_EQ(f.doc.m_layoutChanged, 1);

    f.basics->ClearRecords();
    a.m_layer = 3000;
    Send(f.doc, 33218, 3000, 5);
    EXPECT_EQ(a.m_left, 4);
    EXPECT_EQ(f.basics->MonitorLines(),
              std::vector<std::string>{"Internal Error! Only layers below 3000 can be moved"});
}

// Position 1 is the macro, positions 2 and 4 name input variables that receive the values after
// them, and position 6 is the output variable. The plain row thus puts 4 into variable 10 and 5
// into variable 11. Macro 256, variable 8192 and variable -1 are out of range: nothing runs and
// the monitor gets a message.
TEST(EditDocMessages, MacroRunsCheckTheirNumbers)
{
    struct Case {
        const char* name;
        int values[7];
        bool runs;
    };
    const Case cases[] = {
        {"plain", {0, 3, 10, 4, 11, 5, 12}, true},
        {"macro 256", {0, 256, 10, 4, 11, 5, 12}, false},
        {"input variable past the end", {0, 3, 8192, 4, 0, 0, 12}, false},
        {"negative output variable", {0, 3, 0, 0, 0, 0, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f;
        int values[7];
        std::copy(std::begin(c.values), std::end(c.values), values);
        Send(f.doc, 33095, 0, reinterpret_cast<LPARAM>(values));
        EXPECT_EQ(f.basics->MacroRuns().size(), c.runs ? 1u : 0u);
        EXPECT_EQ(f.basics->MonitorLines().empty(), c.runs);
        if (c.runs) {
            EXPECT_EQ(f.doc.m_extras.m_vars[10], 4);
            EXPECT_EQ(f.doc.m_extras.m_vars[11], 5);
        }
    }
}

TEST(EditDocMessages, MacroWithFourValuesFreesItsBlock)
{
    DocFixture f;
    Send(f.doc, 33205, 0x103, 0);  // no block: zeros
    // Has to come from new[], because ownership passes to the document with the message; the test
    // must not touch it afterwards. Entry 1 arrives as w and entry 4 as z.
    auto* block = new int[5]{0, 1, 2, 3, 4};
    Send(f.doc, 33205, 3, reinterpret_cast<LPARAM>(block));  // freed with delete[] (ASan checks)
    const auto runs = f.basics->MacroRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].w, 0);
    EXPECT_EQ(runs[1].w, 1);
    EXPECT_EQ(runs[1].z, 4);
}

TEST(EditDocMessages, OpensOnlyWebAddresses)
{
    struct Case {
        const char* entry;
        bool opens;
    };
    for (const Case c : {Case{"https://example.org/manual", true}, Case{"file:///etc/passwd", false},
                         Case{"file:", false}, Case{"", false}}) {
        SCOPED_TRACE(c.entry);
        DocFixture f;
        *f.doc.m_multiStringList.GetStringList(1) = {"unused", c.entry};
        std::vector<std::string> opened;
        // Records the address instead of opening it, so the count covers all three sends below.
        // The unknown list and the entry past the end must add nothing.
        f.doc.urlOpener = [&](const char* url) {
            opened.push_back(url);
            return true;
        };
        Send(f.doc, 33074, 1, 1);
        Send(f.doc, 33074, 2, 0);  // no such list
        Send(f.doc, 33074, 1, 5);  // no such entry
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    }
}

// Valid ports run from 0 to one less than the number open: 1 of 2 is taken, 2 of 2 is not, and
// with none open even 0 is refused. A refusal keeps the old port, set to 9 beforehand, and writes
// one monitor line.
TEST(EditDocMessages, PortNumbersOutsideTheOpenPortsAreRefused)
{
    struct Case {
        int message;
        LPARAM port;
        int open;
        bool taken;
    };
    for (const Case c : {Case{33044, 1, 2, true}, Case{33044, 2, 2, false}, Case{33045, 0, 0, false},
                         Case{33045, 3, 4, true}, Case{33045, LPARAM(-1), 4, false}}) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.port << " of " << c.open);
        DocFixture f;
        f.doc.portCount = [&](bool) { return c.open; };
        f.doc.Info()->m_portIn = 9;
        f.doc.Info()->m_portOut = 9;
        EXPECT_EQ(Send(f.doc, c.message, 0, c.port), c.taken ? 1 : 0);
        const BYTE port = c.message == 33044 ? f.doc.Info()->m_portIn : f.doc.Info()->m_portOut;
        EXPECT_EQ(port, c.taken ? c.port : 9);
        EXPECT_EQ(f.basics->MonitorLines().size(), c.taken ? 0u : 1u);
    }
}

TEST(EditDocMessages, AMacroReachesTheEditorThroughTheDocumentHook)
{
    InstallDocumentMacros();
    DocFixture f;
    MidiControl& control = f.AddMidiControl();
    control.Block().m_retrieveOffset = 5;
    control.Block().m_storeOffset = 5;
    f.data.patch()[5] = 42;
    f.basics->SetDoc(&f.doc);
    VTMacroHost host(*f.basics, f.doc.Info());
    EXPECT_EQ(host.SendTo(MacroTarget::Document, 33056, 20, 0), 42);
    // Takes back what InstallDocumentMacros set up outside the fixture, so that it does not carry
    // over into later tests.
    SetMacroDocuments({});
}

// Selector 0 removes by id and 1 by layer. Two controls share id 20, so that removal leaves one of
// three, while layer 4 takes a single control and id 99 none. The current control, id 21 on layer
// 6, is never removed itself, yet the current pointer has to be null after a removal.
TEST(EditDocMessages, RemovesControlsByIdOrLayer)
{
    struct Case {
        LPARAM selector;
        WPARAM number;
        int left;
    };
    for (const Case c : {Case{0, 20, 1}, Case{1, 4, 2}, Case{0, 99, 3}}) {
        SCOPED_TRACE(c.number);
        DocFixture f;
        f.AddMidiControl().m_layer = 4;  // id 20
        f.AddMidiControl().m_layer = 5;  // id 20
        MidiControl& other = f.AddMidiControl();
        other.m_id = 21;
        other.m_layer = 6;
        f.doc.Callback()->SetCurrentGadget(&other);
        Send(f.doc, 33106, c.number, c.selector);
        EXPECT_EQ(f.doc.m_controls.GetSize(), c.left);
        if (c.left < 3) {
            EXPECT_EQ(f.doc.Callback()->GetCurrentGadget(), nullptr);
        }
    }
}
