// The program started for a SysEx file, as a file manager starts it: the file goes to the
// instrument (the emulator over the test command's JACK server) and the program stays open.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "hostshim/App.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "shell/MainFrame.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"

TEST(CommandLine, ASysExFileOnTheCommandLineGoesToTheInstrument)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvcommandline"), "");
    // The instrument answers the new set's receive at start-up.
    tvtest::Attach(session.Emulator(), std::make_shared<tvtest::DemoInstrument>(0));
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    const std::string folder = tvtest::MakeTempDir("document") + "/S\xC3\xA4tze 1";
    CreateDirectory(folder.c_str(), nullptr);
    const std::string path = folder + "/Dump \xC3\xBC.syx";
    const tvtest::Bytes dump = {0xF0, 0x7D, 0x00, 0x10, 0x05, 0x06, 0xF7};
    tvtest::WriteFileBytes(path, std::string(dump.begin(), dump.end()));
    bool arrived = false;
    bool stillOpen = false;
    const tvtest::ProgramRun run = tvtest::RunProgram(
        [&](CMainFrame& frame) {
            // The new set's start-up requests go out too: the dump is among the messages.
            arrived = tvtest::Pump(
                [&] {
                    const std::vector<tvtest::Bytes> received = session.Emulator().Received();
                    return std::find(received.begin(), received.end(), dump) != received.end();
                },
                10000);
            stillOpen = frame.m_hWnd != nullptr && frame.IsWindowVisible();
        },
        nullptr, {path});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(arrived) << "the file's SysEx did not reach the instrument";
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(run.alerts.empty()) << (run.alerts.empty() ? std::string() : run.alerts.front());
}
