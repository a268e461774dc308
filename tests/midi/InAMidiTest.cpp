// Tests of the MIDI input layer: the driver callback is called from std::threads, the
// distribution thread posts to registered test frames, and the test pumps the main queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "hostshim/Wnd.h"
#include "midi/InAMidi.h"
#include "midi/MidiInPort.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

constexpr int kInAMidiWaitMs = 10000;

// What one frame received: each record with its own SysEx bytes (length prefix removed).
struct Received {
    uint32_t kind;
    uint32_t time;
    DWORD message;
    uint32_t port;
    std::vector<unsigned char> bytes;
    const unsigned char* block;  // the record's own block, to tell copies apart
    uint32_t awaited = 0;
};

// A frame that takes each record, as the main frame does, and frees it.
class RecordingFrame : public tvtest::TestWnd {
public:
    RecordingFrame()
    {
        onMessage = [this](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
            if (message != WM_VT_MIDIIN)
                return 0;
            auto* record = reinterpret_cast<MidiInRecord*>(lParam);
            Received got{record->kind, record->time, static_cast<DWORD>(record->message),
                         record->port, {}, record->data, record->awaited};
            if (record->data != nullptr) {
                uint32_t length;
                memcpy(&length, record->data, 4);
                got.bytes.assign(record->data + 4, record->data + 4 + length);
            }
            received.push_back(std::move(got));
            if (freeOnReceipt) {
                delete[] record->data;
                delete record;
            } else {
                kept.emplace_back(record);
            }
            return 1;
        };
    }
    ~RecordingFrame() override
    {
        for (auto& record : kept)
            delete[] record->data;
    }

    std::vector<Received> received;
    bool freeOnReceipt = true;
    std::vector<std::unique_ptr<MidiInRecord>> kept;
};

void SendShort(int port, DWORD message)
{
    WinService(nullptr, MIM_DATA, reinterpret_cast<DWORD_PTR>(InPorts[port]), message, 0);
}

void SendSysEx(int port, std::vector<unsigned char> bytes)
{
    tagMIDIHDR header{};
    header.lpData = bytes.data();
    header.dwBytesRecorded = static_cast<DWORD>(bytes.size());
    header.dwBufferLength = header.dwBytesRecorded;
    WinService(nullptr, MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(InPorts[port]),
               reinterpret_cast<DWORD_PTR>(&header), 0);
}

// F0, a tag byte, filler data bytes to the given total length, F7.
std::vector<unsigned char> SysEx(size_t length, unsigned char tag)
{
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + tag) & 0x7F);
    bytes[0] = 0xF0;
    bytes[1] = tag;
    bytes[length - 1] = 0xF7;
    return bytes;
}

bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kInAMidiWaitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    }
    return true;
}

// Pumps a little longer, for tests that check nothing more arrives.
void PumpFor(int milliseconds)
{
    for (int i = 0; i < milliseconds / 10; ++i)
        PeekMessage(nullptr, nullptr, 0, 0, 0);
}

class MidiInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        InAMidiInitialize();
        ASSERT_TRUE(frame.Create(nullptr, "frame", 0, CRect(0, 100, 300, 300), nullptr, 0));
        InAMidiSetFrame(&frame);
        MidiInStartRecord();
        ASSERT_TRUE(OpenDistributeThread());
    }

    void TearDown() override
    {
        CloseDistributeThread();
        MidiInStopRecord();
        InAMidiClearFrame(&frame);
        // Records still queued would reach a window the next test no longer has.
        PeekMessage(nullptr, nullptr, 0, 0, 0);
    }

    RecordingFrame frame;
};

}  // namespace

TEST_F(MidiInput, ShortAndSysExMessagesArriveInTimeOrderWithTheirPorts)
{
    std::thread driver([] {
        for (int i = 0; i < 40; ++i) {
            SendShort(2, 0x000090 | (i << 8) | (0x40 << 16));  // note on, key i
            if (i % 4 == 0)
                SendSysEx(5, SysEx(10 + i, static_cast<unsigned char>(i)));
        }
    });
    driver.join();
    ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == 50; }));

    int nextKey = 0, nextTag = 0;
    for (size_t i = 0; i < frame.received.size(); ++i) {
        const Received& got = frame.received[i];
        SCOPED_TRACE(i);
        if (i > 0) {
            const Received& before = frame.received[i - 1];
            // Within one millisecond either kind may come first: a short message goes first
            // only when both are waiting, and the reader may take a SysEx before the next
            // short message is written.
            EXPECT_LE(before.time, got.time);
        }
        if (got.kind == kMidiInShort) {
            EXPECT_EQ(got.message, DWORD(0x400090 | (nextKey << 8)));
            EXPECT_EQ(got.port, 2u);
            EXPECT_EQ(got.block, nullptr);
            ++nextKey;
        } else {
            ASSERT_EQ(got.kind, kMidiInSysEx);
            EXPECT_EQ(got.bytes, SysEx(10 + nextTag, static_cast<unsigned char>(nextTag)));
            EXPECT_EQ(got.message, 0u);
            EXPECT_EQ(got.port, 5u);
            nextTag += 4;
        }
    }
    EXPECT_EQ(nextKey, 40);
    EXPECT_EQ(nextTag, 40);
}

TEST_F(MidiInput, SysExThatWrapsAroundTheRingArrivesWhole)
{
    // 6 x 100,000 bytes leave the write position 100,000 short of the end.
    for (int i = 0; i < 6; ++i)
        SendSysEx(1, SysEx(100000, static_cast<unsigned char>(i)));
    ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == 6; }));
    const std::vector<unsigned char> wrapping = SysEx(250000, 0x33);
    std::thread driver([&] { SendSysEx(1, wrapping); });
    driver.join();
    ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == 7; }));
    EXPECT_EQ(frame.received[6].bytes, wrapping);
}

TEST_F(MidiInput, ManufacturerSevenSysExEndsAtTheNextF0)
{
    SendSysEx(0, {0xF0, 0x07, 0x11, 0xF0, 0x22, 0xF7});
    ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == 1; }));
    EXPECT_EQ(frame.received[0].bytes, (std::vector<unsigned char>{0xF0, 0x07, 0x11, 0xF7}));
}

TEST_F(MidiInput, EachFrameGetsItsOwnCopyAndFreesIt)
{
    RecordingFrame second;
    ASSERT_TRUE(second.Create(nullptr, "second", 0, CRect(0, 100, 300, 300), nullptr, 0));
    second.freeOnReceipt = false;  // holds its copy while the first frame frees its own
    InAMidiSetFrame(&second);
    InAMidiSetFrame(&second);  // refused: one entry only
    struct Unregister {
        CWnd* wnd;
        ~Unregister() { InAMidiClearFrame(wnd); }
    } unregister{&second};
    SendSysEx(3, SysEx(64, 0x10));
    SendShort(3, 0x7F3C90);
    ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == 2 && second.received.size() == 2; }));
    PumpFor(50);

    ASSERT_EQ(second.received.size(), 2u);
    // The SysEx message goes first unless the short one has the same time stamp.
    const int sysEx = frame.received[0].kind == kMidiInSysEx ? 0 : 1;
    EXPECT_EQ(frame.received[1 - sysEx].message, 0x7F3C90u);
    EXPECT_EQ(second.received[1 - sysEx].message, 0x7F3C90u);
    ASSERT_NE(frame.received[sysEx].block, nullptr);
    EXPECT_NE(frame.received[sysEx].block, second.received[sysEx].block);
    // The first frame has freed its copy; the second's is still whole (ASan checks the read).
    const MidiInRecord& kept = *second.kept[sysEx];
    ASSERT_EQ(kept.kind, kMidiInSysEx);
    uint32_t length;
    memcpy(&length, kept.data, 4);
    EXPECT_EQ(std::vector<unsigned char>(kept.data + 4, kept.data + 4 + length), SysEx(64, 0x10));
}

TEST_F(MidiInput, NothingIsStoredOrPostedWhileRecordingIsOff)
{
    MidiInStartRecord();
    MidiInStopRecord();  // the fixture's request keeps recording on
    SendShort(0, 0x403C90);
    ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == 1; }));
    MidiInStopRecord();
    SendShort(0, 0x403D90);
    SendSysEx(0, SysEx(8, 1));
    PumpFor(100);
    MidiInStartRecord();
    EXPECT_EQ(frame.received.size(), 1u);
}

TEST_F(MidiInput, ShortRingOverrunDropsTheNewestMessagesAndReportsThem)
{
    DWORD shortBefore, sysExBefore;
    InAMidiGetDropCounts(&shortBefore, &sysExBefore);
    {
        // Holding the frame lock keeps the distribution thread from draining.
        HsCriticalLock hold(GetInAMidiMDI_CS());
        std::thread driver([] {
            for (int i = 0; i < 600; ++i)
                SendShort(i % 4, 0x90 | ((i & 0x7F) << 8) | ((i >> 7) << 16));
        });
        driver.join();
    }
    // One slot stays empty to tell a full ring from an empty one.
    ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == 511; }));
    PumpFor(100);
    ASSERT_EQ(frame.received.size(), 511u);
    for (int i = 0; i < 511; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame.received[i].message, DWORD(0x90 | ((i & 0x7F) << 8) | ((i >> 7) << 16)));
        EXPECT_EQ(frame.received[i].port, uint32_t(i % 4));
    }
    DWORD shortAfter, sysExAfter;
    InAMidiGetDropCounts(&shortAfter, &sysExAfter);
    EXPECT_EQ(shortAfter - shortBefore, 89u);
    EXPECT_EQ(sysExAfter, sysExBefore);

    // Once drained, the ring takes messages again.
    SendShort(1, 0x403C90);
    ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == 512; }));
}

TEST_F(MidiInput, SysExOverrunDropsWholeMessagesAndKeepsPortsPaired)
{
    struct Case {
        const char* name;
        size_t length;
        int count;
        int expectedKept;
    };
    const Case cases[] = {
        {"byte ring full", 300000, 3, 2},  // the third would overwrite the first
        {"time ring full", 10, 120, 99},   // one time entry stays empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.received.clear();
        DWORD shortBefore, sysExBefore;
        InAMidiGetDropCounts(&shortBefore, &sysExBefore);
        {
            HsCriticalLock hold(GetInAMidiMDI_CS());
            std::thread driver([&] {
                for (int i = 0; i < c.count; ++i)
                    SendSysEx(i % 7, SysEx(c.length, static_cast<unsigned char>(i)));
            });
            driver.join();
        }
        ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == size_t(c.expectedKept); }));
        PumpFor(100);
        ASSERT_EQ(frame.received.size(), size_t(c.expectedKept));
        for (int i = 0; i < c.expectedKept; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(frame.received[i].bytes, SysEx(c.length, static_cast<unsigned char>(i)));
            EXPECT_EQ(frame.received[i].port, uint32_t(i % 7));
        }
        DWORD shortAfter, sysExAfter;
        InAMidiGetDropCounts(&shortAfter, &sysExAfter);
        EXPECT_EQ(sysExAfter - sysExBefore, DWORD(c.count - c.expectedKept));
        EXPECT_EQ(shortAfter, shortBefore);
    }
}

TEST_F(MidiInput, SysExLongerThanTheRingOrNotWholeIsDroppedAndReported)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool kept;
    };
    std::vector<unsigned char> noEnd = SysEx(20, 2);
    noEnd.back() = 0x01;
    std::vector<unsigned char> noStart = SysEx(20, 3);
    noStart.front() = 0x01;
    const Case cases[] = {
        {"largest that fits", SysEx(700000, 1), true},
        {"one byte too long", SysEx(700001, 1), false},
        {"no F7 at the end", noEnd, false},
        {"no F0 at the start", noStart, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.received.clear();
        DWORD shortBefore, sysExBefore;
        InAMidiGetDropCounts(&shortBefore, &sysExBefore);
        SendSysEx(6, c.bytes);
        // Drained before the next, which would not fit beside the largest message.
        if (c.kept) {
            ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == 1u; }));
        }
        SendSysEx(4, SysEx(12, 0x55));  // a whole message after it still pairs with its port
        ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == (c.kept ? 2u : 1u); }));
        PumpFor(50);
        ASSERT_EQ(frame.received.size(), c.kept ? 2u : 1u);
        if (c.kept) {
            EXPECT_EQ(frame.received.front().bytes, c.bytes);
        }
        EXPECT_EQ(frame.received.back().bytes, SysEx(12, 0x55));
        EXPECT_EQ(frame.received.back().port, 4u);
        DWORD shortAfter, sysExAfter;
        InAMidiGetDropCounts(&shortAfter, &sysExAfter);
        EXPECT_EQ(sysExAfter - sysExBefore, c.kept ? 0u : 1u);
    }
}

TEST(MidiInputThread, StopsCleanlyWhileTheDriverKeepsSending)
{
    InAMidiInitialize();
    MidiInStartRecord();
    std::atomic<bool> stop{false};
    std::thread driver([&] {
        int i = 0;
        while (!stop.load()) {
            SendShort(0, 0x403C90);
            if (++i % 16 == 0)
                SendSysEx(0, SysEx(32, 1));
        }
    });
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(OpenDistributeThread());
        ASSERT_TRUE(OpenDistributeThread());  // a second user shares the thread
        CloseDistributeThread();
        Sleep(2);
        CloseDistributeThread();
    }
    CloseDistributeThread();  // one close too many changes nothing
    stop.store(true);
    driver.join();
    MidiInStopRecord();
}

TEST(MidiInputThread, MessagesBeforeTheThreadStartsAreNotDistributed)
{
    InAMidiInitialize();
    RecordingFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", 0, CRect(0, 100, 300, 300), nullptr, 0));
    InAMidiSetFrame(&frame);
    MidiInStartRecord();
    SendShort(0, 0x403C90);
    SendSysEx(0, SysEx(16, 9));
    ASSERT_TRUE(OpenDistributeThread());
    SendShort(0, 0x403E90);
    ASSERT_TRUE(PumpUntil([&] { return !frame.received.empty(); }));
    PumpFor(50);
    CloseDistributeThread();
    MidiInStopRecord();
    InAMidiClearFrame(&frame);
    ASSERT_EQ(frame.received.size(), 1u);
    EXPECT_EQ(frame.received[0].message, 0x403E90u);
}

TEST(MidiInputRecord, StartTwiceStopOnceKeepsRecordingAndForceRestores)
{
    InAMidiInitialize();
    MidiInStartRecord();
    MidiInStartRecord();
    MidiInStopRecord();
    EXPECT_EQ(InAMidiForceRecordState(0), 1);  // saves 1, forces 0
    EXPECT_EQ(InAMidiForceRecordState(1), 1);  // already forced: changes nothing
    EXPECT_EQ(InAMidiForceRecordState(-1), 1);  // restores the saved 1
    MidiInStopRecord();
    EXPECT_EQ(InAMidiForceRecordState(0), 0);
    EXPECT_EQ(InAMidiForceRecordState(-1), 0);
}

TEST_F(MidiInput, NothingIsTakenWhileTheCallbackIsStopped)
{
    SetInAMidiStopCallback(true);
    SendShort(0, 0x403C90);
    SendSysEx(0, SysEx(8, 2));
    SetInAMidiStopCallback(false);
    SendShort(0, 0x403E90);
    ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == 1; }));
    PumpFor(50);
    ASSERT_EQ(frame.received.size(), 1u);
    EXPECT_EQ(frame.received[0].message, 0x403E90u);
}

// Frames are told which SysEx a receive was waiting for (a reply) and which came unasked, so
// that only the latter is taken as a dump the instrument sent.
TEST_F(MidiInput, SysExAReceiveWaitedForIsMarkedAsAwaited)
{
    MidiInPort* port = InPorts[4];
    ASSERT_TRUE(port->StartThread());
    HANDLE done = CreateEvent(nullptr, TRUE, TRUE, nullptr);  // not signalled
    std::vector<unsigned char> buffer(64);
    SendSysEx(4, SysEx(8, 1));
    port->SetReceive(buffer.data(), buffer.data() + buffer.size(), kMidiInArmed, 0, 0, 8, done,
                     nullptr, 0, nullptr, nullptr, 0, nullptr, 0);
    SendSysEx(4, SysEx(8, 2));
    EXPECT_EQ(WaitForSingleObject(done, kInAMidiWaitMs), WAIT_OBJECT_0);
    port->ClearReceive();
    SendSysEx(4, SysEx(8, 3));
    ASSERT_TRUE(PumpUntil([&] { return frame.received.size() == 3; }));
    std::vector<std::pair<int, uint32_t>> tagsAndMarks;
    for (const Received& got : frame.received)
        tagsAndMarks.emplace_back(got.bytes.at(1), got.awaited);
    EXPECT_EQ(tagsAndMarks, (std::vector<std::pair<int, uint32_t>>{{1, 0}, {2, 1}, {3, 0}}));
    EXPECT_TRUE(port->StopThread());
    DeleteEvent(done);
}

TEST(MidiInputPorts, AnArmedPortTakesItsReplyWhileRecordingIsOff)
{
    InAMidiInitialize();
    MidiInPort* port = InPorts[9];
    ASSERT_TRUE(port->StartThread());
    HANDLE done = CreateEvent(nullptr, TRUE, TRUE, nullptr);  // not signalled
    std::vector<unsigned char> buffer(6);
    port->SetReceive(buffer.data(), buffer.data() + buffer.size(), kMidiInArmed, 1, 0, 6, done,
                     nullptr, 0, nullptr, nullptr, 0, nullptr, 0);
    // Two note-ons fill the buffer: the receive ends and signals.
    std::thread driver([] {
        SendShort(9, 0x403C90);
        SendShort(9, 0x403E90);
    });
    driver.join();
    EXPECT_EQ(WaitForSingleObject(done, kInAMidiWaitMs), WAIT_OBJECT_0);
    EXPECT_EQ(buffer, (std::vector<unsigned char>{0x90, 0x3C, 0x40, 0x90, 0x3E, 0x40}));
    EXPECT_EQ(port->GetReceiveState(), kMidiInIdle);
    EXPECT_EQ(port->GetReceivePtr(), buffer.data() + buffer.size());
    // Not armed any more: what follows is not written anywhere.
    SendSysEx(9, SysEx(6, 3));
    EXPECT_TRUE(port->StopThread());
    EXPECT_EQ(buffer, (std::vector<unsigned char>{0x90, 0x3C, 0x40, 0x90, 0x3E, 0x40}));
    port->ClearReceive();
    DeleteEvent(done);
}
