// The tone-adjust page's fill beside a plain baseline (target: within 3x): the EXi page with
// STR-1 in EXi1 and MOD-7 in EXi2, its 33 slots assigned common and engine parameters, set up
// into 33 assign pop-ups (up to about 190 options each, their names and maps) and 33 value
// controls (ranges, texts and maps), against building the same option numbers, names and value
// texts into vectors straight from the same catalogues.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "panels/hub/ToneAdjust/ToneAdjust.h"
#include "tests/support/panels/GlobalEditorCallback.h"

namespace {

using Nautilus::ToneAdjust;

constexpr int kSlots = 33;
constexpr int kBase = 2580;
const int kOffsets[kSlots] = {0,  2,  4,  6,  8,  10, 12, 14, 16, 20, 24, 28, 32, 36, 40, 44, 48,
                              52, 56, 60, 64, 68, 72, 76, 80, 82, 84, 86, 88, 90, 92, 94, 96};
// Common parameters, STR-1's of EXi1 and MOD-7's of EXi2 (no sample list among them).
const int kAssigned[kSlots] = {1,  2,   3,   5,   31,  32,  33,  34,  25,  0,   48,  50,  61,  64,  68,  92,  112,
                               0,  176, 178, 191, 193, 196, 197, 212, 236, 244, 252, 253, 0,   7,   8,   9};

class QuietBasics : public VTBasics {
public:
    int MainProgramType(int) override { return 5; }
    void MonitorMsg(const char*) override {}
};

// The program editor: its patch bytes, and string-list controls by number whose values live in
// a table.
class PageCallback : public tvtest::GlobalEditorCallback {
public:
    using GlobalEditorCallback::GlobalEditorCallback;
    VTControl* GetControl(int id) override
    {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : it->second.get();
    }
    int GetByteForCustom(int offset) override { return offset >= 0 && offset < 8192 ? patch[offset] : 0; }
    int GetData(VTCommon* block) override { return values[block]; }
    void SetData(VTCommon* block, int value, bool) override { values[block] = value; }
    std::map<int, std::unique_ptr<VTControl>> controls;
    std::map<VTCommon*, int> values;
    unsigned char patch[8192] = {};
};

struct Page {
    Page()
    {
        synth.m_instrumentId = 9902;
        file.m_pShdr = &synth;
        file.m_pBody = body;
        file.m_bodyLen = sizeof body;
        file.m_pXtra = &xtra;
        callback = std::make_unique<PageCallback>(&file, &basics);
        for (int i = 0; i < kSlots; ++i) {
            for (int id : {ToneAdjust::EXiToneAdjAssignIDs[i], ToneAdjust::EXiToneAdjValueIDs[i]})
                callback->controls[id].reset(CreateCharStrControl(*callback));
            callback->patch[kBase + kOffsets[i]] = static_cast<unsigned char>(kAssigned[i]);
        }
        host = std::make_unique<VTControl>(*callback);
        access = std::make_unique<VTAccess>(host.get());
    }
    Synth synth = {};
    DFXtra xtra = {};
    unsigned char body[64] = {};
    DataFile file = {};
    QuietBasics basics;
    std::unique_ptr<PageCallback> callback;
    std::unique_ptr<VTControl> host;
    std::unique_ptr<VTAccess> access;
    Nautilus::STR1_ToneAdjust first{3};
    Nautilus::MOD7_ToneAdjust second{3};
};

void PageSetup(benchmark::State& state)
{
    Page page;
    Nautilus::ToneAdjustSetup setup(page.access.get());
    for (auto _ : state) {
        setup.Execute(ToneAdjust::EXiToneAdjAssignIDs, kSlots, kOffsets, kBase, ToneAdjust::EXiToneAdjValueIDs,
                      &page.first, &page.second);
        benchmark::DoNotOptimize(page.callback->controls.begin()->second.get());
    }
    auto* last = static_cast<VTCharStrControl*>(page.callback->GetControl(ToneAdjust::EXiToneAdjAssignIDs[0]));
    if (last->m_numStrings < 150)
        state.SkipWithError("the pop-ups are not filled");
}

// The same numbers, names and value texts into vectors.
void PageBaseline(benchmark::State& state)
{
    Nautilus::STR1_ToneAdjust first(3);
    Nautilus::MOD7_ToneAdjust second(3);
    std::vector<std::vector<int>> options(kSlots);
    std::vector<std::vector<std::string>> names(kSlots), texts(kSlots);
    for (auto _ : state) {
        std::vector<bool> used(256);
        for (int p : kAssigned)
            used[static_cast<size_t>(p)] = p != 0;
        for (int i = 0; i < kSlots; ++i) {
            auto& numbers = options[static_cast<size_t>(i)];
            auto& named = names[static_cast<size_t>(i)];
            numbers.clear();
            named.clear();
            for (int j = 0; j < 256; ++j) {
                ToneAdjust& catalogue = j < 128 ? static_cast<ToneAdjust&>(first) : second;
                if (!catalogue.isValidElement(j) || (j != kAssigned[i] && used[static_cast<size_t>(j)]))
                    continue;
                char name[Nautilus::kToneAdjustNameSize];
                catalogue.GetParameterListString(j, name, sizeof name);
                numbers.push_back(j);
                named.emplace_back(name);
            }
            CStringArray values;
            CDWordArray map;
            int min = 0, max = 0;
            ToneAdjust& catalogue = kAssigned[i] < 128 ? static_cast<ToneAdjust&>(first) : second;
            catalogue.GetStringsAndMinMax(values, min, max, kAssigned[i], map, nullptr);
            auto& shown = texts[static_cast<size_t>(i)];
            shown.assign(values.begin(), values.end());
        }
        benchmark::DoNotOptimize(options.data());
        benchmark::DoNotOptimize(texts.data());
    }
}

}  // namespace

BENCHMARK(PageSetup)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageBaseline)->Unit(benchmark::kMicrosecond);
