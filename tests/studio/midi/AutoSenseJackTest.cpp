// AutoSense of the shipped demo instrument against the instrument emulator over the test
// command's JACK server, with its progress dialog live under a display: the all-call inquiry
// finds it, a record's set is selected and named, the second of two answering instruments
// decides with "nthResponse" 2, replies that are not identities are ignored, Cancel and Cancel
// All end the search, and a search that finds nothing says so.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "hostshim/Profile.h"
#include "midi/InAMidi.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "studio/AutoSense.h"
#include "studio/VTStudioDoc.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/midi/jack/helpers/TransportPorts.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "TempHome.h"

namespace {

namespace fs = std::filesystem;
using tvtest::Bytes;
using tvtest::InstrumentEmulator;

// The demo instrument's identity as its module lists it, answering the all-call number.
InstrumentEmulator::Identity DemoIdentity()
{
    InstrumentEmulator::Identity identity;
    identity.deviceId = 0x7F;
    identity.manufacturer = {0x7D};
    identity.family = 0x0123;
    identity.member = 0x0001;
    return identity;
}

class AutoSenseOverJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        std::snprintf(VTBasics::ResourcePath, sizeof VTBasics::ResourcePath, "%s", TV_RESOURCE_BUILD_DIR);
        ASSERT_EQ(m_session.Open("tvsense"), "");
        m_emulator = &m_session.Emulator();
        const fs::path root = tvtest::MakeTempDir("autosense");
        m_instruments = root / "Instruments";
        fs::copy(fs::path(TV_RESOURCE_SOURCE_DIR) / "Instruments", m_instruments,
                 fs::copy_options::recursive);
        std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s",
                      m_instruments.c_str());
        VTBasics::Environment = 0;
        VTBasics::ProgramType = 3;
        m_savedServices = StudioDoc.m_services;
        StudioDoc.m_services = &m_basics;
        StudioDoc.m_stopAutoConfigure = 0;
        // The module waits 30 ms for each reply; through the JACK server and the emulator on a
        // busy machine a reply can take longer. A test that needs its own wait sets it again.
        SetKey("Device Inquiry", "Separation", "1000");
    }

    void TearDown() override
    {
        StudioDoc.DeleteAllDrivers(0);
        StudioDoc.m_services = m_savedServices;
        tvtest::CloseTransportPorts();
        m_second.reset();
        m_session.Close();
    }

    // Sets keys of the demo module's INI before the instrument is added.
    void SetKey(const char* section, const char* key, const char* value)
    {
        const std::string ini = (m_instruments / "Demo Synth.ini").string();
        WritePrivateProfileString(section, key, value, ini.c_str());
        FlushProfile(ini.c_str());
    }

    VTDrvList* AddDemo()
    {
        VTDrvList* node = StudioDoc.AddInstrument("Demo Synth.ini", nullptr);
        EXPECT_NE(node, nullptr);
        return node;
    }

    // A second emulator with ports of its own, both instruments opened as ports 0 and 1.
    ::testing::AssertionResult OpenTwo()
    {
        m_second = std::make_unique<InstrumentEmulator>("tvsense-second");
        if (!m_second->Open())
            return ::testing::AssertionFailure() << "the second emulator did not open";
        InAMidiInitialize();
        PortOutMap.m_openAll = false;
        PortOutMap.m_names = {m_emulator->InputPortName(), m_second->InputPortName()};
        PortInMap.m_openAll = false;
        PortInMap.m_names = {m_emulator->OutputPortName(), m_second->OutputPortName()};
        const int out = MidiPortOutOpenPortsFromMap(0, false);
        const int in = MidiPortInOpenPortsFromMap(0, false);
        if (out != 2 || in != 2)
            return ::testing::AssertionFailure() << out << " OUT and " << in << " IN ports opened";
        return ::testing::AssertionSuccess();
    }

    static int PortOf(const std::vector<std::string>& names, const std::string& name)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -1;
    }

    int Sense(VTDrvList* node) { return AutoConfigInstrument(node, nullptr, &m_basics, true, 0); }

    tvtest::JackSession m_session;
    InstrumentEmulator* m_emulator = nullptr;
    std::unique_ptr<InstrumentEmulator> m_second;
    fs::path m_instruments;
    VTBasics m_basics;
    VTBasics* m_savedServices = nullptr;
};

TEST_F(AutoSenseOverJack, TheAllCallFindsTheDemoInstrumentAsDeviceZero)
{
    ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
    m_emulator->AnswerDeviceInquiry(DemoIdentity());
    VTDrvList* node = AddDemo();
    ASSERT_NE(node, nullptr);
    node->m_inPort = node->m_outPort = 9;
    tvtest::AlertRecorder alerts;
    EXPECT_EQ(Sense(node), 1);
    ASSERT_EQ(alerts.Alerts().size(), 1u);
    EXPECT_EQ(alerts.Alerts()[0].caption, "Studio");
    EXPECT_NE(alerts.Alerts()[0].text.find("AutoSense configuration successful for the Demo Synth."),
              std::string::npos);
    EXPECT_NE(alerts.Alerts()[0].text.find("Set 1 selected."), std::string::npos);
    // The inquiry went out with the all-call number.
    const std::vector<Bytes> received = m_emulator->Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0], (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    EXPECT_EQ(node->m_autoSensed, 1);
    EXPECT_EQ(node->m_inPort, 0);
    EXPECT_EQ(node->m_outPort, 0);
    EXPECT_EQ(node->m_sysexChannel, 0);
    for (VTDrvList* driver = node->m_drivers; driver != nullptr; driver = driver->m_next) {
        EXPECT_EQ(driver->m_inPort, 0);
        EXPECT_EQ(driver->m_outPort, 0);
        EXPECT_EQ(driver->m_pDataFile->m_pShdr->m_channel, 0);
    }
    EXPECT_FALSE(m_basics.m_autoDetecting.load());
}

TEST_F(AutoSenseOverJack, AMatchingRecordsSetIsSelectedAndNamed)
{
    ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
    m_emulator->AnswerDeviceInquiry(DemoIdentity());
    SetKey("Device Inquiry 1", "Select", "2");
    VTDrvList* node = AddDemo();
    ASSERT_NE(node, nullptr);
    tvtest::AlertRecorder alerts;
    EXPECT_EQ(Sense(node), 1);
    EXPECT_EQ(alerts.CountShowing("Set 3 selected."), 1);
    EXPECT_EQ(node->m_choice, 2);
    EXPECT_EQ(node->m_selected, 1);
}

TEST_F(AutoSenseOverJack, WithNthResponseTwoTheSecondInstrumentDecides)
{
    ASSERT_TRUE(OpenTwo());
    m_emulator->AnswerDeviceInquiry(DemoIdentity());
    m_second->AnswerDeviceInquiry(DemoIdentity());
    SetKey("Device Inquiry 1", "nthResponse", "2");
    VTDrvList* node = AddDemo();
    ASSERT_NE(node, nullptr);
    tvtest::AlertRecorder alerts;
    EXPECT_EQ(Sense(node), 1);
    // The inquiries go out on OUT port 0, then 1: the instrument on port 1 answers second.
    const std::vector<std::string> outs = tvtest::OpenPortNames(false);
    ASSERT_EQ(outs.size(), 2u);
    const bool secondOnOne = outs[1] == m_second->InputPortName();
    const std::string answeredSecond = secondOnOne ? m_second->OutputPortName() : m_emulator->OutputPortName();
    const int in = PortOf(tvtest::OpenPortNames(true), answeredSecond);
    ASSERT_GE(in, 0);
    EXPECT_EQ(node->m_outPort, 1);
    EXPECT_EQ(node->m_inPort, in);
    EXPECT_EQ(alerts.CountShowing("AutoSense configuration successful"), 1);
}

TEST_F(AutoSenseOverJack, RepliesThatAreNotTheModulesIdentityAreIgnored)
{
    struct Case {
        const char* what;
        Bytes reply;
        const char* length;
    };
    const Case cases[] = {
        {"another SysEx message", {0xF0, 0x7D, 0x7F, 0x06, 0x02, 0x7D, 0x23, 0x01, 0x01, 0x00, 1, 0, 0, 0, 0xF7}, "15"},
        {"another family", {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x7D, 0x24, 0x01, 0x01, 0x00, 1, 0, 0, 0, 0xF7}, "15"},
        {"a 5-byte reply with any length allowed", {0xF0, 0x7E, 0x7F, 0x06, 0xF7}, "-1"},
    };
    ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_emulator->AddHook({0xF0, 0x7E, InstrumentEmulator::kAnyByte, 0x06, 0x01},
                            [reply = c.reply](const Bytes&) {
                                return std::vector<InstrumentEmulator::Reply>{{reply, 0}};
                            });
        SetKey("Device Inquiry", "Length", c.length);
        VTDrvList* node = AddDemo();
        ASSERT_NE(node, nullptr);
        tvtest::AlertRecorder alerts;
        EXPECT_EQ(Sense(node), 0);
        ASSERT_EQ(alerts.Alerts().size(), 1u);
        EXPECT_EQ(alerts.Alerts()[0].text.rfind("A compatible Demo Synth was not detected.", 0), 0u)
            << alerts.Alerts()[0].text;
        EXPECT_EQ(node->m_autoSensed, 0);
        StudioDoc.DeleteAllDrivers(0);
        tvtest::CloseTransportPorts();
        m_session.Close();
        ASSERT_EQ(m_session.Open("tvsense"), "");
        m_emulator = &m_session.Emulator();
        ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
    }
}

// The wait after an inquiry is the device's: a reply that reached the MIDI input in time counts
// though the main thread, busy elsewhere, hands it to the dialog only later; one that came after
// the wait is lost.
TEST_F(AutoSenseOverJack, AReplyCountsByWhenItCameNotByWhenTheDialogTookIt)
{
    struct Case {
        const char* what;
        int busyMs;   // the main thread busy from the inquiry's arrival at the instrument
        int lateMs;   // the reply sent this late
        int found;
    };
    // The wait is the fixture's 1000 ms.
    const Case cases[] = {
        {"a reply in time while the main thread is busy", 2500, 0, 1},
        {"a reply after the wait", 0, 3000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
        m_emulator->AnswerDeviceInquiry(DemoIdentity());
        if (c.lateMs > 0)
            m_emulator->DelayReply(0, c.lateMs);
        VTDrvList* node = AddDemo();
        ASSERT_NE(node, nullptr);
        tvtest::AlertRecorder alerts;
        tvtest::DialogAnswer busy(16005, [&](CDialog&) {
            if (c.busyMs > 0 && m_emulator->WaitForReceived(1, 5000))
                std::this_thread::sleep_for(std::chrono::milliseconds(c.busyMs));
        });
        EXPECT_EQ(Sense(node), c.found);
        EXPECT_TRUE(busy.Answered());
        ASSERT_EQ(alerts.Alerts().size(), 1u);
        EXPECT_EQ(alerts.Alerts()[0].text.rfind(c.found != 0 ? "AutoSense configuration successful for the Demo Synth."
                                                              : "A compatible Demo Synth was not detected.",
                                                0),
                  0u)
            << alerts.Alerts()[0].text;
        EXPECT_EQ(node->m_autoSensed, c.found);
        StudioDoc.DeleteAllDrivers(0);
        tvtest::CloseTransportPorts();
        m_session.Close();
        ASSERT_EQ(m_session.Open("tvsense"), "");
        m_emulator = &m_session.Emulator();
    }
}

TEST_F(AutoSenseOverJack, CancelAndCancelAllEndTheSearchSilently)
{
    ASSERT_TRUE(tvtest::OpenTransportPorts(*m_emulator));
    // Nothing answers; every device number is tried, slowly.
    SetKey("Device Inquiry", "ChMin", "0");
    SetKey("Device Inquiry", "ChMax", "15");
    SetKey("Device Inquiry", "Separation", "300");
    VTDrvList* node = AddDemo();
    ASSERT_NE(node, nullptr);
    struct Case {
        UINT command;
        BYTE stopped;
    };
    for (const Case c : {Case{IDCANCEL, 0}, Case{102, 1}}) {
        StudioDoc.m_stopAutoConfigure = 0;
        tvtest::AlertRecorder alerts;
        bool shown = false;
        tvtest::DialogAnswer answer(16005, [&](CDialog& dialog) {
            shown = true;
            dialog.SendMessage(WM_COMMAND, c.command, 0);
        });
        EXPECT_EQ(Sense(node), 0);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(alerts.Alerts().empty());
        EXPECT_EQ(StudioDoc.m_stopAutoConfigure, c.stopped) << c.command;
    }
}

TEST_F(AutoSenseOverJack, WithoutPortsTheUserIsToldOnce)
{
    VTDrvList* node = AddDemo();
    ASSERT_NE(node, nullptr);
    tvtest::AlertRecorder alerts;
    EXPECT_EQ(Sense(node), 0);
    EXPECT_EQ(Sense(node), 0);
    EXPECT_EQ(alerts.CountShowing("AutoSense MIDI Ports Setup", "no MIDI IN and MIDI OUT ports"), 1);
    EXPECT_EQ(AutoConfigInstrument(nullptr, nullptr, &m_basics, true, 0), 0);
    EXPECT_EQ(alerts.CountShowing("No drivers loaded. Unable to proceed with AutoSense"), 1);
}

}  // namespace
