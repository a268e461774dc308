// The VST instrument over the JACK server, as a host drives it: the state the host restores and
// its transport send the set to the instrument emulator by the set's settings, host MIDI goes on
// to the instrument's port, and bypass releases the notes the host still holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VstInstance.h"
#include "hostshim/App.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "tests/plugins/helpers/PluginOverJack.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

using tvtest::Bytes;

// Offsets in the settings blocks of the state chunk.
constexpr size_t kMfxBlockSize = 286;
constexpr size_t kRouteToPort = 285;
constexpr size_t kSetBlockSize = 46;
constexpr size_t kSetOnLoad = 39;

std::vector<Bytes> ChannelMessages(const std::vector<Bytes>& messages)
{
    std::vector<Bytes> channel;
    for (const Bytes& message : messages)
        if (!message.empty() && message.front() < 0xF0)
            channel.push_back(message);
    return channel;
}

class VstOverJack : public tvtest::PluginOverJack<pluginhost::VstInstance> {
protected:
    void SetUp() override
    {
        OpenSession("tvvst");
        if (HasFatalFailure())
            return;
        LoadPlugin(tvtest::InstallVstPlugin());
    }
};

TEST_F(VstOverJack, TheHostsParameterReachesTheInstrumentAndAnotherInstanceRestoresIt)
{
    // Parameter 0 is the program's cutoff (byte 12): half way is 64, sent as the instrument's
    // parameter change.
    instance->SetParameter(0, 0.5f);
    EXPECT_EQ(Receive(1), (std::vector<Bytes>{tvtest::DemoInstrument::Message(0, 0x14, {12, 64})}));
    std::vector<uint8_t> state;
    ASSERT_TRUE(instance->SaveState(&state));
    const float value = instance->GetParameter(0);
    EXPECT_NEAR(value, 0.5f, 0.01f);

    // A second instance of the song, the set restored from the first one's state.
    pluginhost::Transport other;
    std::string error;
    auto second = pluginhost::VstInstance::Load(plugin, other, &error);
    ASSERT_TRUE(second) << error;
    EXPECT_NE(second->GetParameter(0), value) << "a new instance starts from the instrument's own";
    ASSERT_TRUE(second->RestoreState(state));
    EXPECT_EQ(second->GetParameter(0), value);
    // Transport and clocks take the host MIDI's route, to the set; the port gets none of them.
    pluginhost::Host playing(*second, other);
    playing.Start();
    other.Play();
    ASSERT_TRUE(playing.WaitBlocks(100, kWaitMs));
    other.Stop();
    ASSERT_TRUE(playing.WaitBlocks(10, kWaitMs));
    playing.Stop();
    for (const Bytes& message : Receive(0))
        EXPECT_LT(message.front(), 0xF8) << "no real-time message at the instrument's port";
}

TEST_F(VstOverJack, HostMidiGoesToTheInstrumentAndBypassReleasesTheHeldNotesOnly)
{
    RestoreWith({{"MFX ", kMfxBlockSize, kRouteToPort, 255}, {"DBAS", kSetBlockSize, kSetOnLoad, 0}});
    Receive(0);
    host = std::make_unique<pluginhost::Host>(*instance, transport);
    host->Start();
    host->QueueMidi(0x90, 60, 100);
    host->QueueMidi(0x91, 64, 90);
    host->QueueMidi(0x91, 64, 0);  // a note-on of velocity 0 ends it as well
    host->QueueMidi(0x90, 67, 80);
    host->QueueMidi(0x80, 67, 0);
    EXPECT_EQ(ChannelMessages(Receive(5)),
              (std::vector<Bytes>{{0x90, 60, 100}, {0x91, 64, 90}, {0x91, 64, 0}, {0x90, 67, 80}, {0x80, 67, 0}}));

    instance->Dispatch(vst::kSetBypass, 0, 1);
    EXPECT_EQ(ChannelMessages(Receive(1)), (std::vector<Bytes>{{0x90, 60, 0}})) << "the one note still held";
    // While bypassed the host's MIDI stays out; afterwards it goes on again.
    host->QueueMidi(0x90, 72, 100);
    ASSERT_TRUE(host->WaitBlocks(20, kWaitMs));
    instance->Dispatch(vst::kSetBypass, 0, 0);
    host->QueueMidi(0x90, 74, 100);
    EXPECT_EQ(ChannelMessages(Receive(1)), (std::vector<Bytes>{{0x90, 74, 100}}));
}

}  // namespace
