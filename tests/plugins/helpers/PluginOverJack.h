// A fixture for a plug-in over the JACK server, as a host drives it: the session's instrument
// emulator stands at the ports the user picked for the plug-in in the stand-alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "PluginHost.h"
#include "hostshim/App.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace tvtest {

template <typename Instance>
class PluginOverJack : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 5000;

    // Opens the session under the given client name; check HasFatalFailure() afterwards.
    void OpenSession(const char* client)
    {
        ASSERT_EQ(session.Open(client), "");
        emulator = &session.Emulator();
    }
    // Loads the installed plug-in file, its ports the emulator's.
    void LoadPlugin(const std::string& path)
    {
        plugin = path;
        tvtest::ChoosePluginPorts("Demo Synth", emulator->OutputPortName(), emulator->InputPortName());
        std::string error;
        instance = Instance::Load(plugin, transport, &error);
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

    // The instance's state with the settings bytes (block tag, block size, offset, value)
    // changed, restored by the host as with a song.
    void RestoreWith(const std::vector<std::tuple<const char*, size_t, size_t, uint8_t>>& changes)
    {
        std::vector<uint8_t> state;
        ASSERT_TRUE(instance->SaveState(&state));
        for (const auto& [tag, size, offset, value] : changes)
            ASSERT_TRUE(tvtest::SetSettingsByte(&state, tag, size, offset, value)) << tag << " " << offset;
        ASSERT_TRUE(instance->RestoreState(state));
    }
    // Waits until count more messages came, then for the quiet after them, running the host's
    // events meanwhile as its main loop would; what came.
    std::vector<Bytes> Receive(size_t count)
    {
        return ReceiveUntil([count](const std::vector<Bytes>& came) { return came.size() >= count; });
    }
    // As Receive, until done(what came so far) holds.
    template <typename Done>
    std::vector<Bytes> ReceiveUntil(Done done)
    {
        for (int waited = 0; waited < kWaitMs && !done(emulator->Received()); waited += 20)
            HsRunPendingEvents(20);
        HsRunPendingEvents(300);
        std::vector<Bytes> received = emulator->Received();
        emulator->ClearReceived();
        return received;
    }

    std::string plugin;
    JackSession session;
    InstrumentEmulator* emulator = nullptr;
    pluginhost::Transport transport;
    std::unique_ptr<Instance> instance;
    std::unique_ptr<pluginhost::Host> host;
};

}  // namespace tvtest
