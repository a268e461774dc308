// A typed text that only the containment pass finds among 10,000 value texts, against
// formatting those 10,000 texts once with snprintf (target: within 5x of it).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "editor/ValueTextMatch.h"

namespace {

constexpr int kValues = 10000;

void FormatText(int value, char* out, int size)
{
    std::snprintf(out, static_cast<size_t>(size), "Wave %05d Sawtooth", value);
}

void ContainmentPass(benchmark::State& state)
{
    for (auto _ : state) {
        int value = -1;
        // "09999 SAW" begins no text, is no number and equals none: only containment finds it.
        const bool found = MatchValueText("09999 SAW", 0, kValues - 1, FormatText, value);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(value);
    }
}

void FormatOnce(benchmark::State& state)
{
    char text[256];
    for (auto _ : state) {
        for (int v = 0; v < kValues; ++v) {
            FormatText(v, text, sizeof text);
            benchmark::DoNotOptimize(text[0]);
        }
    }
}

}  // namespace

BENCHMARK(ContainmentPass);
BENCHMARK(FormatOnce);
