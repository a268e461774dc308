// A Numeric control's display text of 1,024 values in each of its 48 styles, against
// snprintf("%d") of the same values (target: within 5x of it).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/EmptyDataFile.h"
#include "controls/VTCommon.h"
#include "controls/VTNumericControl.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"

namespace {

// Runs the values 0 to 1,023 through NumericGetString once per style, and sets that against
// snprintf making equally many texts; neither side reports an item count, so the times per
// iteration are what to compare.
constexpr int kValues = 1024;

void NumericTexts(benchmark::State& state)
{
    VTBasics basics;
    EmptyDataFile data;
    // Locals are destroyed in reverse order, so numeric goes before the callback it was built
    // with, and the callback before data and basics.
    VTCallback callback(nullptr, nullptr, nullptr, data.file, &basics);
    VTNumericControl numeric(callback);
    numeric.m_pCommon->m_min = 0;
    numeric.m_pCommon->m_max = kValues - 1;
    numeric.m_charWidth = 6;
    char text[256];
    for (auto _ : state) {
        for (int style = 0; style < kNumericStyleCount; ++style) {
            numeric.m_numStyle = static_cast<BYTE>(style);
            for (int v = 0; v < kValues; ++v) {
                numeric.NumericGetString(text, v);
                benchmark::DoNotOptimize(text[0]);
            }
        }
    }
}

void PlainDecimals(benchmark::State& state)
{
    char text[256];
    for (auto _ : state) {
        // The style is not used in the body; this loop only repeats the decimals until there are
        // as many texts as NumericTexts makes.
        for (int style = 0; style < kNumericStyleCount; ++style) {
            for (int v = 0; v < kValues; ++v) {
                std::snprintf(text, sizeof text, "%d", v);
                benchmark::DoNotOptimize(text[0]);
            }
        }
    }
}

}  // namespace

BENCHMARK(NumericTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainDecimals)->Unit(benchmark::kMillisecond);
