// The port objects without a device: their fixed slot order, the refusal of port numbers that
// name no open port, the port maps and the buffer values of the input profile.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TempHome.h"
#include "hostshim/Profile.h"
#include "midi/InAMidi.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "tests/platform/helpers/VtableSlot.h"

TEST(MidiPortSlots, KeepTheirFixedOrder)
{
    EXPECT_EQ(tvtest::SlotOf(&MidiInPort::SetReceive), 0);
    EXPECT_EQ(tvtest::SlotOf(&MidiInPort::SetSysXCancel), 1);
    EXPECT_EQ(tvtest::SlotOf(&MidiInPort::GetReceivePtr), 2);

    EXPECT_EQ(tvtest::SlotOf(&MidiOutPort::GetActive), 0);
    EXPECT_EQ(tvtest::SlotOf(&MidiOutPort::StopTransmit), 1);
    EXPECT_EQ(tvtest::SlotOf(&MidiOutPort::isBusy), 2);
    EXPECT_EQ(tvtest::SlotOf(&MidiOutPort::SetWriteToQueue), 3);
    EXPECT_EQ(tvtest::SlotOf(&MidiOutPort::GetWriteToQueue), 4);
    EXPECT_EQ(tvtest::SlotOf(&MidiOutPort::SendMessage), 5);
    EXPECT_EQ(tvtest::SlotOf(&MidiOutPort::OutputQueue), 6);
}

TEST(MidiPortNumbers, NamingNoOpenPortAreRefusedNotWrapped)
{
    InAMidiInitialize();
    ASSERT_EQ(OUTNUMPORTS(nullptr), 0);
    ASSERT_EQ(INNUMPORTS(nullptr), 0);
    unsigned char note[3] = {0x90, 0x3C, 0x40};
    for (int port : {0, 1, 255, 256, -1}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(GetMidiOutPort(port), nullptr);
        EXPECT_EQ(GetOpenMidiInPort(port), nullptr);
        EXPECT_EQ(SENDDATAX(port, note, 3, 0), kMidiNoPort);
        char name[MAXPNAMELEN] = "stale";
        OUTGETPORTNAME(port, name);
        EXPECT_STREQ(name, "");
        std::strcpy(name, "stale");
        INGETPORTNAME(port, name);
        EXPECT_STREQ(name, "");
        int modal = -1;
        EXPECT_FALSE(MidiOutGetModalInfo(port, &modal, nullptr));
        // Calls on a port that is not open do nothing.
        MidiOutDelay(port, 10);
        MidiOutWaitForAck(port, 0, note, 100);
    }
    // The input table itself has 256 entries, and no more.
    EXPECT_NE(GetMidiInPort(255), nullptr);
    EXPECT_EQ(GetMidiInPort(256), nullptr);
    EXPECT_EQ(GetMidiInPort(-1), nullptr);
}

TEST(PortMaps, ChooseAllOrTheListedNames)
{
    PortMap map;
    EXPECT_EQ(map.GetPort("anything"), 1);
    map.m_openAll = false;
    EXPECT_EQ(map.GetPort("Synth"), 0);
    map.AddPortName("Synth");
    map.AddPortName("Synth");
    map.AddPortName("Drums");
    ASSERT_EQ(map.m_names.size(), 2);
    EXPECT_EQ(map.GetPort("Synth"), 1);
    EXPECT_EQ(map.GetPort("synth"), 0);  // names compare exactly
    char name[256] = {};
    EXPECT_TRUE(map.GetPortNameForOpenPort(1, name));
    EXPECT_STREQ(name, "Drums");
    EXPECT_FALSE(map.GetPortNameForOpenPort(2, name));
    EXPECT_FALSE(map.GetPortNameForOpenPort(-1, name));
    map.ClearPort("Synth");
    map.ClearPort("Not there");
    EXPECT_EQ(map.m_names, std::vector<std::string>{"Drums"});
}

TEST(PortMaps, OpeningNothingAfterACloseLetsTheInputLayerDistributeAgain)
{
    InAMidiInitialize();
    MidiPortInClosePorts();
    EXPECT_TRUE(GetInAMidiStopMaintenance());
    PortInMap.m_openAll = false;
    PortInMap.m_names.clear();
    EXPECT_EQ(MidiPortInOpenPortsFromMap(0, false), 0);
    EXPECT_FALSE(GetInAMidiStopMaintenance());
    PortInMap.m_openAll = true;
    InAMidiCleanup();
}

TEST(MidiInBuffers, SizeBelow2000IsIgnoredAndOthersReachTheProfile)
{
    // Another test of the process may have set the path already; it is inside the private
    // HOME either way.
    SetInAMidiIniPath((tvtest::MakeTempDir("ports") + "/VT.ini").c_str());
    const std::string ini = GetInAMidiIniPath();
    SetInAMidiIniPath("/elsewhere/VT.ini");  // the first path stays
    ASSERT_EQ(std::string(GetInAMidiIniPath()), ini);
    const int before = GetMidiInBufferSize();
    SetMidiInBufferSize(1999);
    EXPECT_EQ(GetMidiInBufferSize(), before);
    SetMidiInBufferSize(2000);
    EXPECT_EQ(GetMidiInBufferSize(), 2000);
    EXPECT_EQ(GetPrivateProfileInt("Midi In Ports", "SysXBufferSize", 0, ini.c_str()), 2000);
    SetMidiInBufferCount(600);
    EXPECT_EQ(GetMidiInBufferCount(), 511);
    SetMidiInBufferCount(15);
    SetMidiInBufferSize(10000);
}
