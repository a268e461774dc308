// 1,000 controls added one by one to the control array with sorting on, beside a std::vector
// filled the same way and sorted once with std::stable_sort on the same key (target: within
// 10x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "controls/VTControl.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"

namespace {

constexpr int kControls = 1000;

struct Panel {
    Panel() : callback(nullptr, nullptr, nullptr, nullptr, nullptr)
    {
        unsigned seed = 2024;
        for (int i = 0; i < kControls; ++i) {
            seed = seed * 1103515245u + 12345u;
            auto control = std::make_unique<VTControl>(callback);
            control->m_left = static_cast<short>((seed >> 8) % 1200);
            control->m_top = static_cast<short>((seed >> 16) % 800);
            control->m_style = static_cast<BYTE>((seed >> 4) % 4);
            controls.push_back(std::move(control));
        }
    }
    VTCallback callback;
    std::vector<std::unique_ptr<VTControl>> controls;
};

// The array's order without layer groups: foreground first, x descending, y ascending.
bool Before(const VTControl* a, const VTControl* b)
{
    auto key = [](const VTControl* c) {
        return std::make_tuple(c->m_style == 2 || c->m_style == 3 ? 0 : 1, -c->m_left, c->m_top);
    };
    return key(a) < key(b);
}

void BM_ControlArrayAddSorted(benchmark::State& state)
{
    Panel panel;
    for (auto _ : state) {
        VTControlArray array;
        for (const auto& control : panel.controls)
            array.Add(control.get());
        benchmark::DoNotOptimize(array.GetAt(0));
        array.RemoveAll();  // the array does not own the controls
    }
}
BENCHMARK(BM_ControlArrayAddSorted);

void BM_VectorThenOneStableSort(benchmark::State& state)
{
    Panel panel;
    for (auto _ : state) {
        std::vector<VTControl*> list;
        for (const auto& control : panel.controls)
            list.push_back(control.get());
        std::stable_sort(list.begin(), list.end(), Before);
        benchmark::DoNotOptimize(list.front());
    }
}
BENCHMARK(BM_VectorThenOneStableSort);

}  // namespace
