// The main frame with one OUT port open to the instrument emulator over the test command's JACK
// server: the menu states that need a port, MIDI panic, and a standard MIDI file sent to the
// instrument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempHome.h"
#include "hostshim/Files.h"
#include "hostshim/Profile.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "shell/VTSMFFile.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "midi/MidiInPort.h"

using tvtest::Bytes;
using tvtest::FrameUnderTest;

namespace {

// Records the sends and pauses and lets them go on to the ports.
class ForwardingBasics : public VTBasics {
public:
    int SendDataPort(unsigned char* data, unsigned int length, unsigned char port) override
    {
        sent.emplace_back(data, data + length);
        return VTBasics::SendDataPort(data, length, port);
    }
    void CreateDelayEvent(int port, unsigned int milliseconds) override
    {
        delays.push_back(milliseconds);
        VTBasics::CreateDelayEvent(port, milliseconds);
    }
    std::vector<Bytes> sent;
    std::vector<unsigned> delays;
};

// Opens the emulator's ports as the frame's only ports, through the profile of the main INI.
class ShellMidi : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = m_session.Open("tvshell");
        if (m_session.Skipped())
            GTEST_SKIP() << why;
        ASSERT_EQ(why, "");
        tvtest::ConfigureShellPaths();
        VTBasics paths;
        const char* ini = paths.GetVTIni(nullptr);
        WritePrivateProfileString("Midi Out Ports", "OpenAll", "0", ini);
        WritePrivateProfileString("Midi Out Ports", "PortCount", "1", ini);
        WritePrivateProfileString("Midi Out Ports", "PortName0", m_session.Emulator().InputPortName().c_str(), ini);
        WritePrivateProfileString("Midi In Ports", "OpenAll", "0", ini);
        WritePrivateProfileString("Midi In Ports", "PortCount", "1", ini);
        WritePrivateProfileString("Midi In Ports", "PortName0", m_session.Emulator().OutputPortName().c_str(), ini);
        PortOutMap.m_openAll = false;
        PortOutMap.m_names = {m_session.Emulator().InputPortName()};
        PortInMap.m_openAll = false;
        PortInMap.m_names = {m_session.Emulator().OutputPortName()};
    }

    void TearDown() override
    {
        MidiPortOutClosePorts();
        MidiPortInClosePorts();
        PortOutMap = PortMap{};
        PortInMap = PortMap{};
        m_session.Close();
    }

    tvtest::JackSession m_session;
};

bool Enabled(CMainFrame* frame, UINT command, std::string* text = nullptr)
{
    BYTE enable = 0, available = 0;
    int16_t check = 0;
    char buffer[256] = {};
    MacCmdUI ui(command, enable, available, check, buffer);
    LRESULT result = 0;
    frame->OnCmdMsg(command, 0, &result, &ui);
    if (text != nullptr)
        *text = buffer;
    return enable != 0;
}

}  // namespace

TEST_F(ShellMidi, CommandsThatNeedAnOutPortAreOnWithOne)
{
    FrameUnderTest f;
    int outPorts = 0;
    OUTNUMPORTS(&outPorts);
    ASSERT_EQ(outPorts, 1);
    EXPECT_EQ(f.frame->m_outPortCount, 1);
    for (UINT command : {402u, 403u, 404u, 35781u, 35774u})
        EXPECT_TRUE(Enabled(f.frame, command)) << command;
    std::string text;
    EXPECT_TRUE(Enabled(f.frame, 430, &text));
    EXPECT_EQ(text, "Cancel Transmit");
    // No question about missing ports was asked.
    EXPECT_EQ(f.alerts.Count("There are no MIDI OUT Ports Selected!"), 0);
}

TEST_F(ShellMidi, PanicTurnsEveryNoteOffOnEveryChannelWithPauses)
{
    FrameUnderTest f;
    f.frame->SendMessage(WM_COMMAND, 35774, 0);
    const auto& sends = f.basics->sends;
    ASSERT_EQ(sends.size(), 16u + 16u * 128u);
    ASSERT_EQ(f.basics->delays.size(), sends.size());
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ(sends[channel].bytes, (tvtest::ByteString{static_cast<unsigned char>(0xB0 + channel), 0x7B, 0x00}));
    EXPECT_EQ(sends[16].bytes, (tvtest::ByteString{0x90, 0x00, 0x00}));
    EXPECT_EQ(sends.back().bytes, (tvtest::ByteString{0x9F, 0x7F, 0x00}));
    for (const auto& delay : f.basics->delays) {
        EXPECT_EQ(delay.port, 0);
        EXPECT_EQ(delay.milliseconds, 2u);
    }
}

TEST_F(ShellMidi, StandardMidiFileReachesTheInstrumentWithItsPauses)
{
    FrameUnderTest f;
    const Bytes first = {0xF0, 0x7D, 0x00, 0x10, 0x01, 0x02, 0xF7};
    const Bytes second = {0xF0, 0x7D, 0x00, 0x13, 0xF7};
    auto event = [](const Bytes& message) {
        tvtest::ByteString e = {0x00, 0xF0, static_cast<unsigned char>(message.size() - 1)};
        e.insert(e.end(), message.begin() + 1, message.end());
        return e;
    };
    const auto smf = tvtest::SmfFile({tvtest::SmfTrack({event(first)}), tvtest::SmfTrack({event(second)})});
    const std::string path = tvtest::MakeTempDir("smf") + "/two.mid";
    tvtest::WriteFileBytes(path, std::string(smf.begin(), smf.end()));

    ForwardingBasics basics;
    VTSMFFile reader(CreateFile(path.c_str(), 0, 0, nullptr, 0, 0, nullptr), 0, &basics);
    ASSERT_EQ(reader.LoadSMFFile(), 0);
    reader.ProcessSysXData(f.frame);
    EXPECT_EQ(basics.delays, (std::vector<unsigned>{50, 50}));
    ASSERT_TRUE(m_session.Emulator().WaitForReceived(2, 3000));
    const std::vector<Bytes> received = m_session.Emulator().Received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0], first);
    EXPECT_EQ(received[1], second);
}
