// PanelGlobal against the device emulator over the test command's JACK server: the hub's
// requests go out through the transport's output port and the device's replies come back
// through its input port into the hub, as the editor delivers them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "midi/InAMidi.h"
#include "midi/JackSession.h"
#include "midi/NautilusDevice.h"
#include "midi/OtAMidi.h"
#include "panels/frame/NautilusSysEx.h"
#include "tests/midi/jack/helpers/TransportPorts.h"
#include "tests/support/panels/NautilusHost.h"

namespace {

using tvtest::Bytes;

class GlobalOverJack : public tvtest::NautilusGlobalHost {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.Open("tvglobal"), "");
        OtAMidiSetPreferencesParms(0, 0, 0, 0, 0);
        ASSERT_TRUE(tvtest::OpenTransportPorts(session.Emulator()));
        tvtest::Attach(session.Emulator(), device);
        synth.m_portIn = 0;
        synth.m_portOut = 0;
        MidiInStartRecord();
        GetRingPositions(&shortRead, &sysExRead, &sysExTimeIndex);
    }
    void TearDown() override
    {
        MidiInStopRecord();
        tvtest::CloseTransportPorts();
        session.Close();
    }

    // Sends what the hub asks and hands it what the device answers until done() (a busy machine
    // may take its time), at most 20 seconds; whether done.
    bool Exchange(const std::function<bool()>& done)
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
        while (!done() && Clock::now() < end) {
            auto sends = std::move(callback->sends);
            callback->sends.clear();
            for (Bytes& sent : sends)
                SENDDATAX(0, sent.data(), static_cast<int>(sent.size()), 0);
            DWORD time = 0;
            DWORD message = 0;
            int port = 0;
            unsigned char* data = nullptr;
            for (int kind; (kind = MidiInGetMsg(&time, &message, &port, &shortRead, &sysExRead,
                                                  &sysExTimeIndex, &data)) != 0;) {
                if (kind == 2 && data) {
                    uint32_t length = 0;
                    std::memcpy(&length, data, 4);
                    panel->SysXFlow(data + 4, length, port);
                }
                delete[] data;
                data = nullptr;
            }
            usleep(2000);
        }
        return done();
    }
    // The exchange again after a missed server cycle, which may have dropped a message: the hub
    // never asks twice.
    bool ExchangeOnCleanCycles(const std::function<void()>& start, const std::function<bool()>& done)
    {
        return tvtest::UntilCleanCycles(
            session.Xruns(),
            [&] {
                start();
                return Exchange(done);
            },
            [](bool finished) { return finished; },
            [&] {
                usleep(300 * 1000);
                callback->sends.clear();
                GetRingPositions(&shortRead, &sysExRead, &sysExTimeIndex);
            });
    }
    // A bank whose slots hold the device's own dumps: packed data from byte 12.
    tvtest::MemoryBank& Held(int id, int kind, int bank, int count)
    {
        auto& b = callback->set.Add(id, count, 300).DeviceLayout(250);
        b.synth.m_keepsDefinedBits = 1;
        b.xtra.m_notDefined = 0;
        for (int i = 0; i < count; ++i) {
            const Bytes dump = device->Dump(kind, bank, i, 300, static_cast<uint8_t>(id + i));
            device->Hold(kind, bank, i, dump);
            std::copy(dump.begin(), dump.end(), b.Slot(i));
            b.Define(i);
        }
        return b;
    }

    tvtest::JackSession session;
    std::shared_ptr<tvtest::NautilusDevice> device = std::make_shared<tvtest::NautilusDevice>(kChannel);
    int shortRead = 0;
    int sysExRead = 0;
    int sysExTimeIndex = 0;
};

TEST_F(GlobalOverJack, OneChangedByteMarksExactlyItsBank)
{
    Held(9888, 1, 0, 3);
    Held(9890, 1, 2, 3);
    auto& changed = Held(9940, 4, 66, 2);
    Held(9953, 5, 0, 2);
    device->Shape(1, 3, 12, 250);
    device->Shape(4, 2, 12, 250);
    device->Shape(5, 2, 12, 250);
    changed.Slot(1)[120] ^= 0x04;
    // What the request macro sends.
    ASSERT_TRUE(ExchangeOnCleanCycles(
        [&] {
            callback->set.sent.clear();
            callback->sends.push_back(DeviceMessage({0x39}));
        },
        [&] { return callback->set.Sent(33101).size() >= 4; }));
    std::vector<std::pair<WPARAM, LPARAM>> expected = {{9888, 1}, {9890, 1}, {9940, 0}, {9953, 1}};
    EXPECT_EQ(callback->set.Sent(33101), expected);
    EXPECT_TRUE(basics.monitor.empty());
}

TEST_F(GlobalOverJack, AfterTheNameCycleTheSetHoldsTheDevicesNames)
{
    for (int id : {9888, 9909, 10001, 9954}) {
        auto& bank = callback->set.Add(id, 4, 48).DeviceLayout(24);
        bank.synth.m_keepsDefinedBits = 1;
    }
    const std::vector<std::tuple<int, int, int, int, std::string>> names = {
        {9888, 0x12, 0, 0, "Velvet Pad"}, {9888, 0x12, 0, 3, "Last Combination In Bank A"},
        {9909, 0x13, 64, 2, "Warm Tines"}, {9954, 0x15, 64, 1, "Rhythmic Steps"}};
    for (const auto& [driver, kind, bank, index, name] : names)
        device->Name(kind, bank, index, name);
    // Every patch of the named banks gets a name, blank where the device has none.
    ASSERT_TRUE(ExchangeOnCleanCycles(
        [&] {
            session.Emulator().ClearReceived();
            panel.reset(library.Make());
            panel->m_pAccess = access.get();
            panel->Fn(29, 0, 0, 0, 0);
        },
        [&] {
            for (int id : {9888, 9909, 9954})
                for (int i = 0; i < 4; ++i)
                    if (callback->Bank(id)->Name(i)[0] == 0)
                        return false;
            return true;
        }));
    for (const auto& [driver, kind, bank, index, name] : names) {
        std::string expected = name;
        expected.resize(24, ' ');
        EXPECT_EQ(callback->Bank(driver)->Name(index), expected);
    }
    // Every patch of the three named banks was asked for, the patterns not at all.
    EXPECT_EQ(session.Emulator().Received().size(), 12u);
}

// An editor's service object that sends at once through the instrument's output port, as the
// program's does.
class WireCallback : public tvtest::NautilusCallback {
public:
    using NautilusCallback::NautilusCallback;
    int SendDataPort(unsigned char* bytes, int length) override { return SENDDATAX(0, bytes, length, 0); }
};

TEST_F(GlobalOverJack, AnAcknowledgedSendHoldsTheNextMessageForTheAcknowledgeOrItsTimeOut)
{
    WireCallback wire(&own, &basics);
    // The instrument's ports and the place of its channel in its messages, as the module has them.
    synth.m_hasChannel = 1;
    synth.m_channelPos = 2;
    synth.m_auditionChannel = kChannel;
    wire.SetInfo(&synth);
    tvtest::TestControl control(wire, 1);
    VTAccess access(&control);
    // The device acknowledges each parameter change 12 ms after it, or not at all.
    device->reportDelayMs = 12;
    constexpr int kRounds = 10;
    using Clock = std::chrono::steady_clock;
    // Microseconds between a message sent acknowledged and the next, as the device saw them.
    auto gaps = [&](bool acknowledged, unsigned timeout) {
        device->silent = !acknowledged;
        std::vector<long> found;
        for (int round = 0; round < kRounds; ++round) {
            session.Emulator().ClearReceived();
            Bytes change = DeviceMessage({0x43, 0x0F, 0, 0, 0x26, static_cast<unsigned char>(round), 0, 0, 1});
            Bytes next = DeviceMessage({0x43, 0x0F, 0, 0, 0x26, static_cast<unsigned char>(round), 0, 0, 2});
            nautilus::SendAcknowledged(&access, change.data(), static_cast<unsigned>(change.size()), timeout);
            SENDDATAX(0, next.data(), static_cast<int>(next.size()), 0);
            if (!session.Emulator().WaitForReceived(2, 3000))
                return std::vector<long>{};
            const std::vector<Clock::time_point> times = session.Emulator().ReceivedTimes();
            found.push_back(static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(times[1] - times[0]).count()));
            usleep(40 * 1000);  // the acknowledge of the second has come and gone
        }
        return found;
    };
    auto run = [&](bool acknowledged, unsigned timeout) {
        return tvtest::UntilCleanCycles(
            session.Xruns(), [&] { return gaps(acknowledged, timeout); },
            [&](const std::vector<long>& found) { return found.size() == kRounds; }, [&] { usleep(300 * 1000); });
    };
    // Acknowledged: the next message waits for the acknowledge and goes as soon as it came,
    // long before the time-out. The acknowledge comes back through the server's cycles (about
    // 5 ms each here), so the time-out is made long enough for them.
    const std::vector<long> waited = run(true, 150);
    ASSERT_EQ(waited.size(), static_cast<size_t>(kRounds));
    for (long gap : waited) {
        EXPECT_GE(gap, 12000) << "microseconds between the two messages";
        EXPECT_LT(gap, 100000) << "microseconds between the two messages";
    }
    // Not acknowledged: the next goes once a parameter's 15 ms have passed. Each gap is the
    // time-out give or take a server cycle; over the rounds they average the time-out, where the
    // earlier 9 ms wait averaged 9.
    const std::vector<long> timedOut = run(false, 15);
    ASSERT_EQ(timedOut.size(), static_cast<size_t>(kRounds));
    long total = 0;
    for (long gap : timedOut)
        total += gap;
    EXPECT_GE(total / kRounds, 12500) << "mean microseconds between the two messages";
    device->silent = false;
}

}  // namespace
