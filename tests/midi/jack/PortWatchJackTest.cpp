// The port profile, the rescan and the port watch against instrument emulators over the test
// command's JACK server: ports chosen by name come back by name, a device that goes is reported
// and its port dropped without another device taking its place and opened again when it comes
// back, and with every device chosen a new one is reported by the watch and opened by the
// rescan, while another program's ports are never opened unasked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/VTBasics.h"
#include "hostshim/Midi.h"
#include "hostshim/Wnd.h"
#include "midi/InAMidi.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "midi/PortProfile.h"
#include "midi/PortWatch.h"
#include "tests/midi/jack/helpers/TransportPorts.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::Bytes;
using tvtest::InstrumentEmulator;

namespace {

using Clock = std::chrono::steady_clock;

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Waits until the system lists the device or no longer does.
bool WaitForDevice(const std::string& name, bool listed)
{
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    while (Has(MidiDeviceNames(true), name) != listed) {
        if (Clock::now() > end)
            return false;
        usleep(20 * 1000);
    }
    return true;
}

// The session's emulator is device A; a test adds more of its own.
class PortsOverJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = m_session.Open("tvwatch");
        ASSERT_EQ(why, "");
        const std::string ini = tvtest::MakeTempDir("watch") + "/VT.ini";
        SetInAMidiIniPath(ini.c_str());
        SetOtAMidiIniPath(ini.c_str());
        InAMidiInitialize();
        m_a = &m_session.Emulator();
    }
    void TearDown() override
    {
        DestroyPortMonitorThread();
        MidiPortOutClosePorts();
        MidiPortInClosePorts();
        PortOutMap = PortMap{};
        PortInMap = PortMap{};
        m_more.clear();
        m_session.Close();
    }

    // physical: an instrument on a MIDI interface; otherwise another program's ports.
    InstrumentEmulator* AddEmulator(const std::string& suffix, bool physical = true)
    {
        auto emulator = std::make_unique<InstrumentEmulator>(
            "tvwatch" + std::to_string(getpid()) + "-" + suffix, physical);
        if (!emulator->Open())
            return nullptr;
        m_more.push_back(std::move(emulator));
        EXPECT_TRUE(WaitForDevice(m_more.back()->OutputPortName(), true));
        return m_more.back().get();
    }
    void RemoveEmulator(InstrumentEmulator* emulator)
    {
        const std::string name = emulator->OutputPortName();
        std::erase_if(m_more, [&](const auto& held) { return held.get() == emulator; });
        EXPECT_TRUE(WaitForDevice(name, false));
    }
    static void Choose(PortMap& map, std::vector<std::string> names)
    {
        map.m_openAll = false;
        map.m_names = std::move(names);
    }

    tvtest::JackSession m_session;
    InstrumentEmulator* m_a = nullptr;
    std::vector<std::unique_ptr<InstrumentEmulator>> m_more;
};

}  // namespace

TEST_F(PortsOverJack, ChosenPortsComeBackByNameAfterTheProfileIsReadAgain)
{
    InstrumentEmulator* b = AddEmulator("b");
    ASSERT_NE(b, nullptr);
    GetPortInProfile(nullptr);
    GetPortOutProfile(nullptr);
    // Device B only, whatever its place among the devices.
    Choose(PortInMap, {b->OutputPortName()});
    Choose(PortOutMap, {b->InputPortName()});
    SetPortInProfile(PortInMap);
    SetPortOutProfile(PortOutMap);
    PortInMap = PortMap{};
    PortOutMap = PortMap{};

    EXPECT_EQ(MidiPortInOpenPorts(nullptr, false, false), 1);
    EXPECT_EQ(MidiPortOutOpenPorts(nullptr, false, false), 1);
    EXPECT_EQ(tvtest::OpenPortNames(true), std::vector<std::string>{b->OutputPortName()});
    EXPECT_EQ(tvtest::OpenPortNames(false), std::vector<std::string>{b->InputPortName()});
    EXPECT_FALSE(PortInMap.m_openAll);
}

TEST_F(PortsOverJack, VanishedDeviceIsReportedAndNoOtherTakesItsPort)
{
    InstrumentEmulator* b = AddEmulator("b");
    ASSERT_NE(b, nullptr);
    const std::string aIn = m_a->OutputPortName(), aOut = m_a->InputPortName();
    const std::string bIn = b->OutputPortName(), bOut = b->InputPortName();
    Choose(PortInMap, {aIn, bIn});
    Choose(PortOutMap, {aOut, bOut});
    ASSERT_EQ(MidiPortInOpenPortsFromMap(0, false), 2);
    ASSERT_EQ(MidiPortOutOpenPortsFromMap(0, false), 2);

    RemoveEmulator(b);
    // A device that comes meanwhile is not chosen, so it takes no port.
    InstrumentEmulator* c = AddEmulator("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(MidiInPortsChanged(), kRescanRemoved);
    EXPECT_EQ(MidiOutPortsChanged(), kRescanRemoved);
    EXPECT_EQ(tvtest::OpenPortNames(true), std::vector<std::string>{aIn});
    EXPECT_EQ(tvtest::OpenPortNames(false), std::vector<std::string>{aOut});
    EXPECT_EQ(GetMidiInPort(0)->m_portNumber, 0);
    EXPECT_EQ(GetOpenMidiInPort(1), nullptr);
    EXPECT_EQ(GetMidiOutPort(1), nullptr);
    // The port that stayed still sends, through the thread it had.
    EXPECT_TRUE(tvtest::UntilCleanCycles(m_session.Xruns(), [&] {
        m_a->ClearReceived();
        SENDDATAX(0, Bytes{0x90, 0x3C, 0x40}.data(), 3, 0);
        return m_a->WaitForReceived(1, 5000);
    }, [](bool heard) { return heard; }, [] {})) << "nothing reached the instrument";
    EXPECT_TRUE(c->Received().empty());
    EXPECT_EQ(MidiInPortsChanged(), 0);

    // Opening again from the choice finds B missing and opens nothing in its place.
    MidiPortInClosePorts();
    MidiPortOutClosePorts();
    Choose(PortInMap, {aIn, bIn});
    Choose(PortOutMap, {aOut, bOut});
    EXPECT_EQ(MidiPortInOpenPortsFromMap(0, false), 1);
    EXPECT_EQ(MidiPortOutOpenPortsFromMap(0, false), 1);
    EXPECT_EQ(tvtest::OpenPortNames(true), std::vector<std::string>{aIn});
    EXPECT_EQ(tvtest::OpenPortNames(false), std::vector<std::string>{aOut});
}

TEST_F(PortsOverJack, WatchReportsANewDeviceThatTheRescanOpensWithOpenAll)
{
    tvtest::TestWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", 0, CRect(0, 0, 100, 100), nullptr, 0));
    InAMidiSetFrame(&frame);
    PortInMap = PortMap{};
    PortOutMap = PortMap{};
    for (const std::string& name : MidiDeviceNames(true))
        PortInMap.AddPortName(name.c_str());
    ASSERT_GE(MidiPortInOpenPortsFromMap(0, false), 1);
    const int before = INNUMPORTS(nullptr);
    CreatePortMonitorThread();
    CreatePortMonitorThread();  // started once

    InstrumentEmulator* d = AddEmulator("d");
    ASSERT_NE(d, nullptr);
    const Clock::time_point added = Clock::now();
    bool reported = false;
    while (!reported && Clock::now() - added < std::chrono::seconds(6)) {
        PeekMessage(nullptr, nullptr, 0, 0, 0);
        reported = frame.Count(kMsgMidiPortsChanged) > 0;
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(MidiInPortsChanged() & kRescanAdded, kRescanAdded);
    EXPECT_EQ(INNUMPORTS(nullptr), before + 1);
    EXPECT_TRUE(Has(tvtest::OpenPortNames(true), d->OutputPortName()));
    EXPECT_EQ(PortInMap.GetPort(d->OutputPortName().c_str()), 1);
    EXPECT_TRUE(Has(PortInMap.m_names, d->OutputPortName()));

    DestroyPortMonitorThread();
    InAMidiClearFrame(&frame);
    frame.DestroyWindow();
}

TEST_F(PortsOverJack, AChosenDeviceThatComesBackIsOpenedAgainAndAnswers)
{
    InstrumentEmulator* b = AddEmulator("b");
    ASSERT_NE(b, nullptr);
    const std::string bIn = b->OutputPortName(), bOut = b->InputPortName();
    Choose(PortInMap, {bIn});
    Choose(PortOutMap, {bOut});
    ASSERT_EQ(MidiPortInOpenPortsFromMap(0, false), 1);
    ASSERT_EQ(MidiPortOutOpenPortsFromMap(0, false), 1);

    // Switched off: its ports are dropped, the choice stays.
    RemoveEmulator(b);
    EXPECT_EQ(MidiInPortsChanged(), kRescanRemoved);
    EXPECT_EQ(MidiOutPortsChanged(), kRescanRemoved);
    EXPECT_EQ(INNUMPORTS(nullptr), 0);
    EXPECT_EQ(OUTNUMPORTS(nullptr), 0);
    EXPECT_EQ(PortInMap.m_names, std::vector<std::string>{bIn});

    // Switched on again: the same names, opened again both ways by themselves.
    b = AddEmulator("b");
    ASSERT_NE(b, nullptr);
    b->AnswerDeviceInquiry(InstrumentEmulator::Identity{});
    EXPECT_EQ(MidiInPortsChanged(), kRescanAdded);
    EXPECT_EQ(MidiOutPortsChanged(), kRescanAdded);
    EXPECT_EQ(tvtest::OpenPortNames(true), std::vector<std::string>{bIn});
    EXPECT_EQ(tvtest::OpenPortNames(false), std::vector<std::string>{bOut});
    EXPECT_EQ(MidiInPortsChanged(), 0);

    // A request goes out and its answer comes in.
    const Bytes inquiry = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    Bytes buffer(64);
    VTBasics basics;
    const int got = tvtest::UntilCleanCycles(m_session.Xruns(), [&] {
        basics.SetDeferredRequest(inquiry.data(), unsigned(inquiry.size()), 0);
        return basics.GetDataVector(buffer.data(), unsigned(buffer.size()), 0);
    }, [](int n) { return n > 0; }, [] { usleep(300 * 1000); });
    ASSERT_GT(got, 0) << "no answer through the reopened ports";
    EXPECT_EQ(buffer[0], 0xF0);
    EXPECT_EQ(buffer[3], 0x06);
    EXPECT_EQ(buffer[4], 0x02);
}

TEST_F(PortsOverJack, EveryDeviceIsAnInstrumentsPortNeverAnotherProgramsUnasked)
{
    // A program that listens to MIDI and one that makes it, as a monitor and a sequencer do.
    InstrumentEmulator* program = AddEmulator("program", false);
    ASSERT_NE(program, nullptr);
    // Every device: the instrument's ports alone (the program's are listed all the same).
    ASSERT_TRUE(Has(MidiDeviceNames(false), program->InputPortName()));
    EXPECT_EQ(MidiPortInOpenPortsFromMap(0, false), 1);
    EXPECT_EQ(MidiPortOutOpenPortsFromMap(0, false), 1);
    EXPECT_EQ(tvtest::OpenPortNames(true), std::vector<std::string>{m_a->OutputPortName()});
    EXPECT_EQ(tvtest::OpenPortNames(false), std::vector<std::string>{m_a->InputPortName()});
    EXPECT_TRUE(tvtest::UntilCleanCycles(m_session.Xruns(), [&] {
        m_a->ClearReceived();
        SENDDATAX(0, Bytes{0x90, 0x3C, 0x40}.data(), 3, 0);
        return m_a->WaitForReceived(1, 5000);
    }, [](bool heard) { return heard; }, [] {})) << "nothing reached the instrument";

    // Another one that comes meanwhile is left alone too; an instrument is opened.
    InstrumentEmulator* late = AddEmulator("late", false);
    InstrumentEmulator* synth = AddEmulator("synth");
    ASSERT_NE(late, nullptr);
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(MidiInPortsChanged(), kRescanAdded);
    EXPECT_EQ(MidiOutPortsChanged(), kRescanAdded);
    for (InstrumentEmulator* other : {program, late}) {
        EXPECT_FALSE(Has(tvtest::OpenPortNames(true), other->OutputPortName()));
        EXPECT_FALSE(Has(tvtest::OpenPortNames(false), other->InputPortName()));
        EXPECT_FALSE(Has(PortInMap.m_names, other->OutputPortName()));
    }
    EXPECT_TRUE(Has(tvtest::OpenPortNames(true), synth->OutputPortName()));
    EXPECT_TRUE(Has(tvtest::OpenPortNames(false), synth->InputPortName()));
    EXPECT_TRUE(program->Received().empty());
    EXPECT_TRUE(late->Received().empty());

    // Chosen by name, a program's port is opened like any other.
    MidiPortInClosePorts();
    MidiPortOutClosePorts();
    Choose(PortInMap, {program->OutputPortName()});
    Choose(PortOutMap, {program->InputPortName()});
    EXPECT_EQ(MidiPortInOpenPortsFromMap(0, false), 1);
    EXPECT_EQ(MidiPortOutOpenPortsFromMap(0, false), 1);
    EXPECT_EQ(tvtest::OpenPortNames(false), std::vector<std::string>{program->InputPortName()});
}
