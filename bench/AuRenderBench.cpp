// The Audio Unit instrument's render of 64 frames with the transport playing and stepping a
// block each time, beside what any instrument must do for such a block: zero its two buffers
// and ask the host for the time (its transport state and its beat). Target: within 3x of that
// baseline.
//
// The built plug-in file is loaded as a host loads it, through the test host, after the
// stand-alone's registry and settings are written under a HOME of the benchmark's own.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AuInstance.h"
#include "PluginBench.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

struct Loaded {
    pluginhost::Transport transport;
    std::unique_ptr<pluginhost::AuInstance> instance;
    TvAuHostCallbacks callbacks{};
};

// One instance for the whole run, made on first use.
Loaded& Plugin()
{
    static Loaded* loaded = [] {
        benchhome::UseOwnHome("/tmp/tv-au-bench-XXXXXX");
        auto* made = new Loaded;
        std::string error;
        made->instance = pluginhost::AuInstance::Load(
            tvtest::InstallPlugin(TV_AU_PLUGIN, "au", "Demo Synth", {TV_AU_VIEW}), made->transport, &error);
        if (!made->instance) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        // The host's own callbacks, as the unit holds them.
        uint32_t size = sizeof made->callbacks;
        made->instance->Property(kTvAuPropertyHostCallbacks, 0, &made->callbacks, &size);
        made->transport.Play();
        return made;
    }();
    return *loaded;
}

using benchhome::kFrames;

void BM_Render(benchmark::State& state)
{
    Loaded& plugin = Plugin();
    benchhome::RenderBlocks(state, *plugin.instance, plugin.transport);
}
BENCHMARK(BM_Render);

// Baseline: the same transport step, the two buffers zeroed and the host's two callbacks asked,
// as the unit asks them.
void BM_ZeroAndAskTime(benchmark::State& state)
{
    Loaded& plugin = Plugin();
    std::vector<float> left(kFrames, 0.5f), right(kFrames, 0.5f);
    const TvAuHostCallbacks& host = plugin.callbacks;
    for (auto _ : state) {
        const pluginhost::TimeSnapshot time = plugin.transport.Current();
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        int playing = 0, changed = 0, cycling = 0;
        double sample = 0, cycleStart = 0, cycleEnd = 0, beat = 0, tempo = 0;
        benchmark::DoNotOptimize(
            host.transportState(host.hostUserData, &playing, &changed, &sample, &cycling, &cycleStart, &cycleEnd));
        benchmark::DoNotOptimize(host.beatAndTempo(host.hostUserData, &beat, &tempo));
        benchmark::DoNotOptimize(beat);
        plugin.transport.Advance(kFrames, time);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ZeroAndAskTime);

}  // namespace
