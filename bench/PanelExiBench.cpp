// The EXi program editor's device input beside a plain baseline: 1,000 parameter changes from
// the device through PanelEXi's SysXFlow on the module's EXi template, which searches the
// editor's controls for each address, against the same changes matched by a map from address to
// control prepared once (target: within 10x).
#include <benchmark/benchmark.h>

#include "bench/ProgramEditorBench.h"

namespace {

constexpr int kChanges = 1000;
constexpr int kSteps = 32;
constexpr int kStepPage = 27;

struct Exi {
    Exi() : editor(TV_EXI_TEMPLATE, TV_PANEL_EXI_LIBRARY, 5672)
    {
        // Step k's value from the device: page 27, step in D, values running through the range.
        for (int i = 0; i < kChanges; ++i)
            changes.push_back(programbench::Change(kStepPage, 0, 0, i % kSteps, 0, i % 201 - 100));
    }
    programbench::Editor editor;
    std::vector<std::vector<unsigned char>> changes;
};

Exi& Shared()
{
    static Exi exi;
    return exi;
}

void BM_ExiParameterChanges(benchmark::State& state)
{
    Exi& exi = Shared();
    if (!exi.editor.loaded || !exi.editor.panel) {
        state.SkipWithError("no EXi template or library");
        return;
    }
    for (auto _ : state)
        exi.editor.Feed(exi.changes);
    state.counters["controls"] = exi.editor.editorTemplate.m_controls.GetSize();
    state.SetItemsProcessed(state.iterations() * kChanges);
}
BENCHMARK(BM_ExiParameterChanges)->Unit(benchmark::kMicrosecond);

void BM_PreparedAddressMapBaseline(benchmark::State& state)
{
    programbench::PreparedAddressMap(state, Shared().editor, Shared().changes);
}
BENCHMARK(BM_PreparedAddressMapBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
