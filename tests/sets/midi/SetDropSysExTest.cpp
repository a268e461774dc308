// A SysEx file dropped on the set window of the single-instrument program, with the window live
// under a display: its bytes reach the instrument on the emulator over the test command's JACK
// server; a MIDI file dropped with it is not sent.
#include <gtest/gtest.h>

#include <string>

#include "core/private/DropList.h"
#include "hostshim/App.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/OtAMidi.h"
#include "tests/macro/helpers/MacroTestSupport.h"
#include "tests/midi/jack/helpers/TransportPorts.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/sets/helpers/ParentChildSet.h"
#include "TempHome.h"

namespace {

using namespace pctest;

TEST(SetDroppedSysEx, ReachesTheInstrument)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    macrotest::AlertCatcher alerts;
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvsetsdrop"), "");
    tvtest::InstrumentEmulator& emulator = session.Emulator();
    ASSERT_TRUE(tvtest::OpenTransportPorts(emulator));
    const int environment = VTBasics::Environment;
    VTBasics::Environment = 0;
    {
        PcSet set{{.id = kMultiBank}};
        set.basics->programType = 5;
        set.basics->transmits = true;
        tvtest::TestWnd parent;
        ASSERT_TRUE(parent.Create(nullptr, "set", WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
        ASSERT_TRUE(set.window->Create(&parent));
        const std::string folder = tvtest::MakeTempDir("pcdropjack");
        const std::string sysex("\xF0\x43\x10\x4C\x00\x00\x7E\x00\xF7", 9);
        tvtest::WriteFileBytes(folder + "/Patch.syx", sysex);
        tvtest::WriteFileBytes(folder + "/Song.mid", "MThd");
        HsDropList list;
        list.paths = {folder + "/Song.mid", folder + "/Patch.syx"};
        set.window->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&list), 0);
        ASSERT_TRUE(emulator.WaitForReceived(1, 10000));
        const std::vector<tvtest::Bytes> received = emulator.Received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(std::string(received[0].begin(), received[0].end()), sysex);
        set.Close();
        parent.DestroyWindow();
    }
    EXPECT_EQ(alerts.m_texts, std::vector<std::string>{});
    VTBasics::Environment = environment;
    tvtest::CloseTransportPorts();
    session.Close();
}

}  // namespace
