// The benchmarks of the plug-in files: the stand-alone's registry and settings go under a HOME
// of the benchmark's own, removed at exit, and no display is used (a host without one); the
// plug-in renders 64 frames a block with the transport stepping a block each time.
#pragma once

#include <cstdlib>
#include <filesystem>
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

}  // namespace benchhome
