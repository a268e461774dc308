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
    benchhome::LoadedPlugin<pluginhost::AuInstance>* plugin;
    TvAuHostCallbacks callbacks{};
};

// One instance for the whole run, made on first use.
Loaded& Plugin()
{
    static Loaded* loaded = [] {
        auto* made = new Loaded;
        made->plugin = benchhome::LoadPlaying<pluginhost::AuInstance>(
            "/tmp/tv-au-bench-XXXXXX", [](pluginhost::Transport& transport, std::string* error) {
                return pluginhost::AuInstance::Load(
                    tvtest::InstallPlugin(TV_AU_PLUGIN, "au", "Demo Synth", {TV_AU_VIEW}), transport, error);
            });
        // The host's own callbacks, as the unit holds them.
        uint32_t size = sizeof made->callbacks;
        made->plugin->instance->Property(kTvAuPropertyHostCallbacks, 0, &made->callbacks, &size);
        return made;
    }();
    return *loaded;
}

void BM_Render(benchmark::State& state)
{
    Loaded& loaded = Plugin();
    benchhome::RenderBlocks(state, *loaded.plugin->instance, loaded.plugin->transport);
}
BENCHMARK(BM_Render);

// Baseline: the same transport step, the two buffers zeroed and the host's two callbacks asked,
// as the unit asks them.
void BM_ZeroAndAskTime(benchmark::State& state)
{
    Loaded& loaded = Plugin();
    const TvAuHostCallbacks& host = loaded.callbacks;
    benchhome::ZeroAndAskTime(state, loaded.plugin->transport, [&host] {
        int playing = 0, changed = 0, cycling = 0;
        double sample = 0, cycleStart = 0, cycleEnd = 0, beat = 0, tempo = 0;
        benchmark::DoNotOptimize(
            host.transportState(host.hostUserData, &playing, &changed, &sample, &cycling, &cycleStart, &cycleEnd));
        benchmark::DoNotOptimize(host.beatAndTempo(host.hostUserData, &beat, &tempo));
        benchmark::DoNotOptimize(beat);
    });
}
BENCHMARK(BM_ZeroAndAskTime);

}  // namespace
