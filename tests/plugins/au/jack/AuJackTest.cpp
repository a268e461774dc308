// The Audio Unit instrument over the JACK server, as a host drives it: once its set holds what
// the instrument sent, the host's transport sends the set to the instrument emulator as the
// set's settings in the song's state say. The set's window comes with the editor's view, so
// these tests need a display.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "AuInstance.h"
#include "hostshim/App.h"
#include "hostshim/Wnd.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

using tvtest::Bytes;

constexpr int kWaitMs = 5000;

// Offsets in the set's settings block of the state.
constexpr size_t kSetBlockSize = 46;
constexpr size_t kSetOnStart = 8;
constexpr size_t kSetOnLoop = 9;
constexpr size_t kSetOnLoad = 39;
constexpr size_t kSetOnStop = 40;

constexpr UINT kGetSet = 33609;  // the set window's Get Set

CWnd* FindWindowOfClass(CWnd* window, const char* name, std::set<CWnd*>* seen)
{
    if (window == nullptr || !seen->insert(window).second)
        return nullptr;
    if (std::string(window->GetRuntimeClass()->m_lpszClassName) == name)
        return window;
    for (CWnd* child = window->GetWindow(GW_CHILD); child != nullptr && !seen->count(child);
         child = child->GetWindow(GW_HWNDNEXT))
        if (CWnd* found = FindWindowOfClass(child, name, seen))
            return found;
    return nullptr;
}

// The demo's program dumps among the messages (the set's one program component).
size_t ProgramDumps(const std::vector<Bytes>& messages)
{
    size_t dumps = 0;
    for (const Bytes& message : messages)
        dumps += message.size() == 70 && message[0] == 0xF0 && message[1] == 0x7D && message[3] == 0x10 ? 1 : 0;
    return dumps;
}

class AuOverJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.Open("tvau"), "");
        emulator = &session.Emulator();
        tvtest::Attach(*emulator, std::make_shared<tvtest::DemoInstrument>(0));
        const std::string plugin = tvtest::InstallPlugin(TV_AU_PLUGIN, "au", "Demo Synth", {TV_AU_VIEW});
        // The unit's ports: the emulator's, as the user picked them in the stand-alone.
        tvtest::ChoosePluginPorts("Demo Synth", emulator->OutputPortName(), emulator->InputPortName());
        std::string error;
        instance = pluginhost::AuInstance::Load(plugin, transport, &error);
        ASSERT_TRUE(instance) << error;
    }
    void TearDown() override
    {
        if (host)
            host->Stop();
        host.reset();
        instance.reset();
        session.Close();
    }

    // The unit's state with the set's settings changed, restored by the host as with a song.
    void RestoreWith(const std::vector<std::tuple<size_t, uint8_t>>& changes)
    {
        std::vector<uint8_t> state;
        ASSERT_TRUE(instance->SaveState(&state));
        for (const auto& [offset, value] : changes)
            ASSERT_TRUE(tvtest::SetSettingsByte(&state, "DBAS", kSetBlockSize, offset, value)) << offset;
        ASSERT_TRUE(instance->RestoreState(state));
    }
    // Waits until count more messages came, then for the quiet after them, running the host's
    // events meanwhile as its main loop would; what came.
    std::vector<Bytes> Receive(size_t count)
    {
        for (int waited = 0; waited < kWaitMs && emulator->Received().size() < count; waited += 20)
            HsRunPendingEvents(20);
        HsRunPendingEvents(300);
        std::vector<Bytes> received = emulator->Received();
        emulator->ClearReceived();
        return received;
    }

    tvtest::JackSession session;
    tvtest::InstrumentEmulator* emulator = nullptr;
    pluginhost::Transport transport;
    std::unique_ptr<pluginhost::AuInstance> instance;
    std::unique_ptr<pluginhost::Host> host;
};

TEST_F(AuOverJack, TheHostsStartLoopAndStopSendTheSetAsItsSettingsSay)
{
    // A new set's components hold nothing the instrument sent, and are never sent: the set gets
    // them from the instrument first, as a user does with Get Set of its window.
    std::string error;
    ASSERT_NE(instance->RequestView(&error), nullptr) << error;
    std::set<CWnd*> seen;
    CWnd* set = FindWindowOfClass(AfxGetMainWnd(), "TVTGrp", &seen);
    ASSERT_NE(set, nullptr) << "the set's window";
    set->SendMessage(WM_COMMAND, kGetSet, 0);
    Receive(2);
    instance->ReleaseView();
    HsRunPendingEvents(300);
    RestoreWith({{kSetOnLoad, 0}, {kSetOnStart, 1}, {kSetOnLoop, 1}, {kSetOnStop, 1}});
    EXPECT_TRUE(Receive(0).empty()) << "nothing sent on load";

    host = std::make_unique<pluginhost::Host>(*instance, transport);
    transport.Locate(4.0);
    host->Start();
    transport.Play();
    EXPECT_EQ(ProgramDumps(Receive(1)), 1u) << "the start";

    // A cycle whose end comes within a quarter note: its jump back sends the set once.
    transport.SetCycle(true, 0, transport.Current().ppqPos + 0.5);
    const std::vector<Bytes> looped = Receive(1);
    transport.SetCycle(false, 0, 0);
    EXPECT_EQ(ProgramDumps(looped), 1u) << "the loop";
    // A jump back outside a cycle is no loop.
    transport.Locate(1.0);
    ASSERT_TRUE(host->WaitBlocks(40, kWaitMs));
    EXPECT_TRUE(Receive(0).empty()) << "a jump back without a cycle";

    transport.Stop();
    EXPECT_EQ(ProgramDumps(Receive(1)), 1u) << "the stop";
    ASSERT_TRUE(host->WaitBlocks(20, kWaitMs));
    EXPECT_TRUE(Receive(0).empty()) << "nothing while stopped";
}

}  // namespace
