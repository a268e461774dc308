// The HD-1 program editor's device input beside a plain baseline: 1,000 parameter changes from
// the device through PanelHD1's SysXFlow on the module's full HD-1 template, in runs of one
// parameter and alternating between two, against the same changes matched by a map from address
// to control prepared once (target: within 10x).
#include <benchmark/benchmark.h>

#include "bench/ProgramEditorBench.h"

namespace {

constexpr int kChanges = 1000;
// The tone-adjust slots' value controls: page 24, d 5, e the slot.
constexpr int kSlotPage = 24;

struct Hd1 {
    Hd1() : editor(TV_HD1_TEMPLATE, TV_PANEL_HD1_LIBRARY, 5672)
    {
        for (int i = 0; i < kChanges; ++i) {
            // Runs of 50 edits of one slot, then the next slot.
            runs.push_back(programbench::Change(kSlotPage, 0, 0, 5, i / 50 % 33, i % 2));
            // Two slots in turn.
            alternating.push_back(programbench::Change(kSlotPage, 0, 0, 5, i % 2 ? 20 : 3, i / 2 % 2));
        }
    }
    programbench::Editor editor;
    std::vector<std::vector<unsigned char>> runs;
    std::vector<std::vector<unsigned char>> alternating;
};

Hd1& Shared()
{
    static Hd1 hd1;
    return hd1;
}

void Changes(benchmark::State& state, const std::vector<std::vector<unsigned char>>& changes)
{
    Hd1& hd1 = Shared();
    if (!hd1.editor.loaded || !hd1.editor.panel) {
        state.SkipWithError("no HD-1 template or library");
        return;
    }
    for (auto _ : state)
        hd1.editor.Feed(changes);
    state.counters["controls"] = hd1.editor.editorTemplate.m_controls.GetSize();
    state.SetItemsProcessed(state.iterations() * kChanges);
}

void BM_Hd1RunsOfOneParameter(benchmark::State& state) { Changes(state, Shared().runs); }
BENCHMARK(BM_Hd1RunsOfOneParameter)->Unit(benchmark::kMicrosecond);

void BM_Hd1AlternatingParameters(benchmark::State& state) { Changes(state, Shared().alternating); }
BENCHMARK(BM_Hd1AlternatingParameters)->Unit(benchmark::kMicrosecond);

void BM_PreparedAddressMapRunsBaseline(benchmark::State& state)
{
    programbench::PreparedAddressMap(state, Shared().editor, Shared().runs);
}
BENCHMARK(BM_PreparedAddressMapRunsBaseline)->Unit(benchmark::kMicrosecond);

void BM_PreparedAddressMapAlternatingBaseline(benchmark::State& state)
{
    programbench::PreparedAddressMap(state, Shared().editor, Shared().alternating);
}
BENCHMARK(BM_PreparedAddressMapAlternatingBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
