// MIDI devices: the parsing of received packets and the names devices are listed under,
// then, over a private JACK server, messages both ways through an instrument emulator.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "midi/InstrumentEmulator.h"
#include "hostshim/Midi.h"
#include "midi/private/MidiBytes.h"
#include "tests/platform/midi/helpers/DeviceNames.h"

using tvtest::Bytes;
using tvtest::DeviceNames;
using tvtest::IndexOf;
using tvtest::InstrumentEmulator;

namespace {

using Clock = std::chrono::steady_clock;

// Cut down to whole milliseconds: 199.9 reads as 199, so a check for a shortest time needs a
// little slack. The steady clock is not moved when the system time is set.
long MidiDevicesMsSince(Clock::time_point start)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                    .count());
}

// A message as the input callback delivers it.
struct Message {
    // MIM_DATA or MIM_LONGDATA; it tells which of the next two fields holds the message. The other
    // one stays 0 or empty.
    UINT kind;
    // The status is in the lowest byte and the data bytes follow upwards: 90 3C 40 is 0x403C90.
    DWORD shortMessage;
    Bytes sysex;

    // Compares every field, so whoever builds a Message must leave the field its kind does not use
    // at 0 or empty, or equal messages would differ.
    bool operator==(const Message&) const = default;
};

Message Short(DWORD message)
{
    return {MIM_DATA, message, {}};
}
Message SysEx(Bytes bytes)
{
    return {MIM_LONGDATA, 0, std::move(bytes)};
}

// GoogleTest finds this by its name and argument types and uses it to show messages when a
// comparison fails.
void PrintTo(const Message& m, std::ostream* out)
{
    if (m.kind == MIM_DATA) {
        *out << "short 0x" << std::hex << m.shortMessage << std::dec;
        return;
    }
    *out << "sysex[" << m.sysex.size() << "]";
    // At most 12 bytes are shown, so that a failure with a 64 KB message stays readable; the size
    // printed before them tells the rest.
    for (size_t i = 0; i < m.sysex.size() && i < 12; ++i)
        *out << ' ' << std::hex << int(m.sysex[i]) << std::dec;
}

// Keeps what the parser hands over, in order. It has no lock, because the packet tests read the
// list after the parse calls have returned.
class RecordingSink : public HsMidiSink {
public:
    std::vector<Message> messages;
    void ShortMessage(DWORD message) override { messages.push_back(Short(message)); }
    void SysExMessage(BYTE* data, size_t size) override
    {
        // The bytes are copied, so the record does not depend on what becomes of the parser's
        // buffer after the call.
        messages.push_back(SysEx(Bytes(data, data + size)));
    }
};

// A SysEx message of the given length: F0, the id for non-commercial use, a counting pattern
// of data bytes, F7.
Bytes TestSysEx(size_t length)
{
    // The length must be at least 3: with 2, the F7 would overwrite the id, and with less the
    // fixed writes would run past the end.
    Bytes bytes(length);
    bytes[0] = 0xF0;
    bytes[1] = 0x7D;
    // The mask keeps the top bit clear, so no data byte can be taken for a status byte: i = 19
    // gives 133, stored as 5. The pattern repeats only after 128 bytes, so most shifts of a piece
    // show up in a comparison.
    for (size_t i = 2; i + 1 < length; ++i)
        bytes[i] = BYTE((i * 7) & 0x7F);
    bytes[length - 1] = 0xF7;
    return bytes;
}

}  // namespace

TEST(MidiPacket, SplitsPacketsIntoCallbackMessages)
{
    struct Case {
        const char* name;
        // How the bytes are divided matters: a message may span packets, and one packet may hold
        // several messages.
        std::vector<Bytes> packets;
        std::vector<Message> expected;
        // These three counts are checked in every case, so a case that leaves them out claims that
        // its input has no such fault.
        size_t cutSysEx = 0;
        size_t strayBytes = 0;
        // Counts an F7 that closes nothing, apart from stray data bytes: 41 10 42 F7 without an F0
        // gives three stray bytes and one stray end.
        size_t strayEnds = 0;
    };
    // With running status, data bytes without a status of their own take the last channel status:
    // 90 3C 40 3E 00 is 0x403C90 and then 0x003E90. A system common byte or a SysEx ends that, so
    // the 3C 00 after an F6 count as two stray bytes. Real-time bytes such as F8 may stand inside
    // another message and leave it whole.
    const Case cases[] = {
        {"SysEx over three packets",
         {{0xF0, 0x41, 0x10}, {0x42, 0x12, 0x40}, {0x00, 0x7F, 0xF7}},
         {SysEx({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0xF7})}},
        {"F7 with nothing being assembled", {{0xF7}}, {}, 0, 0, 1},
        {"bytes without an F0 are never SysEx", {{0x41, 0x10, 0x42, 0xF7}}, {}, 0, 3, 1},
        {"an F0 before the F7 drops the message it cuts short",
         {{0xF0, 0x11, 0x22, 0xF0, 0x33, 0xF7}},
         {SysEx({0xF0, 0x33, 0xF7})}, 1},
        {"a status byte before the F7 drops the SysEx and starts its message",
         {{0xF0, 0x41, 0x10, 0x90, 0x3C, 0x40}},
         {Short(0x403C90)}, 1},
        {"a clock byte inside SysEx is delivered at once, the SysEx stays whole",
         {{0xF0, 0x01, 0xF8, 0x02, 0xF7}},
         {Short(0xF8), SysEx({0xF0, 0x01, 0x02, 0xF7})}},
        {"a clock packet between SysEx packets",
         {{0xF0, 0x01}, {0xF8}, {0x02, 0xF7}},
         {Short(0xF8), SysEx({0xF0, 0x01, 0x02, 0xF7})}},
        {"undefined real-time bytes change nothing", {{0xF0, 0x01, 0xF9, 0xFD, 0x02, 0xF7}},
         {SysEx({0xF0, 0x01, 0x02, 0xF7})}},
        {"four clocks", {{0xF8, 0xF8, 0xF8, 0xF8}},
         {Short(0xF8), Short(0xF8), Short(0xF8), Short(0xF8)}},
        {"five clocks", {{0xF8, 0xF8, 0xF8, 0xF8, 0xF8}},
         {Short(0xF8), Short(0xF8), Short(0xF8), Short(0xF8), Short(0xF8)}},
        {"running status", {{0x90, 0x3C, 0x40, 0x3E, 0x00}},
         {Short(0x403C90), Short(0x003E90)}},
        {"running status across packets", {{0xB0, 0x07, 0x64}, {0x0A}, {0x40}},
         {Short(0x6407B0), Short(0x400AB0)}},
        {"running status of a two-byte message", {{0xC0, 0x05, 0x06}},
         {Short(0x05C0), Short(0x06C0)}},
        {"a clock inside a note", {{0x90, 0xF8, 0x3C, 0x40}}, {Short(0xF8), Short(0x403C90)}},
        {"a system common message ends running status",
         {{0x90, 0x3C, 0x40}, {0xF6}, {0x3C, 0x00}}, {Short(0x403C90)}, 0, 2},
        {"SysEx ends running status", {{0x90, 0x3C, 0x40, 0xF0, 0x01, 0xF7, 0x3C, 0x00}},
         {Short(0x403C90), SysEx({0xF0, 0x01, 0xF7})}, 0, 2},
        {"stray data bytes", {{0x3C, 0x40}, {0x90, 0x3C, 0x40}}, {Short(0x403C90)}, 0, 2},
        {"program change takes two bytes", {{0xC0, 0x05}}, {Short(0x05C0)}},
        {"two messages in one packet",
         {{0xB0, 0x07, 0x64, 0xD3, 0x20, 0xE0, 0x00, 0x40}},
         {Short(0x6407B0), Short(0x20D3), Short(0x4000E0)}},
        {"a message completed by the next packet", {{0x90, 0x3C}, {0x40}}, {Short(0x403C90)}},
        {"a message cut short is not delivered", {{0x90, 0x3C}}, {}},
        {"time code quarter frame", {{0xF1, 0x23}}, {Short(0x23F1)}},
        {"other system messages are not delivered", {{0xF2, 0x10, 0x20}, {0xF3, 0x05}, {0xF6}},
         {}},
        {"an F0 after short messages starts SysEx", {{0x90, 0x3C, 0x40, 0xF0}},
         {Short(0x403C90)}},
        {"active sensing", {{0xFE}}, {Short(0xFE)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        // Carries what is unfinished from one packet to the next: a SysEx being assembled, a short
        // message still lacking bytes, the running status. It must therefore outlive the packet
        // loop and start afresh for each case.
        HsMidiInStream stream;
        for (const Bytes& packet : c.packets)
            HsMidiParsePacket(packet.data(), packet.size(), stream, sink);
        EXPECT_EQ(sink.messages, c.expected);
        EXPECT_EQ(stream.faults[kHsMidiSysExCut], c.cutSysEx);
        EXPECT_EQ(stream.faults[kHsMidiStrayByte], c.strayBytes);
        EXPECT_EQ(stream.faults[kHsMidiStrayEnd], c.strayEnds);
        // No case here comes near the length limit; the next test is the one that passes it.
        EXPECT_EQ(stream.faults[kHsMidiSysExTooLong], 0u);
    }
}

TEST(MidiPacket, DropsSysExLongerThanTheInputRingWhole)
{
    struct Case {
        const char* name;
        size_t length;  // F0 and F7 included
        bool delivered;
    };
    const Case cases[] = {
        {"the largest that fits", kHsMidiMaxSysEx, true},
        {"one byte too long", kHsMidiMaxSysEx + 1, false},
        {"far too long", 3 * kHsMidiMaxSysEx, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = TestSysEx(c.length);
        RecordingSink sink;
        HsMidiInStream stream;
        // In 1 KB packets, as a sender that paces its SysEx hands it over.
        for (size_t at = 0; at < bytes.size(); at += 1024)
            HsMidiParsePacket(bytes.data() + at, std::min<size_t>(1024, bytes.size() - at),
                              stream, sink);
        // The next message stands on its own.
        const Bytes after = TestSysEx(8);
        // After an overlong message the parser must pick up again at the next F0, so this short
        // one is expected in every case.
        HsMidiParsePacket(after.data(), after.size(), stream, sink);
        std::vector<Message> expected;
        if (c.delivered)
            expected.push_back(SysEx(bytes));
        expected.push_back(SysEx(after));
        ASSERT_EQ(sink.messages.size(), expected.size());
        // The sizes are compared first and the contents inside EXPECT_TRUE, so a failure does not
        // print whole messages.
        EXPECT_TRUE(sink.messages == expected);
        // Counted once for the message, not for each packet or surplus byte: three times the limit
        // still gives 1.
        EXPECT_EQ(stream.faults[kHsMidiSysExTooLong], c.delivered ? 0u : 1u);
        // By now the 8-byte message has been assembled too. Its stream must not still hold the
        // large buffer that the message before it needed.
        EXPECT_LE(stream.sysex.capacity(), 1024u);
    }
}

TEST(MidiDeviceNames, DropTheNumbersAlsaAppends)
{
    struct Case {
        const char* driverName;
        // Whether the name comes from the ALSA driver. The same "Synth:Port 12:5" loses its ending
        // with it and keeps it without.
        bool alsa;
        const char* expected;
    };
    // Only a blank, digits, a colon and digits at the very end are dropped. Port12:5 has no blank,
    // "Port 1:" no digits after the colon and "Port :5" none before it, so these stay whole. A
    // name that is not valid UTF-8 gives an empty one, whichever the driver.
    const Case cases[] = {
        {"Midi Through:Midi Through Port-0 14:0", true, "Midi Through:Midi Through Port-0"},
        {"USB Keyboard:USB Keyboard MIDI 1 24:0", true, "USB Keyboard:USB Keyboard MIDI 1"},
        {"Synth:Port 2 128:10", true, "Synth:Port 2"},
        {"Ünïcode:Pört 20:0", true, "Ünïcode:Pört"},
        {"Synth:Port 12:5", false, "Synth:Port 12:5"},  // JACK appends nothing
        {"system:midi_capture_1", false, "system:midi_capture_1"},
        {"Synth:Port12:5", true, "Synth:Port12:5"},
        {"Synth:Port 1:", true, "Synth:Port 1:"},
        {"Synth:Port :5", true, "Synth:Port :5"},
        {"\xFF\xFE:bad 20:0", true, ""},
        {"Synth:\xC3", false, ""},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driverName);
        EXPECT_EQ(HsMidiDeviceName(c.driverName, c.alsa), c.expected);
    }
}

TEST(MidiDeviceNames, KnowTheLayersOwnPorts)
{
    const std::string own = kHsMidiClientName;
    struct Case {
        std::string name;
        bool own;
    };
    // The client name counts when a colon follows it directly, or after a dash and digits. A
    // longer name that merely begins with it does not count, nor does one that has it after the
    // colon.
    const Case cases[] = {
        {own + ":MIDI IN Port", true},
        {own + "-01:MIDI OUT Port", true},
        {own + "-12:MIDI IN Port", true},
        {own + "able:in", false},
        {own + "-:in", false},
        {own + "-01", false},
        {"tv:" + own, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HsMidiIsOwnPort(c.name), c.own);
    }
}

namespace {

// What the input callback delivered, with the details the callback must get right.
struct Delivery {
    HMIDIIN handle;
    DWORD_PTR instance;
    DWORD_PTR param2;
    // This and bytesRecorded are read from the header of a SysEx; for a short message both stay 0.
    DWORD headerFlags;
    DWORD bytesRecorded;
    Message message;
};

// Collects what the input callback delivers while the test waits in WaitFor. The callback runs
// while the test is blocked there, so both sides reach the list through m_lock.
class InputRecorder {
public:
    // Static because midiInOpen takes a plain function. The instance value given at opening is the
    // recorder's address, which leads back to the object.
    static void Callback(HMIDIIN handle, UINT kind, DWORD_PTR instance, DWORD_PTR param1,
                         DWORD_PTR param2)
    {
        auto* self = reinterpret_cast<InputRecorder*>(instance);
        Delivery d{handle, instance, param2, 0, 0, {kind, 0, {}}};
        if (kind == MIM_LONGDATA) {
            auto* header = reinterpret_cast<tagMIDIHDR*>(param1);
            d.headerFlags = header->dwFlags;
            d.bytesRecorded = header->dwBytesRecorded;
            // Copies the bytes out of the layer's buffer during the callback, with dwBufferLength
            // as their count; dwBytesRecorded is kept apart so that a test can check it as well.
            d.message.sysex.assign(header->lpData, header->lpData + header->dwBufferLength);
        } else {
            d.message.shortMessage = DWORD(param1);
        }
        {
            std::lock_guard<std::mutex> hold(self->m_lock);
            self->m_deliveries.push_back(std::move(d));
        }
        // Called after the lock's block has ended, so the woken test does not run straight into a
        // lock still held.
        self->m_changed.notify_all();
    }

    // Waits until at least count messages have been delivered; false on time-out.
    bool WaitFor(size_t count, int timeoutMs)
    {
        // The condition is checked before sleeping and after each wake-up. Messages that came
        // before the call therefore count, and a wake-up without cause does not end the wait.
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_deliveries.size() >= count; });
    }

    std::vector<Delivery> Deliveries()
    {
        // Returns a copy, so the test can go through it while further messages arrive.
        std::lock_guard<std::mutex> hold(m_lock);
        return m_deliveries;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_deliveries.clear();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Delivery> m_deliveries;
};

// The process id keeps test programs running side by side apart, the counter the clients within
// one: process 1234 gets tv1234-1, then tv1234-2.
std::string UniqueClientName()
{
    static int counter = 0;
    return "tv" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// The MIDI tests need a JACK server: the test command starts one and exports
// JACK_DEFAULT_SERVER. Without it they fail.
class MidiDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("JACK_DEFAULT_SERVER"), nullptr)
            << "JACK_DEFAULT_SERVER is not set: no JACK server for the MIDI tests";
        // Before the layer's first MIDI call, which chooses the driver for the process.
        setenv("TONEVAULT_MIDI_API", "jack", 1);
        ASSERT_TRUE(tvtest::JackServerReachable()) << "the JACK server named by JACK_DEFAULT_SERVER does not answer";
        // Held for the whole test, so that tests sharing this server take turns. It is taken
        // before the test's own clients open and released after they are gone.
        m_serverLock = std::make_unique<tvtest::JackServerLock>();
        ASSERT_TRUE(m_serverLock->Held()) << "another test held the JACK server too long";
        const std::string name = UniqueClientName();
        // Opened before the emulator; Exchange reads its count to learn whether the server missed
        // a cycle during a try.
        m_xruns = std::make_unique<tvtest::JackXrunWatch>();
        ASSERT_TRUE(m_xruns->Open(name + "-xruns"));
        m_emulator = std::make_unique<InstrumentEmulator>(name);
        ASSERT_TRUE(m_emulator->Open());
    }

    // Undoes SetUp in reverse: the layer's handles, the emulator, the watch, and the lock last. It
    // also runs when SetUp stopped half-way, hence the null checks on the handles; resetting an
    // empty pointer does nothing.
    void TearDown() override
    {
        if (m_in != nullptr)
            midiInClose(m_in);
        if (m_out != nullptr)
            midiOutClose(m_out);
        m_emulator.reset();
        m_xruns.reset();
        m_serverLock.reset();
    }

    // Opens the layer's output to the emulator and its input from it.
    void OpenBothWays()
    {
        // An index is a position in the list as it is now, so the device is looked up immediately
        // before it is opened.
        const int out = IndexOf(DeviceNames(false), m_emulator->InputPortName());
        ASSERT_GE(out, 0);
        ASSERT_EQ(midiOutOpen(&m_out, UINT(out), 0, 0, 0), MMSYSERR_NOERROR);
        const int in = IndexOf(DeviceNames(true), m_emulator->OutputPortName());
        ASSERT_GE(in, 0);
        // The callback gets this address with each message, so the recorder must exist for as long
        // as the input is open; TearDown closes the input before the members go.
        ASSERT_EQ(midiInOpen(&m_in, UINT(in), InputRecorder::Callback,
                             reinterpret_cast<DWORD_PTR>(&m_recorder), 0),
                  MMSYSERR_NOERROR);
    }

    // Runs an exchange of messages until its outcome is right, or wrong with no missed server
    // cycle meanwhile. When the server misses a cycle (an xrun) it may drop or repeat events
    // between clients, so a wrong outcome then says nothing about the layer; a fault of the
    // layer is wrong on a clean try too. The outcome returned is the one to check.
    template <typename Try, typename Right>
    auto Exchange(Try attempt, Right right) -> decltype(attempt())
    {
        constexpr int kTries = 6;
        for (int n = 1;; ++n) {
            // Read before the try, so that a difference afterwards means a cycle was missed while
            // it ran.
            const int xruns = m_xruns->Count();
            auto outcome = attempt();
            // Three ways out: the outcome is right, it is wrong although no cycle was missed, or
            // this was the sixth try. The last two return a wrong outcome, so the caller still has
            // to check what it gets.
            if (right(outcome) || m_xruns->Count() == xruns || n == kTries)
                return outcome;
            std::fprintf(stderr, "JACK missed a cycle during try %d; trying again\n", n);
            // Let what is still on its way land before starting afresh.
            usleep(300 * 1000);
            // Both ends are emptied between tries but not before the first one. A test that calls
            // this more than once must clear them itself.
            m_emulator->ClearReceived();
            m_recorder.Clear();
        }
    }

    // Sends the header and waits for its done bit; the milliseconds it took, or -1.
    long SendSysEx(tagMIDIHDR& header, int timeoutMs)
    {
        const Clock::time_point start = Clock::now();
        // A refused send returns at once; there would be no done bit to wait for.
        if (midiOutLongMsg(m_out, &header, sizeof header) != MMSYSERR_NOERROR)
            return -1;
        // The layer sets the bit from outside this loop. Looking every millisecond makes the time
        // returned slightly long, not short.
        while (!(header.dwFlags & MHDR_DONE)) {
            if (MidiDevicesMsSince(start) > timeoutMs)
                return -1;
            usleep(1000);
        }
        return MidiDevicesMsSince(start);
    }

    // Declared first and so destroyed last, in line with the order in TearDown.
    std::unique_ptr<tvtest::JackServerLock> m_serverLock;
    std::unique_ptr<tvtest::JackXrunWatch> m_xruns;
    std::unique_ptr<InstrumentEmulator> m_emulator;
    InputRecorder m_recorder;
    // Null stands for not open. A test that closes the handle itself must set it back, or TearDown
    // closes it a second time.
    HMIDIOUT m_out = nullptr;
    HMIDIIN m_in = nullptr;
};

// Ends the MIDI system once all tests of the process have run, as the library's shut-down
// does, so that the JACK server is not left with the clients of a finished process.
class MidiSystemEnvironment : public ::testing::Environment {
public:
    void TearDown() override { destroyCoreMIDI(); }
};
// Registered while the program's globals are set up, before any test runs. GoogleTest owns the
// object and deletes it.
[[maybe_unused]] ::testing::Environment* const g_midiSystem =
    ::testing::AddGlobalTestEnvironment(new MidiSystemEnvironment);

// The header points at the caller's bytes without copying them, so they must stay in place until
// the send is done or withdrawn. The flags are not touched: callers pass a zeroed header.
void FillHeader(tagMIDIHDR& header, Bytes& bytes)
{
    header.lpData = bytes.data();
    header.dwBufferLength = DWORD(bytes.size());
    header.dwBytesRecorded = DWORD(bytes.size());
}

// What both ends saw of an exchange.
struct Seen {
    std::vector<Bytes> atEmulator;
    std::vector<Delivery> atLayer;
};

std::vector<Message> MessagesOf(const std::vector<Delivery>& deliveries)
{
    std::vector<Message> messages;
    for (const Delivery& d : deliveries)
        messages.push_back(d.message);
    return messages;
}

}  // namespace

TEST_F(MidiDevices, ListTheEmulatorsPortsInAStableOrder)
{
    const std::vector<std::string> outputs = DeviceNames(false);
    const std::vector<std::string> inputs = DeviceNames(true);
    EXPECT_GE(IndexOf(outputs, m_emulator->InputPortName()), 0);
    EXPECT_GE(IndexOf(inputs, m_emulator->OutputPortName()), 0);

    const std::regex alsaNumbers(" [0-9]+:[0-9]+$");
    for (const auto* list : {&outputs, &inputs}) {
        // Sorted by byte value, which gives a device the same relative place however the server
        // happens to report its ports.
        EXPECT_TRUE(std::is_sorted(list->begin(), list->end()));
        for (const std::string& name : *list)
            EXPECT_FALSE(std::regex_search(name, alsaNumbers)) << name;
    }
    // A second listing must agree with the first, since the tests look up an index in one call and
    // use it in another.
    EXPECT_EQ(DeviceNames(false), outputs);
    EXPECT_EQ(DeviceNames(true), inputs);
}

TEST_F(MidiDevices, LeaveTheLayersOwnConnectionsUnlisted)
{
    // Taken before anything is opened, as the state to compare with once the layer has ports of
    // its own.
    const std::vector<std::string> outputs = DeviceNames(false);
    const std::vector<std::string> inputs = DeviceNames(true);
    // Each open device adds a port of the layer's own to the JACK graph.
    OpenBothWays();
    EXPECT_EQ(DeviceNames(false), outputs);
    EXPECT_EQ(DeviceNames(true), inputs);
    for (bool input : {false, true}) {
        // Searching backwards from position 0 can match at the start alone, so 0 means that the
        // name begins with the layer's client name.
        for (const std::string& name : DeviceNames(input))
            EXPECT_NE(name.rfind(kHsMidiClientName, 0), 0u) << name;
    }
}

TEST_F(MidiDevices, CountPhysicalPortsAsDevicesAndNotAnotherProgramsPorts)
{
    // The emulator stands for an instrument on a MIDI interface; this one for a program.
    InstrumentEmulator program(UniqueClientName(), false);
    ASSERT_TRUE(program.Open());
    struct Case {
        const char* name;
        std::string port;
        bool input;
        // The fDevice value expected. All four ports are listed and can be looked up; only this
        // flag tells an instrument from a program.
        bool device;
    };
    const Case cases[] = {
        {"an instrument's source", m_emulator->OutputPortName(), true, true},
        {"an instrument's destination", m_emulator->InputPortName(), false, true},
        {"a program's source", program.OutputPortName(), true, false},
        {"a program's destination", program.InputPortName(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = IndexOf(DeviceNames(c.input), c.port);
        ASSERT_GE(index, 0) << "listed all the same";
        if (c.input) {
            tagMIDIINCAPS caps{};
            ASSERT_EQ(midiInGetDevCaps(UINT(index), &caps, sizeof caps), MMSYSERR_NOERROR);
            EXPECT_EQ(caps.fDevice, c.device);
        } else {
            tagMIDIOUTCAPS caps{};
            // Starts as the opposite of what is expected, so the check passes only if the call
            // really writes the field.
            caps.fDevice = !c.device;
            ASSERT_EQ(midiOutGetDevCaps(UINT(index), &caps, sizeof caps), MMSYSERR_NOERROR);
            EXPECT_EQ(caps.fDevice, c.device);
        }
    }
}

TEST_F(MidiDevices, RefuseWhatIsNotThere)
{
    // The index used is five past the count, so it stays out of range even if a few ports appear
    // in the meantime.
    const UINT outputs = midiOutGetNumDevs();
    tagMIDIOUTCAPS outCaps{};
    EXPECT_EQ(midiOutGetDevCaps(outputs + 5, &outCaps, sizeof outCaps), MMSYSERR_ERROR);
    // The name is filled in although the call fails, so a caller that shows it has a text.
    EXPECT_STREQ(outCaps.szPname, "<no ascii name>");
    EXPECT_FALSE(outCaps.fDevice);
    // Starts as something other than null, so that the null afterwards shows that the failed open
    // cleared it.
    HMIDIOUT out = reinterpret_cast<HMIDIOUT>(1);
    EXPECT_EQ(midiOutOpen(&out, outputs + 5, 0, 0, 0), MMSYSERR_ERROR);
    EXPECT_EQ(out, nullptr);

    const UINT inputs = midiInGetNumDevs();
    tagMIDIINCAPS inCaps{};
    EXPECT_EQ(midiInGetDevCaps(inputs + 5, &inCaps, sizeof inCaps), MMSYSERR_ERROR);
    EXPECT_STREQ(inCaps.szPname, "<no ascii name>");
    HMIDIIN in = reinterpret_cast<HMIDIIN>(1);
    EXPECT_EQ(midiInOpen(&in, inputs + 5, InputRecorder::Callback, 0, 0), MMSYSERR_ERROR);
    EXPECT_EQ(in, nullptr);

    // Handles that were never opened.
    auto* strayOut = reinterpret_cast<HMIDIOUT>(&outCaps);
    EXPECT_EQ(midiOutShortMsg(strayOut, 0x403C90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutClose(strayOut), MMSYSERR_INVALHANDLE);
    Bytes bytes = TestSysEx(8);
    tagMIDIHDR header{};
    FillHeader(header, bytes);
    EXPECT_EQ(midiOutLongMsg(strayOut, &header, sizeof header), MMSYSERR_INVALHANDLE);
    EXPECT_TRUE(header.dwFlags & MHDR_DONE);  // nobody waits for a send that never starts
    // Unlike the output, closing an input that was never opened reports no error.
    EXPECT_EQ(midiInClose(reinterpret_cast<HMIDIIN>(&inCaps)), MMSYSERR_NOERROR);

    // The expected text has 15 characters, so with its terminator it fills the 16 bytes exactly.
    char text[16];
    EXPECT_EQ(midiOutGetErrorText(3, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_STREQ(text, "no MIDI OUT Err");
}

TEST_F(MidiDevices, SendShortMessagesWithTheLengthTheirStatusNeeds)
{
    OpenBothWays();
    // The emulator returns what it receives, so one pass checks the bytes sent out and the
    // messages delivered back.
    m_emulator->EchoAll(true);
    struct Case {
        DWORD message;  // bytes above the message's length are junk that must not go out
        Bytes wire;
        bool delivered;  // the input callback delivers channel, F1 and real-time messages
        // Sent with midiThruShortMsg instead; the bytes on the wire must be the same as for an
        // ordinary send.
        bool thru = false;
    };
    const Case cases[] = {
        {0x403C90, {0x90, 0x3C, 0x40}, true},
        {0x6407B0, {0xB0, 0x07, 0x64}, true},
        {0x4000E0, {0xE0, 0x00, 0x40}, true},
        {0x7F05C0, {0xC0, 0x05}, true},
        {0x7F40D0, {0xD0, 0x40}, true},
        {0x7F23F1, {0xF1, 0x23}, true},
        {0x2010F2, {0xF2, 0x10, 0x20}, false},
        {0x7F05F3, {0xF3, 0x05}, false},
        {0x7F7FF6, {0xF6}, false},
        {0x7F7FF8, {0xF8}, true},
        {0x7F7FFA, {0xFA}, true},
        {0x7F7FFE, {0xFE}, true},
        {0x403C80, {0x80, 0x3C, 0x40}, true, true},
    };
    std::vector<Bytes> wire;
    std::vector<Message> delivered;
    for (const Case& c : cases) {
        wire.push_back(c.wire);
        if (c.delivered) {
            // Rebuilds the message from the wire bytes, low byte first: 90 3C 40 becomes 0x403C90.
            // For 0x7F05C0 the message expected back is 0x05C0, without the junk byte.
            DWORD packed = 0;
            for (size_t k = 0; k < c.wire.size(); ++k)
                packed |= DWORD(c.wire[k]) << (8 * k);
            delivered.push_back(Short(packed));
        }
    }

    const Seen seen = Exchange([&] {
        for (const Case& c : cases) {
            const MMRESULT rc =
                c.thru ? midiThruShortMsg(m_out, c.message) : midiOutShortMsg(m_out, c.message);
            EXPECT_EQ(rc, MMSYSERR_NOERROR);
        }
        // Neither wait's result is looked at: if something is missing, the comparison of the lists
        // shows it. All 13 messages should reach the emulator and 10 come back as deliveries.
        m_emulator->WaitForReceived(wire.size(), 5000);
        m_recorder.WaitFor(delivered.size(), 5000);
        usleep(100 * 1000);  // anything more would arrive now
        return Seen{m_emulator->Received(), m_recorder.Deliveries()};
    }, [&](const Seen& seen) {
        return seen.atEmulator == wire && MessagesOf(seen.atLayer) == delivered;
    });
    EXPECT_EQ(seen.atEmulator, wire);
    EXPECT_EQ(MessagesOf(seen.atLayer), delivered);
    for (const Delivery& d : seen.atLayer) {
        EXPECT_EQ(d.handle, m_in);
        EXPECT_EQ(d.instance, reinterpret_cast<DWORD_PTR>(&m_recorder));
        EXPECT_EQ(d.param2, 0u);
    }

    // A data byte is no status, and F0 and F7 belong to SysEx, which goes out with midiOutLongMsg.
    // Both short calls must refuse them.
    for (DWORD noStatus : {0x3Cu, 0xF0u, 0xF7u}) {
        EXPECT_EQ(midiOutShortMsg(m_out, noStatus), MMSYSERR_INVALPARAM);
        EXPECT_EQ(midiThruShortMsg(m_out, noStatus), MMSYSERR_INVALPARAM);
    }
}

TEST_F(MidiDevices, SendSysExPacedAtTheSetSpeed)
{
    OpenBothWays();
    m_emulator->EchoAll(true);
    struct Case {
        const char* name;
        std::vector<UINT> speeds;  // set in this order before the send
        size_t length;
        // Whole milliseconds: 2048 bytes at 3125 per second give 655, and 625 bytes give 200. The
        // fast case has no lower bound.
        long shortestMs;  // the length at the speed
    };
    // The speed stays set on the output from one case to the next, so the order counts. The
    // default case must come before any speed is set, and the second sets a high speed first to
    // show that 0 really brings the default back.
    const Case cases[] = {
        {"default speed, 3125 bytes per second", {}, 2048, 2048 * 1000 / 3125},
        {"0 stands for 3125 bytes per second", {1000000, 0}, 625, 200},
        // One send of this size into JACK is lost; only chunks get it there.
        {"high speed, 64 KB", {1000000}, 65536, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ends still hold the message of the case before, which Exchange clears only when it
        // tries again.
        m_emulator->ClearReceived();
        m_recorder.Clear();
        for (UINT speed : c.speeds)
            EXPECT_EQ(midiOutSetMaxSysExSpeed(m_out, speed), MMSYSERR_NOERROR);
        Bytes bytes = TestSysEx(c.length);
        // Declared outside the try so that it can be checked afterwards; it holds the time of the
        // last try, the one whose outcome is returned.
        long took = -1;
        const Seen seen = Exchange([&] {
            tagMIDIHDR header{};
            FillHeader(header, bytes);
            EXPECT_EQ(midiOutPrepareHeader(m_out, &header, sizeof header), MMSYSERR_NOERROR);
            took = SendSysEx(header, 10000);
            EXPECT_EQ(header.sendRequest.bytesSent, c.length) << "the progress of the send";
            EXPECT_EQ(midiOutUnprepareHeader(m_out, &header, sizeof header), MMSYSERR_NOERROR);
            m_emulator->WaitForReceived(1, 5000);
            m_recorder.WaitFor(1, 5000);
            usleep(100 * 1000);  // the echo of a whole message is one message: no more comes
            return Seen{m_emulator->Received(), m_recorder.Deliveries()};
        }, [&](const Seen& seen) {
            return seen.atEmulator == std::vector<Bytes>{bytes} &&
                   MessagesOf(seen.atLayer) == std::vector<Message>{SysEx(bytes)};
        });
        ASSERT_GE(took, 0) << "the done bit was never set";
        // A few ms of slack for the clock's granularity.
        EXPECT_GE(took, c.shortestMs - 5);
        EXPECT_EQ(seen.atEmulator, std::vector<Bytes>{bytes});
        ASSERT_EQ(seen.atLayer.size(), 1u);
        const Delivery& d = seen.atLayer[0];
        EXPECT_EQ(d.message, SysEx(bytes));
        EXPECT_EQ(d.headerFlags, 0u);
        EXPECT_EQ(d.bytesRecorded, c.length);
        EXPECT_EQ(d.handle, m_in);
    }
}

TEST_F(MidiDevices, LetGoOfAHeaderOnUnprepare)
{
    // One long send is stopped while running and one short send is withdrawn while it waits behind
    // it. A note afterwards shows that the output still works and that the cut message was closed
    // properly.
    OpenBothWays();
    Bytes running = TestSysEx(3125);  // a second at the default speed
    Bytes queued = TestSysEx(16);
    const std::vector<Bytes> received = Exchange([&] {
        tagMIDIHDR first{}, second{};
        FillHeader(first, running);
        FillHeader(second, queued);
        EXPECT_EQ(midiOutLongMsg(m_out, &first, sizeof first), MMSYSERR_NOERROR);
        EXPECT_EQ(midiOutLongMsg(m_out, &second, sizeof second), MMSYSERR_NOERROR);
        // The first is going out: its first chunk has left.
        const Clock::time_point sending = Clock::now();
        // Waits for the first chunk, because a header withdrawn before its send began would test
        // the queued case twice.
        while (first.sendRequest.bytesSent == 0 && MidiDevicesMsSince(sending) < 10000)
            usleep(1000);
        EXPECT_GT(first.sendRequest.bytesSent, 0u) << "the first send did not start";

        // The waiting header goes first, while the long send still keeps it from starting. The
        // other way round, it could begin as soon as the first was stopped.
        EXPECT_EQ(midiOutUnprepareHeader(m_out, &second, sizeof second), MMSYSERR_NOERROR);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(midiOutUnprepareHeader(m_out, &first, sizeof first), MMSYSERR_NOERROR);
        // Well below the rest of the running send's second and the longest wait for its
        // release, however busy the machine.
        EXPECT_LT(MidiDevicesMsSince(start), 500);
        EXPECT_TRUE(first.dwFlags & MHDR_DONE);
        // The withdrawn header is never sent, so never marked done.
        usleep(300 * 1000);
        // 300 ms is ample for 16 bytes at the default speed, about 5 ms, so a send that was still
        // going to happen would have set the bit by now.
        EXPECT_FALSE(second.dwFlags & MHDR_DONE);

        EXPECT_EQ(midiOutShortMsg(m_out, 0x403C90), MMSYSERR_NOERROR);
        m_emulator->WaitForReceived(2, 5000);
        usleep(100 * 1000);
        return m_emulator->Received();
    }, [&](const std::vector<Bytes>& received) {
        // All that is checked below: a chunk lost to a missed server cycle is a wrong outcome
        // to try again, not one to return.
        return received.size() == 2 && received[0].size() >= 2 &&
               received[0].size() < running.size() && received[0].back() == 0xF7 &&
               std::equal(received[0].begin(), received[0].end() - 1, running.begin()) &&
               received[1] == Bytes{0x90, 0x3C, 0x40};
    });
    // What went out of the first was ended with F7, so the next message stands on its own.
    ASSERT_EQ(received.size(), 2u);
    const Bytes& cut = received[0];
    ASSERT_GE(cut.size(), 2u);
    EXPECT_LT(cut.size(), running.size());
    // Leaves out the last byte, the F7 added on stopping; everything before it must match the
    // start of the message.
    EXPECT_TRUE(std::equal(cut.begin(), cut.end() - 1, running.begin()));
    EXPECT_EQ(cut.back(), 0xF7);
    EXPECT_EQ(received[1], (Bytes{0x90, 0x3C, 0x40}));
}

TEST_F(MidiDevices, CloseWithoutWaitingForQueuedSysEx)
{
    OpenBothWays();
    Bytes running = TestSysEx(3125);
    Bytes queued = TestSysEx(3125);
    tagMIDIHDR first{}, second{};
    FillHeader(first, running);
    FillHeader(second, queued);
    ASSERT_EQ(midiOutLongMsg(m_out, &first, sizeof first), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(m_out, &second, sizeof second), MMSYSERR_NOERROR);
    // Gives the first send time to start, so that the close meets one running send and one
    // waiting.
    usleep(50 * 1000);

    const Clock::time_point start = Clock::now();
    EXPECT_EQ(midiOutClose(m_out), MMSYSERR_NOERROR);
    // The two messages need about two seconds at the default speed, so a close that sent them out
    // first would miss this limit.
    EXPECT_LT(MidiDevicesMsSince(start), 500);
    // Both marked done, so that no caller waits for them.
    EXPECT_TRUE(first.dwFlags & MHDR_DONE);
    EXPECT_TRUE(second.dwFlags & MHDR_DONE);
    EXPECT_EQ(midiOutShortMsg(m_out, 0x403C90), MMSYSERR_INVALHANDLE);
    // Already closed above; TearDown must not close it again.
    m_out = nullptr;
}

TEST_F(MidiDevices, DeliverEachMessageOnceWhateverItsEvents)
{
    OpenBothWays();
    // The message that an F0 cut short before its F7 is not delivered.
    const std::vector<Message> expected = {
        SysEx({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0xF7}),
        SysEx({0xF0, 0x33, 0xF7}),
        Short(0xF8), Short(0xF8), Short(0xF8), Short(0xF8),
        Short(0x403C90),
    };
    const std::vector<Delivery> delivered = Exchange([&] {
        // Three events make up one SysEx, and the next event holds two, the first of them cut
        // short. With the four clocks and the note that makes seven messages; the lone F7 adds
        // none.
        m_emulator->Send({0xF0, 0x41, 0x10});
        m_emulator->Send({0x42, 0x12, 0x40});
        m_emulator->Send({0x00, 0x7F, 0xF7});
        m_emulator->Send({0xF0, 0x11, 0x22, 0xF0, 0x33, 0xF7});
        m_emulator->Send({0xF8, 0xF8, 0xF8, 0xF8});
        m_emulator->Send({0xF7});
        m_emulator->Send({0x90, 0x3C, 0x40});
        m_recorder.WaitFor(expected.size(), 5000);
        usleep(100 * 1000);
        return m_recorder.Deliveries();
    }, [&](const std::vector<Delivery>& delivered) { return MessagesOf(delivered) == expected; });
    EXPECT_EQ(MessagesOf(delivered), expected);
}

TEST_F(MidiDevices, LogEachKindOfInputFaultOnceAndItsCountWhenTheInputCloses)
{
    // A sender that gets everything wrong, many times over: an F7 without its F0, two data
    // bytes of no message, a SysEx cut short by a note.
    Bytes garbage;
    // Each round of 8 bytes has one stray F7, two stray data bytes, one cut SysEx and one whole
    // note. The F7 that opens the next round also ends the note's running status, or 41 42 would
    // be read as another note. After 500 rounds that makes 500, 1000 and 500 faults and 500 notes.
    for (int i = 0; i < 500; ++i)
        garbage.insert(garbage.end(), {0xF7, 0x41, 0x42, 0xF0, 0x01, 0x90, 0x3C, 0x40});
    const std::string port = "MIDI IN \"" + m_emulator->OutputPortName() + "\": dropped ";
    // Per kind a line when it is first met, and one with its count when the input closes.
    const std::vector<std::string> expected = {
        port + HsMidiInFaultText(kHsMidiStrayByte),
        port + HsMidiInFaultText(kHsMidiStrayEnd),
        port + HsMidiInFaultText(kHsMidiSysExCut),
        port + "1000 times in all: " + HsMidiInFaultText(kHsMidiStrayByte),
        port + "500 times in all: " + HsMidiInFaultText(kHsMidiStrayEnd),
        port + "500 times in all: " + HsMidiInFaultText(kHsMidiSysExCut),
    };
    // Wants the lines in this order and no others, but each needs only to contain its text, so
    // something may stand before it.
    const auto matches = [&](const std::vector<std::string>& lines) {
        if (lines.size() != expected.size())
            return false;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(expected[i]) == std::string::npos)
                return false;
        return true;
    };
    const int in = IndexOf(DeviceNames(true), m_emulator->OutputPortName());
    ASSERT_GE(in, 0);
    std::string errors;
    const std::vector<std::string> lines = Exchange([&] {
        // Started and ended within the try, so the notice Exchange prints between tries is not
        // counted among the layer's lines.
        testing::internal::CaptureStderr();
        // A handle of its own rather than m_in, since closing the input is part of what is tested.
        HMIDIIN handle = nullptr;
        EXPECT_EQ(midiInOpen(&handle, UINT(in), InputRecorder::Callback,
                             reinterpret_cast<DWORD_PTR>(&m_recorder), 0),
                  MMSYSERR_NOERROR);
        m_emulator->Send(garbage);
        m_recorder.WaitFor(500, 10000);  // the notes
        usleep(100 * 1000);
        // The lines with the totals are written on closing, so this must come before the captured
        // text is read.
        midiInClose(handle);
        errors = testing::internal::GetCapturedStderr();
        std::vector<std::string> split;
        for (size_t at = 0; at < errors.size();) {
            // Without a further line end, find returns its largest value and the minimum turns
            // that into the end of the text. The loop then stops, and a final line end leaves no
            // empty last line.
            const size_t end = std::min(errors.find('\n', at), errors.size());
            split.push_back(errors.substr(at, end - at));
            at = end + 1;
        }
        return split;
    }, matches);
    EXPECT_TRUE(matches(lines)) << errors;
}

namespace {

// The reply expected from an emulator given a default Identity, byte for byte; changing those
// defaults means changing this too.
const Bytes kInquiryAnswer = {0xF0, 0x7E, 0x10, 0x06, 0x02,  // device 10, identity reply
                              0x7D,                          // non-commercial id
                              0x23, 0x01,                    // family 0123, low byte first
                              0x01, 0x00,                    // member 0001
                              0x01, 0x00, 0x00, 0x00,        // version
                              0xF7};

class MidiEmulator : public MidiDevices {
protected:
    void SetUp() override
    {
        MidiDevices::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function. Without this check the code
        // would go on with an emulator that may not exist.
        if (HasFatalFailure())
            return;
        m_emulator->AnswerDeviceInquiry(InstrumentEmulator::Identity{});
        OpenBothWays();
    }

    // Sends the device inquiry for the id and waits up to timeoutMs for an answer; what the
    // layer received and when.
    std::vector<Message> Inquire(BYTE deviceId, int timeoutMs, long* tookMs = nullptr)
    {
        // Otherwise a message from an earlier inquiry would end the wait at once and be taken for
        // this one's answer.
        m_recorder.Clear();
        Bytes request = {0xF0, 0x7E, deviceId, 0x06, 0x01, 0xF7};
        tagMIDIHDR header{};
        FillHeader(header, request);
        // Started before the send, so the time reported covers the request going out as well as
        // the wait for the answer.
        const Clock::time_point start = Clock::now();
        EXPECT_GE(SendSysEx(header, 5000), 0);
        m_recorder.WaitFor(1, timeoutMs);
        if (tookMs != nullptr)
            *tookMs = MidiDevicesMsSince(start);
        // A second answer would turn up now. The pause comes after the time was taken and does not
        // count in it.
        usleep(50 * 1000);
        return MessagesOf(m_recorder.Deliveries());
    }
};

}  // namespace

TEST_F(MidiEmulator, AnswersTheDeviceInquiryForItsIdOrAll)
{
    struct Case {
        BYTE deviceId;
        bool answered;
    };
    // 7F addresses all devices, 10 is the emulator's own id and 11 belongs to another device, so
    // that one must stay silent.
    const Case cases[] = {{0x7F, true}, {0x10, true}, {0x11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.deviceId));
        const std::vector<Message> expected =
            c.answered ? std::vector<Message>{SysEx(kInquiryAnswer)} : std::vector<Message>{};
        const std::vector<Message> answers =
            Exchange([&] { return Inquire(c.deviceId, c.answered ? 5000 : 300); },
                     [&](const std::vector<Message>& got) { return got == expected; });
        EXPECT_EQ(answers, expected);
    }
}

TEST_F(MidiEmulator, DropsOrDelaysOneReplyWhenTold)
{
    struct Outcome {
        std::vector<Message> dropped, afterDrop, delayed, afterDelay;
        long delayedMs = 0, afterDelayMs = 0;
    };
    const std::vector<Message> answer = {SysEx(kInquiryAnswer)};
    const Outcome o = Exchange([&] {
        Outcome outcome;
        // The 0 means the very next reply, counted from this call. The inquiry after it must be
        // answered as usual.
        m_emulator->DropReply(0);
        outcome.dropped = Inquire(0x7F, 300);
        outcome.afterDrop = Inquire(0x7F, 5000);
        m_emulator->DelayReply(0, 800);
        outcome.delayed = Inquire(0x7F, 5000, &outcome.delayedMs);
        outcome.afterDelay = Inquire(0x7F, 5000, &outcome.afterDelayMs);
        return outcome;
    }, [&](const Outcome& got) {
        // The times are left out: a reply with the right content at the wrong time is reported
        // below and not tried again.
        return got.dropped.empty() && got.afterDrop == answer && got.delayed == answer &&
               got.afterDelay == answer;
    });
    EXPECT_TRUE(o.dropped.empty());
    EXPECT_EQ(o.afterDrop, answer);
    EXPECT_EQ(o.delayed, answer);
    EXPECT_GE(o.delayedMs, 800);
    // The fault was for one reply only.
    EXPECT_EQ(o.afterDelay, answer);
    // Well below the 800 ms of the delay, so a delay that also held for the next reply would show.
    EXPECT_LT(o.afterDelayMs, 500);
}

TEST_F(MidiEmulator, DropsAMessageWhoseF7NeverCameWhenTheNextOneStarts)
{
    // As when the server lost the event with the F7: the next message must still be heard on
    // its own, and answered without later traffic.
    const Bytes cut = {0xF0, 0x7E, 0x7F, 0x06};
    const Bytes inquiry = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    struct Outcome {
        std::vector<Bytes> received;
        std::vector<Message> answers;
    };
    const std::vector<Message> answer = {SysEx(kInquiryAnswer)};
    const Outcome o = Exchange([&] {
        m_emulator->ClearReceived();
        // A header needs bytes it may write to, and the constant must stay the same for the next
        // try.
        Bytes copy = cut;
        tagMIDIHDR header{};
        FillHeader(header, copy);
        EXPECT_GE(SendSysEx(header, 5000), 0);
        Outcome outcome;
        outcome.answers = Inquire(0x7F, 3000);
        // Inquire clears the recorder but not the emulator's list, so a cut message that was
        // wrongly kept would still show here.
        outcome.received = m_emulator->Received();
        return outcome;
    }, [&](const Outcome& got) {
        // The emulator must have recorded exactly one message: the cut one neither stands by
        // itself nor is joined to the front of the inquiry.
        return got.received == std::vector<Bytes>{inquiry} && got.answers == answer;
    });
    EXPECT_EQ(o.received, std::vector<Bytes>{inquiry});
    EXPECT_EQ(o.answers, answer);
}
