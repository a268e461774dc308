// The transport's ports against the instrument emulator over the test command's JACK server:
// the raw send with its pacing, delays, stops, acknowledgement waits and queue mode, and the raw
// receive with its patterns, time-outs and cancel message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/VTBasics.h"
#include "midi/InAMidi.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/MidiInPort.h"
#include "midi/MidiTiming.h"
#include "midi/OtAMidi.h"
#include "tests/midi/jack/helpers/TransportPorts.h"

using tvtest::Bytes;
using tvtest::InstrumentEmulator;

namespace {

using Clock = std::chrono::steady_clock;

long MsBetween(Clock::time_point from, Clock::time_point to)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}
long MsSince(Clock::time_point start) { return MsBetween(start, Clock::now()); }

// Whether done() became true within ms.
template <typename Done>
bool WaitUntil(Done done, int ms)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        usleep(2 * 1000);
    }
    return true;
}

// F0, the id for non-commercial use, a tag, a counting pattern of data bytes, F7.
Bytes TestSysEx(size_t length, BYTE tag = 0x01)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = BYTE((i * 7 + tag) & 0x7F);
    bytes[0] = 0xF0;
    bytes[1] = 0x7D;
    bytes[2] = tag;
    bytes[length - 1] = 0xF7;
    return bytes;
}

int Send(int port, Bytes bytes, WORD chunk = 0)
{
    return SENDDATAX(port, bytes.data(), int(bytes.size()), chunk);
}

// A services object that notes the delays it is asked for between messages.
class RecordingBasics : public VTBasics {
public:
    std::vector<std::pair<int, unsigned>> delays;
    void CreateDelayEvent(int port, unsigned int milliseconds) override
    {
        delays.emplace_back(port, milliseconds);
    }
};

struct Monitor {
    static std::vector<Bytes> seen;
    static void Record(int, unsigned char* bytes, unsigned length)
    {
        seen.emplace_back(bytes, bytes + length);
    }
};
std::vector<Bytes> Monitor::seen;

// The tests need the JACK server of the test command (JACK_DEFAULT_SERVER); without it they
// are skipped. Each opens the transport's input and output port to the emulator only: port 0.
class Transport : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = m_session.Open("tvports");
        ASSERT_EQ(why, "");
        m_emulator = &m_session.Emulator();

        OtAMidiSetPreferencesParms(0, 0, 0, 0, 0);
        ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
        m_out = GetMidiOutPort(0);
        ASSERT_NE(m_out, nullptr);
    }

    void TearDown() override
    {
        tvtest::CloseTransportPorts();
        OtAMidiSetPreferencesParms(0, 0, 0, 0, 0);
        m_session.Close();
    }

    // Sends without pacing: the device and the sender thread at 1,000,000 bytes per second.
    void PacingOff()
    {
        MidiOutSetMaxSysExSpeed(0, 1000000);
        MidiOutSetUSBPortSpeed(0, 1000000);
    }

    template <typename Try, typename Right>
    auto Exchange(Try attempt, Right right) -> decltype(attempt())
    {
        return tvtest::UntilCleanCycles(m_session.Xruns(), attempt, right, [&] {
            usleep(300 * 1000);
            m_emulator->ClearReceived();
        });
    }

    std::vector<Bytes> ReceivedAfter(size_t count, int timeoutMs)
    {
        m_emulator->WaitForReceived(count, timeoutMs);
        usleep(100 * 1000);  // anything more would arrive now
        return m_emulator->Received();
    }

    tvtest::JackSession m_session;
    InstrumentEmulator* m_emulator = nullptr;
    MidiOutPort* m_out = nullptr;
};

}  // namespace

TEST_F(Transport, SendsShortMessagesAndSysExThroughTheRawEntry)
{
    PacingOff();
    const Bytes big = TestSysEx(10000);
    const std::vector<Bytes> expected = {
        {0x90, 0x3C, 0x40}, {0xC0, 0x05}, {0xF0, 0x41, 0xF7}, big};
    const auto received = Exchange([&] {
        EXPECT_EQ(Send(0, {0x90, 0x3C, 0x40}), 3);
        EXPECT_EQ(Send(0, {0xC0, 0x05}), 2);
        EXPECT_EQ(Send(0, {0xF0, 0x41, 0xF7}), 3);
        // In chunks of 4,000, which the receiver joins again.
        EXPECT_EQ(Send(0, big, 4000), 10000);
        return ReceivedAfter(expected.size(), 5000);
    }, [&](const std::vector<Bytes>& got) { return got == expected; });
    EXPECT_EQ(received, expected);
}

TEST_F(Transport, RefusesPortNumbersBeyondTheOpenPorts)
{
    // One port is open: number 1 used to wrap round to it.
    EXPECT_EQ(OUTNUMPORTS(nullptr), 1);
    EXPECT_EQ(Send(1, {0x90, 0x3C, 0x40}), kMidiNoPort);
    EXPECT_EQ(Send(-1, {0x90, 0x3C, 0x40}), kMidiNoPort);
    VTBasics basics;
    Bytes note = {0x90, 0x3C, 0x40};
    EXPECT_EQ(basics.SendDataPort(note.data(), 3, 1), -1);
    EXPECT_EQ(basics.PortOutGetNum(m_emulator->InputPortName().c_str()), 0);
    EXPECT_EQ(basics.PortInGetNum(m_emulator->OutputPortName().c_str()), 0);
    EXPECT_EQ(basics.PortInGetNum("no such device"), -1);
    EXPECT_EQ(basics.PortOutGetNum("no such device"), -1);
    EXPECT_EQ(ReceivedAfter(1, 300), std::vector<Bytes>{});
}

TEST_F(Transport, PacesSysExAtTheDefaultSpeedAndNotWhenPacingIsOff)
{
    // 3,125 bytes take a second at the wire speed; only a lower bound is asserted.
    const Bytes bytes = TestSysEx(3125);
    long tookMs = 0;
    auto sendOnce = [&] {
        const Clock::time_point start = Clock::now();
        Send(0, bytes);
        const std::vector<Bytes> got = ReceivedAfter(1, 5000);
        const auto times = m_emulator->ReceivedTimes();
        tookMs = times.empty() ? -1 : MsBetween(start, times.front());
        return got;
    };
    // A late JACK cycle stamps what it brings with the time the cycle was due: that try is
    // made again.
    const auto paced = Exchange(sendOnce, [&](const auto& got) {
        return got == std::vector<Bytes>{bytes} && tookMs >= 950;
    });
    EXPECT_EQ(paced, std::vector<Bytes>{bytes});
    EXPECT_GE(tookMs, 950);

    m_emulator->ClearReceived();
    PacingOff();
    const auto fast = Exchange(sendOnce, [&](const auto& got) {
        return got == std::vector<Bytes>{bytes} && tookMs >= 0;
    });
    EXPECT_EQ(fast, std::vector<Bytes>{bytes});
    EXPECT_GE(tookMs, 0);
}

TEST_F(Transport, SendsSmallMessagesOneAfterAnotherAtTheDefaultSpeedInTheirOrder)
{
    // Sixty-four SysEx messages of eight bytes, a note after every eighth: each waits until the
    // one before it is done, and the SysEx bytes keep to the wire speed of 3,125 a second.
    std::vector<Bytes> messages;
    for (int i = 0; i < 64; ++i) {
        messages.push_back(TestSysEx(8, BYTE(i)));
        if (i % 8 == 7)
            messages.push_back({0x90, BYTE(0x30 + i / 8), 0x40});
    }
    // Each message arrives no sooner than the SysEx bytes before it have had their wire time
    // since the first send. Measured from the send, not from the first arrival: a cycle that
    // brings the first message late only makes the later ones look later still.
    std::vector<long> earliest;
    size_t before = 0;
    for (const Bytes& message : messages) {
        earliest.push_back(long(before * 1000 / kMidiWireSpeed) * 9 / 10);
        if (message[0] == 0xF0)
            before += message.size();
    }
    std::vector<long> arrived;
    const auto inTime = [&] {
        for (size_t i = 0; i < arrived.size(); ++i)
            if (arrived[i] < earliest[i])
                return false;
        return arrived.size() == messages.size();
    };
    const auto received = Exchange([&] {
        const Clock::time_point start = Clock::now();
        for (const Bytes& message : messages)
            Send(0, message);
        auto got = ReceivedAfter(messages.size(), 10000);
        arrived.clear();
        for (const Clock::time_point time : m_emulator->ReceivedTimes())
            arrived.push_back(MsBetween(start, time));
        return got;
    }, [&](const auto& got) { return got == messages && inTime(); });
    ASSERT_EQ(received, messages);
    ASSERT_EQ(arrived.size(), messages.size());
    EXPECT_GE(arrived.back(), earliest.back());
    EXPECT_TRUE(inTime()) << "a message came before the bytes ahead of it had their wire time";
}

TEST_F(Transport, DelaysAfterEachSendWithTheDelayPreference)
{
    OtAMidiSetPreferencesParms(100, 0, 0, 0, 0);
    const std::vector<Bytes> notes = {{0x90, 0x3C, 0x40}, {0x90, 0x3E, 0x40}, {0x90, 0x40, 0x40}};
    // Note k arrives no sooner than k delays after the first send. Measured from the send, not
    // between arrivals: a late JACK cycle only makes an arrival later, never earlier, so no
    // jitter of the server shortens what is measured. A delay after the first send alone stays
    // well below the bound of the last note.
    std::vector<long> arrived;
    const auto delayed = [&] {
        for (size_t k = 0; k < arrived.size(); ++k)
            if (arrived[k] < 95 * long(k))
                return false;
        return arrived.size() == notes.size();
    };
    const auto received = Exchange([&] {
        const Clock::time_point start = Clock::now();
        for (const Bytes& note : notes)
            Send(0, note);
        auto got = ReceivedAfter(notes.size(), 5000);
        arrived.clear();
        for (const Clock::time_point time : m_emulator->ReceivedTimes())
            arrived.push_back(MsBetween(start, time));
        return got;
    }, [&](const auto& got) { return got == notes && delayed(); });
    ASSERT_EQ(received, notes);
    ASSERT_EQ(arrived.size(), notes.size());
    EXPECT_GE(arrived.back(), 95 * long(notes.size() - 1));
    EXPECT_TRUE(delayed()) << "a note came before the delays ahead of it had passed";
}

TEST_F(Transport, StopThrowsAwayWhatIsQueuedAndTheNextSendGoesOut)
{
    const Bytes note = {0x90, 0x3C, 0x40};
    const auto received = Exchange([&] {
        // Twenty seconds at the wire speed.
        for (int i = 0; i < 20; ++i)
            Send(0, TestSysEx(3125, BYTE(i)));
        usleep(100 * 1000);
        const Clock::time_point stop = Clock::now();
        m_out->StopTransmit();
        for (int i = 0; i < 100 && m_out->m_stopping; ++i)
            usleep(10 * 1000);
        EXPECT_FALSE(m_out->m_stopping);
        EXPECT_LT(MsSince(stop), 500);
        Send(0, note);
        return ReceivedAfter(2, 3000);
    }, [&](const std::vector<Bytes>& got) { return got.size() == 2 && got.back() == note; });
    // What had gone out of the first was ended with F7; none of the others went out.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_LT(received[0].size(), 3125u);
    EXPECT_EQ(received[0].back(), 0xF7);
    EXPECT_EQ(received[1], note);
}

TEST_F(Transport, ClosingAPortInTheMiddleOfALongSendTakesLittleTime)
{
    for (int i = 0; i < 3; ++i)
        Send(0, TestSysEx(3125, BYTE(i)));
    usleep(100 * 1000);
    const Clock::time_point start = Clock::now();
    MidiPortOutClosePorts();
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(OUTNUMPORTS(nullptr), 0);
    EXPECT_EQ(Send(0, {0x90, 0x3C, 0x40}), kMidiNoPort);
}

TEST_F(Transport, WaitsForASlowDeviceAsLongAsItTakesBytes)
{
    // The device is slowed behind the port's back: 30 bytes take it three seconds, more than
    // their wire time at the port's speed and a margin of two seconds.
    ASSERT_EQ(midiOutSetMaxSysExSpeed(m_out->m_handle, 10), MMSYSERR_NOERROR);
    const Bytes dump = TestSysEx(30);
    const Bytes note = {0x90, 0x3C, 0x40};
    testing::internal::CaptureStderr();
    const auto received = Exchange([&] {
        Send(0, dump);
        Send(0, note);
        return ReceivedAfter(2, 10000);
    }, [&](const std::vector<Bytes>& got) { return got == std::vector<Bytes>{dump, note}; });
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(received, (std::vector<Bytes>{dump, note}));
    EXPECT_EQ(errors.find("withdrawn"), std::string::npos) << errors;
}

TEST_F(Transport, ALongSendArrivesWholeHoweverLongItTakes)
{
    // The port's own pacing is as good as off (4 MB in 0.4 s at 10,000,000 bytes a second);
    // the device's chunks (1 KB every 2 ms at most) take about 8 s, more than twice the time a
    // send may go without progress: the send is waited for while its bytes flow, whatever the
    // port's own estimate. No time limit cuts the send.
    PacingOff();
    MidiOutSetUSBPortSpeed(0, 10 * 1000 * 1000);
    const Bytes dump = TestSysEx(4 * 1000 * 1000);
    const auto endsSysEx = [](const Bytes& message) { return message.back() == 0xF7; };
    // JACK drops or repeats events between clients around a cycle it missed, which a loaded
    // machine makes many times a second, and the emulator then joins the pieces into several
    // messages: the bytes are compared when a try ran without one. Two tries at most.
    std::string errors;
    std::vector<Bytes> received;
    bool clean = false;
    for (int attempt = 0; attempt < 2 && !clean; ++attempt) {
        if (attempt > 0) {
            usleep(300 * 1000);  // what the try before left on its way lands
            m_emulator->ClearReceived();
        }
        const int missed = m_session.Xruns().Count();
        testing::internal::CaptureStderr();
        const Clock::time_point start = Clock::now();
        Send(0, dump);
        WaitUntil([&] { return std::ranges::any_of(m_emulator->Received(), endsSysEx); }, 60000);
        const long tookMs = MsSince(start);
        usleep(100 * 1000);  // anything more would arrive now
        received = m_emulator->Received();
        errors += testing::internal::GetCapturedStderr();
        clean = m_session.Xruns().Count() == missed;
        // The send outlasted the stall limit by far: a limit from its start would have cut it.
        EXPECT_GT(tookMs, long(2 * kMidiSendStallMs));
    }
    EXPECT_EQ(errors.find("withdrawn"), std::string::npos) << errors;
    // (Not compared by gtest's printer: the bytes would fill the log.)
    EXPECT_TRUE(std::ranges::any_of(received, endsSysEx)) << "the send's end did not come";
    if (clean) {
        ASSERT_EQ(received.size(), 1u);
        EXPECT_TRUE(received[0] == dump) << "a message of " << received[0].size() << " bytes";
    }
}

TEST_F(Transport, KeepsMessagesInQueueModeUntilTheyAreOutput)
{
    PacingOff();
    const std::vector<Bytes> messages = {{0x90, 0x3C, 0x40}, TestSysEx(64), {0x80, 0x3C, 0x00}};
    const auto received = Exchange([&] {
        m_out->SetWriteToQueue(true);
        EXPECT_TRUE(m_out->GetWriteToQueue());
        for (const Bytes& message : messages)
            Send(0, message);
        EXPECT_EQ(ReceivedAfter(1, 300), std::vector<Bytes>{});
        m_out->OutputQueue();
        EXPECT_FALSE(m_out->GetWriteToQueue());
        return ReceivedAfter(messages.size(), 3000);
    }, [&](const auto& got) { return got == messages; });
    EXPECT_EQ(received, messages);
}

TEST_F(Transport, EachSysExWaitsForItsAcknowledgementOrTheTimeOut)
{
    PacingOff();
    const Bytes ack = {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7};
    // The instrument takes 300 ms to acknowledge each message.
    m_emulator->AddHook({0xF0, 0x7D}, [ack](const Bytes&) {
        return std::vector<InstrumentEmulator::Reply>{{ack, 300}};
    });
    const BYTE pattern[] = {0xF0, 0x41, 0x10, 0xFF, 0x12, 0xF7};
    struct Gaps {
        std::vector<Bytes> got;
        long acknowledged = 0, timedOut = 0, unarmed = 0;
    };
    const Gaps gaps = Exchange([&] {
        Gaps g;
        // Armed for each try: the one before ended unarmed.
        MidiOutWaitForAck(0, 0, pattern, 2000);
        for (BYTE tag = 1; tag <= 2; ++tag)
            Send(0, TestSysEx(16, tag));
        m_emulator->WaitForReceived(2, 5000);
        usleep(400 * 1000);  // the second acknowledgement has gone out
        // The next reply is lost: the send after it goes on once the time-out has passed.
        MidiOutWaitForAck(0, 0, pattern, 500);
        m_emulator->DropReply(0);
        for (BYTE tag = 3; tag <= 4; ++tag)
            Send(0, TestSysEx(16, tag));
        m_emulator->WaitForReceived(4, 5000);
        MidiOutClrWaitForAck(0);
        for (BYTE tag = 5; tag <= 6; ++tag)
            Send(0, TestSysEx(16, tag));
        g.got = ReceivedAfter(6, 5000);
        const auto times = m_emulator->ReceivedTimes();
        if (times.size() >= 6) {
            g.acknowledged = MsBetween(times[0], times[1]);
            g.timedOut = MsBetween(times[2], times[3]);
            g.unarmed = MsBetween(times[4], times[5]);
        }
        return g;
    }, [&](const Gaps& g) {
        return g.got.size() == 6 && g.acknowledged >= 290 && g.timedOut >= 450 && g.unarmed < 250;
    });
    ASSERT_EQ(gaps.got.size(), 6u);
    EXPECT_GE(gaps.acknowledged, 290);
    EXPECT_GE(gaps.timedOut, 450);
    EXPECT_LT(gaps.unarmed, 250);
}

TEST_F(Transport, EchoesIncomingMessagesInThruMode)
{
    // Mode 1: everything that comes in goes out unchanged on the echo port.
    PortOutSetEcho(1, 0, 0, 0, 0, 0, 0, 0);
    const Bytes note = {0x90, 0x3C, 0x40};
    const auto received = Exchange([&] {
        m_emulator->Send(note);
        return ReceivedAfter(1, 3000);
    }, [&](const auto& got) { return got == std::vector<Bytes>{note}; });
    PortOutSetEcho(0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(received, std::vector<Bytes>{note});
}

TEST_F(Transport, SendDataPortSendsEachMessageWithADelayAndShowsItToTheMonitors)
{
    PacingOff();
    RecordingBasics basics;
    Monitor::seen.clear();
    VTBasics::AddMidiOutMonitor(&Monitor::Record);
    Bytes block = {0xF0, 0x41, 0x01, 0xF7, 0xF0, 0x41, 0x02, 0xF7, 0x7F, 0x00};
    const std::vector<Bytes> expected = {{0xF0, 0x41, 0x01, 0xF7}, {0xF0, 0x41, 0x02, 0xF7}};
    const auto received = Exchange([&] {
        basics.delays.clear();
        Monitor::seen.clear();
        EXPECT_EQ(basics.SendDataPort(block.data(), unsigned(block.size()), 0), 0);
        return ReceivedAfter(2, 3000);
    }, [&](const auto& got) { return got == expected; });
    VTBasics::RemoveMidiOutMonitor(&Monitor::Record);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(Monitor::seen, expected);
    // The transmit delay, 10 ms when the object is made, between the two.
    EXPECT_EQ(basics.delays, (std::vector<std::pair<int, unsigned>>{{0, 10}}));
}

namespace {

const Bytes kInquiry = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
const Bytes kInquiryAnswer = {0xF0, 0x7E, 0x10, 0x06, 0x02, 0x7D, 0x23, 0x01,
                              0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7};

}  // namespace

TEST_F(Transport, ReceivesTheReplyToADeferredRequestThroughTheArmedPort)
{
    m_emulator->AnswerDeviceInquiry(InstrumentEmulator::Identity{});
    struct Case {
        const char* name;
        Bytes header, ignore;
        int expected;
    };
    const Case cases[] = {
        {"no patterns", {}, {}, int(kInquiryAnswer.size())},
        {"a header pattern that matches", {0xF0, 0x7E, 0xFF, 0x06, 0x02}, {},
         int(kInquiryAnswer.size())},
        {"a header pattern of another maker", {0xF0, 0x41}, {}, -19},
        {"an ignore pattern for universal messages", {}, {0xF0, 0x7E}, -19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTBasics basics;
        std::copy(c.header.begin(), c.header.end(), basics.Patterns().m_headerPattern);
        basics.Patterns().m_headerLength = int(c.header.size());
        std::copy(c.ignore.begin(), c.ignore.end(), basics.Patterns().m_ignorePatterns[0]);
        basics.Patterns().m_ignoreLengths[0] = int(c.ignore.size());
        basics.Patterns().m_ignoreCount = c.ignore.empty() ? 0 : 1;
        Bytes buffer(100);
        const int got = Exchange([&] {
            basics.SetDeferredRequest(kInquiry.data(), unsigned(kInquiry.size()), 0);
            return basics.GetDataVector(buffer.data(), unsigned(buffer.size()), 0);
        }, [&](int n) { return n == c.expected; });
        EXPECT_EQ(got, c.expected);
        if (got > 0) {
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + got), kInquiryAnswer);
        }
        EXPECT_TRUE(basics.m_deferredRequest.empty());
    }
}

TEST_F(Transport, WaitsForAReplyAsLongAsItTakesOnTheWireAndWhileItArrives)
{
    // A dump of 3,000 bytes in messages of 150, one every 100 ms: two seconds, more than the
    // wire time of the 3,000 bytes plus the margin, and far more than the old 40 ms.
    std::vector<InstrumentEmulator::Reply> dump;
    Bytes whole;
    for (int i = 0; i < 20; ++i) {
        const Bytes part = TestSysEx(150, BYTE(i));
        dump.push_back({part, 100});
        whole.insert(whole.end(), part.begin(), part.end());
    }
    m_emulator->AddHook({0xF0, 0x7D, 0x7F}, [dump](const Bytes&) { return dump; });
    VTBasics basics;
    basics.SerialMidiInAll(1);  // collect everything: only a full buffer or the time-out ends it
    Bytes buffer(4000);
    const int got = Exchange([&] {
        const Bytes request = {0xF0, 0x7D, 0x7F, 0xF7};
        basics.SetDeferredRequest(request.data(), unsigned(request.size()), 0);
        return basics.GetDataVector(buffer.data(), unsigned(buffer.size()), 0);
    }, [&](int n) { return n == int(whole.size()); });
    ASSERT_EQ(got, int(whole.size()));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + got), whole);
}

TEST_F(Transport, ReportsANoReplyAfterTheWireTimeAndTheMargin)
{
    m_emulator->AnswerDeviceInquiry(InstrumentEmulator::Identity{});
    m_emulator->DropReply(0);
    VTBasics basics;
    Bytes buffer(1000);
    basics.SetDeferredRequest(kInquiry.data(), unsigned(kInquiry.size()), 0);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(basics.GetDataVector(buffer.data(), unsigned(buffer.size()), 0), -19);
    EXPECT_GE(MsSince(start), long(MidiReceiveTimeoutMs(1000, 0)) - 5);
    // A late reply is not written into the buffer once the receive has given up.
    m_emulator->Send(kInquiryAnswer);
    usleep(200 * 1000);
    EXPECT_EQ(buffer, Bytes(1000, 0));
}

TEST_F(Transport, TheCancelMessageEndsTheWaitAndStopsTheOutputPort)
{
    // The instrument refuses the first of five dumps. The second takes eight seconds at the
    // wire speed, so the stop comes while it goes out however slowly the refusal travels.
    const Bytes cancel = {0xF0, 0x41, 0x10, 0x42, 0x4F, 0xF7};
    m_emulator->AddHook({0xF0, 0x7D, 0x10}, [cancel](const Bytes&) {
        return std::vector<InstrumentEmulator::Reply>{{cancel, 0}};
    });
    const BYTE pattern[] = {0xF0, 0x41, 0xFF, 0x42, 0x4F, 0xF7};
    const size_t first = 3125, second = 8 * 3125;
    const Bytes marker = {0xF0, 0x7D, 0x20, 0xF7};
    struct Outcome {
        int got = 0;
        bool failed = false;
        bool marked = false;
        size_t bytes = 0;  // what arrived before the marker
    };
    // A message sent after the stop arrives after everything that went out before it; one sent
    // while the stop is still on its way is dropped with the rest, so it is sent again.
    auto sendMarker = [&] {
        for (int tries = 0; tries < 40; ++tries) {
            Send(0, marker);
            if (WaitUntil([&] { return std::ranges::count(m_emulator->Received(), marker) > 0; }, 500))
                return true;
        }
        return false;
    };
    auto attempt = [&] {
        Outcome o;
        GetMidiInPort(0)->SetSysXCancel(pattern, int(sizeof pattern), m_out);
        Send(0, TestSysEx(first, 0x10));
        Send(0, TestSysEx(second, 0x11));
        for (int i = 2; i < 5; ++i)
            Send(0, TestSysEx(3125, BYTE(0x10 + i)));
        VTBasics basics;
        // Far beyond the refusal: a wait that timed out answers -19.
        basics.m_receiveTimeout = 10000;
        Bytes buffer(100);
        o.got = basics.GetDataVector(buffer.data(), unsigned(buffer.size()), 0);
        o.failed = basics.m_receiveFailed;
        GetMidiInPort(0)->SetSysXCancel(nullptr, 0, nullptr);
        o.marked = sendMarker();
        for (const Bytes& message : m_emulator->Received())
            if (message != marker)
                o.bytes += message.size();
        return o;
    };
    const Outcome outcome = tvtest::UntilCleanCycles(
        m_session.Xruns(), attempt,
        [&](const Outcome& o) { return o.got == -1 && o.failed && o.marked && o.bytes <= first + second; },
        [&] {
            // A refusal lost to a missed cycle left the dumps going out.
            m_out->StopTransmit();
            sendMarker();
            m_emulator->ClearReceived();
        });
    EXPECT_EQ(outcome.got, -1) << "-19: the wait ran out instead";
    EXPECT_TRUE(outcome.failed);
    ASSERT_TRUE(outcome.marked) << "nothing went out after the stop";
    // The first dump and at most the part of the second that was going out at the stop, in
    // however many pieces the stop left them.
    EXPECT_LE(outcome.bytes, first + second);
}

TEST_F(Transport, AnAwaitedAcknowledgementEndsAReceiveThatCollectsEverything)
{
    const Bytes ack = {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7};
    m_emulator->AddHook({0xF0, 0x7D, 0x7C}, [ack](const Bytes&) {
        return std::vector<InstrumentEmulator::Reply>{{ack, 0}};
    });
    const BYTE pattern[] = {0xF0, 0x41, 0x10, 0xFF, 0x12, 0xF7};
    MidiOutWaitForAck(0, 0, pattern, 2000);
    VTBasics basics;
    basics.SerialMidiInAll(1);
    Bytes buffer(3000);
    const Bytes request = {0xF0, 0x7D, 0x7C, 0xF7};
    // Long before the time-out of 3,000 bytes.
    const long limit = long(MidiReceiveTimeoutMs(3000, 0)) - 200;
    long took = 0;
    const int got = Exchange([&] {
        const Clock::time_point start = Clock::now();
        basics.SetDeferredRequest(request.data(), unsigned(request.size()), 0);
        const int n = basics.GetDataVector(buffer.data(), unsigned(buffer.size()), 0);
        took = MsSince(start);
        return n;
    }, [&](int n) { return n >= 0 && took < limit; });
    EXPECT_LT(took, limit);
    EXPECT_GE(got, 0);
    MidiOutClrWaitForAck(0);
}
