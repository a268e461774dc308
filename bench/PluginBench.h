// The benchmarks of the plug-in files: the stand-alone's registry and settings go under a HOME
// of the benchmark's own, removed at exit, and no display is used (a host without one); the
// plug-in renders 64 frames a block with the transport stepping a block each time.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "PluginHost.h"

namespace benchhome {

inline void UseOwnHome(const char* pattern)
{
    std::string folder = pattern;
    if (mkdtemp(folder.data()) == nullptr)
        std::abort();
    static std::string home;
    home = folder;
    std::atexit([] { std::filesystem::remove_all(home); });
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    unsetenv("DISPLAY");
}

constexpr int kFrames = 64;

inline void RenderBlocks(benchmark::State& state, pluginhost::Instance& instance, pluginhost::Transport& transport)
{
    std::vector<float> left(kFrames, 0.5f), right(kFrames, 0.5f);
    float* outputs[2] = {left.data(), right.data()};
    for (auto _ : state) {
        const pluginhost::TimeSnapshot time = transport.Current();
        instance.Render(outputs, 2, kFrames, time);
        transport.Advance(kFrames, time);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
}

// The plug-in loaded through the test host, with the transport it reads.
template <typename Instance>
struct LoadedPlugin {
    pluginhost::Transport transport;
    std::unique_ptr<Instance> instance;
};

// Under a HOME made from homePattern, the plug-in as load(transport, &error) loads it, the
// transport playing; a plug-in that does not load ends the run with the reason.
template <typename Instance, typename Load>
LoadedPlugin<Instance>* LoadPlaying(const char* homePattern, Load load)
{
    UseOwnHome(homePattern);
    auto* made = new LoadedPlugin<Instance>;
    std::string error;
    made->instance = load(made->transport, &error);
    if (!made->instance) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    made->transport.Play();
    return made;
}

// The baseline beside RenderBlocks: the same transport step, the two buffers zeroed and the
// host asked for the time by askTime, as the plug-in asks it.
template <typename AskTime>
void ZeroAndAskTime(benchmark::State& state, pluginhost::Transport& transport, AskTime askTime)
{
    std::vector<float> left(kFrames, 0.5f), right(kFrames, 0.5f);
    for (auto _ : state) {
        const pluginhost::TimeSnapshot time = transport.Current();
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        askTime();
        transport.Advance(kFrames, time);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace benchhome
