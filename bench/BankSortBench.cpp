// Sorting a 1,024-patch bank by name from reverse order, beside the same exchange sort over a
// plain array of records that hold each patch's name and bytes. The target is to stay within
// five times the plain sort.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#include "bank/BankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/Threads.h"

namespace {

constexpr unsigned kPatches = 1024, kBytes = 64, kEntry = 33;

struct Record {
    char name[kEntry];
    BYTE bytes[kBytes];
};

void ReverseName(char* out, unsigned n) { std::snprintf(out, kEntry, "Patch %04u", kPatches - 1 - n); }

void PlainSort(benchmark::State& state)
{
    std::vector<Record> records(kPatches);
    for (auto _ : state) {
        state.PauseTiming();
        for (unsigned n = 0; n < kPatches; ++n) {
            ReverseName(records[n].name, n);
            std::memset(records[n].bytes, static_cast<int>(n), kBytes);
        }
        state.ResumeTiming();
        for (unsigned d = 0; d + 1 < kPatches; ++d)
            for (unsigned e = d + 1; e < kPatches; ++e)
                if (strcasecmp(records[d].name, records[e].name) > 0)
                    std::swap(records[d], records[e]);
        benchmark::DoNotOptimize(records[0].bytes[0]);
    }
}
BENCHMARK(PlainSort)->Unit(benchmark::kMillisecond);

// The window the swaps report to; it shows nothing.
class QuietBank : public TVTBank {};

void BankNameSort(benchmark::State& state)
{
    // The swaps tell the window on the main thread, which this one is.
    SetMainThread();
    DataFile* bank = AllocDataFile();
    AllocChunk(&bank->m_pShdr, &bank->m_shdrLen, sizeof(Synth));
    Synth* s = bank->m_pShdr;
    std::snprintf(s->m_dataType, sizeof s->m_dataType, "Bench");
    s->m_patchCount = kPatches;
    s->m_patchStride = kBytes;
    s->m_paramCount = kBytes;
    s->m_dataLength = kPatches * kBytes;
    s->m_namesInNamePart = 1;
    AllocChunk(&bank->m_pBody, &bank->m_bodyLen, s->m_dataLength);
    AllocChunk(&bank->m_pName, &bank->m_nameLen, kPatches * kEntry);
    AllocChunk(&bank->m_pBdef, &bank->m_bdefLen, kPatches / 8);
    AllocChunk(&bank->m_pXtra, &bank->m_xtraLen, sizeof(DFXtra));
    VTBankDoc doc(new VTBasics, bank, nullptr, nullptr);
    QuietBank window;
    doc.SetWnd(&window);
    for (auto _ : state) {
        state.PauseTiming();
        for (unsigned n = 0; n < kPatches; ++n) {
            std::memset(bank->m_pName + n * kEntry, 0, kEntry);
            ReverseName(bank->m_pName + n * kEntry, n);
            std::memset(bank->m_pBody + n * kBytes, static_cast<int>(n), kBytes);
        }
        state.ResumeTiming();
        doc.NameSort();
        benchmark::DoNotOptimize(bank->m_pBody[0]);
    }
    doc.SetWnd(nullptr);
    MarkPtr = nullptr;
    MarkWindow = nullptr;
}
BENCHMARK(BankNameSort)->Unit(benchmark::kMillisecond);

}  // namespace
