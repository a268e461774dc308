// The VST instrument's processReplacing of 64 frames with the transport playing and stepping a
// block each time, beside what any instrument must do for such a block: zero its two buffers
// and ask the host for the time. Target: within 3x of that baseline.
//
// The built plug-in file is loaded as a host loads it, through the test host, after the
// stand-alone's registry and settings are written under a HOME of the benchmark's own.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "PluginBench.h"
#include "VstInstance.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

using Loaded = benchhome::LoadedPlugin<pluginhost::VstInstance>;

// One instance for the whole run, made on first use.
Loaded& Plugin()
{
    // No editor is opened: the plug-in runs as it does in a host without a display.
    static Loaded* loaded = benchhome::LoadPlaying<pluginhost::VstInstance>(
        "/tmp/tv-vst-bench-XXXXXX", [](pluginhost::Transport& transport, std::string* error) {
            return pluginhost::VstInstance::Load(tvtest::InstallVstPlugin(), transport, error);
        });
    return *loaded;
}

void BM_ProcessReplacing(benchmark::State& state)
{
    Loaded& plugin = Plugin();
    benchhome::RenderBlocks(state, *plugin.instance, plugin.transport);
}
BENCHMARK(BM_ProcessReplacing);

// Baseline: the same transport step, the two buffers zeroed and the host's callback asked for
// the time, as the plug-in asks it (the host's filling of the time record counts on our side).
void BM_ZeroAndAskTime(benchmark::State& state)
{
    Loaded& plugin = Plugin();
    AEffect* effect = plugin.instance->Effect();
    benchhome::ZeroAndAskTime(state, plugin.transport, [effect] {
        benchmark::DoNotOptimize(pluginhost::VstInstance::HostCallback(
            effect, vst::kGetTime, 0, vst::kTransportPlaying | vst::kPpqPosValid, nullptr, 0));
    });
}
BENCHMARK(BM_ZeroAndAskTime);

}  // namespace
