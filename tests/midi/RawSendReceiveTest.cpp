// The services object's raw send and receive without a device: blocks captured to a file or to
// hex text message by message, the output monitors, and receives through the owner window of a
// plug-in host (environment 3), where the time-out and the cut reply are seen whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/VTBasics.h"
#include "hostshim/Files.h"
#include "hostshim/Messages.h"
#include "midi/MidiInReceive.h"
#include "midi/MidiTiming.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

// A steady clock does not jump when the system time is set, so it suits measured waits. The cast
// drops fractions of a millisecond.
long MsSince(Clock::time_point start)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                    .count());
}

// What SendDataPort wrote to a capture file of the format.
std::string Captured(int format, Bytes block, VTBasics& basics)
{
    // The caller passes the services object in so that it can look at the counts afterwards. A new
    // directory per call keeps one case's bytes out of the next.
    const std::string path = tvtest::MakeTempDir("capture") + "/out.bin";
    basics.m_captureFile = CreateFile(path.c_str(), 3, 0, nullptr, 1, 0, nullptr);
    EXPECT_NE(basics.m_captureFile, nullptr);
    basics.m_captureFormat = format;
    EXPECT_EQ(basics.SendDataPort(block.data(), unsigned(block.size()), 0), 0);
    // The handle is closed before the file is read back, and the member is cleared so that a later
    // send does not write to a closed handle.
    CloseHandle(basics.m_captureFile);
    basics.m_captureFile = nullptr;
    return tvtest::ReadFileBytes(path);
}

// Built from a range, not from a C string, so zero bytes are kept and compared.
std::string Str(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Monitors are plain function pointers without a context argument, so the log has to be static. It
// outlives a test, which is why the test clears it first.
struct RawMonitorLog {
    static std::vector<std::pair<int, Bytes>> seen;
    static void Record(int port, unsigned char* bytes, unsigned length)
    {
        // The bytes are copied during the call, so the log does not depend on how long the
        // sender's buffer lives.
        seen.emplace_back(port, Bytes(bytes, bytes + length));
    }
    static void Other(int, unsigned char*, unsigned) {}
};
std::vector<std::pair<int, Bytes>> RawMonitorLog::seen;

}  // namespace

TEST(RawSend, CapturesEachMessageInTheChosenFormat)
{
    Bytes longMessage(200, 0x01);  // F0, 198 data bytes, F7
    longMessage.front() = 0xF0;
    longMessage.back() = 0xF7;
    // The length is written seven bits at a time, with the high bit set on the bytes that have
    // another after them: 0x81 0x47 is 1 x 128 + 71 = 199.
    Bytes longEvent = {0x06, 0xF0, 0x81, 0x47};  // 199 bytes after the F0
    longEvent.insert(longEvent.end(), longMessage.begin() + 1, longMessage.end());
    struct Case {
        const char* name;
        int format;
        Bytes block;
        Bytes expected;
    };
    // In raw format an F7 ends a message, and the next byte decides what follows: with its high
    // bit set it starts another message, otherwise the rest is dropped. In the MIDI file format a
    // SysEx is written as F0, length and the remaining bytes; data without a status byte is
    // written as F7, length and the whole data.
    const Case cases[] = {
        {"raw: two messages", 0, {0xF0, 0x41, 0x01, 0xF7, 0xF0, 0x41, 0x02, 0xF7},
         {0xF0, 0x41, 0x01, 0xF7, 0xF0, 0x41, 0x02, 0xF7}},
        {"raw: a status byte may start the next message", 0, {0xF0, 0x01, 0xF7, 0x90, 0x3C, 0x40},
         {0xF0, 0x01, 0xF7, 0x90, 0x3C, 0x40}},
        {"raw: a data byte after an F7 ends the block", 0, {0xF0, 0x01, 0xF7, 0x7F, 0x00},
         {0xF0, 0x01, 0xF7}},
        {"raw: a block without F7 is one message", 0, {0xF0, 0x01, 0x02},
         {0xF0, 0x01, 0x02}},
        {"raw: a first byte 0 sends nothing", 0, {0x00, 0xF0, 0xF7}, {}},
        {"MIDI file: SysEx", 1, {0xF0, 0x43, 0x10, 0xF7},
         {0x06, 0xF0, 0x03, 0x43, 0x10, 0xF7}},
        {"MIDI file: a channel message goes as it is", 1, {0x90, 0x3C, 0x40},
         {0x06, 0x90, 0x3C, 0x40}},
        {"MIDI file: data bytes go escaped", 1, {0x01, 0x02, 0xF7},
         {0x06, 0xF7, 0x03, 0x01, 0x02, 0xF7}},
        {"MIDI file: a length over 127 takes two bytes", 1, longMessage, longEvent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per case starts the count of sent bytes afresh.
        VTBasics basics;
        EXPECT_EQ(Captured(c.format, c.block, basics), Str(c.expected));
        // The count is the block's size, not what reached the file: the block cut after its F7
        // counts 5 though 3 bytes were captured, and the four-byte SysEx counts 4 though 6 were
        // written. Only a block that starts with 0 counts nothing.
        EXPECT_EQ(basics.m_sentBytes, c.block[0] == 0 ? 0u : c.block.size());
    }
}

// A whole bank of a large instrument is routine: it goes without a line on standard error.
TEST(RawSend, SendsALargeBlockWithoutALineOnStandardError)
{
    Bytes block(100001, 0x01);
    block.front() = 0xF0;
    block.back() = 0xF7;
    VTBasics basics;
    testing::internal::CaptureStderr();
    const std::string captured = Captured(0, block, basics);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(captured, Str(block));
}

TEST(RawSend, CapturesHexTextAndSendsNothingWhileBlocked)
{
    VTBasics basics;
    basics.m_captureFile = reinterpret_cast<HANDLE>(-1);  // never written in format 2
    basics.m_captureFormat = 2;
    // 0x0A checks the leading zero of the hex text. A space follows the last byte too, so texts of
    // successive messages join without further care.
    Bytes block = {0xF0, 0x7E, 0xF7, 0xF0, 0x0A, 0xF7};
    EXPECT_EQ(basics.SendDataPort(block.data(), unsigned(block.size()), 0), 0);
    EXPECT_STREQ(basics.m_captureText, "F0 7E F7 F0 0A F7 ");
    // Cleared because the handle is not a real one and the next send is meant to meet the block,
    // not the capture.
    basics.m_captureFile = nullptr;

    basics.SetBlockMidi(true);
    EXPECT_EQ(basics.SendDataPort(block.data(), unsigned(block.size()), 0), 0);
    // Two sends of 6 bytes leave 6 here, not 12. The blocked send also answers 0, the same as a
    // successful one.
    EXPECT_EQ(basics.m_sentBytes, block.size());
}

TEST(RawSend, RefusesAPortThatIsNotOpenAndShowsTextsToTheMonitors)
{
    VTBasics basics;
    // Entries of an earlier run in the same process would upset the counts below.
    RawMonitorLog::seen.clear();
    VTBasics::AddMidiOutMonitor(&RawMonitorLog::Record);
    VTBasics::AddMidiOutMonitor(&RawMonitorLog::Other);
    // The same function is registered a second time on purpose: duplicates are kept, and one text
    // then reaches it twice.
    VTBasics::AddMidiOutMonitor(&RawMonitorLog::Record);
    Bytes block = {0xF0, 0x41, 0xF7};
    // A user who opened no ports sends all the time: no line on standard error for it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(basics.SendDataPort(block.data(), 3, 7), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The refusal comes before the monitors, so they do not see bytes that were never sent.
    EXPECT_TRUE(RawMonitorLog::seen.empty());
    basics.MonitorMsg("hello");
    // A text reaches the monitors as port 254, and its closing zero is part of the length: 6 bytes
    // for "hello".
    const Bytes text = {'h', 'e', 'l', 'l', 'o', 0};
    ASSERT_EQ(RawMonitorLog::seen.size(), 2u);
    EXPECT_EQ(RawMonitorLog::seen[0], std::make_pair(254, text));
    VTBasics::RemoveMidiOutMonitor(&RawMonitorLog::Record);  // both entries go
    basics.MonitorMsg("again");
    EXPECT_EQ(RawMonitorLog::seen.size(), 2u);
    // The list of monitors is static, so the last entry is taken out before the test ends.
    VTBasics::RemoveMidiOutMonitor(&RawMonitorLog::Other);

    Bytes buffer(16);
    testing::internal::CaptureStderr();
    EXPECT_EQ(basics.GetDataVector(buffer.data(), 16, 3), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

namespace {

// A plug-in host's owner window: collects the reply into the services object as its handler of
// sub-code 128 does, with as much of the reply as the test says and the state it leaves.
class HostOwner : public tvtest::TestWnd {
public:
    Bytes reply;
    int endState = kMidiInIdle;

    HostOwner()
    {
        // The handler captures this object's address and reads the reply and end state when the
        // message comes, so a test can change both between receives. Other messages and sub-codes
        // get 0, meaning not handled.
        onMessage = [this](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
            if (message != WM_USER)
                return 0;
            auto* record = reinterpret_cast<Message*>(lParam);
            if (record->m_code != 128)
                return 0;
            auto* basics = static_cast<VTBasics*>(record->m_args[2]);
            // The room left in the receive buffer bounds the copy, so a reply longer than the
            // buffer is cut and not written past its end.
            const size_t room = size_t(basics->m_receiveEnd - basics->m_receiveCursor);
            const size_t count = std::min(room, reply.size());
            // An empty reply may have a null data pointer, which memcpy must not be given.
            if (count > 0)
                std::memcpy(basics->m_receiveCursor, reply.data(), count);
            // Moving the cursor tells the receive how much came: 6 bytes further on gives a result
            // of 6.
            basics->m_receiveCursor += count;
            // Idle marks the reply as complete. With another state the receive keeps waiting until
            // its time is up or it is cancelled.
            basics->m_receiveState = endState;
            return 1;
        };
    }
};

class HostedReceive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first services object of a process resets the process-wide values.
        VTBasics first;
        // The value is saved and set only after an object has been built. Otherwise the test's own
        // object could be the first and reset the 3.
        m_environment = VTBasics::Environment;
        VTBasics::Environment = 3;
    }
    // The environment is process-wide, so later tests would otherwise run as if hosted.
    void TearDown() override { VTBasics::Environment = m_environment; }

    int m_environment = -1;
};

}  // namespace

TEST_F(HostedReceive, HandsBackWholeRepliesAndNeverACutOne)
{
    const Bytes reply = {0xF0, 0x43, 0x10, 0x01, 0x02, 0xF7};
    const Bytes cut = {0xF0, 0x43, 0x10, 0x01};
    struct Case {
        const char* name;
        Bytes reply;
        int endState;
        int mode;
        int expected;
    };
    // The same four bytes give -2 in mode 0, where a SysEx needs its F7, and 4 in mode 1, where
    // what came counts as the reply. With no bytes the result is -19.
    const Case cases[] = {
        {"a whole reply", reply, kMidiInIdle, 0, 6},
        {"a SysEx reply without its end when the time is up", cut, kMidiInReceiving, 0, -2},
        {"collecting everything, the bytes that came are the reply", cut, kMidiInReceiving, 1,
         4},
        {"nothing came", {}, kMidiInArmed, 0, -19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the services object that holds its address, so it is destroyed after it.
        HostOwner owner;
        owner.reply = c.reply;
        owner.endState = c.endState;
        VTBasics basics(&owner);
        basics.SerialMidiInAll(c.mode);
        Bytes buffer(100);
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(basics.GetDataVector(buffer.data(), unsigned(buffer.size()), 0), c.expected);
        if (c.endState != kMidiInIdle) {
            // The wait is worked out from the 100 bytes asked for, not from the shorter reply. The
            // 5 ms allow for rounding in the clocks.
            EXPECT_GE(MsSince(start), long(MidiReceiveTimeoutMs(100, 0)) - 5);
        }
        // Error results are negative and cannot serve as a length for the range below.
        if (c.expected > 0) {
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + c.expected), c.reply);
        }
    }
}

TEST_F(HostedReceive, PreWaitStatusAnswerAndCancelEndTheWait)
{
    HostOwner owner;
    VTBasics basics(&owner);
    Bytes buffer(16);

    owner.endState = kMidiInArmed;
    // A pre-wait sets the time-out of a single receive. It is back at 0 afterwards, so the next
    // call works out its own.
    basics.m_preWait = 300;
    Clock::time_point start = Clock::now();
    EXPECT_EQ(basics.GetDataVector(buffer.data(), 16, 0), -19);
    EXPECT_GE(MsSince(start), 295);
    EXPECT_LT(MsSince(start), 450);
    EXPECT_EQ(basics.m_preWait, 0u);

    owner.reply = {0xF0, 0x01, 0xF7};
    owner.endState = kMidiInIdle;
    // A status answer of 2 turns the receive into a failure even though the owner has delivered a
    // whole reply. It is reset so that it does not decide the last case.
    basics.m_statusAnswer = 2;
    EXPECT_EQ(basics.GetDataVector(buffer.data(), 16, 0), -1);
    basics.m_statusAnswer = 0;

    // The owner leaves the reply unfinished, so only the cancel flag, set before the call, can end
    // this wait early.
    owner.endState = kMidiInReceiving;
    basics.m_pollingMode = true;
    basics.m_cancelTransfer = true;
    start = Clock::now();
    EXPECT_EQ(basics.GetDataVector(buffer.data(), 16, 0), -1);
    EXPECT_LT(MsSince(start), 300);
}
