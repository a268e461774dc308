// The Audio Unit instrument over the JACK server, as a host drives it: once its set holds what
// the instrument sent, the host's transport sends the set to the instrument emulator as the
// set's settings in the song's state say. The set's window comes with the editor's view, so
// these tests need a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AuInstance.h"
#include "hostshim/App.h"
#include "hostshim/Wnd.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "tests/plugins/helpers/FindWindow.h"
#include "tests/plugins/helpers/PluginOverJack.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

using tvtest::Bytes;

// Offsets in the set's settings block of the state.
constexpr size_t kSetBlockSize = 46;
constexpr size_t kSetOnStart = 8;
constexpr size_t kSetOnLoop = 9;
constexpr size_t kSetOnLoad = 39;
constexpr size_t kSetOnStop = 40;

constexpr UINT kGetSet = 33609;  // the set window's Get Set

// The demo's program dumps among the messages (the set's one program component).
size_t ProgramDumps(const std::vector<Bytes>& messages)
{
    size_t dumps = 0;
    for (const Bytes& message : messages)
        dumps += message.size() == 70 && message[0] == 0xF0 && message[1] == 0x7D && message[3] == 0x10 ? 1 : 0;
    return dumps;
}

// The messages as a failure shows them: each one's length and first bytes.
std::string Described(const std::vector<Bytes>& messages)
{
    std::string text = std::to_string(messages.size()) + " messages:";
    char hex[4];
    for (const Bytes& message : messages) {
        text += " [" + std::to_string(message.size()) + "]";
        for (size_t i = 0; i < message.size() && i < 4; ++i) {
            std::snprintf(hex, sizeof hex, "%02X", message[i]);
            text += std::string(" ") + hex;
        }
    }
    return text;
}

class AuOverJack : public tvtest::PluginOverJack<pluginhost::AuInstance> {
protected:
    void SetUp() override
    {
        OpenSession("tvau");
        if (HasFatalFailure())
            return;
        tvtest::Attach(*emulator, std::make_shared<tvtest::DemoInstrument>(0));
        LoadPlugin(tvtest::InstallPlugin(TV_AU_PLUGIN, "au", "Demo Synth", {TV_AU_VIEW}));
    }
    // What came until `dumps` program dumps had (or the fixture's wait ended), and in the quiet
    // after them: another message coming first does not end the wait for the set.
    std::vector<Bytes> ReceiveDumps(size_t dumps)
    {
        return ReceiveUntil([dumps](const std::vector<Bytes>& came) { return ProgramDumps(came) >= dumps; });
    }
};

TEST_F(AuOverJack, TheHostsStartLoopAndStopSendTheSetAsItsSettingsSay)
{
    // A new set's components hold nothing the instrument sent, and are never sent: the set gets
    // them from the instrument first, as a user does with Get Set of its window.
    std::string error;
    ASSERT_NE(instance->RequestView(&error), nullptr) << error;
    std::set<CWnd*> seen;
    CWnd* set = tvtest::FindWindowOfClass(AfxGetMainWnd(), "TVTGrp", &seen);
    ASSERT_NE(set, nullptr) << "the set's window";
    set->SendMessage(WM_COMMAND, kGetSet, 0);
    Receive(2);
    instance->ReleaseView();
    HsRunPendingEvents(300);
    RestoreWith({{"DBAS", kSetBlockSize, kSetOnLoad, 0},
                 {"DBAS", kSetBlockSize, kSetOnStart, 1},
                 {"DBAS", kSetBlockSize, kSetOnLoop, 1},
                 {"DBAS", kSetBlockSize, kSetOnStop, 1}});
    EXPECT_TRUE(Receive(0).empty()) << "nothing sent on load";

    host = std::make_unique<pluginhost::Host>(*instance, transport);
    transport.Locate(4.0);
    host->Start();
    transport.Play();
    const std::vector<Bytes> started = ReceiveDumps(1);
    EXPECT_EQ(ProgramDumps(started), 1u) << "the start: " << Described(started);

    // A cycle whose end comes within a quarter note: its jump back sends the set once.
    transport.SetCycle(true, 0, transport.Current().ppqPos + 0.5);
    const std::vector<Bytes> looped = ReceiveDumps(1);
    transport.SetCycle(false, 0, 0);
    EXPECT_EQ(ProgramDumps(looped), 1u) << "the loop: " << Described(looped);
    // A jump back outside a cycle is no loop.
    transport.Locate(1.0);
    ASSERT_TRUE(host->WaitBlocks(40, kWaitMs));
    EXPECT_TRUE(Receive(0).empty()) << "a jump back without a cycle";

    transport.Stop();
    const std::vector<Bytes> stopped = ReceiveDumps(1);
    EXPECT_EQ(ProgramDumps(stopped), 1u) << "the stop: " << Described(stopped);
    ASSERT_TRUE(host->WaitBlocks(20, kWaitMs));
    EXPECT_TRUE(Receive(0).empty()) << "nothing while stopped";
}

}  // namespace
