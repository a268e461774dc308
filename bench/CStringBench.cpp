// Appending one character at a time: CString against std::string (target: within 3x).
#include <benchmark/benchmark.h>

#include <string>

#include "hostshim/CString.h"

namespace {

constexpr int kCharacters = 1000000;

void AppendCharToCString(benchmark::State& state)
{
    for (auto _ : state) {
        // A new string each round makes growth from empty part of the time, as no capacity is
        // reserved.
        CString text;
        // The letters cycle through a to z, so i = 27 appends 'b'.
        for (int i = 0; i < kCharacters; ++i)
            text.AppendChar(static_cast<char>('a' + i % 26));
        // Using the length keeps the compiler from dropping the appends as unused work.
        benchmark::DoNotOptimize(text.GetLength());
    }
}

void AppendCharToStdString(benchmark::State& state)
{
    for (auto _ : state) {
        std::string text;
        for (int i = 0; i < kCharacters; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        benchmark::DoNotOptimize(text.size());
    }
}

}  // namespace

BENCHMARK(AppendCharToCString)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendCharToStdString)->Unit(benchmark::kMillisecond);
