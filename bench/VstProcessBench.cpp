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

struct Loaded {
    pluginhost::Transport transport;
    std::unique_ptr<pluginhost::VstInstance> instance;
};

// One instance for the whole run, made on first use.
Loaded& Plugin()
{
    static Loaded* loaded = [] {
        // No editor is opened: the plug-in runs as it does in a host without a display.
        benchhome::UseOwnHome("/tmp/tv-vst-bench-XXXXXX");
        auto* made = new Loaded;
        std::string error;
        made->instance = pluginhost::VstInstance::Load(tvtest::InstallVstPlugin(), made->transport, &error);
        if (!made->instance) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        made->transport.Play();
        return made;
    }();
    return *loaded;
}

using benchhome::kFrames;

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
    std::vector<float> left(kFrames, 0.5f), right(kFrames, 0.5f);
    AEffect* effect = plugin.instance->Effect();
    for (auto _ : state) {
        const pluginhost::TimeSnapshot time = plugin.transport.Current();
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        benchmark::DoNotOptimize(pluginhost::VstInstance::HostCallback(
            effect, vst::kGetTime, 0, vst::kTransportPlaying | vst::kPpqPosValid, nullptr, 0));
        plugin.transport.Advance(kFrames, time);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ZeroAndAskTime);

}  // namespace
