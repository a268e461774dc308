// The set component control taking 1,000 components of 10 instruments (AddAllDataFiles, which
// also groups the crowded instruments by type name) and painting its column once, beside a
// plain baseline: the same entries grouped by instrument and type name in std::unordered_map
// and the same row texts drawn through the same kind of drawing context. The target is to stay
// within five times the baseline. Debug builds with sanitizers say little; compare release
// builds.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/VTBasics.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "sets/VTGroupCustomCtl.h"
#include "tests/sets/helpers/SetRows.h"

namespace {

constexpr int kInstruments = 10;
constexpr int kPerInstrument = 100;
constexpr int kTypes = 5;
constexpr int kWidth = 180;
constexpr int kHeight = 400;

const char* const kTypeNames[kTypes] = {"Patch", "Bank", "Multi", "Drums", "Global"};

struct Fixture {
    Fixture()
    {
        for (int i = 0; i < kInstruments; ++i) {
            instrumentNames.push_back("Synth " + std::to_string(i));
            for (int j = 0; j < kPerInstrument; ++j)
                rowNames.push_back("Patch " + std::to_string(i * kPerInstrument + j));
        }
        for (int i = 0; i < kInstruments; ++i)
            for (int j = 0; j < kPerInstrument; ++j) {
                setstest::Row row;
                row.name = rowNames[i * kPerInstrument + j].c_str();
                row.type = kTypeNames[j % kTypes];
                row.code = static_cast<BYTE>(1 + j % kTypes * 2);
                row.instrument = instrumentNames[i].c_str();
                rows.Add(row);
            }
        bitmap.CreateCompatibleBitmap(nullptr, kWidth, kHeight);
        dc.AttachSurface(bitmap.Record()->bmImage);
    }

    std::vector<std::string> instrumentNames;
    std::vector<std::string> rowNames;
    setstest::Rows rows;
    CBitmap bitmap;
    CDC dc;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_ControlAddAndPaint(benchmark::State& state)
{
    Fixture& f = Shared();
    VTBasics* basics = AllocVTBasics(nullptr);
    for (auto _ : state) {
        VTGroupCustomCtl control(basics);
        control.AddAllDataFiles(f.rows.First());
        control.DrawBitmap(f.dc, CRect(0, 0, kWidth, kHeight));
        benchmark::DoNotOptimize(control.GetCount());
    }
    delete basics;
}
BENCHMARK(BM_ControlAddAndPaint)->Unit(benchmark::kMicrosecond);

void BM_BaselineMapAndTexts(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        // Instrument, then type name, to the entries in the order added.
        std::unordered_map<std::string,
                           std::unordered_map<std::string, std::vector<VTDataList*>>>
            groups;
        std::vector<std::string> order;
        for (VTDataList* e = f.rows.First(); e != nullptr; e = e->m_pNext) {
            char type[13];
            const std::string name = GetUnitMake(e->m_pDataFile);
            auto [it, added] = groups.try_emplace(name);
            if (added)
                order.push_back(name);
            it->second[SetTypeName(e->m_pDataFile, type)].push_back(e);
        }
        // The first instrument's rows: the first member of each type, in the order of types.
        int row = 0;
        for (const char* type : kTypeNames) {
            VTDataList* shown = groups[order.front()][type].front();
            char text[27];
            CRect box(32, 72 + 30 * row, 178, 98 + 30 * row);
            f.dc.DrawText(SetDataName(shown->m_pDataFile, text), -1, &box, 329);
            ++row;
        }
        benchmark::DoNotOptimize(groups.size());
    }
}
BENCHMARK(BM_BaselineMapAndTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
