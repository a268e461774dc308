// 1,000,000 store-and-read round trips through the editor's binding on a block with a bit
// field, a signed conversion and a number map, against the same arithmetic inline on the
// patch bytes (target: within 10x of it).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"

namespace {

constexpr int kRoundTrips = 1000000;
constexpr int kOffset = 5;
constexpr int kMask = 0xF0;
constexpr int kShift = 4;
// The shown values of the 16 stored 4-bit signed units, in an order of their own.
constexpr int kMap[16] = {-8, 7, -1, 0, 3, -4, 5, -6, 1, 2, -2, -3, 4, -5, 6, -7};

struct Editor {
    Editor() : file(AllocDataFile())
    {
        Synth header = {};
        header.m_dataLength = 8 + 128;
        header.m_headerSize = 8;
        header.m_paramCount = 128;
        AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof header, &header);
        AllocChunk(&file->m_pBody, &file->m_bodyLen, header.m_dataLength);
        std::memset(file->m_pBody, 0, file->m_bodyLen);
        callback = std::make_unique<VTCallback>(nullptr, nullptr, extras.get(), file, &basics);
        block = std::make_unique<VTCommon>(nullptr, callback.get());
        block->m_retrieveOffset = kOffset;
        block->m_storeOffset = kOffset;
        block->m_bitMask = kMask;
        block->m_shift = kShift;
        block->m_convert = 9;  // 4-bit signed
        CDWordArray map;
        for (int v : kMap)
            map.Add(static_cast<DWORD>(v));
        block->SetMap(map);
    }
    ~Editor()
    {
        block.reset();
        callback.reset();
        FreeDataFile(file);
    }

    VTBasics basics;
    std::unique_ptr<EdExtras> extras = std::make_unique<EdExtras>();
    DataFile* file;
    std::unique_ptr<VTCallback> callback;
    std::unique_ptr<VTCommon> block;
};

void BindingRoundTrips(benchmark::State& state)
{
    Editor editor;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kRoundTrips; ++i) {
            editor.callback->SetData(editor.block.get(), i & 15, false);
            sum += editor.callback->GetData(editor.block.get());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kRoundTrips));
}

void InlineRoundTrips(benchmark::State& state)
{
    BYTE patch[128] = {};
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kRoundTrips; ++i) {
            // Store: map, pack into 4 bits, replace the field.
            int v = kMap[i & 15];
            if (v < 0)
                v = (v & 7) | 8;
            patch[kOffset] = static_cast<BYTE>((patch[kOffset] & ~kMask) | ((v << kShift) & kMask));
            benchmark::DoNotOptimize(patch);
            // Read: take the field, sign-extend, find it in the map.
            int u = (patch[kOffset] & kMask) >> kShift;
            if (u & 8)
                u |= ~7;
            int index = -1;
            for (int k = 0; k < 16; ++k) {
                if (kMap[k] == u) {
                    index = k;
                    break;
                }
            }
            sum += index;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kRoundTrips));
}

BENCHMARK(BindingRoundTrips)->Unit(benchmark::kMillisecond);
BENCHMARK(InlineRoundTrips)->Unit(benchmark::kMillisecond);

}  // namespace
