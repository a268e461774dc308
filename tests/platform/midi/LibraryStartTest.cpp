// Starting the library: one module record however often it is asked for, registered under its
// name, and the MIDI system running behind it.
#include <gtest/gtest.h>

#include "hostshim/App.h"
#include "hostshim/Midi.h"
#include "midi/InstrumentEmulator.h"

TEST(LibraryStart, OneModuleRecordAndMidiRunning)
{
    ASSERT_TRUE(tvtest::JackServerReachable()) << "no JACK server";
    const HMODULE first = KLCore_Initialize();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(KLCore_Initialize(), first);
    EXPECT_EQ(MacInstanceInitialize("Other"), first);
    // An application object made now starts with the library's record as its instance.
    CWinApp app;
    EXPECT_EQ(app.m_hInstance, first);

    char name[256] = "stale";
    AfxGetInstanceName(first, name);
    EXPECT_STREQ(name, "KLCore");

    // The emulator's ports are listed once the MIDI system runs.
    tvtest::InstrumentEmulator emulator("tv-start");
    ASSERT_TRUE(emulator.Open());
    bool found = false;
    for (UINT i = 0; i < midiOutGetNumDevs(); ++i) {
        MIDIOUTCAPS caps{};
        if (midiOutGetDevCaps(i, &caps, sizeof caps) == 0 &&
            std::string(caps.szPname).find("tv-start") != std::string::npos)
            found = true;
    }
    EXPECT_TRUE(found);
}
